/*
 * Edits the library card's title and back-side text held in the system parameter row. The
 * constructor builds the form and button row, then calls FormShow, which opens the card screen
 * through screens_ and fills the fields. Saving hands both texts and G() to screens_.saveCard and
 * then closes. Cancelling closes without writing.
 */
#include "TfrmRentCardPrintInforSet.h"
#include "ButtonPair.h"
#include "ModalScreen.h"

#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRentCardPrintInforSet::TfrmRentCardPrintInforSet(const Database &db, QWidget *parent)
    : QDialog(parent), screens_(db, sink_)
{
    setObjectName(QStringLiteral("frmRentCardPrintInforSet"));
    setWindowTitle(QStringLiteral("借书证打印相关信息设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *group = new QGroupBox(QStringLiteral("借书证相关内容"), this);
    group->setObjectName(QStringLiteral("CardGroup"));
    TitleEdit = new QLineEdit(group);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setMaxLength(255);
    BackInforEdit = new QPlainTextEdit(group);
    BackInforEdit->setObjectName(QStringLiteral("BackInforEdit"));
    BackInforEdit->setMinimumSize(380, 220);
    auto *form = new QFormLayout(group);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("借书证标题："), TitleEdit);
    form->addRow(QStringLiteral("借书证背面信息："), BackInforEdit);

    const ButtonPair pair = MakeButtonPair(this, QStringLiteral("保存退出(&S)"), QStringLiteral("取消退出(&Q)"),
                                           &TfrmRentCardPrintInforSet::RzBitBtn1Click, &TfrmRentCardPrintInforSet::RzBitBtn2Click);
    RzBitBtn1 = pair.first;
    RzBitBtn2 = pair.second;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);
    root->addWidget(group, 1);
    root->addLayout(pair.row);

    // FormShow must come after the buttons are built, because it enables or disables RzBitBtn1.
    FormShow();
}

void TfrmRentCardPrintInforSet::open(QWidget *parent)
{
    OpenModal<TfrmRentCardPrintInforSet>(parent);
}

void TfrmRentCardPrintInforSet::FormShow()
{
    TSysParameter p;
    bool created = false;
    // opened_ stays false when the screen cannot be opened; the save button is then disabled and
    // the fields stay empty.
    opened_ = screens_.open(SysParameterScreens::Screen::Card, &p, &created);
    RzBitBtn1->setEnabled(opened_);
    // A row made just now shows empty fields.
    if (!opened_ || created) return;
    TitleEdit->setText(p.CardTitle);
    BackInforEdit->setPlainText(p.CardBackInfor);
}

void TfrmRentCardPrintInforSet::RzBitBtn1Click()
{
    // The opened_ check lets the dialog close without a write when the parameter row could not be
    // opened.
    if (opened_) screens_.saveCard(TitleEdit->text(), BackInforEdit->toPlainText(), G());
    close();
}

void TfrmRentCardPrintInforSet::RzBitBtn2Click() { close(); }
