/*
 * Tests ExportGrid and the column chooser dialog against a small table view whose model shows
 * formatted text but hands back raw values for the edit role. init installs a fresh scripted
 * message sink, desktop and fixed clock as the current ones, and cleanup removes them. As a
 * result, message boxes, the save dialog, opening files and the date in default names are all
 * scripted. Export tests set desktop_.nextFile as the path the save dialog returns, call
 * ExportGrid with a kind and read the file back. The checks confirm that only visible columns
 * appear, in visual order. Chooser tests build TfrmChoseDBGridEhColumns on the view and click its
 * buttons by object name.
 */
#include "Clock.h"
#include "Desktop.h"
#include "GridExport.h"
#include "MessageSink.h"
#include "TfrmChoseDBGridEhColumns.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QXmlStreamReader>

namespace {

// Shows formatted text and keeps the value for editing, as the list models do.
class ListModel : public QStandardItemModel {
public:
    // A private role that stores the unformatted value next to the display text.
    static constexpr int RawRole = Qt::UserRole + 7;
    using QStandardItemModel::QStandardItemModel;
    // Edit-role requests get the raw value when one was stored; every other role, and cells
    // without a raw value, fall through to the base model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::EditRole) {
            const QVariant raw = QStandardItemModel::data(index, RawRole);
            if (raw.isValid())
                return raw;
        }
        return QStandardItemModel::data(index, role);
    }
};

// QStandardItem shares DisplayRole and EditRole, so a cell made without a raw value gives its
// display value for the edit role as well.
QStandardItem *cell(const QVariant &shown, const QVariant &raw = {})
{
    auto *item = new QStandardItem;
    item->setData(shown, Qt::DisplayRole);
    if (raw.isValid())
        item->setData(raw, ListModel::RawRole);
    return item;
}

// Holds double quotes, the markup characters <, & and >, and U+20000, which needs a surrogate pair
// in UTF-16. Each export format must escape or encode all of these.
const QString kQuoted = QStringLiteral("他说\"你好\" <&> \U00020000");

// A small Chinese grid: a hidden column, a moved column, money, a whole number, a number with a
// unit, quotes and markup characters, and a text with leading zeros.
struct Grid {
    // Column 2 is hidden and section 1 is moved to visual position 0, so the grid shows 题名, 图书编号,
    // 定价, 册数, 借期. Price and loan-period cells carry raw numbers behind their formatted text.
    ListModel model;
    QTableView view;
    Grid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("图书编号"), QStringLiteral("题名"), QStringLiteral("内部键"),
                                         QStringLiteral("定价"), QStringLiteral("册数"), QStringLiteral("借期")});
        model.appendRow({cell(QStringLiteral("0001234")), cell(QStringLiteral("红楼梦")), cell(QStringLiteral("秘密甲")),
                         cell(QStringLiteral("￥1,234.50"), 1234.5), cell(3), cell(QStringLiteral("30天"), 30)});
        model.appendRow({cell(QStringLiteral("0000567")), cell(kQuoted), cell(QStringLiteral("秘密乙")),
                         cell(QStringLiteral("-￥8.00"), -8.0), cell(12), cell(QStringLiteral("7"), 7)});
        view.setModel(&model);
        view.setColumnHidden(2, true);
        view.horizontalHeader()->moveSection(1, 0);   // 题名 shown first
    }
};

// The header texts the exports must produce, in visual order with the hidden column left out.
const QStringList kShownTitles = {QStringLiteral("题名"), QStringLiteral("图书编号"), QStringLiteral("定价"),
                                  QStringLiteral("册数"), QStringLiteral("借期")};

// Records what the export asked of the save dialog.
class RecordingDesktop : public ScriptedDesktop {
public:
    // Counts dialogs and keeps the last caption, path and filter, then returns whatever the
    // scripted desktop was told to return.
    QString saveFileName(QWidget *w, const QString &caption, const QString &path, const QString &filter) override
    {
        ++dialogs;
        lastCaption = caption;
        lastPath = path;
        lastFilter = filter;
        return ScriptedDesktop::saveFileName(w, caption, path, filter);
    }
    int dialogs = 0;
    QString lastCaption, lastPath, lastFilter;
};

// Uses the external unzip tool with -p to stream a single archive member to stdout. A failure, a
// non-zero exit or 30 seconds without finishing gives empty bytes, which the XML readers below
// then treat as having no content.
QByteArray unzipPart(const QString &file, const QString &part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// Cells of the first worksheet: reference ("C2") -> (is a number, text or number as written).
QMap<QString, QPair<bool, QString>> readXlsx(const QString &file)
{
    // Shared strings are collected in document order so that a cell's index into them lines up.
    QStringList strings;
    QXmlStreamReader ss(unzipPart(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
            strings << ss.readElementText();

    QMap<QString, QPair<bool, QString>> cells;
    // A <c> element's r and t attributes are remembered until its <v> arrives. With t="s" the
    // value is an index into the shared strings and is recorded as text (false); any other value
    // is recorded as written and marked as a number (true).
    QXmlStreamReader sheet(unzipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            cells[ref] = type == QLatin1String("s") ? qMakePair(false, strings.value(v.toInt())) : qMakePair(true, v);
        }
    }
    return cells;
}

// Turns the \uN? escapes of an RTF file back into characters.
QString rtfUnescaped(const QByteArray &rtf)
{
    QString text = QString::fromLatin1(rtf);
    static const QRegularExpression escape(QStringLiteral("\\\\u(-?\\d+)\\?"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += QChar(ushort(m.captured(1).toInt()));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, which the callers then treat as a failed
    // export.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void exportsTheGridAsShown_data();
    void exportsTheGridAsShown();
    void defaultNameAndFilter_data();
    void defaultNameAndFilter();
    void extensionRules_data();
    void extensionRules();
    void existingFile_data();
    void existingFile();
    void unwritablePathIsAnError_data();
    void unwritablePathIsAnError();
    void nothingToExport_data();
    void nothingToExport();

    void chooserListsColumnsAsShown();
    void chooserBulkButtons();
    void chooserMinimum_data();
    void chooserMinimum();
    void chooserCancelLeavesTheGrid();
    void chooseGridColumnsReturnsTheResult();

private:
    // Every export path lies under this directory, which is removed together with the test object.
    QTemporaryDir dir_;
    ScriptedMessageSink sink_;
    RecordingDesktop desktop_;
    // The fixed time makes the date in the default file name predictable.
    FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
};

// Assigning fresh objects before installing them discards the log, the answers, nextFile and the
// dialog count left by the previous test.
void TestGridExport::init()
{
    sink_ = ScriptedMessageSink();
    desktop_ = RecordingDesktop();
    MessageSink::setCurrent(&sink_);
    Desktop::setCurrent(&desktop_);
    Clock::setCurrent(&clock_);
}

// Clears the current pointers so nothing later reaches these members after the test ends.
void TestGridExport::cleanup()
{
    MessageSink::setCurrent(nullptr);
    Desktop::setCurrent(nullptr);
    Clock::setCurrent(nullptr);
}

// The kind passed to ExportGrid differs from the written extension for xls, which produces .xlsx.
void TestGridExport::exportsTheGridAsShown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("extension");
    QTest::newRow("xls") << "xls" << "xlsx";
    QTest::newRow("rtf") << "rtf" << "rtf";
    QTest::newRow("txt") << "txt" << "txt";
    QTest::newRow("htm") << "htm" << "htm";
}

void TestGridExport::exportsTheGridAsShown()
{
    QFETCH(QString, kind);
    QFETCH(QString, extension);
    Grid g;
    // The path given back by the dialog has no extension; the export appends it, which the
    // expected file name shows.
    desktop_.nextFile = dir_.filePath(QStringLiteral("借阅清单_") + kind);
    const QString file = desktop_.nextFile + QLatin1Char('.') + extension;

    // Exactly one message: the success question, answered by the sink's default, which leads to
    // the file's URL being opened.
    QVERIFY(ExportGrid(&g.view, QStringLiteral("图书借阅信息"), kind));
    QCOMPARE(sink_.log.size(), 1);
    QCOMPARE(sink_.log[0].text, QStringLiteral("文件成功导出!\r\r导出路径为：\"") + file
                                    + QStringLiteral("\"\r\r是否马上打开查看所导出的文件？"));
    QCOMPARE(sink_.log[0].kind, QStringLiteral("yes"));
    QCOMPARE(desktop_.openedUrls, QList<QUrl>{QUrl::fromLocalFile(file)});

    const QByteArray bytes = readAll(file);
    QVERIFY(!bytes.isEmpty());
    // The header row follows visual order and has no sixth column, because the hidden column is
    // dropped. The leading-zero code stays text while money and counts become numbers. "30天" stays
    // text although it has a raw value, whereas "7" becomes a number, so a raw value alone does
    // not make a cell numeric.
    if (kind == QLatin1String("xls")) {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(), "unzip is needed");
        const auto cells = readXlsx(file);
        const QStringList columns = {"A", "B", "C", "D", "E"};
        for (int c = 0; c < kShownTitles.size(); ++c)
            QCOMPARE(cells.value(columns[c] + "1"), qMakePair(false, kShownTitles[c]));
        QVERIFY(!cells.contains("F1"));
        QCOMPARE(cells.value("A2"), qMakePair(false, QStringLiteral("红楼梦")));
        QCOMPARE(cells.value("B2"), qMakePair(false, QStringLiteral("0001234")));   // stays text
        QCOMPARE(cells.value("C2"), qMakePair(true, QStringLiteral("1234.5")));
        QCOMPARE(cells.value("D2"), qMakePair(true, QStringLiteral("3")));
        QCOMPARE(cells.value("E2"), qMakePair(false, QStringLiteral("30天")));
        QCOMPARE(cells.value("A3"), qMakePair(false, kQuoted));
        QCOMPARE(cells.value("C3"), qMakePair(true, QStringLiteral("-8")));
        QCOMPARE(cells.value("E3"), qMakePair(true, QStringLiteral("7")));
        // The money format must appear in the styles, the hidden column's strings must not appear
        // anywhere, and the sheet must carry the export title as its name.
        QVERIFY(QString::fromUtf8(unzipPart(file, QStringLiteral("xl/styles.xml"))).contains(QStringLiteral("#,##0.00")));
        QVERIFY(!QString::fromUtf8(unzipPart(file, QStringLiteral("xl/sharedStrings.xml"))).contains(QStringLiteral("秘密")));
        QCOMPARE(QString::fromUtf8(unzipPart(file, QStringLiteral("xl/workbook.xml")))
                     .contains(QStringLiteral("name=\"图书借阅信息\"")), true);
    } else if (kind == QLatin1String("rtf")) {
        // All non-ASCII text must be escaped, and the brace count is a quick check of group
        // nesting. After unescaping, each cell ends in \cell and money is right aligned with \qr.
        QVERIFY(bytes.startsWith("{\\rtf1"));
        for (char b : bytes)
            QVERIFY2(uchar(b) < 0x80, "every non-ASCII character is escaped");
        QCOMPARE(bytes.count('{'), bytes.count('}'));
        const QString text = rtfUnescaped(bytes);
        QVERIFY(text.contains(QStringLiteral("红楼梦\\cell")));
        QVERIFY(text.contains(QStringLiteral("0001234\\cell")));
        QVERIFY(text.contains(QStringLiteral("\\qr ￥1,234.50\\cell")));
        QVERIFY(text.contains(kQuoted + QStringLiteral("\\cell")));
        QVERIFY(!text.contains(QStringLiteral("秘密")));
        // Header titles end in \b0\cell, and each must be found strictly after the previous one,
        // which proves the visual order.
        qsizetype at = 0;
        for (const QString &t : kShownTitles) {
            const qsizetype next = text.indexOf(t + QStringLiteral("\\b0\\cell"), at);
            QVERIFY2(next > at, qPrintable(t));
            at = next;
        }
    } else if (kind == QLatin1String("txt")) {
        // A UTF-8 byte order mark, tab-separated display texts and CRLF line ends. The final CRLF
        // produces the trailing empty string in the split.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines, (QStringList{kShownTitles.join('\t'),
                                     QStringLiteral("红楼梦\t0001234\t￥1,234.50\t3\t30天"),
                                     kQuoted + QStringLiteral("\t0000567\t-￥8.00\t12\t7"), QString()}));
    } else {
        // The HTML escapes the quotes and markup characters of kQuoted. Money and counts get class
        // "n", but "30天" does not.
        const QString html = QString::fromUtf8(bytes);
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(html.contains(QStringLiteral("<title>图书借阅信息</title>")));
        QVERIFY(html.contains(QStringLiteral("<tr><th>题名</th><th>图书编号</th><th>定价</th><th>册数</th><th>借期</th></tr>")));
        QVERIFY(html.contains(QStringLiteral("<tr><td>红楼梦</td><td>0001234</td><td class=\"n\">￥1,234.50</td>"
                                             "<td class=\"n\">3</td><td>30天</td></tr>")));
        QVERIFY(html.contains(QStringLiteral("<td>他说&quot;你好&quot; &lt;&amp;&gt; \U00020000</td>")));
        QVERIFY(!html.contains(QStringLiteral("秘密")));
    }
}

// The default name wraps the trimmed title and the fixed clock's date, and the filter matches the
// kind's extension.
void TestGridExport::defaultNameAndFilter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::newRow("xls") << "xls" << "导出图书借阅信息为Excel文件(2024-03-05).xlsx" << "Excel文件 (*.xlsx)";
    QTest::newRow("rtf") << "rtf" << "导出图书借阅信息为Word文件(2024-03-05).rtf" << "Word文件 (*.rtf)";
    QTest::newRow("txt") << "txt" << "导出图书借阅信息为文本文件(2024-03-05).txt" << "文本文件 (*.txt)";
    QTest::newRow("htm") << "htm" << "导出图书借阅信息为网页文件(2024-03-05).htm" << "网页文件 (*.htm)";
}

void TestGridExport::defaultNameAndFilter()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, filter);
    Grid g;
    // An empty nextFile acts as a cancelled dialog. The export returns false and shows no message.
    desktop_.nextFile.clear();   // the user cancels
    QVERIFY(!ExportGrid(&g.view, QStringLiteral("  图书借阅信息 "), kind));
    QCOMPARE(desktop_.dialogs, 1);
    QCOMPARE(desktop_.lastCaption, QStringLiteral("另存为:"));
    // Only the file name part of the suggested path is compared.
    QCOMPARE(QFileInfo(desktop_.lastPath).fileName(), name);
    QCOMPARE(desktop_.lastFilter, filter);
    QVERIFY(sink_.log.isEmpty());
}

// A missing extension is appended, and a matching one is kept whatever its case. For xls only
// .xlsx counts as matching, so report.xls becomes report.xls.xlsx. v1.2 gets .txt appended, and
// htm also accepts .html.
void TestGridExport::extensionRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("appended") << "xls" << "report" << "report.xlsx";
    QTest::newRow("upper case kept") << "xls" << "REPORT.XLSX" << "REPORT.XLSX";
    QTest::newRow("old excel name") << "xls" << "report.xls" << "report.xls.xlsx";
    QTest::newRow("dotted name") << "txt" << "v1.2" << "v1.2.txt";
    QTest::newRow("rtf kept") << "rtf" << "Report.Rtf" << "Report.Rtf";
    QTest::newRow("html kept") << "htm" << "page.html" << "page.html";
}

void TestGridExport::extensionRules()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Grid g;
    // The success question is answered no, so nothing is opened.
    sink_.defaultAnswer = false;   // do not open it
    desktop_.nextFile = dir_.filePath(typed);
    QVERIFY(ExportGrid(&g.view, QStringLiteral("清单"), kind));
    QVERIFY(QFileInfo::exists(dir_.filePath(written)));
    // The success message quotes the final path, including any appended extension.
    QVERIFY(sink_.last().contains(QStringLiteral("\"") + dir_.filePath(written) + QStringLiteral("\"")));
    QVERIFY(desktop_.openedUrls.isEmpty());
    QFile::remove(dir_.filePath(written));
}

void TestGridExport::existingFile_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("no keeps the file") << false;
    QTest::newRow("yes replaces it") << true;
}

void TestGridExport::existingFile()
{
    QFETCH(bool, replace);
    Grid g;
    const QString file = dir_.filePath(QStringLiteral("已有.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    desktop_.nextFile = file;
    // The first answer goes to the replace question and the second to the open question. With no,
    // the export returns false after that one message and the old bytes stay.
    sink_.answers = {replace, false};
    QCOMPARE(ExportGrid(&g.view, QStringLiteral("清单"), QStringLiteral("txt")), replace);
    QCOMPARE(sink_.log[0].text, QStringLiteral("有同名文件:\r\r\"") + file + QStringLiteral("\"\r\r已经存在,是否替换原有文件？"));
    QCOMPARE(sink_.log[0].kind, QStringLiteral("yes"));
    QCOMPARE(sink_.log.size(), replace ? 2 : 1);
    QCOMPARE(readAll(file) == "old content", !replace);
    QFile::remove(file);
}

// Reuses the four kinds so that each writer is checked against a path in a missing folder.
void TestGridExport::unwritablePathIsAnError_data()
{
    exportsTheGridAsShown_data();
}

// Writing fails because the folder does not exist. The result is exactly one error message, not a
// question, that names the path and has no success text; nothing is opened.
void TestGridExport::unwritablePathIsAnError()
{
    QFETCH(QString, kind);
    QFETCH(QString, extension);
    Grid g;
    const QString file = dir_.filePath(QStringLiteral("没有的文件夹/清单.") + extension);
    desktop_.nextFile = file;
    QVERIFY(!ExportGrid(&g.view, QStringLiteral("清单"), kind));
    QCOMPARE(sink_.log.size(), 1);
    QCOMPARE(sink_.log[0].kind, QStringLiteral("error"));
    QVERIFY(!sink_.log[0].question);
    QVERIFY2(sink_.log[0].text.contains(file), qPrintable(sink_.log[0].text));
    QVERIFY(!sink_.log[0].text.contains(QStringLiteral("成功")));
    QVERIFY(desktop_.openedUrls.isEmpty());
}

// An empty model, no model at all, and rows whose columns are all hidden are each treated as
// nothing to export.
void TestGridExport::nothingToExport_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<bool>("allHidden");
    QTest::newRow("empty page") << 0 << true << false;
    QTest::newRow("no model") << 0 << false << false;
    QTest::newRow("every column hidden") << 2 << true << true;
}

// Each case gives the same warning before any save dialog appears, and no file is written.
void TestGridExport::nothingToExport()
{
    QFETCH(int, rows);
    QFETCH(bool, withModel);
    QFETCH(bool, allHidden);
    QStandardItemModel model(rows, 2);
    QTableView view;
    if (withModel)
        view.setModel(&model);
    if (allHidden) {
        view.setColumnHidden(0, true);
        view.setColumnHidden(1, true);
    }
    desktop_.nextFile = dir_.filePath(QStringLiteral("空"));
    QVERIFY(!ExportGrid(&view, QStringLiteral("清单"), QStringLiteral("xls")));
    QCOMPARE(sink_.texts(), QStringList{QStringLiteral("当前数据为空，没有可进行数据导出的对象！")});
    QCOMPARE(sink_.log[0].kind, QStringLiteral("warn"));
    QCOMPARE(desktop_.dialogs, 0);
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("空.xlsx"))));
}

namespace {
// Collects captions of top-level items, optionally only the checked ones.
QStringList itemTexts(QTreeWidget *list, bool checkedOnly = false)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (!checkedOnly || list->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << list->topLevelItem(i)->text(0);
    return out;
}
} // namespace

// The list holds every column in visual order, including the hidden one, and only visible columns
// are checked. Without a frozenColumns property the minimum is 0.
void TestGridExport::chooserListsColumnsAsShown()
{
    Grid g;
    TfrmChoseDBGridEhColumns dialog(&g.view);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选择数据表显示及输出项"));
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ColomnsList"));
    QVERIFY(list);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("项目名称"));
    QCOMPARE(itemTexts(list), (QStringList{"题名", "图书编号", "内部键", "定价", "册数", "借期"}));
    QCOMPARE(itemTexts(list, true), kShownTitles);
    QCOMPARE(dialog.minimumColumns(), 0);
}

// Invert leaves only the hidden column checked; select-all and unselect then check and clear every
// item.
void TestGridExport::chooserBulkButtons()
{
    Grid g;
    TfrmChoseDBGridEhColumns dialog(&g.view);
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ColomnsList"));
    auto click = [&](const char *name, const QString &caption) {
        auto *b = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QTest::mouseClick(b, Qt::LeftButton);
    };
    click("InvertButton", QStringLiteral("反向选中(&B)"));
    QCOMPARE(itemTexts(list, true), QStringList{QStringLiteral("内部键")});
    click("SelectAllButton", QStringLiteral("全部选中(&A)"));
    QCOMPARE(itemTexts(list, true), itemTexts(list));
    click("UnselectButton", QStringLiteral("取消选中(&C)"));
    QVERIFY(itemTexts(list, true).isEmpty());
    // The grid changes only on 确定操作.
    QVERIFY(g.view.isColumnHidden(2));
    QVERIFY(!g.view.isColumnHidden(0));
}

// With N frozen columns the chooser requires at least N+1 checked items, so one frozen with one
// checked is refused while two checked is accepted. With none frozen, zero checked is allowed.
void TestGridExport::chooserMinimum_data()
{
    QTest::addColumn<int>("frozen");
    QTest::addColumn<int>("checked");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no frozen: none checked") << 0 << 0 << true;
    QTest::newRow("one frozen: one checked") << 1 << 1 << false;
    QTest::newRow("one frozen: two checked") << 1 << 2 << true;
    QTest::newRow("two frozen: two checked") << 2 << 2 << false;
    QTest::newRow("two frozen: three checked") << 2 << 3 << true;
}

// frozenColumns is a dynamic property on the view that the dialog reads when it is built.
void TestGridExport::chooserMinimum()
{
    QFETCH(int, frozen);
    QFETCH(int, checked);
    QFETCH(bool, accepted);
    Grid g;
    if (frozen)
        g.view.setProperty("frozenColumns", frozen);
    TfrmChoseDBGridEhColumns dialog(&g.view);
    QCOMPARE(dialog.minimumColumns(), frozen ? frozen + 1 : 0);
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ColomnsList"));
    // Check the last `checked` items of the list (借期, 册数, 定价 ...).
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, i >= list->topLevelItemCount() - checked ? Qt::Checked : Qt::Unchecked);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);

    if (accepted) {
        QVERIFY(sink_.log.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Logical columns: 0 图书编号, 1 题名, 2 内部键, 3 定价, 4 册数, 5 借期.
        QList<int> shown;
        for (int c = 0; c < g.model.columnCount(); ++c)
            if (!g.view.isColumnHidden(c))
                shown << c;
        // The visible columns must be the last `checked` of {3, 4, 5}. For example, checked 2
        // gives mid(1), which is {4, 5}, and checked 0 gives an empty list with every column
        // hidden.
        QCOMPARE(shown, QList<int>({3, 4, 5}).mid(3 - checked));
    } else {
        // A refusal shows the minimum N+1 as a warning, the dialog is not accepted and the grid
        // keeps its original hidden column.
        QCOMPARE(sink_.texts(), QStringList{QStringLiteral("当前数据表内至少需要保留%1列显示项目！").arg(frozen + 1)});
        QCOMPARE(sink_.log[0].kind, QStringLiteral("warn"));
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(g.view.isColumnHidden(2));
        QVERIFY(!g.view.isColumnHidden(0) && !g.view.isColumnHidden(1));
    }
}

// Inverting and then cancelling leaves the grid as it was, with only column 2 hidden.
void TestGridExport::chooserCancelLeavesTheGrid()
{
    Grid g;
    TfrmChoseDBGridEhColumns dialog(&g.view);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("InvertButton")), Qt::LeftButton);
    auto *quit = dialog.findChild<QPushButton *>(QStringLiteral("QuitButton"));
    QCOMPARE(quit->text(), QStringLiteral("取消退出(&Q)"));
    QTest::mouseClick(quit, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    for (int c = 0; c < g.model.columnCount(); ++c)
        QCOMPARE(g.view.isColumnHidden(c), c == 2);
}

// ChooseGridColumns runs the dialog modally. The zero-delay timer therefore fires inside that
// modal loop, finds the dialog as the active modal widget, selects all columns and clicks OK.
void TestGridExport::chooseGridColumnsReturnsTheResult()
{
    Grid g;
    g.view.show();
    QPointer<TfrmChoseDBGridEhColumns> seen;
    bool found = false;
    QTimer::singleShot(0, this, [&] {
        seen = qobject_cast<TfrmChoseDBGridEhColumns *>(QApplication::activeModalWidget());
        // found records that the timer ran and saw the dialog. A failed QCOMPARE inside the lambda
        // returns only from the lambda, so the outer checks still decide the test.
        found = seen;
        if (!seen)
            return;
        QCOMPARE(seen->findChild<QPushButton *>(QStringLiteral("OkButton"))->text(), QStringLiteral("确定操作(&S)"));
        QTest::mouseClick(seen->findChild<QPushButton *>(QStringLiteral("SelectAllButton")), Qt::LeftButton);
        QTest::mouseClick(seen->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    // The accepted result is passed back, the QPointer is null because the dialog was deleted on
    // closing, and every column is visible afterwards.
    QCOMPARE(ChooseGridColumns(&g.view), int(QDialog::Accepted));
    QVERIFY(found);
    QVERIFY(seen.isNull());   // destroyed on closing
    for (int c = 0; c < g.model.columnCount(); ++c)
        QVERIFY(!g.view.isColumnHidden(c));
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
