#include "BaseDatabase.h"
#include "CurrentDb.h"
#include "Database.h"
#include "SchemaUpgrade.h"
#include "SearchIndex.h"
#include "TextSearch.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// Substring search of copies through the trigram indexes selects exactly the rows the plain
// like/ilike scan selects, and the indexes stay in step with the copy tables.
class TestTextSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void sameRowsAsScan_data();
    void sameRowsAsScan();
    void indexFollowsEveryChange();
    void upgradeIndexesExistingRows();
    void cleanupTestCase() { library_.reset(); }

private:
    // The filled library the read-only cases share, made again when the engine changes.
    CurrentDb &library();
    std::unique_ptr<CurrentDb> library_;
    TDBObject libraryEngine_ = TDBObject::pSQLite;
};

namespace {

struct Row {
    const char *title;
    const char *author;
    const char *isbn;       // 标准ISBN
    const char *plain;      // ISBN (books), ISSN (periodicals)
};

// Titles, authors and ISBNs that hold the characters a search may trip over: letter case,
// LIKE's own characters, quotes, a backslash, an accented letter, a character outside the
// basic plane, and a copy without any of them.
const Row kRows[] = {
    {"红楼梦研究", "曹雪芹", "978-7-02-000220-7", "9787020002207"},
    {"红楼梦", "曹雪芹 高鹗", "978-7-02-000221-4", "9787020002214"},
    {"中国文学史（第12卷）", "游国恩", "7-04-012345-6", "9787040123456"},
    {"The Hobbit", "J. R. R. Tolkien", "0-261-10221-4", "9780261102217"},
    {"THE HOBBIT ANNOTATED", "TOLKIEN", "0-618-13470-0", "9780618134700"},
    {"hobbits and halflings", "O'Brien", "1-2345-6789-X", "123456789X"},
    {"50% off_sale", "100%", "50%", "50_"},
    {"50 percent offxsale", "a_b", "axb", "a\\b"},
    {"it's \"quoted\"", "D'Arcy \"Doc\"", "'", "\""},
    {"back\\slash", "C:\\dir", "\\", "\\\\"},
    {"Élan vital", "Bergson", "élan", "ÉLAN"},
    {"𠀀𠀁字典", "𠀀", "𠀀𠀁", "x"},
    {"ab", "a", "12", "1"},
    {nullptr, nullptr, nullptr, nullptr},
};

QVariant value(const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType(QMetaType::QString)); }

struct Table {
    QString name;
    QString number;
    QStringList columns;    // title, author, ISBN, plain ISBN
};

Table books() { return {"图书资料", "图书编号", {"图书名称", "作者信息", "标准ISBN", "ISBN"}}; }
Table periodicals() { return {"期刊资料", "期刊编号", {"期刊名称", "主编信息", "标准ISBN", "ISSN"}}; }

void insert(const Database &db, const Table &t, const QString &number, const Row &r)
{
    db.exec(QStringLiteral("insert into %1 (状态,%2,%3) values ('在馆',?,?,?,?,?)")
                .arg(t.name, t.number, t.columns.join(',')),
            {number, value(r.title), value(r.author), value(r.isbn), value(r.plain)});
}

void fill(const Database &db)
{
    Transaction tx(db);
    int n = 0;
    for (const Table &t : {books(), periodicals()})
        for (const Row &r : kRows) insert(db, t, QStringLiteral("C%1").arg(++n, 3, 10, QLatin1Char('0')), r);
    tx.commit();
}

QList<qint64> ids(const Database &db, const QString &table, const QString &where, const QVariantList &values = {})
{
    QSqlQuery q = db.run(QStringLiteral("select ID from %1 where %2 order by ID").arg(table, where), values);
    QList<qint64> out;
    while (q.next()) out << q.value(0).toLongLong();
    return out;
}

// The rows of each form of the search next to those of the plain scan, for every indexed column.
// On PostgreSQL the indexed forms run with table scans switched off, so that the rows come
// through the GIN index wherever it can serve (the planner would scan tables this small).
void compareAll(const Database &db, const QString &term, int *matched = nullptr)
{
    for (const Table &t : {books(), periodicals()}) {
        for (const QString &column : t.columns) {
            const TextMatch scan = ContainsScan(db, column, term);
            const QList<qint64> expected = ids(db, t.name, scan.sql, scan.values);
            const TextMatch match = ContainsMatch(db, t.name, column, term);
            const QString condition = ContainsCondition(db, t.name, column, term);
            // Where it exists, the index answers every term of three characters or more.
            if (db.dialect().isSQLite())
                QCOMPARE(match.sql.contains(QLatin1String(" match ")),
                         term.toUcs4().size() >= 3 && SearchIndex::serves(db, t.name, column));
            if (db.dialect().isPostgres()) db.run(QStringLiteral("set enable_seqscan=off"));
            const QList<qint64> indexed = ids(db, t.name, match.sql, match.values);
            const QList<qint64> asText = ids(db, t.name, condition);
            if (db.dialect().isPostgres()) db.run(QStringLiteral("set enable_seqscan=on"));
            const QByteArray where = (t.name + '.' + column + " contains " + term).toUtf8();
            QVERIFY2(indexed == expected, where.constData());
            QVERIFY2(asText == expected, where.constData());
            if (matched && column == t.columns.first() && t.name == books().name) *matched = int(expected.size());
        }
    }
}

} // namespace

CurrentDb &TestTextSearch::library()
{
    if (!library_ || libraryEngine_ != currentEngine()) {
        library_.reset();
        library_ = std::make_unique<CurrentDb>(currentEngine());
        libraryEngine_ = currentEngine();
        fill(library_->db());
    }
    return *library_;
}

void TestTextSearch::sameRowsAsScan_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("titles");    // books whose title holds it; -1: as the engine's like has it
    QTest::newRow("chinese") << "楼梦研" << 1;
    QTest::newRow("chinese two") << "楼梦" << 2;
    QTest::newRow("one character") << "红" << 2;
    QTest::newRow("latin any case") << "hObBiT" << 3;
    QTest::newRow("latin with space") << "e hob" << 2;
    QTest::newRow("digits") << "12" << 1;
    QTest::newRow("digits in isbn") << "0002207" << 0;
    QTest::newRow("isbn with hyphen") << "-02-00" << 0;
    QTest::newRow("fullwidth brackets") << "史（第12" << 1;
    QTest::newRow("percent") << "%" << 1;
    QTest::newRow("percent in text") << "50% o" << 1;
    QTest::newRow("underscore") << "_" << 1;
    QTest::newRow("underscore in text") << "f_s" << 1;
    QTest::newRow("apostrophe") << "'" << 1;
    QTest::newRow("apostrophe in text") << "t's" << 1;
    QTest::newRow("double quotes") << "\"quoted\"" << 1;
    QTest::newRow("backslash") << "\\" << 1;
    QTest::newRow("backslash in text") << "k\\s" << 1;
    QTest::newRow("accented") << "élan" << -1;
    QTest::newRow("beyond the basic plane") << "𠀀𠀁字" << 1;
    QTest::newRow("nowhere") << "不存在的书名" << 0;
}

void TestTextSearch::sameRowsAsScan()
{
    QFETCH(QString, term);
    QFETCH(int, titles);
    const Database &db = library().db();
    QVERIFY(SearchIndex::serves(db, "图书资料", "图书名称"));
    QVERIFY(SearchIndex::serves(db, "期刊资料", "ISSN"));
    int matched = -1;
    compareAll(db, term, &matched);
    if (QTest::currentTestFailed()) return;
    if (titles >= 0) QCOMPARE(matched, titles);
    QVERIFY(ContainsMatch(db, "图书资料", "图书名称", QString()).sql.isEmpty());
}

// Inserting, lending, editing and deleting copies, committed or rolled back, leave the index
// answering as the scan does; on SQLite the index also passes its own check against the table.
void TestTextSearch::indexFollowsEveryChange()
{
    CurrentDb c(currentEngine());
    const Database &db = c.db();
    fill(db);
    const QStringList terms{"楼梦研", "hobbit", "魔戒再现", "托尔金", "978-7-02", "1234", "尔金著", "红"};
    // False, with the failure recorded, when the index no longer answers as the scan.
    auto check = [&](const char *step) {
        for (const QString &term : terms) {
            compareAll(db, term);
            if (QTest::currentTestFailed()) {
                qWarning("after %s", step);
                return false;
            }
        }
        if (!db.dialect().isSQLite()) return true;
        for (const QString &t : {QStringLiteral("图书资料"), QStringLiteral("期刊资料")}) {
            try {
                db.exec(QStringLiteral("insert into %1(%1, rank) values ('integrity-check', 1)").arg(SearchIndex::ftsTable(t)));
            } catch (const DbError &e) {
                qWarning("after %s: %s", step, qPrintable(e.message()));
                return false;
            }
        }
        return true;
    };
    const QString book = "图书资料";
    const qint64 hobbit = db.scalar("select min(ID) from 图书资料 where 图书名称='The Hobbit'").toLongLong();
    const qint64 dream = db.scalar("select min(ID) from 图书资料 where 图书名称='红楼梦研究'").toLongLong();

    {
        Transaction tx(db);
        insert(db, books(), "N1", {"魔戒再现", "托尔金著", "978-7-5327-1234-5", "9787532712345"});
        insert(db, periodicals(), "N2", {"魔戒再现 月刊", "托尔金", "1234-5678", "12345678"});
        tx.commit();
    }
    QVERIFY(check("inserting"));
    QCOMPARE(ids(db, book, ContainsMatch(db, book, "作者信息", "尔金著").sql, ContainsMatch(db, book, "作者信息", "尔金著").values).size(), 1);

    // Lending and returning change the status and the count of loans only.
    db.exec("update 图书资料 set 状态='借出', 借出次数=coalesce(借出次数,0)+1 where ID=?", {hobbit});
    QVERIFY(check("lending"));
    db.exec("update 图书资料 set 状态='在馆' where ID=?", {hobbit});

    {
        Transaction tx(db);
        db.exec("update 图书资料 set 图书名称=?, 作者信息=?, 标准ISBN=? where ID=?",
                {"The Hobbit, or There and Back Again", "托尔金", "978-7-02-999999-9", hobbit});
        db.exec("update 期刊资料 set 期刊名称=null, ISSN='99998888' where 期刊名称='红楼梦研究'");
        tx.commit();
    }
    QVERIFY(check("editing"));
    const TextMatch again = ContainsMatch(db, book, "图书名称", "Back Again");
    QCOMPARE(ids(db, book, again.sql, again.values), QList<qint64>{hobbit});

    {
        Transaction tx(db);
        db.exec("delete from 图书资料 where ID=?", {dream});
        insert(db, books(), "N3", {"红楼梦研究新编", "周汝昌", "978-7-02-000333-3", "9787020003333"});
        db.exec("update 图书资料 set 图书名称='改过的题名' where 图书编号='N1'");
        // Rolled back: the index keeps what the table keeps.
    }
    QVERIFY(check("a rolled back transaction"));

    {
        Transaction tx(db);
        db.exec("delete from 图书资料 where ID=?", {dream});
        db.exec("delete from 期刊资料 where 主编信息 like '%Tolkien%'");
        tx.commit();
    }
    QVERIFY(check("deleting"));
    const TextMatch gone = ContainsMatch(db, book, "图书名称", "楼梦研");
    QVERIFY(ids(db, book, gone.sql, gone.values).isEmpty());
}

// The upgrade indexes the copies a database already holds; an index left without its triggers
// is made again; without the index a search still answers, by scanning.
void TestTextSearch::upgradeIndexesExistingRows()
{
    TestDb t(currentEngine());
    const Database &db = t.db();
    BaseDatabase::createBaseTables(db);
    // The one-time ISBN rewrite has run on this library already.
    QFile file(t.folder() + "/set.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[KP]\nISFIRSTRUN=0\n[UPDATE]\nISBN=1\n");
    file.close();
    TIniIo ini;
    ini.setIniFilePath(file.fileName());
    db.exec("alter table 图书资料 add ISBN varchar(50)");
    db.exec("alter table 期刊资料 add ISSN varchar(50)");
    fill(db);

    QVERIFY(UpgradeSchema(db, ini) > 0);
    QVERIFY(SearchIndex::serves(db, "图书资料", "作者信息"));
    compareAll(db, "楼梦研");
    compareAll(db, "tolkien");
    QCOMPARE(SearchIndex::ensure(db), 0);

    if (db.dialect().isSQLite()) {
        db.exec("drop trigger " + SearchIndex::ftsTable("图书资料") + "_update");
        db.exec("update 图书资料 set 图书名称='无人索引的书名' where 图书名称='红楼梦'");
        QCOMPARE(SearchIndex::ensure(db), 1);
        compareAll(db, "无人索引");
        db.exec("update 图书资料 set 图书名称='又改了一次' where 图书名称='无人索引的书名'");
        compareAll(db, "又改了");
    }

    SearchIndex::drop(db);
    QVERIFY(!SearchIndex::serves(db, "图书资料", "图书名称"));
    const TextMatch m = ContainsMatch(db, "图书资料", "图书名称", "楼梦研");
    QCOMPARE(m.sql, ContainsScan(db, "图书名称", "楼梦研").sql);
    compareAll(db, "楼梦研");
}

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
