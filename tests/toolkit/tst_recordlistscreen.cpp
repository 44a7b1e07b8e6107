/*
 * Tests the paged record-list screen, offscreen, once for each database engine. A Fixture builds
 * the base tables and seeds the loans table with a chosen number of rows. It also supplies a
 * RecordListConfig that names the table, the columns, the status colouring and the page size. Each
 * test builds a RecordListScreen from the fixture's database and config, then drives it through
 * its buttons, header clicks and query methods. It then checks the page label, the rows and keys
 * of the page model, the footer and the messages captured by the fixture's scripted sink.
 */
#include "BaseDatabase.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Money.h"
#include "RecordListScreen.h"
#include "Seed.h"
#include "SqlDate.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// The reusable paged list screen, offscreen, on both engines.
class TestRecordListScreen : public QObject {
    Q_OBJECT
private slots:
    // Every test function below runs once for each global data row added here, so each check is
    // made on every engine.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void layoutAndNames();
    void opensOnFirstPageAndTurnsPages();
    void pageSizeOfTheSystemParameters_data();
    void pageSizeOfTheSystemParameters();
    void statusColoursAndFooter();
    void titleClickCyclesSortOfThePage();
    void advancedQuery();
    void failingQueryKeepsTheList();
    void lookAtIt();
};

namespace {

// The visible columns in display order. Tests compare shownFields against this list and find
// column indexes with indexOf, so its order decides which grid column each check reads.
const QStringList LoanColumns{"状态", "读者编号", "姓名", "性别", "读者类型", "图书编号", "图书名称", "标准ISBN", "分类名",
                              "借出日期", "应还日期", "实还日期", "借阅天数", "借阅租金", "超期天数", "超期罚金", "操作员"};

// The base database with `loans` rows in 图书借阅信息: every third one not yet returned.
struct Fixture {
    // Members are built in declaration order: t, then messages, then sink. The sink can therefore
    // take the address of the messages member, which already exists.
    explicit Fixture(int loans = 120) : t(currentEngine()), sink(&messages)
    {
        Database &db = t.db();
        BaseDatabase::createBaseTables(db);
        const char *const names[] = {"王芳", "李强", "张伟", "刘娜", "陈静"};
        const char *const titles[] = {"红楼梦", "平凡的世界", "数学分析", "中国通史", "围城"};
        Transaction tx(db);
        // Every third loan (i divisible by 3) stays open, so 120 loans give 40 未还 rows and 80 已还
        // rows. Names cycle every five rows, so i divisible by 5 gives 王芳: 24 rows, 8 of them also
        // open (i divisible by 15).
        for (int i = 1; i <= loans; ++i) {
            const bool open = i % 3 == 0;
            // Loan i is lent i days after 2024-01-01. For example, key 120 is lent on 2024-04-30,
            // which statusColoursAndFooter checks on the first row.
            const QDate lent = QDate(2024, 1, 1).addDays(i);
            // Returned loans last 5 + i % 40 days: i=1 gives 6 days, and i=35 gives 40 days, so 10
            // overdue days and a fine of 20000 units. Open loans count 0 days, so their rent is
            // zero.
            const int days = open ? 0 : 5 + i % 40;
            Seed::add(db, Seed::Loan{.reader = QString("R%1").arg(1000 + i % 17, 6, 10, QChar('0')),
                                     .copy = QString("%1").arg(i, 8, 10, QChar('0')), .title = QString::fromUtf8(titles[i % 5]),
                                     .readerType = i % 2 ? "学生" : "教师", .lent = lent, .due = lent.addDays(30),
                                     .status = open ? "未还" : "已还", .isbn = "9787020002207",
                                     .name = QString::fromUtf8(names[i % 5]),
                                     .returned = open ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(lent.addDays(days)),
                                     .rent = Money::fromUnits(days * 1000).toDb(),
                                     .fine = Money::fromUnits(std::max(0, days - 30) * 2000).toDb(),
                                     .extra = {{"性别", i % 2 ? "男" : "女"}, {"借阅天数", days},
                                               {"超期天数", std::max(0, days - 30)}, {"操作员", "超级用户"}}});
        }
        // All seeded rows go in one transaction, committed once after the loop.
        tx.commit();
    }
    // The default of 50 rows per page splits the 120 seeded rows into pages of 50, 50 and 20.
    RecordListConfig config(int pageSize = 50) const
    {
        RecordListConfig c;
        c.table = "图书借阅信息";
        c.title = "图书借阅信息";
        // In statusColoursAndFooter, 已还 rows show green and 未还 rows show red, both bold in the
        // status column only.
        c.statusList = "已还,Null,未还,Null";
        c.pageSize = pageSize;
        c.columns = LoanColumns;
        return c;
    }
    TestDb t;
    ScriptedMessageSink messages;
    ScopedMessageSink sink;
};

// Finds a child by object name and logs which name was missing before returning null. Helpers such
// as label and click dereference the result at once, so they rely on the child existing.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c) qWarning("missing %s", name);
    return c;
}

QString label(RecordListScreen &s) { return child<QLabel>(&s, "inforshow")->text(); }

// The row key is read from UserRole of column 0, because the key field itself is not among the
// shown columns.
qint64 keyAt(RecordListScreen &s, int row) { return s.pageModel()->index(row, 0).data(Qt::UserRole).toLongLong(); }

void click(RecordListScreen &s, const char *button) { child<QPushButton>(&s, button)->click(); }
}

void TestRecordListScreen::layoutAndNames()
{
    // The layout does not depend on the engine, so the other engine rows are skipped.
    if (currentEngine() != TDBObject::pSQLite) QSKIP("no data involved: once is enough");
    Fixture f(0);
    RecordListScreen s(f.t.db(), f.config());
    QCOMPARE(s.windowTitle(), QString("图书借阅信息"));
    QVERIFY(s.windowState() & Qt::WindowMaximized);

    // The tool bar: buttons and separators in order.
    auto *bar = child<QToolBar>(&s, "ToolBar");
    QVERIFY(bar);
    QStringList order;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator()) { order << "|"; continue; }
        auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        QVERIFY(b);
        order << b->objectName() + ":" + b->text();
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    // Separators are recorded as "|" so the grouping of the tool buttons is checked along with
    // their order, names and captions.
    QCOMPARE(order, QStringList({"SelectcolumnButton:设置输出列", "|", "AFindButton:高级查询", "ShowAllButton:显示全部", "|",
                                 "PrintButton:数据打印", "ExportButton:数据导出", "|", "QuitButton:退出当前"}));
    QMenu *menu = child<QToolButton>(&s, "ExportButton")->menu();
    QVERIFY(menu);
    QStringList items;
    for (QAction *a : menu->actions()) items << a->objectName() + ":" + a->text();
    QCOMPARE(items, QStringList({"OutToExcel:导出为Excel文件(*.xlsx)", "OutToWord:导出为Word文件(*.rtf)",
                                 "OutToTxt:导出为文本文件(*.txt)", "OutToHtm:导出为网页文件(*.htm)"}));

    // The page bar: label at the left, 尾页 at the right edge, then 下一页, 上一页, 首页 to its left.
    s.resize(1000, 600);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    auto *box = child<QWidget>(&s, "TurnPageBox");
    auto *info = child<QLabel>(&s, "inforshow");
    QVERIFY(info->font().bold());
    QCOMPARE(info->x(), 10);
    const char *const fromRight[] = {"LastButton", "NextButton", "PriorButton", "FirstButton"};
    const char *const captions[] = {"尾页", "下一页", "上一页", "首页"};
    // The loop walks leftwards from 10 px inside the box's right edge. Each button must end
    // exactly there, and the next one must end 10 px left of the previous button's x.
    int right = box->width() - 10;
    for (int i = 0; i < 4; ++i) {
        auto *b = child<QPushButton>(&s, fromRight[i]);
        QCOMPARE(b->text(), QString::fromUtf8(captions[i]));
        QCOMPARE(b->geometry().right() + 1, right);
        right = b->x() - 10;
    }
    // The label must end before the gap left of 首页, so it never overlaps the buttons.
    QVERIFY(info->geometry().right() < right);
    QVERIFY(child<QTableView>(&s, "DataGrid"));
    QVERIFY(child<QTableView>(&s, "PageFooter"));
}

void TestRecordListScreen::opensOnFirstPageAndTurnsPages()
{
    Fixture f;
    RecordListScreen s(f.t.db(), f.config());
    QCOMPARE(s.pageModel()->rowCount(), 0);
    s.show();   // showing the form performs 显示全部
    // 120 rows at 50 per page make 3 pages. The newest key comes first, so page 1 holds keys 120
    // to 71, page 2 starts at 70, and page 3 holds keys 20 down to 1.
    QCOMPARE(label(s), QString("页数:第1页/共3页"));
    QCOMPARE(s.pageModel()->rowCount(), 50);
    QCOMPARE(keyAt(s, 0), 120);
    QCOMPARE(s.pageModel()->fieldName(0), QString("状态"));
    QCOMPARE(s.pageModel()->shownFields(), LoanColumns);   // the key stays out of sight

    click(s, "NextButton");
    QCOMPARE(label(s), QString("页数:第2页/共3页"));
    QCOMPARE(keyAt(s, 0), 70);
    click(s, "LastButton");
    QCOMPARE(label(s), QString("页数:第3页/共3页"));
    QCOMPARE(s.pageModel()->rowCount(), 20);
    QCOMPARE(keyAt(s, 0), 20);
    QCOMPARE(keyAt(s, 19), 1);
    click(s, "PriorButton");
    QCOMPARE(keyAt(s, 0), 70);
    click(s, "FirstButton");
    QCOMPARE(keyAt(s, 0), 120);
    QVERIFY(f.messages.log.isEmpty());

    // Beyond the ends: the message, and the page stays.
    click(s, "FirstButton");
    // Pressing 首页 while already on page 1 raises this message and leaves the page and label
    // unchanged.
    QCOMPARE(f.messages.last(), QString("已是首页!    "));
    QCOMPARE(keyAt(s, 0), 120);
    QCOMPARE(label(s), QString("页数:第1页/共3页"));

    // Rows added meanwhile are not counted until 显示全部.
    Seed::add(f.t.db(), Seed::Loan{.name = "新读者"});
    click(s, "NextButton");
    QCOMPARE(label(s), QString("页数:第2页/共3页"));
    child<QToolButton>(&s, "ShowAllButton")->click();
    QCOMPARE(label(s), QString("页数:第1页/共3页"));
    QCOMPARE(keyAt(s, 0), 121);
    // After 显示全部 there are 121 rows: 121 % 50 leaves 21 rows on the last page, still in 3 pages.
    QCOMPARE(s.pageState().remainder, 21);
}

void TestRecordListScreen::pageSizeOfTheSystemParameters_data()
{
    QTest::addColumn<int>("systemSize");   // PageSize of the system parameters
    QTest::addColumn<int>("ownSize");      // the list's own page size; -1: left at its default
    QTest::addColumn<int>("rows");         // rows on the first page
    QTest::addColumn<QString>("label");

    // Worked with 120 rows: size 30 gives 4 pages, system 0 gives 100 and 2 pages, own 0 uses the
    // system's 40 and 3 pages, and own 50 overrides 30 for 3 pages.
    QTest::newRow("the system's size") << 30 << -1 << 30 << "页数:第1页/共4页";
    QTest::newRow("the system's 0 means 100") << 0 << -1 << 100 << "页数:第1页/共2页";
    QTest::newRow("no size of its own") << 40 << 0 << 40 << "页数:第1页/共3页";
    QTest::newRow("a size of its own") << 30 << 50 << 50 << "页数:第1页/共3页";
}

void TestRecordListScreen::pageSizeOfTheSystemParameters()
{
    QFETCH(int, systemSize);
    QFETCH(int, ownSize);
    QFETCH(int, rows);
    Fixture f;
    const int kept = G().SysParam.PageSize;
    // The system value is restored before FormShow, so these rows pass only if the screen takes
    // its page size while it is constructed. Restoring also keeps later tests on the original
    // value.
    G().SysParam.PageSize = systemSize;
    RecordListConfig c = f.config();
    c.pageSize = ownSize < 0 ? RecordListConfig().pageSize : ownSize;
    RecordListScreen s(f.t.db(), c);
    G().SysParam.PageSize = kept;

    s.FormShow();
    QCOMPARE(s.pageModel()->rowCount(), rows);
    QTEST(label(s), "label");
    click(s, "LastButton");
    // A full last page has rows rows, otherwise 120 % rows. With 30 that is 30 rows whose top key
    // is 30; with 50 it is 20 rows topped by key 20.
    QCOMPARE(s.pageModel()->rowCount(), 120 % rows ? 120 % rows : rows);
    QCOMPARE(keyAt(s, 0), 120 % rows ? 120 % rows : rows);
}

void TestRecordListScreen::statusColoursAndFooter()
{
    Fixture f;
    RecordListScreen s(f.t.db(), f.config());
    s.FormShow();
    PageModel *m = s.pageModel();
    const QColor green(0, 128, 0), red(255, 0, 0);
    Money rent;
    qint64 days = 0;
    for (int row = 0; row < m->rowCount(); ++row) {
        const QModelIndex status = m->index(row, 0);
        const bool open = status.data().toString() == "未还";
        // Only the status column is coloured and bold; column 1 must carry no foreground at all.
        QCOMPARE(status.data(Qt::ForegroundRole).value<QColor>(), open ? red : green);
        QVERIFY(status.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!m->index(row, 1).data(Qt::ForegroundRole).isValid());
        rent += Money::fromDb(m->value(row, "借阅租金"));
        days += m->value(row, "借阅天数").toLongLong();
    }
    // Money and dates shown in the program's formats.
    const int rentColumn = LoanColumns.indexOf("借阅租金");
    // Row 1 is used because row 0 is key 120, an open loan. Row 1 is key 119, which is returned
    // and has a nonzero rent.
    QVERIFY(m->index(1, rentColumn).data().toString().startsWith("￥"));
    QCOMPARE(m->index(0, LoanColumns.indexOf("借出日期")).data().toString(), QString("2024-04-30"));
    QCOMPARE(m->index(0, LoanColumns.indexOf("实还日期")).data().toString(), QString());   // 120 is not returned

    // The footer: the page's row count under the first column, money sums under money columns.
    QCOMPARE(m->footerText(0), QString("50条记录"));
    QCOMPARE(m->footerText(rentColumn), rent.toDisplay());
    QCOMPARE(m->footerText(1), QString());
    auto *footer = child<QTableView>(&s, "PageFooter");
    QCOMPARE(footer->model()->columnCount(), m->columnCount());
    QCOMPARE(footer->model()->index(0, rentColumn).data().toString(), rent.toDisplay());
    click(s, "LastButton");
    // The footer model follows the page, so on the last page it counts 20 rows.
    QCOMPARE(footer->model()->index(0, 0).data().toString(), QString("20条记录"));

    // Summaries configured as the record lists ask for them.
    RecordListConfig c = f.config();
    // Each footer item names a column, a kind and a text: a fixed label, a count with its suffix,
    // or a sum with its unit.
    c.footer = {{"状态", FooterItem::Label, "本页汇总:"}, {"读者编号", FooterItem::Count, "条记录"},
                {"借阅天数", FooterItem::Sum, "天"}, {"借阅租金", FooterItem::Sum, ""}};
    c.units = {{"借阅天数", "天"}};
    RecordListScreen configured(f.t.db(), c);
    configured.FormShow();
    PageModel *cm = configured.pageModel();
    QCOMPARE(cm->footerText(0), QString("本页汇总:"));
    QCOMPARE(cm->footerText(1), QString("50条记录"));
    QCOMPARE(cm->footerText(LoanColumns.indexOf("借阅天数")), QString::number(days) + "天");
    QCOMPARE(cm->footerText(rentColumn), rent.toDisplay());
    // The unit set in units is also appended to the grid cells of that column, not only to the
    // footer.
    QVERIFY(cm->index(1, LoanColumns.indexOf("借阅天数")).data().toString().endsWith("天"));

    // Hiding and widening columns of the grid carries over to the footer row.
    s.show();
    QTableView *grid = s.grid();
    grid->setColumnHidden(2, true);
    grid->setColumnWidth(3, 177);
    QVERIFY(footer->isColumnHidden(2));
    QCOMPARE(footer->columnWidth(3), 177);
    grid->setColumnHidden(2, false);
    QVERIFY(!footer->isColumnHidden(2));
}

void TestRecordListScreen::titleClickCyclesSortOfThePage()
{
    Fixture f;
    RecordListScreen s(f.t.db(), f.config());
    s.FormShow();
    QHeaderView *header = s.grid()->horizontalHeader();
    PageModel *m = s.pageModel();
    const int days = LoanColumns.indexOf("借阅天数");
    auto column = [&](int c) {
        QList<qint64> v;
        for (int row = 0; row < m->rowCount(); ++row) v << m->value(row, m->fieldName(c)).toLongLong();
        return v;
    };
    auto keys = [&] {
        QList<qint64> v;
        for (int row = 0; row < m->rowCount(); ++row) v << keyAt(s, row);
        return v;
    };
    const QList<qint64> pageKeys = keys();

    // The first click sorts ascending. The sort covers only the 50 rows already on the page and
    // fetches no others.
    emit header->sectionClicked(days);
    QList<qint64> v = column(days);
    QVERIFY(std::is_sorted(v.begin(), v.end()));
    QVERIFY(v.first() < v.last());
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The sort stays on the rows of the page shown.
    QList<qint64> sortedKeys = keys();
    // Sorting the keys newest first again must give back the original page, which proves it is the
    // same set of rows.
    std::sort(sortedKeys.begin(), sortedKeys.end(), std::greater<>());
    QCOMPARE(sortedKeys, pageKeys);

    emit header->sectionClicked(days);
    v = column(days);
    QVERIFY(std::is_sorted(v.rbegin(), v.rend()));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // The footer row keeps following the grid's columns.
    s.grid()->setColumnWidth(days, 155);
    // A third click returns to the default order, newest key first, and hides the sort indicator.
    emit header->sectionClicked(days);   // back to newest first
    QCOMPARE(s.findChild<QTableView *>("PageFooter")->columnWidth(days), 155);
    QCOMPARE(keys(), pageKeys);
    QVERIFY(!header->isSortIndicatorShown());

    // A sort chosen by title stays on the next page.
    emit header->sectionClicked(days);
    click(s, "NextButton");
    v = column(days);
    QVERIFY(std::is_sorted(v.begin(), v.end()));
}

void TestRecordListScreen::advancedQuery()
{
    Fixture f;
    RecordListScreen s(f.t.db(), f.config());
    s.FormShow();
    QStringList handed;
    QString answer = "select * from 图书借阅信息 where 状态='未还' order by ID";
    // The runner is called instead of the query builder. It receives the current statement and
    // returns the new one.
    s.setQueryRunner([&](const QString &current) { handed << current; return answer; });

    child<QToolButton>(&s, "AFindButton")->click();
    QCOMPARE(handed.size(), 1);
    QVERIFY(handed.first().startsWith("select * from 图书借阅信息"));
    // where holds just the condition taken from the returned statement, without the table or the
    // order by.
    QCOMPARE(s.where(), QString("状态='未还'"));
    QCOMPARE(label(s), QString("页数:第1页/共1页"));
    // 40 open loans fit on one page of 50.
    QCOMPARE(s.pageModel()->rowCount(), 40);
    QVERIFY(child<QLabel>(&s, "ConditionLabel")->text().contains("状态='未还'"));

    // Cancelled builder (the same statement back): nothing changes, the condition stays.
    answer = s.currentSql();
    s.AFindButtonClick();
    QCOMPARE(s.where(), QString("状态='未还'"));
    QCOMPARE(s.pageModel()->rowCount(), 40);

    // An "or" condition pages without repeating rows.
    answer = "select * from 图书借阅信息 where 状态='未还' or 姓名='王芳' order by ID";
    s.AFindButtonClick();
    QSet<qint64> seen;
    int rows = 0;
    for (;;) {
        for (int r = 0; r < s.pageModel()->rowCount(); ++r) { seen.insert(keyAt(s, r)); ++rows; }
        // The loop pages until the current page reaches the page count, reading each page once.
        if (s.pageState().currentPage >= s.pageState().pageCount) break;
        click(s, "NextButton");
    }
    // The count is 56 rows over two pages of 50 and 6; a page boundary that repeated or skipped
    // rows would change seen.size().
    QCOMPARE(rows, 40 + 24 - 8);   // 未还 every third row, 王芳 every fifth, both every fifteenth
    QCOMPARE(seen.size(), rows);

    // A condition matching nothing: an empty grid and 第1页/共1页.
    answer = "select * from 图书借阅信息 where 姓名='没有这个人'";
    s.AFindButtonClick();
    QCOMPARE(s.pageModel()->rowCount(), 0);
    QCOMPARE(label(s), QString("页数:第1页/共1页"));
    child<QToolButton>(&s, "ShowAllButton")->click();
    QCOMPARE(s.where(), QString());
    QCOMPARE(s.pageModel()->rowCount(), 50);
    QVERIFY(f.messages.log.isEmpty());
}

void TestRecordListScreen::failingQueryKeepsTheList()
{
    Fixture f;
    RecordListScreen s(f.t.db(), f.config());
    s.FormShow();
    // 80 returned loans make two pages. The test moves to page 2 so the failed query must keep a
    // page other than the first.
    QVERIFY(s.ApplyQuery("select * from 图书借阅信息 where 状态='已还'"));
    click(s, "NextButton");
    const PageState before = s.pageState();
    const QString text = label(s);
    const qint64 top = keyAt(s, 0);

    // The statement fails because it names a column that does not exist. Exactly one error message
    // appears, and state, label, top row and condition are all left as they were.
    QVERIFY(!s.ApplyQuery("select * from 图书借阅信息 where 没有这列='x'"));
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.messages.log.first().kind, QString("error"));
    QCOMPARE(s.pageState(), before);
    QCOMPARE(label(s), text);
    QCOMPARE(keyAt(s, 0), top);
    QCOMPARE(s.where(), QString("状态='已还'"));
    // Paging goes on under the old condition.
    click(s, "PriorButton");
    QCOMPARE(label(s), QString("页数:第1页/共2页"));
    for (int row = 0; row < s.pageModel()->rowCount(); ++row)
        QCOMPARE(s.pageModel()->value(row, "状态").toString(), QString("已还"));
}

void TestRecordListScreen::lookAtIt()
{
    // Set QUILLORY_SCREENSHOT to a file name to get a picture of the screen.
    const QString path = qEnvironmentVariable("QUILLORY_SCREENSHOT");
    // Runs only on SQLite, and only when the variable names an output file.
    if (path.isEmpty() || currentEngine() != TDBObject::pSQLite) QSKIP("QUILLORY_SCREENSHOT not set");
    Fixture f;
    RecordListScreen s(f.t.db(), f.config(50));
    // The screen opens maximized, so the state is cleared first to let the fixed 1280×720 size
    // apply.
    s.setWindowState(Qt::WindowNoState);
    s.resize(1280, 720);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    click(s, "NextButton");
    // Pending events are processed so the turned page is painted before the window is grabbed.
    QApplication::processEvents();
    QVERIFY(s.grab().save(path));
}

QTEST_MAIN(TestRecordListScreen)
#include "tst_recordlistscreen.moc"
