/*
 * Tests the publisher store against every engine row, with no widgets involved. Each test builds a
 * Fixture, which opens the current engine's database, routes messages into a scripted sink and
 * wraps a Publishers object around both. fill() writes thirteen awkward rows straight into the
 * table. Each test then calls Publishers and checks what it returned, the row count read back with
 * plain SQL and the messages the sink logged. Keyword splitting is a static function and is tested
 * without a database.
 */
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"
#include "OperatorRights.h"
#include "Publishers.h"
#include "TestDb.h"

#include <QSet>
#include <QTest>

// The rules of the publishers list on both engines: the keyword search, the checks of the
// publisher dialog, saving and deleting.
class tst_publishers : public QObject {
    Q_OBJECT
private slots:
    // Global data rows make QTest run every test function once per engine row that addEngineRows
    // adds.
    void initTestCase_data() { addEngineRows(); }
    // Runs before each test function and data row, so the engine check comes before any Fixture is
    // built.
    void init() { SKIP_UNLESS_ENGINE(); }

    void keywords_data();
    void keywords();
    void listOrderedByPrefix();
    void search_data();
    void search();
    void searchLeavesTableAlone();
    void storesWhatWasTyped();
    void refusals_data();
    void refusals();
    void editOfVanishedRow();
    void remove();
    void operatorRights();
};

namespace {

// One fixture publisher as UTF-8 literals; fill() converts each field with QString::fromUtf8
// before binding it.
struct Row {
    const char *isbn;
    const char *name;
    const char *place;
};

// Publishers whose names hold the characters a LIKE pattern or a spliced statement trips over.
const Row kRows[] = {
    {"7-01", "人民出版社", "北京"},
    {"7-5086", "CITIC Press 中信出版社", "北京"},
    {"7-111", "机械工业出版社", "北京"},
    {"978-7-5327", "上海译文出版社", "上海"},
    {"7-5600", "100%纯出版社", "天津"},
    {"7-5600X", "a_b出版社", "Dalian"},
    {"7-5601", "axb出版社", "大连"},
    {"7-5602", "O'Reilly 出版社", "Sebastopol"},
    {"7-5603", "反斜\\杠出版社", "广州"},
    {"7-5604", "Select * From 出版社;--", "深圳"},
    {"7-5605", "100 纯出版社", "天津"},
    {"7-5606", "MIXED case", "成都"},
};

// Members are built in declaration order, so the database and the sink exist before publishers is
// handed references to them, and they are destroyed after it.
struct Fixture {
    CurrentDb current{currentEngine()};
    ScriptedMessageSink sink;
    ScopedMessageSink scoped{&sink};
    Publishers publishers{current.db(), sink};

    Database &db() { return current.db(); }
    // Every value goes in as a bound parameter, so the awkward names reach the table unchanged.
    // The table ends with std::size(kRows) + 1 rows, which is the figure other tests compare
    // against.
    void fill()
    {
        for (const Row &r : kRows)
            db().exec(QStringLiteral("insert into 出版社 (ISBN,出版社名称,所在地) values (?,?,?)"),
                      {QString::fromUtf8(r.isbn), QString::fromUtf8(r.name), QString::fromUtf8(r.place)});
        // A publisher without prefix and place, as rows written by other tools may be.
        db().exec(QStringLiteral("insert into 出版社 (出版社名称) values (?)"), {QStringLiteral("无前缀出版社")});
    }
    // Counts rows with plain SQL rather than through Publishers, so the check does not rely on the
    // code under test.
    int count() { return db().scalar(QStringLiteral("select count(*) from 出版社")).toInt(); }
};

// Keeps the order Publishers returned, so every QCOMPARE on the result also checks the ordering.
QStringList names(const QList<Publisher> &rows)
{
    QStringList out;
    for (const Publisher &p : rows) out << p.name;
    return out;
}

// Each copy of U+5B57 is one UTF-16 unit, so length() equals the character count; for example, 51
// copies is one over the 50-character limit named in the messages.
QString repeated(int n) { return QString(n, QChar(0x5B57)); }

} // namespace

// Blanks, tabs and the full-width space U+3000 all separate words. A repeat that differs only in
// case is dropped, and the first spelling keeps its place. Input made only of blanks yields an
// empty list.
void tst_publishers::keywords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one") << "北京" << QStringList{"北京"};
    QTest::newRow("blanks around and between") << "  北京   上海 " << QStringList{"北京", "上海"};
    QTest::newRow("full-width blank") << QString::fromUtf8("北京\u3000上海") << QStringList{"北京", "上海"};
    QTest::newRow("tab") << "a\tb" << QStringList{"a", "b"};
    QTest::newRow("repeated, case ignored") << "Citic CITIC citic 北京 北京" << QStringList{"Citic", "北京"};
    QTest::newRow("only blanks") << "   " << QStringList{};
}

void tst_publishers::keywords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(Publishers::keywords(text), expected);
}

// Thirteen rows come back. The row with no prefix sorts first; after that, string order puts
// "7-01" before "7-111" and every "7-…" prefix before "978-7-5327".
void tst_publishers::listOrderedByPrefix()
{
    Fixture f;
    f.fill();
    const QList<Publisher> rows = f.publishers.list();
    QCOMPARE(rows.size(), int(std::size(kRows)) + 1);
    // No prefix first on both engines, then by prefix.
    QCOMPARE(rows.first().name, QStringLiteral("无前缀出版社"));
    // A prefix never written reads back equal to an empty QString.
    QCOMPARE(rows.first().isbn, QString());
    QCOMPARE(rows.at(1).isbn, QStringLiteral("7-01"));
    QCOMPARE(rows.last().isbn, QStringLiteral("978-7-5327"));
}

void tst_publishers::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");   // names, in list order
    QTest::newRow("percent sign") << "%" << QStringList{"100%纯出版社"};
    QTest::newRow("percent in a word") << "100%" << QStringList{"100%纯出版社"};
    QTest::newRow("underscore") << "_" << QStringList{"a_b出版社"};
    QTest::newRow("underscore in a word") << "a_b" << QStringList{"a_b出版社"};
    QTest::newRow("backslash") << "\\" << QStringList{"反斜\\杠出版社"};
    QTest::newRow("apostrophe") << "'" << QStringList{"O'Reilly 出版社"};
    QTest::newRow("apostrophe, other case") << "o'REILLY" << QStringList{"O'Reilly 出版社"};
    QTest::newRow("lower case finds upper") << "citic" << QStringList{"CITIC Press 中信出版社"};
    QTest::newRow("mixed case finds upper") << "CiTiC" << QStringList{"CITIC Press 中信出版社"};
    QTest::newRow("place, other case") << "DALIAN" << QStringList{"a_b出版社"};
    QTest::newRow("two words, one row") << "mixed CASE" << QStringList{"MIXED case"};
    QTest::newRow("either place") << QString::fromUtf8("北京\u3000上海")
                                  << QStringList{"人民出版社", "机械工业出版社", "CITIC Press 中信出版社", "上海译文出版社"};
    QTest::newRow("prefix") << "7-560"
                            << QStringList{"100%纯出版社", "a_b出版社", "axb出版社", "O'Reilly 出版社", "反斜\\杠出版社",
                                           "Select * From 出版社;--", "100 纯出版社", "MIXED case"};
    // The text splits into "';", "drop", "table" and "出版社;--", and only the last of these occurs
    // in a stored name.
    QTest::newRow("statement words") << "'; drop table 出版社;--"
                                     << QStringList{"Select * From 出版社;--"};
    QTest::newRow("quote and percent together") << "'%" << QStringList{};
    QTest::newRow("nothing") << "不存在的出版社" << QStringList{};
}

// An empty sink log shows that none of these searches raised a warning or an error.
void tst_publishers::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    Fixture f;
    f.fill();
    QCOMPARE(names(f.publishers.search(Publishers::keywords(text))), expected);
    QVERIFY(f.sink.log.isEmpty());
}

// The unchanged row count shows that the search text ran only as data.
void tst_publishers::searchLeavesTableAlone()
{
    Fixture f;
    f.fill();
    f.publishers.search(Publishers::keywords(QStringLiteral("x'); delete from 出版社; -- ' or 1=1 --")));
    QCOMPARE(f.count(), int(std::size(kRows)) + 1);
    // Many keywords at once still run as one bound statement.
    QStringList many;
    // MaxKeywords placeholders plus one real word: search() itself accepts MaxKeywords + 1
    // keywords. The refusal for too many keywords comes from the screen (see
    // tst_publisherscreens::search).
    for (int i = 0; i < Publishers::MaxKeywords; ++i) many << QStringLiteral("词%1").arg(i);
    many << QStringLiteral("机械");
    QCOMPARE(names(f.publishers.search(many)), QStringList{"机械工业出版社"});
}

void tst_publishers::storesWhatWasTyped()
{
    Fixture f;
    const PublisherInput in{QStringLiteral("  O'Reilly \"引号\"; drop table 出版社; --  "), QStringLiteral("7-%_\\"),
                            QString::fromUtf8("𠀀 北京 ' or '1'='1")};
    const int id = f.publishers.add(in);
    QVERIFY(id > 0);
    const std::optional<Publisher> p = f.publishers.find(id);
    QVERIFY(p.has_value());
    QCOMPARE(p->name, QStringLiteral("O'Reilly \"引号\"; drop table 出版社; --"));
    QCOMPARE(p->isbn, QStringLiteral("7-%_\\"));
    QCOMPARE(p->place, QString::fromUtf8("𠀀 北京 ' or '1'='1"));
    QCOMPARE(f.count(), 1);

    // An edit with an empty place stores an empty place and leaves the single row in place.
    QVERIFY(f.publishers.edit(id, {QStringLiteral("新名"), QStringLiteral("7-02"), QString()}));
    const std::optional<Publisher> q = f.publishers.find(id);
    QCOMPARE(q->name, QStringLiteral("新名"));
    QCOMPARE(q->isbn, QStringLiteral("7-02"));
    QCOMPARE(q->place, QString());
    // 50 characters outside the basic plane are 50 characters, not 100.
    QVERIFY(f.publishers.edit(id, {QString::fromUtf8("𠀀").repeated(50), QString(), QString()}));
    QCOMPARE(f.publishers.find(id)->name, QString::fromUtf8("𠀀").repeated(50));
    QVERIFY(f.sink.log.isEmpty());
}

// The field column holds int(Publishers::Field) for the input the dialog should focus. Each row
// breaks exactly one field. A blank made of U+3000 counts as empty, and 0xD840 is a lone high
// surrogate.
void tst_publishers::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("isbn");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    const int Name = int(Publishers::Field::ConcernName), Isbn = int(Publishers::Field::ConcernISBN),
              City = int(Publishers::Field::ConcernCity);
    QTest::newRow("no name") << "" << "7-01" << "北京" << "出版社名称不能为空值!" << Name;
    QTest::newRow("blank name") << " \u3000 " << "7-01" << "北京" << "出版社名称不能为空值!" << Name;
    QTest::newRow("long name") << repeated(10000) << "7-01" << "北京" << "出版社名称不能超过50个字符!" << Name;
    QTest::newRow("51 characters") << repeated(51) << "" << "" << "出版社名称不能超过50个字符!" << Name;
    QTest::newRow("long prefix") << "出版社" << repeated(10000) << "北京" << "出版社ISBN号不能超过50个字符!" << Isbn;
    QTest::newRow("long place") << "出版社" << "7-01" << repeated(10000) << "出版社所在地不能超过50个字符!" << City;
    QTest::newRow("line break") << "出版\n社" << "7-01" << "北京" << "出版社名称中不能含有换行符、制表符等控制字符!"
                                << Name;
    QTest::newRow("NUL in place") << "出版社" << "7-01" << QString("北") + QChar(0) + QString("京")
                                  << "出版社所在地中不能含有换行符、制表符等控制字符!" << City;
    QTest::newRow("half a character") << QString("出版") + QChar(0xD840) << "" << ""
                                      << "出版社名称中含有无法识别的字符,请重新输入!" << Name;
}

// add() returns 0, logs exactly one warning, sets focus and writes nothing. The same input is then
// tried as an edit.
void tst_publishers::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, isbn);
    QFETCH(QString, place);
    QFETCH(QString, message);
    QFETCH(int, field);
    Fixture f;
    f.fill();
    const int before = f.count();
    // Starting at None proves that add() wrote the field.
    Publishers::Field focus = Publishers::Field::None;
    QCOMPARE(f.publishers.add({name, isbn, place}, &focus), 0);
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("warn"));
    QCOMPARE(int(focus), field);
    QCOMPARE(f.count(), before);

    // The same input refused when editing leaves the row as it was.
    f.sink.clear();
    // Index 1 is the "7-01" row, which has a prefix and a place, unlike the prefix-less row at
    // index 0.
    const Publisher first = f.publishers.list().at(1);
    QVERIFY(!f.publishers.edit(first.id, {name, isbn, place}, &focus));
    QCOMPARE(f.sink.texts(), QStringList{message});
    const std::optional<Publisher> after = f.publishers.find(first.id);
    QCOMPARE(after->name, first.name);
    QCOMPARE(after->isbn, first.isbn);
    QCOMPARE(after->place, first.place);
}

// Editing a row that has since been deleted returns false and posts goneText(). A count of 0 shows
// the edit did not insert the row again.
void tst_publishers::editOfVanishedRow()
{
    Fixture f;
    const int id = f.publishers.add({QStringLiteral("将被删除"), QString(), QString()});
    f.db().exec(QStringLiteral("delete from 出版社 where ID=?"), {id});
    QVERIFY(!f.publishers.edit(id, {QStringLiteral("新名"), QString(), QString()}));
    QCOMPARE(f.sink.texts(), QStringList{Publishers::goneText()});
    QCOMPARE(f.count(), 0);
}

// Because "_" matches literally, the search for "a_b" yields only a_b出版社. Afterwards axb出版社 must
// still exist, which shows the delete went by id.
void tst_publishers::remove()
{
    Fixture f;
    f.fill();
    const Publisher victim = f.publishers.search({QStringLiteral("a_b")}).first();
    QVERIFY(f.publishers.remove(victim.id));
    QVERIFY(!f.publishers.find(victim.id).has_value());
    // Thirteen rows minus the one removed.
    QCOMPARE(f.count(), int(std::size(kRows)));
    QVERIFY(f.publishers.find(f.publishers.search({QStringLiteral("axb")}).first().id).has_value());
}

// The rights check reads a per-column flag from 用户管理. 张三 is refused 出版社信息设置 but allowed 书籍类别设置. A
// null flag, a missing user and a name shaped like a statement are all refused. 超级用户 passes with
// no row inserted by this test.
void tst_publishers::operatorRights()
{
    Fixture f;
    const QString column = QStringLiteral("出版社信息设置");
    QVERIFY(OperatorRights::mayUse(f.db(), QStringLiteral("超级用户"), column));
    f.db().exec(QStringLiteral("insert into 用户管理 (用户名,密码,出版社信息设置,书籍类别设置) values (?,?,?,?)"),
                {QStringLiteral("张三"), QStringLiteral("x"), false, true});
    f.db().exec(QStringLiteral("insert into 用户管理 (用户名,密码) values (?,?)"), {QStringLiteral("李四"), QStringLiteral("x")});
    QVERIFY(!OperatorRights::mayUse(f.db(), QStringLiteral("张三"), column));
    QVERIFY(OperatorRights::mayUse(f.db(), QStringLiteral("张三"), QStringLiteral("书籍类别设置")));
    QVERIFY(!OperatorRights::mayUse(f.db(), QStringLiteral("李四"), column));   // null flag
    QVERIFY(!OperatorRights::mayUse(f.db(), QStringLiteral("王五"), column));   // no row
    QVERIFY(!OperatorRights::mayUse(f.db(), QStringLiteral("' or 1=1 --"), column));
}

QTEST_GUILESS_MAIN(tst_publishers)
#include "tst_publishers.moc"
