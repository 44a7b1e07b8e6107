#pragma once
#include "TfrmBookChoseList.h"

// "当前检索条件下存在多本期刊符合检索条件": the chooser of the periodical desk.
class TfrmMagazineChoseList : public TfrmBookChoseList {
    Q_OBJECT
public:
    TfrmMagazineChoseList(Lending &lending, const QList<LendingCopy> &hits, QWidget *parent = nullptr);
};
