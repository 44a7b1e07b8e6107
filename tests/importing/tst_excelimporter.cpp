// Writing worksheet rows into 图书资料, 期刊资料 and 读者资料 on both engines: the values the
// editors write, cells that do not read for their column, numbers already taken, rows refused by
// the database, a reader workbook imported from the file to the table, and a legacy
// .xls sheet likewise.
#include "../catalogue/CatalogueFixture.h"
#include "BookRecords.h"
#include "ExcelImporter.h"
#include "Money.h"
#include "ReaderRecords.h"
#include "RefuseTitle.h"
#include "Seed.h"
#include "SheetFixture.h"
#include "SqlDate.h"
#include "WorkbookReader.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace CatalogueFixture;

namespace {

// Turns the UTF-8 literals of this source into QString.
QString text(const char *s) { return QString::fromUtf8(s); }

// A row of cells for the target, given by column name; the other offered columns stay blank.
QStringList row(ExcelTarget target, const QList<QPair<const char *, QString>> &cells)
{
    // The result has one slot per offered column, in offered order, with all unnamed slots empty.
    // A name not offered trips the assert in debug builds; if a name matches twice, the last match
    // wins.
    const QList<ColumnDef> offered = ExcelImporter::offeredColumns(target);
    QStringList out(offered.size());
    for (const auto &c : cells) {
        int at = -1;
        for (int i = 0; i < offered.size(); ++i)
            if (offered.at(i).name == text(c.first)) at = i;
        Q_ASSERT(at >= 0);
        out[at] = c.second;
    }
    return out;
}

// A minimal row that imports cleanly: the title for books and periodicals, and number, name and
// type for readers. For readers the type must already exist in the database, so the tests seed a
// reader type first.
QStringList goodRow(ExcelTarget target)
{
    switch (target) {
    case ExcelTarget::Book: return row(target, {{"图书名称", text("好书")}});
    case ExcelTarget::Magazine: return row(target, {{"期刊名称", text("好刊")}});
    // Reader leaves the switch rather than using default, so every enum value is named and a new
    // one can draw a compiler warning.
    case ExcelTarget::Reader: break;
    }
    return row(target, {{"编号", text("R9")}, {"姓名", text("好人")}, {"类型", text("学生")}});
}

} // namespace

class TestExcelImporter : public QObject {
    Q_OBJECT
private slots:
    // Every test runs once per engine row; init skips the PostgreSQL rows when no server is
    // configured.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }
    void offeredColumnsFollowTheSchema();
    void booksGetTheEditorsValues();
    void periodicalsGetTheEditorsValues();
    void readerWorkbookImported();
    void legacyWorkbookImported();
    void badCellsAreListedNotStored_data();
    void badCellsAreListedNotStored();
    void takenNumbersAreRefused();
    void failingRowIsRolledBackAlone();
};

void TestExcelImporter::offeredColumnsFollowTheSchema()
{
    auto names = [](ExcelTarget t) {
        QStringList n;
        for (const ColumnDef &c : ExcelImporter::offeredColumns(t)) n << c.name;
        return n;
    };
    const QStringList books = names(ExcelTarget::Book);
    QCOMPARE(books.mid(0, 4), (QStringList{text("图书编号"), text("图书名称"), text("标准ISBN"), text("作者信息")}));
    const QStringList readers = names(ExcelTarget::Reader);
    // Columns the program fills itself (id, status, counters, entry time, pictures, password, and
    // the ISBN derived from 标准ISBN) must never be offered for books or readers, in any letter
    // case.
    for (const char *never : {"ID", "状态", "借出次数", "借阅次数", "入库时间", "图片", "照片", "密码", "ISBN"}) {
        QVERIFY(!books.contains(text(never), Qt::CaseInsensitive));
        QVERIFY(!readers.contains(text(never), Qt::CaseInsensitive));
    }
    QVERIFY(names(ExcelTarget::Magazine).contains(text("ISSN")));
    // The columns the database returns, in its order, less the excluded ones.
    Fixture f;
    for (ExcelTarget t : {ExcelTarget::Book, ExcelTarget::Magazine, ExcelTarget::Reader}) {
        // "where 1=0" returns no rows but still gives the column record, in the database's own
        // order.
        const QSqlRecord rec = f.db().run(QStringLiteral("select * from %1 where 1=0").arg(ExcelImporter::table(t))).record();
        QStringList stored;
        for (int i = 0; i < rec.count(); ++i)
            if (!ExcelImporter::excludedColumns(t).contains(rec.fieldName(i), Qt::CaseInsensitive)) stored << rec.fieldName(i);
        // Both sides are lowercased before comparing, since the engines may report identifier case
        // differently.
        QCOMPARE(names(t).join(QLatin1Char(',')).toLower(), stored.join(QLatin1Char(',')).toLower());
    }
}

void TestExcelImporter::booksGetTheEditorsValues()
{
    Fixture f;
    f.book(QStringLiteral("00009"), text("旧书"), QStringLiteral("I242"), QString(), 4);
    // With 5 passed here, generated numbers come out five digits wide (00010); where 4 is passed
    // they are four wide (0001).
    const ExcelImporter importer(f.db(), f.clock, f.sink, ExcelTarget::Book, 5);
    const ExcelImporter::BatchResult r = importer.importBatch({
        row(ExcelTarget::Book, {{"图书名称", text("红楼梦")}, {"标准ISBN", text("7-111-07663-3")}, {"作者信息", text("曹雪芹")},
                                {"分类号", text("I242")}, {"定价", text("59.7")}, {"出版社", text("人民文学出版社")}}),
        row(ExcelTarget::Book, {{"图书编号", text("B777")}, {"图书名称", text("O'Brien \"诗\"选'; drop table 图书资料; --")},
                                {"标准ISBN", text("9787111076636")}, {"批次", text("旧批")}}),
        row(ExcelTarget::Book, {{"图书名称", text("三国")}, {"分类号", text("K20")}, {"种次号", text("7")},
                                {"索书号", text("K20/7")}, {"定价", text("12")}}),
    });
    QCOMPARE(r.imported, 3);
    QVERIFY(r.failures.isEmpty());
    // Unnumbered rows take the next free numbers in sheet order after the existing 00009, giving
    // 00010 then 00011, while B777 keeps its own number.
    QCOMPARE(r.numbers, (QStringList{text("00010"), text("B777"), text("00011")}));
    QVERIFY(f.sink.log.isEmpty());

    QSqlQuery q = f.db().run(QStringLiteral("select 状态,借出次数,入库时间,图书编号,图书名称,标准ISBN,ISBN,种次号,索书号,定价,"
                                            "批次,作者信息 from 图书资料 where 图书编号<>'00009' order by ID"));
    struct Want { const char *number, *isbn, *isbn13; int seq; const char *call, *price, *batch; };
    // Traces: 7-111-07663-3 also fills ISBN as 9787111076636, 59.7 becomes 59.70, and a blank 批次
    // becomes 202406 from the fixture clock. Class I242 gets 种次号 5 and 索书号 I242/5. B777 has no
    // class, so it gets seq 0, an empty call number and price 0.00. The third row keeps its typed
    // 7 and K20/7.
    const Want want[] = {{"00010", "7-111-07663-3", "9787111076636", 5, "I242/5", "59.70", "202406"},
                         {"B777", "9787111076636", "9787111076636", 0, "", "0.00", "旧批"},
                         {"00011", "", "", 7, "K20/7", "12.00", "202406"}};
    for (const Want &w : want) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), text("在馆"));
        QCOMPARE(q.value(1).toInt(), 0);
        // The entry time is the fixture clock's date, not the real one.
        QCOMPARE(SqlDate::toDate(q.value(2)), QDate(2024, 6, 15));
        QCOMPARE(q.value(3).toString(), text(w.number));
        QCOMPARE(q.value(5).toString(), text(w.isbn));
        QCOMPARE(q.value(6).toString(), text(w.isbn13));
        QCOMPARE(q.value(7).toInt(), w.seq);
        QCOMPARE(q.value(8).toString(), text(w.call));
        QCOMPARE(Money::fromDb(q.value(9)).toPlain(), text(w.price));
        QCOMPARE(q.value(10).toString(), text(w.batch));
    }
    QCOMPARE(f.db().scalar(QStringLiteral("select 图书名称 from 图书资料 where 图书编号='B777'")).toString(),
             text("O'Brien \"诗\"选'; drop table 图书资料; --"));
}

void TestExcelImporter::periodicalsGetTheEditorsValues()
{
    Fixture f;
    const ExcelImporter importer(f.db(), f.clock, f.sink, ExcelTarget::Magazine, 4);
    const ExcelImporter::BatchResult r = importer.importBatch({
        row(ExcelTarget::Magazine, {{"期刊名称", text("读者")}, {"标准ISBN", text("1000-0135")}, {"出版日期", text("2024-05-01")},
                                    {"定价", text("8.5")}}),
        row(ExcelTarget::Magazine, {{"期刊编号", text("M9")}, {"期刊名称", text("故事会")}, {"标准ISBN", text("1000-0135")},
                                    {"ISSN", text("0257-0238")}}),
    });
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.numbers, (QStringList{text("0001"), text("M9")}));
    QSqlQuery q = f.db().run(QStringLiteral("select 状态,借出次数,入库时间,ISSN,出版日期,定价 from 期刊资料 order by ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), text("在馆"));
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(SqlDate::toDate(q.value(2)), QDate(2024, 6, 15));
    // Without an ISSN cell, the 标准ISBN 1000-0135 is stored as ISSN 10000135, hyphen dropped. The
    // second row's own ISSN 0257-0238 likewise becomes 02570238.
    QCOMPARE(q.value(3).toString(), text("10000135"));
    QCOMPARE(SqlDate::toDate(q.value(4)), QDate(2024, 5, 1));
    QCOMPARE(Money::fromDb(q.value(5)).toPlain(), text("8.50"));
    QVERIFY(q.next());
    QCOMPARE(q.value(3).toString(), text("02570238"));
    // No publication date was typed, so it stays NULL rather than taking a default.
    QVERIFY(q.value(4).isNull());
}

void TestExcelImporter::readerWorkbookImported()
{
    Fixture f;
    // A default reader type plus a fixed-rent 教师 type; the second sheet row's 教师 later leads to
    // status 等待.
    Seed::add(f.db(), Seed::ReaderType{});
    Seed::ReaderType teacher;
    teacher.name = text("教师");
    teacher.fixedRent = true;
    Seed::add(f.db(), teacher);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("读者.xlsx"));
    QVERIFY(SheetFixture::writeReaderXlsx(file));
    SheetData sheet;
    QString error;
    QVERIFY2(WorkbookReader::read(file, sheet, error), qPrintable(error));
    // Rows are read from sheet row 2, below the titles. Sheet rows 2, 4 and 5 come back, because
    // blank row 3 is passed over.
    const QList<QStringList> rows = ExcelImporter::dataRows(sheet, 2, sheet.columns);
    QCOMPARE(rows.size(), 3);   // the empty row is passed over

    const ExcelImporter importer(f.db(), f.clock, f.sink, ExcelTarget::Reader, 4);
    const ExcelImporter::BatchResult r = importer.importBatch(rows);
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.failures.size(), 1);
    // Failure rows index the list given to importBatch from 0, so index 2 is sheet row 5, the
    // merged one.
    QCOMPARE(r.failures.at(0).row, 2);   // the merged row has no name
    QCOMPARE(r.failures.at(0).reason, text("读者姓名不能为空值!"));

    QSqlQuery q = f.db().run(QStringLiteral("select 编号,姓名,性别,类型,押金,有效期限制,办证日期,截止日期,出生日期,单位部门,"
                                            "状态,借阅次数,密码,包租,当前包租量 from 读者资料 order by ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), text("R0001"));
    QCOMPARE(q.value(1).toString(), text("张三"));
    QCOMPARE(Money::fromDb(q.value(4)).toPlain(), text("100.00"));
    QCOMPARE(q.value(5).toString(), text("有"));
    QCOMPARE(SqlDate::toDate(q.value(6)), QDate(2024, 3, 1));
    QCOMPARE(SqlDate::toDate(q.value(7)), QDate(2025, 3, 1));
    QCOMPARE(SqlDate::toDate(q.value(8)), QDate(1990, 5, 6));   // typed as text
    QCOMPARE(q.value(9).toString(), text("O'Brien书店"));
    QCOMPARE(q.value(10).toString(), text("正常"));
    QCOMPARE(q.value(11).toInt(), 0);
    // The sheet has no password column, so every imported reader gets the default password.
    QCOMPARE(q.value(12).toString(), ReaderRecords::defaultPassword());
    QCOMPARE(q.value(14).toInt(), 0);
    QVERIFY(q.next());
    // A number cell reads as plain digits, without a decimal part or exponent.
    QCOMPARE(q.value(0).toString(), text("20240001"));   // a number cell, digits kept
    QCOMPARE(q.value(3).toString(), text("教师"));
    QCOMPARE(q.value(10).toString(), text("等待"));      // a fixed-rent type waits for its package
    QVERIFY(q.value(6).isNull());
    // A blank deposit is stored as 0.00, not NULL.
    QCOMPARE(Money::fromDb(q.value(4)).toPlain(), text("0.00"));
    QVERIFY(!q.next());
}

void TestExcelImporter::legacyWorkbookImported()
{
    // The .xls book sheet read from disk and written as periodicals: the ISBN stored as a
    // number keeps its 13 digits, dated cells and a typed date both land as dates, a price
    // typed as a number and one computed by a formula are kept and a merged title fills its
    // first column only.
    Fixture f;
    SheetData sheet;
    QString error;
    // XLS_FIXTURE must expand to a string literal naming the .xls file, since QStringLiteral needs
    // one.
    QVERIFY2(WorkbookReader::read(QStringLiteral(XLS_FIXTURE), sheet, error), qPrintable(error));
    QList<QStringList> rows;
    // The sheet's first five columns are placed by name into the periodical layout, whose offered
    // order differs from the sheet's.
    for (const QStringList &cells : ExcelImporter::dataRows(sheet, 2, sheet.columns))
        rows.append(row(ExcelTarget::Magazine, {{"期刊名称", cells.at(0)}, {"标准ISBN", cells.at(1)}, {"主编信息", cells.at(2)},
                                                {"出版日期", cells.at(3)}, {"定价", cells.at(4)}}));
    QCOMPARE(rows.size(), 3);   // the empty row is passed over

    const ExcelImporter importer(f.db(), f.clock, f.sink, ExcelTarget::Magazine, 4);
    const ExcelImporter::BatchResult r = importer.importBatch(rows);
    QCOMPARE(r.imported, 3);
    QVERIFY(r.failures.isEmpty());

    QSqlQuery q = f.db().run(QStringLiteral("select 期刊编号,期刊名称,标准ISBN,主编信息,出版日期,定价 from 期刊资料 order by ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), text("0001"));
    QCOMPARE(q.value(1).toString(), text("红楼梦"));
    // The ISBN cell is a number in the sheet, yet all 13 digits come back as text.
    QCOMPARE(q.value(2).toString(), text("9787111213826"));
    QCOMPARE(q.value(3).toString(), text("曹雪芹"));
    QCOMPARE(SqlDate::toDate(q.value(4)), QDate(2024, 3, 1));
    QCOMPARE(Money::fromDb(q.value(5)).toPlain(), text("59.70"));   // a formula's last value
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), text("O'Brien \"诗\"选"));
    QCOMPARE(q.value(2).toString(), text("9787111076636"));
    QCOMPARE(SqlDate::toDate(q.value(4)), QDate(2023, 12, 31));
    QCOMPARE(Money::fromDb(q.value(5)).toPlain(), text("12.00"));
    QVERIFY(q.next());   // the merged title lands in its first column, the one beside stays blank
    QCOMPARE(q.value(1).toString(), text("合并"));
    QCOMPARE(q.value(2).toString(), QString());
    QCOMPARE(SqlDate::toDate(q.value(4)), QDate(1990, 5, 6));
    QVERIFY(!q.next());
}

void TestExcelImporter::badCellsAreListedNotStored_data()
{
    // The target travels as an int and is cast back in the test, because a QTest column needs a
    // type the metatype system knows.
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("reason");
    const int book = int(ExcelTarget::Book), mag = int(ExcelTarget::Magazine), reader = int(ExcelTarget::Reader);
    QTest::newRow("word as whole number") << book << text("种次号") << text("abc") << text("种次号：“abc”不是整数");
    QTest::newRow("fraction as whole number") << book << text("种次号") << text("2.5") << text("种次号：“2.5”不是整数");
    QTest::newRow("word as price") << book << text("定价") << text("十元") << text("定价：“十元”不是金额");
    QTest::newRow("failed formula") << book << text("作者信息") << text("#DIV/0!") << text("作者信息：“#DIV/0!”是公式的错误值");
    QTest::newRow("negative price") << book << text("定价") << text("-5") << text("定价：“-5”不能为负数");
    // 51 copies of one character, one more than 出版社's 50-character limit.
    QTest::newRow("too wide") << book << text("出版社") << QString(51, QChar(0x793E))
                              << text("出版社的内容过长，最多只能输入50个字符！");
    // A title of spaces alone counts as empty.
    QTest::newRow("no title") << book << text("图书名称") << text("  ") << text("图书名称不能为空值！");
    QTest::newRow("no such date") << reader << text("办证日期") << text("2024-13-01")
                                  << text("办证日期：“2024-13-01”不是日期（应为yyyy-MM-dd）");
    QTest::newRow("date out of range") << reader << text("出生日期") << text("1066-10-14")
                                       << text("出生日期：“1066-10-14”超出允许的日期范围");
    QTest::newRow("word as flag") << reader << text("包租") << text("也许") << text("包租：“也许”不是是/否的值");
    QTest::newRow("unknown type") << reader << text("类型") << text("外星人") << text("读者类型“外星人”不存在");
    QTest::newRow("periodical date") << mag << text("出版日期") << text("明天") << text("出版日期：“明天”不是日期（应为yyyy-MM-dd）");
}

void TestExcelImporter::badCellsAreListedNotStored()
{
    QFETCH(int, target);
    QFETCH(QString, column);
    QFETCH(QString, cell);
    QFETCH(QString, reason);
    const ExcelTarget t = ExcelTarget(target);
    Fixture f;
    Seed::add(f.db(), Seed::ReaderType{});
    QStringList bad = goodRow(t);
    const QList<ColumnDef> offered = ExcelImporter::offeredColumns(t);
    for (int i = 0; i < offered.size(); ++i)
        if (offered.at(i).name == column) bad[i] = cell;
    // The good reader row uses R9, so the bad one gets R10, assuming 编号 is the first offered
    // column. Otherwise the good row would also fail as a duplicate.
    if (t == ExcelTarget::Reader) bad[0] = QStringLiteral("R10");
    const ExcelImporter importer(f.db(), f.clock, f.sink, t, 4);
    // The bad row comes first, so its failure must not stop the good row after it.
    const ExcelImporter::BatchResult r = importer.importBatch({bad, goodRow(t)});
    QCOMPARE(r.imported, 1);
    QCOMPARE(r.failures.size(), 1);
    QCOMPARE(r.failures.at(0).row, 0);
    QCOMPARE(r.failures.at(0).reason, reason);
    // Exactly one row in the table shows that nothing of the bad row was stored.
    QCOMPARE(f.count(QStringLiteral("select count(*) from ") + ExcelImporter::table(t)), 1);
}

void TestExcelImporter::takenNumbersAreRefused()
{
    Fixture f;
    f.book(QStringLiteral("00009"), text("旧书"), QString(), QString(), 0);
    const ExcelImporter books(f.db(), f.clock, f.sink, ExcelTarget::Book, 5);
    ExcelImporter::BatchResult r = books.importBatch({
        row(ExcelTarget::Book, {{"图书编号", text("00009")}, {"图书名称", text("甲")}}),
        row(ExcelTarget::Book, {{"图书编号", text("B1")}, {"图书名称", text("乙")}}),
        row(ExcelTarget::Book, {{"图书编号", text("B1")}, {"图书名称", text("丙")}}),   // twice in one sheet
        row(ExcelTarget::Book, {{"图书名称", text("丁")}}),
    });
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.failures.size(), 2);
    QCOMPARE(r.failures.at(0).row, 0);
    QCOMPARE(r.failures.at(0).reason, BookRecords::duplicateNumberText(text("00009")));
    QCOMPARE(r.failures.at(1).row, 2);
    QCOMPARE(r.failures.at(1).reason, BookRecords::duplicateNumberText(text("B1")));
    // numbers lists imported rows only: B1, then 00010 for 丁, since the refused rows consumed no
    // number.
    QCOMPARE(r.numbers, (QStringList{text("B1"), text("00010")}));

    Seed::add(f.db(), Seed::ReaderType{});
    Seed::add(f.db(), Seed::Reader{});   // R1
    const ExcelImporter readers(f.db(), f.clock, f.sink, ExcelTarget::Reader, 4);
    r = readers.importBatch({
        row(ExcelTarget::Reader, {{"编号", text(" R1 ")}, {"姓名", text("甲")}, {"类型", text("学生")}}),
        row(ExcelTarget::Reader, {{"编号", text("R2")}, {"姓名", text("乙")}, {"类型", text("学生")}}),
        row(ExcelTarget::Reader, {{"编号", text("R2")}, {"姓名", text("丙")}, {"类型", text("学生")}}),
    });
    QCOMPARE(r.imported, 1);
    QCOMPARE(r.failures.size(), 2);
    QCOMPARE(r.failures.at(0).reason, ReaderRecords::duplicateNumberText(text("R1")));
    QCOMPARE(r.failures.at(1).reason, ReaderRecords::duplicateNumberText(text("R2")));
    // One seeded reader plus the one imported R2.
    QCOMPARE(f.count(QStringLiteral("select count(*) from 读者资料")), 2);
}

void TestExcelImporter::failingRowIsRolledBackAlone()
{
    Fixture f;
    // The trigger refuses inside the database, after all of the importer's own checks have passed.
    refuseTitle(f.db(), text("坏书"));
    const ExcelImporter importer(f.db(), f.clock, f.sink, ExcelTarget::Book, 4);
    const ExcelImporter::BatchResult r = importer.importBatch({
        row(ExcelTarget::Book, {{"图书名称", text("甲")}, {"分类号", text("K20")}}),
        row(ExcelTarget::Book, {{"图书名称", text("坏书")}, {"分类号", text("K20")}}),
        row(ExcelTarget::Book, {{"图书名称", text("乙")}, {"分类号", text("K20")}}),
    });
    // Only row 1 fails, and stopped stays false, so a database error in one row neither ends the
    // batch nor undoes its neighbours.
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.failures.size(), 1);
    QCOMPARE(r.failures.at(0).row, 1);
    QVERIFY2(r.failures.at(0).reason.contains(text("refused by trigger")), qPrintable(r.failures.at(0).reason));
    QVERIFY(!r.stopped);
    // The refused row used up no number: 0001 and 0002 run on without a gap.
    QCOMPARE(r.numbers, (QStringList{text("0001"), text("0002")}));
    QSqlQuery q = f.db().run(QStringLiteral("select 图书名称,索书号 from 图书资料 order by ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), text("K20/1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), text("乙"));
    // Nor did it use a 种次号: the call numbers are K20/1 then K20/2.
    QCOMPARE(q.value(1).toString(), text("K20/2"));
    QVERIFY(!q.next());
}

QTEST_GUILESS_MAIN(TestExcelImporter)
#include "tst_excelimporter.moc"
