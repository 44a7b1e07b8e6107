/*
 * Tests the CategoryTree service on every engine row, checking that a QTreeWidget and the category
 * table stay consistent through loading, adding, editing and deleting. Each test builds a Fixture,
 * which creates the table if it is missing. The test seeds rows with row(), fills the tree with
 * load() and picks a current item. It then calls the service and compares three results: the
 * indented outline of the tree, the table contents, and what the scripted message sink logged. The
 * sink's answers list also drives the yes/no confirmations, so a refused delete is scripted rather
 * than clicked.
 */
#include "CategoryTree.h"
#include "Database.h"
#include "MessageSink.h"
#include "SchemaEditor.h"
#include "TestDb.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

// The category tree service on both engines: loading, adding, editing and deleting categories
// keeps tree and table in step.
class TestCategoryTree : public QObject {
    Q_OBJECT
private slots:
    // Each data row added here becomes a global row, so QTest runs every test function once per
    // engine.
    void initTestCase_data() { addEngineRows(); }
    // init runs before every test function, so the engine check applies to each test and not only
    // to the first.
    void init() { SKIP_UNLESS_ENGINE(); }

    void loadFlatListOrderedByCodeWithCaptions();
    void loadNestedSkipsOrphans();
    void loadWithoutTopLevelKeepsTree();
    void selectedNodeData();
    void addRefusesBlankCodeOrName();
    void addIntoEmptyTableStoresParentZero();
    void add_data();
    void add();
    void editChangesOnlyCodeAndName();
    void editOfVanishedRowChangesNothing();
    void deleteRemovesSubtreeDeepestFirst();
    void deleteIsAllOrNothing();
    void deleteRefusals();
    void loadValueTree();
};

namespace {
// Must match the table name hard-coded in the Fixture's SQL, because row() and rows() do not use
// this constant.
const QString Table = QStringLiteral("书籍类别");

// Members are constructed in declaration order, so t and messages exist before sink and service
// take them. They are destroyed in reverse order, so the tree goes first and the database last.
struct Fixture {
    Fixture() : t(currentEngine()), sink(&messages), service(t.db(), messages)
    {
        // The spec holds '|'-separated name*type entries. ID is an identity column, so row() gets
        // increasing IDs; editChangesOnlyCodeAndName relies on this when it expects a1 + 1 for the
        // next row.
        SchemaEditor::createTableIfMissing(t.db(), Table,
                                           "ID*int identity(1,1)|分类号*nvarchar(50) NULL|分类名*nvarchar(225) NULL|父类*int NULL|");
    }
    // Returns the generated ID through RETURNING so that a test can use it as another row's
    // parent. Parent 0 makes a top-level row, and a parent that matches no ID makes an orphan.
    qint64 row(const QString &code, const QString &name, qint64 parent)
    {
        return t.db().scalar("insert into 书籍类别 (分类号,分类名,父类) values (?,?,?) returning ID",
                             {code, name, parent}).toLongLong();
    }
    int rows() { return t.db().scalar("select count(*) from 书籍类别").toInt(); }
    // The argument order is table, id column, parent column, code column, name column. AddTreeNode
    // below takes the same order.
    void load() { service.LoadTree(&tree, Table, "ID", "父类", "分类号", "分类名"); }
    // sibling true places the new node beside the current item; false makes it a child of the
    // current item (see add_data).
    bool add(const QString &code, const QString &name, bool sibling)
    {
        return service.AddTreeNode(&tree, Table, "ID", "父类", "分类号", "分类名", code, name, sibling);
    }
    // The first node (depth first) whose code is code.
    QTreeWidgetItem *node(const QString &code)
    {
        // QTreeWidgetItemIterator walks depth first in pre-order, so with duplicate codes the
        // earliest node in that walk wins.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            if (CategoryTree::nodeInfo(*it).code == code) return *it;
        return nullptr;
    }
    // Captions depth first, children indented by "  ".
    QStringList outline()
    {
        // Depth is the number of parent hops, so a grandchild gets four leading spaces: "    G-孙".
        QStringList out;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            int depth = 0;
            for (auto *p = (*it)->parent(); p; p = p->parent()) ++depth;
            out << QString(depth * 2, ' ') + (*it)->text(0);
        }
        return out;
    }
    TestDb t;
    ScriptedMessageSink messages;
    ScopedMessageSink sink;
    CategoryTree service;
    QTreeWidget tree;
};

// Counts top-level widgets named ProgressWindow. A result of zero after load() shows that no busy
// window was left open.
int progressWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ProgressWindow")) ++n;
    return n;
}
}

// Rows are inserted out of code order, and top-level nodes come back sorted by code with the empty
// code first. The caption is code-dash-name, but a blank name shows the code alone and an empty
// code shows the name alone.
void TestCategoryTree::loadFlatListOrderedByCodeWithCaptions()
{
    Fixture f;
    const qint64 c = f.row("C", "  ", 0);
    f.row("A", "马列主义", 0);
    f.row("", "无号类", 0);
    f.row("B", "哲学", 0);
    f.load();
    QCOMPARE(f.outline(), QStringList({"无号类", "A-马列主义", "B-哲学", "C"}));
    // TNodeInfo is compared field by field as id, parent, code, name. The name keeps its two
    // spaces even though the caption drops it.
    QCOMPARE(CategoryTree::nodeInfo(f.tree.topLevelItem(3)),
             (TNodeInfo{QString::number(c), "0", "C", "  "}));
    QCOMPARE(progressWindows(), 0);
    QVERIFY(f.messages.log.isEmpty());
}

// T2 is inserted before T1 but is shown after it, because top-level nodes sort by code. Under T2,
// Z precedes A because children follow insertion (ID) order. The orphan (parent 999) and its child
// never appear.
void TestCategoryTree::loadNestedSkipsOrphans()
{
    Fixture f;
    const qint64 t2 = f.row("T2", "二", 0);
    const qint64 t1 = f.row("T1", "一", 0);
    const qint64 z = f.row("Z", "后码先建", t2);   // children come in id order, not code order
    f.row("A", "先码后建", t2);
    f.row("G", "孙", z);
    const qint64 orphan = f.row("O", "孤儿", 999);
    f.row("OC", "孤儿之子", orphan);
    f.row("T1a", "一之子", t1);
    f.load();
    QCOMPARE(f.outline(), QStringList({"T1-一", "  T1a-一之子", "T2-二", "  Z-后码先建", "    G-孙", "  A-先码后建"}));
    // The parent field holds the parent's ID as text, here the ID of Z.
    QCOMPARE(CategoryTree::nodeInfo(f.node("G")).parent, QString::number(z));
    // Two rows were counted but never reached: the busy window is closed all the same.
    QCOMPARE(progressWindows(), 0);
}

// A load that finds no top-level row, whether the table is empty or holds only orphans, leaves the
// existing items in place instead of clearing the tree.
void TestCategoryTree::loadWithoutTopLevelKeepsTree()
{
    Fixture f;
    f.tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"旧内容"}));
    f.load();   // empty table
    f.row("O", "孤儿", 999);
    f.load();   // rows, none at the top
    QCOMPARE(f.outline(), QStringList({"旧内容"}));
}

void TestCategoryTree::selectedNodeData()
{
    Fixture f;
    TNodeInfo info;
    // On an empty tree the refusal message differs from the one shown when items exist but none is
    // current (checked below).
    QVERIFY(!f.service.GetSelectedNodeData(&f.tree, info));
    QCOMPARE(f.messages.last(), QString("当前数据为空,没有可修改的对象!"));
    const qint64 a = f.row("A", "甲", 0);
    f.load();
    f.tree.setCurrentItem(nullptr);
    QVERIFY(!f.service.GetSelectedNodeData(&f.tree, info));
    QCOMPARE(f.messages.last(), QString("请选中所要修改的类别!"));
    f.tree.setCurrentItem(f.node("A"));
    QVERIFY(f.service.GetSelectedNodeData(&f.tree, info));
    QCOMPARE(info, (TNodeInfo{QString::number(a), "0", "A", "甲"}));
}

// A code or name that is blank after trimming is refused whatever the sibling flag. Neither the
// table nor the tree changes.
void TestCategoryTree::addRefusesBlankCodeOrName()
{
    Fixture f;
    QVERIFY(!f.add("  ", "名", false));
    QCOMPARE(f.messages.last(), QString("分类号不能为空值!"));
    QVERIFY(!f.add("A", " ", true));
    QCOMPARE(f.messages.last(), QString("分类名不能为空值!"));
    QCOMPARE(f.rows(), 0);
    QCOMPARE(f.tree.topLevelItemCount(), 0);
}

// The selected node's ID 42 matches no row in the empty table. The new row is therefore stored
// with parent 0 and shown at the top level after X, even though it was asked for as a child.
void TestCategoryTree::addIntoEmptyTableStoresParentZero()
{
    Fixture f;
    // A tree still showing a category the table no longer holds, selected.
    f.tree.addTopLevelItem(CategoryTree::makeNode({"42", "0", "X", "旧"}));
    f.tree.setCurrentItem(f.tree.topLevelItem(0));
    QVERIFY(f.add("A", "新", false));
    QCOMPARE(f.t.db().scalar("select 父类 from 书籍类别 where 分类号='A'").toInt(), 0);
    QCOMPARE(f.outline(), QStringList({"X-旧", "A-新"}));
    QCOMPARE(f.tree.currentItem(), f.node("A"));
}

// The tree is A{A1}, B. For example, "sibling of child" selects A1 with sibling true, so N gets A
// as its parent and goes after A1. With nothing selected, the first node A serves as the
// selection.
void TestCategoryTree::add_data()
{
    QTest::addColumn<QString>("selected");     // code of the selected node; empty: none
    QTest::addColumn<bool>("sibling");
    QTest::addColumn<QString>("parentCode");   // code of the expected parent; empty: top level
    QTest::addColumn<QStringList>("outline");
    QTest::newRow("child of top level") << "A" << false << "A"
        << QStringList{"A-甲", "  A1-甲一", "  N-新", "B-乙"};
    QTest::newRow("sibling of top level") << "A" << true << ""
        << QStringList{"A-甲", "  A1-甲一", "B-乙", "N-新"};
    QTest::newRow("sibling of child") << "A1" << true << "A"
        << QStringList{"A-甲", "  A1-甲一", "  N-新", "B-乙"};
    QTest::newRow("child of child") << "A1" << false << "A1"
        << QStringList{"A-甲", "  A1-甲一", "    N-新", "B-乙"};
    QTest::newRow("nothing selected: the first node") << "" << false << "A"
        << QStringList{"A-甲", "  A1-甲一", "  N-新", "B-乙"};
}

// N has the largest ID, so it lands last among its siblings; at the top level it also sorts after
// B by code. This is why a fresh load reproduces the same outline.
void TestCategoryTree::add()
{
    QFETCH(QString, selected);
    QFETCH(bool, sibling);
    QFETCH(QString, parentCode);
    QFETCH(QStringList, outline);
    Fixture f;
    const qint64 a = f.row("A", "甲", 0);
    f.row("A1", "甲一", a);
    f.row("B", "乙", 0);
    f.load();
    f.tree.setCurrentItem(selected.isEmpty() ? nullptr : f.node(selected));

    QVERIFY(f.add("N", "新", sibling));
    QCOMPARE(f.outline(), outline);
    QTreeWidgetItem *added = f.node("N");
    QCOMPARE(f.tree.currentItem(), added);
    const TNodeInfo info = CategoryTree::nodeInfo(added);
    // The expected parent ID is read from the tree node, or is "0" for a top-level addition. It is
    // then checked in both the node and the stored row.
    const QString expectedParent = parentCode.isEmpty() ? "0" : CategoryTree::nodeInfo(f.node(parentCode)).id;
    QCOMPARE(info.parent, expectedParent);
    QSqlQuery q = f.t.db().run("select 父类,分类号,分类名 from 书籍类别 where ID=?", {info.id.toLongLong()});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), expectedParent);
    QCOMPARE(q.value(1).toString(), QString("N"));
    QCOMPARE(q.value(2).toString(), QString("新"));
    // What was added is what a fresh load shows.
    f.load();
    QCOMPARE(f.outline(), outline);
}

// Only the code and name of A1 change; its ID and parent stay, and so do the other rows. The new
// code holds quotes and the new name holds statement-like text, and the row check proves both are
// stored literally and run as nothing.
void TestCategoryTree::editChangesOnlyCodeAndName()
{
    Fixture f;
    const qint64 a = f.row("A", "甲", 0);
    const qint64 a1 = f.row("A1", "甲一", a);
    f.row("B", "乙", 0);
    f.load();
    f.tree.setCurrentItem(f.node("A1"));
    const QString code = "O'Neil's";
    const QString name = "x'; delete from 书籍类别; --";
    QVERIFY(f.service.EditTreeNode(&f.tree, Table, "ID", "分类号", "分类名", code, name));

    QSqlQuery q = f.t.db().run("select ID,父类,分类号,分类名 from 书籍类别 order by ID");
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
    QCOMPARE(rows, QStringList({QString("%1|0|A|甲").arg(a), QString("%1|%2|%3|%4").arg(a1).arg(a).arg(code, name),
                                QString("%1|0|B|乙").arg(a1 + 1)}));
    QTreeWidgetItem *item = f.tree.currentItem();
    QCOMPARE(item->text(0), code + "-" + name);
    QCOMPARE(CategoryTree::nodeInfo(item), (TNodeInfo{QString::number(a1), QString::number(a), code, name}));

    // A blank code is refused and the current item's caption keeps the earlier edit.
    QVERIFY(!f.service.EditTreeNode(&f.tree, Table, "ID", "分类号", "分类名", "", "名"));
    QCOMPARE(f.messages.last(), QString("分类号不能为空值!"));
    QCOMPARE(item->text(0), code + "-" + name);
}

// The row is deleted outside the service after the load. The edit then returns false and logs
// exactly one message. The tree caption stays, and no row is recreated.
void TestCategoryTree::editOfVanishedRowChangesNothing()
{
    Fixture f;
    const qint64 a = f.row("A", "甲", 0);
    f.load();
    f.tree.setCurrentItem(f.node("A"));
    f.t.db().exec("delete from 书籍类别 where ID=?", {a});   // another workstation
    QVERIFY(!f.service.EditTreeNode(&f.tree, Table, "ID", "分类号", "分类名", "B", "乙"));
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.outline(), QStringList({"A-甲"}));
    QCOMPARE(f.rows(), 0);
}

// The subtree to delete comes from the tree as loaded. L is inserted under C afterwards and
// survives, and so does the orphan O, whose parent ID c+100 matches no row. Seven rows exist
// before the delete.
void TestCategoryTree::deleteRemovesSubtreeDeepestFirst()
{
    Fixture f;
    const qint64 c = f.row("C", "类", 0);
    f.row("K1", "子一", c);
    const qint64 k2 = f.row("K2", "子二", c);
    f.row("G", "孙", k2);
    f.row("D", "留", 0);
    const qint64 orphan = f.row("O", "孤儿", c + 100);
    f.load();
    f.row("L", "后来", c);   // added elsewhere after the load: not in the tree, not deleted
    f.tree.setCurrentItem(f.node("C"));

    // The first confirmation is answered no. Once the answers list is used up, the second call's
    // confirmation takes the sink's default and the delete goes ahead.
    f.messages.answers = {false};
    QVERIFY(!f.service.DeleteTreeNode(&f.tree, Table, "ID"));
    QCOMPARE(f.messages.log.last().text, QString("删除[C-类]这个类别将会连同删除其子类,是否确定要进行删除操作?"));
    QVERIFY(f.messages.log.last().question);
    QCOMPARE(f.rows(), 7);

    QVERIFY(f.service.DeleteTreeNode(&f.tree, Table, "ID"));
    QCOMPARE(f.outline(), QStringList({"D-留"}));
    QSqlQuery q = f.t.db().run("select 分类号 from 书籍类别 order by ID");
    QStringList left;
    while (q.next()) left << q.value(0).toString();
    QCOMPARE(left, QStringList({"D", "O", "L"}));
    QVERIFY(f.t.db().exists("select ID from 书籍类别 where ID=?", {orphan}));
}

void TestCategoryTree::deleteIsAllOrNothing()
{
    Fixture f;
    Database &db = f.t.db();
    if (db.kind() == TDBObject::pSQLite) db.exec("PRAGMA foreign_keys=ON");
    const qint64 c = f.row("C", "类", 0);
    const qint64 k1 = f.row("K1", "子一", c);
    const qint64 k2 = f.row("K2", "子二", c);
    f.row("G", "孙", k2);
    // A row elsewhere still pointing at K1: the third of the four deletes fails.
    db.exec("create table 引用 (类别 integer references 书籍类别(ID))");
    db.exec("insert into 引用 (类别) values (?)", {k1});
    f.load();
    f.tree.setCurrentItem(f.node("C"));
    // The constraint failure escapes the service as DbError. All four rows remain, the tree is
    // unchanged and no transaction is left open, so the deletes were rolled back together.
    QVERIFY_THROWS_EXCEPTION(DbError, f.service.DeleteTreeNode(&f.tree, Table, "ID"));
    QCOMPARE(f.rows(), 4);
    QCOMPARE(f.outline(), QStringList({"C-类", "  K1-子一", "  K2-子二", "    G-孙"}));
    QCOMPARE(db.transactionDepth(), 0);
}

// Both refusals, on an empty tree and with no current item, return false before any row is
// touched.
void TestCategoryTree::deleteRefusals()
{
    Fixture f;
    QVERIFY(!f.service.DeleteTreeNode(&f.tree, Table, "ID"));
    QCOMPARE(f.messages.last(), QString("当前数据为空,没有可删除的对象!"));
    f.row("A", "甲", 0);
    f.load();
    f.tree.setCurrentItem(nullptr);
    QVERIFY(!f.service.DeleteTreeNode(&f.tree, Table, "ID"));
    QCOMPARE(f.messages.last(), QString("请选中所要删除的类别!"));
    QCOMPARE(f.rows(), 1);
}

// An empty value table leaves old items alone. With values present, the load puts a root caption
// first, then the distinct non-null values sorted, all at the top level: the duplicate appears
// once and the NULL row is dropped. Value items carry no UserRole data.
void TestCategoryTree::loadValueTree()
{
    Fixture f;
    Database &db = f.t.db();
    SchemaEditor::createTableIfMissing(db, "读者类型", "ID*int identity(1,1)|类型名称*nvarchar(50) NULL|");
    QTreeWidget &tree = f.tree;
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"旧内容"}));
    f.service.LoadValueTree(&tree, "读者类型", "类型名称", "全部类型");
    QCOMPARE(f.outline(), QStringList({"旧内容"}));

    for (const char *v : {"B教师", "A学生", "B教师"}) db.exec("insert into 读者类型 (类型名称) values (?)", {QString(v)});
    db.exec("insert into 读者类型 (类型名称) values (NULL)");
    f.service.LoadValueTree(&tree, "读者类型", "类型名称", "全部类型");
    QCOMPARE(f.outline(), QStringList({"全部类型", "A学生", "B教师"}));
    QVERIFY(!tree.topLevelItem(1)->data(0, Qt::UserRole).isValid());
}

QTEST_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
