/*
 * Keeps the leading visible columns of a grid in place with a second QTableView laid over the
 * grid's left edge. The constructor builds this overlay on the grid's model and selection model,
 * links the two vertical scroll bars both ways, and reruns sync whenever the grid's header, model,
 * size or visibility changes. sync walks the grid's columns in visual order, copying order, hidden
 * state and widths, and then sizes the overlay. syncSortMark copies only the sort indicator, on
 * its own when the sort changes and at the end of each sync.
 */
#include "FrozenColumns.h"

#include "GridLook.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

// Parented to the grid, so Qt deletes this object together with the grid.
FrozenColumns::FrozenColumns(QTableView *grid, int count) : QObject(grid), grid_(grid), count_(count)
{
    view_ = new QTableView(grid);
    view_->setObjectName(QStringLiteral("FrozenColumns"));
    view_->setModel(grid->model());
    // With a shared selection model, a row selected in either view shows as selected in both.
    view_->setSelectionModel(grid->selectionModel());
    GridLook::StyleGrid(view_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(grid->selectionMode());
    // Without focus, keyboard input and the current index stay with the grid.
    view_->setFocusPolicy(Qt::NoFocus);
    view_->verticalHeader()->hide();
    // Fixed sections leave the widths to sync, which copies them from the grid.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setDefaultAlignment(grid->horizontalHeader()->defaultAlignment());
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet(QStringLiteral("QTableView#FrozenColumns { border-right: 1px solid #9aa8b4; }"));
    // Lowering the grid's viewport below the overlay keeps the overlay painted on top of the cells
    // it covers.
    grid->viewport()->stackUnder(view_);

    // Linked in both directions; setValue with an unchanged value emits nothing, so each scroll
    // makes a single round trip.
    connect(view_->verticalScrollBar(), &QAbstractSlider::valueChanged, grid->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged, view_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    QHeaderView *h = grid->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, [this] { sync(); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { sync(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { sync(); });
    connect(h, &QHeaderView::sortIndicatorChanged, this, [this] { syncSortMark(); });
    // A reset or a layout change can alter the columns, so the overlay is laid out again.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { sync(); });
    connect(grid->model(), &QAbstractItemModel::layoutChanged, this, [this] { sync(); });
    // The filter catches the grid's resize and show events, after which the viewport height has
    // changed.
    grid->installEventFilter(this);
    sync();
}

void FrozenColumns::sync()
{
    QHeaderView *from = grid_->horizontalHeader();
    QHeaderView *to = view_->horizontalHeader();
    const int columns = grid_->model()->columnCount();
    int kept = 0;
    int width = 0;
    // Example: with count 2 and the grid showing logical columns 3, 0, 1 in that visual order,
    // column 0 hidden, the overlay keeps columns 3 and 1.
    for (int visual = 0; visual < columns; ++visual) {
        const int logical = from->logicalIndex(visual);
        // logicalIndex gives −1 for a visual position the header does not have.
        if (logical < 0) continue;
        const int at = to->visualIndex(logical);
        if (at != visual && at >= 0) to->moveSection(at, visual);
        const bool keep = !from->isSectionHidden(logical) && kept < count_;
        view_->setColumnHidden(logical, !keep);
        if (keep) {
            ++kept;
            view_->setColumnWidth(logical, from->sectionSize(logical));
            width += from->sectionSize(logical);
        }
    }
    syncSortMark();
    const int frame = grid_->frameWidth();
    view_->setVisible(kept > 0);
    // The extra pixel leaves room for the 1 px right border from the style sheet; the height spans
    // header plus viewport, and the frame offset places the overlay inside the grid's frame.
    view_->setGeometry(frame, frame, width + 1, grid_->viewport()->height() + from->height());
    // Giving both headers the same height lines up the overlay's rows with the grid's.
    to->setFixedHeight(from->height());
}

void FrozenColumns::syncSortMark()
{
    QHeaderView *from = grid_->horizontalHeader();
    QHeaderView *to = view_->horizontalHeader();
    // Blocking signals keeps the overlay's header from emitting sortIndicatorChanged while the
    // mark is copied.
    const QSignalBlocker block(to);
    to->setSortIndicatorShown(from->isSortIndicatorShown());
    to->setSortIndicator(from->sortIndicatorSection(), from->sortIndicatorOrder());
}

bool FrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    // The base eventFilter returns false, so the grid still receives every event.
    if (watched == grid_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) sync();
    return QObject::eventFilter(watched, event);
}
