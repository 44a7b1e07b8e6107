#pragma once
#include "AnalysisScreen.h"
#include "ClassAnalysis.h"

// 馆藏图书分类统计: the book collection by root class (ClassAnalysis); the grid prints across.
class TFrmBookKindAnaly : public AnalysisScreen {
    Q_OBJECT
public:
    explicit TFrmBookKindAnaly(const Database &db, QWidget *parent = nullptr);
    static void open(QWidget *parent);

protected:
    void run(int grouping) override;

private:
    ClassAnalysis analysis_;
};
