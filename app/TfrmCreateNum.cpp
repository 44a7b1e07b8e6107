/*
 * Builds and runs the numbering-rules dialog, with one checkbox and one length spin each for
 * readers, books and periodicals, an explanation text and a save/cancel pair. The constructor ends
 * with FormShow, which asks SysParameterScreens to open the numbering screen and copies the stored
 * values into the fields. Saving copies the fields back into a TSysParameter and hands it to
 * saveNumbering. However the dialog closes, done() runs the opener's callback once, after any
 * save.
 */
#include "TfrmCreateNum.h"
#include "ButtonPair.h"
#include "ModalScreen.h"

#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "TfrmSysParameterSet.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmCreateNum::TfrmCreateNum(const Database &db, const QString &openerName, QWidget *parent)
    : QDialog(parent), screens_(db, sink_), opener_(openerName)
{
    setObjectName(QStringLiteral("frmCreateNum"));
    setWindowTitle(QStringLiteral("自动编号规则设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(10);

    // Each call adds one group box to root; check and spin are references to the member pointers,
    // so after the three calls R_Auto, B_Length and the others point at the new widgets.
    auto rule = [this, root](const char *name, const QString &title, QCheckBox *&check, const char *checkName,
                             const QString &text, QSpinBox *&spin, const char *spinName) {
        auto *g = new QGroupBox(title, this);
        g->setObjectName(QString::fromLatin1(name));
        check = new QCheckBox(text, g);
        check->setObjectName(QString::fromLatin1(checkName));
        spin = new QSpinBox(g);
        spin->setObjectName(QString::fromLatin1(spinName));
        // The spin itself keeps the length within 1..10 while it is edited.
        spin->setRange(1, 10);
        spin->setMinimumWidth(70);
        spin->setToolTip(QStringLiteral("输入数值的范围限制在1～10之间"));
        auto *row = new QHBoxLayout(g);
        row->addWidget(check);
        row->addWidget(spin);
        row->addStretch(1);
        root->addWidget(g);
    };
    rule("ReaderNumGroup", QStringLiteral("读者编号规则设置"), R_Auto, "R_Auto",
         QStringLiteral("启用系统自动编号规则为新添读者编号  编号长度："), R_Length, "R_Length");
    rule("BookNumGroup", QStringLiteral("图书编号规则设置"), B_Auto, "B_Auto",
         QStringLiteral("启用系统自动编号规则为新添图书编号  编号长度："), B_Length, "B_Length");
    rule("MagazineNumGroup", QStringLiteral("期刊编号规则设置"), M_Auto, "M_Auto",
         QStringLiteral("启用系统自动编号规则为新添期刊编号  编号长度："), M_Length, "M_Length");

    auto *explain = new QLabel(TfrmSysParameterSet::numberingExplanation(), this);
    explain->setObjectName(QStringLiteral("ExplainLabel"));
    explain->setTextFormat(Qt::PlainText);
    root->addWidget(explain);

    const ButtonPair pair = MakeButtonPair(this, QStringLiteral("保存退出(&S)"), QStringLiteral("取消退出(&Q)"),
                                           &TfrmCreateNum::RzBitBtn1Click, &TfrmCreateNum::RzBitBtn2Click);
    RzBitBtn1 = pair.first;
    RzBitBtn2 = pair.second;
    root->addLayout(pair.row);

    // FormShow reads and writes the widgets and RzBitBtn1 built above, so it has to stay the last
    // step.
    FormShow();
}

void TfrmCreateNum::open(QWidget *parent, const QString &openerName, std::function<void()> onClosed)
{
    // The configuring lambda captures onClosed by reference and moves it into the screen, so the
    // callback passed to open is the one done() runs later.
    OpenModalWith<TfrmCreateNum>(
        parent, [&onClosed](TfrmCreateNum &screen) { screen.setOnClosed(std::move(onClosed)); }, openerName);
}

void TfrmCreateNum::FormShow()
{
    TSysParameter p;
    opened_ = screens_.open(SysParameterScreens::Screen::Numbering, &p);
    // If the screen can't be opened, the save button stays disabled and the fields keep their
    // built defaults (unchecked, length 1), so values that were never read can't be saved.
    RzBitBtn1->setEnabled(opened_);
    if (!opened_) return;
    R_Auto->setChecked(p.AutoCreateReaderNum);
    R_Length->setValue(SysParameterScreens::clampLength(p.R_Length));
    B_Auto->setChecked(p.AutoCreateBookNum);
    B_Length->setValue(SysParameterScreens::clampLength(p.B_Length));
    M_Auto->setChecked(p.AutoCreateMagazineNum);
    M_Length->setValue(SysParameterScreens::clampLength(p.M_Length));
}

void TfrmCreateNum::RzBitBtn1Click()
{
    // Saving happens only when the values were read; either way the screen closes, and closing
    // reaches done().
    if (opened_) {
        TSysParameter v;
        v.AutoCreateReaderNum = R_Auto->isChecked();
        v.R_Length = R_Length->value();
        v.AutoCreateBookNum = B_Auto->isChecked();
        v.B_Length = B_Length->value();
        v.AutoCreateMagazineNum = M_Auto->isChecked();
        v.M_Length = M_Length->value();
        screens_.saveNumbering(v, G());
    }
    close();
}

void TfrmCreateNum::RzBitBtn2Click() { close(); }

void TfrmCreateNum::done(int result)
{
    QDialog::done(result);
    // QDialog::done runs first, so the dialog is already hidden when the callback runs;
    // closedOnce_ keeps a second done() from calling the opener again.
    if (closedOnce_) return;
    closedOnce_ = true;
    // The opener renumbers its new, unsaved record with the length now in force.
    if (onClosed_) onClosed_();
}
