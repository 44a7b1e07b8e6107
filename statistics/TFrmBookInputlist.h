#pragma once
#include "BatchAnalysis.h"
#include "TitleGroupScreen.h"

// 图书录入批次统计: the book collection by input batch with its range of copy numbers
// (BatchAnalysis); the grid prints upright.
class TFrmBookInputlist : public TitleGroupScreen<BatchAnalysis> {
    Q_OBJECT
public:
    explicit TFrmBookInputlist(const Database &db, QWidget *parent = nullptr);
    static void open(QWidget *parent);
};
