// The editors' values taken out of records as a Z39.50/SRU server sends them: UNIMARC (CNMARC)
// through the MARC import's field table, MARC 21 through its own table. Records are written by
// YAZ, as the import tests write theirs.
#include "../importing/MarcFixture.h"
#include "Z3950Mapping.h"

#include <QTest>

using namespace MarcFixture;

// Tests the functions that turn the bytes of a MARC record into the book and magazine lookup
// records the editors fill in, and the two helpers beside them. Each record slot builds a Record
// from the MarcFixture types, serializes it with write(), passes the bytes and a MarcFormat to
// MapBookRecord or MapMagazineRecord, and compares every output field. The MARC 21 records carry
// the trailing ISBD punctuation a server sends (" :", " /", ",", " ;"), so the expected values
// show which marks are trimmed and which stay. The data-driven slots give LookupPriceNumber and
// MarcFormatOfSyntax one row per input shape.
class tst_Z3950Mapping : public QObject {
    Q_OBJECT
private slots:
    void unimarcBook()
    {
        // book() supplies the base record. This slot adds only 205, 225 and 300, so expected
        // values such as the writer, city, year and physical description come from the fields
        // book() already put there.
        Record rec = book(QStringLiteral("红楼梦"), QStringLiteral("978-7-02-000220-4 (精装)"), QStringLiteral("CNY59.70"));
        // Each added field feeds one output: 205$a becomes edition, 225$a becomes series, and
        // 300$a becomes memo.
        rec << Field{"205", "  ", {{'a', QStringLiteral("第3版")}}}
            << Field{"225", "2 ", {{'a', QStringLiteral("中国古典文学读本丛书")}}}
            << Field{"300", "  ", {{'a', QStringLiteral("据程甲本排印")}}};
        BookLookupRecord r;
        // A true result is the only sign that the bytes parsed as a record. Without it the field
        // checks below would compare default-constructed strings.
        QVERIFY(MapBookRecord(write(rec, true), MarcFormat::Unimarc, &r));
        QCOMPARE(r.title, QStringLiteral("红楼梦"));
        // The qualifier " (精装)" after the ISBN text is dropped, leaving only the number with its
        // hyphens.
        QCOMPARE(r.isbn, QStringLiteral("978-7-02-000220-4"));
        // "CNY59.70" loses its currency code, the same rule the price rows test directly.
        QCOMPARE(r.price, QStringLiteral("59.70"));
        QCOMPARE(r.writer, QStringLiteral("曹雪芹著"));
        QCOMPARE(r.city, QStringLiteral("北京"));
        QCOMPARE(r.publisher, QStringLiteral("人民文学出版社"));
        QCOMPARE(r.year, QStringLiteral("2008"));
        QCOMPARE(r.pages, QStringLiteral("356页"));
        QCOMPARE(r.printType, QStringLiteral("图"));
        QCOMPARE(r.size, QStringLiteral("21cm"));
        QCOMPARE(r.accessory, QStringLiteral("光盘1张"));
        // carrier is built from the four separate parts joined by single spaces: "356页", "图",
        // "21cm" and "光盘1张".
        QCOMPARE(r.carrier, QStringLiteral("356页 图 21cm 光盘1张"));
        QCOMPARE(r.language, QStringLiteral("chi"));
        QCOMPARE(r.classCode, QStringLiteral("I242.4"));
        // The subject's subdivision marker survives as the literal "$x" between the two headings,
        // with a space on each side.
        QCOMPARE(r.className, QStringLiteral("章回小说 $x 研究"));
        // The single quotes inside the summary are kept as they are.
        QCOMPARE(r.summary, QStringLiteral("一部'长篇'小说。"));
        QCOMPARE(r.edition, QStringLiteral("第3版"));
        QCOMPARE(r.series, QStringLiteral("中国古典文学读本丛书"));
        QCOMPARE(r.memo, QStringLiteral("据程甲本排印"));
    }

    void marc21Book()
    {
        // The 260 and 264 fields hold different places, publishers and years, so the city,
        // publisher and year checks show which field wins.
        const Record rec = {
            {"020", "  ", {{'a', QStringLiteral("9780262011532 (pbk.)")}, {'c', QStringLiteral("$12.95")}}},
            {"041", "0 ", {{'a', QStringLiteral("eng")}}},
            {"082", "00", {{'a', QStringLiteral("005.1")}}},
            {"100", "1 ", {{'a', QStringLiteral("Collins, Jack,")}}},
            {"245", "10", {{'a', QStringLiteral("How to program :")}, {'b', QStringLiteral("a first course /")}, {'c', QStringLiteral("Jack Collins.")}}},
            {"250", "  ", {{'a', QStringLiteral("2nd ed.")}}},
            {"260", "  ", {{'a', QStringLiteral("Old Town :")}, {'b', QStringLiteral("Old Press,")}, {'c', QStringLiteral("1999.")}}},
            {"264", " 1", {{'a', QStringLiteral("Cambridge, Mass. :")}, {'b', QStringLiteral("MIT Press,")}, {'c', QStringLiteral("[2008]")}}},
            {"300", "  ", {{'a', QStringLiteral("356 p. :")}, {'b', QStringLiteral("ill. ;")}, {'c', QStringLiteral("24 cm +")}, {'e', QStringLiteral("1 CD-ROM.")}}},
            {"490", "1 ", {{'a', QStringLiteral("Computer science series ;")}, {'v', QStringLiteral("3")}}},
            {"500", "  ", {{'a', QStringLiteral("Includes index.")}}},
            {"520", "  ", {{'a', QStringLiteral("An introduction.")}}},
            {"650", " 0", {{'a', QStringLiteral("Computer programming.")}}},
        };
        BookLookupRecord r;
        QVERIFY(MapBookRecord(write(rec, true), MarcFormat::Marc21, &r));
        // " (pbk.)" is cut from 020$a, as the binding note was cut from the UNIMARC ISBN.
        QCOMPARE(r.isbn, QStringLiteral("9780262011532"));
        // 020$c "$12.95" gives the bare number.
        QCOMPARE(r.price, QStringLiteral("12.95"));
        QCOMPARE(r.language, QStringLiteral("eng"));
        QCOMPARE(r.classCode, QStringLiteral("005.1"));
        // The trailing comma of 100$a is trimmed.
        QCOMPARE(r.writer, QStringLiteral("Collins, Jack"));
        // 245$a and $b are joined with " : " once their own trailing " :" and " /" are gone. $c,
        // the statement of responsibility, is not part of the title.
        QCOMPARE(r.title, QStringLiteral("How to program : a first course"));
        // The final period of "2nd ed." stays. A trailing period is kept here, in memo and in
        // summary, but dropped from accessory and className.
        QCOMPARE(r.edition, QStringLiteral("2nd ed."));
        // 264 with second indicator 1 (publication) is taken before 260.
        QCOMPARE(r.city, QStringLiteral("Cambridge, Mass."));
        QCOMPARE(r.publisher, QStringLiteral("MIT Press"));
        // The brackets around "[2008]" are removed. The "1999." of 260 is not used.
        QCOMPARE(r.year, QStringLiteral("2008"));
        QCOMPARE(r.pages, QStringLiteral("356 p."));
        QCOMPARE(r.printType, QStringLiteral("ill."));
        // The " +" that links 300$c to $e is trimmed.
        QCOMPARE(r.size, QStringLiteral("24 cm"));
        QCOMPARE(r.accessory, QStringLiteral("1 CD-ROM"));
        // The " ;" is trimmed and the volume number in 490$v is not appended.
        QCOMPARE(r.series, QStringLiteral("Computer science series"));
        QCOMPARE(r.memo, QStringLiteral("Includes index."));
        QCOMPARE(r.summary, QStringLiteral("An introduction."));
        QCOMPARE(r.className, QStringLiteral("Computer programming"));
    }

    // Each row describes the same magazine: UNIMARC through 011, 101, 200, 210, 215 and 336, and
    // MARC 21 through 022, 041, 245, 260, 300, 310 and 365. magazines() then expects identical
    // values from both rows.
    void magazines_data()
    {
        QTest::addColumn<bool>("marc21");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("unimarc") << false
                                 << write({{"011", "  ", {{'a', QStringLiteral("1000-1234")}, {'d', QStringLiteral("CNY10.00")}}},
                                           {"101", "0 ", {{'a', QStringLiteral("chi")}}},
                                           {"200", "1 ", {{'a', QStringLiteral("读书")}, {'f', QStringLiteral("读书杂志社编")}}},
                                           {"210", "  ", {{'a', QStringLiteral("北京")}, {'c', QStringLiteral("三联书店")}, {'d', QStringLiteral("1979-")}}},
                                           {"215", "  ", {{'d', QStringLiteral("26cm")}}},
                                           {"336", "  ", {{'a', QStringLiteral("月刊")}}}},
                                          true);
        QTest::newRow("marc21") << true
                                << write({{"022", "0 ", {{'a', QStringLiteral("1000-1234")}}},
                                          {"041", "0 ", {{'a', QStringLiteral("chi")}}},
                                          {"245", "00", {{'a', QStringLiteral("读书 /")}, {'c', QStringLiteral("读书杂志社编.")}}},
                                          {"260", "  ", {{'a', QStringLiteral("北京 :")}, {'b', QStringLiteral("三联书店,")}, {'c', QStringLiteral("1979-")}}},
                                          {"300", "  ", {{'a', QStringLiteral("v. ;")}, {'c', QStringLiteral("26cm")}}},
                                          {"310", "  ", {{'a', QStringLiteral("月刊")}}},
                                          {"365", "  ", {{'b', QStringLiteral("10.00")}}}},
                                         true);
    }
    // The marc21 column only picks the MarcFormat. All expected values are shared, so a field
    // mapped differently in one format fails just that row.
    void magazines()
    {
        QFETCH(bool, marc21);
        QFETCH(QByteArray, record);
        MagazineLookupRecord r;
        QVERIFY(MapMagazineRecord(record, marc21 ? MarcFormat::Marc21 : MarcFormat::Unimarc, &r));
        QCOMPARE(r.issn, QStringLiteral("1000-1234"));
        // In the MARC 21 row the trailing " /" of 245$a and the final period of 245$c are trimmed
        // to match the UNIMARC values.
        QCOMPARE(r.title, QStringLiteral("读书"));
        QCOMPARE(r.editors, QStringLiteral("读书杂志社编"));
        QCOMPARE(r.city, QStringLiteral("北京"));
        QCOMPARE(r.publisher, QStringLiteral("三联书店"));
        // The size comes from 215$d in UNIMARC and from 300$c in MARC 21.
        QCOMPARE(r.size, QStringLiteral("26cm"));
        QCOMPARE(r.frequency, QStringLiteral("月刊"));
        QCOMPARE(r.language, QStringLiteral("chi"));
        // "CNY10.00" from 011$d and "10.00" from 365$b both give "10.00".
        QCOMPARE(r.price, QStringLiteral("10.00"));
    }

    // Bytes that are no record give false and leave the caller to skip them.
    void damagedRecord()
    {
        BookLookupRecord r;
        // The 24 characters form only a leader whose length field claims 99 bytes, so the record
        // is cut short right after it.
        QVERIFY(!MapBookRecord(QByteArray("00099nam  2200049   4500"), MarcFormat::Marc21, &r));
        QVERIFY(!MapBookRecord(QByteArray(), MarcFormat::Unimarc, &r));
    }

    // The rows cover a leading currency code or sign, a trailing note, a thousands separator and a
    // trailing unit. Input with no digits at all, including empty text, gives "0" rather than an
    // empty string.
    void price_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::newRow("currency code") << "CNY25.00" << "25.00";
        QTest::newRow("yuan sign") << "￥25.00" << "25.00";
        QTest::newRow("dollar with note") << "$12.95 (pbk.)" << "12.95";
        // The comma is removed, not read as a decimal point: "1,234.50" gives "1234.50".
        QTest::newRow("thousands") << "CNY1,234.50" << "1234.50";
        // A whole amount gets no added decimals: "38元" gives "38".
        QTest::newRow("whole") << "38元" << "38";
        QTest::newRow("no number") << "赠送" << "0";
        QTest::newRow("empty") << "" << "0";
    }
    void price()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QCOMPARE(LookupPriceNumber(text), number);
    }

    // Case and an inner space do not matter for MARC 21, since "marc 21" matches like "USMARC".
    // UNIMARC and CNMARC are the rows that must not give Marc21.
    void syntaxNames_data()
    {
        QTest::addColumn<QString>("syntax");
        QTest::addColumn<bool>("marc21");
        QTest::newRow("usmarc") << "USMARC" << true;
        QTest::newRow("marc21") << "marc 21" << true;
        QTest::newRow("unimarc") << "UNIMARC" << false;
        QTest::newRow("cnmarc") << "CNMARC" << false;
    }
    void syntaxNames()
    {
        QFETCH(QString, syntax);
        QFETCH(bool, marc21);
        // Only the comparison with Marc21 is checked, so each false row passes for any other
        // MarcFormat value.
        QCOMPARE(MarcFormatOfSyntax(syntax) == MarcFormat::Marc21, marc21);
    }
};

// The GUI-less main is enough because this test creates no widgets.
QTEST_GUILESS_MAIN(tst_Z3950Mapping)
#include "tst_z3950mapping.moc"
