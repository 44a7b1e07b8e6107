#pragma once
#include "Lending.h"
#include "LendingGridDialog.h"

class QPushButton;

// "当前检索条件下存在多本图书符合检索条件": the copies a search found, for the operator to pick one.
// 选择 puts the current row into the desk's lending list and closes the chooser when the copy
// was taken; a lent or listed copy is refused and the chooser stays open. It serves the kind of
// the desk it is given; TfrmMagazineChoseList is the periodical desk's name for it.
class TfrmBookChoseList : public LendingGridDialog {
    Q_OBJECT
public:
    TfrmBookChoseList(Lending &lending, const QList<LendingCopy> &hits, QWidget *parent = nullptr);

    // The copy of a grid row.
    const LendingCopy &copyAt(int row) const;

public slots:
    void SelectButtonClick();   // 选择(&S)
    void QuitButtonClick();     // 返回(&Q)

private:
    Lending &lending_;
    QList<LendingCopy> hits_;
    QPushButton *SelectButton = nullptr;
    QPushButton *QuitButton = nullptr;
};
