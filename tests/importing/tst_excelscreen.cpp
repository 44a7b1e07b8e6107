// The spreadsheet import screen: the offered columns beside the sheet's titles, the counters,
// import into the success and failure lists, the screen's messages, the title-row setting, and
// giving up a long import between batches.
#include "../catalogue/CatalogueFixture.h"
#include "Desktop.h"
#include "ScreenDriver.h"
#include "Seed.h"
#include "SheetFixture.h"
#include "TfrmInputDataByExcel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace CatalogueFixture;
using ScreenDriver::child;

namespace {

QString text(const char *s) { return QString::fromUtf8(s); }
QString label(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }

// Writes the content as UTF-8 over any earlier file and returns the same path, so a call can be
// passed straight to desktop.nextFile or openWorkbook.
QString writeText(const QString &path, const QString &content)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content.toUtf8());
    return path;
}

// The warning expected whenever an import is asked for with no titles read: before any file is
// opened, and again after a damaged workbook has emptied the title list.
const QString kNoTitles = text("Excel数据字段值为空，请确认Excel标题行位置是否正确，如果没有标题，\n"
                               "请按照数据库字段名给所选Excel文件添加对应的标题！如果没有打开Excel\n"
                               "文件，请先打开要导入的Excel文件！");
// The information message expected after a sheet's title row has been read.
const QString kOpened = text("Excel标题字段读取成功,请检查数据库字段名和Excel字段名是否一一对应，"
                             "确认无误后可以进行导入操作！");

} // namespace

// Each slot runs once per engine row added by addEngineRows, and init skips the rows
// SKIP_UNLESS_ENGINE rules out. cleanup clears Desktop's current pointer because every test
// installs a ScriptedDesktop that lives on its own stack frame and is gone once the slot returns.
class TestExcelScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }
    void cleanup() { Desktop::setCurrent(nullptr); }
    void openAndImportReaders();
    void titleRowAndMessages();
    void abandonKeepsCommittedBatches();
};

void TestExcelScreen::openAndImportReaders()
{
    Fixture f;
    // Two reader types are seeded, the default one and a second named type, before the sheet is
    // written.
    Seed::add(f.db(), Seed::ReaderType{});
    Seed::ReaderType teacher;
    teacher.name = text("教师");
    Seed::add(f.db(), teacher);
    QTemporaryDir dir;
    ScriptedDesktop desktop;
    Desktop::setCurrent(&desktop);
    // The screen's OpenButton is expected to open this path. The sheet is written here first so
    // the file exists by the time the button is clicked.
    desktop.nextFile = dir.filePath(QStringLiteral("读者.xlsx"));
    QVERIFY(SheetFixture::writeReaderXlsx(desktop.nextFile));

    TfrmInputDataByExcel screen(f.db(), ExcelTarget::Reader);
    QCOMPARE(screen.windowTitle(), text("读者资料Excel数据导入"));
    auto *fields = child<QListWidget>(&screen, "ListBox1");
    QCOMPARE(fields->item(0)->text(), text("编号"));
    QCOMPARE(fields->item(4)->text(), text("押金"));   // 状态 is never taken from a sheet
    // Before anything is opened, the record counter reads zero and the elapsed time reads all
    // zeros.
    QCOMPARE(label(&screen, "MarcDataCountShow"), text("0条"));
    QCOMPARE(label(&screen, "InPutCostTimeShow"), text("00时00分00秒"));

    child<QPushButton>(&screen, "OpenButton")->click();
    // Opening produces exactly one message, kOpened, and it is logged with kind "infor".
    QCOMPARE(f.sink.texts(), QStringList{kOpened});
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("infor"));
    auto *titles = child<QListWidget>(&screen, "ListBox2");
    QCOMPARE(titles->count(), 10);
    QCOMPARE(titles->item(9)->text(), text("单位部门"));
    QCOMPARE(label(&screen, "MarcDataCountShow"), text("4条"));
    QCOMPARE(label(&screen, "Label5"), text("Excel文件成功打开！"));
    // get_fields returns the same ten titles that ListBox2 lists.
    QCOMPARE(screen.get_fields().size(), 10);

    // The sink is cleared so that the import summary is the only message compared below.
    f.sink.clear();
    child<QPushButton>(&screen, "InputButton")->click();
    auto *done = child<QTreeWidget>(&screen, "ListView1");
    auto *refused = child<QTreeWidget>(&screen, "ListView2");
    // The accepted rows appear in sheet order in ListView1, keyed by their 编号 in column 0.
    QCOMPARE(done->topLevelItemCount(), 2);
    QCOMPARE(done->topLevelItem(0)->text(0), text("R0001"));
    QCOMPARE(done->topLevelItem(1)->text(0), text("20240001"));
    QCOMPARE(refused->topLevelItemCount(), 1);
    // In the refusal list, column 0 holds the reason, and column 1 holds the row's 编号 with a
    // section 80 pixels wide.
    QCOMPARE(refused->headerItem()->text(0), text("失败原因"));
    QCOMPARE(refused->topLevelItem(0)->text(0), text("读者姓名不能为空值!"));
    QCOMPARE(refused->topLevelItem(0)->text(1), text("合并"));
    QCOMPARE(refused->headerItem()->text(1), text("编号"));
    QCOMPARE(refused->header()->sectionSize(1), 80);
    QCOMPARE(label(&screen, "InputPercentShow"), text("100%"));
    // The summary counts two successes and one failure. With a failure present, it is logged as
    // "warn".
    QCOMPARE(f.sink.texts(), QStringList{text("数据导入完毕！\n成功导入2条，导入失败1条，失败的数据及原因列在导入失败列表中。")});
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("warn"));
    // Only the two accepted rows reach the table; the refused row leaves nothing behind.
    QCOMPARE(f.count(QStringLiteral("select count(*) from 读者资料")), 2);

    // A fixed size makes the screenshot taken by grab keep the same geometry on every run.
    screen.resize(1100, 720);
    ScreenDriver::grab(&screen, QStringLiteral("excel-import"));
}

void TestExcelScreen::titleRowAndMessages()
{
    Fixture f;
    QTemporaryDir dir;
    ScriptedDesktop desktop;
    Desktop::setCurrent(&desktop);
    TfrmInputDataByExcel screen(f.db(), ExcelTarget::Book);
    QCOMPARE(screen.windowTitle(), text("图书资料Excel数据导入"));

    // Nothing opened yet.
    child<QPushButton>(&screen, "InputButton")->click();
    // The import button with no titles read only warns; it produces no other message.
    QCOMPARE(f.sink.texts(), QStringList{kNoTitles});
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("warn"));

    // A title row below the sheet's last row.
    const QString csv = writeText(dir.filePath(QStringLiteral("books.csv")),
                                  text("图书清单\n\n图书编号,图书名称,标准ISBN\nB1,红楼梦,7-111-07663-3\nB2,三国,\n"));
    // The csv has five lines: a heading, a blank line, the titles, and two data rows. A title row
    // of 9 therefore lies past its end.
    desktop.nextFile = csv;
    auto *titleFlag = child<QLineEdit>(&screen, "TitleFlag");
    auto *dataFlag = child<QLineEdit>(&screen, "DataFlag");
    titleFlag->setText(QStringLiteral("9"));
    f.sink.clear();
    child<QPushButton>(&screen, "OpenButton")->click();
    // The title row past the end fails with an "error" message, and Label5 stays empty instead of
    // announcing a successful open.
    QCOMPARE(f.sink.texts(), QStringList{text("Excel数据读取失败,请检查表头行数是否正确！")});
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("error"));
    QCOMPARE(label(&screen, "Label5"), QString());

    // Unreadable settings count as 1 and 2.
    titleFlag->setText(QStringLiteral("x"));
    dataFlag->setText(QString());
    // "x" falls back to title row 1, and an empty data setting falls back to data row 2.
    QCOMPARE(screen.titleRow(), 1);
    QCOMPARE(screen.dataRow(), 2);

    // The titles in row 3: the data row count is the used row count minus 3.
    // A data row set above the title row does not import the titles.
    titleFlag->setText(QStringLiteral("3"));
    dataFlag->setText(QStringLiteral("1"));
    f.sink.clear();
    child<QPushButton>(&screen, "OpenButton")->click();
    QCOMPARE(f.sink.texts(), QStringList{kOpened});
    QCOMPARE(child<QListWidget>(&screen, "ListBox2")->count(), 3);
    QCOMPARE(label(&screen, "MarcDataCountShow"), text("2条"));
    QCOMPARE(screen.get_fields(), (QStringList{text("图书编号"), text("图书名称"), text("标准ISBN")}));
    f.sink.clear();
    // importRows is called directly here; the button is not clicked.
    screen.importRows();
    QCOMPARE(child<QTreeWidget>(&screen, "ListView1")->topLevelItemCount(), 2);
    // The stored ISBN is expected as the 13-digit form of the sheet's 10-digit 标准ISBN.
    QCOMPARE(f.db().scalar(QStringLiteral("select ISBN from 图书资料 where 图书编号='B1'")).toString(), text("9787111076636"));

    // A damaged workbook: its own message, the lists emptied.
    desktop.nextFile = writeText(dir.filePath(QStringLiteral("broken.xlsx")), QStringLiteral("PK\x03\x04 no zip"));
    f.sink.clear();
    child<QPushButton>(&screen, "OpenButton")->click();
    // Exactly one message is logged, and it begins with the file name in brackets.
    QCOMPARE(f.sink.log.size(), 1);
    QVERIFY2(f.sink.last().startsWith(text("无法读取文件[broken.xlsx]")), qPrintable(f.sink.last()));
    // The damaged open empties the title list, so the next import falls back to kNoTitles.
    QCOMPARE(child<QListWidget>(&screen, "ListBox2")->count(), 0);
    f.sink.clear();
    child<QPushButton>(&screen, "InputButton")->click();
    QCOMPARE(f.sink.texts(), QStringList{kNoTitles});
}

void TestExcelScreen::abandonKeepsCommittedBatches()
{
    Fixture f;
    Seed::add(f.db(), Seed::ReaderType{});
    QTemporaryDir dir;
    QString csv = text("编号,姓名,性别,类型\n");
    // Five batches' worth of rows makes sure the quit clicks land while the import is still
    // running.
    const int rows = 5 * ExcelImporter::BatchSize;
    // Numbers are zero-padded to five digits: R00001, R00002, and so on.
    for (int i = 1; i <= rows; ++i) csv += QStringLiteral("R%1,读者%1,女,学生\n").arg(i, 5, 10, QLatin1Char('0'));
    TfrmInputDataByExcel screen(f.db(), ExcelTarget::Reader);
    // The screen is shown so the final isVisible check can show that abandoning does not close it.
    screen.show();
    QVERIFY(screen.openWorkbook(writeText(dir.filePath(QStringLiteral("readers.csv")), csv)));
    f.sink.clear();
    // 取消返回 while the import runs: the first answer declines and the run goes on, the
    // second gives up after the batch under way.
    f.sink.answers = {false, true};
    // The timer only fires if importRows processes events while it runs. A click is made only when
    // the log holds as many messages as clicks made so far. So the first click comes before any
    // message, and the second waits until the first confirmation question has been logged. There
    // are never more than two clicks.
    int clicks = 0;
    QTimer quit;
    quit.setInterval(5);
    connect(&quit, &QTimer::timeout, &screen, [&] {
        if (clicks < 2 && f.sink.log.size() == clicks) {
            ++clicks;
            child<QPushButton>(&screen, "QuitButton")->click();
        }
    });
    quit.start();
    screen.importRows();
    // Both clicks ask the same confirmation question. The first answer, false, lets the run go on.
    QCOMPARE(f.sink.texts().mid(0, 2), (QStringList{text("数据导入尚未完成,确定要放弃么？"), text("数据导入尚未完成,确定要放弃么？")}));
    QVERIFY2(f.sink.last().startsWith(text("数据导入已中止！")), qPrintable(f.sink.last()));
    const int stored = f.count(QStringLiteral("select count(*) from 读者资料"));
    // A stored count that is a whole multiple of BatchSize, above zero and below the total, shows
    // that only whole committed batches survive the abort.
    QVERIFY2(stored > 0 && stored < rows && stored % ExcelImporter::BatchSize == 0, qPrintable(QString::number(stored)));
    // The success list matches the table row for row after the abort.
    QCOMPARE(child<QTreeWidget>(&screen, "ListView1")->topLevelItemCount(), stored);
    QVERIFY(screen.isVisible());   // the lists stay to be read
}

QTEST_MAIN(TestExcelScreen)
#include "tst_excelscreen.moc"
