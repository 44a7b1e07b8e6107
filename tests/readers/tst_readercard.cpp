#include "CurrentDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "ReaderCard.h"
#include "Seed.h"
#include "SysParameter.h"
#include "TfrmReaderManager.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Reader cards: the barcode reads back as the reader number, the texts are on the printed card,
// and a number that cannot be a barcode gives no card.
class TestReaderCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void cardOfStoredReader();
    void barcodeReadsBack_data();
    void barcodeReadsBack();
    void pdfPagesAndTexts();
    void numberWithoutBarcodeIsLeftOut_data();
    void numberWithoutBarcodeIsLeftOut();
    void pageOfCardsPrintedAndScanned();
    void lookAtIt();
};

namespace {

QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return QStringLiteral("<timeout>");
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What a scanner reads from the picture: zbarimg's bare data, one line per symbol.
QString scan(const QString &png)
{
    return run(QStringLiteral("zbarimg"), {"-q", "--raw", "--nodbus", png}).trimmed();
}

QString pdfText(const QString &pdf) { return run(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"}); }

void needTools()
{
    if (QStandardPaths::findExecutable("zbarimg").isEmpty()) QFAIL("zbarimg (zbar-tools) is needed");
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QFAIL("pdftotext (poppler-utils) is needed");
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) QFAIL("pdftoppm (poppler-utils) is needed");
}

QByteArray samplePhoto()
{
    QImage img(100, 125, QImage::Format_RGB32);
    img.fill(QColor(120, 160, 200));
    QPainter p(&img);
    p.setBrush(QColor(240, 210, 180));
    p.drawEllipse(QPointF(50, 45), 24, 28);
    p.end();
    return PictureBox::encodeJpeg(img);
}

ReaderCardData reader(const QString &number, const QString &name = QStringLiteral("张三"))
{
    return ReaderCardData{number, name, QStringLiteral("男"), QStringLiteral("学生"), QByteArray()};
}

} // namespace

void TestReaderCard::cardOfStoredReader()
{
    needTools();
    CurrentDb c(currentEngine());
    Database &db = c.db();
    Seed::add(db, Seed::Reader{.number = "R2024-0815", .name = "欧阳明月", .type = "教师", .photo = samplePhoto()});

    const auto data = ReaderCard::load(db, " R2024-0815 ");
    QVERIFY(data);
    QCOMPARE(data->name, QString("欧阳明月"));
    QCOMPARE(data->type, QString("教师"));
    QVERIFY(!data->photo.isEmpty());
    QVERIFY(!ReaderCard::load(db, "nobody"));

    ScriptedMessageSink messages;
    ReaderCard card(QStringLiteral("城东图书馆借书证"), DefaultCardBackInfor(), messages);
    QVERIFY(card.setReaders({*data}));
    QTemporaryDir dir;
    const QString png = dir.filePath("card.png");
    QVERIFY(card.savePng(0, png));
    QCOMPARE(scan(png), QString("R2024-0815"));

    // The photo is on the front, inside its frame (its blue background at the frame's corner).
    const QImage image(png);
    const double s = 300 / 96.0;
    const QColor corner = image.pixelColor(int((8 + 236) * s), int((8 + 48) * s));
    QVERIFY2(qAbs(corner.blue() - 200) < 30 && qAbs(corner.red() - 120) < 30, qPrintable(corner.name()));

    const QString pdf = dir.filePath("card.pdf");
    QString error;
    QCOMPARE(card.printToPdf(pdf, &error), 1);
    const QString text = pdfText(pdf);
    for (const char *expected : {"城东图书馆借书证", "欧阳明月", "教师", "R2024-0815", "使用说明",
                                 "借书证只限本人使用，借阅书籍时请出示本证。", "请爱惜图书。"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void TestReaderCard::barcodeReadsBack_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("digits") << "0001";
    QTest::newRow("long digits") << "202400012345678";
    QTest::newRow("letters and signs") << "ab-12/x.Z";
    QTest::newRow("blanks around") << "  R77  ";
}

void TestReaderCard::barcodeReadsBack()
{
    if (currentEngine() != TDBObject::pSQLite) QSKIP("no database involved: once is enough");
    needTools();
    QFETCH(QString, number);
    ScriptedMessageSink messages;
    ReaderCard card{QString(), QString(), messages};
    QVERIFY(card.setReaders({reader(number)}));
    QCOMPARE(card.title(), QString("借书证"));
    QTemporaryDir dir;
    // A desk printer's resolution and a coarse one: the bars stay whole pixels in both.
    for (int dpi : {300, 150}) {
        const QString png = dir.filePath(QString("card%1.png").arg(dpi));
        QVERIFY(card.savePng(0, png, dpi));
        QCOMPARE(scan(png), number.trimmed());
    }
}

void TestReaderCard::pdfPagesAndTexts()
{
    if (currentEngine() != TDBObject::pSQLite) QSKIP("no database involved: once is enough");
    needTools();
    QList<ReaderCardData> readers;
    for (int i = 1; i <= 6; ++i) readers << reader(QString("R%1").arg(i, 4, 10, QChar('0')), QString("读者%1").arg(i));
    TSysParameter param;
    param.CardTitle = QStringLiteral("  借阅证  ");
    param.CardBackInfor = QStringLiteral("第一行\r第二行\r\n第三行");
    ScriptedMessageSink messages;
    ReaderCard card = ReaderCard::fromParameters(param, messages);
    QCOMPARE(card.title(), QString("借阅证"));
    QVERIFY(card.setReaders(readers));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("cards.pdf");
    QCOMPARE(card.printToPdf(pdf), 2);      // five cards to an A4 page
    const QString text = pdfText(pdf);
    QCOMPARE(text.count(QStringLiteral("借阅证")), 6);
    QCOMPARE(text.count(QStringLiteral("第三行")), 6);
    QVERIFY(text.indexOf(QStringLiteral("第一行")) < text.indexOf(QStringLiteral("第二行")));
    QVERIFY(text.contains(QStringLiteral("读者6")));
    QCOMPARE(text.count(QChar('\f')), 2);

    ReaderCard empty{QString(), QString(), messages};
    QString error;
    QCOMPARE(empty.printToPdf(dir.filePath("none.pdf"), &error), 0);
    QVERIFY(!error.isEmpty());
}

void TestReaderCard::numberWithoutBarcodeIsLeftOut_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("Chinese") << "读者001";
    QTest::newRow("full-width digits") << "０１２３";
    QTest::newRow("blank") << "   ";
}

// A reader whose number cannot be a barcode gets no card; the others keep theirs, and one
// warning names him.
void TestReaderCard::numberWithoutBarcodeIsLeftOut()
{
    if (currentEngine() != TDBObject::pSQLite) QSKIP("no database involved: once is enough");
    QFETCH(QString, number);
    ScriptedMessageSink messages;
    ReaderCard card{QString(), QString(), messages};
    QVERIFY(card.setReaders({reader("R0001"), reader(number), reader("R0003")}));
    QCOMPARE(card.count(), 2);
    QCOMPARE(messages.log.size(), 1);
    QCOMPARE(messages.log.first().kind, QString("warn"));
    QCOMPARE(messages.log.first().text, ReaderCard::unencodableText(QStringList{number}, 2));
    if (!number.trimmed().isEmpty()) QVERIFY(messages.last().contains("[" + number + "]"));
    QVERIFY(messages.last().contains(QStringLiteral("其余2位读者的借书证照常打印")));
    QVERIFY(ReaderCard::encode(number.trimmed()).isNull());
    QVERIFY(!ReaderCard::encode("R0001").isNull());

    // Only readers without a barcode: no card, and the warning says nothing is printed.
    messages.clear();
    QVERIFY(!card.setReaders({reader(number), reader("读者002")}));
    QCOMPARE(card.count(), 0);
    QCOMPARE(messages.texts(), QStringList{ReaderCard::unencodableText(QStringList{number, "读者002"}, 0)});
    QVERIFY(messages.last().endsWith(QStringLiteral("无法打印借书证！")));
}

// 打印借书证 on the reader list, printed to PDF through the cards' own printing (the preview's
// step replaced by a PDF printer), the pages rasterised as a printer would put them on paper:
// every card's barcode reads back as its reader's number, and the reader whose number cannot
// be a barcode is named instead of holding up the others.
void TestReaderCard::pageOfCardsPrintedAndScanned()
{
    needTools();
    CurrentDb c(currentEngine());
    Database &db = c.db();
    ScriptedMessageSink messages;
    ScopedMessageSink scope(&messages);
    G().SysParam.PageSize = 50;
    G().SysParam.CardTitle = QStringLiteral("城东图书馆借书证");
    const QStringList numbers{"R0001", "2024000123", "ab-12/x.Z", "读者007", "R0005", "R0006", "0007"};
    for (const QString &n : numbers)
        Seed::add(db, Seed::Reader{.number = n, .name = QStringLiteral("读者") + n, .sex = "男"});

    TfrmReaderManager screen(db);
    screen.FormShow();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cards.pdf");
    int pages = 0;
    ReaderCard::setPreviewer([&](QWidget *, const ReaderCard &card) { pages = card.printToPdf(pdf); });
    screen.PrintCardItemClick();
    ReaderCard::setPreviewer({});
    G().SysParam = TSysParameter();

    QCOMPARE(messages.texts(), QStringList{ReaderCard::unencodableText(QStringList{"读者007"}, 6)});
    QCOMPARE(pages, 2);   // six cards, five to a page
    int exitCode = -1;
    run(QStringLiteral("pdftoppm"), {"-r", "300", "-png", pdf, dir.filePath("page")}, &exitCode);
    QCOMPARE(exitCode, 0);
    const QStringList pngs = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(pngs.size(), 2);
    QStringList scanned;
    for (const QString &png : pngs)
        scanned << scan(dir.filePath(png)).split('\n', Qt::SkipEmptyParts);
    QStringList expected = numbers;
    expected.removeAll("读者007");
    scanned.sort();
    expected.sort();
    QCOMPARE(scanned, expected);
    QVERIFY(pdfText(pdf).contains(QStringLiteral("城东图书馆借书证")));
}

void TestReaderCard::lookAtIt()
{
    // Set QUILLORY_SCREENSHOT to a file name (.png) to get pictures of a card with and without
    // a photo, and the PDF of a page of cards beside them.
    const QString path = qEnvironmentVariable("QUILLORY_SCREENSHOT");
    if (path.isEmpty() || currentEngine() != TDBObject::pSQLite) QSKIP("QUILLORY_SCREENSHOT not set");
    ScriptedMessageSink messages;
    ReaderCard card(QStringLiteral("城东图书馆借书证"), DefaultCardBackInfor(), messages);
    ReaderCardData withPhoto{"R2024-0815", "欧阳明月", "女", "教师", samplePhoto()};
    QList<ReaderCardData> readers{withPhoto, reader("00042", "司马长风长风长风长风长风长风")};
    for (int i = 0; i < 4; ++i) readers << reader(QString("2024%1").arg(i, 6, 10, QChar('0')));
    QVERIFY(card.setReaders(readers));
    QVERIFY(card.savePng(0, path));
    QVERIFY(card.savePng(1, QString(path).replace(".png", "-2.png")));
    QCOMPARE(card.printToPdf(QString(path).replace(".png", ".pdf")), 2);
}

QTEST_MAIN(TestReaderCard)
#include "tst_readercard.moc"
