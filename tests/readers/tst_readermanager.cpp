#include "CurrentDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "ScreenDriver.h"
#include "Seed.h"
#include "ReaderRecords.h"
#include "TfrmAddOrEditReaderInfor.h"
#include "TfrmReaderManager.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// The reader register: type tree, pages, query mode, the commands that change readers, on both engines.
class TestReaderManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void treeListsTypesAndFilters();
    void pagesNewestFirst();
    void queryModeHidesTheChangingCommands();
    void deleteRefusedWhileLoansAreOpen();
    void neighbourPagesFollowTheRowsLeftAfterADelete_data();
    void neighbourPagesFollowTheRowsLeftAfterADelete();
    void editAndAddShowTheSavedReader();
    void editorOpensTheRowChosen();
    void advancedQuery();
    void photoAndCardsOfThePage();
    void lookAtIt();
};

namespace {

const char *const Types[] = {"学生", "教师", "夜校'班"};

// The current layout with three reader types and `readers` readers R0001.. cycling through them;
// reader 2 has a photo.
struct Fixture {
    explicit Fixture(int readers = 120, int pageSize = 50) : c(currentEngine()), sink(&messages)
    {
        G().SysParam.PageSize = pageSize;
        Database &db = c.db();
        Transaction tx(db);
        for (const char *t : Types)
            db.exec("insert into 读者类型 (类型名称,期限限制,有效期限) values (?,?,?)", {QString::fromUtf8(t), "无", 0});
        const char *const names[] = {"王芳", "李强", "张伟", "刘娜", "陈静"};
        for (int i = 1; i <= readers; ++i) {
            db.exec("insert into 读者资料 (编号,姓名,性别,类型,状态,押金,照片) values (?,?,?,?,?,?,?)",
                    {number(i), QString::fromUtf8(names[i % 5]), i % 2 ? "男" : "女", QString::fromUtf8(Types[i % 3]),
                     i % 7 ? "正常" : "挂失", 50, i == 2 ? photo() : QVariant(QByteArray())});
        }
        tx.commit();
    }
    static QString number(int i) { return QString("R%1").arg(i, 4, 10, QChar('0')); }
    static QByteArray photo()
    {
        QImage img(100, 125, QImage::Format_RGB32);
        img.fill(QColor(90, 140, 190));
        return PictureBox::encodeJpeg(img);
    }
    Database &db() { return c.db(); }

    CurrentDb c;
    ScriptedMessageSink messages;
    ScopedMessageSink sink;
};

using ScreenDriver::child;

QString label(TfrmReaderManager &s) { return child<QLabel>(&s, "inforshow")->text(); }

QList<qint64> keys(TfrmReaderManager &s)
{
    QList<qint64> k;
    for (int r = 0; r < s.pageModel()->rowCount(); ++r) k << s.pageModel()->value(r, "ID").toLongLong();
    return k;
}

QStringList column(TfrmReaderManager &s, const QString &field)
{
    QStringList v;
    for (int r = 0; r < s.pageModel()->rowCount(); ++r) v << s.pageModel()->value(r, field).toString();
    return v;
}

QTreeWidgetItem *node(TfrmReaderManager &s, const QString &text)
{
    const auto found = s.tree()->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Selects the row of that reader number.
void selectNumber(TfrmReaderManager &s, const QString &number)
{
    const int row = column(s, "编号").indexOf(number);
    QVERIFY2(row >= 0, qPrintable(number));
    s.grid()->selectRow(row);
}

QList<qint64> range(qint64 from, qint64 downTo)
{
    QList<qint64> k;
    for (qint64 i = from; i >= downTo; --i) k << i;
    return k;
}

} // namespace

void TestReaderManager::treeListsTypesAndFilters()
{
    Fixture f;
    TfrmReaderManager s(f.db());
    s.FormShow();

    // The root, then one node per type.
    QTreeWidget *tree = s.tree();
    QCOMPARE(tree->topLevelItemCount(), 4);
    QCOMPARE(tree->topLevelItem(0)->text(0), QString("全部类型"));
    QStringList types;
    for (int i = 1; i < 4; ++i) types << tree->topLevelItem(i)->text(0);
    types.sort();
    QStringList expected{"学生", "教师", "夜校'班"};
    expected.sort();
    QCOMPARE(types, expected);
    QCOMPARE(label(s), QString("页数:第1页/共3页"));

    // A type: its readers only (a quote in the name included), counted anew.
    for (const char *t : Types) {
        tree->setCurrentItem(node(s, QString::fromUtf8(t)));
        QCOMPARE(s.pageModel()->rowCount(), 40);
        QCOMPARE(column(s, "类型"), QStringList(40, QString::fromUtf8(t)));
        QCOMPARE(label(s), QString("页数:第1页/共1页"));
    }
    // Paging stays within the type.
    f.messages.clear();
    child<QPushButton>(&s, "NextButton")->click();
    QCOMPARE(f.messages.texts(), QStringList{"已是尾页!    "});

    // The root, clicked: every reader again; clicked once more, the first page again.
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    auto clickNode = [&](const QString &text) {
        QTreeWidgetItem *item = node(s, text);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    clickNode("全部类型");
    QCOMPARE(s.where(), QString());
    QCOMPARE(keys(s), range(120, 71));
    QCOMPARE(label(s), QString("页数:第1页/共3页"));
    child<QPushButton>(&s, "NextButton")->click();
    QCOMPARE(label(s), QString("页数:第2页/共3页"));
    clickNode("全部类型");
    QCOMPARE(label(s), QString("页数:第1页/共3页"));
    clickNode("教师");
    QCOMPARE(column(s, "类型"), QStringList(40, "教师"));
}

void TestReaderManager::pagesNewestFirst()
{
    Fixture f;
    TfrmReaderManager s(f.db());
    s.FormShow();
    QCOMPARE(keys(s), range(120, 71));
    // The footer: the count of readers and the sum of deposits on the page.
    QCOMPARE(s.pageModel()->footerText(0), QString("本页汇总:"));
    QCOMPARE(s.pageModel()->footerText(1), QString("50人"));
    QCOMPARE(s.pageModel()->footerText(5), QString("￥2,500.00"));

    child<QPushButton>(&s, "NextButton")->click();
    QCOMPARE(keys(s), range(70, 21));
    QCOMPARE(label(s), QString("页数:第2页/共3页"));
    child<QPushButton>(&s, "LastButton")->click();
    QCOMPARE(keys(s), range(20, 1));
    child<QPushButton>(&s, "PriorButton")->click();
    QCOMPARE(keys(s), range(70, 21));
    child<QPushButton>(&s, "FirstButton")->click();
    QCOMPARE(keys(s), range(120, 71));
    f.messages.clear();
    child<QPushButton>(&s, "FirstButton")->click();
    QCOMPARE(f.messages.texts(), QStringList{"已是首页!    "});
    QCOMPARE(keys(s), range(120, 71));
}

void TestReaderManager::queryModeHidesTheChangingCommands()
{
    if (currentEngine() != TDBObject::pSQLite) QSKIP("the screen's layout: once is enough");
    Fixture f(3);
    TfrmReaderManager s(f.db());
    QCOMPARE(s.windowTitle(), QString("读者信息管理"));
    int editorCalls = 0;
    s.setEditorRunner([&](QWidget *, const QString &) { ++editorCalls; return false; });

    auto *bar = child<QToolBar>(&s, "ToolBar");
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
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QVERIFY(child<QWidget>(&s, "OtherInforBox")->isHidden());
    s.ReaderDataListDblClick();
    QCOMPARE(editorCalls, 1);

    s.setQueryMode(true);
    QVERIFY(s.queryMode());
    QCOMPARE(shown(), QStringList({"ShowTreeButton", "SelectcolumnButton", "|", "AFindButton", "ShowAllButton", "|",
                                   "PrintButton", "ExportButton", "|", "QuitButton"}));
    QVERIFY(child<QWidget>(&s, "OtherInforBox")->isHidden());
    QApplication::processEvents();
    QVERIFY(!child<QToolButton>(&s, "AddButton")->isVisible());
    // A double click no longer edits; looking up still works.
    s.ReaderDataListDblClick();
    QCOMPARE(editorCalls, 1);
    QCOMPARE(s.pageModel()->rowCount(), 3);

    s.setQueryMode(false);
    QCOMPARE(shown().size(), 14);

    // The tree panel comes and goes; the button says what it will do.
    auto *treeButton = child<QToolButton>(&s, "ShowTreeButton");
    treeButton->click();
    QVERIFY(child<QWidget>(&s, "TreePanel")->isHidden());
    QCOMPARE(treeButton->text(), QString("显示类型树"));
    treeButton->click();
    QVERIFY(!child<QWidget>(&s, "TreePanel")->isHidden());
    QCOMPARE(treeButton->text(), QString("隐藏类型树"));
}

void TestReaderManager::deleteRefusedWhileLoansAreOpen()
{
    Fixture f(5);
    Database &db = f.db();
    Seed::add(db, Seed::Loan{.reader = "R0003", .copy = "B001"});
    Seed::add(db, Seed::Loan{.reader = "R0004", .copy = "B002", .status = "已还"});
    TfrmReaderManager s(f.db());
    s.FormShow();

    // A reader with a book out stays, with the reason.
    selectNumber(s, "R0003");
    f.messages.clear();
    s.DelButtonClick();
    QCOMPARE(f.messages.texts(), QStringList({"是否确定要删除当前选中的读者编号为:[R0003]的读者信息?",
                                              ReaderRecords::openLoansText("R0003", 1, 0)}));
    QCOMPARE(f.messages.log.last().kind, QString("warn"));
    QVERIFY(db.exists("select ID from 读者资料 where 编号=?", {"R0003"}));
    QCOMPARE(s.pageModel()->rowCount(), 5);

    // Answering no changes nothing.
    selectNumber(s, "R0004");
    f.messages.answers = {false};
    s.DelButtonClick();
    QVERIFY(db.exists("select ID from 读者资料 where 编号=?", {"R0004"}));

    // A reader whose loans are all returned goes, and leaves the list.
    selectNumber(s, "R0004");
    f.messages.clear();
    s.DelButtonClick();
    QCOMPARE(f.messages.log.size(), 1);
    QVERIFY(!db.exists("select ID from 读者资料 where 编号=?", {"R0004"}));
    QCOMPARE(column(s, "编号"), QStringList({"R0005", "R0003", "R0002", "R0001"}));
    QVERIFY(db.exists("select id from 图书借阅信息 where 读者编号=?", {"R0004"}));

    // Nothing to delete or edit in an empty list.
    db.exec("delete from 图书借阅信息");
    db.exec("delete from 读者资料");
    s.ShowAllButtonClick();
    f.messages.clear();
    s.DelButtonClick();
    s.EditButtonClick();
    QCOMPARE(f.messages.texts(), QStringList({"当前读者信息数据为空,没有可以删除的对象!",
                                              "当前读者信息数据为空,没有可以修改的对象!"}));
}

void TestReaderManager::neighbourPagesFollowTheRowsLeftAfterADelete_data()
{
    QTest::addColumn<QString>("page");          // the button that leads to the page
    QTest::addColumn<int>("deleted");           // reader ID deleted on it
    QTest::addColumn<QList<qint64>>("after");   // the page fetched again
    QTest::addColumn<QString>("neighbour");     // the button pressed next
    QTest::addColumn<QList<qint64>>("shown");   // the page it shows

    auto without = [](QList<qint64> keys, qint64 gone) {
        keys.removeAll(gone);
        return keys;
    };
    // Page 2 was fetched downwards: one row of page 3 moves up onto it, and page 3 starts below it.
    QTest::newRow("fetched downwards") << "NextButton" << 70 << range(69, 20) << "NextButton" << range(19, 1);
    // The last page was fetched upwards: one row of page 2 moves down onto it, and page 2 starts above it.
    QTest::newRow("fetched upwards") << "LastButton" << 5 << without(range(21, 1), 5) << "PriorButton"
                                     << range(71, 22);
}

void TestReaderManager::neighbourPagesFollowTheRowsLeftAfterADelete()
{
    QFETCH(QString, page);
    QFETCH(int, deleted);
    Fixture f;
    TfrmReaderManager s(f.db());
    s.FormShow();
    child<QPushButton>(&s, qPrintable(page))->click();
    QVERIFY(s.selectReader(deleted));
    s.DelButtonClick();
    QVERIFY(!f.db().exists("select ID from 读者资料 where ID=?", {deleted}));
    QTEST(keys(s), "after");

    // No reader shows on two pages.
    QFETCH(QString, neighbour);
    child<QPushButton>(&s, qPrintable(neighbour))->click();
    QTEST(keys(s), "shown");
    QCOMPARE(f.messages.log.size(), 1);   // the question before the delete only
}

void TestReaderManager::editAndAddShowTheSavedReader()
{
    Fixture f(60);
    Database &db = f.db();
    TfrmReaderManager s(f.db());
    s.FormShow();
    child<QPushButton>(&s, "NextButton")->click();
    QCOMPARE(keys(s), range(10, 1));

    // Editing stays on the page and on the reader, showing what was saved.
    QStringList asked;
    s.setEditorRunner([&](QWidget *, const QString &number) {
        asked << number;
        if (number.isEmpty())
            Seed::add(db, Seed::Reader{.number = "R9999", .name = "新读者"});
        else
            db.exec("update 读者资料 set 姓名=?, 编号=? where 编号=?", {"改过的名字", number + "X", number});
        return true;
    });
    selectNumber(s, "R0004");
    s.EditButtonClick();
    QCOMPARE(asked, QStringList{"R0004"});
    QCOMPARE(keys(s), range(10, 1));
    QCOMPARE(s.currentNumber(), QString("R0004X"));
    QCOMPARE(s.pageModel()->value(s.grid()->currentIndex().row(), "姓名").toString(), QString("改过的名字"));

    // A new reader: the first page, the newest reader on top and selected.
    s.AddButtonClick();
    QCOMPARE(asked.last(), QString());
    QCOMPARE(label(s), QString("页数:第1页/共2页"));
    QCOMPARE(s.currentNumber(), QString("R9999"));
    QCOMPARE(s.grid()->currentIndex().row(), 0);

    // An editor closed without saving leaves the list alone.
    s.setEditorRunner([&](QWidget *, const QString &) { return false; });
    child<QPushButton>(&s, "NextButton")->click();
    const QList<qint64> before = keys(s);
    s.EditButtonClick();
    QCOMPARE(keys(s), before);
    QCOMPARE(label(s), QString("页数:第2页/共2页"));
}

// 修改 opens the editor on the row chosen, by its key: old data may hold a second row with the
// same number (here with blanks around it), and the editor must not show the first one instead.
void TestReaderManager::editorOpensTheRowChosen()
{
    Fixture f(3);
    Database &db = f.db();
    G().db = &db;
    db.exec("insert into 读者资料 (编号,姓名,性别,类型,状态,押金) values (?,?,?,?,?,?)",
            {" R0002 ", "后来的", "女", "学生", "正常", 50});
    TfrmReaderManager s(db);
    s.FormShow();

    // What the editor shows, read when it is up; then it is closed without saving.
    auto editorShows = [&](int row) {
        s.grid()->selectRow(row);
        QStringList shown;
        ScreenDriver::onNextModal([&](QWidget *w) {
            auto *editor = qobject_cast<TfrmAddOrEditReaderInfor *>(w);
            if (!editor) {
                w->close();
                return;
            }
            shown << child<QLineEdit>(editor, "R_NO")->text() << child<QLineEdit>(editor, "R_Name")->text();
            editor->reject();
        });
        s.EditButtonClick();
        return shown;
    };
    const QStringList names = column(s, "姓名");
    const int later = names.indexOf("后来的");
    const int earlier = column(s, "编号").indexOf("R0002");
    QVERIFY(later >= 0 && earlier >= 0);
    QCOMPARE(editorShows(later), QStringList({" R0002 ", "后来的"}));
    QCOMPARE(editorShows(earlier), QStringList({"R0002", names.at(earlier)}));
    QVERIFY(f.messages.log.isEmpty());
    G().db = nullptr;
}

void TestReaderManager::advancedQuery()
{
    Fixture f;
    TfrmReaderManager s(f.db());
    s.FormShow();
    QString offered;
    QString answer = "select * from 读者资料 where 姓名 like '%张%' or 状态='挂失'";
    s.setQueryRunner([&](const QString &current) {
        offered = current;
        return answer;
    });
    s.AFindButtonClick();
    QVERIFY(offered.contains("读者资料"));
    const QStringList names = column(s, "姓名");
    const QStringList states = column(s, "状态");
    QVERIFY(!names.isEmpty());
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(names[i] == "张伟" || states[i] == "挂失");
    const int matched = f.db().scalar("select count(*) from 读者资料 where 姓名 like '%张%' or 状态='挂失'").toInt();
    QCOMPARE(s.pageModel()->rowCount(), std::min(50, matched));

    // A cancelled builder hands back the statement it was given: the list stays.
    const QList<qint64> shown = keys(s);
    answer = s.currentSql();
    s.AFindButtonClick();
    QCOMPARE(keys(s), shown);

    // 显示全部 drops the condition.
    s.ShowAllButtonClick();
    QCOMPARE(keys(s), range(120, 71));
}

void TestReaderManager::photoAndCardsOfThePage()
{
    Fixture f(5);
    TfrmReaderManager s(f.db());
    s.FormShow();
    QList<ReaderCardData> printed;
    s.setCardPrinter([&](QWidget *, const QList<ReaderCardData> &readers) {
        printed = readers;
        return true;
    });

    selectNumber(s, "R0002");
    QVERIFY(s.photo()->hasPicture());
    selectNumber(s, "R0003");
    QVERIFY(!s.photo()->hasPicture());

    // One card per reader of the page, in list order, photo included.
    s.PrintCardItemClick();
    QStringList numbers;
    for (const ReaderCardData &c : printed) numbers << c.number;
    QCOMPARE(numbers, column(s, "编号"));
    const ReaderCardData &withPhoto = printed.at(numbers.indexOf("R0002"));
    QCOMPARE(withPhoto.name, QString("张伟"));
    QVERIFY(!withPhoto.photo.isEmpty());
    QVERIFY(printed.at(numbers.indexOf("R0003")).photo.isEmpty());
}

void TestReaderManager::lookAtIt()
{
    // Set QUILLORY_SCREENSHOT to a file name to get a picture of the screen.
    const QString path = qEnvironmentVariable("QUILLORY_SCREENSHOT");
    if (path.isEmpty() || currentEngine() != TDBObject::pSQLite) QSKIP("QUILLORY_SCREENSHOT not set");
    Fixture f;
    TfrmReaderManager s(f.db());
    s.setWindowState(Qt::WindowNoState);
    s.resize(1280, 720);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    s.tree()->setCurrentItem(node(s, "夜校'班"));
    selectNumber(s, "R0002");
    QApplication::processEvents();
    QVERIFY(s.grab().save(path));
    // Scrolled sideways: 状态, 编号 and 姓名 stay in place.
    s.grid()->horizontalScrollBar()->setValue(s.grid()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    QVERIFY(s.grab().save(QString(path).replace(".png", "-scrolled.png")));
}

QTEST_MAIN(TestReaderManager)
#include "tst_readermanager.moc"
