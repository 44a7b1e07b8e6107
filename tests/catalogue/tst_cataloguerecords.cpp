// The rules books and periodicals share, through either rules class: copy numbers checked inside
// the save (taken, counted up, kept by a lent copy), all rows of an entry or none, and the next
// automatic number. Each case runs for both kinds of copy.
#include "BookRecords.h"
#include "CatalogueFixture.h"
#include "CatalogueKind.h"
#include "MagazineRecords.h"

#include <QTest>
#include <functional>

using namespace CatalogueFixture;

namespace {

// One kind of copy as these tests drive it: an entry of rows copies (book copies, or issues of
// one year) from a first number, saved through the kind's own rules class.
struct Kind {
    const CatalogueKind &words;
    // Saves an entry; focusOnNumber tells whether a refusal named the number field.
    std::function<bool(Fixture &, const QString &number, int rows, bool *focusOnNumber)> saveEntry;
    // Gives the stored copy with number a new number and a memo.
    std::function<bool(Fixture &, const QString &number, const QString &newNumber, const QString &memo)> renumber;
    std::function<QString(Fixture &, const QString &number)> memoOf;
    std::function<QString(Fixture &, int width)> nextNumber;
};

const Kind &books()
{
    static const Kind k{
        CatalogueKind::books(),
        [](Fixture &f, const QString &number, int rows, bool *onNumber) {
            BookRecords rules(f.db(), f.clock, f.sink);
            BookRecord r;
            r.number = number;
            r.title = QStringLiteral("全集");
            r.priceText = QStringLiteral("5");
            r.classCode = QStringLiteral("TP3");
            BookRecords::Field focus = BookRecords::Field::None;
            const bool ok = rules.save(r, {1, rows}, &focus);
            if (onNumber) *onNumber = focus == BookRecords::Field::Number;
            if (!ok && (r.number != number || r.id != 0)) qFatal("a refused save changed the record");
            return ok;
        },
        [](Fixture &f, const QString &number, const QString &newNumber, const QString &memo) {
            BookRecords rules(f.db(), f.clock, f.sink);
            BookRecord r = *rules.loadByNumber(number);
            r.number = newNumber;
            r.memo = memo;
            return rules.save(r);
        },
        [](Fixture &f, const QString &number) {
            return BookRecords(f.db(), f.clock, f.sink).loadByNumber(number)->memo;
        },
        [](Fixture &f, int width) { return BookRecords(f.db(), f.clock, f.sink).nextNumber(width); },
    };
    return k;
}

const Kind &magazines()
{
    static const Kind k{
        CatalogueKind::magazines(),
        [](Fixture &f, const QString &number, int rows, bool *onNumber) {
            MagazineRecords rules(f.db(), f.clock, f.sink);
            MagazineRecord r;
            r.number = number;
            r.title = QStringLiteral("期刊");
            r.priceText = QStringLiteral("5");
            MagazineRecords::Field focus = MagazineRecords::Field::None;
            const bool ok = rules.save(r, {rows > 1, 2024, 1, rows, 100}, &focus);
            if (onNumber) *onNumber = focus == MagazineRecords::Field::Number;
            if (!ok && (r.number != number || r.id != 0)) qFatal("a refused save changed the record");
            return ok;
        },
        [](Fixture &f, const QString &number, const QString &newNumber, const QString &memo) {
            MagazineRecords rules(f.db(), f.clock, f.sink);
            MagazineRecord r = *rules.loadByNumber(number);
            r.number = newNumber;
            r.memo = memo;
            return rules.save(r);
        },
        [](Fixture &f, const QString &number) {
            return MagazineRecords(f.db(), f.clock, f.sink).loadByNumber(number)->memo;
        },
        [](Fixture &f, int width) { return MagazineRecords(f.db(), f.clock, f.sink).nextNumber(width); },
    };
    return k;
}

const Kind &kindNamed(const QString &name) { return name == QLatin1String("books") ? books() : magazines(); }

// A stored copy, written as older versions did (only the columns given).
void storeCopy(Fixture &f, const Kind &k, const QString &number, const QString &status = QStringLiteral("在馆"))
{
    f.db().exec(QStringLiteral("insert into %1 (状态,%2,%3,定价,借出次数) values (?,?,?,0,3)")
                    .arg(k.words.table, k.words.numberColumn, k.words.titleColumn),
                {status, number, QStringLiteral("已有")});
}

int copies(Fixture &f, const Kind &k)
{
    return f.count(QStringLiteral("select count(*) from %1").arg(k.words.table));
}

void addKindRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("books") << "books";
    QTest::newRow("magazines") << "magazines";
}

} // namespace

class TestCatalogueRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void takenNumbers_data();
    void takenNumbers();
    void numbersWithoutDigits_data() { addKindRows(); }
    void numbersWithoutDigits();
    void lentCopyKeepsNumber_data() { addKindRows(); }
    void lentCopyKeepsNumber();
    void nextNumber_data() { addKindRows(); }
    void nextNumber();
};

void TestCatalogueRecords::takenNumbers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("taken");
    for (const char *kind : {"books", "magazines"}) {
        // The number as typed, blanks around it; and a run whose fifth number is taken.
        QTest::addRow("%s, one copy", kind) << kind << "00005 " << 1 << "00005";
        QTest::addRow("%s, inside a run", kind) << kind << "00100" << 6 << "00104";
    }
}

// A number another copy holds refuses the whole entry: nothing is written, the number is named and
// focused.
void TestCatalogueRecords::takenNumbers()
{
    QFETCH(QString, kind);
    QFETCH(QString, first);
    QFETCH(int, rows);
    QFETCH(QString, taken);
    const Kind &k = kindNamed(kind);
    Fixture f;
    storeCopy(f, k, taken);
    bool onNumber = false;
    QVERIFY(!k.saveEntry(f, first, rows, &onNumber));
    QVERIFY(onNumber);
    QCOMPARE(f.sink.texts(), QStringList{k.words.duplicateNumberText(taken)});
    QCOMPARE(copies(f, k), 1);
}

// An entry of several rows counts its numbers up from the first; one that does not end in digits
// cannot be counted, a single copy needs no counting.
void TestCatalogueRecords::numbersWithoutDigits()
{
    QFETCH(QString, kind);
    const Kind &k = kindNamed(kind);
    Fixture f;
    bool onNumber = false;
    QVERIFY(!k.saveEntry(f, QStringLiteral("ABC"), 2, &onNumber));
    QVERIFY(onNumber);
    QCOMPARE(f.sink.texts(), QStringList{k.words.noDigitsText(QStringLiteral("ABC"))});
    QVERIFY(f.sink.last().contains(QStringLiteral("不以数字结尾")));
    QCOMPARE(copies(f, k), 0);
    QVERIFY2(k.saveEntry(f, QStringLiteral("ABC"), 1, nullptr), qPrintable(f.sink.last()));
    QCOMPARE(copies(f, k), 1);
}

// A lent copy keeps its number (loans name it); its other fields may be corrected.
void TestCatalogueRecords::lentCopyKeepsNumber()
{
    QFETCH(QString, kind);
    const Kind &k = kindNamed(kind);
    Fixture f;
    storeCopy(f, k, QStringLiteral("L1"), QStringLiteral("借出"));
    QVERIFY(!k.renumber(f, QStringLiteral("L1"), QStringLiteral("L2"), QString()));
    QCOMPARE(f.sink.last(), k.words.lentNumberText(QStringLiteral("L1")));
    QVERIFY(k.renumber(f, QStringLiteral("L1"), QStringLiteral("L1"), QStringLiteral("改备注")));
    QCOMPARE(k.memoOf(f, QStringLiteral("L1")), QStringLiteral("改备注"));
    QSqlQuery q = f.db().run(QStringLiteral("select 状态,借出次数 from %1").arg(k.words.table));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("借出"));
    QCOMPARE(q.value(1).toInt(), 3);
}

// The newest copy's number plus one, padded to the width; a number that is no whole number
// starts again at 1; a longer number is not cut.
void TestCatalogueRecords::nextNumber()
{
    QFETCH(QString, kind);
    const Kind &k = kindNamed(kind);
    Fixture f;
    QCOMPARE(k.nextNumber(f, 5), QStringLiteral("00001"));
    storeCopy(f, k, QStringLiteral("00041"));
    QCOMPARE(k.nextNumber(f, 5), QStringLiteral("00042"));
    storeCopy(f, k, QStringLiteral("B0012"));
    QCOMPARE(k.nextNumber(f, 5), QStringLiteral("00001"));
    storeCopy(f, k, QStringLiteral("998"));
    QCOMPARE(k.nextNumber(f, 2), QStringLiteral("999"));
}

QTEST_MAIN(TestCatalogueRecords)
#include "tst_cataloguerecords.moc"
