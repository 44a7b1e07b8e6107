#pragma once
#include <QString>
#include <QUrl>

// The addresses the web catalogue and the cover site are asked with. The catalogue's query keys
// and fixed values are its contract and are sent exactly as written here.
namespace CatalogueRequests {

enum class Find { Isbn, Title, Issn };      // find_code ISB, WTP, ISS
enum class Base { Chinese, Foreign };       // local_base NLC01, NLC09

// The search text as the catalogue expects it: UTF-8 bytes, ASCII letters and digits and
// ! $ ' ( ) * - . _ @ kept, a blank as "+", every other byte as %XX (upper-case hex).
QByteArray encodeSearchText(const QString &text);
// A hit's number on the list as the catalogue writes it: six digits, zero-padded.
QString entryNumber(int n);

QUrl search(const QString &catalogueBase, Find find, const QString &text, Base base = Base::Chinese);
QUrl backToHitList(const QString &catalogueBase, const QString &sessionId);
QUrl fullRecord(const QString &catalogueBase, const QString &sessionId, const QString &setNumber, int entry,
                const QString &format = QStringLiteral("999"));
// The cover site's search for a title or an ISBN. The text is encoded like the catalogue's, so
// "&", "#", "+" and blanks in a title stay part of the search text.
QUrl coverSearch(const QString &coverSearchPage, const QString &text);

} // namespace CatalogueRequests
