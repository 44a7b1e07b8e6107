/*
 * Checks the statistics screens against one seeded library: the figures in their fields and
 * models, chart titles, series, colours and legends, a chart saved as PNG, and the text of a
 * printed PDF. The fixture installs a ScriptedDesktop as the current desktop, so a save button
 * takes its target from nextFile. It also keeps a temporary folder for the files written. The sums
 * in the expected texts trace back to the seeds that fill adds. pdfText and nonBlank check the
 * written files loosely, and a missing pdftotext only skips the text checks.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Desktop.h"
#include "FigureReport.h"
#include "FigureTableModel.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Seed.h"
#include "StatisticsFixture.h"
#include "ScreenDriver.h"
#include "TFrmBookInputlist.h"
#include "TFrmBookKindAnaly.h"
#include "TestDb.h"
#include "TfrmAnalysOfReaderData.h"
#include "TfrmDataAnalyse.h"
#include "TfrmDayData.h"
#include "TfrmMoneyCount.h"
#include "TfrmTaxisCount.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The statistics screens show what their figures classes computed, draw their charts with
// Chinese titles and legends, save a chart as PNG and print their reports.
class TestStatisticsScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }
    // Also clears the current desktop, which points into the fixture just destroyed.
    void cleanup() { G().db = nullptr; Clock::setCurrent(nullptr); Desktop::setCurrent(nullptr); }

    void dayData();
    void moneyCount();
    void rankingChart();
    void analyses();
    void emptyLibraryDrawsEmptyCharts();
};

namespace {

struct Fixture : StatisticsLibrary {
    ScriptedDesktop desktop;
    QTemporaryDir dir;

    // From here on the screens ask this desktop, not the user, where to save a chart.
    Fixture() { Desktop::setCurrent(&desktop); }
    void fill()
    {
        // Six copies, B0000 to B0005 (four digits, zero-padded). Titles cycle through three names,
        // odd numbers fall in one class and even numbers in the other, copy i was lent 2i times,
        // and each costs 12.50. The library thus holds 6 × 12.50 = 75.00, with three copies per
        // class and two per title.
        for (int i = 0; i < 6; ++i)
            Seed::add(db, Seed::Copy{.number = QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0')),
                                     .title = QStringLiteral("书名%1").arg(i % 3), .className = i % 2 ? "文学" : "历史",
                                     .timesLent = i * 2, .classNumber = i % 2 ? "I247" : "K20", .price = "12.50",
                                     .batch = "202403", .added = "2024-03-15"});
        // R1 is issued today with a deposit of 100; R2 was issued on 2024-02-01 with 50. Their
        // loan counters add up to 7 + 3 = 10 and their deposits to 150.
        Seed::add(db, Seed::Reader{.number = "R1", .name = "张三", .sex = "男", .loans = 7, .deposit = "100",
                                   .issued = "2024-03-15 10:00:00"});
        Seed::add(db, Seed::Reader{.number = "R2", .name = "李四", .type = "教师", .loans = 3, .deposit = "50",
                                   .issued = "2024-02-01"});
        // R1's loan was returned today with rent 0.10 and fine 1.20. R2's loan below has no return
        // time and zero rent and fine, so it is still out.
        Seed::add(db, Seed::Loan{.reader = "R1", .copy = "B0001", .lent = "2024-02-01", .due = "2024-03-01",
                                 .status = "已还", .returned = "2024-03-15 11:00:00", .rent = "0.10", .fine = "1.20"});
        Seed::add(db, Seed::Loan{.reader = "R2", .copy = "B0002", .lent = "2024-02-01", .due = "2024-03-01",
                                 .returned = QVariant(QMetaType(QMetaType::QString)), .rent = QVariant(0), .fine = QVariant(0)});
        // A package charged today; its 0.20 joins the loan's 0.10 in each rent sum, giving 0.30.
        Seed::add(db, Seed::Package{.charged = "2024-03-15", .amount = "0.20"});
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

// Text of a PDF through pdftotext, "" when the tool is missing.
QString pdfText(const QString &pdf)
{
    // An empty result makes callers skip their text checks rather than fail.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 30 seconds and returns whatever reached standard output by then.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// True only for a readable image at least 300 pixels wide in which more than 100 of the pixels
// sampled on a 7-pixel grid differ from the top-left one. A 700 × 400 image gives 100 × 58 = 5800
// samples.
bool nonBlank(const QString &png)
{
    QImage image(png);
    if (image.isNull() || image.width() < 300) return false;
    const QRgb corner = image.pixel(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != corner) ++differing;
    return differing > 100;
}

} // namespace

void TestStatisticsScreens::dayData()
{
    Fixture f;
    f.fill();
    TfrmDayData s(f.db);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    // The fixture's Today is 2024-03-15, as the end date checked in moneyCount also shows.
    QCOMPARE(ScreenDriver::child<QLabel>(&s, "TodayLabel")->text(), QStringLiteral("今天日期是：2024年03月15日"));
    // Each pair is a field name and its expected text. Six copies and one reader were added today.
    // Rent is ￥0.30 = 0.10 + 0.20, and the fine is ￥1.20. The deposit is ￥100.00 from R1 alone,
    // since R2 was issued earlier.
    const std::pair<const char *, const char *> want[] = {
        {"B_Count", "6本"}, {"M_Count", "0本"}, {"R_Count", "1人"}, {"RB_Count", "0本"}, {"BB_Count", "1本"},
        {"BROut_Count", "1本"}, {"RM_Count", "0本"}, {"BM_Count", "0本"}, {"MROut_Count", "0本"},
        {"Rent_Sum", "￥0.30"}, {"Mulct_Sum", "￥1.20"}, {"Foregift_Sum", "￥100.00"},
    };
    for (const auto &[name, text] : want)
        QCOMPARE(ScreenDriver::child<QLineEdit>(&s, name)->text(), QString::fromUtf8(text));
    ScreenDriver::grab(&s, QStringLiteral("TfrmDayData"));

    const QString pdf = f.path("day.pdf");
    // Printing must succeed even when its text cannot be read back.
    QVERIFY(s.report().printToPdf(pdf));
    const QString text = pdfText(pdf);
    if (!text.isEmpty()) {
        for (const char *line : {"今日数据统计明细", "新增书籍与读者数据", "收取租金：", "￥0.30", "打印日期：2024年03月15日"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
    }
    QVERIFY(f.sink.log.isEmpty());
}

void TestStatisticsScreens::moneyCount()
{
    Fixture f;
    f.fill();
    TfrmMoneyCount s(f.db);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    // Both fields empty: from 2000-01-01 up to today.
    QCOMPARE(ScreenDriver::child<QDateEdit>(&s, "B_Date")->date(), QDate(2000, 1, 1));
    QCOMPARE(ScreenDriver::child<QDateEdit>(&s, "E_Date")->date(), Today);
    // All money since 2000-01-01: deposits 150 + rents 0.30 + fine 1.20 = ￥151.50.
    QCOMPARE(ScreenDriver::child<QLineEdit>(&s, "T_Sum")->text(), QStringLiteral("￥151.50"));
    QCOMPARE(ScreenDriver::child<QLineEdit>(&s, "Rent_Sum")->text(), QStringLiteral("￥0.30"));

    QChart *chart = s.chart()->chart();
    QCOMPARE(chart->title(), QStringLiteral("资金汇总图"));
    QPieSeries *pie = s.pie();
    QCOMPARE(pie->count(), 6);
    // Ascending by value; the biggest (deposits) last and exploded.
    QVERIFY(pie->slices().last()->label().startsWith(QStringLiteral("读者办证押金 99.01%")));
    QVERIFY(pie->slices().last()->isExploded());
    QCOMPARE(pie->slices().last()->color(), QColor(Qt::yellow));
    QStringList legend;
    // The first space-separated part of a label is the legend name, before its percentage.
    for (QPieSlice *slice : pie->slices()) legend << slice->label().section(QLatin1Char(' '), 0, 0);
    QCOMPARE(legend.size(), 6);
    QVERIFY(legend.contains(QStringLiteral("包租模式租金")));

    // A swapped interval of one day: only that day's money.
    ScreenDriver::child<QDateEdit>(&s, "B_Date")->setDate(Today);
    ScreenDriver::child<QDateEdit>(&s, "E_Date")->setDate(QDate(2024, 3, 1));
    // The click puts the earlier date first, as the next line checks. In 2024-03-01 to 2024-03-15,
    // only R1's deposit of 100 falls.
    ScreenDriver::child<QPushButton>(&s, "StartButton")->click();
    QCOMPARE(ScreenDriver::child<QDateEdit>(&s, "B_Date")->date(), QDate(2024, 3, 1));
    QCOMPARE(ScreenDriver::child<QLineEdit>(&s, "Foregift_Sum")->text(), QStringLiteral("￥100.00"));
    ScreenDriver::grab(&s, QStringLiteral("TfrmMoneyCount"));

    // The scripted desktop answers the save dialog with this path.
    f.desktop.nextFile = f.path("pie.png");
    ScreenDriver::child<QPushButton>(&s, "SaveChartButton")->click();
    QVERIFY(nonBlank(f.path("pie.png")));
    // Saving reports exactly one message.
    QCOMPARE(f.sink.texts(), QStringList{"图表已保存！"});

    const QString pdf = f.path("money.pdf");
    QVERIFY(s.report().printToPdf(pdf));
    const QString text = pdfText(pdf);
    if (!text.isEmpty()) {
        for (const char *line : {"租金罚金及办证押金统计", "统计时间范围：2024年03月01日 至 2024年03月15日", "合计金额：",
                                 "资金汇总及比率图"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
    }
}

void TestStatisticsScreens::rankingChart()
{
    Fixture f;
    f.fill();
    TfrmTaxisCount s(f.db, Rankings::Kind::Books);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QCOMPARE(s.windowTitle(), QStringLiteral("图书借阅排名"));
    QCOMPARE(s.chart()->chart()->title(), QStringLiteral("图书借阅排名前二十名"));
    // Six copies share three distinct titles, which gives three entries.
    QCOMPARE(s.entries().size(), 3);
    auto *bars = qobject_cast<QBarSeries *>(s.chart()->chart()->series().first());
    QVERIFY(bars);
    QCOMPARE(bars->count(), 3);
    // 书名2 = copies 2 and 5 lent 4 + 10 times.
    QCOMPARE(bars->barSets().first()->label(), QStringLiteral("1. 书名2"));
    QCOMPARE(bars->barSets().first()->at(0), 14.0);
    // Neighbouring bars get different colours.
    QVERIFY(bars->barSets().at(0)->color() != bars->barSets().at(1)->color());
    ScreenDriver::grab(&s, QStringLiteral("TfrmTaxisCount"));
    f.desktop.nextFile = f.path("rank.png");
    ScreenDriver::child<QPushButton>(&s, "SaveChartButton")->click();
    QVERIFY(nonBlank(f.path("rank.png")));
}

void TestStatisticsScreens::analyses()
{
    Fixture f;
    f.fill();
    {
        TfrmDataAnalyse s(f.db, CollectionAnalysis::Kind::Books);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.windowTitle(), QStringLiteral("图书数据分析统计"));
        FigureTableModel *m = s.model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("图书名称"));
        QCOMPARE(m->rowCount(), 3);
        // Three title rows; the price footer is 6 copies at 12.50 = ￥75.00.
        QCOMPARE(m->footerText(0), QStringLiteral("汇总：3条记录"));
        QCOMPARE(m->footerText(1), QStringLiteral("￥75.00"));
        QCOMPARE(m->footerText(2), QStringLiteral("6本"));
        // Each title holds 2 of the 6 copies: 2 / 6 = 33.33%.
        QCOMPARE(m->text(0, 3), QStringLiteral("33.33%"));
        QCOMPARE(m->footerText(4), QStringLiteral("1本"));
        // F2 groups by class name.
        QTest::keyClick(&s, Qt::Key_F2);
        // Grouping 1 groups by class name.
        QCOMPARE(s.grouping(), 1);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("分类名"));
        QCOMPARE(m->text(0, 0), QStringLiteral("文学"));
        auto *bars = qobject_cast<QBarSeries *>(s.chart()->chart()->series().first());
        QCOMPARE(bars->barSets().size(), 2);
        QCOMPARE(bars->barSets().at(0)->label(), QStringLiteral("总价格"));
        // The second set's first value counts the three copies of the first class (numbers 1, 3
        // and 5).
        QCOMPARE(bars->barSets().at(1)->at(0), 3.0);
        ScreenDriver::grab(&s, QStringLiteral("TfrmDataAnalyse"));
        // Title clicks sort by the column, then back.
        s.DataGridTitleClick(2);
        s.DataGridTitleClick(2);
        QCOMPARE(m->text(0, 0), QStringLiteral("文学"));
    }
    {
        TfrmAnalysOfReaderData s(f.db);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        // Two readers, deposits 100 + 50 and loans 7 + 3.
        QCOMPARE(s.model()->footerText(1), QStringLiteral("2人"));
        QCOMPARE(s.model()->footerText(2), QStringLiteral("￥150.00"));
        QCOMPARE(s.model()->footerText(3), QStringLiteral("10次"));
        ScreenDriver::grab(&s, QStringLiteral("TfrmAnalysOfReaderData"));
    }
    {
        TFrmBookKindAnaly s(f.db);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.model()->rowCount(), 2);
        // A class shows the first letter of its class number and its name. Each class holds 3 of
        // the 6 copies, which gives 50.00%.
        QCOMPARE(s.model()->text(0, 0), QStringLiteral("I-文学"));
        QCOMPARE(s.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("馆藏数量"));
        QCOMPARE(s.model()->text(0, 4), QStringLiteral("50.00%"));
        ScreenDriver::grab(&s, QStringLiteral("TFrmBookKindAnaly"));
    }
    {
        TFrmBookInputlist s(f.db);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        // All six copies share batch 202403, so the one batch spans the first number to the last.
        QCOMPARE(s.model()->text(0, 1), QStringLiteral("B0000 - B0005"));
        QCOMPARE(s.model()->footerText(0), QStringLiteral("共计：1批"));
        ScreenDriver::grab(&s, QStringLiteral("TFrmBookInputlist"));
    }
    QVERIFY(f.sink.log.isEmpty());
}

void TestStatisticsScreens::emptyLibraryDrawsEmptyCharts()
{
    // No fill here: every screen must cope with an empty library and report nothing.
    Fixture f;
    TfrmMoneyCount money(f.db);
    money.show();
    QVERIFY(QTest::qWaitForWindowExposed(&money));
    QCOMPARE(ScreenDriver::child<QLineEdit>(&money, "T_Sum")->text(), QStringLiteral("￥0.00"));
    TfrmTaxisCount ranking(f.db, Rankings::Kind::Readers);
    ranking.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ranking));
    QVERIFY(ranking.entries().isEmpty());
    TfrmDataAnalyse analysis(f.db, CollectionAnalysis::Kind::Magazines);
    analysis.show();
    QVERIFY(QTest::qWaitForWindowExposed(&analysis));
    QCOMPARE(analysis.model()->footerText(0), QStringLiteral("汇总：0条记录"));
    QVERIFY(f.sink.log.isEmpty());
}

QTEST_MAIN(TestStatisticsScreens)
#include "tst_statisticsscreens.moc"
