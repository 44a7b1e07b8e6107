/*
 * The card cancellation screen, built on CardDeskScreen's cancellation desk. Loading a reader sets
 * the refund to the deposit he paid and shows it read-only. 确定 passes the reader, that refund, the
 * remark and the operation date to the engine. The result decides whether the screen resets,
 * focuses the number input or keeps what was entered.
 */
#include "TfrmLogOut.h"
#include "ModalScreen.h"

#include "Globals.h"
#include "MessageSink.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfrmLogOut::TfrmLogOut(const Database &db, QWidget *parent)
    : CardDeskScreen(db, CardOperations::Desk::Cancellation, QStringLiteral("读者借书证注销操作"), parent)
{
    setObjectName(QStringLiteral("frmLogOut"));

    BackForegift = new QLineEdit(this);
    BackForegift->setObjectName(QStringLiteral("BackForegift"));
    BackForegift->setReadOnly(true);
    // With ClickFocus the refund field is reached only by clicking, not by Tab.
    BackForegift->setFocusPolicy(Qt::ClickFocus);
    BackForegift->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BackForegift->setMaximumWidth(160);
    LogOutMemo = new QLineEdit(this);
    LogOutMemo->setObjectName(QStringLiteral("LogOutMemo"));
    LogOutMemo->setMaxLength(255);     // the width of 读者注销记录.备注

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("退还押金："), this), 0, 0);
    grid->addWidget(BackForegift, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("备注："), this), 1, 0);
    grid->addWidget(LogOutMemo, 1, 1);
    grid->setColumnStretch(1, 1);
    deskArea()->addLayout(grid);

    // ReSet runs last, once BackForegift and LogOutMemo exist, because resetDesk writes to both.
    ReSet();
}

void TfrmLogOut::open(QWidget *parent)
{
    OpenModal<TfrmLogOut>(parent);
}

void TfrmLogOut::readerLoaded()
{
    // The deposit the reader paid is what he gets back.
    refund_ = reader().deposit;
    BackForegift->setText(refund_.toDisplay());
}

void TfrmLogOut::resetDesk()
{
    // Zeroing the refund on reset keeps a previous reader's deposit from being paid out or shown.
    refund_ = Money();
    BackForegift->setText(refund_.toDisplay());
    LogOutMemo->clear();
}

void TfrmLogOut::CancelCard()
{
    // The refund passed is refund_, set when the reader loaded, not the text of BackForegift.
    switch (engine().cancelCard(reader(), refund_, LogOutMemo->text(), operationDate())) {
    case CardOperations::Result::NoReader:
        focusNumber();
        break;
    case CardOperations::Result::Done:
    // Both Done and Refused clear the screen. Declined and Failed leave the reader and the remark
    // in place.
    case CardOperations::Result::Refused:
        ReSet();
        break;
    case CardOperations::Result::Declined:
    case CardOperations::Result::Failed:
        break;
    }
}
