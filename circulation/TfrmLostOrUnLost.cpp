/*
 * The screen for reporting a card lost and revoking that report, built on CardDeskScreen's loss
 * desk. The engine decides from the reader's state, and from what is ticked, which of the two
 * options applies. The screen then sets the radio buttons to match, so at most one is checked.
 * ChangeLossState turns the checked option into an operation and passes it to the engine with the
 * reader and the operation date.
 */
#include "TfrmLostOrUnLost.h"
#include "ModalScreen.h"

#include "Globals.h"
#include "MessageSink.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

TfrmLostOrUnLost::TfrmLostOrUnLost(const Database &db, QWidget *parent)
    : CardDeskScreen(db, CardOperations::Desk::Loss, QStringLiteral("读者借书证挂失与解除挂失操作"), parent)
{
    setObjectName(QStringLiteral("frmLostOrUnLost"));

    auto *options = new QGroupBox(QStringLiteral("当前可操作方式："), this);
    options->setObjectName(QStringLiteral("OperationGroup"));
    LostCheck = new QRadioButton(QStringLiteral("借书证挂失操作"), options);
    LostCheck->setObjectName(QStringLiteral("LostCheck"));
    UnLostCheck = new QRadioButton(QStringLiteral("借书证解除挂失操作"), options);
    UnLostCheck->setObjectName(QStringLiteral("UnLostCheck"));
    auto *row = new QHBoxLayout(options);
    row->setSpacing(24);
    // Each click asks the engine again, using the state text on screen with messages on. The
    // engine may then move the tick to the other option or clear both.
    for (QRadioButton *b : {LostCheck, UnLostCheck}) {
        // The screen decides which option is set (and may clear both), so the buttons do not
        // exclude each other by themselves.
        b->setAutoExclusive(false);
        row->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { SetOperation(R_State->text().trimmed(), true); });
    }
    row->addStretch(1);
    deskArea()->addWidget(options);

    ReSet();
}

void TfrmLostOrUnLost::open(QWidget *parent)
{
    OpenModal<TfrmLostOrUnLost>(parent);
}

// The engine returns one operation, so at most one button ends up checked. With None, both are
// cleared.
void TfrmLostOrUnLost::SetOperation(const QString &state, bool withMessage)
{
    const CardOperations::Operation op =
        engine().setOperation(state, LostCheck->isChecked(), UnLostCheck->isChecked(), withMessage);
    LostCheck->setChecked(op == CardOperations::Operation::ReportLoss);
    UnLostCheck->setChecked(op == CardOperations::Operation::RevokeLoss);
}

void TfrmLostOrUnLost::readerLoaded()
{
    // On a fresh load the option is chosen from the stored state without a message.
    SetOperation(reader().state, false);
}

void TfrmLostOrUnLost::resetDesk()
{
    LostCheck->setChecked(false);
    UnLostCheck->setChecked(false);
}

void TfrmLostOrUnLost::ChangeLossState()
{
    CardOperations::Operation op = CardOperations::Operation::None;
    // If both were checked, the loss report would win. SetOperation keeps that from happening.
    if (LostCheck->isChecked()) op = CardOperations::Operation::ReportLoss;
    else if (UnLostCheck->isChecked()) op = CardOperations::Operation::RevokeLoss;

    switch (engine().changeLossState(reader(), op, operationDate())) {
    case CardOperations::Result::NoReader:
        focusNumber();
        break;
    case CardOperations::Result::Done:
    // The engine may refuse because the card's state differs from what the screen showed, so the
    // screen is reset.
    case CardOperations::Result::Refused:   // the card changed meanwhile: show it afresh
        ReSet();
        break;
    case CardOperations::Result::Declined:
    // Declined and Failed leave the reader and the chosen option as they were.
    case CardOperations::Result::Failed:
        break;
    }
}
