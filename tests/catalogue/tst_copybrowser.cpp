/*
 * Tests CopyBrowser's list conditions and its deletion of copies, for both copy kinds, once per
 * engine row. Each test seeds copies into a fresh database through Seed::add. It asks CopyBrowser
 * for a condition and runs it after a plain select of copy numbers, so the condition's text is
 * inserted verbatim between the table name and "order by" and must be a complete clause or empty.
 * Deletion checks both the boolean result and what the sink shows.
 */
#include "Clock.h"
#include "CopyBrowser.h"
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"
#include "Seed.h"

#include <QSqlQuery>
#include <QTest>

// The rules of the catalogue browsers: the class and fragment conditions the lists are narrowed
// by, and the deletion of copies, on both engines and for both kinds of copy.
class TestCopyBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void classListsTheClassAndItsSubclasses_data();
    void classListsTheClassAndItsSubclasses();
    void fragmentsMatchAsTyped_data();
    void fragmentsMatchAsTyped();
    void deleteKeepsCopiesOutOnLoan_data();
    void deleteKeepsCopiesOutOnLoan();
};

namespace {

struct Fixture {
    CurrentDb current{currentEngine()};
    ScriptedMessageSink sink;
    // A fixed clock, so the browser's time never depends on when the test runs.
    FixedClock clock{QDateTime(QDate(2024, 6, 15), QTime(9, 0))};
    Database &db() { return current.db(); }

    // A copy with the columns the browsers search.
    void copy(const CopyKind &k, const QString &number, const QString &title, const QString &cls,
              const QString &author = {}, const QString &isbn = {}, const QString &plain = {},
              const QVariant &status = QStringLiteral("在馆"))
    {
        // The author goes into the kind's own author column. periodical is set when the kind's
        // table is 期刊资料, so books and magazines both get the flag their table needs.
        Seed::add(db(), Seed::Copy{.number = number, .title = title, .status = status, .isbn = isbn, .isbnPlain = plain,
                                   .timesLent = QVariant(0), .periodical = k.table == QStringLiteral("期刊资料"),
                                   .classNumber = cls, .price = QVariant(0), .extra = {{k.author, author}}});
    }
    // The numbers of the copies the condition selects, in key order.
    QStringList numbers(const CopyKind &k, const QString &where)
    {
        QStringList out;
        // The where text is pasted between the table and "order by ID", so results come back in
        // insertion order, seeded as 1, 2, 3 and so on.
        QSqlQuery q = db().run(QStringLiteral("select %1 from %2 %3 order by ID").arg(k.number, k.table, where));
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    qint64 id(const CopyKind &k, const QString &number)
    {
        // Looks the copy up by its number exactly as stored, blanks included, bound as a
        // parameter.
        return db().scalar(QStringLiteral("select ID from %1 where %2=?").arg(k.table, k.number), {number}).toLongLong();
    }
};

const CopyKind &kindNamed(const QString &name)
{
    // Any name other than 期刊 gives books.
    return name == QStringLiteral("期刊") ? CopyKind::magazines() : CopyKind::books();
}

} // namespace

void TestCopyBrowser::classListsTheClassAndItsSubclasses_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("expected");
    // Seeded codes by number are 1 I, 2 I2, 3 I247.5, 4 TI, 5 J, 6 I%1, 7 I_9, 8 K'1 and 9 K\2.
    // "I" takes every code that starts with I, so 1, 2, 3, 6 and 7, and never TI.
    QTest::newRow("a top class") << "I" << QStringList{"1", "2", "3", "6", "7"};
    QTest::newRow("a subclass") << "I2" << QStringList{"2", "3"};
    // Blanks around the code are trimmed before matching.
    QTest::newRow("blanks around") << " I2 " << QStringList{"2", "3"};
    // % and _ in a code are the code's own characters, not wildcards.
    QTest::newRow("percent") << "I%" << QStringList{"6"};
    QTest::newRow("underscore") << "I_" << QStringList{"7"};
    // A lone % matches no code starting with it, so it is not a wildcard.
    QTest::newRow("percent alone") << "%" << QStringList{};
    QTest::newRow("backslash") << "K\\" << QStringList{"9"};
    QTest::newRow("quote") << "K'1" << QStringList{"8"};
    // With no class, nothing is narrowed.
    QTest::newRow("no class") << "" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

void TestCopyBrowser::classListsTheClassAndItsSubclasses()
{
    QFETCH(QString, code);
    QFETCH(QStringList, expected);
    Fixture f;
    const char *const codes[] = {"I", "I2", "I247.5", "TI", "J", "I%1", "I_9", "K'1", "K\\2"};
    // Both kinds are seeded into one database, each into its own table, so each kind's numbers run
    // 1 to 9 again.
    for (const CopyKind *k : {&CopyKind::books(), &CopyKind::magazines()}) {
        int n = 0;
        for (const char *c : codes) {
            ++n;
            f.copy(*k, QString::number(n), QStringLiteral("书") + QString::number(n), QString::fromUtf8(c));
        }
        const CopyBrowser rules(f.db(), *k, f.clock, f.sink);
        // Title with an empty term, so only the class narrows the list.
        QCOMPARE(f.numbers(*k, rules.condition(code, CopyBrowser::Field::Title, QString())), expected);
    }
}

void TestCopyBrowser::fragmentsMatchAsTyped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("classCode");
    QTest::addColumn<QStringList>("expected");
    const int title = int(CopyBrowser::Field::Title), author = int(CopyBrowser::Field::Author),
              isbn = int(CopyBrowser::Field::Isbn);
    for (const QString kind : {"图书", "期刊"}) {
        // Names are prefixed with the kind so rows stay unique across kinds. The pointer to the
        // new row lets the streamed values chain after the dereference.
        auto row = [&](const char *name) { return &QTest::newRow(qPrintable(kind + ": " + name)); };
        *row("Chinese title") << kind << title << "红楼" << "" << QStringList{"1", "2"};
        *row("one character") << kind << title << "梦" << "" << QStringList{"1", "2"};
        *row("Latin, any case") << kind << title << "java" << "" << QStringList{"3", "5"};
        *row("percent") << kind << title << "%" << "" << QStringList{"3"};
        *row("underscore") << kind << title << "_" << "" << QStringList{"4", "5"};
        *row("blank term") << kind << title << "  " << "" << QStringList{"1", "2", "3", "4", "5"};
        *row("author with a quote") << kind << author << "O'Bri" << "" << QStringList{"3"};
        *row("ISBN as printed") << kind << isbn << "7-02" << "" << QStringList{"1"};
        *row("ISBN without hyphens") << kind << isbn << "7020002" << "" << QStringList{"1"};
        *row("digits of both") << kind << isbn << "978" << "" << QStringList{"1", "2"};
        *row("within a class") << kind << title << "红楼" << "I24" << QStringList{"1"};
    }
}

void TestCopyBrowser::fragmentsMatchAsTyped()
{
    QFETCH(QString, kind);
    QFETCH(int, field);
    QFETCH(QString, term);
    QFETCH(QString, classCode);
    QFETCH(QStringList, expected);
    Fixture f;
    const CopyKind &k = kindNamed(kind);
    f.copy(k, "1", "红楼梦", "I242", "曹雪芹", "978-7-02-000220-7", "9787020002207");
    f.copy(k, "2", "红楼梦研究", "I207", "俞平伯", "9787532", "");
    f.copy(k, "3", "100% Java", "TP31", "O'Brien", "", "");
    f.copy(k, "4", "C_Programming", "TP31", "K&R", "", "");
    f.copy(k, "5", "JAVA_核心技术", "TP31", "霍斯特曼", "", "");
    const CopyBrowser rules(f.db(), k, f.clock, f.sink);
    QCOMPARE(f.numbers(k, rules.condition(classCode, CopyBrowser::Field(field), term)), expected);
}

void TestCopyBrowser::deleteKeepsCopiesOutOnLoan_data()
{
    QTest::addColumn<QString>("kind");
    // Each row pairs the copy's state with the loan records that exist, and whether deletion goes
    // ahead.
    QTest::addColumn<QVariant>("status");        // the copy's 状态
    QTest::addColumn<QString>("stored");         // its number as stored
    QTest::addColumn<QString>("loan");           // "" none, else the status of a loan naming it
    QTest::addColumn<bool>("deleted");
    for (const QString kind : {"图书", "期刊"}) {
        auto row = [&](const char *name) { return &QTest::newRow(qPrintable(kind + ": " + name)); };
        *row("out on loan") << kind << QVariant("借出") << "C7" << "未还" << false;
        // Whatever its status says, an unreturned loan keeps the copy.
        *row("open loan, marked on the shelf") << kind << QVariant("在馆") << "C7" << "未还" << false;
        *row("open loan, number stored with blanks") << kind << QVariant("在馆") << " C7 " << "未还" << false;
        *row("marked lent, no loan") << kind << QVariant("借出") << "C7" << "" << false;
        *row("returned loans only") << kind << QVariant("在馆") << "C7" << "已还" << true;
        *row("never lent, no status") << kind << QVariant() << "C7" << "" << true;
    }
}

void TestCopyBrowser::deleteKeepsCopiesOutOnLoan()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, status);
    QFETCH(QString, stored);
    QFETCH(QString, loan);
    QFETCH(bool, deleted);
    Fixture f;
    const CopyKind &k = kindNamed(kind);
    f.copy(k, "C6", "别的书", "I");
    // The copy under test, seeded with its number as stored, blanks included.
    f.copy(k, stored, "围城", "I", "", "", "", status);
    if (!loan.isEmpty())
        Seed::add(f.db(), Seed::Loan{.copy = "C7", .status = loan, .periodical = k.isMagazine()});
    const CopyBrowser rules(f.db(), k, f.clock, f.sink);
    const qint64 id = f.id(k, stored);

    // deleteCopy answers whether the copy went; C6 must remain either way.
    QCOMPARE(rules.deleteCopy(id), deleted);
    QCOMPARE(f.numbers(k, ""), (deleted ? QStringList{"C6"} : QStringList{"C6", stored}));
    if (deleted) {
        QVERIFY(f.sink.log.isEmpty());
        // The loan history stays.
        QCOMPARE(Seed::count(f.db(), QStringLiteral("select count(*) from %1").arg(k.loanTable)), loan.isEmpty() ? 0 : 1);
    } else {
        // The warning is the browser's own lentText for the trimmed number and title, shown with
        // the number in brackets and the title in 《》.
        QCOMPARE(f.sink.texts(), QStringList{rules.lentText("C7", "围城")});
        QCOMPARE(f.sink.log.last().kind, QString("warn"));
        QVERIFY(f.sink.texts().first().contains("[C7]"));
        QVERIFY(f.sink.texts().first().contains("《围城》"));
    }

    // A copy already gone is said so, and nothing else changes.
    f.sink.clear();
    // An id that matches no copy: false, a message naming the kind's noun, and C6 still there.
    QVERIFY(!rules.deleteCopy(id + 100));
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("当前选中的%1信息不存在或已被删除!").arg(k.noun)});
    QVERIFY(f.id(k, "C6") > 0);
}

QTEST_MAIN(TestCopyBrowser)
#include "tst_copybrowser.moc"
