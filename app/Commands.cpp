/*
 * Unpacks the user manual carried in the program's resources to a folder on disk and opens one of
 * its pages, and supplies fixed texts for commands with no screen. OpenManualPage depends on
 * ExtractManual: every call extracts the whole tree again, then checks that the page exists, then
 * asks the Desktop to open it, reporting any failing step through the sink.
 */
#include "Commands.h"

#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace Commands {

QString ExtractManual(QString *error)
{
    QString base = G().AppDir;
    // Without an AppDir the manual goes under the system temporary folder, so it can still be
    // opened before a data folder is known.
    if (base.trimmed().isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/quillory/");
    // The trailing slash lets callers append a page name directly, as OpenManualPage does with
    // folder + page.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString target = base + QStringLiteral("manual/");

    const QString root = QStringLiteral(":/manual");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    int written = 0;
    while (it.hasNext()) {
        const QString source = it.next();
        // Strips ":/manual/" so the resource layout is rebuilt under target; for example
        // ":/manual/img/a.png" becomes "img/a.png".
        const QString relative = source.mid(root.size() + 1);
        const QString path = target + relative;
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            if (error)
                *error = QStringLiteral("无法创建文件夹：%1").arg(QFileInfo(path).absolutePath());
            return {};
        }
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("无法读取程序内的使用手册：%1").arg(relative);
            return {};
        }
        const QByteArray bytes = in.readAll();
        // Rewrite only what changed, so an open browser tab is not disturbed needlessly.
        QFile old(path);
        // An unchanged file still counts as written, so written stays zero only when the resources
        // hold no manual at all.
        if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes) {
            ++written;
            continue;
        }
        old.close();
        QSaveFile out(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the previous copy in place.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            if (error)
                *error = QStringLiteral("无法写入文件：%1").arg(path);
            return {};
        }
        ++written;
    }
    if (written == 0) {
        if (error)
            *error = QStringLiteral("程序内没有找到使用手册。");
        return {};
    }
    return target;
}

bool OpenManualPage(const QString &page, MessageSink &sink, Desktop &desktop)
{
    QString error;
    const QString folder = ExtractManual(&error);
    if (folder.isEmpty()) {
        sink.notify(QStringLiteral("无法打开使用手册：") + error, MsgKind::Error);
        return false;
    }
    const QString file = folder + page;
    if (!QFileInfo::exists(file)) {
        sink.notify(QStringLiteral("无法打开使用手册：找不到页面 %1").arg(page), MsgKind::Error);
        return false;
    }
    if (!desktop.openUrl(QUrl::fromLocalFile(file))) {
        sink.notify(
            QStringLiteral("没有找到可以打开网页的程序。使用手册位于：\n%1").arg(QDir::toNativeSeparators(file)),
            MsgKind::Warn);
        return false;
    }
    return true;
}

QString NotAvailableText(const QString &caption)
{
    return QStringLiteral("「%1」功能尚未提供，将在后续版本中开放。").arg(caption);
}

QString UpdateNoticeText()
{
    return QStringLiteral("本系统不从网络下载任何内容。\n"
                          "新版本随操作系统的软件包或新的安装包提供：请通过系统的软件包管理器更新，"
                          "或安装新的安装包。升级后首次启动时，数据库会自动完成所需的结构升级。");
}

} // namespace Commands
