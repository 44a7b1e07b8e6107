/*
 * Builds a table view over a FigureTableModel, with a one-row footer table under it that shows the
 * model's footer texts. The footer is rebuilt whenever the model resets or reports a footer
 * change. Its column widths and sideways scroll position are copied from the grid, so the two
 * tables line up. fitColumns sets the grid widths and then copies them to the footer too.
 */
#include "FigureGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

FigureGrid::FigureGrid(QWidget *parent)
    : QWidget(parent), model_(new FigureTableModel(this)), grid_(new QTableView(this)), footer_(new QTableView(this)),
      footerModel_(new QStandardItemModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grid_->setObjectName(QStringLiteral("DataGrid"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(24);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(grid_, 1);

    footer_->setObjectName(QStringLiteral("GridFooter"));
    footer_->setModel(footerModel_);
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    // The footer shows no scroll bars of its own; its horizontal bar still takes the grid bar's
    // value through the connection below.
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    footer_->setSelectionMode(QAbstractItemView::NoSelection);
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->verticalHeader()->setDefaultSectionSize(26);
    // The fixed height holds the one 26-pixel footer row.
    footer_->setFixedHeight(28);
    layout->addWidget(footer_);

    connect(model_, &FigureTableModel::footerChanged, this, &FigureGrid::refreshFooter);
    connect(model_, &QAbstractItemModel::modelReset, this, &FigureGrid::refreshFooter);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, &FigureGrid::syncFooter);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);
}

void FigureGrid::refreshFooter()
{
    // The footer is recreated from scratch, so a change in the column count is picked up; the
    // first column is left-aligned and the others right-aligned.
    footerModel_->clear();
    footerModel_->setColumnCount(model_->columnCount());
    footerModel_->setRowCount(1);
    QFont bold = font();
    bold.setBold(true);
    for (int c = 0; c < model_->columnCount(); ++c) {
        auto *item = new QStandardItem(model_->footerText(c));
        item->setFont(bold);
        item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        if (model_->footerColour(c).isValid()) item->setForeground(model_->footerColour(c));
        item->setEditable(false);
        footerModel_->setItem(0, c, item);
    }
    syncFooter();
}

void FigureGrid::syncFooter()
{
    for (int c = 0; c < model_->columnCount(); ++c)
        footer_->setColumnWidth(c, grid_->columnWidth(c));
}

void FigureGrid::fitColumns()
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    for (int c = 0; c < model_->columnCount(); ++c) {
        int w = fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString());
        w = std::max(w, fm.horizontalAdvance(model_->footerText(c)));
        // Only the first 200 rows are measured, so the work stays bounded however many rows there
        // are. Example: a widest text of 30 pixels gives 54 and is raised to 70; one of 400 gives
        // 424 and is cut to 360.
        for (int r = 0; r < model_->rowCount() && r < 200; ++r)
            w = std::max(w, fm.horizontalAdvance(model_->text(r, c)));
        grid_->setColumnWidth(c, std::clamp(w + 24, 70, 360));
    }
    syncFooter();
}
