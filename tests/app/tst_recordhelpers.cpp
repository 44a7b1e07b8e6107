/*
 * Tests the record helper functions, the classification tree cache and the grid look helpers, with
 * every slot run once for each engine row that addEngineRows supplies. Database slots each build a
 * fresh TestDb and create only the tables the helper under test reads. They seed rows through Seed
 * or a plain insert, then compare the helper's answers against those rows. The plain slots are
 * data-driven: each _data function fills named columns that the matching slot reads back with
 * QFETCH. Tree cache slots save and load files in a QTemporaryDir and compare trees through the
 * local dump function.
 */
#include "ClassTreeCache.h"
#include "Clock.h"
#include "CurrentClock.h"
#include "Database.h"
#include "GridLook.h"
#include "RecordHelpers.h"
#include "SchemaEditor.h"
#include "Seed.h"
#include "TestDb.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QHeaderView>

using namespace RecordHelpers;

// The shared record helpers, the classification tree cache and the grid look.
class TestRecordHelpers : public QObject {
    Q_OBJECT
private slots:
    // Global data rows, one per engine; every slot below runs under each row, which is why the
    // engine-independent slots skip all rows but SQLite.
    void initTestCase_data() { addEngineRows(); }
    // Runs before every slot, so a row whose engine is not available is skipped before any table
    // is created.
    void init() { SKIP_UNLESS_ENGINE(); }

    // Database helpers, on both engines.
    void allocateCallNumber();
    void loanCountsAndHolders();
    void readerPhotoAndFixedRentType();
    void magazineReference();
    void serverDate();

    // Plain helpers (run once per engine row; they do not touch the database).
    void escapes_data();
    void escapes();
    void expiryAfterMonths_data();
    void expiryAfterMonths();
    void parseRecordCounter_data();
    void parseRecordCounter();
    void readCardNumberFails();
    void checkInternet();
    void selectedNode_data();
    void selectedNode();
    void treeCacheRoundTrip();
    void treeCacheReadsGb18030();
    void colourByStatus_data();
    void colourByStatus();
    void gridLook();
};

// ---------------------------------------------------------------- database helpers

void TestRecordHelpers::allocateCallNumber()
{
    // A TestDb per slot keeps rows seeded here out of the counts and numbers checked by other
    // slots.
    TestDb t(currentEngine());
    Database &db = t.db();
    // Columns are given as name*type entries separated by '|'; the ID column is an identity
    // column.
    SchemaEditor::createTableIfMissing(db, "图书资料",
        "ID*int identity(1,1)|状态*nvarchar(50) NULL|图书编号*nvarchar(50) NULL|图书名称*nvarchar(225) NULL|"
        "标准ISBN*nvarchar(50) NULL|分类号*nvarchar(50) NULL|种次号*int NULL|索书号*nvarchar(50) NULL");
    // Stores one catalogued copy whose call number is the class, a slash and the running number,
    // e.g. class I247 with 5 gives I247/5, the same form AllocateCallNumber returns.
    auto add = [&](const QString &title, const QString &cls, const QString &isbn, int seq) {
        Seed::add(db, Seed::Copy{.title = title, .isbn = isbn,
                                 .extra = {{"分类号", cls}, {"种次号", seq}, {"索书号", cls + "/" + QString::number(seq)}}});
    };

    // A class without books starts at 1.
    CallNumber c = AllocateCallNumber(db, "I247", "红楼梦", "7-02-000220-X");
    QCOMPARE(c.seq, 1);
    // The call number is the class and the running number joined by '/'.
    QCOMPARE(c.callNumber, QStringLiteral("I247/1"));

    // Running numbers 1, 5 and 3: the largest decides, the gaps stay.
    add("红楼梦", "I247", "7-02-000220-X", 1);
    add("水浒传", "I247", "7-02-000221-8", 5);
    add("西游记", "I247", "7-02-000222-6", 3);
    add("其他", "I2", "1", 40);                 // a class sharing the prefix does not count
    // The class is passed with blanks around it; the expected I247/6 shows it is trimmed before
    // matching, and 6 is the largest stored number 5 plus one.
    c = AllocateCallNumber(db, " I247 ", "三国演义", "7-02-000223-4");
    QCOMPARE(c.seq, 6);
    QCOMPARE(c.callNumber, QStringLiteral("I247/6"));

    // A second copy of a catalogued book shares its numbers.
    c = AllocateCallNumber(db, "I247", "西游记", "7-02-000222-6");
    // Title, class and ISBN all match the 西游记 row stored with 3, so that number is reused instead
    // of 6 being allocated.
    QCOMPARE(c.seq, 3);
    QCOMPARE(c.callNumber, QStringLiteral("I247/3"));
    // Same title and class but another ISBN is another book.
    QCOMPARE(AllocateCallNumber(db, "I247", "西游记", "978-7-02-000222-1").seq, 6);

    // Quotes are stored as their fullwidth look-alikes and found that way; nothing breaks the SQL.
    add(EscapeQuotes("O'Brien \"诗选\""), EscapeQuotes("I'1"), "9", 2);
    // The raw apostrophe and double quotes still reach the stored row, so its running number 2 is
    // returned.
    c = AllocateCallNumber(db, "I'1", "O'Brien \"诗选\"", "9");
    QCOMPARE(c.seq, 2);
    // A title shaped like an SQL condition matches no row, so a new number is allocated in class
    // I'1: its largest stored number 2 plus one gives 3.
    c = AllocateCallNumber(db, "I'1", "' or '1'='1", "9");
    QCOMPARE(c.seq, 3);
    QCOMPARE(c.callNumber, QStringLiteral("I\uFF071/3"));
}

void TestRecordHelpers::loanCountsAndHolders()
{
    TestDb t(currentEngine());
    Database &db = t.db();
    SchemaEditor::createTableIfMissing(db, "图书借阅信息",
        "id*int identity(1,1)|状态*nvarchar(50) NULL|读者编号*nvarchar(50) NULL|图书编号*nvarchar(50) NULL");
    SchemaEditor::createTableIfMissing(db, "期刊借阅信息",
        "id*int identity(1,1)|状态*nvarchar(50) NULL|读者编号*nvarchar(50) NULL|期刊编号*nvarchar(50) NULL");
    // The two status values a loan row can hold in this test: still out, and returned.
    const QString open = QStringLiteral("未还"), back = QStringLiteral("已还");
    // Reader 0001 has two open book loans and one returned; 0002 has open loans of B3 and B4, with
    // the B4 row stored under "0002 " with a trailing blank.
    const char *books[][3] = {{"0001", "B1", "未还"}, {"0001", "B2", "未还"}, {"0001", "B3", "已还"},
                              {"0002", "B3", "未还"}, {"0002 ", "B4", "未还"}};
    for (const auto &b : books)
        Seed::add(db, Seed::Loan{.reader = b[0], .copy = b[1], .status = QString::fromUtf8(b[2])});
    Seed::add(db, Seed::Loan{.reader = "0001", .copy = "M1", .status = open, .periodical = true});
    Seed::add(db, Seed::Loan{.reader = "0001", .copy = "M2", .status = back, .periodical = true});

    // Blanks around the reader number are trimmed, and only open loans count: 2 of the reader's 3
    // rows.
    QCOMPARE(CountOpenBookLoans(db, " 0001 "), 2);
    QCOMPARE(CountOpenBookLoans(db, "0002"), 1);
    // A reader with no rows gives 0 rather than an error.
    QCOMPARE(CountOpenBookLoans(db, "9999"), 0);
    // Magazine loans are counted from their own table; the returned M2 row is left out, which
    // leaves 1.
    QCOMPARE(CountOpenMagazineLoans(db, "0001"), 1);
    QCOMPARE(CountOpenMagazineLoans(db, "0002"), 0);

    // A returned loan of the same copy does not hide the open one.
    Holder h = FindBookHolder(db, " B3 ");
    QVERIFY(h.found);
    // B3 has a returned row for 0001 and an open row for 0002; only the open one names the holder.
    QCOMPARE(h.readerNumber, QStringLiteral("0002"));
    QCOMPARE(FindBookHolder(db, "B4").readerNumber, QStringLiteral("0002"));   // stored with a blank
    // Holder converts to bool and is false when no open loan of the copy exists.
    QVERIFY(!FindBookHolder(db, "B9"));
    // An all-blank copy number finds no holder, and the returned Holder leaves readerNumber empty.
    QVERIFY(!FindBookHolder(db, "  "));
    QVERIFY(FindBookHolder(db, "  ").readerNumber.isEmpty());
    QCOMPARE(FindMagazineHolder(db, "M1").readerNumber, QStringLiteral("0001"));
    // M2 has only a returned loan, so nobody holds it.
    QVERIFY(!FindMagazineHolder(db, "M2"));
}

void TestRecordHelpers::readerPhotoAndFixedRentType()
{
    TestDb t(currentEngine());
    Database &db = t.db();
    SchemaEditor::createTableIfMissing(db, "读者资料",
        "ID*int identity(1,1)|编号*nvarchar(50) NULL|姓名*nvarchar(50) NULL|照片*Image");
    SchemaEditor::createTableIfMissing(db, "读者类型",
        "ID*int identity(1,1)|类型名称*nvarchar(50) NULL|包租*bit default FALSE");
    // A short byte string with embedded zero bytes; the explicit length 16 keeps the bytes after
    // the first zero, which a plain char pointer constructor would drop.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\xFF\xD9", 16);
    Seed::add(db, Seed::Reader{.number = "0001", .photo = jpeg});
    Seed::add(db, Seed::Reader{.number = "0002"});

    // value_or gives a distinct fallback, so a missing photo fails the comparison visibly; the
    // blanks around the number are trimmed.
    QCOMPARE(LoadReaderPhoto(db, " 0001 ").value_or("none"), jpeg);
    // A reader who exists but has no photo gives an optional holding an empty array, unlike an
    // unknown reader, which gives no value at all.
    const auto none = LoadReaderPhoto(db, "0002");
    QVERIFY(none.has_value() && none->isEmpty());
    QVERIFY(!LoadReaderPhoto(db, "0003").has_value());

    Seed::add(db, Seed::ReaderType{.name = QStringLiteral("包月"), .fixedRent = true});
    Seed::add(db, Seed::ReaderType{.name = QStringLiteral("普通")});
    // Stores an explicitly null bool in the fixed-rent column, which must read as not fixed rent.
    Seed::add(db, Seed::ReaderType{.name = QStringLiteral("旧类型"), .extra = {{"包租", QVariant(QMetaType(QMetaType::Bool))}}});
    QVERIFY(IsFixedRentType(db, QStringLiteral("包月")));
    QVERIFY(!IsFixedRentType(db, QStringLiteral("普通")));
    QVERIFY(!IsFixedRentType(db, QStringLiteral("旧类型")));
    QVERIFY(!IsFixedRentType(db, QStringLiteral("包月 ")));   // the name is not trimmed
    // An unknown type name gives false rather than an error.
    QVERIFY(!IsFixedRentType(db, QStringLiteral("没有")));
}

void TestRecordHelpers::magazineReference()
{
    TestDb t(currentEngine());
    Database &db = t.db();
    SchemaEditor::createTableIfMissing(db, "Magazine",
        "id*int identity(1,1)|期刊名称*nvarchar(225) NULL|ISSN*nvarchar(50) NULL|标准ISSN*nvarchar(50) NULL");
    // One magazine whose ISSN is stored in two forms, one in each ISSN column.
    db.exec("insert into Magazine (期刊名称,ISSN,标准ISSN) values (?,?,?)",
            {QStringLiteral("读者"), "10000000", "1000-0000"});
    // Either ISSN column matches, and an empty name skips the name check.
    QVERIFY(MagazineReferenceExists(db, "1000-0000", ""));
    QVERIFY(MagazineReferenceExists(db, "10000000", ""));
    QVERIFY(MagazineReferenceExists(db, "10000000", QStringLiteral("读者")));
    // When a name is given it must match as well as the ISSN.
    QVERIFY(!MagazineReferenceExists(db, "10000000", QStringLiteral("故事会")));
    QVERIFY(!MagazineReferenceExists(db, "2000-0000", ""));
    // Input shaped like an SQL condition matches nothing.
    QVERIFY(!MagazineReferenceExists(db, "' or '1'='1", ""));
}

void TestRecordHelpers::serverDate()
{
    TestDb t(currentEngine());
    // With the real clock: the database's own date (a test crossing midnight may see either day).
    SystemClock system;
    // Taken before the call so that a run crossing midnight may see either the earlier or the
    // later date.
    const QDate before = QDate::currentDate();
    const QDate d = ServerDate(t.db(), system);
    QVERIFY2(d == before || d == QDate::currentDate(), qPrintable(d.toString(Qt::ISODate)));
    // A clock put in its place decides, passed in or installed as the current clock.
    FixedClock clock(QDateTime(QDate(2001, 2, 3), QTime(4, 5)));
    // The fixed clock's date is returned rather than the database's.
    QCOMPARE(ServerDate(t.db(), clock), QDate(2001, 2, 3));
    // CurrentClock is given in place of a concrete clock; with nothing installed the real date
    // comes back.
    CurrentClock current;
    const QDate real = ServerDate(t.db(), current);
    QVERIFY2(real == before || real == QDate::currentDate(), qPrintable(real.toString(Qt::ISODate)));
    Clock::setCurrent(&clock);
    const QDate installed = ServerDate(t.db(), current);
    // Uninstalled before comparing, because a failing QCOMPARE returns at once and would otherwise
    // leave the fixed clock installed for later slots.
    Clock::setCurrent(nullptr);
    QCOMPARE(installed, QDate(2001, 2, 3));
    // A connection that cannot answer falls back to the clock.
    Database closed(QStringLiteral("never-opened"));
    // The fallback date is the passed clock's, here the system date.
    QCOMPARE(ServerDate(closed, system), QDate::currentDate());
}

// ---------------------------------------------------------------- plain helpers

void TestRecordHelpers::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quotes");
    QTest::addColumn<QString>("apostrophe");
    QTest::newRow("both kinds") << "a'b\"c\"d" << "a\uFF07b\uFF02c\uFF02d" << "a\u2019b\"c\"d";
    QTest::newRow("injection") << "' or '1'='1" << "\uFF07 or \uFF071\uFF07=\uFF071" << "\u2019 or \u20191\u2019=\u20191";
    // Text that already holds the replacement characters comes back unchanged, so escaping it
    // again changes nothing.
    QTest::newRow("nothing to do") << QStringLiteral("红楼梦 ’＇") << QStringLiteral("红楼梦 ’＇") << QStringLiteral("红楼梦 ’＇");
}

void TestRecordHelpers::escapes()
{
    QFETCH(QString, text);
    QFETCH(QString, quotes);
    QFETCH(QString, apostrophe);
    QCOMPARE(EscapeQuotes(text), quotes);
    QCOMPARE(EscapeApostrophe(text), apostrophe);
}

void TestRecordHelpers::expiryAfterMonths_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("expected");
    // Each expected date is the start moved by the months, clamped to the last day of a short
    // month, plus one day: 2008-02-29 plus 12 months is 2009-02-28, then 2009-03-01.
    QTest::newRow("leap day + 12") << 12 << QDate(2008, 2, 29) << QDate(2009, 3, 1);
    QTest::newRow("31 Jan + 1") << 1 << QDate(2023, 1, 31) << QDate(2023, 3, 1);
    QTest::newRow("31 Jan + 1 leap") << 1 << QDate(2024, 1, 31) << QDate(2024, 3, 1);
    QTest::newRow("plain") << 6 << QDate(2024, 3, 15) << QDate(2024, 9, 16);
    QTest::newRow("year end") << 1 << QDate(2024, 12, 31) << QDate(2025, 2, 1);
    // Zero months still adds the one day: 2024-03-15 gives 2024-03-16.
    QTest::newRow("zero months") << 0 << QDate(2024, 3, 15) << QDate(2024, 3, 16);
}

void TestRecordHelpers::expiryAfterMonths()
{
    QFETCH(int, months);
    QFETCH(QDate, start);
    QFETCH(QDate, expected);
    QCOMPARE(ExpiryAfterMonths(months, start), expected);
}

void TestRecordHelpers::parseRecordCounter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("current");
    // The first number in the text is the current record and the one after 共 is the total: 3 of
    // 25.
    QTest::newRow("plain") << QStringLiteral("第 3 条记录(共 25 条)") << 25 << 3;
    // Text around the counter is ignored, so the counter can be read from a whole status line.
    QTest::newRow("in a page") << QStringLiteral("  检索结果 第 12 条记录(共 130 条) 下一条 ") << 130 << 12;
    // With no numbers to read, both fields fall back to 1.
    QTest::newRow("no numbers") << QStringLiteral("没有找到记录") << 1 << 1;
    QTest::newRow("empty") << QString() << 1 << 1;
    // A non-numeric current value and a fractional total also give 1 for both fields.
    QTest::newRow("not whole") << QStringLiteral("第 x 条记录(共 2.5 条)") << 1 << 1;
}

void TestRecordHelpers::parseRecordCounter()
{
    QFETCH(QString, text);
    QFETCH(int, total);
    QFETCH(int, current);
    const RecordCounter c = ParseRecordCounter(text);
    QCOMPARE(c.total, total);
    QCOMPARE(c.current, current);
}

void TestRecordHelpers::readCardNumberFails()
{
    // Called with no arguments here, the read is expected to fail and return an empty optional.
    QVERIFY(!ReadCardNumber().has_value());
}

void TestRecordHelpers::checkInternet()
{
    // Touches no database, so only the SQLite row runs it.
    if (currentEngine() != TDBObject::pSQLite) QSKIP("runs once");
    // A small local web server that answers every request.
    QTcpServer server;
    // Loopback on any free port, so no outside network is used.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Each incoming connection answers its first request with a 404 and closes; any HTTP answer is
    // enough for the check.
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket *s = server.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            s->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            s->disconnectFromHost();
        });
    });
    // The URL points at the local server's chosen port.
    const int reached = CheckInternet(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()), 3000);
    // A result of 2 is taken to mean this machine has no network at all, so the slot is skipped
    // rather than failed.
    if (reached == 2) QSKIP("this machine has no network");
    QCOMPARE(reached, 0);   // any HTTP answer counts as reached

    // Listening and then closing yields a local port that nothing listens on, so the connection is
    // refused.
    QTcpServer closedPort;
    QVERIFY(closedPort.listen(QHostAddress::LocalHost));
    const quint16 port = closedPort.serverPort();
    closedPort.close();
    QCOMPARE(CheckInternet(QStringLiteral("http://127.0.0.1:%1/").arg(port), 3000), 1);
    // A string that is not a URL gives the same result, 1, as a refused connection.
    QCOMPARE(CheckInternet(QStringLiteral("not a url ::"), 3000), 1);
}

void TestRecordHelpers::selectedNode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("splitCode");
    QTest::addColumn<QString>("splitName");
    // The code is the text before the first hyphen and the name is the text after it.
    QTest::newRow("code-name") << QStringLiteral("I247-中国小说") << "I247" << "I247" << QStringLiteral("中国小说");
    // Outer blanks are trimmed, and only the first hyphen splits, so the name keeps its own
    // hyphen.
    QTest::newRow("blanks") << QStringLiteral("  TP3-计算机-软件 ") << "TP3" << "TP3" << QStringLiteral("计算机-软件");
    // Without a hyphen SelectedNodeCode returns the whole trimmed text, while SplitSelectedNode
    // leaves both parts empty.
    QTest::newRow("no hyphen") << QStringLiteral(" 全部分类 ") << QStringLiteral("全部分类") << "" << "";
    // A leading hyphen gives an empty code and the rest as the name.
    QTest::newRow("leading hyphen") << QStringLiteral("-无号") << "" << "" << QStringLiteral("无号");
}

void TestRecordHelpers::selectedNode()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(QString, splitCode);
    QFETCH(QString, splitName);
    QTreeWidget tree;
    // With no current item both calls give empty results.
    QCOMPARE(ClassTreeCache::SelectedNodeCode(&tree), QString());
    QVERIFY(ClassTreeCache::SplitSelectedNode(&tree).code.isEmpty());
    // The selected item sits under a parent with different text, so the results can only come from
    // the current item.
    auto *top = new QTreeWidgetItem(&tree, {QStringLiteral("A-马列主义")});
    auto *item = new QTreeWidgetItem(top, {text});
    tree.setCurrentItem(item);
    QCOMPARE(ClassTreeCache::SelectedNodeCode(&tree), code);
    const auto parts = ClassTreeCache::SplitSelectedNode(&tree);
    QCOMPARE(parts.code, splitCode);
    QCOMPARE(parts.name, splitName);
}

// Flattens a tree depth-first into one string, each item's text preceded by one '>' per level and
// followed by '|', e.g. "A-…|>A1-…|" for a parent with one child.
static QString dump(const QTreeWidget &tree)
{
    QString out;
    // A std::function is used so the lambda can call itself for the children.
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *i, int depth) {
        out += QString(depth, '>') + i->text(0) + '|';
        for (int c = 0; c < i->childCount(); ++c) walk(i->child(c), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
    return out;
}

void TestRecordHelpers::treeCacheRoundTrip()
{
    // The folder and every file in it are removed when the slot ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("BFA.dat");
    QTreeWidget tree;
    auto *a = new QTreeWidgetItem(&tree, {QStringLiteral("A-马克思主义、列宁主义")});
    auto *a1 = new QTreeWidgetItem(a, {QStringLiteral("A1-马克思、恩格斯著作")});
    new QTreeWidgetItem(a1, {QStringLiteral("A11-选集")});
    new QTreeWidgetItem(a, {QStringLiteral("A2-列宁著作")});
    auto *i = new QTreeWidgetItem(&tree, {QStringLiteral("I-文学")});
    new QTreeWidgetItem(i, {QStringLiteral("I247-中国小说")});
    QVERIFY(ClassTreeCache::SaveClassTree(&tree, path));

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The cache is UTF-8 text, one node per line, indented one tab per level, each line ending in
    // "\n".
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("A-马克思主义、列宁主义\n\tA1-马克思、恩格斯著作\n\t\tA11-选集\n\tA2-列宁著作\n"
                            "I-文学\n\tI247-中国小说\n"));

    QTreeWidget loaded;
    // A node already present; the equal dump after loading shows that loading replaces the tree
    // rather than adding to it.
    new QTreeWidgetItem(&loaded, {"old node"});
    QVERIFY(ClassTreeCache::LoadClassTree(&loaded, path));
    QCOMPARE(dump(loaded), dump(tree));

    // An unreadable file leaves the tree as it is; an unwritable one reports failure.
    QVERIFY(!ClassTreeCache::LoadClassTree(&loaded, dir.filePath("missing.dat")));
    // After the failed load the earlier content is still there, unchanged.
    QCOMPARE(dump(loaded), dump(tree));
    // Saving into a folder that does not exist returns false.
    QVERIFY(!ClassTreeCache::SaveClassTree(&tree, dir.filePath("no/such/folder/BFA.dat")));
}

void TestRecordHelpers::treeCacheReadsGb18030()
{
    // A cache written by an older installation: GB18030 with CR LF line ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("BFA.dat");
    // isValid is checked so the slot stops if this Qt build cannot encode GB18030.
    QStringEncoder gb("GB18030");
    QVERIFY(gb.isValid());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(gb.encode(QStringLiteral("I-文学\r\n\tI2-中国文学\r\n\t\tI247-中国小说\r\nK-历史、地理\r\n")));
    f.close();
    QTreeWidget tree;
    QVERIFY(ClassTreeCache::LoadClassTree(&tree, path));
    // The CR before each LF is dropped and the tabs still give the depth, one '>' per level.
    QCOMPARE(dump(tree), QStringLiteral("I-文学|>I2-中国文学|>>I247-中国小说|K-历史、地理|"));
}

void TestRecordHelpers::colourByStatus_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QColor>("colour");
    // The colour follows the text's position in the comma list: first green, second blue, third
    // red, fourth maroon; no match gives black.
    const QColor green(0, 128, 0), blue(0, 0, 255), red(255, 0, 0), maroon(128, 0, 0), black(0, 0, 0);
    const QString readers = QStringLiteral("正常,过期,挂失,注销");
    // "Null" entries only fill a position; 借出 is the third entry, so it shows red.
    const QString copies = QStringLiteral("在馆,Null,借出,Null");
    QTest::newRow("reader 正常") << QStringLiteral("正常") << readers << green;
    QTest::newRow("reader 过期") << QStringLiteral("过期") << readers << blue;
    QTest::newRow("reader 挂失") << QStringLiteral("挂失") << readers << red;
    QTest::newRow("reader 注销") << QStringLiteral("注销") << readers << maroon;
    QTest::newRow("reader 等待") << QStringLiteral("等待") << readers << black;
    QTest::newRow("copy 借出") << QStringLiteral("借出") << copies << red;
    // Text equal to "Null" still matches no entry and stays black.
    QTest::newRow("Null never matches") << QStringLiteral("Null") << copies << black;
    // Entries are trimmed before comparing, so 未还 is found as the third entry and gives red.
    QTest::newRow("blanks around commas") << QStringLiteral("未还") << QStringLiteral(" 已还 , Null , 未还 , Null ") << red;
    // Empty text does not match the empty second entry and stays black.
    QTest::newRow("empty text") << QString() << QStringLiteral("有效,,失效,Null") << black;
}

void TestRecordHelpers::colourByStatus()
{
    QFETCH(QString, text);
    QFETCH(QString, list);
    QFETCH(QColor, colour);
    QCOMPARE(GridLook::ColourByStatus(text, list), colour);
}

void TestRecordHelpers::gridLook()
{
    // Touches no database, so only the SQLite row runs it.
    if (currentEngine() != TDBObject::pSQLite) QSKIP("runs once");
    QWidget panel;
    panel.resize(600, 40);
    auto *label = new QLabel(QStringLiteral("页数:第1页/共3页"), &panel);
    QList<QWidget *> buttons;
    // Buttons are listed from right to left: the first one goes to the right edge.
    for (const char *caption : {"尾页", "下一页", "上一页", "首页"}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), &panel);
        b->resize(70, 25);
        buttons << b;
    }
    GridLook::AlignButtonRow(&panel, label, buttons);
    // The label sits at the 10 px left margin.
    QCOMPARE(label->x(), 10);
    // geometry().right() is x + width - 1, hence the +1; the first button ends 10 px before the
    // 600 px edge, so it spans x 520 to 589.
    QCOMPARE(buttons[0]->geometry().right() + 1, 600 - 10);
    // Each button ends 10 px left of the previous one: the second has right() + 1 = 510, so with
    // width 70 it starts at x 440.
    for (int i = 1; i < buttons.size(); ++i)
        QCOMPARE(buttons[i]->geometry().right() + 1 + 10, buttons[i - 1]->x());

    QTableView view;
    GridLook::StyleGrid(&view);
    QVERIFY(view.alternatingRowColors());
    // Alternating rows use this fixed colour through the palette's AlternateBase role.
    QCOMPARE(view.palette().color(QPalette::AlternateBase), QColor(238, 251, 244));
    // Rows are made taller than one line of the view's font.
    QVERIFY(view.verticalHeader()->defaultSectionSize() > QFontMetrics(view.font()).height());
    // Also called with nullptr; the slot passes only if that returns normally.
    GridLook::StyleGrid(nullptr);

    QLabel now;
    // The label shows year, month and day with zero padding, hours and minutes, and drops the
    // seconds: 14:07:09 becomes 14时07分.
    GridLook::ShowNowLabel(&now, FixedClock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
    QCOMPARE(now.text(), QStringLiteral("2024年03月05日 14时07分"));
}

// QTEST_MAIN supplies main(); the .moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestRecordHelpers)
#include "tst_recordhelpers.moc"
