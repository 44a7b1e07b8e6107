/*
 * A Qt Test suite that checks ReaderRecords, the reader register, once for each database engine
 * row that initTestCase_data adds. Each test builds a fresh CurrentDb, seeds reader types,
 * readers, loans and packages through Seed or plain SQL, and creates a ReaderRecords over that
 * connection, a clock and a message sink. It then checks what save, load, deleteReader,
 * nextNumber, termsFor and statusOnSave return, the rows they leave, and the messages they send.
 * Refusals are read back from a ScriptedMessageSink that a ScopedMessageSink installs. The
 * two-desk tests open a second connection, through openAnother or a thread, to write while the
 * first one works.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "ReaderPackages.h"
#include "ReaderRecords.h"
#include "Seed.h"
#include "SqlDate.h"
#include "WriteProbeSink.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

namespace {
// The clock of the tests whose dates do not depend on a fixed day.
const SystemClock systemClock;
}

// The rules of the reader register: numbers, card terms, status, saving and deleting.
class TestReaderRecords : public QObject {
    Q_OBJECT
private slots:
    // addEngineRows fills the global data table, so QTest runs every test function once per engine
    // row. init then runs SKIP_UNLESS_ENGINE before each of those runs.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void nextNumber_data();
    void nextNumber();
    void termsFromType_data();
    void termsFromType();
    void statusOnSave_data();
    void statusOnSave();
    void newReaderStored_data();
    void newReaderStored();
    void editKeepsLostCardAndCounters();
    void refusals_data();
    void refusals();
    void duplicateNumber();
    void numberTakenMeanwhileByAnotherDesk();
    void existingDuplicatesSkipTheIndex();
    void quotesStoredAsTyped();
    void photoRoundTrip();
    void deleteReader_data();
    void deleteReader();
    void renumberWithOpenLoansRefused();
    void numbersStoredTrimmed();
    void packageHolderChangesType_data();
    void packageHolderChangesType();
    void lossCommittedDuringSaveSurvives();
    void refusalsShownAfterRollback_data();
    void refusalsShownAfterRollback();

private:
    static void holdPackage(const Database &db, const QString &number, const QDate &end, const QString &rowState,
                            const QString &status);
    // Returns the single value of sql, through Database::scalar, as text; the checks use it to
    // read one column of one row.
    static QString text(const Database &db, const QString &sql, const QVariantList &binds = {});
    static void addType(const Database &db, const QString &name, const QString &limit, int months,
                        bool fixed = false, const QString &deposit = QStringLiteral("20"));
    static ReaderRecord reader(const QString &number, const QString &type = QStringLiteral("学生"));
    static QByteArray jpeg(int w = 100, int h = 125);
    // The where text is appended right after the table name, so it must be empty or begin with
    // "where". Left empty, it counts every row.
    static int count(const Database &db, const QString &where = {}, const QVariantList &binds = {});

    // A current database with the type 学生, a scripted sink installed, and the rules over both.
    struct Library {
        // Members are built in declaration order: the connection, then db referring into it, then
        // the sink, its scope and rr. So rr starts over a live connection with the sink already
        // installed. Destruction runs in reverse, so the scope is removed before the sink goes.
        CurrentDb c{currentEngine()};
        Database &db = c.db();
        ScriptedMessageSink sink;
        ScopedMessageSink scope{&sink};
        ReaderRecords rr{db, systemClock, sink};
        // Every Library test saves readers of type 学生. A save with an unknown type is refused (see
        // refusals), so the type must exist from the start; it has limit flag 无 and 0 months.
        Library() { addType(db, QStringLiteral("学生"), QStringLiteral("无"), 0); }
    };
};

void TestReaderRecords::addType(const Database &db, const QString &name, const QString &limit, int months,
                                bool fixed, const QString &deposit)
{
    // The limit flag has no named field, so it goes through extra, keyed by its column name. The
    // named fields carry the deposit, the fixed-rent mark and the months.
    Seed::add(db, Seed::ReaderType{.name = name, .deposit = deposit, .fixedRent = fixed, .validMonths = months,
                                   .extra = {{"期限限制", limit}}});
}

ReaderRecord TestReaderRecords::reader(const QString &number, const QString &type)
{
    // Fills only what a save needs. createDay is fixed so that stored dates are predictable. id
    // keeps its default, which refusals expects to stay 0 after a refused save.
    ReaderRecord r;
    r.number = number;
    r.name = QStringLiteral("张三");
    r.sex = QStringLiteral("男");
    r.type = type;
    r.status = QStringLiteral("正常");
    r.createDay = QDate(2024, 5, 6);
    r.limitFlag = QStringLiteral("无");
    return r;
}

QByteArray TestReaderRecords::jpeg(int w, int h)
{
    // A blue fill with a yellow diagonal at (y % w, y) for each row. In the default 100x125 image,
    // rows 100 to 124 wrap back to columns 0 to 24.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    for (int y = 0; y < h; ++y)
        img.setPixel(y % w, y, qRgb(250, 250, 0));   // not a flat picture
    // Encoded through PictureBox; photoRoundTrip expects a save of these bytes to read back byte
    // for byte.
    return PictureBox::encodeJpeg(img);
}

int TestReaderRecords::count(const Database &db, const QString &where, const QVariantList &binds)
{
    return db.scalar(QStringLiteral("select count(*) from 读者资料 ") + where, binds).toInt();
}

QString TestReaderRecords::text(const Database &db, const QString &sql, const QVariantList &binds)
{
    return db.scalar(sql, binds).toString();
}

// What the recharge desk leaves: the reader holds a package of type 包租甲 with 50 loans, 3 of
// them used, his card and the package ending on `end`; the package row in state rowState.
void TestReaderRecords::holdPackage(const Database &db, const QString &number, const QDate &end,
                                    const QString &rowState, const QString &status)
{
    // The true value comes from the dialect and is spliced in with arg; the other values are
    // bound. The counters 50/47/3 match the size and left of the package row added next, so the
    // reader row and the package row agree.
    db.exec(QStringLiteral("update 读者资料 set 包租=%1,当前包租量=50,当前可用量=47,当前已用量=3,状态=?,截止日期=?,"
                           "有效期限制=? where 编号=?")
                .arg(db.dialect().trueValue()),
            {status, SqlDate::bindDate(end), QStringLiteral("有"), number});
    // The package runs for one year, up to end. Later checks read its 状态 back from 包租充值 to see
    // whether it was closed.
    Seed::add(db, Seed::Package{.reader = number, .size = 50, .left = 47, .status = rowState, .from = end.addYears(-1),
                                .until = end,
                                .extra = {{"姓名", QStringLiteral("张三")}, {"读者类型", QStringLiteral("包租甲")}, {"充值金额", 300}}});
}

// ---------------------------------------------------------------- numbers

void TestReaderRecords::nextNumber_data()
{
    QTest::addColumn<QStringList>("stored");   // in insertion (ID) order
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // With no rows there is no previous number, so the count starts at 1, padded to width 5.
    QTest::newRow("empty table") << QStringList() << 5 << "00001";
    QTest::newRow("after 00041") << QStringList{"00041"} << 5 << "00042";
    // The newest row decides, not the largest number: 00041 was inserted after 00050, so the next
    // number is 00042.
    QTest::newRow("newest by ID, not the largest") << QStringList{"00050", "00041"} << 5 << "00042";
    // The newest number A12 is not a whole number, so the count restarts at 1 even though 00007
    // exists.
    QTest::newRow("not a whole number") << QStringList{"00007", "A12"} << 5 << "00001";
    // 999 + 1 = 1000 needs four digits. The width only pads; it never cuts the number.
    QTest::newRow("grows past the width") << QStringList{"999"} << 3 << "1000";
    QTest::newRow("width 0 pads nothing") << QStringList{"7"} << 0 << "8";
    // " 0041 " trims to 0041, which gives 42, padded to width 4 as 0042.
    QTest::newRow("blanks around the number") << QStringList{" 0041 "} << 4 << "0042";
}

void TestReaderRecords::nextNumber()
{
    QFETCH(QStringList, stored);
    QFETCH(int, width);
    QFETCH(QString, expected);
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // Seeded in list order, so IDs follow the list and the last entry is the newest row.
    for (const QString &n : stored)
        Seed::add(db, Seed::Reader{.number = n, .name = QStringLiteral("甲")});
    ScriptedMessageSink sink;
    ReaderRecords rr(db, systemClock, sink);
    QCOMPARE(rr.nextNumber(width), expected);
    // offeredNumber with true must offer the same number as nextNumber; with false it offers
    // nothing.
    QCOMPARE(rr.offeredNumber(true, width), expected);
    QCOMPARE(rr.offeredNumber(false, width), QString());
}

// ---------------------------------------------------------------- card terms

void TestReaderRecords::termsFromType_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("base");
    QTest::addColumn<QDate>("expected");
    // 29 Feb 2008 plus 12 months would be 29 Feb 2009, which does not exist, so the expected end
    // rolls over to 1 March 2009.
    QTest::newRow("leap day + 12 months") << "有" << 12 << QDate(2008, 2, 29) << QDate(2009, 3, 1);
    // 31 Jan plus one month has no 31 Feb; in 2024 it rolls over past 29 Feb to 1 March.
    QTest::newRow("31 Jan + 1 month") << "有" << 1 << QDate(2024, 1, 31) << QDate(2024, 3, 1);
    // An end date needs both the limit flag 有 and a positive month count; without either, the end
    // stays an invalid QDate.
    QTest::newRow("no limit") << "无" << 12 << QDate(2008, 2, 29) << QDate();
    QTest::newRow("limit without months") << "有" << 0 << QDate(2008, 2, 29) << QDate();
    // 12000 months is 1000 years, which lands in 3008. The expected end is clamped to
    // ReaderRecords::latestDate().
    QTest::newRow("beyond the last date") << "有" << 12000 << QDate(2008, 2, 29) << ReaderRecords::latestDate();
}

void TestReaderRecords::termsFromType()
{
    QFETCH(QString, limit);
    QFETCH(int, months);
    QFETCH(QDate, base);
    QFETCH(QDate, expected);
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // The deposit is seeded as the text 35.5, which must come back as 35 yuan 50 in the terms and
    // after the round trip.
    addType(db, QStringLiteral("学生"), limit, months, false, QStringLiteral("35.5"));
    ScriptedMessageSink sink;
    ReaderRecords rr(db, systemClock, sink);

    // The name is passed with blanks around it and must still find the type.
    const ReaderTypeTerms t = rr.termsFor(QStringLiteral(" 学生 "), base);
    QVERIFY(t.found);
    QCOMPARE(t.deposit, Money::fromYuan(35, 50));
    QCOMPARE(t.limitFlag, limit);
    QCOMPARE(t.endDay, expected);

    // The date survives the round trip through the engine.
    ReaderRecord r = reader(QStringLiteral("0001"));
    r.createDay = base;
    r.limitFlag = t.limitFlag;
    r.endDay = t.endDay;
    r.deposit = t.deposit;
    ScopedMessageSink scope(&sink);
    // The sink is installed only here, so any refusal from save can be printed as the failure
    // reason.
    QVERIFY2(rr.save(r, {}), qPrintable(sink.last()));
    const auto back = rr.load(QStringLiteral("0001"));
    QVERIFY(back);
    QCOMPARE(back->endDay, expected);
    QCOMPARE(back->createDay, base);
    QCOMPARE(back->deposit, Money::fromYuan(35, 50));

    // An unknown type gives no deposit and no expiry.
    const ReaderTypeTerms none = rr.termsFor(QStringLiteral("没有这个类型"), base);
    QVERIFY(!none.found);
    QCOMPARE(none.limitFlag, QStringLiteral("无"));
    QVERIFY(none.deposit.isZero());
    QVERIFY(!none.endDay.isValid());
}

// ---------------------------------------------------------------- status

void TestReaderRecords::statusOnSave_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("endOffset");   // days from today; 9999: no end date
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("expected");
    // The clock is fixed at 15 June 2024. An end day equal to today is still valid, so 过期 turns
    // back to 正常; one day earlier stays 过期.
    QTest::newRow("expired, end moved to today") << "过期" << false << "有" << 0 << false << "正常";
    QTest::newRow("expired, end still past") << "过期" << false << "有" << -1 << false << "过期";
    // Holding a package keeps 过期 even though the end day lies ten days ahead.
    QTest::newRow("expired, holds a package") << "过期" << true << "有" << 10 << false << "过期";
    // With limit flag 无 a past end day does not matter, so 过期 becomes 正常.
    QTest::newRow("expired, type without limit") << "过期" << false << "无" << -5 << false << "正常";
    QTest::newRow("normal stays") << "正常" << false << "有" << 30 << false << "正常";
    // A fixed-rent type with no package held gives 等待. With a package held (next row) it stays 正常.
    QTest::newRow("fixed-rent without package waits") << "正常" << false << "无" << 9999 << true << "等待";
    QTest::newRow("fixed-rent with package") << "正常" << true << "有" << 30 << true << "正常";
    // 挂失 and 注销 are kept whatever the type, end day or package.
    QTest::newRow("lost card kept") << "挂失" << false << "无" << 9999 << false << "挂失";
    QTest::newRow("cancelled card kept") << "注销" << false << "无" << 9999 << true << "注销";
    // 等待 clears to 正常 once the type is no longer fixed-rent.
    QTest::newRow("waiting, type no longer fixed-rent") << "等待" << false << "有" << 30 << false << "正常";
}

void TestReaderRecords::statusOnSave()
{
    QFETCH(QString, status);
    QFETCH(bool, held);
    QFETCH(QString, limit);
    QFETCH(int, endOffset);
    QFETCH(bool, fixed);
    QFETCH(QString, expected);
    CurrentDb c(currentEngine());
    FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    ScriptedMessageSink sink;
    ReaderRecords rr(c.db(), clock, sink);
    ReaderRecord r = reader(QStringLiteral("1"));
    r.status = status;
    r.heldPackage = held;
    r.limitFlag = limit;
    // 9999 is the table's sign for no end day and becomes an invalid QDate; any other offset
    // counts from the fixed today.
    r.endDay = endOffset == 9999 ? QDate() : clock.today().addDays(endOffset);
    QCOMPARE(rr.statusOnSave(r, fixed), expected);
}

void TestReaderRecords::newReaderStored_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary type") << false << "正常";
    QTest::newRow("fixed-rent type") << true << "等待";
}

void TestReaderRecords::newReaderStored()
{
    QFETCH(bool, fixed);
    QFETCH(QString, expected);
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // One type whose fixed-rent mark comes from the row decides whether a new reader starts as 正常
    // or 等待.
    addType(db, QStringLiteral("包租读者"), QStringLiteral("有"), 12, fixed);
    ScriptedMessageSink sink;
    ScopedMessageSink scope(&sink);
    ReaderRecords rr(db, systemClock, sink);
    // The number is typed with blanks and must be stored trimmed, and the trimmed number must be
    // written back into r.
    ReaderRecord r = reader(QStringLiteral(" 0007 "), QStringLiteral("包租读者"));
    r.department = QStringLiteral("编辑");    // the drop-down's command word is not a department
    QVERIFY2(rr.save(r, {}), qPrintable(sink.last()));
    // save writes the new row's ID back into the record it was given.
    QVERIFY(r.id > 0);
    QCOMPARE(r.number, QStringLiteral("0007"));

    QSqlQuery q = db.run(QStringLiteral("select 状态,借阅次数,当前包租量,当前可用量,当前已用量,包租,密码,单位部门,编号 "
                                        "from 读者资料 where ID=?"), {r.id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), expected);
    // Columns 1 to 4 are the loan count and the three package counters: each must be written as 0,
    // not left null.
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(!q.value(i).isNull());
        QCOMPARE(q.value(i).toInt(), 0);
    }
    // A new reader holds no package, and the department text 编辑 must not be stored.
    QCOMPARE(q.value(5).toBool(), false);
    QCOMPARE(q.value(6).toString(), QStringLiteral("vexa"));
    QCOMPARE(q.value(7).toString(), QString());
    QCOMPARE(q.value(8).toString(), QStringLiteral("0007"));
    // A successful save sends no message at all.
    QVERIFY(sink.log.isEmpty());
}

void TestReaderRecords::editKeepsLostCardAndCounters()
{
    Library lib;
    ReaderRecord r = reader(QStringLiteral("0001"));
    QVERIFY(lib.rr.save(r, {}));
    // Meanwhile the loss desk reports the card lost and a lending counted loans; an old row may
    // also hold null counters.
    lib.db.exec(QStringLiteral("update 读者资料 set 状态='挂失',借阅次数=5,当前包租量=null where ID=?"), {r.id});

    ReaderRecord edited = *lib.rr.load(QStringLiteral("0001"));
    edited.status = QStringLiteral("正常");   // what the editor had on screen
    edited.tel = QStringLiteral("010-1234");
    // Passing the old number 0001 makes this an edit of that row, not a new reader.
    QVERIFY2(lib.rr.save(edited, QStringLiteral("0001")), qPrintable(lib.sink.last()));
    QSqlQuery q = lib.db.run(QStringLiteral("select 状态,借阅次数,当前包租量,联系电话 from 读者资料 where ID=?"), {r.id});
    QVERIFY(q.next());
    // The editor's 正常 must not overwrite the 挂失 written meanwhile, the loan count 5 must survive,
    // and the null counter must come back non-null, while the phone is still updated.
    QCOMPARE(q.value(0).toString(), QStringLiteral("挂失"));
    QCOMPARE(q.value(1).toInt(), 5);
    QVERIFY(!q.value(2).isNull());
    QCOMPARE(q.value(3).toString(), QStringLiteral("010-1234"));
}

// ---------------------------------------------------------------- refusals

void TestReaderRecords::refusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("birthDay");
    QTest::addColumn<QByteArray>("photo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    using F = ReaderRecords::Field;
    const QDate none;
    // A number of blanks only counts as empty, so it is refused as blank.
    QTest::newRow("blank number") << "  " << "张三" << "学生" << none << QByteArray() << "读者编号不能为空值!" << int(F::Number);
    QTest::newRow("blank name") << "0002" << " " << "学生" << none << QByteArray() << "读者姓名不能为空值!" << int(F::Name);
    QTest::newRow("blank type") << "0002" << "张三" << "" << none << QByteArray() << "读者类型不能为空值!" << int(F::Type);
    // The quote and the always-true clause must be matched as plain text, so no type matches and
    // the type counts as unknown.
    QTest::newRow("unknown type") << "0002" << "张三" << "学生' or '1'='1" << none << QByteArray()
                                  << "当前选择的读者类型不存在，请从下拉表中选择正确的读者类型!" << int(F::Type);
    // " 0001" trims to 0001, which the first reader holds. The message names the trimmed number.
    QTest::newRow("number taken") << " 0001" << "张三" << "学生" << none << QByteArray()
                                  << "当前输入的读者编号[0001]已被其他读者使用,请输入其他编号!" << int(F::Number);
    // 1800 lies below the allowed range that the message names.
    QTest::newRow("birth date out of range") << "0002" << "张三" << "学生" << QDate(1800, 1, 1) << QByteArray()
                                             << "日期超出允许的范围，请输入1900-01-01至2999-12-31之间的日期!"
                                             << int(F::BirthDay);
    QTest::newRow("photo not a picture") << "0002" << "张三" << "学生" << none << QByteArray("GIF? no, text")
                                         << "图片格式无法识别！" << int(F::Photo);
}

// Every row starts with reader 0001 saved, so that the number-taken row has something to clash
// with.
void TestReaderRecords::refusals()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QDate, birthDay);
    QFETCH(QByteArray, photo);
    QFETCH(QString, message);
    QFETCH(int, focus);
    Library lib;
    ReaderRecord first = reader(QStringLiteral("0001"));
    QVERIFY(lib.rr.save(first, {}));

    ReaderRecord r = reader(number, type);
    r.name = name;
    r.birthDay = birthDay;
    r.photo = photo;
    ReaderRecords::Field f = ReaderRecords::Field::None;
    // The third argument receives the field that the form should focus for the refusal.
    QVERIFY(!lib.rr.save(r, {}, &f));
    // Exactly one message, of kind warn, for each refusal.
    QCOMPARE(lib.sink.texts(), QStringList{message});
    QCOMPARE(lib.sink.log.first().kind, QStringLiteral("warn"));
    QCOMPARE(int(f), focus);
    // A refused save gives r no ID and adds no row; the table still holds only 0001.
    QCOMPARE(r.id, qint64(0));
    QCOMPARE(count(lib.db), 1);
}

void TestReaderRecords::duplicateNumber()
{
    Library lib;
    ReaderRecord a = reader(QStringLiteral("0001"));
    ReaderRecord b = reader(QStringLiteral("0002"));
    QVERIFY(lib.rr.save(a, {}));
    QVERIFY(lib.rr.save(b, {}));

    // Keeping one's own number is accepted; taking another reader's is refused.
    b.name = QStringLiteral("李四");
    // Saving 0002 under its own number is an edit, not a clash with itself.
    QVERIFY(lib.rr.save(b, QStringLiteral("0002")));
    ReaderRecord taken = b;
    taken.number = QStringLiteral("0001");
    ReaderRecords::Field f = ReaderRecords::Field::None;
    // Renaming 0002 to 0001 collides with reader a and must be refused with the number field as
    // focus.
    QVERIFY(!lib.rr.save(taken, QStringLiteral("0002"), &f));
    QCOMPARE(lib.sink.last(), ReaderRecords::duplicateNumberText(QStringLiteral("0001")));
    QCOMPARE(f, ReaderRecords::Field::Number);
    // Still exactly one 0002 row, holding the name from the accepted save.
    QCOMPARE(count(lib.db, QStringLiteral("where 编号=?"), {QStringLiteral("0002")}), 1);
    QCOMPARE(lib.rr.load(QStringLiteral("0002"))->name, QStringLiteral("李四"));
}

void TestReaderRecords::numberTakenMeanwhileByAnotherDesk()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    addType(db, QStringLiteral("学生"), QStringLiteral("无"), 0);
    // A second connection to the same database, standing for another workstation.
    std::unique_ptr<Database> other = c.test().openAnother(QStringLiteral("desk2"));
    ScriptedMessageSink sink;
    ScopedMessageSink scope(&sink);
    ReaderRecords desk1(db, systemClock, sink);
    ReaderRecords desk2(*other, systemClock, sink);
    ReaderRecord first = reader(QStringLiteral("0001"));
    QVERIFY(desk1.save(first, {}));

    // Both desks are offered the same number; the second to save is refused.
    const QString offered1 = desk1.nextNumber(4);
    const QString offered2 = desk2.nextNumber(4);
    QCOMPARE(offered1, QStringLiteral("0002"));
    QCOMPARE(offered2, offered1);
    ReaderRecord r2 = reader(offered2);
    r2.name = QStringLiteral("二号台");
    QVERIFY(desk2.save(r2, {}));
    ReaderRecord r1 = reader(offered1);
    r1.name = QStringLiteral("一号台");
    // desk2 has already committed 0002, so desk1's save must be refused with the duplicate text,
    // and desk2's row must be kept.
    QVERIFY(!desk1.save(r1, {}));
    QCOMPARE(sink.last(), ReaderRecords::duplicateNumberText(QStringLiteral("0002")));
    QCOMPARE(count(db, QStringLiteral("where 编号=?"), {QStringLiteral("0002")}), 1);
    QCOMPARE(desk1.load(QStringLiteral("0002"))->name, QStringLiteral("二号台"));

    // The database itself refuses a second row with a stored number.
    QVERIFY_THROWS_EXCEPTION(DbError, other->exec(QStringLiteral("insert into 读者资料 (编号,姓名) values (?,?)"),
                                                  {QStringLiteral("0001"), QStringLiteral("丙")}));
}

void TestReaderRecords::existingDuplicatesSkipTheIndex()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    addType(db, QStringLiteral("学生"), QStringLiteral("无"), 0);
    // Two rows share the number 0005, so no unique index over the numbers can hold here.
    for (int i = 0; i < 2; ++i)
        Seed::add(db, Seed::Reader{.number = QStringLiteral("0005"), .name = QStringLiteral("旧")});
    ScriptedMessageSink sink;
    ScopedMessageSink scope(&sink);
    ReaderRecords::ensureNumberIndex(db);   // nothing to say, nothing broken
    ReaderRecords rr(db, systemClock, sink);
    ReaderRecord r = reader(QStringLiteral("0006"));
    QVERIFY2(rr.save(r, {}), qPrintable(sink.last()));
    // Editing one of the old twins without touching its number still works.
    ReaderRecord twin = *rr.load(QStringLiteral("0005"));
    // The seeded twin has no type, and a save with a blank type is refused, so the edit sets one.
    twin.type = QStringLiteral("学生");
    twin.name = QStringLiteral("新名");
    QVERIFY2(rr.save(twin, QStringLiteral("0005")), qPrintable(sink.last()));
    QVERIFY(sink.log.isEmpty());
    // Three rows: the two twins and 0006.
    QCOMPARE(count(db), 3);
}

void TestReaderRecords::quotesStoredAsTyped()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // The type name contains both a single and a double quote.
    const QString type = QStringLiteral("教师'甲\"");
    addType(db, type, QStringLiteral("无"), 0);
    ScriptedMessageSink sink;
    ScopedMessageSink scope(&sink);
    ReaderRecords rr(db, systemClock, sink);
    // The number contains a quote as well; the load below must find it by the same text.
    ReaderRecord r = reader(QStringLiteral("12'3"), type);
    r.name = QStringLiteral("O'Brien \"小\"'; drop table 读者资料; --");
    r.department = QStringLiteral("计算机'系");
    r.memo = QStringLiteral("第一行\n第二行 'x'");
    QVERIFY2(rr.save(r, {}), qPrintable(sink.last()));
    const auto back = rr.load(QStringLiteral("12'3"));
    QVERIFY(back);
    QCOMPARE(back->name, r.name);
    QCOMPARE(back->type, type);
    QCOMPARE(back->department, r.department);
    QCOMPARE(back->memo, r.memo);
    // The name contains a drop statement, yet the table must still exist after the save.
    QVERIFY(db.hasTable(QStringLiteral("读者资料")));
    QCOMPARE(rr.nextNumber(4), QStringLiteral("0001"));   // 12'3 is not a whole number
}

void TestReaderRecords::photoRoundTrip()
{
    Library lib;

    const QByteArray photo = jpeg();
    ReaderRecord r = reader(QStringLiteral("0001"));
    r.photo = photo;
    QVERIFY(lib.rr.save(r, {}));
    // A JPEG photo must read back byte for byte.
    QCOMPARE(lib.rr.load(QStringLiteral("0001"))->photo, photo);

    // Another picture format is stored as JPEG; clearing the photo stores null.
    QImage img(40, 50, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    ReaderRecord p = reader(QStringLiteral("0002"));
    p.photo = png;
    QVERIFY(lib.rr.save(p, {}));
    const QByteArray stored = lib.rr.load(QStringLiteral("0002"))->photo;
    // FF D8 is the JPEG start-of-image marker, so the PNG was stored as JPEG.
    QVERIFY(stored.startsWith("\xFF\xD8"));
    // The re-encoded picture keeps its 40x50 size.
    QCOMPARE(QImage::fromData(stored, "JPG").size(), QSize(40, 50));

    ReaderRecord cleared = *lib.rr.load(QStringLiteral("0001"));
    cleared.photo.clear();
    QVERIFY(lib.rr.save(cleared, QStringLiteral("0001")));
    // A cleared photo must be stored as SQL null, not as an empty value.
    QVERIFY(lib.db.scalar(QStringLiteral("select 照片 from 读者资料 where 编号='0001'")).isNull());
    QVERIFY(lib.sink.log.isEmpty());
}

// ---------------------------------------------------------------- deleting

void TestReaderRecords::deleteReader_data()
{
    QTest::addColumn<QString>("bookState");       // "" no book loan
    QTest::addColumn<QString>("magazineState");
    QTest::addColumn<bool>("byId");
    QTest::addColumn<QString>("message");
    QTest::newRow("no loans") << "" << "" << false << "";
    QTest::newRow("returned loans only") << "已还" << "已还" << true << "";
    QTest::newRow("open book loan") << "未还" << "" << false
                                    << ReaderRecords::openLoansText(QStringLiteral("0001"), 1, 0);
    QTest::newRow("open periodical loan, by id") << "已还" << "未还" << true
                                                 << ReaderRecords::openLoansText(QStringLiteral("0001"), 0, 1);
}

void TestReaderRecords::deleteReader()
{
    QFETCH(QString, bookState);
    QFETCH(QString, magazineState);
    QFETCH(bool, byId);
    QFETCH(QString, message);
    Library lib;
    ReaderRecord r = reader(QStringLiteral("0001"));
    ReaderRecord other = reader(QStringLiteral("0002"));
    QVERIFY(lib.rr.save(r, {}));
    QVERIFY(lib.rr.save(other, {}));
    if (!bookState.isEmpty()) Seed::add(lib.db, Seed::Loan{.reader = "0001", .copy = "B1", .status = bookState});
    if (!magazineState.isEmpty())
        Seed::add(lib.db, Seed::Loan{.reader = "0001", .copy = "M1", .status = magazineState, .periodical = true});

    // An id of 0 makes the delete go by number alone; otherwise the row's ID is passed as well.
    const bool deleted = lib.rr.deleteReader(QStringLiteral("0001"), byId ? r.id : 0);
    // Deleted exactly when no message is expected. On success last() must be empty, since nothing
    // was said.
    QCOMPARE(deleted, message.isEmpty());
    QCOMPARE(count(lib.db, QStringLiteral("where 编号='0001'")), deleted ? 0 : 1);
    QCOMPARE(count(lib.db), deleted ? 1 : 2);
    QCOMPARE(lib.sink.last(), message);
    // Loans are never touched by a delete.
    QCOMPARE(lib.db.scalar(QStringLiteral("select count(*) from 图书借阅信息")).toInt(), bookState.isEmpty() ? 0 : 1);

    // A second delete finds nobody.
    if (deleted) {
        // The second delete must fail with a message containing 不存在.
        QVERIFY(!lib.rr.deleteReader(QStringLiteral("0001")));
        QVERIFY(lib.sink.last().contains(QStringLiteral("不存在")));
    }
}

void TestReaderRecords::renumberWithOpenLoansRefused()
{
    Library lib;
    ReaderRecord r = reader(QStringLiteral("0001"));
    QVERIFY(lib.rr.save(r, {}));
    // The loan is seeded with no status given; the refusal below shows it counts as open.
    Seed::add(lib.db, Seed::Loan{.reader = "0001", .copy = "B1"});

    ReaderRecord renamed = r;
    renamed.number = QStringLiteral("0009");
    // An open loan blocks the change of number: the old number keeps its row.
    QVERIFY(!lib.rr.save(renamed, QStringLiteral("0001")));
    QVERIFY(lib.sink.last().contains(QStringLiteral("不能修改读者编号")));
    QCOMPARE(count(lib.db, QStringLiteral("where 编号='0001'")), 1);

    // Once every loan is marked returned, the same renumbering goes through.
    lib.db.exec(QStringLiteral("update 图书借阅信息 set 状态='已还'"));
    QVERIFY(lib.rr.save(renamed, QStringLiteral("0001")));
    QCOMPARE(count(lib.db, QStringLiteral("where 编号='0009'")), 1);
}

// ---------------------------------------------------------------- numbers with blanks

void TestReaderRecords::numbersStoredTrimmed()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    addType(db, QStringLiteral("学生"), QStringLiteral("无"), 0);
    // Rows written before numbers were trimmed, or by another program.
    for (const char *n : {" R05 ", "R06 "})
        Seed::add(db, Seed::Reader{.number = QString::fromUtf8(n), .name = QStringLiteral("旧") + QString::fromUtf8(n).trimmed()});
    ScriptedMessageSink sink;
    ScopedMessageSink scope(&sink);
    ReaderRecords rr(db, systemClock, sink);

    // Typed with blanks, stored without.
    ReaderRecord typed = reader(QStringLiteral("\tR07  "));
    QVERIFY2(rr.save(typed, {}), qPrintable(sink.last()));
    QCOMPARE(text(db, QStringLiteral("select 编号 from 读者资料 where ID=?"), {typed.id}), QStringLiteral("R07"));

    // A number stored with blanks is taken: the desks, looking up the trimmed number, could not
    // tell the two readers apart.
    ReaderRecord twin = reader(QStringLiteral("R06"));
    ReaderRecords::Field f = ReaderRecords::Field::None;
    QVERIFY(!rr.save(twin, {}, &f));
    QCOMPARE(sink.last(), ReaderRecords::duplicateNumberText(QStringLiteral("R06")));
    QCOMPARE(f, ReaderRecords::Field::Number);
    // trim(编号) matches only the old row, so no second R06 was written.
    QCOMPARE(count(db, QStringLiteral("where trim(编号)=?"), {QStringLiteral("R06")}), 1);

    // Saving an old row writes its number trimmed, and the number finds it from then on.
    const qint64 old = db.scalar(QStringLiteral("select ID from 读者资料 where 姓名=?"), {QStringLiteral("旧R05")}).toLongLong();
    ReaderRecord edited = *rr.loadById(old);
    // load returns the number as stored, blanks included.
    QCOMPARE(edited.number, QStringLiteral(" R05 "));
    edited.tel = QStringLiteral("010-5");
    sink.clear();
    // The old number is passed as loaded, blanks and all, so it identifies this row.
    QVERIFY2(rr.save(edited, edited.number), qPrintable(sink.last()));
    QCOMPARE(text(db, QStringLiteral("select 编号 from 读者资料 where ID=?"), {old}), QStringLiteral("R05"));
    // From now on the trimmed number finds the row.
    QCOMPARE(rr.load(QStringLiteral("R05"))->id, old);

    // An old row whose trimmed number another reader holds keeps its number until renumbered.
    Seed::add(db, Seed::Reader{.number = QStringLiteral("R07 "), .name = QStringLiteral("旧R07")});
    const qint64 clash = db.scalar(QStringLiteral("select ID from 读者资料 where 姓名=?"), {QStringLiteral("旧R07")}).toLongLong();
    ReaderRecord clashing = *rr.loadById(clash);
    // Saving the clashing row under its own number is still refused, since its trimmed number is
    // taken.
    QVERIFY(!rr.save(clashing, clashing.number));
    QCOMPARE(sink.last(), ReaderRecords::duplicateNumberText(QStringLiteral("R07")));
    clashing.number = QStringLiteral("R08");
    // The old number with its blank identifies the row; the new number R08 is free.
    QVERIFY2(rr.save(clashing, QStringLiteral("R07 ")), qPrintable(sink.last()));
    QCOMPARE(text(db, QStringLiteral("select 编号 from 读者资料 where ID=?"), {clash}), QStringLiteral("R08"));
}

// ---------------------------------------------------------------- package holders

void TestReaderRecords::packageHolderChangesType_data()
{
    QTest::addColumn<QString>("oldType");       // the reader's type while he bought the package
    QTest::addColumn<QString>("rowState");      // the package row
    QTest::addColumn<int>("endOffset");         // its end, in days from today
    QTest::addColumn<QString>("status");        // the reader's status before the edit
    QTest::addColumn<QString>("newType");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("cleared");          // mark and counters cleared, package closed
    QTest::addColumn<QString>("expectedStatus");
    // A running package blocks any change of type, even to another fixed-rent type.
    QTest::newRow("running, to a plain type") << "包租甲" << "有效" << 30 << "正常" << "学生" << true << false << "正常";
    QTest::newRow("running, to another fixed-rent type")
        << "包租甲" << "有效" << 30 << "正常" << "包租乙" << true << false << "正常";
    // Ending tomorrow means the package still runs.
    QTest::newRow("running through tomorrow") << "包租甲" << "有效" << 1 << "正常" << "学生" << true << false << "正常";
    // Keeping the type is no change, so the save goes through and the package is left alone.
    QTest::newRow("running, type kept") << "包租甲" << "有效" << 30 << "正常" << "包租甲" << false << false << "正常";
    // An end of today counts as ended even though the row still says 有效: the change is allowed and
    // the package is closed.
    QTest::newRow("ended today, not yet swept") << "包租甲" << "有效" << 0 << "正常" << "学生" << false << true << "正常";
    QTest::newRow("ended and swept") << "包租甲" << "失效" << -3 << "过期" << "学生" << false << true << "正常";
    // Moved to another fixed-rent type with no package, the reader waits with 等待.
    QTest::newRow("ended, to another fixed-rent type")
        << "包租甲" << "有效" << -1 << "过期" << "包租乙" << false << true << "等待";
    // Left by older data: a holder whose type is no longer a fixed-rent type.
    QTest::newRow("stranded, package ended") << "学生" << "失效" << -3 << "过期" << "学生" << false << true << "正常";
    // A package still running is left as it is, because the type is not changing.
    QTest::newRow("stranded, package still runs") << "学生" << "有效" << 30 << "正常" << "学生" << false << false << "正常";
}

void TestReaderRecords::packageHolderChangesType()
{
    QFETCH(QString, oldType);
    QFETCH(QString, rowState);
    QFETCH(int, endOffset);
    QFETCH(QString, status);
    QFETCH(QString, newType);
    QFETCH(bool, refused);
    QFETCH(bool, cleared);
    QFETCH(QString, expectedStatus);
    CurrentDb c(currentEngine());
    Database &db = c.db();
    addType(db, QStringLiteral("包租甲"), QStringLiteral("有"), 12, true);
    addType(db, QStringLiteral("包租乙"), QStringLiteral("有"), 6, true);
    addType(db, QStringLiteral("学生"), QStringLiteral("无"), 0);
    // A fixed clock, so that end offsets count from the same day in every row.
    FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(18, 0)));
    ScriptedMessageSink sink;
    ScopedMessageSink scope(&sink);
    ReaderRecords rr(db, clock, sink);
    ReaderRecord r = reader(QStringLiteral("0001"), oldType);
    QVERIFY(rr.save(r, {}));
    const QDate end = clock.today().addDays(endOffset);
    // Written after the save, as the recharge desk would do, so the reader row and the package row
    // are in place before the edit.
    holdPackage(db, QStringLiteral("0001"), end, rowState, status);

    // The editor: the new type's terms, as leaving the type field gives them.
    ReaderRecord edited = *rr.load(QStringLiteral("0001"));
    // The plain type has no limit, so its end day is dropped; a fixed-rent type keeps the loaded
    // end day.
    const bool plain = newType == QStringLiteral("学生");
    edited.type = newType;
    edited.limitFlag = plain ? QStringLiteral("无") : QStringLiteral("有");
    edited.endDay = plain ? QDate() : edited.endDay;
    edited.tel = QStringLiteral("010-1");
    ReaderRecords::Field f = ReaderRecords::Field::None;
    // The save succeeds exactly when the row does not expect a refusal.
    QCOMPARE(rr.save(edited, QStringLiteral("0001"), &f), !refused);

    QSqlQuery q = db.run(QStringLiteral("select 类型,包租,当前包租量,当前可用量,当前已用量,状态,联系电话 from 读者资料 where ID=?"),
                         {r.id});
    QVERIFY(q.next());
    if (refused) {
        // Named, refused, and nothing written.
        QCOMPARE(sink.texts(), QStringList{ReaderPackages::readerRefusal({QStringLiteral("0001"), end})});
        QCOMPARE(sink.log.first().kind, QStringLiteral("warn"));
        QVERIFY(sink.last().contains(QStringLiteral("[0001]")));
        QCOMPARE(f, ReaderRecords::Field::Type);
        // The refused edit writes nothing: the old type, the package mark, 47 loans left, no
        // phone, and the package row's state unchanged.
        QCOMPARE(q.value(0).toString(), oldType);
        QVERIFY(q.value(1).toBool());
        QCOMPARE(q.value(3).toInt(), 47);
        QCOMPARE(q.value(6).toString(), QString());
        QCOMPARE(text(db, QStringLiteral("select 状态 from 包租充值")), rowState);
        return;
    }
    QVERIFY2(sink.log.isEmpty(), qPrintable(sink.last()));
    QCOMPARE(q.value(0).toString(), newType);
    QCOMPARE(q.value(5).toString(), expectedStatus);
    QCOMPARE(q.value(6).toString(), QStringLiteral("010-1"));
    if (cleared) {
        // What was left of the package is closed with the change: no mark, no counters, no
        // package in force; the recharge of the new type (or none) starts afresh.
        QVERIFY(!q.value(1).toBool());
        for (int i = 2; i <= 4; ++i) QCOMPARE(q.value(i).toInt(), 0);
        QCOMPARE(text(db, QStringLiteral("select 状态 from 包租充值")), QStringLiteral("失效"));
    } else {
        // The package stays in force: the mark and the counters 50/47/3 as holdPackage wrote them,
        // and the row state unchanged.
        QVERIFY(q.value(1).toBool());
        QCOMPARE(q.value(2).toInt(), 50);
        QCOMPARE(q.value(3).toInt(), 47);
        QCOMPARE(q.value(4).toInt(), 3);
        QCOMPARE(text(db, QStringLiteral("select 状态 from 包租充值")), rowState);
    }
}

// ---------------------------------------------------------------- two desks

// The loss desk reports the card lost while the editor has the reader open: the loss survives
// the editor's save, whether it was committed before the save began or while the save runs.
void TestReaderRecords::lossCommittedDuringSaveSurvives()
{
    Library lib;
    ReaderRecord r = reader(QStringLiteral("0001"));
    QVERIFY(lib.rr.save(r, {}));
    // The update applies only while the status is 正常, so it changes exactly one row.
    const QString lose = QStringLiteral("update 读者资料 set 状态=? where 编号=? and 状态=?");
    const QVariantList loseBinds{QStringLiteral("挂失"), QStringLiteral("0001"), QStringLiteral("正常")};
    auto status = [&] { return text(lib.db, QStringLiteral("select 状态 from 读者资料 where ID=?"), {r.id}); };

    // Committed between the editor's load and its save.
    ReaderRecord edited = *lib.rr.load(QStringLiteral("0001"));
    {
        // The desk is closed at the end of the block, after its write, so the loss is committed
        // before the save starts.
        std::unique_ptr<Database> desk = lib.c.test().openAnother(QStringLiteral("loss-desk"));
        QCOMPARE(desk->exec(lose, loseBinds), 1);
    }
    edited.tel = QStringLiteral("010-1");
    QVERIFY2(lib.rr.save(edited, QStringLiteral("0001")), qPrintable(lib.sink.last()));
    // The loss stays while the editor's phone number is written.
    QCOMPARE(status(), QStringLiteral("挂失"));
    QCOMPARE(text(lib.db, QStringLiteral("select 联系电话 from 读者资料 where ID=?"), {r.id}), QStringLiteral("010-1"));

    // Committed while the save runs: the loss desk has written the row and commits a moment
    // after the save has started.
    lib.db.exec(QStringLiteral("update 读者资料 set 状态=? where ID=?"), {QStringLiteral("正常"), r.id});
    edited = *lib.rr.load(QStringLiteral("0001"));
    edited.tel = QStringLiteral("010-2");
    // The thread opens its own Database from this config, because the connection is made inside
    // the thread.
    const DbConfig config = lib.c.test().config();
    std::atomic<bool> written{false};
    QString deskError;
    std::thread lossDesk([&] {
        Database desk(QStringLiteral("loss-desk-2"));
        try {
            if (!desk.open(config)) throw DbError(desk.lastError());
            Transaction tx(desk);
            if (desk.exec(lose, loseBinds) != 1) throw DbError(QStringLiteral("the card was not reported lost"));
            // Set after the update but before the commit, so the save below starts while the loss
            // is still uncommitted.
            written = true;
            // Holds the transaction for half a second, while the save runs.
            QThread::msleep(500);
            tx.commit();
        } catch (const DbError &e) {
            deskError = e.message();
            // Also set on failure, so that the wait loop ends even if the desk fails.
            written = true;
        }
    });
    while (!written) QThread::msleep(5);
    // The save runs against the pending loss; the test expects it to succeed and leave 挂失 in
    // place.
    const bool saved = lib.rr.save(edited, QStringLiteral("0001"));
    // Joined before deskError is read, since the thread writes it.
    lossDesk.join();
    QCOMPARE(deskError, QString());
    QVERIFY2(saved, qPrintable(lib.sink.last()));
    QCOMPARE(status(), QStringLiteral("挂失"));
    QCOMPARE(text(lib.db, QStringLiteral("select 联系电话 from 读者资料 where ID=?"), {r.id}), QStringLiteral("010-2"));
}

// Every refusal decided inside the save's or the delete's transaction is shown after the
// transaction has ended: another workstation can write while the message is on screen.
void TestReaderRecords::refusalsShownAfterRollback_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("reader deleted meanwhile") << "gone";
    QTest::newRow("renumbering a reader who holds a book") << "renumber";
    QTest::newRow("changing the type while a package runs") << "package";
    QTest::newRow("deleting a reader who holds a book") << "delete";
    QTest::newRow("deleting a reader already deleted") << "deleteGone";
}

void TestReaderRecords::refusalsShownAfterRollback()
{
    QFETCH(QString, what);
    CurrentDb c(currentEngine());
    Database &db = c.db();
    addType(db, QStringLiteral("学生"), QStringLiteral("无"), 0);
    addType(db, QStringLiteral("包租甲"), QStringLiteral("有"), 12, true);
    FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    // The refusals go to whatever sink is installed: a quiet one while the rows are made.
    CurrentMessageSink current;
    ReaderRecords rr(db, clock, current);
    ReaderRecord r;
    ReaderRecord other = reader(QStringLiteral("0002"));
    {
        ScriptedMessageSink quiet;
        ScopedMessageSink scope(&quiet);
        r = reader(QStringLiteral("0001"), what == QStringLiteral("package") ? QStringLiteral("包租甲") : QStringLiteral("学生"));
        QVERIFY(rr.save(r, {}));
        QVERIFY(rr.save(other, {}));
    }
    std::unique_ptr<Database> desk = c.test().openAnother(QStringLiteral("other-desk"));
    // When a message arrives, this sink runs the update through the other desk and records what
    // the write gave.
    WriteProbeSink sink(*desk, QStringLiteral("update 读者资料 set 备注信息=? where ID=?"), {QStringLiteral("另一台"), other.id});
    ScopedMessageSink scope(&sink);

    ReaderRecord edited = *rr.loadById(r.id);
    // An open book loan for 0001, the obstacle for renumbering and for deleting.
    auto lendBook = [&] { Seed::add(db, Seed::Loan{.reader = QStringLiteral("0001"), .copy = QStringLiteral("B1")}); };
    bool done = true;
    if (what == QStringLiteral("gone")) {
        // The row disappears through the other desk before the edit is saved.
        desk->exec(QStringLiteral("delete from 读者资料 where ID=?"), {r.id});
        done = rr.save(edited, QStringLiteral("0001"));
    } else if (what == QStringLiteral("renumber")) {
        lendBook();
        edited.number = QStringLiteral("0009");
        done = rr.save(edited, QStringLiteral("0001"));
    } else if (what == QStringLiteral("package")) {
        // A package running for 30 more days blocks the move to the plain type.
        holdPackage(db, QStringLiteral("0001"), clock.today().addDays(30), QStringLiteral("有效"), QStringLiteral("正常"));
        edited.type = QStringLiteral("学生");
        done = rr.save(edited, QStringLiteral("0001"));
    } else if (what == QStringLiteral("delete")) {
        lendBook();
        done = rr.deleteReader(QStringLiteral("0001"), r.id);
    } else {
        desk->exec(QStringLiteral("delete from 读者资料 where ID=?"), {r.id});
        done = rr.deleteReader(QStringLiteral("0001"), r.id);
    }
    QVERIFY(!done);
    // Exactly one warning for each case.
    QCOMPARE(sink.log.size(), 1);
    QCOMPARE(sink.log.first().kind, QStringLiteral("warn"));
    // One probe with empty text, and the other desk's note stored in the row: the write made while
    // the message was shown went through.
    QCOMPARE(sink.probes, QStringList{QString()});
    QCOMPARE(text(db, QStringLiteral("select 备注信息 from 读者资料 where ID=?"), {other.id}), QStringLiteral("另一台"));
    // The connection is usable at once: no transaction was left behind.
    QCOMPARE(db.transactionDepth(), 0);
    // A save through rr works at once after the refusal.
    QVERIFY(rr.save(other, QStringLiteral("0002")));
}

QTEST_MAIN(TestReaderRecords)
#include "tst_readerrecords.moc"
