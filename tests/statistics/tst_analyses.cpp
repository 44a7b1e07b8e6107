#include "BatchAnalysis.h"
#include "ClassAnalysis.h"
#include "CollectionAnalysis.h"
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"
#include "Rankings.h"
#include "ReaderAnalysis.h"
#include "Seed.h"
#include "TestDb.h"

#include <QTest>
#include <tuple>

// The rankings and the grouped analyses on a small library whose order, ties, missing values
// and shares are known; and every analysis on an empty library.
class TestAnalyses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void rankings();
    void collectionByClassName();
    void everyAttributeRuns();
    void readerAnalysis();
    void rootClasses();
    void rootClassTitlesAcrossClassNumbers();
    void batches();
    void emptyLibrary();
};

namespace {

struct Fixture {
    CurrentDb current{currentEngine()};
    Database &db = current.db();
    ScriptedMessageSink sink;

    Fixture()
    {
        struct Book { const char *number, *title, *classNo; QVariant className, price, lent, batch; };
        const QVariant null;
        const Book books[] = {
            {"B0010", "甲", "I247", "文学", "10.10", 3, "202401"},
            {"B0011", "甲", "I247", "文学", "10.20", 2, "202401"},
            {"B0025", "乙", "K20", "历史", "20.00", 5, "202401"},
            {"B0030", "丙", "I210", null, null, null, "202402"},
            {"B0031", "丁", "L1", "", "5.00", 1, null},       // no root class starts with L
        };
        for (const Book &b : books)
            Seed::add(db, Seed::Copy{.number = QString::fromUtf8(b.number), .title = QString::fromUtf8(b.title),
                                     .status = QVariant(), .timesLent = number(b.lent),
                                     .classNumber = QString::fromUtf8(b.classNo), .price = text(b.price),
                                     .batch = text(b.batch), .extra = {{"分类名", text(b.className)}}});
        // Open loans of B0010 and B0025; B0011 is back.
        for (const auto &[copy, state] : {std::pair{"B0010", "未还"}, {"B0025", "未还"}, {"B0011", "已还"}})
            Seed::add(db, Seed::Loan{.copy = QString::fromUtf8(copy), .status = QString::fromUtf8(state)});

        struct Reader { const char *number, *name, *state, *sex; QVariant type, dept; const char *deposit; QVariant loans; };
        const Reader readers[] = {
            {"R1", "张三", "正常", "男", "学生", null, "100.10", 3},
            {"R2", "李四", "正常", "女", "教师", "一班", "0.20", null},
            {"R3", "王五", "挂失", "女", null, "", "50", 10},
            {"R4", "赵六", "正常", "男", "学生", "一班", "0", 3},
        };
        for (const Reader &r : readers)
            Seed::add(db, Seed::Reader{.number = QString::fromUtf8(r.number), .name = QString::fromUtf8(r.name),
                                       .sex = QString::fromUtf8(r.sex), .status = QString::fromUtf8(r.state),
                                       .loans = number(r.loans), .deposit = QString::fromUtf8(r.deposit),
                                       .unit = text(r.dept), .extra = {{"类型", text(r.type)}}});

        db.exec("delete from ZTR_FLAG");
        db.exec("insert into ZTR_FLAG (mark,name) values ('I','文学'),('K','历史、地理'),('Z','综合性图书')");
    }
    // A missing value as a null of the column's kind (PostgreSQL wants to know which).
    static QVariant text(const QVariant &v) { return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v; }
    static QVariant number(const QVariant &v) { return v.isNull() ? QVariant(QMetaType(QMetaType::Int)) : v; }
};

Money yuan(const QString &text) { return Money::parse(text); }

} // namespace

void TestAnalyses::rankings()
{
    Fixture f;
    Rankings r(f.db, f.sink);
    // Titles sum their copies; 甲 and 乙 tie at 5 and go by name; 丙's count was never written.
    QList<Rankings::Entry> books = r.top20(Rankings::Kind::Books);
    QCOMPARE(books.size(), 4);
    const QStringList order{books[0].name, books[1].name, books[2].name, books[3].name};
    QCOMPARE(order, (QStringList{"乙", "甲", "丁", "丙"}));
    QCOMPARE(books[0].count, 5);
    QCOMPARE(books[3].count, 0);

    // A reader whose count is null ranks last on both engines, not first.
    QList<Rankings::Entry> readers = r.top20(Rankings::Kind::Readers);
    QCOMPARE(readers.size(), 4);
    QCOMPARE(readers[0].name, QStringLiteral("王五"));
    QCOMPARE(readers[1].name, QStringLiteral("张三"));
    QCOMPARE(readers[2].name, QStringLiteral("赵六"));
    QCOMPARE(readers[3].name, QStringLiteral("李四"));
    QCOMPARE(readers[3].count, 0);

    for (int i = 0; i < 25; ++i)
        Seed::add(f.db, Seed::Copy{.number = QStringLiteral("M%1").arg(i), .title = QStringLiteral("刊%1").arg(i, 2, 10, QLatin1Char('0')),
                                   .timesLent = i, .periodical = true});
    QList<Rankings::Entry> mags = r.top20(Rankings::Kind::Magazines);
    QCOMPARE(mags.size(), 20);
    QCOMPARE(mags.first().name, QStringLiteral("刊24"));
    QCOMPARE(mags.last().count, 5);
    QVERIFY(f.sink.log.isEmpty());
}

void TestAnalyses::collectionByClassName()
{
    Fixture f;
    CollectionAnalysis a(f.db, CollectionAnalysis::Kind::Books, f.sink);
    QCOMPARE(a.collectionTotal(), 5);
    const QList<CollectionAnalysis::Row> rows = a.run(1);
    QCOMPARE(rows.size(), 3);
    // By value, descending; the null and the empty class name make one group.
    QCOMPARE(rows[0].value, QStringLiteral("文学"));
    QCOMPARE(rows[0].totalPrice, yuan("20.30"));
    QCOMPARE(rows[0].copies, 2);
    QCOMPARE(rows[0].share, 40.0);
    QCOMPARE(rows[0].onLoan, 1);        // B0010 is out, B0011 is back
    QCOMPARE(rows[0].timesLent, 5);
    QCOMPARE(rows[1].value, QStringLiteral("历史"));
    QCOMPARE(rows[1].onLoan, 1);
    QCOMPARE(rows[1].share, 20.0);
    QCOMPARE(rows[2].value, QString());
    QCOMPARE(rows[2].copies, 2);
    QCOMPARE(rows[2].totalPrice, yuan("5"));
    QCOMPARE(rows[2].onLoan, 0);
    QCOMPARE(rows[2].timesLent, 1);
    QCOMPARE(f.db.scalar("select count(*) from 图书资料 where 分类名 is null").toInt(), 0);
    QVERIFY(f.sink.log.isEmpty());
}

void TestAnalyses::everyAttributeRuns()
{
    Fixture f;
    for (auto kind : {CollectionAnalysis::Kind::Books, CollectionAnalysis::Kind::Magazines}) {
        CollectionAnalysis a(f.db, kind, f.sink);
        for (int i = 0; i < CollectionAnalysis::AttributeCount; ++i) {
            bool ok = false;
            const QList<CollectionAnalysis::Row> rows = a.run(i, &ok);
            QVERIFY2(ok, qPrintable(CollectionAnalysis::buttonText(kind, i)));
            qint64 copies = 0;
            for (const auto &r : rows) copies += r.copies;
            QCOMPARE(copies, a.collectionTotal());
        }
    }
    QVERIFY(f.sink.log.isEmpty());
}

void TestAnalyses::readerAnalysis()
{
    Fixture f;
    ReaderAnalysis a(f.db, f.sink);
    QList<ReaderAnalysis::Row> rows = a.run(0);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value, QStringLiteral("正常"));
    QCOMPARE(rows[0].readers, 3);
    QCOMPARE(rows[0].deposits, yuan("100.30"));
    QCOMPARE(rows[0].loans, 6);
    QCOMPARE(rows[1].value, QStringLiteral("挂失"));
    QCOMPARE(rows[1].deposits, yuan("50"));

    // A reader without a type is a group of its own, stored as an empty text afterwards.
    rows = a.run(2);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value, QStringLiteral("教师"));
    QCOMPARE(rows[0].loans, 0);
    QCOMPARE(rows[1].value, QStringLiteral("学生"));
    QCOMPARE(rows[1].readers, 2);
    QCOMPARE(rows[2].value, QString());
    QCOMPARE(rows[2].loans, 10);
    QCOMPARE(f.db.scalar("select count(*) from 读者资料 where 类型 is null").toInt(), 0);

    // Departments: null and empty are one group.
    rows = a.run(3);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].value, QString());
    QCOMPARE(rows[1].readers, 2);
    QVERIFY(f.sink.log.isEmpty());
}

void TestAnalyses::rootClasses()
{
    Fixture f;
    ClassAnalysis a(f.db, f.sink);
    const QList<ClassAnalysis::Row> rows = a.run();
    // The class without copies and the copy of no root class are left out.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].caption, QStringLiteral("I-文学"));
    QCOMPARE(rows[0].titles, 2);
    QCOMPARE(rows[0].copies, 3);
    QCOMPARE(rows[0].total, yuan("20.30"));
    QCOMPARE(rows[0].share, 60.0);
    QCOMPARE(rows[1].caption, QStringLiteral("K-历史、地理"));
    QCOMPARE(rows[1].titles, 1);
    QCOMPARE(rows[1].share, 20.0);

    f.db.exec("delete from ZTR_FLAG");
    bool ok = false;
    QVERIFY(a.run(&ok).isEmpty());
    QVERIFY(ok);
    QVERIFY(f.sink.log.isEmpty());
}

// The root classes are added up from the groups of class number and title: a title filed under
// two class numbers of one root class is still one title there, and the copies without a title
// are one title of their root class however many class numbers they carry.
void TestAnalyses::rootClassTitlesAcrossClassNumbers()
{
    Fixture f;
    const QVariant noTitle(QMetaType(QMetaType::QString));
    const QVariant noClass(QMetaType(QMetaType::QString));
    for (const auto &[number, title, classNo, price] :
         {std::tuple{"B0040", QVariant("甲"), QVariant("I313"), "1.00"}, {"B0041", noTitle, QVariant("I247"), "2.00"},
          {"B0042", noTitle, QVariant("I210"), "3.00"}, {"B0043", QVariant("戊"), noClass, "4.00"}})
        f.db.exec("insert into 图书资料 (图书编号,图书名称,分类号,定价) values (?,?,?,?)",
                  {QString::fromUtf8(number), title, classNo, QString::fromUtf8(price)});
    const QList<ClassAnalysis::Row> rows = ClassAnalysis(f.db, f.sink).run();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].caption, QStringLiteral("I-文学"));
    QCOMPARE(rows[0].titles, 3);        // 甲 (I247 and I313), 丙, the copies without a title
    QCOMPARE(rows[0].copies, 6);
    QCOMPARE(rows[0].total, yuan("26.30"));
    QCOMPARE(rows[0].share, 100.0 * 6 / 9);
    QCOMPARE(rows[1].titles, 1);
    QCOMPARE(rows[1].copies, 1);
    QVERIFY(f.sink.log.isEmpty());
}

void TestAnalyses::batches()
{
    Fixture f;
    const QList<BatchAnalysis::Row> rows = BatchAnalysis(f.db, f.sink).run();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].batch, QString());
    QCOMPARE(rows[0].range, QStringLiteral("B0031 - B0031"));
    QCOMPARE(rows[1].batch, QStringLiteral("202401"));
    QCOMPARE(rows[1].range, QStringLiteral("B0010 - B0025"));
    QCOMPARE(rows[1].titles, 2);
    QCOMPARE(rows[1].copies, 3);
    QCOMPARE(rows[1].total, yuan("40.30"));
    QCOMPARE(rows[1].share, 60.0);
    QCOMPARE(rows[2].total, yuan("0"));
    QCOMPARE(rows[2].share, 20.0);
}

void TestAnalyses::emptyLibrary()
{
    CurrentDb current{currentEngine()};
    Database &db = current.db();
    ScriptedMessageSink sink;
    bool ok = false;
    QVERIFY(Rankings(db, sink).top20(Rankings::Kind::Readers, &ok).isEmpty() && ok);
    CollectionAnalysis books(db, CollectionAnalysis::Kind::Books, sink);
    QCOMPARE(books.collectionTotal(), 0);
    QVERIFY(books.run(0, &ok).isEmpty() && ok);
    QVERIFY(ReaderAnalysis(db, sink).run(3, &ok).isEmpty() && ok);
    QVERIFY(ClassAnalysis(db, sink).run(&ok).isEmpty() && ok);
    QVERIFY(BatchAnalysis(db, sink).run(&ok).isEmpty() && ok);
    QVERIFY(sink.log.isEmpty());
}

QTEST_MAIN(TestAnalyses)
#include "tst_analyses.moc"
