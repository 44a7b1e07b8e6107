/*
 * Builds the body of a tree-plus-grid list screen: a horizontal splitter with the tree panel on
 * the left and, on the right, the pager's grid, optional frozen columns and the pager's footer.
 * Tree selection, header clicks and double clicks on either grid view are passed on as signals.
 * The mouse-press flags set by eventFilter decide whether a click after a selection change reports
 * the node a second time. LayOutTreeListScreen then stacks the tool bar, the strip, this splitter,
 * an optional panel and a new PageBar into the screen.
 */
#include "TreeGridBody.h"

#include "FrozenColumns.h"
#include "GridExport.h"
#include "PageBar.h"
#include "PageModel.h"
#include "PagedListController.h"
#include "TBast.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The QObject parent is the screen, so the body is deleted together with the widgets it builds
// there.
TreeGridBody::TreeGridBody(QWidget *screen, PagedListController *pager, const Look &look) : QObject(screen)
{
    splitter_ = new QSplitter(Qt::Horizontal, screen);
    splitter_->setObjectName(QStringLiteral("Splitter"));
    splitter_->setChildrenCollapsible(false);

    treePanel_ = new QFrame(splitter_);
    treePanel_->setObjectName(QStringLiteral("TreePanel"));
    treeLayout_ = new QVBoxLayout(treePanel_);
    treeLayout_->setContentsMargins(6, 6, 4, 6);
    tree_ = new QTreeWidget(treePanel_);
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderLabel(look.treeCaption);
    tree_->setMinimumWidth(look.treeMinWidth);
    // A press that selects another node fires both the change and the click; the list is
    // fetched once. A click on the node already selected fetches its first page again.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        // Trace: a press on another node sets treePressed_, so this sets treeChangedByPress_ and
        // emits; the itemClicked that follows sees the flag, skips its emit and clears it. A
        // keyboard change happens with treePressed_ false, so it emits only here.
        treeChangedByPress_ = treePressed_;
        emit nodeChosen();
    });
    connect(tree_, &QTreeWidget::itemClicked, this, [this] {
        if (!treeChangedByPress_) emit nodeChosen();
        treeChangedByPress_ = false;
    });
    // Mouse presses arrive at the viewport, not at the tree itself, so the filter watches the
    // viewport.
    tree_->viewport()->installEventFilter(this);
    treeLayout_->addWidget(tree_, 1);

    auto *right = new QWidget(splitter_);
    right->setObjectName(QStringLiteral("GridPanel"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    grid_ = new QTableView(right);
    grid_->setObjectName(look.gridName);
    pager->setGrid(grid_);
    pager->setColumnWidthLimits(56, 280);
    pager->setSelectsFirstRow(true);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TreeGridBody::titleClicked);
    connect(grid_, &QTableView::doubleClicked, this, &TreeGridBody::rowDoubleClicked);
    rightLayout->addWidget(grid_, 1);
    if (look.frozenColumns > 0) {
        // The column chooser keeps the frozen columns and one more visible.
        grid_->setProperty("frozenColumns", look.frozenColumns);
        frozen_ = new FrozenColumns(grid_, look.frozenColumns);
        // Header clicks and double clicks on the frozen view are forwarded like the grid's own, so
        // clicks on the frozen columns act the same.
        connect(frozen_->view()->horizontalHeader(), &QHeaderView::sectionClicked, this, &TreeGridBody::titleClicked);
        connect(frozen_->view(), &QTableView::doubleClicked, this, &TreeGridBody::rowDoubleClicked);
    }
    rightLayout->addWidget(pager->footer());

    splitter_->addWidget(treePanel_);
    splitter_->addWidget(right);
    // Only the grid side takes extra width when the window is resized; the tree keeps its opening
    // width.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({look.treeWidth, 1000});
}

bool TreeGridBody::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            treePressed_ = true;
            treeChangedByPress_ = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Release clears only treePressed_; treeChangedByPress_ is cleared by the itemClicked
            // handler, which reads it after the release.
            treePressed_ = false;
        }
    }
    // Events are only watched, never consumed, so the tree handles every press itself.
    return QObject::eventFilter(watched, event);
}

void TreeGridBody::toggleTree(QToolButton *button)
{
    treeShown_ = !treeShown_;
    treePanel_->setVisible(treeShown_);
    button->setText(treeShown_ ? QStringLiteral("隐藏类型树") : QStringLiteral("显示类型树"));
}

void TreeGridBody::sortByTitle(int column, const QString &key)
{
    TBast::SortByTitle(grid_, column, key);
    // The frozen view has its own header, so the sort mark is copied there after sorting.
    if (frozen_) frozen_->syncSortMark();
}

void TreeGridBody::chooseColumns()
{
    ChooseGridColumns(grid_);
    if (frozen_) frozen_->sync();
}

PageBar *LayOutTreeListScreen(QDialog *screen, QToolBar *toolBar, QFrame *strip, const TreeGridBody *body,
                              QWidget *extra)
{
    screen->setWindowFlags(screen->windowFlags() | Qt::WindowMinMaxButtonsHint);
    screen->setWindowState(screen->windowState() | Qt::WindowMaximized);
    screen->setMinimumSize(900, 560);

    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(strip);
    // Only the body stretches, so spare height goes to the tree and grid.
    layout->addWidget(body->splitter(), 1);
    if (extra) layout->addWidget(extra);
    auto *pageBar = new PageBar(screen);
    layout->addWidget(pageBar);
    return pageBar;
}
