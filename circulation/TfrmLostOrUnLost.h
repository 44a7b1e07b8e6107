#pragma once
#include "CardDeskScreen.h"

class QRadioButton;

// 读者借书证挂失与解除挂失操作: reports a reader's card lost, or lifts the loss. The option always
// follows the card's state: a normal card can only be reported lost, a lost card only released.
class TfrmLostOrUnLost : public CardDeskScreen {
    Q_OBJECT
public:
    explicit TfrmLostOrUnLost(const Database &db, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

public slots:
    // Sets the option the card in state allows; withMessage warns when the other one was chosen.
    void SetOperation(const QString &state, bool withMessage);
    // 确定(&S): the chosen operation, after the question, in one transaction.
    void ChangeLossState();

protected:
    void readerLoaded() override;
    void resetDesk() override;
    void confirm() override { ChangeLossState(); }

private:
    QRadioButton *LostCheck = nullptr;
    QRadioButton *UnLostCheck = nullptr;
};
