// The periodical lookup on both engines against a local stand-in for the catalogue: answers
// from the reference table Magazine, the walk through the labelled records, what is stored.
#include "CurrentDb.h"
#include "LookupFixture.h"
#include "MagazineReference.h"
#include "WebMagazineLookup.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// This is the only search request expected for ISSN 1000-1234: find code ISS, base NLC01, and the
// same filter tail as the book searches.
const QByteArray kSearch = "/F/?func=find-b&find_code=ISS&request=1000-1234+&local_base=NLC01"
                           "&filter_code_1=WLN&filter_request_1=&filter_code_2=WYR&filter_request_2="
                           "&filter_code_3=WYR&filter_request_3=&filter_code_4=WFM&filter_request_4="
                           "&filter_code_5=WSL&filter_request_5=";

// Record page n of a result of total hits, each with a title of its own.
QByteArray recordPage(int n, int total)
{
    // Builds a page saying record n of total, with ISSN 3000-0001, the title 期刊n and a next link
    // whose set_entry is n+1; for example, recordPage(1, 25) links to /F/S-1 with set_entry=2.
    QByteArray b = "<html><body><p>第 " + QByteArray::number(n) + " 条记录(共 " + QByteArray::number(total)
                   + " 条)</p><table>"
                     "<tr><td>ISSN/价格</td><td>3000-0001 : CNY8.00</td></tr>"
                     "<tr><td>题名责任者项</td><td>期刊" + QByteArray::number(n) + " / 编委会</td></tr>"
                     "</table><p><a href=\"/F/S-1?func=full-set-set&amp;set_number=000001&amp;set_entry="
                   + QByteArray::number(n + 1) + "&amp;format=001\">下一条记录 &gt;</a></p></body></html>";
    return b;
}

// Counts the Magazine rows matching a SQL condition pasted into the query as text; the default 1=1
// counts every row.
int count(Database &db, const QString &where = QStringLiteral("1=1"))
{
    return db.scalar(QStringLiteral("select count(*) from Magazine where ") + where).toInt();
}

} // namespace

// Rows come from addEngineRows, so each test runs once per database engine, and init() calls
// SKIP_UNLESS_ENGINE before each test.
class TestWebMagazineLookup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void knownIssnAsksNoOne();
    void walkStoresEveryHit();
    void singleHitFillsTheEditor();
    void singleHitWithoutTitleRetriedOnce();
    void atMostTwentyHits();
    void failedInsertReported();
};

void TestWebMagazineLookup::knownIssnAsksNoOne()
{
    CurrentDb c(currentEngine());
    // The row holds both the hyphenated and the plain ISSN, and its price is given as the number
    // 12.
    c.db().exec(QStringLiteral("insert into Magazine (期刊名称,标准ISSN,ISSN,定价) values (?,?,?,?)"),
                {QStringLiteral("图书馆论坛"), QStringLiteral("1000-1234"), QStringLiteral("10001234"), 12});
    LocalHttpServer server;
    WebMagazineLookup lookup(c.db(), LookupFixture::settingsFor(server));
    QSignalSpy chooser(&lookup, &WebMagazineLookup::chooseFromReference);
    // Searching by the plain form 10001234 finds the stored row, so the chooser opens with that
    // text and the server gets no request.
    lookup.start(QStringLiteral("10001234"));
    QVERIFY(chooser.wait(3000));
    QCOMPARE(chooser.at(0).at(0).toString(), QStringLiteral("10001234"));
    QCOMPARE(server.requests.size(), 0);
    // The stored number 12 reads back as the string 12.00.
    QCOMPARE(MagazineReference(c.db()).rows(QStringLiteral("10001234")).at(0).price, QStringLiteral("12.00"));
}

void TestWebMagazineLookup::walkStoresEveryHit()
{
    CurrentDb c(currentEngine());
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    // The result page leads to record pages on two session paths, one for each hit.
    server.serve("/F/", LookupFixture::served(QStringLiteral("mag_result.html"), server));
    server.serve("/F/SESS777-002", LookupFixture::served(QStringLiteral("mag_record_1of2.html"), server));
    server.serve("/F/SESS777-003", LookupFixture::served(QStringLiteral("mag_record_2of2.html"), server));
    WebMagazineLookup lookup(c.db(), LookupFixture::settingsFor(server));
    QSignalSpy chooser(&lookup, &WebMagazineLookup::chooseFromReference);
    QSignalSpy read(&lookup, &WebMagazineLookup::recordRead);
    lookup.start(QStringLiteral("1000-1234"));
    QVERIFY(chooser.wait(5000));
    // With two hits nothing is put into the editor: both are stored and offered through the
    // chooser.
    QCOMPARE(read.size(), 0);
    // An exact, unsorted comparison: the search comes first, then the record pages in entry order,
    // one after the other.
    QCOMPARE(server.getTargets(),
             (QList<QByteArray>{kSearch, "/F/SESS777-002?func=full-set-set&set_number=000888&set_entry=000001&format=001",
                                "/F/SESS777-003?func=full-set-set&set_number=000888&set_entry=000002&format=001"}));
    const QList<MagazineLookupRecord> rows = MagazineReference(c.db()).rows(QStringLiteral("1000-1234"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].title, QStringLiteral("图书馆论坛"));
    QCOMPARE(rows[0].price, QStringLiteral("12.00"));
    QCOMPARE(rows[0].editors, QStringLiteral("张三/O’Brien"));
    QCOMPARE(rows[0].frequency, QStringLiteral("双月刊"));
    // No price on the page: stored as 0. An apostrophe in the title is replaced.
    QCOMPARE(rows[1].title, QStringLiteral("Library’s_Tribune"));
    QCOMPARE(rows[1].price, QStringLiteral("0.00"));
    // Both rows are stored under the ISSN without its hyphen.
    QCOMPARE(count(c.db(), QStringLiteral("ISSN='10001234'")), 2);

    // The same search again is answered from the table.
    server.requests.clear();
    // Repeating the search is now answered from the rows stored above.
    lookup.start(QStringLiteral("1000-1234"));
    QVERIFY(chooser.wait(3000));
    QCOMPARE(server.requests.size(), 0);
}

void TestWebMagazineLookup::singleHitFillsTheEditor()
{
    CurrentDb c(currentEngine());
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    server.serve("/F/", LookupFixture::served(QStringLiteral("mag_result.html"), server));
    server.serve("/F/SESS777-002", LookupFixture::served(QStringLiteral("mag_record_1of1.html"), server));
    WebMagazineLookup lookup(c.db(), LookupFixture::settingsFor(server));
    QSignalSpy read(&lookup, &WebMagazineLookup::recordRead);
    lookup.start(QStringLiteral("1000-1234"));
    QVERIFY(read.wait(5000));
    const auto r = read.at(0).at(0).value<MagazineLookupRecord>();
    QCOMPARE(r.title, QStringLiteral("图书馆论坛"));
    QCOMPARE(r.issn, QStringLiteral("1000-1234"));
    QCOMPARE(count(c.db()), 1);
}

void TestWebMagazineLookup::singleHitWithoutTitleRetriedOnce()
{
    CurrentDb c(currentEngine());
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    server.serve("/F/", LookupFixture::served(QStringLiteral("mag_result.html"), server));
    server.serve("/F/SESS777-002", LookupFixture::served(QStringLiteral("mag_record_notitle.html"), server));
    WebMagazineLookup lookup(c.db(), LookupFixture::settingsFor(server));
    QSignalSpy none(&lookup, &WebMagazineLookup::noHit);
    QSignalSpy read(&lookup, &WebMagazineLookup::recordRead);
    lookup.start(QStringLiteral("1000-1234"));
    QVERIFY(none.wait(5000));
    // The extra wait lets any third search request arrive before the requests are counted.
    QTest::qWait(200);
    // The search is sent exactly twice: once, then one retry after the single hit came back
    // without a title.
    QCOMPARE(server.getTargets().count(kSearch), 2);
    QCOMPARE(read.size(), 0);
    QCOMPARE(none.size(), 1);
    QCOMPARE(count(c.db()), 0);
}

void TestWebMagazineLookup::atMostTwentyHits()
{
    CurrentDb c(currentEngine());
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    server.serve("/F/", LookupFixture::served(QStringLiteral("mag_result.html"), server));
    // Record pages are built on request: the first session path gives record 1 of 25, and each
    // next link on /F/S-1 gives the record its set_entry names.
    server.setHandler([](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response resp;
        resp.status = 0;
        if (r.path == "/F/SESS777-002") resp = LocalHttpServer::html(recordPage(1, 25));
        if (r.path == "/F/S-1") {
            // Takes the text after the 10 characters of set_entry= up to the next &; for example,
            // set_entry=7&format=001 gives 7.
            const int n = r.query.mid(r.query.indexOf("set_entry=") + 10).split('&').first().toInt();
            resp = LocalHttpServer::html(recordPage(n, 25));
        }
        return resp;
    });
    WebMagazineLookup lookup(c.db(), LookupFixture::settingsFor(server));
    QSignalSpy chooser(&lookup, &WebMagazineLookup::chooseFromReference);
    lookup.start(QStringLiteral("3000-0001"));
    QVERIFY(chooser.wait(10000));
    // There are 25 hits but only 20 rows: the walk stops after the twentieth record.
    QCOMPARE(count(c.db()), 20);
    // One search plus 20 record pages, so the twentieth page's next link is never followed.
    QCOMPARE(server.getTargets().size(), 1 + 20);
}

void TestWebMagazineLookup::failedInsertReported()
{
    CurrentDb c(currentEngine());
    // A reference table the insert cannot write into (a column gone): lookups, not stores.
    c.db().exec(QStringLiteral("alter table Magazine drop column 语种"));
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    server.serve("/F/", LookupFixture::served(QStringLiteral("mag_result.html"), server));
    server.serve("/F/SESS777-002", LookupFixture::served(QStringLiteral("mag_record_1of1.html"), server));
    WebMagazineLookup lookup(c.db(), LookupFixture::settingsFor(server));
    QSignalSpy failedStore(&lookup, &WebMagazineLookup::storeFailed);
    QSignalSpy read(&lookup, &WebMagazineLookup::recordRead);
    lookup.start(QStringLiteral("1000-1234"));
    // The single hit still reaches the editor even though storing it failed.
    QVERIFY(read.wait(5000));
    QCOMPARE(failedStore.size(), 1);
    QCOMPARE(failedStore.at(0).at(0).toInt(), 1);
    QVERIFY(!failedStore.at(0).at(1).toString().isEmpty());
    QCOMPARE(count(c.db()), 0);

    MagazineLookupRecord r;
    r.title = QStringLiteral("x");
    // A direct store into the same table also reports Failed.
    QCOMPARE(MagazineReference(c.db()).store(r).stored, MagazineReference::Stored::Failed);
}

QTEST_MAIN(TestWebMagazineLookup)
#include "tst_webmagazinelookup.moc"
