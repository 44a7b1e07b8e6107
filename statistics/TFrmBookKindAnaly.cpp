#include "TFrmBookKindAnaly.h"

#include "ModalScreen.h"

namespace {

AnalysisScreen::Setup setup()
{
    AnalysisScreen::Setup s;
    s.formName = QStringLiteral("TFrmBookKindAnaly");
    s.caption = QStringLiteral("馆藏图书分类统计");
    s.landscape = true;
    s.defaultSortField = QStringLiteral("中图分类法根类型名称");
    return s;
}

} // namespace

TFrmBookKindAnaly::TFrmBookKindAnaly(const Database &db, QWidget *parent)
    : AnalysisScreen(db, setup(), parent), analysis_(db, sink_)
{
}

void TFrmBookKindAnaly::open(QWidget *parent) { OpenModal<TFrmBookKindAnaly>(parent); }

void TFrmBookKindAnaly::run(int)
{
    using C = FigureTableModel::Column;
    using F = FigureTableModel::Format;
    using S = FigureTableModel::Footer;
    model()->setColumns({
        C{QStringLiteral("中图分类法根类型名称"), QStringLiteral("中图分类法根类型名称"), F::Text, {}, S::RowCount,
          QStringLiteral("汇总：%1条记录"), {}},
        C{QStringLiteral("种数"), QStringLiteral("种数"), F::Count, QStringLiteral("种"), S::Sum, {}, {}},
        C{QStringLiteral("册数"), QStringLiteral("馆藏数量"), F::Count, QStringLiteral("本"), S::Sum, {}, {}},
        C{QStringLiteral("总金额"), QStringLiteral("总金额"), F::Money, {}, S::Sum, {}, {}},
        C{QStringLiteral("所占比率"), QStringLiteral("所占比率"), F::Percent, {}, S::None, {}, {}},
    });
    QList<QVariantList> rows;
    for (const ClassAnalysis::Row &r : analysis_.run())
        rows.append({r.caption, r.titles, r.copies, r.total.units(), r.share});
    model()->setRows(rows);
}
