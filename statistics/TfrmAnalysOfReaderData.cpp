/*
 * Shows the reader analysis in an AnalysisScreen with a chart. There is one grouping button per
 * ReaderAnalysis attribute, and for the chosen attribute a grid plus a bar chart with three
 * series. run rebuilds both from ReaderAnalysis and keeps the rows for rows().
 */
#include "TfrmAnalysOfReaderData.h"

#include "ChartParts.h"
#include "ModalScreen.h"

#include <QChart>
#include <QChartView>

namespace {

AnalysisScreen::Setup setup()
{
    AnalysisScreen::Setup s;
    s.formName = QStringLiteral("TfrmAnalysOfReaderData");
    s.caption = QStringLiteral("读者数据分析统计");
    // The buttons follow attribute index 0..3, which is the same index that run passes on to
    // ReaderAnalysis.
    for (int i = 0; i < ReaderAnalysis::AttributeCount; ++i)
        s.groupings << ReaderAnalysis::buttonText(i);
    s.chart = true;
    s.maximised = true;
    return s;
}

} // namespace

TfrmAnalysOfReaderData::TfrmAnalysOfReaderData(const Database &db, QWidget *parent)
    : AnalysisScreen(db, setup(), parent), analysis_(db, sink_)
{
    chart()->chart()->setTitle(QStringLiteral("所处分析方式的读者数据柱状图"));
}

void TfrmAnalysOfReaderData::open(QWidget *parent) { OpenModal<TfrmAnalysOfReaderData>(parent); }

void TfrmAnalysOfReaderData::run(int grouping)
{
    using C = FigureTableModel::Column;
    using F = FigureTableModel::Format;
    using S = FigureTableModel::Footer;
    const QString g = ReaderAnalysis::column(grouping);
    // The columns are set again on every run because the first one is named after the chosen
    // attribute.
    model()->setColumns({
        C{g, g, F::Text, {}, S::RowCount, QStringLiteral("汇总：%1条记录"), {}},
        C{QStringLiteral("合计人数"), QStringLiteral("合计人数"), F::Count, QStringLiteral("人"), S::Sum, {}, {}},
        C{QStringLiteral("合计交纳押金"), QStringLiteral("合计交纳押金"), F::Money, {}, S::Sum, {}, {}},
        C{QStringLiteral("合计借阅次数"), QStringLiteral("合计借阅次数"), F::Count, QStringLiteral("次"), S::Sum, {}, {}},
    });
    rows_ = analysis_.run(grouping);
    QList<QVariantList> rows;
    QStringList categories;
    ChartParts::BarSeries readers{QStringLiteral("合计人数"), QColor(0x1f, 0x77, 0xb4), {}};
    ChartParts::BarSeries deposits{QStringLiteral("合计交纳押金"), QColor(0xd6, 0x27, 0x28), {}};
    ChartParts::BarSeries loans{QStringLiteral("合计借阅次数"), QColor(0x2c, 0xa0, 0x2c), {}};
    for (const ReaderAnalysis::Row &r : rows_) {
        // The grid gets the deposits as raw Money units. The chart gets them rounded to cents and
        // divided by Money::Scale.
        rows.append({r.value, r.readers, r.deposits.units(), r.loans});
        // Only the chart shows an empty value as (空); the grid cell stays empty.
        categories << (r.value.isEmpty() ? QStringLiteral("(空)") : r.value);
        readers.values << double(r.readers);
        deposits.values << double(r.deposits.roundedToCents().units()) / Money::Scale;
        loans.values << double(r.loans);
    }
    model()->setRows(rows);
    ChartParts::setBars(chart(), categories, {readers, deposits, loans});
    // The default sort is set on the grouping column after the rows are in.
    setDefaultSort(g);
}
