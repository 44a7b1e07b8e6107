#include "ListScreen.h"

#include "GridLook.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

void SetUpListGrid(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    GridLook::StyleGrid(grid);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
}

void LayOutListScreen(QDialog *screen, QWidget *top, QTableView *grid, QLabel *footer, QGroupBox *commands)
{
    auto *footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->addWidget(footer);
    footerRow->addStretch(1);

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
