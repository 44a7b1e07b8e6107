/*
 * Sets up the input batch screen as a TitleGroupScreen over BatchAnalysis. It supplies the screen
 * setup, five columns with their formats and footers, and a lambda that turns each BatchAnalysis
 * row into the cells of one grid row. open shows the screen modally.
 */
#include "TFrmBookInputlist.h"

#include "ModalScreen.h"

using C = FigureTableModel::Column;
using F = FigureTableModel::Format;
using S = FigureTableModel::Footer;

// The lambda's list must follow the column order: batch, range, titles, copies, share. The first
// footer counts rows into 共计：%1批, so 12 batches give 共计：12批. Titles and copies are summed, while
// range and share have no footer.
TFrmBookInputlist::TFrmBookInputlist(const Database &db, QWidget *parent)
    : TitleGroupScreen(db,
                       {.formName = QStringLiteral("TFrmBookInputlist"), .caption = QStringLiteral("图书录入批次统计"), .groupings = {},
                        .landscape = false, .defaultSortField = QStringLiteral("批次")},
                       {
                           C{QStringLiteral("批次"), QStringLiteral("批次"), F::Text, {}, S::RowCount, QStringLiteral("共计：%1批"), {}},
                           C{QStringLiteral("范围"), QStringLiteral("范围"), F::Text, {}, S::None, {}, {}},
                           C{QStringLiteral("种数"), QStringLiteral("种数"), F::Count, QStringLiteral("种"), S::Sum, {}, {}},
                           C{QStringLiteral("册数"), QStringLiteral("册数"), F::Count, QStringLiteral("本"), S::Sum, {}, {}},
                           C{QStringLiteral("所占比率"), QStringLiteral("所占比率"), F::Percent, {}, S::None, {}, {}},
                       },
                       [](const Row &r) { return QVariantList{r.batch, r.range, r.titles, r.copies, r.share}; }, parent)
{
}

void TFrmBookInputlist::open(QWidget *parent) { OpenModal<TFrmBookInputlist>(parent); }
