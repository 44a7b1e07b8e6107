// The MARC import screen: extraction into the list with its counters, the selection buttons,
// import with the failure list in red, the abandon question, and the remembered character set.
#include "../catalogue/CatalogueFixture.h"
#include "Desktop.h"
#include "Globals.h"
#include "MarcFixture.h"
#include "ScreenDriver.h"
#include "TfrmInputDataByMarc.h"

#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace CatalogueFixture;
using namespace MarcFixture;
using ScreenDriver::child;

namespace {

// Reads the text of the QLabel with the given object name; every counter on the screen is checked
// through it.
QString text(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }

// Writes data to books.ISO in the given folder and returns its path; every call uses the same
// name, so a later call replaces the file an earlier one wrote.
QString writeFile(const QString &folder, const QByteArray &data)
{
    const QString path = folder + QStringLiteral("/books.ISO");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

} // namespace

class TestMarcScreen : public QObject {
    Q_OBJECT
private slots:
    // Every test function runs once for each global data row that addEngineRows adds.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }
    void extractSelectAndImport();
    void emptyFileAndEmptyList();
    void abandonExtraction();
    void charsetRemembered();
};

void TestMarcScreen::extractSelectAndImport()
{
    Fixture f;
    ScriptedDesktop desktop;
    // The scripted desktop is made current so that OpenButton picks up desktop.nextFile; it is set
    // back to nullptr at the end, before desktop goes out of scope.
    Desktop::setCurrent(&desktop);
    QList<QByteArray> records;
    // Five books titled 书1 to 书5 and priced CNY1.00 to CNY5.00, so zero-based row 2 holds 书3 and
    // 3.00.
    for (int i = 1; i <= 5; ++i)
        records << write(book(QStringLiteral("书%1").arg(i), QStringLiteral("7-111-0766%1-3").arg(i), QStringLiteral("CNY%1.00").arg(i)), false);
    // The titleless record still extracts, which is why six rows are listed before import.
    records << write({{"200", "1 ", {{'a', QString()}}}}, false);    // no title: fails at import
    desktop.nextFile = writeFile(f.current.folder(), file(records, Layout::CrLf));

    TfrmInputDataByMarc screen(f.db(), MarcKind::Book);
    QCOMPARE(screen.windowTitle(), QStringLiteral("图书Marc数据导入"));
    child<QPushButton>(&screen, "OpenButton")->click();
    QCOMPARE(f.sink.last(), QStringLiteral("数据提取完毕！"));
    auto *list = child<QTreeWidget>(&screen, "DataList");
    QCOMPARE(list->topLevelItemCount(), 6);
    QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("书3"));
    QCOMPARE(list->topLevelItem(2)->text(5), QStringLiteral("3.00"));
    // Six records are in the file, six are loaded and six are ticked; the success share is ticked
    // over listed, 6/6 = 100.00%.
    QCOMPARE(text(&screen, "MarcDataCountShow"), QStringLiteral("6条"));
    QCOMPARE(text(&screen, "LoadNumShow"), QStringLiteral("6条"));
    QCOMPARE(text(&screen, "LoadPercentShow"), QStringLiteral("100%"));
    QCOMPARE(text(&screen, "SelectedCountShow"), QStringLiteral("6条"));
    QCOMPARE(text(&screen, "SuccessPercentShow"), QStringLiteral("100.00%"));

    // ACButton clears every tick and the hand tick brings one back; BSButton then inverts, leaving
    // 6 − 1 = 5 rows ticked, the titleless one among them, and 5/6 shows as 83.33%.
    child<QPushButton>(&screen, "ACButton")->click();
    QCOMPARE(text(&screen, "SelectedCountShow"), QStringLiteral("0条"));
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);             // a tick by hand
    QCOMPARE(text(&screen, "SelectedCountShow"), QStringLiteral("1条"));
    child<QPushButton>(&screen, "BSButton")->click();
    QCOMPARE(text(&screen, "SelectedCountShow"), QStringLiteral("5条"));
    QCOMPARE(text(&screen, "SuccessPercentShow"), QStringLiteral("83.33%"));

    screen.resize(1180, 720);
    // Of the five ticked rows the four books import and the titleless one fails, so the book count
    // is 4, one failure is listed and every ticked row was processed (100%).
    child<QPushButton>(&screen, "InputButton")->click();
    QCOMPARE(f.books(), 4);
    QCOMPARE(text(&screen, "InPutNumShow"), QStringLiteral("4条"));
    QCOMPARE(text(&screen, "ErrorCountShow"), QStringLiteral("1条"));
    QCOMPARE(text(&screen, "InputPercentShow"), QStringLiteral("100%"));
    QVERIFY(f.sink.last().startsWith(QStringLiteral("数据导入完毕！")));
    auto *errors = child<QTreeWidget>(&screen, "ErrorList");
    QVERIFY(errors->isVisibleTo(&screen));
    QCOMPARE(errors->topLevelItemCount(), 1);
    // Column 14 of the failure list carries the reason, and the row's first column is painted pure
    // red.
    QCOMPARE(errors->topLevelItem(0)->text(14), QStringLiteral("图书名称不能为空值！"));
    QCOMPARE(errors->topLevelItem(0)->background(0).color(), QColor(255, 0, 0));
    // What was imported left the list; the unticked row and the failed one stay.
    QCOMPARE(list->topLevelItemCount(), 2);
    // 书1 comes first because it is the row the invert left unticked.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("书1"));
    ScreenDriver::grab(&screen, QStringLiteral("marc-import"));
    Desktop::setCurrent(nullptr);
}

void TestMarcScreen::emptyFileAndEmptyList()
{
    Fixture f;
    ScriptedDesktop desktop;
    Desktop::setCurrent(&desktop);
    // A file holding only a line break has no records, so extraction reports zero and the list
    // stays empty, which the import click then reports.
    desktop.nextFile = writeFile(f.current.folder(), "\r\n");
    TfrmInputDataByMarc screen(f.db(), MarcKind::Magazine);
    QCOMPARE(screen.windowTitle(), QStringLiteral("期刊Marc数据导入"));
    // The magazine kind gives the data list 13 columns.
    QCOMPARE(child<QTreeWidget>(&screen, "DataList")->columnCount(), 13);
    child<QPushButton>(&screen, "OpenButton")->click();
    QCOMPARE(f.sink.last(), QStringLiteral("当前打开的Marc数据包内数据量为零,没有可提取的对象！"));
    child<QPushButton>(&screen, "InputButton")->click();
    QCOMPARE(f.sink.last(), QStringLiteral("当前数据列表为空,没有可导入的对象！请先打开要导入的Marc数据包"));
    // Not a MARC file: a clear reason, nothing listed.
    desktop.nextFile = writeFile(f.current.folder(), "书名,作者,出版社,定价\n红楼梦,曹雪芹,人民文学出版社,59.70\n");
    child<QPushButton>(&screen, "OpenButton")->click();
    QVERIFY(f.sink.last().contains(QStringLiteral("不是Marc数据")));
    QCOMPARE(child<QTreeWidget>(&screen, "DataList")->topLevelItemCount(), 0);
    Desktop::setCurrent(nullptr);
}

void TestMarcScreen::abandonExtraction()
{
    Fixture f;
    QList<QByteArray> records;
    const QByteArray one = write(book(QStringLiteral("书"), QStringLiteral("1"), QStringLiteral("1")), false);
    // Thirty thousand copies of one record keep the extraction running long enough for the 5 ms
    // timer to fire while it reads.
    for (int i = 0; i < 30000; ++i) records << one;
    const QString path = writeFile(f.current.folder(), file(records, Layout::Concatenated));
    TfrmInputDataByMarc screen(f.db(), MarcKind::Book);
    // The screen is shown so that giving up can be seen as the screen becoming hidden.
    screen.show();
    // 退出操作 while the extraction runs: the first answer declines and the run goes on, the
    // second gives up, keeping the rows read so far.
    f.sink.answers = {false, true};
    int clicks = 0;
    QTimer quit;
    quit.setInterval(5);
    // QuitButton is clicked only when the sink log holds as many entries as clicks so far, that is
    // after the previous question was asked; this caps the clicks at two and never clicks twice
    // for one question.
    connect(&quit, &QTimer::timeout, &screen, [&] {
        if (clicks < 2 && f.sink.log.size() == clicks) {
            ++clicks;
            child<QPushButton>(&screen, "QuitButton")->click();
        }
    });
    quit.start();
    // The call returns only when the extraction ends, so the timer fires only because the
    // extraction lets events through while it reads.
    screen.extractFile(path);
    QCOMPARE(f.sink.texts(), (QStringList{QStringLiteral("数据提取尚未完成,确定要放弃么？"),
                                          QStringLiteral("数据提取尚未完成,确定要放弃么？")}));
    const int rows = child<QTreeWidget>(&screen, "DataList")->topLevelItemCount();
    // Some rows, but not all 30000, were kept when the second answer gave up.
    QVERIFY(rows > 0 && rows < 30000);
    QVERIFY(!screen.isVisible());
}

void TestMarcScreen::charsetRemembered()
{
    Fixture f;
    // The settings path is pointed at the fixture's own ini so the chosen character set is written
    // there, and the global path is put back at the end.
    const QString oldIni = G().IniPath;
    G().IniPath = f.current.iniPath();
    {
        TfrmInputDataByMarc screen(f.db(), MarcKind::Book);
        QCOMPARE(screen.charset(), MarcCharset::Auto);
        auto *box = child<QComboBox>(&screen, "CharsetBox");
        box->setCurrentIndex(box->findData(int(MarcCharset::Utf8)));
    }
    // A screen of the other kind still sees Utf8, so the remembered character set is shared by
    // both kinds.
    TfrmInputDataByMarc again(f.db(), MarcKind::Magazine);
    QCOMPARE(again.charset(), MarcCharset::Utf8);
    G().IniPath = oldIni;
}

QTEST_MAIN(TestMarcScreen)
#include "tst_marcscreen.moc"
