// Writing extracted MARC rows into the catalogue, on both engines: the values the editors write,
// numbers and call numbers, rows that fail alone, and periodicals.
#include "../catalogue/CatalogueFixture.h"
#include "CatalogueRules.h"
#include "MarcImporter.h"
#include "RefuseTitle.h"
#include "Money.h"
#include "SearchIndex.h"
#include "SecondWorkstation.h"
#include "SqlDate.h"
#include "TextSearch.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <optional>

using namespace CatalogueFixture;

namespace {

// Fourteen values in the book extraction's column order. The summary holds a quote and SQL text
// that must be stored unchanged.
QStringList bookRow(const QString &title, const QString &isbn, const QString &cls, const QString &price)
{
    return {title, isbn, cls, QStringLiteral("中国小说"), QStringLiteral("曹雪芹著"), price, QStringLiteral("人民文学出版社"),
            QStringLiteral("北京"), QStringLiteral("2008"), QStringLiteral("356页"), QStringLiteral("21cm"),
            QStringLiteral("chi"), QStringLiteral("光盘1张"), QStringLiteral("简介'; drop table 图书资料; --")};
}

QStringList magazineRow(const QString &title, const QString &published)
{
    // The class is padded with spaces, which are expected to be trimmed off when stored.
    return {title, QStringLiteral("1000-0135"), QStringLiteral("半月刊"), QStringLiteral(" Z62 "), QStringLiteral("综合"),
            QStringLiteral("读者杂志社编"), QStringLiteral("15.00"), QStringLiteral("读者出版集团"), QStringLiteral("兰州"),
            published, QStringLiteral("16开"), QStringLiteral("chi"), QStringLiteral("赠刊1册")};
}

} // namespace

class TestMarcImporter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }
    void booksGetTheEditorsValues();
    void failingRowsAreRolledBackAlone();
    void numbersPassOverTakenOnes();
    void callNumbersFollowOtherWorkstations();
    void importedRowsAreFoundByFragment();
    void periodicals();
};

void TestMarcImporter::booksGetTheEditorsValues()
{
    Fixture f;
    f.book(QStringLiteral("00009"), QStringLiteral("旧书"), QStringLiteral("I242"), QString(), 4);
    // The last argument sets the number width: 5 gives "00010" here, 4 gives "0001", 1 gives "6",
    // and 6 gives "000001".
    MarcImporter importer(f.db(), f.clock, f.sink, MarcKind::Book, 5);
    // The first two rows are the same book. The third has no ISBN and no class, and its price is
    // not a plain number.
    const MarcImporter::BatchResult r = importer.importBatch({
        bookRow(QStringLiteral("红楼梦"), QStringLiteral("7-111-07663-3"), QStringLiteral("I242"), QStringLiteral("59.70")),
        bookRow(QStringLiteral("红楼梦"), QStringLiteral("7-111-07663-3"), QStringLiteral("I242"), QStringLiteral("59.70")),
        bookRow(QStringLiteral("O'Brien \"诗\"选"), QString(), QString(), QStringLiteral("25.00元")),
    });
    QCOMPARE(r.imported, 3);
    QVERIFY(r.failures.isEmpty());
    // Numbering continues from the seeded 00009.
    QCOMPARE(r.numbers, (QStringList{QStringLiteral("00010"), QStringLiteral("00011"), QStringLiteral("00012")}));
    // A batch with no failures logs no message.
    QVERIFY(f.sink.log.isEmpty());

    QSqlQuery q = f.db().run(QStringLiteral("select 状态,借出次数,图书编号,标准ISBN,ISBN,种次号,索书号,定价,入库时间,批次,"
                                            "图书名称,内容简介,配送物品 from 图书资料 where 图书编号<>'00009' order by ID"));
    struct Want { QString number; int seq; QString call; QString price; };
    // The seeded I242 book holds 种次号 4, so the next I242 book gets 5, and the repeated book shares
    // that 5. A row with no class gets 0 and no call number. "25.00元" is stored as 0.00.
    const Want want[] = {{QStringLiteral("00010"), 5, QStringLiteral("I242/5"), QStringLiteral("59.70")},
                         {QStringLiteral("00011"), 5, QStringLiteral("I242/5"), QStringLiteral("59.70")},   // same book
                         {QStringLiteral("00012"), 0, QString(), QStringLiteral("0.00")}};                  // not a number
    for (const Want &w : want) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("在馆"));
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toString(), w.number);
        QCOMPARE(q.value(5).toInt(), w.seq);
        QCOMPARE(q.value(6).toString(), w.call);
        QCOMPARE(Money::fromDb(q.value(7)).toPlain(), w.price);
        // The entry date comes from the fixture clock, and the batch is that date's year and
        // month.
        QCOMPARE(SqlDate::toDate(q.value(8)), QDate(2024, 6, 15));
        QCOMPARE(q.value(9).toString(), QStringLiteral("202406"));
    }
    QSqlQuery first = f.db().run(QStringLiteral("select 标准ISBN,ISBN,内容简介 from 图书资料 where 图书编号='00010'"));
    QVERIFY(first.next());
    QCOMPARE(first.value(0).toString(), QStringLiteral("7-111-07663-3"));
    // The 13-digit ISBN column is derived from the 10-digit 标准ISBN.
    QCOMPARE(first.value(1).toString(), QStringLiteral("9787111076636"));
    QCOMPARE(first.value(2).toString(), QStringLiteral("简介'; drop table 图书资料; --"));
    QCOMPARE(f.db().scalar(QStringLiteral("select 图书名称 from 图书资料 where 图书编号='00012'")).toString(),
             QStringLiteral("O'Brien \"诗\"选"));
}

void TestMarcImporter::failingRowsAreRolledBackAlone()
{
    // A statement that failed inside the batch is freed once the batch ends, not left prepared
    // on the server with a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
    Fixture f;
    // Makes the database refuse this one title when it is inserted.
    refuseTitle(f.db(), QStringLiteral("坏书"));
    MarcImporter importer(f.db(), f.clock, f.sink, MarcKind::Book, 4);
    const QString cls = QStringLiteral("K20");
    const MarcImporter::BatchResult r = importer.importBatch({
        bookRow(QStringLiteral("甲"), QString(), cls, QStringLiteral("1")),
        bookRow(QStringLiteral("坏书"), QString(), cls, QStringLiteral("1")),        // refused by the database
        bookRow(QString(), QString(), cls, QStringLiteral("1")),                   // no title
        bookRow(QString(226, QChar(0x4E66)), QString(), cls, QStringLiteral("1")), // too long
        bookRow(QStringLiteral("乙"), QString(), cls, QStringLiteral("1")),
    });
    // Failure rows are 0-based positions in the batch. The empty title and the 226-character title
    // are rejected with reasons, and the too-long reason names the 225 limit.
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.failures.size(), 3);
    QCOMPARE(r.failures.at(0).row, 1);
    QVERIFY2(r.failures.at(0).reason.contains(QStringLiteral("refused by trigger")), qPrintable(r.failures.at(0).reason));
    QCOMPARE(r.failures.at(1).row, 2);
    QCOMPARE(r.failures.at(1).reason, QStringLiteral("图书名称不能为空值！"));
    QCOMPARE(r.failures.at(2).row, 3);
    QVERIFY(r.failures.at(2).reason.contains(QStringLiteral("225")));
    QVERIFY(!r.stopped);
    // The rows around the failures are committed, with numbers and call numbers unbroken.
    QCOMPARE(f.books(), 2);
    // The failed rows consume neither a number nor a 种次号: 乙 follows 甲 with 0002 and K20/2.
    QCOMPARE(r.numbers, (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    QCOMPARE(f.db().scalar(QStringLiteral("select 索书号 from 图书资料 where 图书名称='乙'")).toString(), QStringLiteral("K20/2"));
}

void TestMarcImporter::numbersPassOverTakenOnes()
{
    Fixture f;
    // 5 is added after 7, so numbering starts from 5. It yields 6, then skips the taken 7 and
    // gives 8.
    f.book(QStringLiteral("7"), QStringLiteral("早先手工编号"), QString(), QString(), 0);
    f.book(QStringLiteral("5"), QStringLiteral("最新"), QString(), QString(), 0);
    MarcImporter importer(f.db(), f.clock, f.sink, MarcKind::Book, 1);
    const MarcImporter::BatchResult r = importer.importBatch(
        {bookRow(QStringLiteral("一"), QString(), QString(), QString()), bookRow(QStringLiteral("二"), QString(), QString(), QString())});
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.numbers, (QStringList{QStringLiteral("6"), QStringLiteral("8")}));
}

// Call numbers are counted on in memory within a batch; they must still follow what another
// workstation wrote while the batch waited for the save lock, and what earlier batches wrote.
void TestMarcImporter::callNumbersFollowOtherWorkstations()
{
    Fixture f;
    const QString cls = QStringLiteral("K1");
    f.book(QStringLiteral("0001"), QStringLiteral("旧书"), cls, QString(), 3);
    // An optional lets the transaction be committed and destroyed, releasing the save lock, before
    // the other workstation's result is collected.
    std::optional<Transaction> held(std::in_place, f.db());
    CatalogueRules::lockForSave(f.db(), CatalogueRules::BookSaveKey);
    // 0002 with 种次号 7 is written inside the held lock, so it is visible only once the commit
    // happens.
    f.book(QStringLiteral("0002"), QStringLiteral("另一本"), cls, QString(), 7);

    // The import runs through a second Database with its own sink and clock, and must block on the
    // save lock until the commit.
    auto other = atSecondWorkstation(f.current.test(), [cls](Database &db) {
        ScriptedMessageSink sink;
        FixedClock clock{QDateTime(QDate(2024, 6, 15), QTime(9, 0))};
        MarcImporter importer(db, clock, sink, MarcKind::Book, 4);
        return importer.importBatch({bookRow(QStringLiteral("新书"), QStringLiteral("7-5327-1"), cls, QStringLiteral("1")),
                                     bookRow(QStringLiteral("新书"), QStringLiteral("7-5327-1"), cls, QStringLiteral("1")),
                                     bookRow(QStringLiteral("又一本"), QString(), cls, QStringLiteral("1"))});
    });
    QVERIFY(other->stillWaiting());
    held->commit();
    held.reset();
    const MarcImporter::BatchResult r = other->get();
    QCOMPARE(r.imported, 3);
    // The other workstation numbers from 0003 and takes 种次号 from the committed 7. Its same-book
    // pair shares 8, and 又一本 gets 9.
    QCOMPARE(r.numbers, (QStringList{QStringLiteral("0003"), QStringLiteral("0004"), QStringLiteral("0005")}));

    MarcImporter importer(f.db(), f.clock, f.sink, MarcKind::Book, 4);
    // 新书 is already catalogued at 8, so it gets 8 again. " K1 " is trimmed to K1 and continues
    // after the earlier batch's 9 with 10.
    QCOMPARE(importer.importBatch({bookRow(QStringLiteral("新书"), QStringLiteral("7-5327-1"), cls, QStringLiteral("1")),
                                   bookRow(QStringLiteral("第三本"), QString(), QStringLiteral(" K1 "), QStringLiteral("1"))})
                 .imported,
             2);
    QSqlQuery q = f.db().run(QStringLiteral("select 图书编号,种次号,索书号 from 图书资料 where 图书编号>'0002' order by 图书编号"));
    const QStringList want = {QStringLiteral("0003 8 K1/8"), QStringLiteral("0004 8 K1/8"), QStringLiteral("0005 9 K1/9"),
                              QStringLiteral("0006 8 K1/8"), QStringLiteral("0007 10 K1/10")};
    QStringList got;
    while (q.next()) got << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    QCOMPARE(got, want);
}

// The fragment search of the catalogue browser finds imported rows through its index, and a row
// rolled back alone leaves nothing behind in that index.
void TestMarcImporter::importedRowsAreFoundByFragment()
{
    Fixture f;
    // Fragment matching through the index is only checked where SearchIndex reports an index
    // serving this column.
    if (!SearchIndex::serves(f.db(), QStringLiteral("图书资料"), QStringLiteral("图书名称")))
        QSKIP("this database has no trigram index");
    refuseTitle(f.db(), QStringLiteral("被拒绝的第二种"));
    MarcImporter importer(f.db(), f.clock, f.sink, MarcKind::Book, 4);
    const MarcImporter::BatchResult r = importer.importBatch({
        bookRow(QStringLiteral("馆藏图书第1种"), QStringLiteral("978-7-5327-0001-1"), QStringLiteral("I247"), QStringLiteral("1")),
        bookRow(QStringLiteral("被拒绝的第二种"), QString(), QStringLiteral("I247"), QStringLiteral("1")),
        bookRow(QStringLiteral("馆藏图书第12种"), QString(), QStringLiteral("I247"), QStringLiteral("1")),
    });
    QCOMPARE(r.imported, 2);

    auto found = [&](const QString &column, const QString &term) {
        const TextMatch m = ContainsMatch(f.db(), QStringLiteral("图书资料"), column, term);
        // ContainsMatch supplies both the WHERE fragment and its bound values.
        QSqlQuery q = f.db().run(QStringLiteral("select 图书名称 from 图书资料 where %1 order by 图书名称").arg(m.sql), m.values);
        QStringList titles;
        while (q.next()) titles << q.value(0).toString();
        return titles;
    };
    // "图书第1" matches both 第1种 and 第12种. The refused title matches nothing, so its rollback left no
    // index entry behind.
    QCOMPARE(found(QStringLiteral("图书名称"), QStringLiteral("图书第1")),
             (QStringList{QStringLiteral("馆藏图书第12种"), QStringLiteral("馆藏图书第1种")}));
    QCOMPARE(found(QStringLiteral("图书名称"), QStringLiteral("第二种")), QStringList());
    QCOMPARE(found(QStringLiteral("作者信息"), QStringLiteral("曹雪芹")).size(), 2);
    QCOMPARE(found(QStringLiteral("标准ISBN"), QStringLiteral("5327-0001")), (QStringList{QStringLiteral("馆藏图书第1种")}));
}

void TestMarcImporter::periodicals()
{
    Fixture f;
    // Width 6 gives the first periodical number 000001.
    MarcImporter importer(f.db(), f.clock, f.sink, MarcKind::Magazine, 6);
    const MarcImporter::BatchResult r = importer.importBatch(
        {magazineRow(QStringLiteral("读者"), QStringLiteral("2024-03-01")), magazineRow(QStringLiteral("知音"), QStringLiteral("2008.5"))});
    QCOMPARE(r.imported, 2);
    QSqlQuery q = f.db().run(QStringLiteral("select 期刊编号,标准ISBN,ISSN,刊期类别,分类号,定价,出版日期,配送物品,备注信息,"
                                            "状态,借出次数,入库时间 from 期刊资料 order by ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("000001"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("1000-0135"));
    // ISSN is stored without its hyphen, and the padded class " Z62 " is stored trimmed.
    QCOMPARE(q.value(2).toString(), QStringLiteral("10000135"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("半月刊"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("Z62"));
    QCOMPARE(Money::fromDb(q.value(5)).toPlain(), QStringLiteral("15.00"));
    QCOMPARE(SqlDate::toDate(q.value(6)), QDate(2024, 3, 1));
    QCOMPARE(q.value(7).toString(), QStringLiteral("赠刊1册"));
    QVERIFY(q.value(8).toString().isEmpty());
    QCOMPARE(q.value(9).toString(), QStringLiteral("在馆"));
    QCOMPARE(q.value(10).toInt(), 0);
    QCOMPARE(SqlDate::toDate(q.value(11)), QDate(2024, 6, 15));
    QVERIFY(q.next());
    // A date that does not parse is stored as null, and the original text is moved into 备注信息.
    QVERIFY(q.value(6).isNull());                                    // "2008.5" is no date
    QCOMPARE(q.value(8).toString(), QStringLiteral("出版时间：2008.5"));   // kept, not lost
}

QTEST_MAIN(TestMarcImporter)
#include "tst_marcimporter.moc"
