#include "TFrmBookInputlist.h"

#include "ModalScreen.h"

namespace {

AnalysisScreen::Setup setup()
{
    AnalysisScreen::Setup s;
    s.formName = QStringLiteral("TFrmBookInputlist");
    s.caption = QStringLiteral("图书录入批次统计");
    s.landscape = false;
    s.defaultSortField = QStringLiteral("批次");
    return s;
}

} // namespace

TFrmBookInputlist::TFrmBookInputlist(const Database &db, QWidget *parent)
    : AnalysisScreen(db, setup(), parent), analysis_(db, sink_)
{
}

void TFrmBookInputlist::open(QWidget *parent) { OpenModal<TFrmBookInputlist>(parent); }

void TFrmBookInputlist::run(int)
{
    using C = FigureTableModel::Column;
    using F = FigureTableModel::Format;
    using S = FigureTableModel::Footer;
    model()->setColumns({
        C{QStringLiteral("批次"), QStringLiteral("批次"), F::Text, {}, S::RowCount, QStringLiteral("共计：%1批"), {}},
        C{QStringLiteral("范围"), QStringLiteral("范围"), F::Text, {}, S::None, {}, {}},
        C{QStringLiteral("种数"), QStringLiteral("种数"), F::Count, QStringLiteral("种"), S::Sum, {}, {}},
        C{QStringLiteral("册数"), QStringLiteral("册数"), F::Count, QStringLiteral("本"), S::Sum, {}, {}},
        C{QStringLiteral("所占比率"), QStringLiteral("所占比率"), F::Percent, {}, S::None, {}, {}},
    });
    QList<QVariantList> rows;
    for (const BatchAnalysis::Row &r : analysis_.run())
        rows.append({r.batch, r.range, r.titles, r.copies, r.share});
    model()->setRows(rows);
}
