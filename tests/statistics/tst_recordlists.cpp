/*
 * Checks, once per engine row, which loans OverdueLoans reports as overdue by the fixture clock,
 * when OverdueListScreen shows its modal list and when it shows only a message, and that each
 * RecordLists list opens with its configured columns, colours and footers. Every test builds its
 * own fixture and reads the fixture's message sink to confirm nothing unexpected was reported.
 * After each test, cleanup clears the global database pointer and the current clock, so no test
 * sees another's state.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Globals.h"
#include "MessageSink.h"
#include "OverdueListScreen.h"
#include "OverdueLoans.h"
#include "PageModel.h"
#include "RecordLists.h"
#include "ScreenDriver.h"
#include "Seed.h"
#include "StatisticsFixture.h"
#include "TestDb.h"

#include <QTableView>
#include <QTest>
#include <QTimer>

// The history lists on the list pattern and the two overdue lists: which loans are overdue, what
// the menu and the start-up show, and how the lists look.
class TestRecordLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }
    void cleanup() { G().db = nullptr; Clock::setCurrent(nullptr); }

    void overdueLoans();
    void overdueOffer_data();
    void overdueOffer();
    void overdueScreen();
    void everyListOpens();
};

namespace {

// Seeds four loans relative to Today, so the overdue cases move with the clock: one book a day
// past due, one book due today, one already returned, and one periodical five days past due.
struct Fixture : StatisticsLibrary {
    void loans()
    {
        Seed::add(db, Seed::Loan{.copy = "B1", .lent = Today.addDays(-31), .due = Today.addDays(-1)});   // overdue
        Seed::add(db, Seed::Loan{.copy = "B2", .lent = Today.addDays(-30), .due = Today});               // due today
        Seed::add(db, Seed::Loan{.copy = "B3", .lent = Today.addDays(-60), .due = Today.addDays(-30),
                                 .status = "已还"});                                                     // back
        Seed::add(db, Seed::Loan{.copy = "M1", .lent = Today.addDays(-20), .due = Today.addDays(-5),
                                 .periodical = true});
    }
};

} // namespace

void TestRecordLists::overdueLoans()
{
    Fixture f;
    f.loans();
    OverdueLoans loans(f.db, f.clock, f.sink);
    // Only B1 counts. B2's due date equals today, which is not yet past, and B3 carries a returned
    // status.
    OverdueLoans::Page books = loans.load(false);
    QCOMPARE(books.rows.size(), 1);
    QCOMPARE(books.rows.first().value("图书编号").toString(), QStringLiteral("B1"));
    QVERIFY(books.columns.contains("应还日期"));
    // The periodical list sees only M1; none of the three book loans appears in it.
    QCOMPARE(loans.load(true).rows.size(), 1);
    // The next day the loan due today is overdue as well.
    f.clock.setDate(Today.addDays(1));
    QCOMPARE(loans.load(false).rows.size(), 2);
    // Loading raises no message, even when it finds rows.
    QVERIFY(f.sink.log.isEmpty());
}

void TestRecordLists::overdueOffer_data()
{
    QTest::addColumn<bool>("magazines");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QStringList>("messages");
    // Each row gives whether the periodical list is opened, whether the menu opens it (passed as
    // 1, otherwise 0), and the messages the sink must then hold.
    QTest::newRow("books, menu") << false << true << QStringList{"暂无到期未还的图书信息!"};
    QTest::newRow("periodicals, menu") << true << true << QStringList{"暂无到期未还的期刊信息!"};
    QTest::newRow("books, start-up") << false << false << QStringList{};
    QTest::newRow("periodicals, start-up") << true << false << QStringList{};
}

// Nothing overdue: the menu says so, the start-up says nothing; neither shows a list.
void TestRecordLists::overdueOffer()
{
    QFETCH(bool, magazines);
    QFETCH(bool, fromMenu);
    QFETCH(QStringList, messages);
    // No loans are seeded here, so both lists are empty.
    Fixture f;
    bool shown = false;
    // Runs once the event loop turns. If a modal screen came up, it records that and closes the
    // screen, so the test goes on and then fails on shown instead of blocking.
    QTimer::singleShot(0, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) { shown = true; w->close(); }
    });
    OverdueListScreen::open(nullptr, magazines, fromMenu ? 1 : 0);
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(f.sink.texts(), messages);
    // The menu's message is logged with kind infor.
    if (!messages.isEmpty()) QCOMPARE(f.sink.log.first().kind, QStringLiteral("infor"));
}

void TestRecordLists::overdueScreen()
{
    Fixture f;
    f.loans();
    QString caption;
    // Runs while the modal screen is open, checks it, then closes it so that open can return.
    ScreenDriver::onNextModal([&](QWidget *w) {
        caption = w->windowTitle();
        auto *screen = qobject_cast<OverdueListScreen *>(w);
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), QStringLiteral("TfrmBookRentOutTime"));
        PageModel *m = screen->model();
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("状态"));
        // The status cell of the one overdue row is drawn red.
        QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(m->footerText(0), QStringLiteral("汇总:"));
        // The second footer cell counts the rows.
        QCOMPARE(m->footerText(1), QStringLiteral("1条"));
        ScreenDriver::grab(w, QStringLiteral("TfrmBookRentOutTime"));
        w->close();
    });
    OverdueListScreen::open(nullptr, false, 0);   // at start-up: shown, because a loan is overdue
    QCOMPARE(caption, QStringLiteral("图书到期未还信息"));
    QVERIFY(f.sink.log.isEmpty());
}

void TestRecordLists::everyListOpens()
{
    Fixture f;
    f.loans();
    // Two packages for the same reader: 100.10 with 0 left and 0.20 with 40 left. The footers
    // checked below therefore read 100.10 + 0.20 = ￥100.30 and 40本.
    Seed::add(f.db, Seed::Package{.size = 50, .left = 0, .status = "失效", .charged = "2024-01-05", .amount = "100.10",
                                  .extra = {{"姓名", "张三"}}});
    Seed::add(f.db, Seed::Package{.size = 50, .left = 40, .charged = "2024-03-01", .amount = "0.20",
                                  .extra = {{"姓名", "张三"}}});
    // Lose and log-out records are inserted directly for the last two lists. The 50 deposit
    // becomes the ￥50.00 footer.
    f.db.exec("insert into 读者挂失记录 (操作日期,操作方式,读者编号,读者姓名) values ('2024-03-01','挂失','R1','张三')");
    f.db.exec("insert into 读者注销记录 (注销日期,读者编号,读者姓名,退还押金) values ('2024-03-02','R2','李四','50')");
    using RecordLists::List;
    for (List list : {List::BookRent, List::MagazineRent, List::BookRelet, List::MagazineRelet, List::ActiveFixedRent,
                      List::ReaderLose, List::ReaderLogOut}) {
        // Each list's config drives both the screen and the expected set of shown columns.
        RecordListConfig c = RecordLists::config(list);
        RecordListScreen s(f.db, c);
        s.setObjectName(RecordLists::formName(list));
        s.resize(1200, 600);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        PageModel *m = s.pageModel();
        QCOMPARE(m->shownFields(), c.columns);
        QCOMPARE(m->footerText(0), QStringLiteral("本页汇总:"));
        if (list == List::BookRent) {
            // The three book loans; M1 is a periodical and is not counted here.
            QCOMPARE(m->rowCount(), 3);
            // Newest first: B3 is back (green), B2 out (red).
            QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
            QCOMPARE(m->data(m->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
            QCOMPARE(m->footerText(1), QStringLiteral("3条记录"));
        }
        if (list == List::ActiveFixedRent) {
            QCOMPARE(m->footerText(c.columns.indexOf("充值金额")), QStringLiteral("￥100.30"));
            QCOMPARE(m->footerText(c.columns.indexOf("可用量")), QStringLiteral("40本"));
        }
        if (list == List::ReaderLogOut)
            QCOMPARE(m->footerText(c.columns.indexOf("退还押金")), QStringLiteral("￥50.00"));
        // Grabs each screen under its form name.
        ScreenDriver::grab(&s, RecordLists::formName(list));
    }
    QVERIFY(f.sink.log.isEmpty());
}

QTEST_MAIN(TestRecordLists)
#include "tst_recordlists.moc"
