/*
 * Tests ReaderTypes, the store of reader-type terms, on every engine that addEngineRows lists. The
 * cases cover adding with validation, editing and renaming, the rename and delete guards while a
 * type is in use, unticking the package flag, and list order. Each test builds a Fixture, which
 * opens the current engine's database, installs a ScriptedMessageSink for the fixture's lifetime
 * and constructs ReaderTypes over that database, a system clock and the sink. goodInput yields a
 * valid input that apply then alters key by key, so each case states only what differs from a good
 * type. Results are read back through find and list and also by querying the 读者类型 table directly.
 */
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"
#include "Clock.h"
#include "ReaderPackages.h"
#include "ReaderTypes.h"
#include "Seed.h"
#include "SqlDate.h"
#include "TestDb.h"
#include "WriteProbeSink.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include <QTest>

namespace {

using Field = ReaderTypes::Field;

// Exact warning the tests expect when a name, once trimmed, equals an existing type's name; add,
// edit and quotesInNames all compare against it.
const QString kNameTaken = QStringLiteral("当前输入的类型名称已存在，请输入其他名称!");

// A complete, valid type: books 5 for 30 days, periodicals 3 for 15 days, cards for 12 months.
ReaderTypeInput goodInput(const QString &name)
{
    ReaderTypeInput in;
    in.name = name;
    in.foregift = QStringLiteral("100");
    in.bookQuota = QStringLiteral("5");
    in.bookDays = QStringLiteral("30");
    in.bookRent = QStringLiteral("0.10");
    in.bookFine = QStringLiteral("0.20");
    in.magazineQuota = QStringLiteral("3");
    in.magazineDays = QStringLiteral("15");
    in.magazineRent = QStringLiteral("0.30");
    in.magazineFine = QStringLiteral("0.40");
    // With the flag 有 the 12 months are kept; addStoresEveryTermExactly shows that with 无 the
    // months are stored as 0 whatever was typed.
    in.limitFlag = QStringLiteral("有");
    in.months = QStringLiteral("12");
    // fixedRent stays at its default, and both package amounts are "0", so a case that ticks
    // fixedRent must also raise fee and volume or it is refused on them.
    in.fixedRentFee = QStringLiteral("0");
    in.fixedNum = QStringLiteral("0");
    return in;
}

// Applies "field=value" changes to an input (fixedRent takes 1 or 0).
void apply(ReaderTypeInput &in, const QStringList &changes)
{
    for (const QString &change : changes) {
        // Only the first '=' splits key from value, so values keep any later '=' or commas, as in
        // "foregift=1,234.5".
        const qsizetype eq = change.indexOf(QLatin1Char('='));
        const QString key = change.left(eq), value = change.mid(eq + 1);
        // Each key maps to one ReaderTypeInput field by its exact spelling; fixedRent is the only
        // non-text field and becomes true only for the value "1".
        if (key == QLatin1String("name")) in.name = value;
        else if (key == QLatin1String("foregift")) in.foregift = value;
        else if (key == QLatin1String("bookQuota")) in.bookQuota = value;
        else if (key == QLatin1String("bookDays")) in.bookDays = value;
        else if (key == QLatin1String("bookRent")) in.bookRent = value;
        else if (key == QLatin1String("bookFine")) in.bookFine = value;
        else if (key == QLatin1String("magazineQuota")) in.magazineQuota = value;
        else if (key == QLatin1String("magazineDays")) in.magazineDays = value;
        else if (key == QLatin1String("magazineRent")) in.magazineRent = value;
        else if (key == QLatin1String("magazineFine")) in.magazineFine = value;
        else if (key == QLatin1String("limitFlag")) in.limitFlag = value;
        else if (key == QLatin1String("months")) in.months = value;
        else if (key == QLatin1String("fixedRent")) in.fixedRent = value == QLatin1String("1");
        else if (key == QLatin1String("fixedRentFee")) in.fixedRentFee = value;
        else if (key == QLatin1String("fixedNum")) in.fixedNum = value;
        else qFatal("unknown field %s", qPrintable(key));
    }
}

// Members are built in declaration order, so types, declared last, gets an already opened
// database, clock and sink.
struct Fixture {
    CurrentDb current{currentEngine()};
    ScriptedMessageSink sink;
    // Makes the scripted sink the installed one until the fixture is destroyed, so messages from
    // ReaderTypes land in sink.log.
    ScopedMessageSink scoped{&sink};
    Database &db() { return current.db(); }
    SystemClock clock;
    ReaderTypes types{current.db(), clock, sink};

    // Counts rows straight from the table rather than through ReaderTypes, so a refused add or
    // edit is checked against what was really stored.
    int rowCount() { return db().scalar(QStringLiteral("select count(*) from 读者类型")).toInt(); }
    int add(const QString &name)
    {
        // A refused add returns an id of 0 or less; the warning prints the sink's last message so
        // a failed setup explains itself, while callers still verify the id.
        const int id = types.add(goodInput(name));
        if (id <= 0) qWarning("could not add %s: %s", qPrintable(name), qPrintable(sink.last()));
        return id;
    }
    void addReader(const QString &type)
    {
        // Every reader this seeds has number R001, and each test calls it at most once.
        Seed::add(db(), Seed::Reader{.number = QStringLiteral("R001"), .type = type});
    }
    void addLoan(const QString &table, const QString &state, const QString &type)
    {
        // The loan goes to periodicals only when the table named is 期刊借阅信息; any other name seeds a
        // book loan.
        Seed::add(db(), Seed::Loan{.reader = QStringLiteral("R001"), .readerType = type, .status = state,
                                   .periodical = table == QLatin1String("期刊借阅信息")});
    }
};

} // namespace

// Lets QTest::addColumn and QFETCH carry ReaderTypes::Field values in data-driven rows.
Q_DECLARE_METATYPE(ReaderTypes::Field)

class tst_readertypes : public QObject {
    Q_OBJECT
private slots:
    // Global data rows, one per engine, make every test run once for each engine; init skips the
    // rows whose engine is unavailable.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    // Every term is stored and read back exactly; amounts keep their cents; a type without a
    // limit keeps 0 months and one without a package keeps fee and volume 0.
    void addStoresEveryTermExactly()
    {
        Fixture f;
        // The blanks around the name are expected to be trimmed: the row reads back as 教师.
        ReaderTypeInput in = goodInput(QStringLiteral("  教师  "));
        // The deposit carries a group separator and one decimal. Months and package amounts are
        // given while the flag is 无 and fixedRent is off, and all three are expected back as 0.
        apply(in, {QStringLiteral("foregift=1,234.5"), QStringLiteral("limitFlag=无"), QStringLiteral("months=7"),
                   QStringLiteral("fixedRentFee=9"), QStringLiteral("fixedNum=4")});
        const int teacher = f.types.add(in);
        QVERIFY(teacher > 0);
        ReaderTypeInput rent = goodInput(QStringLiteral("包租读者"));
        apply(rent, {QStringLiteral("fixedRent=1"), QStringLiteral("fixedRentFee=30.05"), QStringLiteral("fixedNum=20"),
                     QStringLiteral("months=6")});
        const int renter = f.types.add(rent);
        QVERIFY(renter > 0);
        // Both adds succeed without a single message to the sink.
        QVERIFY(f.sink.log.isEmpty());

        const std::optional<ReaderType> t = f.types.find(teacher);
        QVERIFY(t);
        QCOMPARE(t->name, QStringLiteral("教师"));
        // The second argument of fromYuan is cents: "1,234.5" becomes 1234 yuan 50 cents, and
        // later "30.05" becomes fromYuan(30, 5).
        QCOMPARE(t->foregift, Money::fromYuan(1234, 50));
        QCOMPARE(t->bookQuota, 5);
        QCOMPARE(t->bookDays, 30);
        QCOMPARE(t->bookRent, Money::fromYuan(0, 10));
        QCOMPARE(t->bookFine, Money::fromYuan(0, 20));
        QCOMPARE(t->magazineQuota, 3);
        QCOMPARE(t->magazineDays, 15);
        QCOMPARE(t->magazineRent, Money::fromYuan(0, 30));
        QCOMPARE(t->magazineFine, Money::fromYuan(0, 40));
        QCOMPARE(t->limitFlag, QStringLiteral("无"));
        QCOMPARE(t->months, 0);
        QCOMPARE(t->fixedRent, false);
        QCOMPARE(t->fixedRentFee, Money());
        QCOMPARE(t->fixedNum, 0);

        const std::optional<ReaderType> r = f.types.find(renter);
        QVERIFY(r);
        QCOMPARE(r->fixedRent, true);
        QCOMPARE(r->limitFlag, QStringLiteral("有"));
        QCOMPARE(r->months, 6);
        QCOMPARE(r->fixedRentFee, Money::fromYuan(30, 5));
        QCOMPARE(r->fixedNum, 20);

        // Ten rents of 0.10 make exactly 1.00 in the database too.
        for (int i = 0; i < 8; ++i) QVERIFY(f.add(QStringLiteral("类型%1").arg(i)) > 0);
        // The raw sum comes back in the engine's own numeric type, and Money::fromDb turns it into
        // Money for an exact comparison.
        QCOMPARE(Money::fromDb(f.db().scalar(QStringLiteral("select sum(图书每日租金) from 读者类型"))),
                 Money::fromYuan(1));
        // The flag is read by the circulation helpers from the same column.
        QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 读者类型 where 包租=") + f.db().dialect().trueValue())
                     .toInt(),
                 1);
    }

    // Each check in its order, with its message and field; nothing is written.
    void addRefusesBadInput_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<ReaderTypes::Field>("focus");
        // The shared amount-format complaint; each money row prefixes it with that field's column
        // caption.
        const QString bad = QStringLiteral("输入不合法,请输入不小于零且最多两位小数的金额!");
        QTest::newRow("blank name") << QStringList{QStringLiteral("name=   ")}
                                    << QStringLiteral("类型名称不能为空值!") << Field::TypeName;
        // 21 copies of one CJK character: one over the limit, so the length is counted in
        // characters, not bytes.
        QTest::newRow("name too long") << QStringList{QStringLiteral("name=") + QString(21, QChar(0x5B66))}
                                       << QStringLiteral("类型名称不能超过20个字符!") << Field::TypeName;
        // The test body adds 学生 first, and " 学生 " collides with it only after trimming.
        QTest::newRow("name taken, blanks around") << QStringList{QStringLiteral("name= 学生 ")} << kNameTaken
                                                   << Field::TypeName;
        QTest::newRow("book quota 0") << QStringList{QStringLiteral("bookQuota=0")}
                                      << QStringLiteral("图书可借数量不能小于1!") << Field::BRN_limit;
        QTest::newRow("book days negative") << QStringList{QStringLiteral("bookDays=-3")}
                                            << QStringLiteral("图书可借天数不能小于1!") << Field::BRD_limit;
        // 3.5 is a number but not an integer, and it draws its own message rather than the
        // lower-bound one.
        QTest::newRow("periodical quota not a number") << QStringList{QStringLiteral("magazineQuota=3.5")}
                                                       << QStringLiteral("期刊可借数量必须输入整数!") << Field::MRN_limit;
        // The value is too large even for an int, yet it is reported against the 9999 upper bound,
        // not as a parse failure.
        QTest::newRow("periodical days too many") << QStringList{QStringLiteral("magazineDays=99999999999")}
                                                  << QStringLiteral("期刊可借天数不能大于9999!") << Field::MRD_limit;
        // The flag must be one of the editor's two combo values; any other text is refused with
        // focus on the combo.
        QTest::newRow("limit flag typed") << QStringList{QStringLiteral("limitFlag=是")}
                                          << QStringLiteral("有效期限限制数据输入不合法,您可以直接从下拉框中选择相应数据!")
                                          << Field::LimitFlag;
        QTest::newRow("months 0") << QStringList{QStringLiteral("months=0")}
                                  << QStringLiteral("当前有效期不能为零或者小于零的值，请检查有效期值是否合法!")
                                  << Field::TimeLimit;
        // A package type must have a validity limit, and the focus goes to the limit flag rather
        // than the package box.
        QTest::newRow("package without limit")
            << QStringList{QStringLiteral("fixedRent=1"), QStringLiteral("limitFlag=无"),
                           QStringLiteral("fixedRentFee=10"), QStringLiteral("fixedNum=5")}
            << QStringLiteral("启用包租模式的读者类型必须有有效期限限制!") << Field::LimitFlag;
        // The fee keeps goodInput's "0", so only the zero fee fails here.
        QTest::newRow("package fee 0") << QStringList{QStringLiteral("fixedRent=1"), QStringLiteral("fixedNum=5")}
                                       << QStringLiteral("当前包租金不能为零或者小于零的值，请检查包租金是否合法!")
                                       << Field::FixedRent;
        // A fee that does not parse gets the same message as a zero fee.
        QTest::newRow("package fee text")
            << QStringList{QStringLiteral("fixedRent=1"), QStringLiteral("fixedRentFee=abc"), QStringLiteral("fixedNum=5")}
            << QStringLiteral("当前包租金不能为零或者小于零的值，请检查包租金是否合法!") << Field::FixedRent;
        // The volume keeps goodInput's "0" while the fee is valid.
        QTest::newRow("package volume 0") << QStringList{QStringLiteral("fixedRent=1"), QStringLiteral("fixedRentFee=10")}
                                          << QStringLiteral("当前包租量不能为零或者小于零的值，请检查包租量是否合法!")
                                          << Field::FixedNum;
        QTest::newRow("negative rent") << QStringList{QStringLiteral("bookRent=-0.10")}
                                       << QStringLiteral("图书每日租金") + bad << Field::BD_Rent;
        // 1.005 has three decimals and is refused, not rounded to 1.01 or 1.00.
        QTest::newRow("deposit below a cent") << QStringList{QStringLiteral("foregift=1.005")}
                                              << QStringLiteral("办证押金") + bad << Field::Foregift;
        QTest::newRow("fine as text") << QStringList{QStringLiteral("magazineFine=1'0")}
                                      << QStringLiteral("期刊超期罚金") + bad << Field::MD_Mulct;
        // Three fields are bad, but only the book-days message is expected, so checks run in a
        // fixed order and stop at the first failure.
        QTest::newRow("first failing check wins")
            << QStringList{QStringLiteral("bookDays=0"), QStringLiteral("limitFlag=x"), QStringLiteral("bookRent=y")}
            << QStringLiteral("图书可借天数不能小于1!") << Field::BRD_limit;
    }
    void addRefusesBadInput()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, message);
        QFETCH(ReaderTypes::Field, focus);
        Fixture f;
        // Seeds 学生 so the name-taken row has something to collide with; it is also the one row
        // left afterwards.
        QVERIFY(f.add(QStringLiteral("学生")) > 0);
        ReaderTypeInput in = goodInput(QStringLiteral("新类型"));
        apply(in, changes);
        // got starts at None, so a matching focus proves add wrote it.
        Field got = Field::None;
        // A refused add returns 0 and must leave exactly one warning.
        QCOMPARE(f.types.add(in, &got), 0);
        QCOMPARE(f.sink.texts(), QStringList{message});
        QCOMPARE(f.sink.log.first().kind, QStringLiteral("warn"));
        QCOMPARE(got, focus);
        // Only the seeded row remains, so a refusal writes nothing.
        QCOMPARE(f.rowCount(), 1);
    }

    // Editing keeps or changes the name; a name another type holds is refused.
    void editAndRename()
    {
        Fixture f;
        const int student = f.add(QStringLiteral("学生"));
        QVERIFY(f.add(QStringLiteral("教师")) > 0);

        // The type's own name, padded with blanks, is not counted as taken by itself.
        ReaderTypeInput in = goodInput(QStringLiteral(" 学生 "));
        apply(in, {QStringLiteral("bookQuota=8"), QStringLiteral("bookRent=0.15")});
        QVERIFY(f.types.edit(student, in));
        QVERIFY(f.sink.log.isEmpty());
        QCOMPARE(f.types.find(student)->bookQuota, 8);
        QCOMPARE(f.types.find(student)->bookRent, Money::fromYuan(0, 15));
        QCOMPARE(f.types.find(student)->name, QStringLiteral("学生"));

        Field focus = Field::None;
        // "教师 " trims to the other type's name, so the edit is refused with focus on the name.
        QVERIFY(!f.types.edit(student, goodInput(QStringLiteral("教师 ")), &focus));
        QCOMPARE(f.sink.texts(), QStringList{kNameTaken});
        QCOMPARE(focus, Field::TypeName);
        // The refused edit changes nothing: the earlier quota of 8 and the old name both survive.
        QCOMPARE(f.types.find(student)->name, QStringLiteral("学生"));
        QCOMPARE(f.types.find(student)->bookQuota, 8);

        // Clears the log so the next checks see only new messages.
        f.sink.clear();
        QVERIFY(f.types.edit(student, goodInput(QStringLiteral("研究生"))));
        QCOMPARE(f.types.find(student)->name, QStringLiteral("研究生"));

        // A type deleted meanwhile (another workstation) is reported, not recreated.
        QVERIFY(f.types.remove(student));
        QVERIFY(!f.types.edit(student, goodInput(QStringLiteral("研究生"))));
        QCOMPARE(f.sink.last(), ReaderTypes::goneText());
        QCOMPARE(f.rowCount(), 1);
    }

    // Readers and unreturned loans keep a type from being renamed or deleted; its other terms
    // may still change. Returned loans do not count.
    void typeInUse_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("why");
        // why is the fragment that both the rename and the delete refusals must contain; an empty
        // one means nothing blocks.
        QTest::newRow("nothing") << "none" << false << QString();
        QTest::newRow("a reader") << "reader" << true << QStringLiteral("1位读者");
        QTest::newRow("an open book loan") << "book" << true << QStringLiteral("1条未归还的借阅记录");
        QTest::newRow("an open periodical loan") << "magazine" << true << QStringLiteral("1条未归还的借阅记录");
        QTest::newRow("returned loans only") << "returned" << false << QString();
    }
    void typeInUse()
    {
        QFETCH(QString, use);
        QFETCH(bool, blocked);
        QFETCH(QString, why);
        Fixture f;
        const QString name = QStringLiteral("学生");
        const int id = f.add(name);
        // Each case seeds only its own use of the type; returned loans are seeded in both tables
        // to show neither table counts them.
        if (use == QLatin1String("reader")) f.addReader(name);
        if (use == QLatin1String("book")) f.addLoan(QStringLiteral("图书借阅信息"), QStringLiteral("未还"), name);
        if (use == QLatin1String("magazine")) f.addLoan(QStringLiteral("期刊借阅信息"), QStringLiteral("未还"), name);
        if (use == QLatin1String("returned")) {
            f.addLoan(QStringLiteral("图书借阅信息"), QStringLiteral("已还"), name);
            f.addLoan(QStringLiteral("期刊借阅信息"), QStringLiteral("已还"), name);
        }

        // Other terms always change.
        ReaderTypeInput terms = goodInput(name);
        // Same name, new loan days: accepted even when the type is in use, because only renames
        // are guarded.
        terms.bookDays = QStringLiteral("45");
        QVERIFY(f.types.edit(id, terms));
        QCOMPARE(f.types.find(id)->bookDays, 45);

        Field focus = Field::None;
        // The rename succeeds exactly when nothing blocks it, and a blocked rename leaves the old
        // name.
        QCOMPARE(f.types.edit(id, goodInput(QStringLiteral("本科生")), &focus), !blocked);
        QCOMPARE(f.types.find(id)->name, blocked ? name : QStringLiteral("本科生"));
        if (blocked) {
            QCOMPARE(f.sink.texts().size(), 1);
            QVERIFY2(f.sink.last().contains(why) && f.sink.last().contains(QStringLiteral("不能修改它的类型名称")),
                     qPrintable(f.sink.last()));
            // The refusal names the type in brackets.
            QVERIFY(f.sink.last().contains(QStringLiteral("[学生]")));
            QCOMPARE(focus, Field::TypeName);
        } else {
            QVERIFY(f.sink.log.isEmpty());
            QVERIFY(f.types.edit(id, goodInput(name)));   // back, for the delete below
        }

        // Clears the rename messages so the delete count starts at zero.
        f.sink.clear();
        // When blocked, mayDelete and remove each report once, which gives the two messages
        // checked below; when free, both stay silent.
        QCOMPARE(f.types.mayDelete(id), !blocked);
        QCOMPARE(f.types.remove(id), !blocked);
        QCOMPARE(f.rowCount(), blocked ? 1 : 0);
        if (blocked) {
            QCOMPARE(f.sink.texts().size(), 2);
            QVERIFY(f.sink.last().contains(why) && f.sink.last().endsWith(QStringLiteral("不能删除!")));
        } else {
            QVERIFY(f.sink.log.isEmpty());
        }
    }

    // The delete repeats its guard: a reader given the type after the question was answered
    // (by another workstation) still keeps the type.
    void deleteGuardRepeatedInStatement()
    {
        Fixture f;
        const int id = f.add(QStringLiteral("学生"));
        QVERIFY(f.types.mayDelete(id));
        // A second connection stands in for another workstation writing to the same database.
        std::unique_ptr<Database> other = f.current.test().openAnother(QStringLiteral("other"));
        // The reader is seeded after mayDelete said yes, and the later refusal counts it as one
        // reader of 学生.
        Seed::add(*other, Seed::Reader{.number = QStringLiteral("R9")});
        // Though the earlier answer was yes, remove refuses, so the guard is checked again inside
        // the delete itself.
        QVERIFY(!f.types.remove(id));
        QCOMPARE(f.rowCount(), 1);
        QVERIFY(f.sink.last().contains(QStringLiteral("1位读者")));

        // Gone already: said so.
        other->exec(QStringLiteral("delete from 读者类型 where ID=?"), {id});
        f.sink.clear();
        QVERIFY(!f.types.mayDelete(id));
        QVERIFY(!f.types.remove(id));
        QCOMPARE(f.sink.texts(), (QStringList{ReaderTypes::goneText(), ReaderTypes::goneText()}));
    }

    // Unticking 包租 on a type: refused, naming them, while holders of the type have a running
    // package; otherwise the packages left are closed and the holders' marks and counters
    // cleared with it. Readers of other types and the type's readers without a package stay.
    void untickFixedRent_data()
    {
        QTest::addColumn<QStringList>("holders");   // number:package row state:end in days from today ("-": none)
        QTest::addColumn<QStringList>("running");   // the holders the refusal names, by number
        // Only R3 runs: R2's package ends today, which counts as ended, and R1's row is 失效.
        QTest::newRow("one package runs") << QStringList{"R3:有效:30", "R2:有效:0", "R1:失效:-5"} << QStringList{"R3"};
        // A package with no end date runs, as does one ending tomorrow; one that ended yesterday
        // does not.
        QTest::newRow("two run, one without an end") << QStringList{"R2:有效:1", "R1:有效:-", "R3:有效:-1"}
                                                     << QStringList{"R1", "R2"};
        // Every package has ended, so the untick is allowed.
        QTest::newRow("every package has ended") << QStringList{"R1:有效:0", "R2:失效:-5"} << QStringList();
        QTest::newRow("no holder") << QStringList() << QStringList();
    }
    void untickFixedRent()
    {
        QFETCH(QStringList, holders);
        QFETCH(QStringList, running);
        Fixture f;
        // A fixed clock makes "today", and so every end date built from it, the same on every run.
        FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(18, 0)));
        // The refusal goes to the sink installed below, which writes from another desk meanwhile.
        CurrentMessageSink current;
        // A separate ReaderTypes uses the fixed clock and the currently installed sink instead of
        // the fixture's.
        ReaderTypes types(f.db(), clock, current);
        ReaderTypeInput rent = goodInput(QStringLiteral("包租读者"));
        apply(rent, {QStringLiteral("fixedRent=1"), QStringLiteral("fixedRentFee=300"), QStringLiteral("fixedNum=50")});
        // A second package type gives holder X1, which must come through the untick untouched.
        const int id = types.add(rent);
        ReaderTypeInput other = rent;
        other.name = QStringLiteral("包租乙");
        QVERIFY(types.add(other) > 0);

        // Seeds a reader marked as a package holder with size 50 and 40 left, plus a matching
        // package row, and returns the Running entry the refusal should list.
        auto holder = [&](const QString &number, const QString &type, const QString &rowState, const QString &endText) {
            // "-" gives a null QDate, meaning the package has no end.
            const QDate end = endText == QLatin1String("-") ? QDate() : clock.today().addDays(endText.toInt());
            Seed::add(f.db(), Seed::Reader{.number = number, .type = type, .packageHolder = true, .packageSize = 50,
                                           .packageLeft = 40});
            Seed::add(f.db(), Seed::Package{.reader = number, .size = 50, .left = 40, .status = rowState, .until = end,
                                            .extra = {{"读者类型", type}}});
            return ReaderPackages::Running{number, end};
        };
        QList<ReaderPackages::Running> named;
        for (const QString &h : holders) {
            const QStringList p = h.split(QLatin1Char(':'));
            const ReaderPackages::Running r = holder(p[0], QStringLiteral("包租读者"), p[1], p[2]);
            if (running.contains(p[0])) named << r;
        }
        // The expected refusal is built from holders sorted by number, whatever order the data row
        // lists them in.
        std::sort(named.begin(), named.end(), [](const auto &a, const auto &b) { return a.number < b.number; });
        // A holder of another type, and a reader of this type still waiting for a package.
        holder(QStringLiteral("X1"), QStringLiteral("包租乙"), QStringLiteral("有效"), QStringLiteral("-10"));
        // W1 holds this type but is still waiting, with a count of 0 and no package row.
        Seed::add(f.db(), Seed::Reader{.number = QStringLiteral("W1"), .type = QStringLiteral("包租读者"),
                                       .status = QStringLiteral("等待"), .extra = {{"当前可用量", 0}}});

        // The message must come after the transaction: another workstation writes meanwhile.
        std::unique_ptr<Database> desk = f.current.test().openAnother(QStringLiteral("other-desk"));
        // Each message shown through this sink triggers a no-op update of this type's row from the
        // other connection; probes records one result per message.
        WriteProbeSink probe(*desk, QStringLiteral("update 读者类型 set 办证押金=办证押金 where ID=?"), {id});
        ScopedMessageSink scope(&probe);

        ReaderTypeInput untick = rent;
        // The name stays the same; the untick clears the flag, fee and volume together.
        apply(untick, {QStringLiteral("fixedRent=0"), QStringLiteral("fixedRentFee=0"), QStringLiteral("fixedNum=0")});
        Field focus = Field::None;
        // Expected to succeed only when no package of this type runs.
        QCOMPARE(types.edit(id, untick, &focus), running.isEmpty());

        // Turns each result row into its cells joined by '|', so rows compare as plain strings.
        auto rows = [&](const QString &sql) {
            QStringList out;
            QSqlQuery q = f.db().run(sql);
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
            return out;
        };
        // On PostgreSQL the flag is cast to integer so it prints as 1 or 0, as on the other
        // engine.
        const QString readers = QStringLiteral("select 编号,%1,当前可用量 from 读者资料 order by 编号")
                                    .arg(f.db().kind() == TDBObject::pPostgres ? QStringLiteral("cast(包租 as integer)")
                                                                               : QStringLiteral("包租"));
        const QString packages = QStringLiteral("select 读者编号,状态 from 包租充值 order by 读者编号");
        if (!running.isEmpty()) {
            // Exactly one warning, with text equal to typeRefusal for this type and the sorted
            // running holders.
            QCOMPARE(probe.texts(), QStringList{ReaderPackages::typeRefusal(QStringLiteral("包租读者"), named)});
            for (const QString &n : running) QVERIFY(probe.last().contains(QStringLiteral("[") + n + QStringLiteral("]")));
            QCOMPARE(probe.log.first().kind, QStringLiteral("warn"));
            // One probe, with empty text, for the one message.
            QCOMPARE(probe.probes, QStringList{QString()});
            QCOMPARE(focus, Field::FixedRentCheck);
            // The refused edit leaves the type's flag and its volume of 50.
            QVERIFY(types.find(id)->fixedRent);
            QCOMPARE(types.find(id)->fixedNum, 50);
            // Every reader except W1 still shows flag 1 and 40 left.
            for (const QString &row : rows(readers))
                QVERIFY2(row.startsWith(QStringLiteral("W1")) || row.endsWith(QStringLiteral("|1|40")), qPrintable(row));
            // Every seeded package keeps the state it was seeded with.
            for (const QString &h : holders)
                QVERIFY(rows(packages).contains(h.section(QLatin1Char(':'), 0, 0) + QLatin1Char('|')
                                                + h.section(QLatin1Char(':'), 1, 1)));
            return;
        }
        // A successful untick shows no message.
        QVERIFY2(probe.log.isEmpty(), qPrintable(probe.last()));
        QVERIFY(!types.find(id)->fixedRent);
        QStringList expectedReaders, expectedPackages;
        // Every holder of this type, running or not, expects flag 0 and counter 0, and every one
        // of their packages expects 失效.
        for (const QString &h : holders) {
            expectedReaders << h.section(QLatin1Char(':'), 0, 0) + QStringLiteral("|0|0");
            expectedPackages << h.section(QLatin1Char(':'), 0, 0) + QStringLiteral("|失效");
        }
        // W1 already had 0 and keeps it; X1 of the other type keeps 1|40 and its package stays 有效.
        expectedReaders << QStringLiteral("W1|0|0") << QStringLiteral("X1|1|40");
        expectedPackages << QStringLiteral("X1|有效");
        // Both queries order by reader number, so the expected lists are sorted to match.
        expectedReaders.sort();
        expectedPackages.sort();
        QCOMPARE(rows(readers), expectedReaders);
        QCOMPARE(rows(packages), expectedPackages);
    }

    // Names with quotes and SQL words are stored as typed and guarded like any other.
    void quotesInNames()
    {
        Fixture f;
        // Names mixing both quote kinds with SQL text.
        const QString tricky = QStringLiteral("O'Brien\"班' or '1'='1");
        const QString drop = QStringLiteral("');delete 读者类型;--");
        const int a = f.add(tricky);
        QVERIFY(a > 0);
        QVERIFY(f.add(QStringLiteral("学生")) > 0);
        // The same tricky name is refused as taken, like any other duplicate.
        QCOMPARE(f.types.add(goodInput(tricky)), 0);
        QCOMPARE(f.sink.last(), kNameTaken);
        QVERIFY(f.types.edit(a, goodInput(drop)));
        QCOMPARE(f.types.find(a)->name, drop);
        // Both rows remain after the rename, so the name was stored as plain text.
        QCOMPARE(f.rowCount(), 2);
        // A reader holding the renamed type blocks its removal, and the refusal quotes the name
        // exactly, in brackets.
        f.addReader(drop);
        QVERIFY(!f.types.remove(a));
        QCOMPARE(f.rowCount(), 2);
        QVERIFY(f.sink.last().contains(QStringLiteral("[") + drop + QStringLiteral("]")));
    }

    // Largest book quota first; rows of an older program with empty terms load as zeros and
    // come last on both engines.
    void listOrderAndOldRows()
    {
        Fixture f;
        ReaderTypeInput small = goodInput(QStringLiteral("少"));
        small.bookQuota = QStringLiteral("2");
        ReaderTypeInput large = goodInput(QStringLiteral("多"));
        large.bookQuota = QStringLiteral("9");
        QVERIFY(f.types.add(small) > 0);
        // A raw insert that sets only the name leaves every term empty.
        f.db().exec(QStringLiteral("insert into 读者类型 (类型名称) values (?)"), {QStringLiteral("旧")});
        QVERIFY(f.types.add(large) > 0);
        // Book quotas 9, 2 and an empty one: list returns them in that order, with the empty row
        // last.
        const QList<ReaderType> rows = f.types.list();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].name, QStringLiteral("多"));
        QCOMPARE(rows[1].name, QStringLiteral("少"));
        QCOMPARE(rows[2].name, QStringLiteral("旧"));
        // Empty terms come back as zero money, a zero quota and an unset package flag.
        QCOMPARE(rows[2].foregift, Money());
        QCOMPARE(rows[2].bookQuota, 0);
        QCOMPARE(rows[2].fixedRent, false);
    }
};

// The store needs no widgets, so a GUI-less application runs these tests.
QTEST_GUILESS_MAIN(tst_readertypes)
#include "tst_readertypes.moc"
