// The online lookup as the cataloguer meets it in the book and periodical editors, on both
// engines, against a local stand-in for the catalogue: the editor stays usable while a search
// runs, the record is filled from what was read, the choosers, the time-out question, and an
// answer of an earlier search that never touches the editor.
#include "EditorFixture.h"
#include "EditorLookup.h"
#include "LookupFixture.h"
#include "MoneyEdit.h"
#include "PictureBox.h"
#include "ScreenDriver.h"
#include "TfrmAddOrEditBookInfor.h"
#include "TfrmAddOrEditMagazineInfor.h"
#include "Globals.h"
#include "TIniIo.h"
#include "Z3950ServerList.h"
#include "ZtestServer.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QtTest>

using namespace EditorFixture;

namespace {

// Narrows EditorFixture's child<> lookup by object name to QLineEdit, the type of most fields the
// tests fill in and read back.
QLineEdit *edit(QWidget *w, const char *name) { return child<QLineEdit>(w, name); }

// Takes the EditorLookup the editor created among its children and points it, through
// LookupFixture::settingsFor, at the catalogue, cover page and image paths of the given local
// server. A missing lookup stops the whole program with qFatal instead of failing one test.
EditorLookup *lookupOf(QWidget *editor, const LocalHttpServer &server)
{
    auto *l = editor->findChild<EditorLookup *>();
    if (!l) qFatal("editor without lookup");
    l->setSettings(LookupFixture::settingsFor(server));
    l->setTiming(50, 200);   // ten seconds
    return l;
}

} // namespace

// initTestCase_data adds one row per engine, so every slot below runs once for each engine; init
// applies SKIP_UNLESS_ENGINE before every slot, so a single row can be skipped.
class TestEditorLookup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void bookRecordFillsEditor();
    void hitListChooser();
    void answerOfEarlierSearchIgnored();
    void timeOutAsks();
    void badPageLeavesRecord();
    void z3950Source_data();
    void z3950Source();
    void periodicalReferenceChooser();
};

void TestEditorLookup::bookRecordFillsEditor()
{
    Fixture f;
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    // The record page arrives only after 400 ms. That delay is the window in which the test checks
    // that a search is running and the inforshow frame is shown, and types into the memo.
    server.serve("/F/", LookupFixture::served(QStringLiteral("book_record_cn.html"), server, 400));
    TfrmAddOrEditBookInfor ed(nullptr);
    EditorLookup *lookup = lookupOf(&ed, server);
    ed.show();
    // Read before the search so it can be compared after the fill, like the shelf set on the next
    // line.
    const QString number = edit(&ed, "Book_NO")->text();
    child<QComboBox>(&ed, "Book_Pos")->setEditText(QStringLiteral("A架"));
    edit(&ed, "isbninput")->setText(QStringLiteral("978-7-02-000220-7"));
    child<QPushButton>(&ed, "FindButton")->click();
    QVERIFY(lookup->searching());
    QVERIFY(child<QFrame>(&ed, "inforshow")->isVisible());
    // The window stays usable while the catalogue has not answered.
    QTest::qWait(100);
    ScreenDriver::grab(&ed, QStringLiteral("lookup-book-searching"));
    child<QPlainTextEdit>(&ed, "Book_Memo")->setPlainText(QStringLiteral("typed while searching"));
    // Besides the record, the answer brings in the cover: serveBasics serves /subject_search with
    // a page naming s1234567.jpg and serves that JPEG, which is what makes pictureBytes non-empty
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 8000);
    // An empty log means a single full record goes into the editor with no question or warning,
    // unlike the chooser in hitListChooser, which asks before filling.
    QCOMPARE(f.sink.log.size(), 0);
    QVERIFY(!child<QFrame>(&ed, "inforshow")->isVisible());
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("红楼梦"));
    QCOMPARE(edit(&ed, "Book_ISBN")->text(), QStringLiteral("978-7-02-000220-7"));
    QCOMPARE(edit(&ed, "Book_Writer")->text(), QStringLiteral("曹雪芹, 高鹗著"));
    QCOMPARE(edit(&ed, "Book_Public")->text(), QStringLiteral("人民文学出版社"));
    QCOMPARE(edit(&ed, "Book_TypeNO")->text(), QStringLiteral("I242.4"));
    QCOMPARE(edit(&ed, "Book_Index")->text(), QStringLiteral("I242.4/1"));
    QVERIFY(child<MoneyEdit>(&ed, "Book_Price")->amountText().endsWith(QStringLiteral("59.70")));
    QCOMPARE(child<QPlainTextEdit>(&ed, "Book_Summary")->toPlainText(), QStringLiteral("本书是中国古典长篇小说的代表作。"));
    // The record's 备注信息 replaced what was typed; number and shelf stay.
    QCOMPARE(child<QPlainTextEdit>(&ed, "Book_Memo")->toPlainText(), QStringLiteral("据程甲本校注"));
    QCOMPARE(edit(&ed, "Book_NO")->text(), number);
    QCOMPARE(child<QComboBox>(&ed, "Book_Pos")->currentText(), QStringLiteral("A架"));
    QVERIFY(!ed.pictureBytes().isEmpty());
    ScreenDriver::grab(&ed, QStringLiteral("lookup-book-filled"));
}

void TestEditorLookup::hitListChooser()
{
    Fixture f;
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    server.serve("/F/", LookupFixture::served(QStringLiteral("book_hitlist.html"), server));
    // SESS12345ABC and set 004512 are the session and set read from book_hitlist.html. The full
    // record for the chosen row is requested under this path and answered after 200 ms.
    server.serve("/F/SESS12345ABC", LookupFixture::served(QStringLiteral("book_record_cn.html"), server, 200));
    TfrmAddOrEditBookInfor ed(nullptr);
    EditorLookup *lookup = lookupOf(&ed, server);
    ed.show();
    child<QRadioButton>(&ed, "Name_Check")->setChecked(true);
    edit(&ed, "isbninput")->setText(QStringLiteral("红楼梦"));
    QString title;
    int rows = 0;
    // The handler runs on the next modal window, the chooser. It records the title and row count,
    // grabs a screenshot, selects the first row and presses ChoseBtn, so the chooser closes with a
    // choice.
    ScreenDriver::onNextModal([&](QWidget *w) {
        title = w->windowTitle();
        auto *list = child<QTreeWidget>(w, "BooksInforList");
        rows = list->topLevelItemCount();
        ScreenDriver::grab(w, QStringLiteral("lookup-hit-list"));
        list->setCurrentItem(list->topLevelItem(0));
        child<QPushButton>(w, "ChoseBtn")->click();
    });
    child<QPushButton>(&ed, "FindButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 8000);
    QCOMPARE(title, QStringLiteral("检索列表"));
    QCOMPARE(rows, 2);
    // Choosing logs exactly one question, naming the chosen row's ISBN and title; the record is
    // filled afterwards, so the sink's answer let the fill go on.
    QCOMPARE(f.sink.log.size(), 1);
    QCOMPARE(f.sink.log[0].text, QStringLiteral("是否选择ISBN号为：【978-7-02-000220-7】的图书《红楼梦》进行录入？"));
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("红楼梦"));
    // Row 1 is requested as set_entry=000001 with format=999, the same form
    // CatalogueRequests::fullRecord builds in tst_lookuppages.
    QVERIFY(server.getTargets().contains("/F/SESS12345ABC?func=full-set-set&set_number=004512&set_entry=000001&format=999"));

    // The list closed without a choice: the search ends and the record stays as it is.
    f.sink.clear();
    edit(&ed, "Book_Name")->setText(QStringLiteral("自己录入"));
    ScreenDriver::onNextModal([](QWidget *w) { child<QPushButton>(w, "QuitBtn")->click(); });
    child<QPushButton>(&ed, "FindButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 8000);
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("自己录入"));
    QVERIFY(child<QPushButton>(&ed, "FindButton")->isEnabled());
}

void TestEditorLookup::answerOfEarlierSearchIgnored()
{
    Fixture f;
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    const QByteArray record = LookupFixture::page(QStringLiteral("book_record_cn.html"), server);
    const QByteArray nohit = LookupFixture::page(QStringLiteral("book_nohit.html"), server);
    // One handler tells the two searches apart by their request text: FIRST gets the full record
    // after 500 ms, SECOND the no-hit page after 50 ms. The second search therefore ends first,
    // and FIRST's answer arrives while the editor is idle.
    server.setHandler([&](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response resp;
        resp.status = 0;
        if (r.path == "/F/" && r.query.contains("request=FIRST")) resp = LocalHttpServer::html(record, 500);
        if (r.path == "/F/" && r.query.contains("request=SECOND")) resp = LocalHttpServer::html(nohit, 50);
        return resp;
    });
    TfrmAddOrEditBookInfor ed(nullptr);
    EditorLookup *lookup = lookupOf(&ed, server);
    edit(&ed, "isbninput")->setText(QStringLiteral("FIRST"));
    child<QPushButton>(&ed, "FindButton")->click();
    // Two targets mean the /F reachability check and FIRST's /F/ request have both been sent, so
    // FIRST's answer is still pending when SECOND starts.
    QTRY_VERIFY_WITH_TIMEOUT(server.getTargets().size() >= 2, 5000);
    edit(&ed, "isbninput")->setText(QStringLiteral("SECOND"));
    child<QPushButton>(&ed, "FindButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 5000);
    QTest::qWait(800);   // long past the first search's answer
    // Only SECOND's no-hit message appears; FIRST's late record fills no field and brings no
    // cover.
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("没有检索到相匹配的书籍信息!")});
    QCOMPARE(edit(&ed, "Book_Name")->text(), QString());
    QVERIFY(ed.pictureBytes().isEmpty());
}

void TestEditorLookup::timeOutAsks()
{
    Fixture f;
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    // /F/ is served in Hang mode, so no attempt ends with an answer; each can end only through the
    // time-out question.
    LocalHttpServer::Response hang;
    hang.mode = LocalHttpServer::Response::Mode::Hang;
    server.serve("/F/", hang);
    TfrmAddOrEditBookInfor ed(nullptr);
    EditorLookup *lookup = lookupOf(&ed, server);
    // Shortens the time-out that lookupOf set, so both time-outs fall well inside the 8 s wait
    // below.
    lookup->setTiming(50, 8);
    edit(&ed, "isbninput")->setText(QStringLiteral("9787020002207"));
    f.sink.answers = {true, false};   // the first time-out starts again, the second gives up
    child<QPushButton>(&ed, "FindButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.sink.log.size(), 2, 8000);
    QVERIFY(!lookup->searching());
    for (const auto &e : f.sink.log) {
        QCOMPARE(e.text, QStringLiteral("检索超时，是否重新开始检索？"));
        QVERIFY(e.question);
    }
    // Whatever request the search sends first is sent exactly twice, once per attempt, so the
    // retry starts the search from its beginning.
    QCOMPARE(server.getTargets().count(server.getTargets().constFirst()), 2);
    QCOMPARE(edit(&ed, "Book_Name")->text(), QString());
}

void TestEditorLookup::badPageLeavesRecord()
{
    Fixture f;
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    // The ISSN page is a periodical record, which the book reading does not take (see
    // periodicalRecordFillsNothing). The search therefore ends with one warning, and the title
    // typed beforehand stays.
    server.serve("/F/", LookupFixture::served(QStringLiteral("book_record_issn.html"), server));
    TfrmAddOrEditBookInfor ed(nullptr);
    EditorLookup *lookup = lookupOf(&ed, server);
    edit(&ed, "Book_Name")->setText(QStringLiteral("已录入的书名"));
    edit(&ed, "isbninput")->setText(QStringLiteral("1000-1234"));
    child<QPushButton>(&ed, "FindButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 5000);
    QCOMPARE(f.sink.log.size(), 1);
    QCOMPARE(f.sink.log[0].kind, QStringLiteral("warn"));
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("已录入的书名"));

    // No input and no ISBN or title in the record: the Part's warnings.
    f.sink.clear();
    edit(&ed, "isbninput")->clear();
    child<QRadioButton>(&ed, "Name_Check")->setChecked(true);
    edit(&ed, "Book_Name")->clear();
    child<QPushButton>(&ed, "FindButton")->click();
    // The empty title search is refused before anything is sent: the warning is already logged
    // right after the click, with no wait, and searching() is false.
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("请输入图书名称！")});
    QVERIFY(!lookup->searching());
}

void TestEditorLookup::z3950Source_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::newRow("z39.50") << QStringLiteral("Z39.50");
    QTest::newRow("sru") << QStringLiteral("SRU");
}

// With Z39.50/SRU chosen the editor asks the servers of set.ini (here a yaz-ztest on this
// machine), never the web catalogue: several records go to the chooser and the chosen one fills
// the record; a server that is not there is reported and leaves the record alone.
void TestEditorLookup::z3950Source()
{
    QFETCH(QString, protocol);
    Fixture f;
    ZtestServer ztest;
    QVERIFY2(ztest.start(), "yaz-ztest did not start");
    Z3950Server live;
    live.name = QStringLiteral("本机测试服务器");
    live.host = QStringLiteral("127.0.0.1");
    live.port = ztest.port();
    live.database = QStringLiteral("Default");
    live.syntax = QStringLiteral("USMARC");
    live.charset = QStringLiteral("UTF-8");
    live.protocol = Z3950ServerList::protocolOf(protocol);
    // dead is a copy of live with its own name and a port from freePort, whose listener closes
    // again when freePort returns, so nothing answers there.
    Z3950Server dead = live;
    dead.name = QStringLiteral("关闭的服务器");
    dead.port = ZtestServer::freePort();
    TIniIo &ini = f.current.ini();
    // The server list is read through G().ini. The guard sets it back to nullptr on every exit,
    // including when a failed check returns from the test early.
    G().ini = &ini;
    const auto restore = qScopeGuard([] { G().ini = nullptr; });

    // The local server is given no pages. Any request to it would show that the web catalogue was
    // asked, and requests.size() being 0 rules that out.
    LocalHttpServer server;
    {
        Z3950ServerList::save(ini, {live}, 10);
        TfrmAddOrEditBookInfor ed(nullptr);
        EditorLookup *lookup = lookupOf(&ed, server);
        ed.show();
        auto *source = child<QComboBox>(&ed, "LookupSource");
        // The item is checked by its text before it is chosen by index, so a reordered combo fails
        // here instead of searching the wrong source.
        QCOMPARE(source->itemText(1), QStringLiteral("Z39.50/SRU"));
        source->setCurrentIndex(1);
        child<QRadioButton>(&ed, "Name_Check")->setChecked(true);
        edit(&ed, "isbninput")->setText(QStringLiteral("computer"));
        int rows = 0;
        ScreenDriver::onNextModal([&](QWidget *w) {
            auto *list = child<QTreeWidget>(w, "BooksInforList");
            rows = list->topLevelItemCount();
            list->setCurrentItem(list->topLevelItem(0));
            child<QPushButton>(w, "ChoseBtn")->click();
        });
        child<QPushButton>(&ed, "FindButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 15000);
        // On failure the last logged text is printed, which is where an error from the server
        // would be reported.
        QVERIFY2(rows >= 2, qPrintable(f.sink.log.isEmpty() ? QString() : f.sink.log.last().text));
        QCOMPARE(server.requests.size(), 0);
        QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("How to program a computer"));
        QCOMPARE(edit(&ed, "Book_Writer")->text(), QStringLiteral("Jack Collins"));
    }
    {
        f.sink.clear();
        Z3950ServerList::save(ini, {dead}, 10);
        TfrmAddOrEditBookInfor ed(nullptr);
        EditorLookup *lookup = lookupOf(&ed, server);
        child<QComboBox>(&ed, "LookupSource")->setCurrentIndex(1);
        edit(&ed, "isbninput")->setText(QStringLiteral("9787020002207"));
        child<QPushButton>(&ed, "FindButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 15000);
        QCOMPARE(f.sink.log.size(), 1);
        QVERIFY2(f.sink.log[0].text.contains(QStringLiteral("关闭的服务器")), qPrintable(f.sink.log[0].text));
        QCOMPARE(server.requests.size(), 0);
        QCOMPARE(edit(&ed, "Book_Name")->text(), QString());
    }

    // Several records go to the chooser, shown with their values.
    BookLookupRecord a, b;
    a.title = QStringLiteral("甲");
    a.isbn = QStringLiteral("7-111");
    b.title = QStringLiteral("乙");
    // hitsOf numbers the records from 1 in list order and copies their values into BookPages::Hit,
    // the type the web hit list also yields: a gets position 1 and ISBN 7-111, b gets position 2.
    const QList<BookPages::Hit> hits = EditorLookup::hitsOf({a, b});
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits[1].position, 2);
    QCOMPARE(hits[0].isbn, QStringLiteral("7-111"));
}

void TestEditorLookup::periodicalReferenceChooser()
{
    Fixture f;
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    server.serve("/F/", LookupFixture::served(QStringLiteral("mag_result.html"), server, 300));
    server.serve("/F/SESS777-002", LookupFixture::served(QStringLiteral("mag_record_1of2.html"), server));
    server.serve("/F/SESS777-003", LookupFixture::served(QStringLiteral("mag_record_2of2.html"), server));
    TfrmAddOrEditMagazineInfor ed(nullptr);
    EditorLookup *lookup = lookupOf(&ed, server);
    ed.show();
    edit(&ed, "isbninput")->setText(QStringLiteral("1000-1234"));
    QString title;
    int rows = 0;
    ScreenDriver::onNextModal([&](QWidget *w) {
        title = w->windowTitle();
        auto *grid = child<QTableWidget>(w, "MagazineDataList");
        rows = grid->rowCount();
        ScreenDriver::grab(w, QStringLiteral("lookup-periodical-chooser"));
        // Row 1 is the second record, whose title Library’s_Tribune and frequency 季刊 are expected
        // in the editor below.
        grid->selectRow(1);
        child<QPushButton>(w, "B_Select")->click();
    });
    child<QPushButton>(&ed, "FindButton")->click();
    QTest::qWait(100);
    ScreenDriver::grab(&ed, QStringLiteral("lookup-periodical-searching"));
    QTRY_COMPARE_WITH_TIMEOUT(title, QStringLiteral("选择期刊检索项目"), 8000);
    QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 8000);
    QCOMPARE(rows, 2);
    QCOMPARE(f.sink.log.size(), 0);
    QTRY_COMPARE(edit(&ed, "Magazine_Name")->text(), QStringLiteral("Library’s_Tribune"));
    QCOMPARE(edit(&ed, "Magazine_ISBN")->text(), QStringLiteral("1000-1234"));
    QCOMPARE(child<QComboBox>(&ed, "Magazine_PubType")->currentText(), QStringLiteral("季刊"));
    // Both records that were read were stored in the Magazine table; the second search below is
    // answered from these rows.
    QCOMPARE(f.count(QStringLiteral("select count(*) from Magazine")), 2);

    // Asked again: the chooser opens from the table, the catalogue is not asked.
    server.requests.clear();
    ScreenDriver::onNextModal([](QWidget *w) { child<QPushButton>(w, "B_close")->click(); });
    child<QPushButton>(&ed, "FindButton")->click();
    // Waits as long as the first search's 300 ms delay, so any request to the catalogue would
    // already be recorded when requests is checked.
    QTest::qWait(300);
    QTRY_VERIFY_WITH_TIMEOUT(!lookup->searching(), 5000);
    QCOMPARE(server.requests.size(), 0);
}

// QTEST_MAIN rather than the GUI-less variant, because the editors are widgets that are shown and
// grabbed.
QTEST_MAIN(TestEditorLookup)
#include "tst_editorlookup.moc"
