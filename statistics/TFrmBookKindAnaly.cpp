/*
 * Sets up the collection-by-class screen as a TitleGroupScreen over ClassAnalysis. The grid prints
 * across and is sorted by root class name by default. open shows it modally.
 */
#include "TFrmBookKindAnaly.h"

#include "ModalScreen.h"

using C = FigureTableModel::Column;
using F = FigureTableModel::Format;
using S = FigureTableModel::Footer;

// The cells follow the column order, and the total money goes in as raw Money units for the Money
// format. The third column carries two different names, 册数 and 馆藏数量, where the others repeat one.
// The first footer counts rows, so 22 classes give 汇总：22条记录.
TFrmBookKindAnaly::TFrmBookKindAnaly(const Database &db, QWidget *parent)
    : TitleGroupScreen(db,
                       {.formName = QStringLiteral("TFrmBookKindAnaly"), .caption = QStringLiteral("馆藏图书分类统计"), .groupings = {},
                        .landscape = true, .defaultSortField = QStringLiteral("中图分类法根类型名称")},
                       {
                           C{QStringLiteral("中图分类法根类型名称"), QStringLiteral("中图分类法根类型名称"), F::Text, {}, S::RowCount,
                             QStringLiteral("汇总：%1条记录"), {}},
                           C{QStringLiteral("种数"), QStringLiteral("种数"), F::Count, QStringLiteral("种"), S::Sum, {}, {}},
                           C{QStringLiteral("册数"), QStringLiteral("馆藏数量"), F::Count, QStringLiteral("本"), S::Sum, {}, {}},
                           C{QStringLiteral("总金额"), QStringLiteral("总金额"), F::Money, {}, S::Sum, {}, {}},
                           C{QStringLiteral("所占比率"), QStringLiteral("所占比率"), F::Percent, {}, S::None, {}, {}},
                       },
                       [](const Row &r) { return QVariantList{r.caption, r.titles, r.copies, r.total.units(), r.share}; },
                       parent)
{
}

void TFrmBookKindAnaly::open(QWidget *parent) { OpenModal<TFrmBookKindAnaly>(parent); }
