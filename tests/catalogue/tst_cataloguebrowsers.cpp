/*
 * Drives the book and periodical catalogue browsers as screens, once for each database engine row,
 * and reads results back through the page model and the scripted message sink. Fixture points the
 * shared globals at the current database, the page size and a classification tree file, then
 * writes books whose class, status and author follow from their number. Because of that, helpers
 * such as inClass and numbers can compute the expected rows. Each test builds a browser and calls
 * FormShow before inspecting it. It then presses slots or widgets and compares page rows, footer
 * text, labels and recorded messages.
 */
#include "CurrentDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "ScreenDriver.h"
#include "Seed.h"
#include "TfrmBookInforManager.h"
#include "TfrmMagazineManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// The catalogue browsers as screens: the tree and the strip narrowing the list, the page and
// its footer, the commands that change copies and query mode, the labels of the page.
class TestCatalogueBrowsers : public QObject {
    Q_OBJECT
private slots:
    // Every test slot runs once per engine row added here, and init skips a row when
    // SKIP_UNLESS_ENGINE rejects its engine.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void treeAndStripNarrowTheList();
    void pageAndFooter();
    void periodicalsShowTheirOwnColumns();
    void deleteAsksAndKeepsLentCopies();
    void addAndEditShowTheSavedCopy();
    void toolBarAndQueryMode();
    void labelsOfThePage();
    void lookAtThem();
};

namespace {

using ScreenDriver::child;

// Book i gets Classes[i % 5]: multiples of five get I, then I2, I247, K and TP for remainders 1 to
// 4. Since I2 and I247 start with I, 36 of 60 books fall under class I.
const char *const Classes[] = {"I", "I2", "I247", "K", "TP"};

// 60 books 0001.. (class cycling through Classes, every seventh lent, 定价 12.50) and the
// classification tree file the browsers read.
struct Fixture {
    // Members are built in declaration order, so c exists before the globals point at its
    // database. messages exists before scoped routes messages to it.
    explicit Fixture(int books = 60, int pageSize = 25) : c(currentEngine()), scoped(&messages)
    {
        // With 60 books and 25 per page, the unfiltered list has three pages, the last holding
        // ten.
        G().SysParam.PageSize = pageSize;
        G().db = &c.db();
        QFile tree(dir.filePath("BFA.dat"));
        tree.open(QIODevice::WriteOnly);
        tree.write("I-文学\n\tI2-中国文学\n\t\tI247-小说\nK-历史、地理\nT-工业技术\n\tTP-自动化技术、计算机技术\n");
        tree.close();
        G().TreeCachePath = tree.fileName();
        Database &db = c.db();
        Transaction tx(db);
        // Books 7, 14, …, 56 are lent, so 8 of 60 are 借出. Odd numbers have author 王小波 and even
        // ones 钱锺书. 种次号 equals i.
        for (int i = 1; i <= books; ++i)
            db.exec("insert into 图书资料 (状态,图书编号,图书名称,作者信息,分类号,种次号,定价,借出次数) values (?,?,?,?,?,?,?,0)",
                    {i % 7 ? "在馆" : "借出", number(i), QString("书名%1").arg(i), i % 2 ? "王小波" : "钱锺书",
                     QString::fromUtf8(Classes[i % 5]), i, 12.5});
        tx.commit();
    }
    ~Fixture()
    {
        // Runs before the members are destroyed, so the globals never point at a database that is
        // already gone.
        G().db = nullptr;
        G().TreeCachePath.clear();
    }
    // Zero-pads to four digits, e.g. 7 becomes "0007". Wider numbers are not cut.
    static QString number(int i) { return QString("%1").arg(i, 4, 10, QChar('0')); }
    Database &db() { return c.db(); }

    CurrentDb c;
    QTemporaryDir dir;
    ScriptedMessageSink messages;
    ScopedMessageSink scoped;
};

// Reads the page indicator label, whose text has the form 页数:第x页/共y页.
QString label(QWidget *s) { return child<QLabel>(s, "inforshow")->text(); }

// Collects one field across the rows of the current page only, in displayed order.
QStringList column(CatalogueBrowser &s, const QString &field)
{
    QStringList v;
    for (int r = 0; r < s.pageModel()->rowCount(); ++r) v << s.pageModel()->value(r, field).toString();
    return v;
}

// Builds descending padded numbers, e.g. numbers(60, 36) gives the 25 numbers of the first
// unfiltered page.
QStringList numbers(int from, int downTo, int step = 1)
{
    QStringList n;
    for (int i = from; i >= downTo; i -= step) n << Fixture::number(i);
    return n;
}

// Exact, recursive match on the full "code-name" text. It returns null when no item matches, which
// would clear the tree selection.
QTreeWidgetItem *node(CatalogueBrowser &s, const QString &text)
{
    const auto found = s.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Finds the row on the current page, not in the whole table, and fails the test naming the number
// when it is absent.
void selectNumber(CatalogueBrowser &s, const QString &number)
{
    const int row = column(s, "图书编号").indexOf(number);
    QVERIFY2(row >= 0, qPrintable(number));
    s.grid()->selectRow(row);
}

// The books whose class code starts with code, newest first.
QStringList inClass(const QString &code, int books = 60)
{
    // A prefix match stands in for the class hierarchy, and descending order mirrors the browser's
    // newest-first listing.
    QStringList n;
    for (int i = books; i >= 1; --i)
        if (QString::fromUtf8(Classes[i % 5]).startsWith(code)) n << Fixture::number(i);
    return n;
}

} // namespace

void TestCatalogueBrowsers::treeAndStripNarrowTheList()
{
    Fixture f;
    TfrmBookInforManager s(f.db());
    s.FormShow();
    // I, K and T are the tree's roots. Three pages come from 60 books at 25 per page.
    QCOMPARE(s.tree()->topLevelItemCount(), 3);
    QCOMPARE(label(&s), QString("页数:第1页/共3页"));

    // A class: itself and every class under it, counted anew.
    s.tree()->setCurrentItem(node(s, "I-文学"));
    QCOMPARE(column(s, "图书编号"), inClass("I").mid(0, 25));
    QCOMPARE(label(&s), QString("页数:第1页/共2页"));
    s.NextButtonClick();
    QCOMPARE(column(s, "图书编号"), inClass("I").mid(25));
    // I2 and I247 together hold 24 books, which fit on one page.
    s.tree()->setCurrentItem(node(s, "I2-中国文学"));
    QCOMPARE(column(s, "图书编号"), inClass("I2"));
    QCOMPARE(child<QLabel>(&s, "ConditionLabel")->text(), QString("当前条件：分类号为I2及其下级类别"));

    // A fragment within the class; then in another field.
    ScreenDriver::typeText(child<QLineEdit>(&s, "FindText"), "书名1");
    child<QPushButton>(&s, "QuickFindButton")->click();
    // Within I2, titles containing 书名1 are 书名17, 16, 12, 11 and 1, so expected is 0017, 0016,
    // 0012, 0011, 0001.
    QStringList expected;
    for (const QString &n : inClass("I2"))
        if (QString("书名%1").arg(n.toInt()).contains("书名1")) expected << n;
    QCOMPARE(column(s, "图书编号"), expected);
    QCOMPARE(child<QLabel>(&s, "ConditionLabel")->text(), QString("当前条件：分类号为I2及其下级类别，图书名称含“书名1”"));
    child<QLineEdit>(&s, "FindText")->clear();
    ScreenDriver::typeText(child<QLineEdit>(&s, "FindText"), "钱");
    // The second field of the strip is the one whose results are checked on 作者信息. Only the author
    // column is compared, and the non-empty check keeps the comparison from passing vacuously.
    child<QComboBox>(&s, "FindField")->setCurrentIndex(1);
    s.QuickFindButtonClick();
    QCOMPARE(column(s, "作者信息"), QStringList(column(s, "作者信息").size(), "钱锺书"));
    QVERIFY(!column(s, "作者信息").isEmpty());

    // 显示全部: no class, no fragment.
    s.ShowAllButtonClick();
    QVERIFY(!s.tree()->currentItem());
    QVERIFY(child<QLineEdit>(&s, "FindText")->text().isEmpty());
    // Clearing class and fragment returns to the unfiltered first page, 0060 down to 0036.
    QCOMPARE(column(s, "图书编号"), numbers(60, 36));
    QCOMPARE(child<QLabel>(&s, "ConditionLabel")->text(), QString("当前显示：全部图书"));

    // 高级查询 replaces the class.
    s.tree()->setCurrentItem(node(s, "K-历史、地理"));
    // The runner stands in for the query dialog and returns the SQL to run. That query yields the
    // 8 lent books, and the class selection is dropped.
    s.setQueryRunner([](const QString &) { return QString("select * from 图书资料 where 状态='借出'"); });
    s.AFindButtonClick();
    QCOMPARE(column(s, "状态"), QStringList(8, "借出"));
    QVERIFY(!s.tree()->currentItem());
}

void TestCatalogueBrowsers::pageAndFooter()
{
    Fixture f;
    TfrmBookInforManager s(f.db());
    QCOMPARE(s.windowTitle(), QString("图书资料管理"));
    s.FormShow();
    QCOMPARE(column(s, "图书编号"), numbers(60, 36));
    QCOMPARE(s.pageModel()->shownFields().mid(0, 5), QStringList({"状态", "图书编号", "标准ISBN", "图书名称", "作者信息"}));
    // The page shows 30 fields, and only the first five are checked by name.
    QCOMPARE(s.pageModel()->shownFields().size(), 30);
    const PageModel *m = s.pageModel();
    QCOMPARE(m->footerText(0), QString("本页汇总:"));
    QCOMPARE(m->footerText(1), QString("25本"));
    // 25 rows at 12.50 each give ￥312.50 in the price column's footer.
    QCOMPARE(m->footerText(m->shownFields().indexOf("定价")), QString("￥312.50"));
    QCOMPARE(m->displayText(0, "定价"), QString("￥12.50"));
    // 在馆 green, 借出 red.
    const int lent = column(s, "状态").indexOf("借出");
    const int onShelf = column(s, "状态").indexOf("在馆");
    // The first page holds lent books 56, 49 and 42, so both an on-shelf and a lent row exist to
    // check colours on.
    QCOMPARE(m->data(m->index(lent, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(m->data(m->index(onShelf, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));

    s.LastButtonClick();
    // The last page holds the remaining 10 books, and the footer counts only the rows of the shown
    // page.
    QCOMPARE(column(s, "图书编号"), numbers(10, 1));
    QCOMPARE(m->footerText(1), QString("10本"));
    s.PriorButtonClick();
    QCOMPARE(column(s, "图书编号"), numbers(35, 11));
}

void TestCatalogueBrowsers::periodicalsShowTheirOwnColumns()
{
    // Starts with no books. The tree file is still written, so the periodical browser has classes
    // to show.
    Fixture f(0);
    Seed::add(f.db(), Seed::Copy{.number = "Q1", .title = "读者", .isbn = "1000-0000", .periodical = true});
    Seed::add(f.db(), Seed::Copy{.number = "Q2", .title = "收获", .status = "借出", .isbn = "0583-0000", .periodical = true});
    TfrmMagazineManager s(f.db());
    QCOMPARE(s.windowTitle(), QString("期刊资料管理"));
    s.FormShow();
    // Newest first: Q2, stored second, lists above Q1.
    QCOMPARE(column(s, "期刊编号"), QStringList({"Q2", "Q1"}));
    // The ISSN lives in 标准ISBN and shows as 标准ISSN.
    QCOMPARE(s.pageModel()->shownFields().mid(0, 4), QStringList({"状态", "期刊编号", "期刊名称", "标准ISSN"}));
    QCOMPARE(column(s, "标准ISSN"), QStringList({"0583-0000", "1000-0000"}));
    QCOMPARE(s.pageModel()->footerText(1), QString("2本"));
    // No labels for periodicals.
    QVERIFY(!child<QAction>(&s, "Print_Codes")->isVisible());
    QVERIFY(!child<QAction>(&s, "Print_Mark")->isVisible());
    QVERIFY(child<QAction>(&s, "Print_Data")->isVisible());

    // The tree and the strip work on the periodicals' own columns.
    auto *findField = child<QComboBox>(&s, "FindField");
    QCOMPARE(QStringList({findField->itemText(0), findField->itemText(1), findField->itemText(2)}),
             QStringList({"期刊名称", "主编信息", "ISSN"}));
    // Only Q2 gets a class under I, so selecting I-文学 shows Q2 alone.
    f.db().exec("update 期刊资料 set 分类号='I2', 主编信息='巴金' where 期刊编号='Q2'");
    s.tree()->setCurrentItem(node(s, "I-文学"));
    QCOMPARE(column(s, "期刊编号"), QStringList{"Q2"});
    s.ShowAllButtonClick();
    child<QComboBox>(&s, "FindField")->setCurrentIndex(2);
    // Enter in the field finds, and presses no other button of the window.
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    f.messages.clear();
    ScreenDriver::typeText(child<QLineEdit>(&s, "FindText"), "1000");
    QTest::keyClick(child<QLineEdit>(&s, "FindText"), Qt::Key_Return);
    QCOMPARE(column(s, "期刊编号"), QStringList{"Q1"});
    // An empty log shows Return only ran the find and triggered no other button that would report
    // or ask. The visibility check shows the window was not closed.
    QVERIFY(f.messages.log.isEmpty());
    QVERIFY(s.isVisible());

    // Delete asks with the periodical's title and refuses it while lent.
    s.ShowAllButtonClick();
    s.grid()->selectRow(0);
    f.messages.clear();
    // Row 0 is Q2, which is lent. The confirmation is asked first, then the refusal names the
    // periodical, and both copies remain.
    s.DelButtonClick();
    QCOMPARE(f.messages.texts(), QStringList({"是否确定要删除当前选中的书名为:《收获》的期刊信息?",
                                               "期刊编号为[Q2]的期刊《收获》已借出尚未归还，不能删除！\r请先办理归还，再删除该期刊信息。"}));
    QCOMPARE(column(s, "期刊编号"), QStringList({"Q2", "Q1"}));
}

void TestCatalogueBrowsers::deleteAsksAndKeepsLentCopies()
{
    // Books 1 to 10, with book 7 already marked 借出 by Fixture. The open loan on 0007 and the
    // returned loan on 0005 decide which deletes succeed.
    Fixture f(10);
    Database &db = f.db();
    Seed::add(db, Seed::Loan{.copy = "0007"});
    Seed::add(db, Seed::Loan{.copy = "0005", .status = "已还"});
    TfrmBookInforManager s(db);
    s.FormShow();

    // Answering no changes nothing.
    selectNumber(s, "0005");
    // The scripted answer false declines the confirmation, so only the question is logged.
    f.messages.answers = {false};
    s.DelButtonClick();
    QCOMPARE(f.messages.texts(), QStringList{"是否确定要删除当前选中的书名为:《书名5》的图书信息?"});
    QCOMPARE(s.pageModel()->rowCount(), 10);

    // A lent copy stays, with a warning naming it.
    selectNumber(s, "0007");
    f.messages.clear();
    s.DelButtonClick();
    // Two messages: the confirmation, then a warning that names the lent copy's number and title.
    QCOMPARE(f.messages.log.size(), 2);
    QCOMPARE(f.messages.log.last().kind, QString("warn"));
    QVERIFY(f.messages.last().contains("[0007]") && f.messages.last().contains("《书名7》"));
    QCOMPARE(s.pageModel()->rowCount(), 10);

    // A copy whose loans are returned goes; the page follows, the loan history stays.
    selectNumber(s, "0005");
    f.messages.clear();
    s.DelButtonClick();
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(column(s, "图书编号"), QStringList({"0010", "0009", "0008", "0007", "0006", "0004", "0003", "0002", "0001"}));
    // Both loan rows outlive the deleted copy, so the loan history is kept.
    QCOMPARE(Seed::count(db, "select count(*) from 图书借阅信息"), 2);

    // Nothing to delete or edit on an empty page.
    db.exec("delete from 图书借阅信息");
    db.exec("delete from 图书资料");
    s.ShowAllButtonClick();
    f.messages.clear();
    s.DelButtonClick();
    s.EditButtonClick();
    QCOMPARE(f.messages.texts(), QStringList({"当前图书资料息数据为空,没有可以删除的对象!",
                                               "当前图书信息数据为空,没有可以修改的对象!"}));
}

void TestCatalogueBrowsers::addAndEditShowTheSavedCopy()
{
    // 30 books make two pages, and NextButtonClick moves to the second, which holds 0005 to 0001.
    Fixture f(30);
    Database &db = f.db();
    TfrmBookInforManager s(db);
    s.FormShow();
    s.NextButtonClick();
    QList<qint64> asked;
    // The runner stands in for the editor dialog. Id 0 means a new copy and inserts 9999; any
    // other id renames that row. Returning true reports the save as accepted.
    s.setEditorRunner([&](QWidget *, qint64 id) {
        asked << id;
        if (id == 0)
            db.exec("insert into 图书资料 (状态,图书编号,图书名称) values ('在馆','9999','新书')");
        else
            db.exec("update 图书资料 set 图书名称='改过的书名' where ID=?", {id});
        return true;
    });

    // Editing stays on the page and on the copy, showing what was saved.
    selectNumber(s, "0003");
    const qint64 id = s.currentId();
    s.EditButtonClick();
    QCOMPARE(asked, QList<qint64>{id});
    // After the edit the browser stays on page 2 with the same row current, showing the saved
    // title.
    QCOMPARE(label(&s), QString("页数:第2页/共2页"));
    QCOMPARE(s.currentId(), id);
    QCOMPARE(s.pageModel()->value(s.grid()->currentIndex().row(), "图书名称").toString(), QString("改过的书名"));

    // A new copy: the first page, on top and selected.
    s.AddButtonClick();
    QCOMPARE(asked.last(), 0);
    // 31 books still make two pages. The new copy 9999 lists first on page 1 and is selected.
    QCOMPARE(label(&s), QString("页数:第1页/共2页"));
    QCOMPARE(s.grid()->currentIndex().row(), 0);
    QCOMPARE(column(s, "图书编号").first(), QString("9999"));

    // A double click edits; in query mode it does nothing.
    s.DataGridDblClick();
    // The double click edits the current copy, 9999, making the third editor call. In query mode
    // the count stays at three.
    QCOMPARE(asked.size(), 3);
    s.setQueryMode(true);
    s.DataGridDblClick();
    QCOMPARE(asked.size(), 3);
}

void TestCatalogueBrowsers::toolBarAndQueryMode()
{
    // The layout does not depend on the engine, so it is checked on SQLite only.
    if (currentEngine() != TDBObject::pSQLite) QSKIP("the screen's layout: once is enough");
    Fixture f(3);
    TfrmBookInforManager s(f.db());
    auto *bar = child<QToolBar>(&s, "ToolBar");
    // Lists visible toolbar entries by widget object name, with "|" for each visible separator.
    auto shown = [&] {
        QStringList order;
        for (QAction *a : bar->actions()) {
            if (!a->isVisible()) continue;
            if (a->isSeparator()) { order << "|"; continue; }
            order << bar->widgetForAction(a)->objectName();
        }
        return order;
    };
    QCOMPARE(shown(), QStringList({"ShowTreeButton", "SelectcolumnButton", "|", "AddButton", "EditButton", "DelButton", "|",
                                   "AFindButton", "ShowAllButton", "|", "PrintButton", "ExportButton", "|", "QuitButton"}));
    QStringList printItems;
    for (QAction *a : child<QMenu>(&s, "PrintMenu")->actions()) printItems << a->text();
    QCOMPARE(printItems, QStringList({"打印数据报表", "打印条形码", "打印书标"}));
    // Query mode hides Add, Edit, Delete and the separator after them.
    s.setQueryMode(true);
    QCOMPARE(shown(), QStringList({"ShowTreeButton", "SelectcolumnButton", "|", "AFindButton", "ShowAllButton", "|",
                                   "PrintButton", "ExportButton", "|", "QuitButton"}));

    // The tree panel comes and goes; the button says what it will do.
    auto *treeButton = child<QToolButton>(&s, "ShowTreeButton");
    treeButton->click();
    QVERIFY(child<QWidget>(&s, "TreePanel")->isHidden());
    QCOMPARE(treeButton->text(), QString("显示类型树"));
    treeButton->click();
    QVERIFY(!child<QWidget>(&s, "TreePanel")->isHidden());
    QCOMPARE(treeButton->text(), QString("隐藏类型树"));
}

void TestCatalogueBrowsers::labelsOfThePage()
{
    Fixture f(30);
    // Blanks around 0030 test trimming, and the null 种次号 tests an empty order number.
    f.db().exec("update 图书资料 set 图书编号=' 0030 ', 种次号=null where 图书编号='0030'");
    TfrmBookInforManager s(f.db());
    s.FormShow();
    // The rows of the page in the order shown, numbers without blanks.
    const QList<SpineLabel> spines = s.spineLabels();
    // Spine labels follow the page's rows in display order, 25 on the first page.
    QCOMPARE(spines.size(), 25);
    QCOMPARE(spines.first().copyNumber, QString("0030"));
    QCOMPARE(spines.first().orderNumber, QString());
    QCOMPARE(spines.at(1).copyNumber, QString("0029"));
    // Book 29 has 29 % 5 = 4, so class TP, and order number 29.
    QCOMPARE(spines.at(1).classCode, QString("TP"));
    QCOMPARE(spines.at(1).orderNumber, QString("29"));
    const QList<BarcodeLabel> codes = s.barcodeLabels();
    QCOMPARE(codes.at(1).code, QString("0029"));
    QCOMPARE(codes.at(1).caption, QString("书名29"));
    s.LastButtonClick();
    // The last of two pages holds 30 − 25 = 5 books, ending with 0001.
    QCOMPARE(s.barcodeLabels().size(), 5);
    QCOMPARE(s.barcodeLabels().last().code, QString("0001"));

    // An empty page has nothing to print.
    f.db().exec("delete from 图书资料");
    s.ShowAllButtonClick();
    f.messages.clear();
    s.Print_CodesClick();
    s.Print_MarkClick();
    // Both label commands report the same empty-data message.
    QCOMPARE(f.messages.texts(), QStringList(2, "当前图书资料息数据为空,没有可以打印的对象!"));
}

void TestCatalogueBrowsers::lookAtThem()
{
    // Set QUILLORY_GRAB_DIR to a folder to get pictures of both screens.
    if (qEnvironmentVariableIsEmpty("QUILLORY_GRAB_DIR") || currentEngine() != TDBObject::pSQLite)
        QSKIP("QUILLORY_GRAB_DIR not set");
    Fixture f;
    // Fills publisher, ISBN and a call number built from class and order number so the columns in
    // the picture are not blank.
    f.db().exec("update 图书资料 set 标准ISBN='978-7-5327-5678-9', 出版社='人民文学出版社', 索书号=分类号||'/'||种次号");
    TfrmBookInforManager books(f.db());
    books.setWindowState(Qt::WindowNoState);
    books.resize(1280, 720);
    books.show();
    QVERIFY(QTest::qWaitForWindowExposed(&books));
    books.tree()->expandAll();
    books.tree()->setCurrentItem(node(books, "I2-中国文学"));
    QApplication::processEvents();
    ScreenDriver::grab(&books, "browser-books");
    books.close();

    // Twelve issues, every fourth lent, so both status colours appear in the periodical picture.
    for (int i = 1; i <= 12; ++i)
        Seed::add(f.db(), Seed::Copy{.number = QString("Q%1").arg(i, 3, 10, QChar('0')), .title = "读者",
                                     .status = i % 4 ? "在馆" : "借出", .isbn = "1000-0000", .periodical = true,
                                     .issue = QString::number(i)});
    TfrmMagazineManager magazines(f.db());
    magazines.setWindowState(Qt::WindowNoState);
    magazines.resize(1280, 720);
    magazines.show();
    QVERIFY(QTest::qWaitForWindowExposed(&magazines));
    QApplication::processEvents();
    ScreenDriver::grab(&magazines, "browser-magazines");
}

// Supplies main(), which creates the application object the widgets need and runs the test slots.
QTEST_MAIN(TestCatalogueBrowsers)
#include "tst_cataloguebrowsers.moc"
