#pragma once
#include "ClassAnalysis.h"
#include "TitleGroupScreen.h"

// 馆藏图书分类统计: the book collection by root class (ClassAnalysis); the grid prints across.
class TFrmBookKindAnaly : public TitleGroupScreen<ClassAnalysis> {
    Q_OBJECT
public:
    explicit TFrmBookKindAnaly(const Database &db, QWidget *parent = nullptr);
    static void open(QWidget *parent);
};
