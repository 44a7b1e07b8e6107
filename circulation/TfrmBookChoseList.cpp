/*
 * A chooser for when a search found several copies. It fills a grid with the copies' status,
 * number, title, ISBN, an issue column when the kind has one, and the class name, coloured by
 * status and listed newest first. 选择 passes the chosen copy to the desk's Lending object and
 * closes only if it was taken. Each grid row carries its index in hits_, so the copy is found
 * again whatever order the grid shows.
 */
#include "TfrmBookChoseList.h"

#include "CopyStatus.h"
#include "GridLook.h"

#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace {
// The captions must follow the order of the cells built for each row in the constructor, with the
// issue column present under the same condition.
QStringList fieldsOf(const CirculationKind &k)
{
    QStringList f{QStringLiteral("状态"), k.copyNumber, k.copyTitle, QStringLiteral("标准ISBN")};
    if (!k.issueColumn.isEmpty()) f << k.issueColumn;
    return f << QStringLiteral("分类名");
}
}

TfrmBookChoseList::TfrmBookChoseList(Lending &lending, const QList<LendingCopy> &hits, QWidget *parent)
    : LendingGridDialog(QStringLiteral("当前检索条件下存在多本%1符合检索条件").arg(lending.kind().noun),
                        fieldsOf(lending.kind()), QStringLiteral("本"), parent),
      lending_(lending), hits_(hits)
{
    setObjectName(QStringLiteral("frmBookChoseList"));
    const bool issue = !lending.kind().issueColumn.isEmpty();
    const QString statusColours = CopyStatus::onShelf() + QStringLiteral(",Null,") + CopyStatus::lent() + QStringLiteral(",Null");
    QList<LendingGridRow> rows;
    for (int i = 0; i < hits_.size(); ++i) {
        const LendingCopy &c = hits_.at(i);
        LendingGridRow r;
        r.id = c.id;
        // tag keeps the copy's index in hits_, so the order of the rows can change without losing
        // the copy behind each row.
        r.tag = i;
        r.cells << c.status << c.number << c.title << c.isbn;
        if (issue) r.cells << c.issue;
        r.cells << c.className;
        r.colours << GridLook::ColourByStatus(c.status, statusColours);
        rows << r;
    }
    // Newest first, as every list of copies.
    std::reverse(rows.begin(), rows.end());
    setRows(rows, 2, true);

    SelectButton = addButton(QStringLiteral("选择(&S)"), QStringLiteral("SelectButton"), true);
    QuitButton = addButton(QStringLiteral("返回(&Q)"), QStringLiteral("QuitButton"), false);
    connect(SelectButton, &QPushButton::clicked, this, &TfrmBookChoseList::SelectButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &TfrmBookChoseList::QuitButtonClick);
    // A double-click acts as 选择.
    connect(grid(), &QTableView::doubleClicked, this, &TfrmBookChoseList::SelectButtonClick);
    grid()->setFocus();
}

const LendingCopy &TfrmBookChoseList::copyAt(int row) const
{
    // The copy is found through the row's tag, not the row number, because the grid order is the
    // reverse of hits_.
    return hits_.at(model()->row(row).tag);
}

void TfrmBookChoseList::SelectButtonClick()
{
    const int row = currentRow();
    // With no current row nothing happens.
    if (row < 0) return;
    // The chooser closes with accept only when the lending list took the copy. Otherwise it stays
    // open on the same grid.
    if (lending_.addCopyToList(copyAt(row)))
        accept();
}

void TfrmBookChoseList::QuitButtonClick()
{
    reject();
}
