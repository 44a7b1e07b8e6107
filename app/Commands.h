#pragma once
#include <QString>

class Desktop;
class MessageSink;

// Small actions of the main window that need no screen of their own: the user manual that
// ships inside the program, and the notice for commands whose screens come later.
namespace Commands {

// Writes the manual carried by the program into AppDir + "manual/" (a temporary folder when
// there is no data folder), replacing older copies. Returns the folder, ending in "/", or an
// empty string with *error set.
QString ExtractManual(QString *error);

// Writes the manual out and opens one of its pages ("index.html", "about.html") with the
// desktop's default handler. A failure is reported through the sink; returns false.
bool OpenManualPage(const QString &page, MessageSink &sink, Desktop &desktop);

// "「图书借阅」功能尚未提供，将在后续版本中开放。"
QString NotAvailableText(const QString &caption);

// The explanation given by 在线升级: updates come with the installed package.
QString UpdateNoticeText();

} // namespace Commands
