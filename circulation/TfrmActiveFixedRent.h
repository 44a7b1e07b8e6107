#pragma once
#include "Clock.h"
#include "CurrentClock.h"
#include "FixedRentRecharge.h"
#include "MessageSink.h"

#include <QDialog>

class Database;
class PictureBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// 包租充值: sells a reader of a fixed-rent type his next package. The reader is called up by
// number; the package terms come from his type; the start and end of the package, the amount
// received and a remark may be changed before the recharge.
class TfrmActiveFixedRent : public QDialog {
    Q_OBJECT
public:
    explicit TfrmActiveFixedRent(const Database &db, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

    bool readerShown() const { return !reader_.isEmpty(); }

public slots:
    void LoadReader();          // Enter or the magnifier in Input_ReaderNum
    void ReSet();               // 清空当前所数据(&C)
    void Recharge();            // 确定充值操作(&S)
    void SeeHistoryClick();     // 查看当前读者未还的图书信息(&F)
    void ActiveDateExit();      // leaving 生效日期: 失效日期 follows

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showReader(const FixedRentRecharge::Load &load);
    void setEditable(bool on);

    const Database &db_;
    CurrentClock clock_;
    CurrentMessageSink sink_;
    FixedRentRecharge engine_;
    RechargeReader reader_;
    bool loading_ = false;
    bool busy_ = false;
    bool numberEdited_ = false;

    QLineEdit *Input_ReaderNum = nullptr;
    QLineEdit *R_Num = nullptr;
    QLineEdit *R_Name = nullptr;
    QLineEdit *R_Sex = nullptr;
    QLineEdit *R_State = nullptr;
    QLineEdit *R_Type = nullptr;
    QLineEdit *FixRent = nullptr;
    QLineEdit *FixedNum = nullptr;
    QLineEdit *FixedTime = nullptr;
    PictureBox *Pic = nullptr;
    QDateEdit *ActiveDate = nullptr;
    QDateEdit *LoseDate = nullptr;
    QLineEdit *CusPay = nullptr;
    QLineEdit *Memo = nullptr;
    QLabel *showadmin = nullptr;
    QLabel *showdatetime = nullptr;
    QTimer *clockTimer = nullptr;
    QPushButton *SeeHistory = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *RechargeButton = nullptr;
    QPushButton *QuitButton = nullptr;
};
