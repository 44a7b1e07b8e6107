// Reading the first worksheet of .xlsx, .ods, .xls and .csv files into raw cell texts: numbers
// without exponent, dates by their cell style, shared and inline strings, merged cells, and a
// clear message for files that cannot be read.
#include "CsvReader.h"
#include "SheetFixture.h"
#include "WorkbookReader.h"
#include "XlsFormulas.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

using namespace SheetFixture;

namespace {

// Turns a UTF-8 literal into a QString, so expected texts can be written as plain narrow literals.
QString text(const char *s) { return QString::fromUtf8(s); }

// Wraps a literal as the bytes of one archive member.
QByteArray xml(const char *s) { return QByteArray(s); }

// A hand-made .xlsx with what libxlsxwriter never writes: inline strings, a formula's cached
// text and number, booleans, rich text with a phonetic run, cells without references, a custom
// date format and a number written with an exponent.
Members handMadeXlsx()
{
    // The workbook lists rId7 first, while the relationships list rId8 first and give rId7 an
    // absolute target; reading the right sheet therefore depends on following the first sheet's
    // id, not member order, and other.xml's text must never appear. cellXfs entries 1 and 3 point
    // to a custom date format and built-in format 14, entry 2 to a coloured number format that
    // must stay a plain number. Row 2's cells carry no references and fill A to E in order, and
    // row 3 is absent.
    return {
        {QStringLiteral("[Content_Types].xml"), xml("<Types/>")},
        {QStringLiteral("xl/workbook.xml"),
         xml("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"书目\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"二\" sheetId=\"2\" r:id=\"rId8\"/>"
             "</sheets></workbook>")},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         xml("<Relationships><Relationship Id=\"rId8\" Target=\"worksheets/other.xml\"/>"
             "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/first.xml\"/></Relationships>")},
        {QStringLiteral("xl/sharedStrings.xml"),
         xml("<sst><si><t>普通</t></si><si><r><t>红楼</t></r><r><t>梦</t></r><rPh><t>こう</t></rPh></si></sst>")},
        {QStringLiteral("xl/styles.xml"),
         xml("<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
             "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00\"/></numFmts>"
             "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/></cellXfs>"
             "</styleSheet>")},
        {QStringLiteral("xl/worksheets/other.xml"),
         xml("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>第二张</t></is></c></row>"
             "</sheetData></worksheet>")},
        {QStringLiteral("xl/worksheets/first.xml"),
         xml("<worksheet><sheetData>"
             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
             "<row r=\"2\"><c t=\"inlineStr\"><is><t xml:space=\"preserve\"> 行内 </t></is></c>"
             "<c t=\"str\"><f>A1&amp;\"x\"</f><v>普通x</v></c><c><f>1+2</f><v>3</v></c>"
             "<c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c></row>"
             "<row r=\"4\"><c r=\"B4\" s=\"1\"><v>45352</v></c><c r=\"C4\" s=\"2\"><v>12.5</v></c>"
             "<c r=\"D4\"><v>9.787111076636E+12</v></c><c r=\"E4\" s=\"3\"><v>45352.5</v></c>"
             "<c r=\"F4\" t=\"e\"><v>#N/A</v></c></row>"
             "</sheetData></worksheet>")},
    };
}

// One BIFF record: type, length, data.
QByteArray biff(quint16 type, const QByteArray &data)
{
    // The header is the type, then the data length, each as two bytes low byte first, followed by
    // the data; biff(0x000A, {}) is therefore a 4-byte record.
    QByteArray r;
    for (quint16 v : {type, quint16(data.size())}) r += char(v & 0xFF), r += char(v >> 8);
    return r + data;
}

QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }

// Low half first, each half low byte first, so le32(1) gives the bytes 01 00 00 00.
QByteArray le32(quint32 v) { return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16)); }

// A FORMULA record at row 0 with its cached result (8 bytes) and no formula tokens.
QByteArray formula(quint16 column, quint16 xf, const QByteArray &result)
{
    // The data is row 0, the column, the style index, the 8-byte result, then two, four and two
    // zero bytes, the last pair being the empty token length: 22 bytes in all.
    return biff(0x0006, le16(0) + le16(column) + le16(xf) + result + le16(0) + le32(0) + le16(0));
}

QByteArray number(double v)
{
    // The double's bytes are copied in host order, which matches the stream's low-byte-first
    // layout only on little-endian hosts.
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}

// A result that is not a number: type (0 text, 1 boolean, 2 error) and its value byte.
QByteArray special(quint8 type, quint8 value) { return QByteArray(1, char(type)) + '\0' + char(value) + QByteArray(3, '\0') + "\xFF\xFF"; }

// A workbook stream: the globals (BIFF version, extra records, one sheet) and the sheet's records.
QByteArray workbookStream(quint16 version, const QByteArray &globals, const QByteArray &sheet)
{
    const QByteArray bof = biff(0x0809, le16(version) + le16(0x0005) + QByteArray(4, '\0'));
    const QByteArray eof = biff(0x000A, {});
    // globalsSize is the offset where the sheet's BOF starts, written into BOUNDSHEET: BOF 12
    // bytes, the globals, BOUNDSHEET's 4-byte header plus 8 data bytes (4 for the offset, 2 zero,
    // a length byte and a one-letter name), and EOF 4; with empty globals that is 12 + 0 + 12 + 4
    // = 28.
    const qsizetype globalsSize = bof.size() + globals.size() + 4 + 8 + eof.size();   // BOUNDSHEET: 8 bytes
    const QByteArray head = bof + globals + biff(0x0085, le32(quint32(globalsSize)) + le16(0) + "\x01S") + eof;
    // The sheet substream starts at exactly that offset: its own BOF, the sheet records and a
    // closing EOF.
    return head + biff(0x0809, le16(version) + le16(0x0010) + QByteArray(4, '\0')) + sheet + eof;
}

} // namespace

class TestWorkbookReaders : public QObject {
    Q_OBJECT
private slots:
    // All tests write into one temporary directory that lives as long as the test object.
    void initTestCase() { QVERIFY(dir.isValid()); }
    void xlsxFromLibxlsxwriter();
    void xlsxHandMade();
    void odsCells();
    void csvEncodings_data();
    void csvEncodings();
    void csvQuoting();
    void xlsThroughFreeXl();
    void xlsFormulasFromLibreOffice();
    void xlsFormulaRecords_data();
    void xlsFormulaRecords();
    void unreadableFiles_data();
    void unreadableFiles();
    void zipsThatCannotBeRead();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

void TestWorkbookReaders::xlsxFromLibxlsxwriter()
{
    const QString file = path(QStringLiteral("读者.xlsx"));
    QVERIFY(writeReaderXlsx(file));
    SheetData s;
    QString error;
    // QVERIFY2 prints the reader's message when reading fails.
    QVERIFY2(WorkbookReader::read(file, s, error), qPrintable(error));
    QCOMPARE(s.rowCount(), 5);
    QCOMPARE(s.columns, 10);
    // cell(row, column) counts from 1 while rows.at counts from 0, so cell(4, 1) is the first cell
    // of rows.at(3).
    QCOMPARE(s.rows.at(0).first(), text("编号"));
    QCOMPARE(s.rows.at(1), (QStringList{text("R0001"), text("张三"), text("男"), text("学生"), text("100"), text("有"),
                                        text("2024-03-01"), text("2025-03-01"), text("1990-05-06"), text("O'Brien书店")}));
    QCOMPARE(s.rows.at(2), QStringList(10, QString()));   // the empty row keeps its place
    QCOMPARE(s.cell(4, 1), text("20240001"));             // a number, not 2.0240001E7
    QCOMPARE(s.cell(4, 7), QString());
    // A merged area holds its value in its top-left cell only.
    QCOMPARE(s.cell(5, 1), text("合并"));
    QCOMPARE(s.cell(5, 2), QString());
    QCOMPARE(s.cell(5, 3), text("女"));
    QCOMPARE(s.cell(9, 1), QString());   // outside the used range
}

void TestWorkbookReaders::xlsxHandMade()
{
    const QString file = path(QStringLiteral("hand.xlsx"));
    QVERIFY(writeZip(file, handMadeXlsx()));
    SheetData s;
    QString error;
    QVERIFY2(WorkbookReader::read(file, s, error), qPrintable(error));
    // Four rows, although the sheet has no row 3, and six columns, out to F4.
    QCOMPARE(s.rowCount(), 4);
    QCOMPARE(s.columns, 6);
    // Shared string 1 is rich text: its runs join into 红楼梦 and the phonetic run is dropped.
    QCOMPARE(s.rows.at(0), (QStringList{text("普通"), QString(), text("红楼梦"), QString(), QString(), QString()}));
    // The inline string keeps its spaces, formulas give their cached values, and booleans read as
    // TRUE and FALSE.
    QCOMPARE(s.rows.at(1), (QStringList{text(" 行内 "), text("普通x"), text("3"), text("TRUE"), text("FALSE"), QString()}));
    // Styles 1 and 3 make the serial 45352 read as a date, the .5 adding noon; style 2 leaves 12.5
    // as a number, the exponent is written out in full and the error cell keeps its text.
    QCOMPARE(s.rows.at(3), (QStringList{QString(), text("2024-03-01"), text("12.5"), text("9787111076636"),
                                        text("2024-03-01 12:00:00"), text("#N/A")}));
}

void TestWorkbookReaders::odsCells()
{
    // The trailing runs of 16378 empty cells do not widen the sheet, so columns stays at 5; the
    // row repeated 3 times gives rows 3 to 5, and the final 1048570 empty rows add nothing,
    // leaving six rows.
    const QString rows =
        odsRow(odsText(text("编号")) + odsText(text("姓名")) + odsText(text("出生日期")) + odsText(text("押金")) +
               odsText(text("包租")) + odsEmpty(16378)) +
        odsRow(odsText(text("R0001")) +
               QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>O'Brien<text:s text:c=\"2\"/>王"
                              "<text:span>五</text:span></text:p><text:p>第二行</text:p></table:table-cell>") +
               QStringLiteral("<table:table-cell office:value-type=\"date\" office:date-value=\"1990-05-06\">"
                              "<text:p>90年5月6日</text:p></table:table-cell>") +
               QStringLiteral("<table:table-cell office:value-type=\"currency\" office:value=\"1234.5\">"
                              "<text:p>￥1,234.50</text:p></table:table-cell>") +
               QStringLiteral("<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\">"
                              "<text:p>TRUE</text:p></table:table-cell>") + odsEmpty(16378)) +
        odsRow(odsEmpty(1024), 3) +
        odsRow(QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"9787111076636\" "
                              "table:number-columns-spanned=\"2\"><text:p>9.79E+12</text:p>"
                              "<office:annotation><text:p>批注</text:p></office:annotation></table:table-cell>"
                              "<table:covered-table-cell/>") +
               odsText(text("同"), 2)) +
        odsRow(odsEmpty(1024), 1048570);
    const QString file = path(QStringLiteral("读者.ods"));
    QVERIFY(writeOds(file, rows));
    SheetData s;
    QString error;
    QVERIFY2(WorkbookReader::read(file, s, error), qPrintable(error));
    QCOMPARE(s.rowCount(), 6);
    QCOMPARE(s.columns, 5);
    // text:s with c="2" becomes two spaces, a span's text stays in place, and each further
    // paragraph starts a new line; date and currency cells give their office value, not the
    // displayed text.
    QCOMPARE(s.rows.at(1), (QStringList{text("R0001"), text("O'Brien  王五\n第二行"), text("1990-05-06"), text("1234.5"),
                                        text("TRUE")}));
    QCOMPARE(s.rows.at(2), QStringList(5, QString()));
    // The spanned float gives its office value in its first column only, the covered cell is
    // empty, the annotation's text is left out, and odsText with 2 puts 同 in both C and D.
    QCOMPARE(s.rows.at(5), (QStringList{text("9787111076636"), QString(), text("同"), text("同"), QString()}));
}

void TestWorkbookReaders::csvEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString content = text("编号,姓名\r\nR0001,张三\r\n");
    // The same two rows as UTF-8 with a byte-order mark, plain UTF-8 and GB18030; each must decode
    // to identical cells.
    QTest::newRow("utf-8 with mark") << (QByteArray("\xEF\xBB\xBF") + content.toUtf8());
    QTest::newRow("utf-8") << content.toUtf8();
    QStringEncoder gb("GB18030");
    QTest::newRow("gb18030") << QByteArray(gb.encode(content));
}

void TestWorkbookReaders::csvEncodings()
{
    QFETCH(QByteArray, bytes);
    // Every data row rewrites the same enc.csv, and Truncate drops what the previous row wrote.
    const QString file = path(QStringLiteral("enc.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    SheetData s;
    QString error;
    QVERIFY2(WorkbookReader::read(file, s, error), qPrintable(error));
    // The trailing line break adds no third row, and the mark is not part of the first cell.
    QCOMPARE(s.rows, (QList<QStringList>{{text("编号"), text("姓名")}, {text("R0001"), text("张三")}}));
}

void TestWorkbookReaders::csvQuoting()
{
    SheetData s;
    // parse takes already decoded text: a quoted comma, doubled quotes, a quoted line break, an
    // empty line, a line of two commas and a last line with no line break.
    CsvReader::parse(text("a,\"b,c\",\"say \"\"hi\"\"\"\n\"two\nlines\",,O'Brien\n\n,,\nlast"), s);
    // The empty line still counts as a row, giving five, and every row is padded to the widest,
    // three cells, as the last row shows.
    QCOMPARE(s.rowCount(), 5);
    QCOMPARE(s.rows.at(0), (QStringList{text("a"), text("b,c"), text("say \"hi\"")}));
    QCOMPARE(s.rows.at(1), (QStringList{text("two\nlines"), QString(), text("O'Brien")}));
    QCOMPARE(s.rows.at(4), (QStringList{text("last"), QString(), QString()}));
}

void TestWorkbookReaders::xlsThroughFreeXl()
{
    // books.xls is written by fixtures/make_xls.py: a number-formatted ISBN, date-styled
    // numbers, a text date, a formula with its last value, an empty row, a merged area and a
    // second sheet that is not read.
    SheetData s;
    QString error;
    // XLS_FIXTURE is a macro giving the fixture file's path.
    QVERIFY2(WorkbookReader::read(QStringLiteral(XLS_FIXTURE), s, error), qPrintable(error));
    QCOMPARE(s.rowCount(), 5);
    QCOMPARE(s.columns, 5);
    QCOMPARE(s.rows.at(0), (QStringList{text("图书名称"), text("标准ISBN"), text("作者信息"), text("出版日期"), text("定价")}));
    // Only the first four cells are compared here; the fifth is checked through cell(2, 5).
    QCOMPARE(s.rows.at(1).mid(0, 4), (QStringList{text("红楼梦"), text("9787111213826"), text("曹雪芹"), text("2024-03-01")}));
    QCOMPARE(s.cell(2, 5), text("59.7"));
    QCOMPARE(s.rows.at(2), (QStringList{text("O'Brien \"诗\"选"), text("9787111076636"), text("罗贯中"), text("2023-12-31"),
                                        text("12")}));
    QCOMPARE(s.rows.at(3), QStringList(5, QString()));   // the empty row keeps its place
    // A merged area holds its value in its top-left cell only.
    QCOMPARE(s.rows.at(4), (QStringList{text("合并"), QString(), text("施耐庵"), text("1990-05-06 12:00:00"), QString()}));
}

void TestWorkbookReaders::xlsFormulasFromLibreOffice()
{
    // formulas.xls is saved by LibreOffice (fixtures/make_formulas_xls.sh) with every cell of
    // rows 2 and 3 but two computed by a formula.
    SheetData s;
    QString error;
    QVERIFY2(WorkbookReader::read(QStringLiteral(XLS_FORMULAS_FIXTURE), s, error), qPrintable(error));
    QCOMPARE(s.rowCount(), 3);
    QCOMPARE(s.rows.at(1), (QStringList{text("红楼梦"), text("9787111213826"), text("曹雪芹"), text("2024-03-01"), text("59.7")}));
    // Formula results that are booleans or errors read as TRUE and #DIV/0!, the same texts plain
    // cells would give.
    QCOMPARE(s.rows.at(2), (QStringList{text("TRUE"), text("#DIV/0!"), QString(), text("红楼梦（续）"), text("12")}));
}

void TestWorkbookReaders::xlsFormulaRecords_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("cells");
    // Excel 95: texts in the workbook's code page (936), a date format of the workbook's own.
    const QByteArray gbk = QStringEncoder("GB18030").encode(text("红楼梦"));
    // The first formula's result is a text, so the record after it supplies the text: a two-byte
    // length, then the bytes, with no flag byte in BIFF5. The second formula uses style entry 1,
    // which the globals map to format 164, so 45352 reads as 2024-03-01.
    QTest::newRow("BIFF5") << workbookStream(0x0500,
                                             biff(0x0042, le16(936)) + biff(0x041E, le16(164) + char(8) + "yyyy/m/d") +
                                                 biff(0x00E0, le16(0) + le16(0)) + biff(0x00E0, le16(0) + le16(164)),
                                             formula(0, 0, special(0, 0)) + biff(0x0207, le16(quint16(gbk.size())) + gbk) +
                                                 formula(1, 1, number(45352)) + formula(2, 0, number(59.7)) +
                                                 formula(3, 0, special(1, 0)))
                           << QStringList{text("红楼梦"), text("2024-03-01"), text("59.7"), text("FALSE")};
    // Excel 97: a text in one-byte characters going on in a CONTINUE record in two-byte ones; a
    // built-in date format (14); a chart inside the sheet with a formula of its own, not read.
    QByteArray wide;
    // Each UTF-16 unit of 楼梦 as two bytes, low byte first, for the two-byte part of the text.
    for (const char16_t c : text("楼梦").toStdU16String()) wide += le16(c);
    // The chart substream has its own BOF and EOF; its formula at column 4 would add a fourth
    // cell, and the expected list has three.
    const QByteArray chart = biff(0x0809, le16(0x0600) + le16(0x0020) + QByteArray(4, '\0')) +
                             formula(4, 0, number(1)) + biff(0x000A, {});
    // The text record declares 4 characters but holds only the one-byte AB after its zero flag;
    // the next record starts with flag 1 and the two wide characters, giving AB楼梦.
    QTest::newRow("BIFF8") << workbookStream(0x0600, biff(0x00E0, le16(0) + le16(0)) + biff(0x00E0, le16(0) + le16(14)),
                                             formula(0, 0, special(0, 0)) + biff(0x0207, le16(4) + '\0' + "AB") +
                                                 biff(0x003C, QByteArray(1, '\x01') + wide) + chart +
                                                 formula(1, 1, number(45352.5)) + formula(2, 0, special(2, 0x2A)))
                           << QStringList{text("AB楼梦"), text("2024-03-01 12:00:00"), text("#N/A")};
    // An encrypted workbook adds nothing.
    QTest::newRow("encrypted") << workbookStream(0x0600, biff(0x002F, QByteArray(6, '\0')), formula(0, 0, number(1)))
                               << QStringList();
    // A record that claims more bytes than the stream holds ends the reading, nothing is guessed.
    QTest::newRow("cut short") << workbookStream(0x0600, {}, formula(0, 0, number(7)) + biff(0x0006, QByteArray(20, '\0')).left(10))
                               << QStringList{text("7")};
}

void TestWorkbookReaders::xlsFormulaRecords()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, cells);
    SheetData s;
    // readStream gets the raw workbook stream alone, with no file around it.
    XlsFormulas::readStream(stream, s);
    s.finish();
    // rows.value(0) returns an empty list when no row exists, which is what the encrypted row
    // expects.
    QCOMPARE(s.rows.value(0), cells);
}

void TestWorkbookReaders::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The same 512 bytes serve as both an .xlsx and an .xls, and the expected reason differs by
    // the file's extension.
    const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + QByteArray(504, '\0'));
    QTest::newRow("empty") << "a.xlsx" << QByteArray() << text("文件是空的");
    QTest::newRow("damaged zip") << "b.xlsx" << QByteArray("PK\x03\x04 not really a zip") << text("已损坏");
    QTest::newRow("password xlsx") << "c.xlsx" << compound << text("密码");
    QTest::newRow("damaged xls") << "d.xls" << compound << text("已损坏");
    QTest::newRow("not a workbook") << "e.xlsx" << QByteArray("hello") << text("不是可以识别的电子表格文件");
    // A mark, empty fields and blank lines leave no cell with text, so the file is refused rather
    // than read as empty rows.
    QTest::newRow("no cells") << "f.csv" << QByteArray("\xEF\xBB\xBF,,\r\n\r\n") << text("没有数据");
}

void TestWorkbookReaders::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = path(name);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    SheetData s;
    QString error;
    QVERIFY(!WorkbookReader::read(file, s, error));
    // Every refusal starts with the same prefix naming the file, followed somewhere by the row's
    // reason.
    QVERIFY2(error.startsWith(QStringLiteral("无法读取文件[%1]").arg(name)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}


void TestWorkbookReaders::zipsThatCannotBeRead()
{
    // s and error are reused across the four reads, and each check looks only for its own reason
    // in error.
    SheetData s;
    QString error;
    const QString locked = path(QStringLiteral("locked.ods"));
    // The third argument true writes the locked variant, which must be refused with the password
    // reason.
    QVERIFY(writeOds(locked, odsRow(odsText(text("编号"))), true));
    QVERIFY(!WorkbookReader::read(locked, s, error));
    QVERIFY2(error.contains(text("密码")), qPrintable(error));

    // An archive without the sheet its workbook names, and one whose shared string is missing.
    Members noSheet = handMadeXlsx();
    // Without first.xml, rId7's target is absent, and the read fails as damaged instead of taking
    // other.xml.
    noSheet.removeIf([](const auto &m) { return m.first == QStringLiteral("xl/worksheets/first.xml"); });
    const QString missing = path(QStringLiteral("nosheet.xlsx"));
    QVERIFY(writeZip(missing, noSheet));
    QVERIFY(!WorkbookReader::read(missing, s, error));
    QVERIFY2(error.contains(text("已损坏")), qPrintable(error));

    Members badIndex = handMadeXlsx();
    for (auto &m : badIndex)
        if (m.first == QStringLiteral("xl/sharedStrings.xml")) m.second = xml("<sst><si><t>only one</t></si></sst>");
    const QString bad = path(QStringLiteral("badindex.xlsx"));
    QVERIFY(writeZip(bad, badIndex));
    QVERIFY(!WorkbookReader::read(bad, s, error));
    QVERIFY2(error.contains(text("已损坏")), qPrintable(error));

    // Two cells at opposite corners of the largest sheet: refused rather than spread out.
    Members huge = handMadeXlsx();
    for (auto &m : huge)
        if (m.first == QStringLiteral("xl/worksheets/first.xml"))
            m.second = xml("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                           "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row></sheetData></worksheet>");
    const QString big = path(QStringLiteral("huge.xlsx"));
    QVERIFY(writeZip(big, huge));
    QVERIFY(!WorkbookReader::read(big, s, error));
    QVERIFY2(error.contains(text("过大")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestWorkbookReaders)
#include "tst_workbookreaders.moc"
