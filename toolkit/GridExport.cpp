/*
 * Exports, prints and chooses the columns of a table view. ExportGrid checks that the grid shows
 * rows, looks up the export kind, proposes a dated file name in the last folder used, asks the
 * desktop for a path, adds the extension, confirms a replacement, then writes a snapshot through
 * GridWriters and offers to open the result. PrintGrid and ChooseGridColumns hand the grid to
 * GridPrinter and the column dialog. Messages and dialogs go through MessageSink::current() and
 * Desktop::current(), so whichever ones are installed receive them.
 */
#include "GridExport.h"

#include "Clock.h"
#include "Desktop.h"
#include "GridPrinter.h"
#include "GridWriters.h"
#include "MessageSink.h"
#include "TfrmChoseDBGridEhColumns.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QUrl>

namespace {

// kind is matched against the caller's kind string; extension is appended after a dot.
struct ExportKind {
    const char *kind;
    const char *extension;
    QString filter;
    QString nameWord;   // what goes between "导出" + title + "为" and "(" + date + ")"
};

// Linear lookup; an unknown kind gives null, and ExportGrid then returns false without a message.
const ExportKind *kindOf(const QString &kind)
{
    static const ExportKind kinds[] = {
        {"xls", "xlsx", QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("Excel文件")},
        {"rtf", "rtf", QStringLiteral("Word文件 (*.rtf)"), QStringLiteral("Word文件")},
        {"txt", "txt", QStringLiteral("文本文件 (*.txt)"), QStringLiteral("文本文件")},
        {"htm", "htm", QStringLiteral("网页文件 (*.htm)"), QStringLiteral("网页文件")},
    };
    for (const ExportKind &k : kinds)
        if (kind == QLatin1String(k.kind))
            return &k;
    return nullptr;
}

// The folder the last export went to, offered again for the next one.
QString &lastFolder()
{
    // Lives for the whole run; empty until the first successful export, when the home folder is
    // offered instead.
    static QString folder;
    return folder;
}

bool hasRows(QTableView *grid)
{
    if (!grid || !grid->model())
        return false;
    const QAbstractItemModel *model = grid->model();
    // Rows are counted under the grid's root index, so a grid showing a subtree is judged by that
    // subtree.
    if (model->rowCount(grid->rootIndex()) == 0)
        return false;
    // A grid whose every column is hidden shows nothing either.
    for (int c = 0; c < model->columnCount(grid->rootIndex()); ++c)
        if (!grid->isColumnHidden(c))
            return true;
    return false;
}

} // namespace

bool ExportGrid(QTableView *grid, const QString &title, const QString &kind)
{
    MessageSink &sink = MessageSink::current();
    if (!hasRows(grid)) {
        sink.notify(QStringLiteral("当前数据为空，没有可进行数据导出的对象！"), MsgKind::Warn);
        return false;
    }
    const ExportKind *k = kindOf(kind);
    if (!k)
        return false;

    const QString extension = QString::fromLatin1(k->extension);
    // The title is trimmed; for kind "txt" the name is 导出 + title + 为文本文件, then today's date as
    // yyyy-MM-dd in brackets, and ".txt" is added to the offered path.
    const QString defaultName = QStringLiteral("导出") + title.trimmed() + QStringLiteral("为") + k->nameWord
                                + QStringLiteral("(") + Clock::current().today().toString(QStringLiteral("yyyy-MM-dd"))
                                + QStringLiteral(")");
    const QString folder = lastFolder().isEmpty() ? QDir::homePath() : lastFolder();
    // The save dialog does not confirm overwriting; that question is asked below, once the final
    // name with its extension is known.
    QString file = Desktop::current().saveFileName(grid, QStringLiteral("另存为:"),
                                                   QDir(folder).filePath(defaultName + QLatin1Char('.') + extension),
                                                   k->filter);
    if (file.isEmpty())
        return false;

    // Example: "list" for kind htm becomes "list.htm" and "list.HTML" is kept, while "list.xls"
    // for kind xls becomes "list.xls.xlsx" because the extension is xlsx.
    const bool hasExtension = file.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)
                              || (extension == QLatin1String("htm") && file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive));
    if (!hasExtension)
        file += QLatin1Char('.') + extension;

    if (QFileInfo::exists(file)) {
        const QString question = QStringLiteral("有同名文件:\r\r\"") + file
                                 + QStringLiteral("\"\r\r已经存在,是否替换原有文件？");
        if (!sink.ask(question, AskKind::YesNo, AskIcon::Warning, QStringLiteral("操作确认")))
            return false;
    }

    // The snapshot is taken only after every question has been answered.
    const GridSnapshot snapshot = TakeGridSnapshot(grid, title);
    const WriteResult written = GridWriters::write(kind, snapshot, file);
    if (!written.ok) {
        sink.notify(QStringLiteral("文件导出失败！\r\r导出路径为：\"") + file + QStringLiteral("\"\r\r")
                        + written.error,
                    MsgKind::Error);
        return false;
    }
    // The folder is remembered only when the write succeeded.
    lastFolder() = QFileInfo(file).absolutePath();

    const QString done = QStringLiteral("文件成功导出!\r\r导出路径为：\"") + file
                         + QStringLiteral("\"\r\r是否马上打开查看所导出的文件？");
    if (sink.ask(done, AskKind::YesNo, AskIcon::Information, QStringLiteral("操作确认")))
        Desktop::current().openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    return true;
}

void PrintGrid(QTableView *grid, bool landscape, const QString &title)
{
    if (!grid)
        return;
    // The preview is parented to the grid's top-level window; printing is done from the preview.
    GridPrinter(TakeGridSnapshot(grid, title), landscape).preview(grid->window());
}

int ChooseGridColumns(QTableView *grid)
{
    // A null grid gets a null parent; the dialog receives the grid pointer as it is.
    TfrmChoseDBGridEhColumns dialog(grid, grid ? grid->window() : nullptr);
    return dialog.exec();
}
