/*
 * Builds the periodical chooser as the book chooser over the same lending and hits, under its own
 * object name.
 */
#include "TfrmMagazineChoseList.h"

TfrmMagazineChoseList::TfrmMagazineChoseList(Lending &lending, const QList<LendingCopy> &hits, QWidget *parent)
    : TfrmBookChoseList(lending, hits, parent)
{
    setObjectName(QStringLiteral("frmMagazineChoseList"));
}
