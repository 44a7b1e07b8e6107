/*
 * Builds the dialog in which the logged-in operator changes his password: three masked fields and
 * two buttons. The confirm button hands the three texts and the run's Globals to
 * UserAccounts::changePassword. That call decides everything and reports through a message sink.
 * On refusal, the dialog moves the focus to the field the call names; the cancel button only
 * closes. The connection is held by reference and must outlive the dialog.
 */
#include "TfrmChangePas.h"
#include "ModalScreen.h"

#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "UserAccounts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmChangePas::TfrmChangePas(const Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("frmChangePas"));
    setWindowTitle(QStringLiteral("修改当前登录用户的密码"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto makeEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(220);
        return e;
    };
    inipas = makeEdit("inipas");
    newpas = makeEdit("newpas");
    repas = makeEdit("repas");

    // The operator name is read from Globals once, when the dialog is built.
    auto *group = new QGroupBox(QStringLiteral("当前登录用户：") + G().OperatorName, this);
    group->setObjectName(QStringLiteral("PasGroup"));
    auto *form = new QFormLayout(group);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("原有密码："), inipas);
    form->addRow(QStringLiteral("新的密码："), newpas);
    form->addRow(QStringLiteral("确认密码："), repas);

    RzBitBtn1 = new QPushButton(QStringLiteral("确定修改(&S)"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // The confirm button is the default and the cancel button never becomes one, so Enter in any
    // field triggers the change.
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("取消退出(&Q)"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    for (QPushButton *b : {RzBitBtn1, RzBitBtn2}) b->setMinimumSize(110, 30);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmChangePas::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmChangePas::RzBitBtn2Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 14);
    root->setSpacing(12);
    root->addWidget(group);
    root->addLayout(buttons);
}

void TfrmChangePas::open(QWidget *parent)
{
    OpenModal<TfrmChangePas>(parent);
}

void TfrmChangePas::RzBitBtn1Click()
{
    UserAccounts::Field focus = UserAccounts::Field::None;
    CurrentMessageSink sink;
    const bool done = UserAccounts(db_, sink).changePassword(G(), inipas->text(), newpas->text(), repas->text(), &focus);
    if (done) {
        close();
        return;
    }
    // The old and repeat fields get their text selected so that typing replaces it; the new field
    // only takes the focus. Field::None changes nothing.
    switch (focus) {
    case UserAccounts::Field::OldPassword:
        inipas->setFocus();
        inipas->selectAll();
        break;
    case UserAccounts::Field::NewPassword:
        newpas->setFocus();
        break;
    case UserAccounts::Field::RepeatPassword:
        repas->setFocus();
        repas->selectAll();
        break;
    default:
        break;
    }
}

void TfrmChangePas::RzBitBtn2Click()
{
    close();
}
