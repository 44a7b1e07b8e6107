/*
 * Tests the condition query builder in three layers. QueryConditions holds the fields and
 * condition lines and builds a select. The Tfrmsearches dialog edits those lines in a grid with an
 * in-place editor for each kind. RunQueryBuilder shows that dialog modally and returns either the
 * built statement or the old text. offline gives a builder with fixed fields and no database, and
 * build fills one line and returns its statement. Library seeds the base tables with four loans,
 * one name holding an apostrophe and another holding SQL words, so the statements can run on each
 * engine. Messages go to a ScriptedMessageSink through ScopedMessageSink.
 */
#include "BaseDatabase.h"
#include "Database.h"
#include "MessageSink.h"
#include "QueryBuilder.h"
#include "QueryConditions.h"
#include "Seed.h"
#include "TestDb.h"
#include "Tfrmsearches.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// The condition query builder: its fields, its condition lines, the statement it builds (run on
// both engines) and its in-place editors.
class TestQueryBuilder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void modeZeroFieldsHideListedColumns();
    void lineRules();
    void valueLiterals_data();
    void valueLiterals();
    void statementsRunOnTheEngine();
    void modeOneAliasesAndGroupBy();
    void refusalsKeepTheDialogOpen_data();
    void refusalsKeepTheDialogOpen();
    void inPlaceEditors();
    void runQueryBuilderReturnsStatementOrOldText();
};

namespace {

QueryField field(const QString &name, QueryFieldKind kind) { return {name, name, kind, false}; }

// Four fields of every kind but Unknown, without a database.
QueryConditions offline(const Dialect &dialect = Dialect(currentEngine()))
{
    // The builder uses mode 0 with ID as the hidden list. The dialect defaults to the current
    // engine, so the like word matches the statements built elsewhere.
    return QueryConditions(dialect, QStringLiteral("图书借阅信息"), 0, QStringLiteral("ID"),
                           {field("姓名", QueryFieldKind::Text), field("借阅租金", QueryFieldKind::Number),
                            field("借出日期", QueryFieldKind::Date), field("包租", QueryFieldKind::Boolean),
                            field("状态", QueryFieldKind::Text)});
}

// Lines refer to fields by their position in displayNames.
int indexOf(const QueryConditions &c, const QString &display) { return c.displayNames().indexOf(display); }

// A base database with a few loans.
struct Library {
    Library() : t(currentEngine()), sink(&messages)
    {
        BaseDatabase::createBaseTables(t.db());
        // The last two loans carry an apostrophe and SQL words in the reader name, so statements
        // must treat values strictly as text.
        auto lend = [&](const char *status, const char *name, const char *copy, const char *lent, const QVariant &rent) {
            Seed::add(t.db(), Seed::Loan{.copy = copy, .lent = lent, .status = status, .name = name, .rent = rent});
        };
        lend("未还", "王小明", "B1", "2024-01-05", 1.5);
        lend("已还", "王芳", "B2", "2023-12-30", QVariant(0));
        lend("未还", "O'Brien", "B3", "2024-02-01", 3);
        lend("未还", "' or '1'='1", "B4", "2024-03-01", 2);
    }
    Database &db() { return t.db(); }
    QStringList books(const QString &sql)
    {
        QStringList out;
        // The statement is wrapped as a derived table and its book numbers are sorted. Results
        // then compare as ordered lists whatever columns the statement selects.
        QSqlQuery q = db().run("select 图书编号 from (" + sql + ") x order by 图书编号");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    TestDb t;
    ScriptedMessageSink messages;
    ScopedMessageSink sink;
};

// One condition line on a loaded builder.
QString build(QueryConditions c, const QString &fieldName, const QString &comparison, const QString &value)
{
    c.addField(indexOf(c, fieldName));
    c.setComparison(0, comparison);
    c.setValue(0, value);
    const auto built = c.build();
    // A refused build only prints a warning; the caller still gets the statement held by the
    // result.
    if (!built.ok)
        qWarning() << built.message;
    return built.statement;
}

void typeChinese(QWidget *w, const QString &text)
{
    // A commit-only input method event delivers composed Chinese text the way an input method
    // would, which plain key clicks cannot.
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

void TestQueryBuilder::modeZeroFieldsHideListedColumns()
{
    Library lib;
    const QueryConditions loans = QueryConditions::load(lib.db(), "图书借阅信息", "ID", 0);
    QCOMPARE(loans.displayNames(),
             QStringList({"状态", "读者类型", "读者编号", "姓名", "性别", "图书编号", "图书名称", "标准ISBN", "分类名",
                          "借出日期", "应还日期", "实还日期", "借阅天数", "借阅租金", "超期天数", "超期罚金", "操作员"}));
    const auto kind = [&](const QString &n) { return loans.fields().at(indexOf(loans, n)).kind; };
    QCOMPARE(kind("姓名"), QueryFieldKind::Text);
    QCOMPARE(kind("借出日期"), QueryFieldKind::Date);
    QCOMPARE(kind("借阅租金"), QueryFieldKind::Number);

    // Several hidden columns; a picture cannot be compared and is never offered.
    const QueryConditions books = QueryConditions::load(lib.db(), "图书资料", "ID, 拼音简码 ,载体形态", 0);
    QVERIFY(!books.displayNames().contains("ID", Qt::CaseInsensitive));
    QVERIFY(!books.displayNames().contains("拼音简码"));
    QVERIFY(!books.displayNames().contains("图片"));
    QVERIFY(books.displayNames().contains("内容简介"));
    // A table that is not there fails the probe.
    QVERIFY_THROWS_EXCEPTION(DbError, QueryConditions::load(lib.db(), "没有这个表", "ID", 0));
}

void TestQueryBuilder::lineRules()
{
    QueryConditions c = offline();
    QCOMPARE(c.rowCount(), 1);
    QVERIFY(c.rows().first().isEmpty());
    QVERIFY(!c.setValue(0, "x"));                        // the empty line takes no edits

    // addFields puts 姓名 into the empty first line and appends the rest. The first line has no
    // relation, later lines default to 并且, and every comparison starts as 等于.
    c.addFields({0, 1, 2});                              // 姓名 fills the first line
    QCOMPARE(c.rowCount(), 3);
    QCOMPARE(c.rows().at(0).relation, QString());
    QCOMPARE(c.rows().at(0).comparison, QString("等于"));
    QCOMPARE(c.rows().at(2).relation, QString("并且"));
    QVERIFY(c.setRelation(2, "或者"));
    QVERIFY(!c.setRelation(0, "或者"));                  // the first line has no relation
    QVERIFY(!c.setRelation(1, "  "));                    // blank text changes nothing
    QVERIFY(!c.setComparison(1, "近似"));                // not offered for numbers
    // The stored value is trimmed.
    QVERIFY(c.setValue(0, "  王 "));
    QCOMPARE(c.rows().at(0).value, QString("王"));

    c.removeRow(0);                                      // the last line moves into its place
    QCOMPARE(c.rowCount(), 2);
    QCOMPARE(c.fieldOfRow(0)->name, QString("借出日期"));
    // The moved line is now first, so its relation is cleared.
    QCOMPARE(c.rows().at(0).relation, QString());
    QCOMPARE(c.fieldOfRow(1)->name, QString("借阅租金"));

    c.removeRow(1);
    c.removeRow(0);                                      // the only line is emptied, not dropped
    QCOMPARE(c.rowCount(), 1);
    QVERIFY(c.rows().first().isEmpty());

    c.addAllFields();
    QCOMPARE(c.rowCount(), c.fields().size());
    c.clearRows();
    QCOMPARE(c.rowCount(), 1);
    QVERIFY(c.rows().first().isEmpty());

    // Text fields offer 近似 first, while Boolean fields offer only equal and not equal.
    QCOMPARE(QueryConditions::comparisonsFor(QueryFieldKind::Text).first(), QString("近似"));
    QVERIFY(!QueryConditions::comparisonsFor(QueryFieldKind::Unknown).contains("近似"));
    QCOMPARE(QueryConditions::comparisonsFor(QueryFieldKind::Boolean), QStringList({"等于", "不等于"}));
}

void TestQueryBuilder::valueLiterals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("condition");

    // Booleans become TRUE or FALSE, and dates and text become quoted literals while numbers stay
    // bare. 近似 wraps the value in % and uses the dialect's like. Doubled apostrophes keep ' or
    // '1'='1 a single string.
    QTest::newRow("boolean 是") << "包租" << "等于" << "是" << "包租=TRUE";
    QTest::newRow("boolean 否") << "包租" << "不等于" << "否" << "包租<>FALSE";
    QTest::newRow("date") << "借出日期" << "大于" << "2024-01-01" << "借出日期>'2024-01-01'";
    QTest::newRow("number") << "借阅租金" << "大于等于" << "12.5" << "借阅租金>=12.5";
    QTest::newRow("text") << "状态" << "等于" << "未还" << "状态='未还'";
    QTest::newRow("近似") << "姓名" << "近似" << "王" << "姓名 {like} '%王%'";
    QTest::newRow("quote doubled") << "姓名" << "等于" << "O'Brien" << "姓名='O''Brien'";
    QTest::newRow("sql words stay text") << "姓名" << "小于等于" << "' or '1'='1" << "姓名<=''' or ''1''=''1'";
}

void TestQueryBuilder::valueLiterals()
{
    QFETCH(QString, field);
    QFETCH(QString, comparison);
    QFETCH(QString, value);
    QFETCH(QString, condition);
    // The placeholder takes the dialect's like word so one expected text serves every engine.
    condition.replace("{like}", Dialect(currentEngine()).like());   // ilike on PostgreSQL
    QCOMPARE(build(offline(), field, comparison, value), "select * from 图书借阅信息 where " + condition);
}

void TestQueryBuilder::statementsRunOnTheEngine()
{
    Library lib;
    const QueryConditions loans = QueryConditions::load(lib.db(), "图书借阅信息", "ID", 0);

    // The example of two lines: 状态 等于 未还 并且 姓名 近似 王.
    QueryConditions c = loans;
    c.addFields({indexOf(c, "状态"), indexOf(c, "姓名")});
    c.setValue(0, "未还");
    c.setComparison(1, "近似");
    c.setValue(1, "王");
    const QString like = lib.db().dialect().like();
    // The two lines are joined with and, without parentheses.
    QCOMPARE(c.build().statement, "select * from 图书借阅信息 where 状态='未还' and 姓名 " + like + " '%王%'");
    QCOMPARE(lib.books(c.build().statement), QStringList({"B1"}));
    c.setRelation(1, "或者");
    // With 或者, B1, B3 and B4 match as not returned and B2 matches through 王芳, so every loan is
    // found.
    QCOMPARE(lib.books(c.build().statement), QStringList({"B1", "B2", "B3", "B4"}));

    // Values with quotes and SQL words are compared as text and find only their own row.
    QCOMPARE(lib.books(build(loans, "姓名", "等于", "' or '1'='1")), QStringList({"B4"}));
    QCOMPARE(lib.books(build(loans, "姓名", "等于", "O'Brien")), QStringList({"B3"}));
    // 近似 on a lone apostrophe finds only the two names containing one, O'Brien and the SQL-word
    // name.
    QCOMPARE(lib.books(build(loans, "姓名", "近似", "'")), QStringList({"B3", "B4"}));
    // Dates and numbers.
    QCOMPARE(lib.books(build(loans, "借出日期", "大于", "2024-01-01")), QStringList({"B1", "B3", "B4"}));
    QCOMPARE(lib.books(build(loans, "借出日期", "等于", "2024-01-05")), QStringList({"B1"}));
    QCOMPARE(lib.books(build(loans, "借阅租金", "大于等于", "2")), QStringList({"B3", "B4"}));

    // Booleans: the built-in user holds every base permission.
    const QueryConditions users = QueryConditions::load(lib.db(), "用户管理", "ID,密码", 0);
    QCOMPARE(users.fields().at(indexOf(users, "数据备份")).kind, QueryFieldKind::Boolean);
    const auto count = [&](const QString &sql) { return lib.db().scalar("select count(*) from (" + sql + ") x").toInt(); };
    // The built-in user holds every base permission, so 是 matches one row and 否 and 不等于 是 match
    // none.
    QCOMPARE(count(build(users, "数据备份", "等于", "是")), 1);
    QCOMPARE(count(build(users, "数据备份", "等于", "否")), 0);
    QCOMPARE(count(build(users, "数据备份", "不等于", "是")), 0);
}

void TestQueryBuilder::modeOneAliasesAndGroupBy()
{
    Library lib;
    auto periodical = [&](const char *status, const char *number, const char *issn, const char *kind, int price) {
        Seed::add(lib.db(), Seed::Copy{.number = number, .status = status, .isbn = issn, .periodical = true,
                                       .price = price, .extra = {{"刊期类别", kind}}});
    };
    periodical("在馆", "M1", "1111", "月刊", 10);
    periodical("借出", "M2", "1111", "月刊", 12);
    periodical("在馆", "M3", "2222", "周刊", 5);

    // The periodical manager's own select list: aliases, no aggregate.
    const QString list = "状态,期刊编号,标准ISBN as 标准ISSN,刊期类别,定价,ID";
    // In mode 1 the select list is used as written. Aliases become display names while each field
    // keeps its column, so 标准ISSN filters on 标准ISBN, and the condition is wrapped in parentheses.
    QueryConditions plain = QueryConditions::load(lib.db(), "期刊资料", list, 1);
    QCOMPARE(plain.displayNames(), QStringList({"状态", "期刊编号", "标准ISSN", "刊期类别", "定价", "ID"}));
    QCOMPARE(plain.fields().at(2).name, QString("标准ISBN"));
    QCOMPARE(plain.fields().at(4).kind, QueryFieldKind::Number);
    const QString s = build(plain, "标准ISSN", "等于", "1111");
    QCOMPARE(s, "select " + list + " from 期刊资料 where (标准ISBN='1111')");
    QCOMPARE(lib.db().run("select count(*) from (" + s + ") x").next(), true);
    // M1 and M2 share ISSN 1111, so the count is 2.
    QCOMPARE(lib.db().scalar("select count(*) from (" + s + ") x").toInt(), 2);

    // With a sum: a group-by tail over the plain expressions (commas inside the sum kept).
    const QString summed = "刊期类别, 标准ISBN as 标准ISSN, coalesce(sum(定价),0) as 总价";
    QueryConditions sums = QueryConditions::load(lib.db(), "期刊资料", summed, 1);
    QCOMPARE(sums.displayNames(), QStringList({"刊期类别", "标准ISSN", "总价"}));
    QVERIFY(sums.fields().at(2).aggregate);
    // 近似 刊 matches both 月刊 and 周刊. The groups are 1111 with 10 + 12 = 22 and 2222 with 5. The
    // group-by lists the non-aggregate columns by their source names.
    const QString g = build(sums, "刊期类别", "近似", "刊");
    QVERIFY2(g.endsWith(" group by 刊期类别,标准ISBN"), qPrintable(g));
    QSqlQuery q = lib.db().run("select 标准ISSN, 总价 from (" + g + ") x order by 标准ISSN");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("1111"));
    QCOMPARE(q.value(1).toDouble(), 22.0);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toDouble(), 5.0);
    QVERIFY(!q.next());

    // A preset condition is kept in front of the user's conditions.
    QueryConditions kept = QueryConditions::load(lib.db(), "期刊资料", list, 1, "状态='在馆'");
    const QString k = build(kept, "刊期类别", "等于", "月刊");
    QCOMPARE(k, "select " + list + " from 期刊资料 where 状态='在馆' and (刊期类别='月刊')");
    QCOMPARE(lib.db().scalar("select count(*) from (" + k + ") x").toInt(), 1);
}

void TestQueryBuilder::refusalsKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The rows give an empty line, a blank value, a value that is not a number, and an impossible
    // month.
    QTest::newRow("no field") << "" << "" << "请添加查询条件!";
    QTest::newRow("no value") << "姓名" << "   " << "请为查询项目输入查询条件值!";
    QTest::newRow("not a number") << "借阅租金" << "1 or 1=1" << "查询项目[借阅租金]的查询条件值必须是数字!";
    QTest::newRow("not a date") << "借出日期" << "2024-13-01" << "查询项目[借出日期]的查询条件值不是有效的日期（格式为yyyy-MM-dd）!";
}

void TestQueryBuilder::refusalsKeepTheDialogOpen()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t(currentEngine());
    ScriptedMessageSink messages;
    ScopedMessageSink sink(&messages);
    QueryConditions c = offline();
    // The first line is valid, so any refusal comes from the second line or from the cleared
    // lines.
    c.addField(indexOf(c, "状态"));
    c.setValue(0, "未还");
    if (!field.isEmpty()) {
        c.addField(indexOf(c, field));
        c.setValue(1, value);
    } else {
        c.clearRows();
    }
    Tfrmsearches form(t.db(), c);
    // A refusal gives exactly one warn message, and the dialog stays open with no result and no
    // statement.
    form.BitBtn1Click();
    QCOMPARE(messages.texts(), QStringList({message}));
    QCOMPARE(messages.log.first().kind, QString("warn"));
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(form.statement().isEmpty());
}

void TestQueryBuilder::inPlaceEditors()
{
    TestDb t(currentEngine());
    Tfrmsearches form(t.db(), offline());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *list = form.findChild<QListWidget *>("ListBox1");
    auto *grid = form.findChild<QTableWidget *>("Grid");
    QVERIFY(list && grid);
    QCOMPARE(grid->columnCount(), 5);
    QCOMPARE(grid->horizontalHeaderItem(4)->text(), QString("查询条件值"));

    // 姓名, 借阅租金, 借出日期, 包租 in list order, from a multiple selection.
    for (int i : {3, 0, 2, 1})
        list->item(i)->setSelected(true);
    form.SpeedButton1Click();
    QCOMPARE(form.conditions().rowCount(), 4);
    QCOMPARE(grid->item(3, 0)->text(), QString("4"));
    QCOMPARE(grid->item(3, 2)->text(), QString("包租"));

    auto openEditor = [&](int row, int column) -> QWidget * {
        // Moving to the number column first makes the second setCurrentCell a real change of cell,
        // which the test expects to open and focus the editor.
        grid->setCurrentCell(row, Tfrmsearches::ColNumber);
        grid->setCurrentCell(row, column);          // a click on a cell opens its editor
        return QApplication::focusWidget();
    };

    // Number editor: digits and the point only, written back at once.
    auto *number = qobject_cast<QLineEdit *>(openEditor(1, Tfrmsearches::ColValue));
    QVERIFY(number);
    QCOMPARE(number->objectName(), QString("NumberValueEditor"));
    // Letters and the second point are dropped, so "1a2.5b.x" becomes 12.5. The value reaches the
    // line at once, without the editor being closed.
    QTest::keyClicks(number, "1a2.5b.x");
    QCOMPARE(number->text(), QString("12.5"));
    QCOMPARE(form.conditions().rows().at(1).value, QString("12.5"));

    // Comparison pick list: only the words of the field's kind, not typable.
    auto *comparison = form.findChild<QComboBox *>("ComparisonEditor");
    // No comparison editor exists until that cell is opened.
    QVERIFY(!comparison);
    comparison = qobject_cast<QComboBox *>(openEditor(0, Tfrmsearches::ColComparison));
    QVERIFY(comparison);
    QVERIFY(!comparison->isEditable());
    QCOMPARE(comparison->currentText(), QString("等于"));
    // A Text field offers seven comparisons.
    QCOMPARE(comparison->count(), 7);
    comparison->setCurrentText("近似");
    QCOMPARE(form.conditions().rows().at(0).comparison, QString("近似"));

    // Text editor with Chinese input.
    QWidget *text = openEditor(0, Tfrmsearches::ColValue);
    QVERIFY(qobject_cast<QLineEdit *>(text));
    QCOMPARE(text->objectName(), QString("TextValueEdit"));
    typeChinese(text, "王 ");
    QCOMPARE(qobject_cast<QLineEdit *>(text)->text(), QString("王 "));   // the blank stays while typing
    QCOMPARE(form.conditions().rows().at(0).value, QString("王"));

    // Boolean pick list starts empty.
    auto *boolean = qobject_cast<QComboBox *>(openEditor(3, Tfrmsearches::ColValue));
    QVERIFY(boolean);
    // The boolean editor starts with no choice, so the value must be picked explicitly.
    QCOMPARE(boolean->currentIndex(), -1);
    boolean->setCurrentText("是");
    QCOMPARE(form.conditions().rows().at(3).value, QString("是"));

    // Date editor.
    auto *date = qobject_cast<QDateEdit *>(openEditor(2, Tfrmsearches::ColValue));
    QVERIFY(date);
    date->setDate(QDate(2024, 1, 1));
    // Dates are stored in yyyy-MM-dd form.
    QCOMPARE(form.conditions().rows().at(2).value, QString("2024-01-01"));

    // Relation of a later line.
    auto *relation = qobject_cast<QComboBox *>(openEditor(3, Tfrmsearches::ColRelation));
    QVERIFY(relation);
    relation->setCurrentText("或者");
    QCOMPARE(grid->item(3, 1)->text(), QString("或者"));

    // 查询 builds from the edited lines.
    form.BitBtn1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The lines are joined in order without parentheses, and the last one uses or.
    QCOMPARE(form.statement(), "select * from 图书借阅信息 where 姓名 " + t.db().dialect().like()
                                   + " '%王%' and 借阅租金=12.5 and 借出日期='2024-01-01' or 包租=TRUE");

    // < removes the current line: the last moves up, the first relation is cleared; << empties.
    grid->setCurrentCell(0, 0);
    form.GridDblClick();
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->item(0, 2)->text(), QString("包租"));
    QCOMPARE(grid->item(0, 1)->text(), QString());
    QCOMPARE(grid->item(0, 0)->text(), QString("1"));
    form.SpeedButton4Click();
    QCOMPARE(grid->rowCount(), 1);
    // The emptied line shows no number.
    QCOMPARE(grid->item(0, 0)->text(), QString());
    // > with nothing selected adds the first field.
    list->clearSelection();
    form.SpeedButton1Click();
    QCOMPARE(grid->item(0, 2)->text(), QString("姓名"));
}

void TestQueryBuilder::runQueryBuilderReturnsStatementOrOldText()
{
    Library lib;
    const QString old = "select * from 图书借阅信息";

    // Cancelled: the old text comes back.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<Tfrmsearches *>(QApplication::activeModalWidget());
        QVERIFY(form);
        form->BitBtn2Click();
    });
    QCOMPARE(RunQueryBuilder(lib.db(), lib.messages, "图书借阅信息", "ID", 0, old), old);

    // Built: the statement, which runs.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<Tfrmsearches *>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("数据查询"));
        auto *list = form->findChild<QListWidget *>("ListBox1");
        list->item(list->row(list->findItems("姓名", Qt::MatchExactly).first()))->setSelected(true);
        form->ListBox1DblClick();
        form->cellEdited(0, Tfrmsearches::ColValue, "王芳");
        form->BitBtn1Click();
    });
    const QString s = RunQueryBuilder(lib.db(), lib.messages, "图书借阅信息", "ID", 0, old);
    QCOMPARE(s, QString("select * from 图书借阅信息 where 姓名='王芳'"));
    QCOMPARE(lib.books(s), QStringList({"B2"}));

    // A table that does not exist: the database's error, the old text.
    lib.messages.clear();
    QCOMPARE(RunQueryBuilder(lib.db(), lib.messages, "没有这个表", "ID", 0, old), old);
    // A load failure gives exactly one error-kind message, and the old text comes back.
    QCOMPARE(lib.messages.log.size(), 1);
    QCOMPARE(lib.messages.log.first().kind, QString("error"));
}

QTEST_MAIN(TestQueryBuilder)
#include "tst_querybuilder.moc"
