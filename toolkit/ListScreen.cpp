/*
 * Layout helpers for settings screens. They provide a read-only, row-selecting grid, a captioned
 * tree panel, and two ways of laying a dialog out around its command group. Each layout helper
 * installs a new top-level layout on screen, so it is used once per dialog.
 */
#include "ListScreen.h"

#include "GridLook.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>

void SetUpSettingsGrid(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row selection is set after GridLook::StyleGrid, so it holds over whatever selection
    // behaviour that call may set.
    GridLook::StyleGrid(grid);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
}

QGroupBox *MakeTreePanel(QWidget *parent, const QString &caption, QTreeWidget *&tree)
{
    auto *panel = new QGroupBox(caption, parent);
    panel->setObjectName(QStringLiteral("RzGroupBox2"));
    // tree is assigned before return, so callers receive the tree through the reference; panel
    // owns the tree and its layout.
    tree = new QTreeWidget(panel);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setUniformRowHeights(true);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(10, 10, 10, 10);
    box->addWidget(tree);
    return panel;
}

void LayOutBesideCommands(QDialog *screen, QWidget *body, QGroupBox *commands)
{
    auto *root = new QHBoxLayout(screen);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);
    // Stretch 1 gives body all spare width.
    root->addWidget(body, 1);
    root->addWidget(commands);
}

void LayOutListScreen(QDialog *screen, QWidget *top, QTableView *grid, QLabel *footer, QGroupBox *commands)
{
    auto *footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->addWidget(footer);
    footerRow->addStretch(1);

    // screen must have no layout yet, because Qt installs a layout only on a widget without one.
    auto *root = new QVBoxLayout(screen);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(0);
    if (top) {
        root->addWidget(top);
        root->addSpacing(10);
    }
    root->addWidget(grid, 1);
    root->addLayout(footerRow);
    root->addSpacing(10);
    root->addWidget(commands);
}
