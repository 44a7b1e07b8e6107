#pragma once
#include "LabelGeometry.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class TIniIo;

// "标签纸设置": the label sheet of this workstation (label size, gaps, margins, printer offset),
// with the columns and rows that follow, a test page to lay over a real sheet, and 保存 into
// set.ini.
class TfrmLabelSetup : public QDialog {
    Q_OBJECT
public:
    TfrmLabelSetup(TIniIo *ini, QWidget *parent = nullptr);

    // The values as the fields show them now.
    LabelGeometry labelGeometry() const;
    void setLabelGeometry(const LabelGeometry &g);

public slots:
    void DefaultButtonClick();    // 恢复默认
    void TestPageButtonClick();   // 打印测试页
    void SaveButtonClick();       // 保存
    void showSheetInfo();

private:
    QDoubleSpinBox *spin(const char *name, double min, double max);

    TIniIo *ini_;
    QDoubleSpinBox *WidthEdit = nullptr;
    QDoubleSpinBox *HeightEdit = nullptr;
    QDoubleSpinBox *GapXEdit = nullptr;
    QDoubleSpinBox *GapYEdit = nullptr;
    QDoubleSpinBox *MarginLeftEdit = nullptr;
    QDoubleSpinBox *MarginTopEdit = nullptr;
    QDoubleSpinBox *OffsetXEdit = nullptr;
    QDoubleSpinBox *OffsetYEdit = nullptr;
    QLabel *SheetInfo = nullptr;
};
