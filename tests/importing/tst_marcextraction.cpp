// Reading MARC files without the database: records cut in every layout and both character sets,
// the list values compared with what yaz-marcdump shows for the same files, and damaged input.
#include "MarcExtractor.h"
#include "MarcFixture.h"
#include "MarcReader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace MarcFixture;

namespace {

// One list of column values per record read. error holds the first reason reading stopped, and
// stays empty when every record was read.
struct Extracted {
    QList<QStringList> rows;
    QString error;
};

// Walks the spans MarcReader finds and parses each one on its own. A parse failure returns the
// rows gathered so far together with the parse reason. Otherwise, at the end, the reader's own
// error is taken, which is empty when the data ran out cleanly. The default charset is Auto.
Extracted extractAll(const QByteArray &data, MarcKind kind, MarcCharset charset = MarcCharset::Auto)
{
    Extracted out;
    MarcExtractor extractor(kind, charset);
    MarcReader reader(data);
    while (const std::optional<MarcSpan> span = reader.next()) {
        QString why;
        // Each record is parsed from its own slice of data, so damage in one record's bytes cannot
        // reach its neighbours.
        const std::optional<MarcRecord> record = MarcRecord::parse(QByteArrayView(data).sliced(span->offset, span->length), &why);
        if (!record) {
            out.error = why;
            return out;
        }
        out.rows.append(extractor.extract(*record));
    }
    out.error = reader.error();
    return out;
}

// The list values computed from yaz-marcdump's line output: each data field as yaz shows it
// (" $a value $f value"), cut by the same rules written over that text.
struct YazRule { const char *tag; char code; const char *stops; bool toEnd; };
// One rule per book column, in the extractor's column order, because whole rows are compared. The
// value ends at the next " $" when toEnd is false. When toEnd is true, it ends at the first
// subfield found from stops, in the order they are listed. For example, 210 $c with stops "cd" on
// "$c 甲出版社 $c 乙出版社 $d 1999.5" finds the second " $c " first and yields 甲出版社. With toEnd true and
// no stops, the value runs to the field's end, which is how 606 $a keeps "$x 研究".
const YazRule kYazBook[] = {
    {"200", 'a', nullptr, false}, {"010", 'a', nullptr, false}, {"690", 'a', nullptr, false}, {"606", 'a', nullptr, true},
    {"200", 'f', "g", true}, {"010", 'd', nullptr, true}, {"210", 'c', "cd", true}, {"210", 'a', nullptr, false},
    {"210", 'd', nullptr, true}, {"215", 'a', "cd", true}, {"215", 'd', "e", true}, {"101", 'a', nullptr, false},
    {"215", 'e', nullptr, true}, {"330", 'a', nullptr, true}};
// The periodical columns. These have no 215 $a or 330 rule, and the price comes from 011 $d
// instead of 010 $d.
const YazRule kYazMagazine[] = {
    {"200", 'a', nullptr, false}, {"011", 'a', nullptr, false}, {"336", 'a', nullptr, true}, {"690", 'a', nullptr, false},
    {"606", 'a', nullptr, true}, {"200", 'f', "g", true}, {"011", 'd', nullptr, true}, {"210", 'c', "cd", true},
    {"210", 'a', nullptr, false}, {"210", 'd', nullptr, true}, {"215", 'd', "e", true}, {"101", 'a', nullptr, false},
    {"215", 'e', nullptr, true}};

// Runs yaz-marcdump and waits up to 30 seconds. For GBK files it asks for conversion from GBK to
// UTF-8, so the output is always read as UTF-8.
QList<QStringList> yazRows(const QString &path, bool utf8, MarcKind kind)
{
    QProcess p;
    QStringList args;
    if (!utf8) args << QStringLiteral("-f") << QStringLiteral("GBK") << QStringLiteral("-t") << QStringLiteral("UTF-8");
    args << path;
    p.start(QStringLiteral(YAZ_MARCDUMP), args);
    p.waitForFinished(30000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    const YazRule *rules = kind == MarcKind::Book ? kYazBook : kYazMagazine;
    const int count = kind == MarcKind::Book ? int(std::size(kYazBook)) : int(std::size(kYazMagazine));
    QList<QStringList> rows;
    QStringList *row = nullptr;
    for (const QString &line : lines) {
        // A leader line is told apart from a field line by its length of at least 24, a digit
        // first, a letter in column 5, and a non-space in column 3. Field lines such as "200 1
        // ..." have a space in column 3, and yaz's "<!--" comment lines are excluded.
        if (line.size() >= 24 && line.at(0).isDigit() && line.at(5).isLetter() && !line.startsWith(QLatin1String("<!--")) &&
            line.mid(3, 1) != QLatin1String(" ")) {
            // The new record starts as count empty strings, so a column with no matching field
            // stays empty.
            rows.append(QStringList(count));     // a leader line starts a record
            row = &rows.last();
            continue;
        }
        // Lines before the first leader, short lines, and lines without a space after a
        // three-character tag are skipped.
        if (!row || line.size() < 8 || line.at(3) != QLatin1Char(' ')) continue;
        const QString tag = line.left(3);
        // The first seven characters of the line are dropped. A space is put in front so a leading
        // "$a" matches the " $a " pattern like every later subfield.
        const QString field = QLatin1Char(' ') + line.mid(7);
        for (int i = 0; i < count; ++i) {
            // Every matching tag overwrites its column. A repeated tag therefore keeps its last
            // occurrence, and a later one lacking the subfield clears the column.
            if (tag != QLatin1String(rules[i].tag)) continue;
            const QString open = QStringLiteral(" $%1 ").arg(QLatin1Char(rules[i].code));
            const qsizetype at = field.indexOf(open);
            if (at < 0) {
                (*row)[i].clear();
                continue;
            }
            const qsizetype from = at + open.size();
            qsizetype end = field.size();
            if (!rules[i].toEnd) {
                const qsizetype d = field.indexOf(QLatin1String(" $"), from);
                if (d >= 0) end = d;
            } else if (rules[i].stops) {
                for (const char *s = rules[i].stops; *s; ++s) {
                    const qsizetype d = field.indexOf(QStringLiteral(" $%1 ").arg(QLatin1Char(*s)), from);
                    if (d >= 0) { end = d; break; }
                }
            }
            (*row)[i] = field.mid(from, end - from).replace(QLatin1Char('"'), QLatin1Char('\'')).trimmed();
        }
    }
    // The price column goes through the extractor's own withoutCurrency, so only the cutting rules
    // are checked independently of the extractor.
    const int price = MarcExtractor::priceColumn(kind);
    for (QStringList &r : rows) r[price] = MarcExtractor::withoutCurrency(r[price]);
    return rows;
}

// Four book records: a plain one, one with quotes and no 330, a hand-built one with missing and
// repeated fields, and one with CJK punctuation, an RMB price and a 10-digit ISBN.
QList<Record> bookRecords()
{
    QList<Record> records;
    records << book(QStringLiteral("红楼梦"), QStringLiteral("7-02-000220-X"), QStringLiteral("CNY59.70"));
    // Double quotes, a price without currency, and no 330: its 内容简介 stays empty.
    Record quoted = book(QStringLiteral("\"围城\"新解"), QStringLiteral("978-7-111-07663-0"), QStringLiteral("25.00"));
    quoted.removeLast();
    records << quoted;
    // Missing fields: no 010, 210 with two publishers, 215 without $c, a repeated 606.
    records << Record{
        {"101", "0 ", {{'a', QStringLiteral("eng")}}},
        {"200", "1 ", {{'a', QStringLiteral("Data structures")}, {'f', QStringLiteral("N. Wirth")}}},
        {"210", "  ", {{'a', QStringLiteral("上海")}, {'c', QStringLiteral("甲出版社")}, {'c', QStringLiteral("乙出版社")}, {'d', QStringLiteral("1999.5")}}},
        {"215", "  ", {{'a', QStringLiteral("200页")}, {'d', QStringLiteral("26cm")}}},
        {"606", "0 ", {{'a', QStringLiteral("算法")}}},
        {"606", "0 ", {{'a', QStringLiteral("数据结构")}, {'y', QStringLiteral("中国")}}},
        {"690", "  ", {{'a', QStringLiteral("TP311.12")}}}};
    records << book(QStringLiteral("字与「符号」·测试（二）"), QStringLiteral("7111076633"), QStringLiteral("RMB12.5"));
    return records;
}

} // namespace

class TestMarcExtraction : public QObject {
    Q_OBJECT
private slots:
    void sameAsYaz_data();
    void sameAsYaz();
    void valuesOfOneRecord();
    void periodicals();
    void characterSets_data();
    void characterSets();
    void damagedInput_data();
    void damagedInput();
    void directoryOutsideRecord();
};

// Each of the three record layouts is tried with each of the two character sets.
void TestMarcExtraction::sameAsYaz_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("gbk lines") << int(Layout::Lines) << false;
    QTest::newRow("gbk concatenated") << int(Layout::Concatenated) << false;
    QTest::newRow("gbk crlf") << int(Layout::CrLf) << false;
    QTest::newRow("utf8 lines") << int(Layout::Lines) << true;
    QTest::newRow("utf8 concatenated") << int(Layout::Concatenated) << true;
    QTest::newRow("utf8 crlf") << int(Layout::CrLf) << true;
}

void TestMarcExtraction::sameAsYaz()
{
    QFETCH(int, layout);
    QFETCH(bool, utf8);
    QList<QByteArray> records;
    for (const Record &r : bookRecords()) records << write(r, utf8);
    // The same bytes are written to disk for yaz and handed to extractAll, so both read identical
    // input.
    const QByteArray data = file(records, Layout(layout));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.iso"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();

    // The charset is chosen explicitly here, where the other tests rely on Auto.
    const Extracted ours = extractAll(data, MarcKind::Book, utf8 ? MarcCharset::Utf8 : MarcCharset::Gbk);
    QVERIFY2(ours.error.isEmpty(), qPrintable(ours.error));
    const QList<QStringList> yaz = yazRows(path, utf8, MarcKind::Book);
    // Both counts must equal the number of records written, which shows that no layout merged or
    // split records.
    QCOMPARE(ours.rows.size(), records.size());
    QCOMPARE(yaz.size(), records.size());
    for (int i = 0; i < yaz.size(); ++i) QCOMPARE(ours.rows.at(i), yaz.at(i));
}

// The values of the richest record, spelled out: what each rule takes.
void TestMarcExtraction::valuesOfOneRecord()
{
    const QList<Record> records = bookRecords();
    // The first three records are read in GBK with the default Auto charset.
    const Extracted e = extractAll(file({write(records.at(0), false), write(records.at(1), false), write(records.at(2), false)},
                                        Layout::Concatenated),
                                   MarcKind::Book);
    QCOMPARE(e.rows.size(), 3);
    // The expected row has fourteen columns. The CNY prefix is gone from the price, 606 $a runs on
    // through "$x 研究", and the quotes in the summary have turned into single quotes.
    const QStringList expected = {
        QStringLiteral("红楼梦"), QStringLiteral("7-02-000220-X"), QStringLiteral("I242.4"), QStringLiteral("章回小说 $x 研究"),
        QStringLiteral("曹雪芹著"), QStringLiteral("59.70"), QStringLiteral("人民文学出版社"), QStringLiteral("北京"),
        QStringLiteral("2008"), QStringLiteral("356页"), QStringLiteral("21cm"), QStringLiteral("chi"),
        QStringLiteral("光盘1张"), QStringLiteral("一部'长篇'小说。")};
    QCOMPARE(e.rows.at(0), expected);
    QCOMPARE(e.rows.at(1).at(0), QStringLiteral("'围城'新解"));
    QCOMPARE(e.rows.at(1).at(5), QStringLiteral("25.00"));
    QCOMPARE(e.rows.at(1).at(13), QString());            // no 330 after a record that had one
    QCOMPARE(e.rows.at(2).at(1), QString());             // no 010
    // A repeated 606 keeps the last one, together with its trailing subfields.
    QCOMPARE(e.rows.at(2).at(3), QStringLiteral("数据结构 $y 中国"));   // the second 606 wins
    QCOMPARE(e.rows.at(2).at(6), QStringLiteral("甲出版社"));           // up to the second $c
    QCOMPARE(e.rows.at(2).at(9), QStringLiteral("200页"));              // no $c: up to $d
}

void TestMarcExtraction::periodicals()
{
    const Record magazine = {
        {"011", "  ", {{'a', QStringLiteral("1000-0135")}, {'d', QStringLiteral("CNY15.00")}}},
        {"101", "0 ", {{'a', QStringLiteral("chi")}}},
        {"200", "1 ", {{'a', QStringLiteral("读者")}, {'f', QStringLiteral("读者杂志社编")}}},
        {"210", "  ", {{'a', QStringLiteral("兰州")}, {'c', QStringLiteral("读者出版集团")}, {'d', QStringLiteral("2024-03-01")}}},
        {"215", "  ", {{'a', QStringLiteral("64页")}, {'d', QStringLiteral("16开")}, {'e', QStringLiteral("赠刊1册")}}},
        {"336", "  ", {{'a', QStringLiteral("半月刊")}}},
        {"690", "  ", {{'a', QStringLiteral("Z62")}}}};
    Record noFrequency = magazine;
    // Removing index 5 drops the 336 field, so the frequency column of the second row must come
    // out empty.
    noFrequency.removeAt(5);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mag.iso"));
    const QByteArray data = file({write(magazine, false), write(noFrequency, false)}, Layout::Lines);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    const Extracted e = extractAll(data, MarcKind::Magazine);
    QCOMPARE(e.rows.size(), 2);
    // Column 4 is empty because the record has no 606. The price appears without CNY.
    QCOMPARE(e.rows.at(0), (QStringList{QStringLiteral("读者"), QStringLiteral("1000-0135"), QStringLiteral("半月刊"),
                                        QStringLiteral("Z62"), QString(), QStringLiteral("读者杂志社编"), QStringLiteral("15.00"),
                                        QStringLiteral("读者出版集团"), QStringLiteral("兰州"), QStringLiteral("2024-03-01"),
                                        QStringLiteral("16开"), QStringLiteral("chi"), QStringLiteral("赠刊1册")}));
    QCOMPARE(e.rows.at(1).at(2), QString());
    // The whole result must also agree with yaz's reading of the same file.
    QCOMPARE(e.rows, yazRows(path, false, MarcKind::Magazine));
}

// The rows cover the bytes' encoding, the leader's UTF-8 mark, the charset chosen, the title
// expected back, and the title written. An explicit choice overrides the leader's mark, while Auto
// follows it.
void TestMarcExtraction::characterSets_data()
{
    QTest::addColumn<bool>("utf8Bytes");
    QTest::addColumn<bool>("leaderSaysUtf8");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("written");
    const QString t = QStringLiteral("中文书名");
    QTest::newRow("gbk, auto") << false << false << int(MarcCharset::Auto) << t << t;
    QTest::newRow("utf8 marked, auto") << true << true << int(MarcCharset::Auto) << t << t;
    // UTF-8 bytes read as GBK are expected to decode exactly as GB18030 decodes those bytes.
    QTest::newRow("utf8 marked, gbk chosen") << true << true << int(MarcCharset::Gbk)
                                             << QString(QStringDecoder("GB18030").decode(t.toUtf8())) << t;
    QTest::newRow("utf8 unmarked, utf8 chosen") << true << false << int(MarcCharset::Utf8) << t << t;
    // Characters beyond GBK in GB18030's four-byte form are read too.
    QTest::newRow("gb18030 four bytes") << false << false << int(MarcCharset::Gbk) << QStringLiteral("𠀀字") << QStringLiteral("𠀀字");
    // GBK bytes read as UTF-8: every undecodable byte becomes U+FFFD, nothing stops.
    QTest::newRow("gbk read as utf8") << false << false << int(MarcCharset::Utf8) << QString(8, QChar(0xFFFD)) << t;
}

void TestMarcExtraction::characterSets()
{
    QFETCH(bool, utf8Bytes);
    QFETCH(bool, leaderSaysUtf8);
    QFETCH(int, charset);
    QFETCH(QString, title);
    QFETCH(QString, written);
    // A record holding only 200 $a is enough, since only the title column is checked.
    const Record r = {{"200", "1 ", {{'a', written}}}};
    const Extracted e = extractAll(write(r, utf8Bytes, leaderSaysUtf8), MarcKind::Book, MarcCharset(charset));
    QCOMPARE(e.rows.size(), 1);
    QCOMPARE(e.rows.at(0).at(0), title);
}

void TestMarcExtraction::damagedInput_data()
{
    const QByteArray good = write(book(QStringLiteral("好"), QStringLiteral("1"), QStringLiteral("CNY1")), false);
    // The leader's five record-length digits are made non-numeric.
    QByteArray badLength = good;
    badLength.replace(0, 5, "00x12");
    // Positions 12 to 16 of the leader, the base address of data, are made non-numeric.
    QByteArray badBase = good;
    badBase.replace(12, 5, "0a073");
    // The first directory entry starts at 24; its four length digits after the three-character tag
    // get a '?'.
    QByteArray badEntry = good;
    badEntry.replace(24 + 3, 4, "00?9");
    // The leader's length is set to 100.
    QByteArray shortLeader = good;     // the length counts fewer bytes than the record has
    shortLeader.replace(0, 5, "00100");

    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("failed");
    // Empty input and input holding only line breaks yield no rows and no error.
    QTest::newRow("empty file") << QByteArray() << 0 << false;
    QTest::newRow("only line breaks") << QByteArray("\r\n\n") << 0 << false;
    QTest::newRow("not marc") << QByteArray("书名,作者\n红楼梦,曹雪芹\n") << 0 << true;
    // Every record before the damage is kept, and reading stops with a reason. This includes the
    // good record that follows a bad length.
    QTest::newRow("truncated last record") << good + "\n" + good + "\n" + good.left(good.size() - 30) << 2 << true;
    QTest::newRow("cut inside the leader") << good + good.left(10) << 1 << true;
    QTest::newRow("non-digit record length") << good + "\n" + badLength + "\n" + good << 1 << true;
    QTest::newRow("non-digit base address") << good + badBase + good << 1 << true;
    QTest::newRow("non-digit directory entry") << good + badEntry << 1 << true;
    // Both records are read and no error is reported, so a length short of the terminator is not
    // treated as damage.
    QTest::newRow("length short of the terminator") << shortLeader + good << 2 << false;
}

// A clear reason and every record before the damage kept; never a crash.
void TestMarcExtraction::damagedInput()
{
    QFETCH(QByteArray, data);
    QFETCH(int, rows);
    QFETCH(bool, failed);
    const Extracted e = extractAll(data, MarcKind::Book);
    QCOMPARE(e.rows.size(), rows);
    QCOMPARE(!e.error.isEmpty(), failed);
    // Every kept row carries the good record's title, so no row is built from damaged bytes.
    for (const QStringList &r : e.rows) QCOMPARE(r.at(0), QStringLiteral("好"));
}

void TestMarcExtraction::directoryOutsideRecord()
{
    // Entries are twelve characters: a three-character tag, four length digits and five start
    // digits. So 24 + 2 * 12 + 7 is the third entry's start, and 24 + 3 is the first entry's
    // length.
    QByteArray rec = write(book(QStringLiteral("标题"), QStringLiteral("7-111-07663-3"), QStringLiteral("CNY9")), false);
    // The directory entry of 200 (the third) is made to start far beyond the record, and the
    // entry of 010 (the first) to run past its end.
    rec.replace(24 + 2 * 12 + 7, 5, "99999");
    rec.replace(24 + 3, 4, "9999");
    const Extracted e = extractAll(rec + "\n" + write(book(QStringLiteral("下一条"), QStringLiteral("1"), QStringLiteral("1")), false),
                                   MarcKind::Book);
    // Out-of-range entries cost only their own fields. The record's other fields, the following
    // record and the error all stay as if nothing were wrong.
    QVERIFY(e.error.isEmpty());
    QCOMPARE(e.rows.size(), 2);
    QCOMPARE(e.rows.at(0).at(0), QString());          // 200 not read
    QCOMPARE(e.rows.at(0).at(1), QString());          // 010 not read
    QCOMPARE(e.rows.at(0).at(7), QStringLiteral("北京"));
    QCOMPARE(e.rows.at(1).at(0), QStringLiteral("下一条"));
}

QTEST_GUILESS_MAIN(TestMarcExtraction)
#include "tst_marcextraction.moc"
