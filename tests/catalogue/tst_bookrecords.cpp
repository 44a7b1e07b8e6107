// The rules of the book catalogue without widgets: saving and correcting copies, call numbers,
// multi-volume entries, refused input, the unique index and two workstations at once. What books
// share with periodicals (taken, counted and lent numbers) is in tst_cataloguerecords.
#include "BookRecords.h"
#include "Isbn.h"
#include "SqlDate.h"
#include "CatalogueFixture.h"
#include "CatalogueRules.h"
#include "PictureBox.h"
#include "RecordHelpers.h"
#include "SchemaUpgrade.h"
#include "TIniIo.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <barrier>
#include <thread>

using namespace CatalogueFixture;

namespace {

// Builds a small 24 by 30 image filled with one colour and encodes it with PictureBox::encodeJpeg.
// This gives picture bytes the save accepts and must store byte for byte.
QByteArray jpeg()
{
    QImage img(24, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    return PictureBox::encodeJpeg(img);
}

// Every field filled, with quotes and SQL words where a careless statement would break.
BookRecord typedRecord()
{
    // A record that passes every check. Several tests expect its number 00017 back as the only
    // number written, and its ten-digit ISBN stored with isbn13 9787111076636.
    BookRecord r;
    r.number = QStringLiteral("00017");
    r.isbn = QStringLiteral("7-111-07663-3");
    r.title = QStringLiteral("O'Brien的\"诗\"选'; drop table 图书资料; --");
    r.classCode = QStringLiteral("I247");
    r.className = QStringLiteral("中国小说");
    r.writer = QStringLiteral("张三 ' or '1'='1");
    r.priceText = QStringLiteral("25.80");
    r.publisher = QStringLiteral("人民文学出版社");
    r.city = QStringLiteral("北京");
    r.year = QStringLiteral("2003");
    r.edition = QStringLiteral("第2版");
    r.pages = QStringLiteral("356页");
    r.size = QStringLiteral("32开");
    r.accessory = QStringLiteral("光盘1张");
    r.series = QStringLiteral("名著丛书");
    r.language = QStringLiteral("中文");
    r.printType = QStringLiteral("横排");
    r.summary = QStringLiteral("第一行\n第二行 \"引号\" 'select'");
    r.memo = QStringLiteral("备注");
    r.inDate = QDate(2024, 5, 2);
    r.batch = QStringLiteral("202405");
    r.secret = QStringLiteral("公开");
    r.position = QStringLiteral("A架3层");
    r.area = QStringLiteral("总馆");
    r.theme = QStringLiteral("文学");
    r.age = QStringLiteral("成人");
    r.carrier = QStringLiteral("356页；21cm");
    r.picture = jpeg();
    return r;
}

// Only the typed fields are compared. id, seq, callNumber and isbn13 are filled in by the save and
// are checked separately by the callers.
void compareTexts(const BookRecord &a, const BookRecord &b)
{
    QCOMPARE(a.number, b.number);
    QCOMPARE(a.isbn, b.isbn);
    QCOMPARE(a.title, b.title);
    QCOMPARE(a.classCode, b.classCode);
    QCOMPARE(a.className, b.className);
    QCOMPARE(a.writer, b.writer);
    // Prices are compared as parsed Money, not as text. A stored 1234.50 therefore matches the
    // typed "1,234.5".
    QCOMPARE(Money::parseTyped(a.priceText), Money::parseTyped(b.priceText));
    QCOMPARE(a.publisher, b.publisher);
    QCOMPARE(a.city, b.city);
    QCOMPARE(a.year, b.year);
    QCOMPARE(a.edition, b.edition);
    QCOMPARE(a.pages, b.pages);
    QCOMPARE(a.size, b.size);
    QCOMPARE(a.accessory, b.accessory);
    QCOMPARE(a.series, b.series);
    QCOMPARE(a.language, b.language);
    QCOMPARE(a.printType, b.printType);
    QCOMPARE(a.summary, b.summary);
    QCOMPARE(a.memo, b.memo);
    QCOMPARE(a.inDate, b.inDate);
    QCOMPARE(a.batch, b.batch);
    QCOMPARE(a.secret, b.secret);
    QCOMPARE(a.position, b.position);
    QCOMPARE(a.area, b.area);
    QCOMPARE(a.theme, b.theme);
    QCOMPARE(a.age, b.age);
    QCOMPARE(a.carrier, b.carrier);
    QCOMPARE(a.picture, b.picture);
}

} // namespace

// Each slot runs once for every engine row added by addEngineRows. init calls SKIP_UNLESS_ENGINE
// before each test.
class TestBookRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void saveReopenChange();
    void newCopyDefaults();
    void callNumbers();
    void quotedTitlesMatchOlderRows();
    void multiVolumeAndCopies_data();
    void multiVolumeAndCopies();
    void refusedInput_data();
    void refusedInput();
    void recalls();
    void uniqueIndex();
    void racingSaves();
};

// Fill a record, save, reopen it by its key, change it, save: the row holds exactly what was typed.
void TestBookRecords::saveReopenChange()
{
    Fixture f;
    BookRecords rules(f.db(), f.clock, f.sink);
    BookRecord r = typedRecord();
    const BookRecord typed = r;
    QStringList numbers;
    // The options are empty, so one plain copy is saved. There is no focus pointer, and the
    // numbers written are collected. On failure the sink's last message becomes the failure text.
    // The empty log afterwards shows that a successful save posts no message at all.
    QVERIFY2(rules.save(r, {}, nullptr, &numbers), qPrintable(f.sink.last()));
    QCOMPARE(numbers, QStringList{QStringLiteral("00017")});
    QVERIFY(f.sink.log.isEmpty());

    // The save filled r.id in place, and that id is the key load needs.
    std::optional<BookRecord> stored = rules.load(r.id);
    QVERIFY(stored);
    compareTexts(*stored, typed);
    // These are the derived fields. The thirteen-digit form of the ISBN is stored. Being the first
    // title in I247, the record gets seq 1, and the call number is the class code, a slash and the
    // seq.
    QCOMPARE(stored->isbn13, QStringLiteral("9787111076636"));
    QCOMPARE(stored->seq, 1);
    QCOMPARE(stored->callNumber, QStringLiteral("I247/1"));

    // 修改: every field changed, the number too.
    BookRecord edit = *stored;
    edit.number = QStringLiteral("A-1");
    edit.isbn = QStringLiteral("978-7-5063-3456-1");
    edit.title = QStringLiteral("改过的书名 \"二\"");
    edit.writer = QStringLiteral("李四");
    edit.priceText = QStringLiteral("1,234.5");
    edit.summary.clear();
    edit.inDate = QDate(2023, 12, 31);
    edit.batch = QStringLiteral("202312");
    edit.position = QStringLiteral("B架");
    edit.picture.clear();
    // With allocation off, the save keeps the seq the loaded record already carries instead of
    // asking for a new one.
    edit.allocateCallNumber = false;
    const BookRecord edited = edit;
    // Saving a record that has an id updates that row, so the table still holds one book.
    QVERIFY2(rules.save(edit), qPrintable(f.sink.last()));
    QCOMPARE(f.books(), 1);
    stored = rules.load(r.id);
    compareTexts(*stored, edited);
    // The thousands separator is accepted: "1,234.5" parses to 1234 yuan 50 fen.
    QCOMPARE(stored->price(), Money::fromYuan(1234, 50));
    QCOMPARE(stored->isbn13, ToIsbn13(edited.isbn));
    QCOMPARE(stored->seq, 1);   // the class did not change: the numbers stay
    QCOMPARE(stored->callNumber, QStringLiteral("I247/1"));
}

// A record with only number, title and price gets the defaults. Status is 在馆, the lend count is 0,
// and the in-date is the fixture clock's 2024-06-15. The batch is 202406, the year and month of
// that date.
void TestBookRecords::newCopyDefaults()
{
    Fixture f;
    BookRecords rules(f.db(), f.clock, f.sink);
    BookRecord r;
    // The surrounding spaces are trimmed before storing, as the check at 178 expects "00001".
    r.number = QStringLiteral(" 00001 ");
    r.title = QStringLiteral("书");
    // A price of zero is accepted.
    r.priceText = QStringLiteral("0");
    QVERIFY(rules.save(r));
    QSqlQuery q = f.db().run(QStringLiteral("select 状态,借出次数,入库时间,批次,图书编号,ISBN,种次号,索书号 from 图书资料"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("在馆"));
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(SqlDate::toDate(q.value(2)), QDate(2024, 6, 15));
    QCOMPARE(q.value(3).toString(), QStringLiteral("202406"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("00001"));
    QCOMPARE(q.value(5).toString(), QString());
    QCOMPARE(q.value(6).toInt(), 0);      // no class: no running number
    QCOMPARE(q.value(7).toString(), QString());
}

// Two copies of one title in one class share 种次号 and 索书号; a new title gets the next one; a
// 种次号 typed by hand is kept.
void TestBookRecords::callNumbers()
{
    Fixture f;
    BookRecords rules(f.db(), f.clock, f.sink);
    // Seeds an earlier title in I247: number X1, ISBN "1", seq 4 (the last argument). The next new
    // title in that class must therefore get 5.
    f.book(QStringLiteral("X1"), QStringLiteral("旧书"), QStringLiteral("I247"), QStringLiteral("1"), 4);
    auto add = [&](const QString &number, const QString &title, const QString &isbn) {
        BookRecord r;
        r.number = number;
        r.title = title;
        r.isbn = isbn;
        r.classCode = QStringLiteral("I247");
        r.priceText = QStringLiteral("10");
        // qFatal is used here because QVERIFY and QCOMPARE expand to a bare return, which cannot
        // compile in a lambda that returns a BookRecord.
        if (!rules.save(r)) qFatal("save refused: %s", qPrintable(f.sink.last()));
        return r;
    };
    // a and b share title and ISBN, so b reuses a's 5. c is a new title and gets 6. d repeats the
    // title with another ISBN and gets 7, which shows a match needs both title and ISBN.
    const BookRecord a = add(QStringLiteral("1"), QStringLiteral("红楼梦"), QStringLiteral("7-02-1"));
    const BookRecord b = add(QStringLiteral("2"), QStringLiteral("红楼梦"), QStringLiteral("7-02-1"));
    const BookRecord c = add(QStringLiteral("3"), QStringLiteral("水浒传"), QStringLiteral("7-02-2"));
    const BookRecord d = add(QStringLiteral("4"), QStringLiteral("红楼梦"), QStringLiteral("7-02-9"));   // another edition
    QCOMPARE(a.seq, 5);
    QCOMPARE(a.callNumber, QStringLiteral("I247/5"));
    QCOMPARE(b.seq, 5);
    QCOMPARE(b.callNumber, QStringLiteral("I247/5"));
    QCOMPARE(c.seq, 6);
    QCOMPARE(d.seq, 7);

    BookRecord manual;
    manual.number = QStringLiteral("5");
    manual.title = QStringLiteral("西游记");
    manual.classCode = QStringLiteral("I247");
    manual.priceText = QStringLiteral("1");
    // A seq typed by hand with allocation off is stored as given. The call number is built from
    // it: I247/40.
    manual.seq = 40;
    manual.allocateCallNumber = false;
    QVERIFY(rules.save(manual));
    QCOMPARE(manual.seq, 40);
    QCOMPARE(manual.callNumber, QStringLiteral("I247/40"));
    // The next free seq for a title with no earlier copy is the class maximum plus one. Here the
    // maximum is 40, so the result is 41.
    QCOMPARE(rules.callNumberFor(QStringLiteral("I247"), QStringLiteral("新书"), QString()).seq, 41);
    // A class code of only spaces counts as no class, so no running number is given.
    QCOMPARE(rules.callNumberFor(QStringLiteral(" "), QStringLiteral("新书"), QString()).seq, 0);
}

// A title holding quotes finds its earlier copies, whether they were stored as typed or with the
// fullwidth quotes older versions wrote.
void TestBookRecords::quotedTitlesMatchOlderRows()
{
    Fixture f;
    BookRecords rules(f.db(), f.clock, f.sink);
    const QString title = QStringLiteral("O'Neil \"戏剧\"集");
    // Stores the earlier copy with its title passed through RecordHelpers::EscapeQuotes, with the
    // same class and ISBN and seq 3. The new save must find it and reuse 3 rather than allocate 4.
    f.book(QStringLiteral("OLD"), RecordHelpers::EscapeQuotes(title), QStringLiteral("I561"), QStringLiteral("7'1"), 3);
    BookRecord r;
    r.number = QStringLiteral("N1");
    r.title = title;
    r.isbn = QStringLiteral("7'1");
    r.classCode = QStringLiteral("I561");
    r.priceText = QStringLiteral("9");
    QVERIFY(rules.save(r));
    QCOMPARE(r.seq, 3);
    QCOMPARE(r.callNumber, QStringLiteral("I561/3"));
    // With both rows present, the lookup by the typed title returns the row just saved, N1, not
    // OLD.
    QCOMPARE(rules.findByTitle(title)->number, QStringLiteral("N1"));
    // The row stored as typed is found by the next copy too.
    BookRecord again = r;
    // id 0 makes the save insert a new row instead of updating r. Turning allocation back on
    // forces a fresh lookup, which must match N1's typed title and reuse 3. The count then sees N1
    // and N2, since OLD holds the escaped form.
    again.id = 0;
    again.number = QStringLiteral("N2");
    again.allocateCallNumber = true;
    QVERIFY(rules.save(again));
    QCOMPARE(again.seq, 3);
    QCOMPARE(f.count(QStringLiteral("select count(*) from 图书资料 where 图书名称=?"), {title}), 2);
}

void TestBookRecords::multiVolumeAndCopies_data()
{
    // Each row gives the volume count, the copy count, and the titles expected in insertion order.
    // Two volumes become 上/下, three become 上/中/下, and four become 第n卷. Copies repeat each volume
    // next to itself.
    QTest::addColumn<int>("volumes");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("上下卷") << 2 << 1 << QStringList{"史记（上）", "史记（下）"};
    QTest::newRow("上中下卷") << 3 << 1 << QStringList{"史记（上）", "史记（中）", "史记（下）"};
    QTest::newRow("4卷") << 4 << 1 << QStringList{"史记（第1卷）", "史记（第2卷）", "史记（第3卷）", "史记（第4卷）"};
    QTest::newRow("3本") << 1 << 3 << QStringList{"史记", "史记", "史记"};
    QTest::newRow("3卷x2本") << 3 << 2
                             << QStringList{"史记（上）", "史记（上）", "史记（中）", "史记（中）", "史记（下）", "史记（下）"};
}

// One entry writes volumes x copies rows with consecutive numbers, one call number for all.
void TestBookRecords::multiVolumeAndCopies()
{
    QFETCH(int, volumes);
    QFETCH(int, copies);
    QFETCH(QStringList, titles);
    Fixture f;
    BookRecords rules(f.db(), f.clock, f.sink);
    BookRecord r;
    r.number = QStringLiteral("B0098");
    r.title = QStringLiteral("史记");
    r.classCode = QStringLiteral("K204");
    r.priceText = QStringLiteral("30");
    QStringList numbers;
    // {volumes, copies} asks for volumes times copies rows from one entry. numbers receives one
    // number per row.
    QVERIFY2(rules.save(r, {volumes, copies}, nullptr, &numbers), qPrintable(f.sink.last()));
    QCOMPARE(numbers.size(), titles.size());
    QSqlQuery q = f.db().run(QStringLiteral("select 图书编号,图书名称,种次号,索书号 from 图书资料 order by ID"));
    int i = 0;
    while (q.next()) {
        // The numbers continue from B0098, keeping the prefix and the four-digit zero padding. Row
        // i is B0098 plus i, so six rows end at B0103.
        QCOMPARE(q.value(0).toString(), QStringLiteral("B%1").arg(98 + i, 4, 10, QLatin1Char('0')));
        QCOMPARE(q.value(1).toString(), titles.at(i));
        // Every row, whatever its volume, shares seq 1 and the call number K204/1.
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toString(), QStringLiteral("K204/1"));
        QCOMPARE(numbers.at(i), q.value(0).toString());
        ++i;
    }
    // Catches a save that wrote fewer rows than expected, since the loop alone would pass on too
    // few.
    QCOMPARE(i, titles.size());
}

void TestBookRecords::refusedInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("message");
    using F = BookRecords::Field;
    // 10000 characters is longer than any of the limits in the rows below.
    const QString huge(10000, QChar(u'书'));
    // The columns are the field to spoil, its value, the field the save must name for focus, and
    // the one message expected.
    QTest::newRow("empty number") << "number" << "  " << int(F::Number) << "图书编号不能为空值！";
    QTest::newRow("empty title") << "title" << " " << int(F::Title) << "图书名称不能为空值！";
    QTest::newRow("pasted title") << "title" << huge << int(F::Title) << "图书名称的内容过长，最多只能输入225个字符！";
    QTest::newRow("pasted number") << "number" << huge << int(F::Number) << "图书编号的内容过长，最多只能输入50个字符！";
    QTest::newRow("pasted writer") << "writer" << huge << int(F::Writer) << "作者信息的内容过长，最多只能输入255个字符！";
    QTest::newRow("pasted shelf") << "position" << huge << int(F::Position) << "存放位置的内容过长，最多只能输入50个字符！";
    // Prices in words, with trailing SQL, with three decimals, or negative all get the same
    // bad-price message. An empty price gets its own message.
    QTest::newRow("price words") << "price" << "十元" << int(F::Price) << CatalogueRules::badPriceText();
    QTest::newRow("price sql") << "price" << "1; drop table 图书资料" << int(F::Price) << CatalogueRules::badPriceText();
    QTest::newRow("price three decimals") << "price" << "1.005" << int(F::Price) << CatalogueRules::badPriceText();
    QTest::newRow("price negative") << "price" << "-3" << int(F::Price) << CatalogueRules::badPriceText();
    QTest::newRow("price empty") << "price" << "" << int(F::Price) << "定价不能为空值！";
    QTest::newRow("date out of range") << "date" << "1800-01-01" << int(F::InDate) << CatalogueRules::badDateText("入库时间");
    // Bytes that are not a recognised picture are refused by format, not stored as they are.
    QTest::newRow("picture not a picture") << "picture" << "GIF89a not really" << int(F::Picture) << "图片格式无法识别！";
}

// Bad input: the message, the field to focus, nothing stored; the record keeps what was typed.
void TestBookRecords::refusedInput()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, focus);
    QFETCH(QString, message);
    Fixture f;
    BookRecords rules(f.db(), f.clock, f.sink);
    BookRecord r = typedRecord();
    // Only one field of an otherwise valid record is spoiled, so the refusal can only come from
    // that field.
    if (field == "number") r.number = value;
    else if (field == "title") r.title = value;
    else if (field == "writer") r.writer = value;
    else if (field == "position") r.position = value;
    else if (field == "price") r.priceText = value;
    else if (field == "date") r.inDate = QDate::fromString(value, Qt::ISODate);
    else if (field == "picture") r.picture = value.toLatin1();
    const BookRecord typed = r;
    // got starts at None, so the comparison at 339 proves the save set it.
    BookRecords::Field got = BookRecords::Field::None;
    QVERIFY(!rules.save(r, {}, &got));
    QCOMPARE(int(got), focus);
    // Exactly one message is posted, and it has the kind "warn".
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("warn"));
    QCOMPARE(f.books(), 0);
    // A refused save leaves the record exactly as typed, with no trimming or normalising.
    compareTexts(r, typed);
}

void TestBookRecords::recalls()
{
    Fixture f;
    BookRecords rules(f.db(), f.clock, f.sink);
    // Two rows share ISBN and title. The later one, 00018 by 较新, is the one both lookups must
    // return.
    BookRecord r = typedRecord();
    QVERIFY(rules.save(r));
    BookRecord newer = typedRecord();
    newer.number = QStringLiteral("00018");
    newer.writer = QStringLiteral("较新");
    QVERIFY(rules.save(newer));
    // The ten-digit and thirteen-digit forms find the same row. A truncated ISBN finds nothing.
    QCOMPARE(rules.findByIsbn(QStringLiteral("7-111-07663-3"))->writer, QStringLiteral("较新"));
    QCOMPARE(rules.findByIsbn(QStringLiteral("9787111076636"))->number, QStringLiteral("00018"));
    QVERIFY(!rules.findByIsbn(QStringLiteral("7-111-07663")));
    QCOMPARE(rules.findByTitle(typedRecord().title)->number, QStringLiteral("00018"));
    // A title carrying an SQL fragment matches nothing, and a blank title finds nothing rather
    // than every row.
    QVERIFY(!rules.findByTitle(QStringLiteral("' or '1'='1")));
    QVERIFY(!rules.findByTitle(QStringLiteral("  ")));
}

// The upgrade adds a unique index on the copy numbers when none is stored twice, and leaves a
// database with duplicates as it is.
void TestBookRecords::uniqueIndex()
{
    {
        // A new fixture already has the unique index, so a second U1 throws DbError. The upgrade
        // then returns 0, while at 395 it returns 1 once it can add the index.
        Fixture f;
        f.book(QStringLiteral("U1"), QStringLiteral("a"), QString(), QString(), 0);
        bool refused = false;
        try {
            f.book(QStringLiteral("U1"), QStringLiteral("b"), QString(), QString(), 0);
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(UpgradeSchema(f.db(), f.current.ini()), 0);
    }
    {
        Fixture f;
        // Without the index, two D1 rows can be stored, giving a database that holds duplicates.
        f.db().exec(QStringLiteral("drop index ux_图书资料_图书编号"));
        f.book(QStringLiteral("D1"), QStringLiteral("a"), QString(), QString(), 0);
        f.book(QStringLiteral("D1"), QStringLiteral("b"), QString(), QString(), 0);
        QCOMPARE(UpgradeSchema(f.db(), f.current.ini()), 0);
        // The save still refuses a third D1.
        BookRecords rules(f.db(), f.clock, f.sink);
        BookRecord r;
        r.number = QStringLiteral("D1");
        r.title = QStringLiteral("c");
        r.priceText = QStringLiteral("1");
        // The save's own check still refuses D1, leaving two rows.
        QVERIFY(!rules.save(r));
        QCOMPARE(f.books(), 2);
        // Deleting b leaves D1 once, so the upgrade can now add the index.
        f.db().exec(QStringLiteral("delete from 图书资料 where 图书名称='b'"));
        QCOMPARE(UpgradeSchema(f.db(), f.current.ini()), 1);
    }
}

// Two workstations save at the same moment, round after round, each offered the same number and
// each a new title in the same class: one number is stored once, and no two titles share a 种次号.
void TestBookRecords::racingSaves()
{
    const int rounds = 10;
    Fixture f;
    // Without the unique index the check inside the save must hold on its own.
    f.db().exec(QStringLiteral("drop index ux_图书资料_图书编号"));
    // Each thread opens its own named Database with the fixture's config, so the two saves run on
    // separate connections.
    const DbConfig config = f.current.test().config();
    // Each thread arrives twice per round, before each of its two saves. Every path through desk
    // must arrive that many times or the other thread blocks.
    std::barrier sync(2);
    // Each thread writes only its own slot of these arrays. They are read only after both joins.
    QList<bool> saved[2];
    QString setupError[2];
    QStringList refusals[2];
    auto desk = [&](int who) {
        Database db(QStringLiteral("desk-%1").arg(who));
        if (!db.open(config)) {
            setupError[who] = db.lastError();
            // A desk that cannot connect still arrives rounds times two, so the other desk is not
            // left waiting at the barrier.
            for (int i = 0; i < rounds * 2; ++i) sync.arrive_and_wait();
            return;
        }
        ScriptedMessageSink sink;
        FixedClock clock;
        BookRecords rules(db, clock, sink);
        for (int i = 0; i < rounds; ++i) {
            // The same number offered to both, then two new titles with their own numbers.
            BookRecord r;
            // Both desks build the same number, R000 to R009, but give it different titles.
            r.number = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
            r.title = QStringLiteral("桌%1书%2").arg(who).arg(i);
            r.classCode = QStringLiteral("TP31");
            r.priceText = QStringLiteral("1");
            sync.arrive_and_wait();
            saved[who] << rules.save(r);
            if (!saved[who].last()) refusals[who] << sink.last();
            BookRecord other;
            other.number = QStringLiteral("S%1-%2").arg(who).arg(i);
            other.title = QStringLiteral("另%1书%2").arg(who).arg(i);
            other.classCode = QStringLiteral("TP31");
            other.priceText = QStringLiteral("1");
            sync.arrive_and_wait();
            // This number is unique to the desk, so a refusal here is a real failure and is
            // reported through setupError.
            if (!rules.save(other)) setupError[who] = sink.last();
        }
    };
    // Both desks run concurrently. They are joined before any QVERIFY, because those macros only
    // work on the test thread.
    std::thread t0(desk, 0), t1(desk, 1);
    t0.join();
    t1.join();
    QCOMPARE(setupError[0], QString());
    QCOMPARE(setupError[1], QString());
    for (int i = 0; i < rounds; ++i)
        QVERIFY2(saved[0].at(i) != saved[1].at(i), qPrintable(QStringLiteral("round %1").arg(i)));
    for (const QStringList &list : refusals)
        for (const QString &m : list) QVERIFY2(m.startsWith(QStringLiteral("图书编号[R")), qPrintable(m));
    // Each round stores one R row and two S rows: 3 per round, 30 in all, with 30 distinct
    // numbers. All 30 rows are different titles in TP31, and 30 distinct seqs with a maximum of 30
    // leave no number skipped above 0.
    QCOMPARE(f.books(), rounds * 3);
    QCOMPARE(f.count(QStringLiteral("select count(distinct 图书编号) from 图书资料")), rounds * 3);
    QCOMPARE(f.count(QStringLiteral("select count(distinct 种次号) from 图书资料")), rounds * 3);
    QCOMPARE(f.count(QStringLiteral("select max(种次号) from 图书资料")), rounds * 3);
}

// QTEST_MAIN supplies main, which runs the slots. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(TestBookRecords)
#include "tst_bookrecords.moc"
