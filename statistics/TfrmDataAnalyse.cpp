/*
 * Shows the book or magazine collection analysis in an AnalysisScreen. There is one button per
 * CollectionAnalysis attribute of the kind, and for the chosen attribute a six-column grid plus a
 * bar chart of total price and copies. run rebuilds both from CollectionAnalysis and keeps the
 * rows for rows(). open passes the kind through OpenModal to the constructor.
 */
#include "TfrmDataAnalyse.h"

#include "ChartParts.h"
#include "FigureGrid.h"
#include "ModalScreen.h"

#include <QChart>
#include <QChartView>

namespace {

AnalysisScreen::Setup setupOf(CollectionAnalysis::Kind kind)
{
    AnalysisScreen::Setup s;
    s.formName = QStringLiteral("TfrmDataAnalyse");
    // The caption and button texts depend on the kind, while the form name is the same for books
    // and magazines.
    s.caption = CollectionAnalysis::windowCaption(kind);
    for (int i = 0; i < CollectionAnalysis::AttributeCount; ++i)
        s.groupings << CollectionAnalysis::buttonText(kind, i);
    s.chart = true;
    s.landscape = false;
    s.maximised = true;
    return s;
}

} // namespace

TfrmDataAnalyse::TfrmDataAnalyse(const Database &db, CollectionAnalysis::Kind kind, QWidget *parent)
    : AnalysisScreen(db, setupOf(kind), parent), analysis_(db, kind, sink_)
{
    chart()->chart()->setTitle(QStringLiteral("所处分析方式的书籍总价格及馆藏总量柱状图"));
}

void TfrmDataAnalyse::open(QWidget *parent, CollectionAnalysis::Kind kind) { OpenModal<TfrmDataAnalyse>(parent, kind); }

void TfrmDataAnalyse::run(int grouping)
{
    using C = FigureTableModel::Column;
    using F = FigureTableModel::Format;
    using S = FigureTableModel::Footer;
    const QString g = CollectionAnalysis::column(analysis_.kind(), grouping);
    // The columns are set again on every run because the first one is named after the grouping.
    // Each figure column is given a colour as its last field.
    model()->setColumns({
        C{g, g, F::Text, {}, S::RowCount, QStringLiteral("汇总：%1条记录"), {}},
        C{QStringLiteral("总价格"), QStringLiteral("总价格"), F::Money, {}, S::Sum, {}, Qt::red},
        C{QStringLiteral("馆藏数量"), QStringLiteral("馆藏数量"), F::Count, QStringLiteral("本"), S::Sum, {}, Qt::darkGreen},
        C{QStringLiteral("所占比率"), QStringLiteral("所占比率"), F::Percent, {}, S::None, {}, {}},
        C{QStringLiteral("当前借出数量"), QStringLiteral("当前借出数量"), F::Count, QStringLiteral("本"), S::Sum, {}, QColor(128, 0, 0)},
        C{QStringLiteral("合计借阅次数"), QStringLiteral("合计借阅次数"), F::Count, QStringLiteral("次"), S::Sum, {}, Qt::blue},
    });
    rows_ = analysis_.run(grouping);
    QList<QVariantList> rows;
    QStringList categories;
    ChartParts::BarSeries price{QStringLiteral("总价格"), Qt::red, {}};
    ChartParts::BarSeries copies{QStringLiteral("馆藏数量"), Qt::green, {}};
    for (const CollectionAnalysis::Row &r : rows_) {
        rows.append({r.value, r.totalPrice.units(), r.copies, r.share, r.onLoan, r.timesLent});
        // Only the first 30 groups, in the order run returned them, reach the chart, while the
        // grid gets every group. With 45 groups the grid has 45 rows and each series has 30 bars.
        if (categories.size() < 30) {
            categories << (r.value.isEmpty() ? QStringLiteral("(空)") : r.value);
            // The chart price is rounded to cents and divided by Money::Scale, while the grid
            // keeps the raw units.
            price.values << double(r.totalPrice.roundedToCents().units()) / Money::Scale;
            copies.values << double(r.copies);
        }
    }
    model()->setRows(rows);
    ChartParts::setBars(chart(), categories, {price, copies});
    setDefaultSort(g);
}
