#pragma once
#include "Clock.h"
#include "CurrentClock.h"
#include "MessageSink.h"
#include "MoneyEdit.h"
#include "ReaderTypes.h"

#include <QDialog>
#include <QLineEdit>

class Database;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// The reader-type editor: every term of one type. It works on a copy of the row and writes it
// through ReaderTypes on 保存数据; closing it any other way writes nothing.
class TfrmAddOrEditTypeOfReader : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddOrEditTypeOfReader(const Database &db, QWidget *parent = nullptr);

    // A new type (caption "添加读者类型") or the given one (caption "修改当前选中的读者类型").
    void appendRow();
    void editRow(const ReaderType &row);
    bool isNewRow() const { return id_ == 0; }
    // The ID written by the last successful save (0 before).
    int savedId() const { return savedId_; }
    // The fields as typed.
    ReaderTypeInput input() const;

public slots:
    void FormShow();
    void LimitFlagChange();
    void FixedRentCheckClick();
    void RzBitBtn1Click();   // 保存数据
    void RzBitBtn2Click();   // 取消返回

private:
    void load(const ReaderType &row);
    void focusField(ReaderTypes::Field f);
    void setTimeLimitFromFlag();

    CurrentClock clock_;
    CurrentMessageSink sink_;
    ReaderTypes types_;
    ReaderType loaded_;
    int id_ = 0;
    int savedId_ = 0;

    QLineEdit *TypeName = nullptr;
    MoneyEdit *Foregift = nullptr;
    QSpinBox *BRN_limit = nullptr;
    QSpinBox *BRD_limit = nullptr;
    MoneyEdit *BD_Rent = nullptr;
    MoneyEdit *BD_Mulct = nullptr;
    QSpinBox *MRN_limit = nullptr;
    QSpinBox *MRD_limit = nullptr;
    MoneyEdit *MD_Rent = nullptr;
    MoneyEdit *MD_Mulct = nullptr;
    QComboBox *LimitFlag = nullptr;
    QSpinBox *TimeLimit = nullptr;
    QCheckBox *FixedRentCheck = nullptr;
    MoneyEdit *FixedRent = nullptr;
    QSpinBox *FixedNum = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
};
