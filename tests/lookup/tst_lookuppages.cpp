// Requests to the web catalogue and the cover site, and the reading of their pages, without
// network: the addresses are compared byte for byte, the pages are the hand-written ones beside
// this file.
#include "BookPages.h"
#include "CatalogueRequests.h"
#include "LookupSettings.h"
#include "MagazinePages.h"
#include "TIniIo.h"
#include "WebPage.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Hosts that are never contacted: the tests compare built addresses and read pages from files, so
// nothing is sent.
const QString kBase = QStringLiteral("http://opac.test/F");
const QString kImages = QStringLiteral("https://img.test/view/subject/l/public");

// Unlike LookupFixture::page, this turns the placeholders into fixed hosts, {{HOST}} into
// opac.test:80 and {{IMG}} into img.test. The pages' links then point at kBase's host and at the
// image host that coverAddress is given.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(LOOKUP_PAGES "/") + name);
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    QByteArray b = f.readAll();
    b.replace("{{HOST}}", "opac.test:80");
    b.replace("{{IMG}}", "img.test");
    return b;
}

// Relative links in the pages resolve against kBase with a trailing slash, that is, under /F/.
WebPage page(const QString &name) { return WebPage::read(fixture(name), QUrl(kBase + QStringLiteral("/"))); }

} // namespace

class TestLookupPages : public QObject {
    Q_OBJECT
private slots:
    void searchTextEncoding_data();
    void searchTextEncoding();
    void requestsAsSent();
    void pageText();
    void pageInLegacyCharset();
    void hitList();
    void fullRecordChinese();
    void fullRecordForeign();
    void periodicalRecordFillsNothing();
    void prices_data();
    void prices();
    void coverAddress();
    void periodicalRecord();
    void periodicalLines_data();
    void periodicalLines();
    void settings();
};

// One row per class of character. Non-ASCII goes as percent-escaped UTF-8 (中 is E4 B8 AD, sent as
// %E4%B8%AD), a blank becomes '+', the listed punctuation stays, and & # + = / ? % are escaped
// because they carry meaning in a query.
void TestLookupPages::searchTextEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("chinese") << QStringLiteral("中国") << QByteArray("%E4%B8%AD%E5%9B%BD");
    QTest::newRow("blank") << QStringLiteral("red mansions") << QByteArray("red+mansions");
    QTest::newRow("kept") << QStringLiteral("aZ09!$'()*-._@") << QByteArray("aZ09!$'()*-._@");
    QTest::newRow("query characters") << QStringLiteral("A&B#C+D=E/F?%") << QByteArray("A%26B%23C%2BD%3DE%2FF%3F%25");
    // U+FF07 is escaped like any non-ASCII character, unlike the ASCII apostrophe that the kept
    // row leaves as it is.
    QTest::newRow("fullwidth apostrophe") << QStringLiteral("＇") << QByteArray("%EF%BC%87");
}

void TestLookupPages::searchTextEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    QCOMPARE(CatalogueRequests::encodeSearchText(text), sent);
}

void TestLookupPages::requestsAsSent()
{
    using namespace CatalogueRequests;
    // The whole address is compared: find_code ISB for an ISBN, the search text followed by '+'
    // (an encoded trailing blank), base NLC01 for Chinese, then five filter codes, each with an
    // empty request.
    QCOMPARE(search(kBase, Find::Isbn, QStringLiteral("978-7-02"), Base::Chinese).toEncoded(),
             QByteArray("http://opac.test/F/?func=find-b&find_code=ISB&request=978-7-02+&local_base=NLC01"
                        "&filter_code_1=WLN&filter_request_1=&filter_code_2=WYR&filter_request_2="
                        "&filter_code_3=WYR&filter_request_3=&filter_code_4=WFM&filter_request_4="
                        "&filter_code_5=WSL&filter_request_5="));
    // A base already ending in '/' gives no double slash. A title search uses WTP, and the foreign
    // base is NLC09.
    QVERIFY(search(kBase + QStringLiteral("/"), Find::Title, QStringLiteral("红 楼"), Base::Foreign)
                .toEncoded()
                .startsWith("http://opac.test/F/?func=find-b&find_code=WTP&request=%E7%BA%A2+%E6%A5%BC+&local_base=NLC09&"));
    // Without a base argument the search goes to NLC01; an ISSN search uses ISS.
    QVERIFY(search(kBase, Find::Issn, QStringLiteral("1000-1234")).toEncoded().contains("find_code=ISS&request=1000-1234+&local_base=NLC01"));
    QCOMPARE(backToHitList(kBase, QStringLiteral("SESS1")).toEncoded(),
             QByteArray("http://opac.test/F/SESS1?func=short-jump&jump=1"));
    // The entry number is padded to six digits: 3 becomes 000003.
    QCOMPARE(fullRecord(kBase, QStringLiteral("SESS1"), QStringLiteral("004512"), 3).toEncoded(),
             QByteArray("http://opac.test/F/SESS1?func=full-set-set&set_number=004512&set_entry=000003&format=999"));
    // A title holding the characters of a query stays one search text.
    QCOMPARE(coverSearch(QStringLiteral("https://book.test/subject_search"), QStringLiteral("C++ & C# 入门")).toEncoded(),
             QByteArray("https://book.test/subject_search?search_text=C%2B%2B+%26+C%23+%E5%85%A5%E9%97%A8&cat=1001"));
}

void TestLookupPages::pageText()
{
    const WebPage p = WebPage::read(
        "<html><head><title>T</title><style>p{}</style></head><body><script>var x='hidden';</script>"
        "<div>one   <b>two</b>\n three</div>line<br>break&nbsp;here"
        "<table><tr><th>标签</th><td> 值 </td></tr><tr><td>a</td><td>b</td></tr></table>"
        "<pre>  kept\n    as is</pre><p><a href=\"/F/X-1?a=1&amp;b=2\"> 下一条记录 &gt; </a></p></body></html>",
        QUrl(QStringLiteral("http://h.test/F/")));
    // Head, style and script are dropped and runs of blanks collapse to one. Block ends and <br>
    // end a line, cells of a row are joined by a tab and rows by a line break. <pre> keeps its
    // blanks, entities are decoded and the link text is trimmed.
    QCOMPARE(p.text, QStringLiteral("one two three\nline\nbreak here\n标签\t值\na\tb\n  kept\n    as is\n下一条记录 >"));
    QCOMPARE(p.linkNamed(QStringLiteral("下一条记录 >")), QUrl(QStringLiteral("http://h.test/F/X-1?a=1&b=2")));
    QVERIFY(p.linkNamed(QStringLiteral("nothing")).isEmpty());
    QVERIFY(!p.html.isEmpty());
    // Not HTML at all, or nothing: empty texts, no crash.
    QVERIFY(WebPage::read(QByteArray()).text.isEmpty());
    // The length 16 is passed so the bytes after the leading zero byte are kept; from a char
    // pointer alone the array would stop at that byte.
    QCOMPARE(WebPage::read(QByteArray("\x00\x01\xff\xfe garbage <<<", 16)).links.size(), 0);
}

void TestLookupPages::pageInLegacyCharset()
{
    // A page written in GBK is read by its declared charset.
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(QStringLiteral("<html><body><p>题名与责任\t红楼梦</p></body></html>"));
    // The third argument names the charset, and the empty QUrl gives no base. The tab inside <p>
    // comes back as one blank, like other white space outside <pre>.
    QCOMPARE(WebPage::read(bytes, {}, "GBK").text, QStringLiteral("题名与责任 红楼梦"));
}

void TestLookupPages::hitList()
{
    const WebPage p = page(QStringLiteral("book_hitlist.html"));
    QCOMPARE(BookPages::kindOf(p), BookPages::Kind::HitList);
    // sessionAndSet reads the session id and set number from links under the given base; the last
    // check below shows that links on another host yield no session id.
    const BookPages::SessionAndSet s = BookPages::sessionAndSet(p.html, kBase);
    QCOMPARE(s.sessionId, QStringLiteral("SESS12345ABC"));
    QCOMPARE(s.setNumber, QStringLiteral("004512"));
    const QList<BookPages::Hit> hits = BookPages::hits(p);
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits[0].position, 1);
    QCOMPARE(hits[0].title, QStringLiteral("红楼梦"));
    QCOMPARE(hits[0].author, QStringLiteral("曹雪芹著"));
    QCOMPARE(hits[0].isbn, QStringLiteral("978-7-02-000220-7"));
    QCOMPARE(hits[0].publisher, QStringLiteral("人民文学出版社"));
    QCOMPARE(hits[0].year, QStringLiteral("2008"));
    QCOMPARE(hits[1].position, 2);
    QCOMPARE(hits[1].title, QStringLiteral("红楼梦研究[专著]"));
    QCOMPARE(hits[1].isbn, QStringLiteral("7-5325"));
    // The second hit has no author, so author comes back empty.
    QCOMPARE(hits[1].author, QString());
    QCOMPARE(BookPages::kindOf(page(QStringLiteral("book_nohit.html"))), BookPages::Kind::NoHit);
    // Another host in the links: no session id.
    QCOMPARE(BookPages::sessionAndSet(p.html, QStringLiteral("http://other.test/F")).sessionId, QString());
}

void TestLookupPages::fullRecordChinese()
{
    const WebPage p = page(QStringLiteral("book_record_cn.html"));
    QCOMPARE(BookPages::kindOf(p), BookPages::Kind::FullRecord);
    QVERIFY(!BookPages::namesSecondHit(p));
    // The flag is false for this Chinese record and true for the foreign one below; the language
    // comes back as the code chi here and as 英语 there.
    const BookPages::FullRecord f = BookPages::fullRecord(p, false);
    QVERIFY(f.taken);
    const BookLookupRecord &r = f.record;
    QCOMPARE(r.isbn, QStringLiteral("978-7-02-000220-7"));
    QCOMPARE(r.price, QStringLiteral("59.70"));
    QCOMPARE(r.title, QStringLiteral("红楼梦"));
    QCOMPARE(r.writer, QStringLiteral("曹雪芹, 高鹗著"));
    QCOMPARE(r.classCode, QStringLiteral("I242.4"));
    QCOMPARE(r.edition, QStringLiteral("第3版"));
    QCOMPARE(r.city, QStringLiteral("北京"));
    QCOMPARE(r.publisher, QStringLiteral("人民文学出版社"));
    QCOMPARE(r.year, QStringLiteral("2008"));
    // The carrier line is split at ':', ';' and '+' into pages, print type, size and accessory,
    // and is also kept whole.
    QCOMPARE(r.carrier, QStringLiteral("1606页 : 图 ; 24cm + 光盘1张"));
    QCOMPARE(r.pages, QStringLiteral("1606页"));
    QCOMPARE(r.printType, QStringLiteral("图"));
    QCOMPARE(r.size, QStringLiteral("24cm"));
    QCOMPARE(r.accessory, QStringLiteral("光盘1张"));
    QCOMPARE(r.series, QStringLiteral("中国古典文学读本丛书"));
    QCOMPARE(r.language, QStringLiteral("chi"));
    QCOMPARE(r.memo, QStringLiteral("据程甲本校注"));
    QCOMPARE(r.summary, QStringLiteral("本书是中国古典长篇小说的代表作。"));
    QCOMPARE(r.className, QStringLiteral("章回小说-中国-清代"));

    // namesSecondHit goes by the set_entry in the page, so the same record page with 000002 counts
    // as the second hit.
    QByteArray second = fixture(QStringLiteral("book_record_cn.html"));
    second.replace("set_entry=000001", "set_entry=000002");
    QVERIFY(BookPages::namesSecondHit(WebPage::read(second)));
}

void TestLookupPages::fullRecordForeign()
{
    const BookPages::FullRecord f = BookPages::fullRecord(page(QStringLiteral("book_record_foreign.html")), true);
    QVERIFY(f.taken);
    const BookLookupRecord &r = f.record;
    QCOMPARE(r.isbn, QStringLiteral("0-19-953556-5"));
    QCOMPARE(r.price, QStringLiteral("12.99"));
    QCOMPARE(r.classCode, QStringLiteral("I561.44"));
    QCOMPARE(r.title, QStringLiteral("Pride and prejudice"));
    QCOMPARE(r.writer, QStringLiteral("Jane Austen ; edited by James Kinsley"));
    QCOMPARE(r.edition, QStringLiteral("New ed."));
    QCOMPARE(r.city, QStringLiteral("Oxford"));
    QCOMPARE(r.publisher, QStringLiteral("Oxford University Press"));
    QCOMPARE(r.year, QStringLiteral("2008"));
    // A comma does not split the carrier, so xxxiv, 335 p stays one value.
    QCOMPARE(r.pages, QStringLiteral("xxxiv, 335 p"));
    QCOMPARE(r.printType, QStringLiteral("ill."));
    QCOMPARE(r.size, QStringLiteral("20 cm"));
    QCOMPARE(r.accessory, QStringLiteral("1 CD-ROM"));
    QCOMPARE(r.series, QStringLiteral("Oxford world's classics"));
    QCOMPARE(r.language, QStringLiteral("英语"));
    QCOMPARE(r.memo, QStringLiteral("Includes bibliographical references"));
    QCOMPARE(r.summary, QStringLiteral("A novel of manners."));
    QCOMPARE(r.className, QStringLiteral("English fiction"));
}

void TestLookupPages::periodicalRecordFillsNothing()
{
    const BookPages::FullRecord f = BookPages::fullRecord(page(QStringLiteral("book_record_issn.html")), false);
    // A periodical record is not taken, and its book record stays empty.
    QVERIFY(!f.taken);
    QCOMPARE(f.record.title, QString());
    // A page that is no record at all is not taken either.
    QVERIFY(!BookPages::fullRecord(WebPage::read("<html><body>维护中</body></html>"), false).taken);
}

// prices() puts a FMT: BK line in front of each block. The price is the number after the first
// currency marker on the ISBN line, so ￥18.50 wins over a later CNY20 and $9.95 over ￥70. With no
// number after the marker, or no marker at all, the price is 0.
void TestLookupPages::prices_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("isbn");
    QTest::addColumn<QString>("price");
    QTest::newRow("CNY with binding") << QStringLiteral("ISBN: 7-111-07663-3 CNY25.00(平装)\nTITLE: x\nAUTHOR:") << "7-111-07663-3" << "25.00";
    QTest::newRow("not a number") << QStringLiteral("ISBN: 7-111 CNY赠送\nTITLE: x") << "7-111" << "0";
    QTest::newRow("no marker") << QStringLiteral("ISBN: 7-111 (精装)\nTITLE: x") << "7-111" << "0";
    QTest::newRow("yuan sign before CNY") << QStringLiteral("ISBN: 7-222 ￥18.50, CNY20\nTITLE: x") << "7-222" << "18.50";
    QTest::newRow("dollar first") << QStringLiteral("ISBN: 0-333 $9.95, ￥70\nTITLE: x") << "0-333" << "9.95";
}

void TestLookupPages::prices()
{
    QFETCH(QString, block);
    QFETCH(QString, isbn);
    QFETCH(QString, price);
    // This overload reads plain text instead of a WebPage, with an empty second argument.
    const BookPages::FullRecord f = BookPages::fullRecord(QStringLiteral("FMT: BK\n") + block, QString(), false);
    QCOMPARE(f.record.isbn, isbn);
    QCOMPARE(f.record.price, price);
}

void TestLookupPages::coverAddress()
{
    // A cover is found only when its address lies under the given image base: the page yields
    // s1234567.jpg under img.test and nothing under pics.test.
    QCOMPARE(BookPages::coverAddress(page(QStringLiteral("cover_found.html")), QStringLiteral("http://img.test/view/subject/l/public")),
             QStringLiteral("http://img.test/view/subject/l/public/s1234567.jpg"));
    QCOMPARE(BookPages::coverAddress(page(QStringLiteral("cover_none.html")), kImages), QString());
    // The image host does not occur: no cover.
    QCOMPARE(BookPages::coverAddress(page(QStringLiteral("cover_found.html")), QStringLiteral("https://pics.test/view/subject/l/public")),
             QString());
}

void TestLookupPages::periodicalRecord()
{
    const QString first = page(QStringLiteral("mag_record_1of2.html")).text;
    QVERIFY(MagazinePages::isLabelled(first));
    // position reads the 第 n 条记录(共 m 条) counter in the text; here it is record 1 of 2.
    QCOMPARE(MagazinePages::position(first).total, 2);
    QCOMPARE(MagazinePages::position(first).current, 1);
    const MagazineLookupRecord r = MagazinePages::record(first);
    QCOMPARE(r.issn, QStringLiteral("1000-1234"));
    QCOMPARE(r.price, QStringLiteral("12.00"));
    QCOMPARE(r.language, QStringLiteral("chi"));
    QCOMPARE(r.title, QStringLiteral("图书馆论坛"));
    QCOMPARE(r.city, QStringLiteral("广州"));
    QCOMPARE(r.publisher, QStringLiteral("图书馆论坛杂志社"));
    QCOMPARE(r.size, QStringLiteral("26cm"));
    QCOMPARE(r.frequency, QStringLiteral("双月刊"));
    QCOMPARE(r.className, QStringLiteral("图书馆工作"));
    QCOMPARE(r.classCode, QStringLiteral("G25"));
    QCOMPARE(r.editors, QStringLiteral("张三/O’Brien"));

    const MagazineLookupRecord second = MagazinePages::record(page(QStringLiteral("mag_record_2of2.html")).text);
    QCOMPARE(second.title, QStringLiteral("Library’s_Tribune"));
    // A record without a price gives "0", and a missing class name stays empty.
    QCOMPARE(second.price, QStringLiteral("0"));
    QCOMPARE(second.frequency, QStringLiteral("季刊"));
    QCOMPARE(second.className, QString());
}

// The ISSN line is found with or without a colon after its label and past tabs and blanks. A
// counter of 25 gives a total of 20, and text with no counter gives 1.
void TestLookupPages::periodicalLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("issn");
    QTest::addColumn<int>("total");
    QTest::newRow("ISSN without colon") << QStringLiteral("ISSN/价格\t 1671-0002 (平装)\n") << "1671-0002" << 1;
    QTest::newRow("25 hits count as 20") << QStringLiteral("第 3 条记录(共 25 条)\nISSN/价格 1\n") << "1" << 20;
    QTest::newRow("no counter") << QStringLiteral("题名责任者项 x") << "" << 1;
}

void TestLookupPages::periodicalLines()
{
    QFETCH(QString, text);
    QFETCH(QString, issn);
    QFETCH(int, total);
    QCOMPARE(MagazinePages::record(text).issn, issn);
    QCOMPARE(MagazinePages::position(text).total, total);
}

void TestLookupPages::settings()
{
    QTemporaryDir dir;
    TIniIo ini;
    ini.setIniFilePath(dir.filePath(QStringLiteral("set.ini")));
    QFile f(ini.IniFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The ini holds only a [KP] section, so every lookup value comes from load's defaults.
    f.write("[KP]\nDATAOBJECT=ACCESS\n");
    f.close();
    const LookupSettings defaults = LookupSettings::load(ini);
    QVERIFY(defaults.catalogueBase.startsWith(QLatin1String("http://")));
    QVERIFY(defaults.catalogueBase.endsWith(QLatin1String("/F")));
    QVERIFY(defaults.coverSearchPage.startsWith(QLatin1String("https://")));
    QVERIFY(defaults.coverSearchPage.endsWith(QLatin1String("/subject_search")));
    QVERIFY(defaults.coverImageBase.endsWith(QLatin1String("/view/subject/l/public")));
    QCOMPARE(defaults.bookTimeoutSeconds, 30);
    QCOMPARE(defaults.magazineTimeoutSeconds, 60);

    LookupSettings s;
    s.catalogueBase = QStringLiteral("http://10.0.0.5:8080/F");
    s.bookTimeoutSeconds = 45;
    s.save(ini);
    // Written after save: a timeout that is no number and a cover address that is no address load
    // as their defaults, while the saved base and book timeout come back.
    ini.WriteStringKey(QStringLiteral("LOOKUP"), QStringLiteral("MAGAZINETIMEOUT"), QStringLiteral("soon"));
    ini.WriteStringKey(QStringLiteral("LOOKUP"), QStringLiteral("COVERSEARCH"), QStringLiteral("not an address"));
    const LookupSettings back = LookupSettings::load(ini);
    QCOMPARE(back.catalogueBase, s.catalogueBase);
    QCOMPARE(back.bookTimeoutSeconds, 45);
    QCOMPARE(back.magazineTimeoutSeconds, 60);
    QCOMPARE(back.coverSearchPage, defaults.coverSearchPage);
}

// No widgets are made here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestLookupPages)
#include "tst_lookuppages.moc"
