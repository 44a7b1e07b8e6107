// The book lookup against a local stand-in for the catalogue and the cover site: the requests
// sent byte for byte, the values read, and what happens when the server misbehaves.
#include "InternetCheck.h"
#include "LookupFixture.h"
#include "WebBookLookup.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using Find = CatalogueRequests::Find;

namespace {
// The GET targets in a fixed order: the catalogue and the cover site are asked side by side.
QList<QByteArray> sorted(QList<QByteArray> list)
{
    // Sorting both lists makes the comparison independent of which of the side-by-side requests
    // reached the server first.
    std::sort(list.begin(), list.end());
    return list;
}

// This filter tail ends every catalogue find-b request, so expected targets append it, and a
// change to any filter parameter breaks the byte-for-byte comparisons below.
const QByteArray kFilters = "&filter_code_1=WLN&filter_request_1=&filter_code_2=WYR&filter_request_2="
                            "&filter_code_3=WYR&filter_request_3=&filter_code_4=WFM&filter_request_4="
                            "&filter_code_5=WSL&filter_request_5=";
}

// Each slot builds its own LocalHttpServer and WebBookLookup, so no requests or signals carry over
// between tests; settingsFor points the lookup at that server.
class TestWebBookLookup : public QObject {
    Q_OBJECT
private slots:
    void fullRecordWithCover();
    void hitListThenChoice();
    void secondHitJumpsBackToList();
    void noHitAndPeriodical();
    void badAnswers_data();
    void badAnswers();
    void coverThatIsNoImage();
    void lateAnswerOfEarlierSearchIgnored();
    void unreachableCatalogue();
};

void TestWebBookLookup::fullRecordWithCover()
{
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    // The record comes a little later than the cover page, as it does from the real sites.
    server.serve("/F/", LookupFixture::served(QStringLiteral("book_record_cn.html"), server, 200));
    WebBookLookup lookup(LookupFixture::settingsFor(server));
    QSignalSpy read(&lookup, &WebBookLookup::recordRead);
    // The ISBN is sent with its hyphens as typed, both to the cover search and to the catalogue,
    // which gets find code ISB, a trailing + and base NLC01 when the last argument is false.
    lookup.start(Find::Isbn, QStringLiteral("978-7-02-000220-7"), false);
    QVERIFY(read.wait(5000));
    // recordRead carries the record as its first argument and the cover image as its second.
    const auto record = read.at(0).at(0).value<BookLookupRecord>();
    QCOMPARE(record.title, QStringLiteral("红楼梦"));
    QCOMPARE(record.publisher, QStringLiteral("人民文学出版社"));
    const QImage cover = read.at(0).at(1).value<QImage>();
    // A non-null image of the served cover's size shows the cover was both fetched and decoded,
    // not only requested.
    QCOMPARE(cover.size(), QSize(24, 30));
    QVERIFY(!lookup.running());
    // There are three requests: the cover search, the catalogue find, and the cover image whose
    // path was read from the cover search page.
    QCOMPARE(sorted(server.getTargets()),
             sorted(QList<QByteArray>{"/subject_search?search_text=978-7-02-000220-7&cat=1001",
                                "/F/?func=find-b&find_code=ISB&request=978-7-02-000220-7+&local_base=NLC01" + kFilters,
                                "/view/subject/l/public/s1234567.jpg"}));
}

void TestWebBookLookup::hitListThenChoice()
{
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    // The search answers with a hit list, and the session path SESS12345ABC from that list's links
    // serves the full record once a hit is chosen.
    server.serve("/F/", LookupFixture::served(QStringLiteral("book_hitlist.html"), server));
    server.serve("/F/SESS12345ABC", LookupFixture::served(QStringLiteral("book_record_cn.html"), server, 200));
    WebBookLookup lookup(LookupFixture::settingsFor(server));
    QSignalSpy list(&lookup, &WebBookLookup::hitList);
    QSignalSpy read(&lookup, &WebBookLookup::recordRead);
    lookup.start(Find::Title, QStringLiteral("红楼梦"), false);
    QVERIFY(list.wait(5000));
    const auto hits = list.at(0).at(0).value<QList<BookPages::Hit>>();
    QCOMPARE(hits.size(), 2);
    // The cover search by the typed title runs beside the catalogue search and may reach the
    // server after the hit list came back: wait for it before counting the choice's requests.
    QTRY_VERIFY_WITH_TIMEOUT(server.getTargets().contains("/subject_search?search_text=%E7%BA%A2%E6%A5%BC%E6%A2%A6&cat=1001"),
                             5000);
    // Clearing the recorded requests leaves only what choose() sends for the comparison below.
    server.requests.clear();
    // The second hit has an ISBN too short to search by: its cover is searched by its title.
    lookup.choose(hits.at(1));
    QVERIFY(read.wait(5000));
    // The choice reads entry 000002 of set 004512 in format 999 on the session path, and searches
    // the cover by that hit's title, sent as percent-encoded UTF-8.
    QCOMPARE(sorted(server.getTargets()),
             sorted(QList<QByteArray>{"/subject_search?search_text=%E7%BA%A2%E6%A5%BC%E6%A2%A6%E7%A0%94%E7%A9%B6&cat=1001",
                                "/F/SESS12345ABC?func=full-set-set&set_number=004512&set_entry=000002&format=999",
                                "/view/subject/l/public/s1234567.jpg"}));
    // The ISBN comes from the full record read after the choice, not from the too-short one in the
    // hit list.
    QCOMPARE(read.at(0).at(0).value<BookLookupRecord>().isbn, QStringLiteral("978-7-02-000220-7"));
}

void TestWebBookLookup::secondHitJumpsBackToList()
{
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    QByteArray record = LookupFixture::page(QStringLiteral("book_record_cn.html"), server);
    // Making the record entry 2 of its set instead of entry 1 makes the lookup ask for the list
    // again with func=short-jump instead of reporting the record.
    record.replace("set_entry=000001", "set_entry=000002");
    server.serve("/F/", LocalHttpServer::html(record));
    server.serve("/F/SESS12345ABC", LookupFixture::served(QStringLiteral("book_hitlist.html"), server));
    WebBookLookup lookup(LookupFixture::settingsFor(server));
    QSignalSpy list(&lookup, &WebBookLookup::hitList);
    QSignalSpy read(&lookup, &WebBookLookup::recordRead);
    lookup.start(Find::Isbn, QStringLiteral("9787020002207"), false);
    QVERIFY(list.wait(5000));
    QVERIFY(server.getTargets().contains("/F/SESS12345ABC?func=short-jump&jump=1"));
    QCOMPARE(read.size(), 0);

    // After a choice the same page is read, not answered with the list again.
    lookup.choose(list.at(0).at(0).value<QList<BookPages::Hit>>().at(0));
    // From here the session path answers with the record itself, so reading it must end in
    // recordRead rather than in a second hitList.
    server.serve("/F/SESS12345ABC", LocalHttpServer::html(record, 100));
    QVERIFY(read.wait(5000));
    QCOMPARE(list.size(), 1);
}

void TestWebBookLookup::noHitAndPeriodical()
{
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    server.serve("/F/", LookupFixture::served(QStringLiteral("book_nohit.html"), server));
    WebBookLookup lookup(LookupFixture::settingsFor(server));
    QSignalSpy none(&lookup, &WebBookLookup::noHit);
    QSignalSpy notBook(&lookup, &WebBookLookup::notABook);
    QSignalSpy read(&lookup, &WebBookLookup::recordRead);
    // With true as the last argument the request goes to base NLC09 instead of NLC01, and a title
    // search uses find code WTP.
    lookup.start(Find::Title, QStringLiteral("不存在的书"), true);
    QVERIFY(none.wait(5000));
    QVERIFY(server.getTargets().contains("/F/?func=find-b&find_code=WTP&request=%E4%B8%8D%E5%AD%98%E5%9C%A8%E7%9A%84%E4%B9%A6+&local_base=NLC09" + kFilters));

    // The same lookup object is started again after its first search ended with noHit.
    server.serve("/F/", LookupFixture::served(QStringLiteral("book_record_issn.html"), server));
    lookup.start(Find::Isbn, QStringLiteral("1000-1234"), false);
    // A record page carrying an ISSN ends in notABook, and no record is reported.
    QVERIFY(notBook.wait(5000));
    QCOMPARE(read.size(), 0);
}

void TestWebBookLookup::badAnswers_data()
{
    QTest::addColumn<int>("mode");   // 0 hang, 1 cut, 2 huge, 3 server error, 4 not a catalogue page
    QTest::newRow("server hangs") << 0;
    QTest::newRow("answer cut in half") << 1;
    QTest::newRow("huge page") << 2;
    QTest::newRow("server error") << 3;
    QTest::newRow("page not as expected") << 4;
}

void TestWebBookLookup::badAnswers()
{
    QFETCH(int, mode);
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    LocalHttpServer::Response r = LookupFixture::served(QStringLiteral("book_record_cn.html"), server);
    if (mode == 0) r.mode = LocalHttpServer::Response::Mode::Hang;
    if (mode == 1) r.mode = LocalHttpServer::Response::Mode::Cut;
    // The huge page is over six megabytes of filler wrapped in minimal HTML, and it must still end
    // in failed.
    if (mode == 2) r.body = "<html><body>" + QByteArray(6 * 1024 * 1024, 'x') + "</body></html>";
    if (mode == 3) r.status = 500;
    if (mode == 4) r.body = "<html><body><h1>系统维护中</h1></body></html>";
    server.serve("/F/", r);
    WebBookLookup lookup(LookupFixture::settingsFor(server));
    // With a 700 ms time-out, the hanging server of mode 0 ends in failed well inside the 5000 ms
    // wait.
    lookup.setTimeoutMs(700);
    QSignalSpy failed(&lookup, &WebBookLookup::failed);
    QSignalSpy read(&lookup, &WebBookLookup::recordRead);
    lookup.start(Find::Isbn, QStringLiteral("9787020002207"), false);
    QVERIFY(failed.wait(5000));
    // Each of the five cases must carry a non-empty message, not just fail silently.
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    QCOMPARE(read.size(), 0);
    QVERIFY(!lookup.running());
}

void TestWebBookLookup::coverThatIsNoImage()
{
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    LocalHttpServer::Response notImage;
    // The content type claims JPEG while the body is HTML, so the cover cannot be decoded.
    notImage.contentType = "image/jpeg";
    notImage.body = "<html>this is no picture</html>";
    server.serve("/view/subject/l/public/s1234567.jpg", notImage);
    server.serve("/F/", LookupFixture::served(QStringLiteral("book_record_cn.html"), server, 200));
    WebBookLookup lookup(LookupFixture::settingsFor(server));
    QSignalSpy read(&lookup, &WebBookLookup::recordRead);
    QSignalSpy failed(&lookup, &WebBookLookup::failed);
    lookup.start(Find::Isbn, QStringLiteral("9787020002207"), false);
    QVERIFY(read.wait(5000));
    // A cover that will not decode leaves the image null but still delivers the record, and failed
    // is not emitted.
    QVERIFY(read.at(0).at(1).value<QImage>().isNull());
    QCOMPARE(failed.size(), 0);
}

void TestWebBookLookup::lateAnswerOfEarlierSearchIgnored()
{
    LocalHttpServer server;
    LookupFixture::serveBasics(server);
    const QByteArray record = LookupFixture::page(QStringLiteral("book_record_cn.html"), server);
    const QByteArray nohit = LookupFixture::page(QStringLiteral("book_nohit.html"), server);
    server.setHandler([&](const LocalHttpServer::Request &r) {
        LocalHttpServer::Response resp;
        resp.status = 0;
        // The FIRST search gets the slower answer (400 against 50), so its record arrives after
        // the SECOND search has already ended with noHit.
        if (r.path == "/F/" && r.query.contains("request=FIRST")) resp = LocalHttpServer::html(record, 400);
        if (r.path == "/F/" && r.query.contains("request=SECOND")) resp = LocalHttpServer::html(nohit, 50);
        return resp;
    });
    WebBookLookup lookup(LookupFixture::settingsFor(server));
    QSignalSpy read(&lookup, &WebBookLookup::recordRead);
    QSignalSpy none(&lookup, &WebBookLookup::noHit);
    lookup.start(Find::Isbn, QStringLiteral("FIRST"), false);
    // Two targets mean both the cover search and the catalogue request of FIRST have reached the
    // server before SECOND starts.
    QTRY_VERIFY_WITH_TIMEOUT(server.getTargets().size() >= 2, 5000);   // the first search is on its way
    lookup.start(Find::Isbn, QStringLiteral("SECOND"), false);
    QVERIFY(none.wait(5000));
    // Waiting 700 ms outlasts the 400 given to the first answer, so a late recordRead from the
    // superseded search would be caught.
    QTest::qWait(700);
    QCOMPARE(read.size(), 0);
    QCOMPARE(none.size(), 1);
}

void TestWebBookLookup::unreachableCatalogue()
{
    quint16 closedPort = 0;
    {
        // Listening on port 0 lets the system pick a free port, and destroying the probe at the
        // end of the block leaves that port with no listener.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    LookupSettings s;
    // Both the catalogue and the cover search point at the closed port, so every request is
    // refused.
    s.catalogueBase = QStringLiteral("http://127.0.0.1:%1/F").arg(closedPort);
    s.coverSearchPage = QStringLiteral("http://127.0.0.1:%1/subject_search").arg(closedPort);
    WebBookLookup lookup(s);
    lookup.setTimeoutMs(1000);
    QSignalSpy unreachable(&lookup, &WebBookLookup::unreachable);
    lookup.start(Find::Isbn, QStringLiteral("9787020002207"), false);
    QVERIFY(unreachable.wait(5000));
    // A host on this machine is never "offline", only unreachable.
    QCOMPARE(unreachable.at(0).at(0).toInt(), int(InternetCheck::Unreachable));
    // isLocalHost accepts the localhost name and the IPv6 loopback, and rejects any other host.
    QVERIFY(InternetCheck::isLocalHost(QUrl(QStringLiteral("http://localhost:8080/F"))));
    QVERIFY(InternetCheck::isLocalHost(QUrl(QStringLiteral("http://[::1]/F"))));
    QVERIFY(!InternetCheck::isLocalHost(QUrl(QStringLiteral("http://opac.example.org/F"))));
}

QTEST_GUILESS_MAIN(TestWebBookLookup)
#include "tst_webbooklookup.moc"
