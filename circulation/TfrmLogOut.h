#pragma once
#include "CardDeskScreen.h"

// 读者借书证注销操作: cancels a reader's card for good, paying back his deposit, and logs the
// cancellation with the refund and a remark.
class TfrmLogOut : public CardDeskScreen {
    Q_OBJECT
public:
    explicit TfrmLogOut(const Database &db, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

public slots:
    // 确定(&S): after the question, the cancellation and its log row in one transaction.
    void CancelCard();

protected:
    void readerLoaded() override;
    void resetDesk() override;
    void confirm() override { CancelCard(); }

private:
    QLineEdit *BackForegift = nullptr;
    QLineEdit *LogOutMemo = nullptr;
    Money refund_;      // what BackForegift shows
};
