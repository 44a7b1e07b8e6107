/*
 * Lets the operator pick one of several periodical lookup records from a sortable table and
 * returns the record picked. Every cell stores its record's index into rows_ under Qt::UserRole,
 * so B_SelectClick finds the right record even after a title click has reordered the rows.
 * choose() runs the dialog modally and returns chosen_, which stays empty when the operator leaves
 * with 退出 or closes the window.
 */
#include "TfrmChoMagForSch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmChoMagForSch::TfrmChoMagForSch(QWidget *parent, const QList<MagazineLookupRecord> &rows)
    : QDialog(parent), rows_(rows)
{
    setObjectName(QStringLiteral("frmChoMagForSch"));
    setWindowTitle(QStringLiteral("选择期刊检索项目"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QStringList titles = {QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("刊期类别"),
                                QStringLiteral("分类号"), QStringLiteral("分类名"), QStringLiteral("主编信息"),
                                QStringLiteral("定价"), QStringLiteral("出版社"), QStringLiteral("出版地"),
                                QStringLiteral("开本"), QStringLiteral("语种")};
    // The table is sized up front, one row per record and one column per title, and every cell is
    // filled below.
    MagazineDataList = new QTableWidget(int(rows_.size()), int(titles.size()), this);
    MagazineDataList->setObjectName(QStringLiteral("MagazineDataList"));
    MagazineDataList->setHorizontalHeaderLabels(titles);
    MagazineDataList->setSelectionBehavior(QAbstractItemView::SelectRows);
    MagazineDataList->setSelectionMode(QAbstractItemView::SingleSelection);
    MagazineDataList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MagazineDataList->setAlternatingRowColors(true);
    MagazineDataList->verticalHeader()->hide();
    MagazineDataList->verticalHeader()->setDefaultSectionSize(22);
    for (int i = 0; i < rows_.size(); ++i) {
        const MagazineLookupRecord &r = rows_[i];
        // The values must keep the order of titles, since column c receives values[c].
        const QStringList values = {r.title, r.issn, r.frequency, r.classCode, r.className, r.editors,
                                    r.price, r.publisher, r.city, r.size, r.language};
        for (int c = 0; c < values.size(); ++c) {
            auto *item = new QTableWidgetItem(values[c]);
            // Every cell of row i carries i, so the item of any column maps back to its record.
            item->setData(Qt::UserRole, i);
            MagazineDataList->setItem(i, c, item);
        }
    }
    MagazineDataList->resizeColumnsToContents();
    MagazineDataList->horizontalHeader()->setStretchLastSection(true);
    // Sorting is switched on only after every cell is filled, since with sorting on, setItem can
    // move rows while they are being filled.
    MagazineDataList->setSortingEnabled(true);
    // The indicator stays hidden until the first title click shows it, so the first order does not
    // look like a sort.
    MagazineDataList->horizontalHeader()->setSortIndicatorShown(false);
    connect(MagazineDataList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int) { MagazineDataList->horizontalHeader()->setSortIndicatorShown(true); });
    connect(MagazineDataList, &QTableWidget::cellDoubleClicked, this, &TfrmChoMagForSch::B_SelectClick);
    // Selecting row 0 lets 选择 work without a click; with no rows nothing is current, and
    // B_SelectClick then does nothing.
    if (!rows_.isEmpty()) MagazineDataList->selectRow(0);

    B_Select = new QPushButton(QStringLiteral("选择(&S)"), this);
    B_Select->setObjectName(QStringLiteral("B_Select"));
    B_close = new QPushButton(QStringLiteral("退出(&Q)"), this);
    B_close->setObjectName(QStringLiteral("B_close"));
    B_Select->setDefault(true);
    connect(B_Select, &QPushButton::clicked, this, &TfrmChoMagForSch::B_SelectClick);
    connect(B_close, &QPushButton::clicked, this, &TfrmChoMagForSch::B_closeClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_Select);
    buttons->addWidget(B_close);
    auto *root = new QVBoxLayout(this);
    root->addWidget(MagazineDataList, 1);
    root->addLayout(buttons);
    resize(900, 320);
}

std::optional<MagazineLookupRecord> TfrmChoMagForSch::choose(QWidget *parent, const QList<MagazineLookupRecord> &rows)
{
    TfrmChoMagForSch chooser(parent, rows);
    chooser.exec();
    return chooser.chosen();
}

void TfrmChoMagForSch::B_SelectClick()
{
    const int row = MagazineDataList->currentRow();
    // No current row, or an empty cell, keeps the dialog open with no choice.
    if (row < 0 || !MagazineDataList->item(row, 0)) return;
    // After a sort the current row is a view position; the index stored in the cell picks the
    // right record from rows_.
    chosen_ = rows_.at(MagazineDataList->item(row, 0)->data(Qt::UserRole).toInt());
    accept();
}

void TfrmChoMagForSch::B_closeClick() { reject(); }
