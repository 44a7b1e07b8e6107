/*
 * A dialog for the fixed-rent recharge (包租充值) of one reader. LoadReader hands the typed number to
 * engine_, and showReader fills the read-only reader fields, the photo and the proposed dates and
 * amount. The operator may then edit the dates, the amount and the memo. Recharge gathers these
 * into a RechargeOrder for engine_.recharge and acts on the result it returns. The editable fields
 * are enabled only while a reader is shown, and ReSet returns everything to the empty state.
 * loading_ and busy_ stop a look-up or a recharge from starting again while one is still running,
 * for example while a message box is open.
 */
#include "TfrmActiveFixedRent.h"
#include "ModalScreen.h"

#include "Clock.h"
#include "Database.h"
#include "Globals.h"
#include "GridLook.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "TBast.h"
#include "TfrmUnbackBooksList.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// QDateEdit cannot hold an empty date. The minimum date, together with the special value text " ",
// shows as a blank field instead.
const QDate kNoDate(1900, 1, 1);   // the minimum date of the date fields stands for "empty"

QLineEdit *readOnlyField(QWidget *parent, const char *name, int width = 140)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    // ClickFocus keeps the read-only fields out of the Tab order, while a click can still select
    // their text.
    e->setFocusPolicy(Qt::ClickFocus);
    e->setMinimumWidth(width);
    return e;
}

QDateEdit *dateField(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumDate(kNoDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setMinimumWidth(140);
    return d;
}

// Turns the blank minimum back into a null QDate, so the engine receives "no date" rather than the
// minimum date.
QDate dateOf(const QDateEdit *d) { return d->date() == kNoDate ? QDate() : d->date(); }

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A captioned field of a form grid; a null field leaves its place empty.
struct FormPair {
    const char *caption = nullptr;
    QWidget *field = nullptr;
};

// The grid of a group box laying its fields out two a row, each after its caption.
QGridLayout *formGrid(QWidget *box, std::initializer_list<FormPair> pairs)
{
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    int k = 0;
    for (const FormPair &p : pairs) {
        const int row = k / 2, column = (k % 2) * 2;
        ++k;
        // A null field still uses up its place, so the pairs after it keep their positions.
        if (!p.field) continue;
        grid->addWidget(caption(QString::fromUtf8(p.caption), box), row, column);
        grid->addWidget(p.field, row, column + 1);
    }
    // Only the field columns stretch; the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

} // namespace

TfrmActiveFixedRent::TfrmActiveFixedRent(const Database &db, QWidget *parent)
    : QDialog(parent), db_(db), engine_(db, G().OperatorName, clock_, sink_)
{
    setObjectName(QStringLiteral("frmActiveFixedRent"));
    setWindowTitle(QStringLiteral("包租充值"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Top line: the look-up, the operator and the clock.
    Input_ReaderNum = new QLineEdit(this);
    Input_ReaderNum->setObjectName(QStringLiteral("Input_ReaderNum"));
    Input_ReaderNum->setMinimumWidth(190);
    QAction *find = Input_ReaderNum->addAction(QIcon(QStringLiteral(":/icons/32/edit-find.png")),
                                               QLineEdit::TrailingPosition);
    find->setObjectName(QStringLiteral("Input_ReaderNumButton"));
    find->setToolTip(QStringLiteral("检索"));
    connect(find, &QAction::triggered, this, &TfrmActiveFixedRent::LoadReader);
    connect(Input_ReaderNum, &QLineEdit::returnPressed, this, &TfrmActiveFixedRent::LoadReader);
    // textEdited is emitted only for typing, not for setText or clear, so this flag marks a number
    // the operator typed.
    connect(Input_ReaderNum, &QLineEdit::textEdited, this, [this] { numberEdited_ = true; });
    // Lets eventFilter look up a newly typed number when the field loses focus.
    Input_ReaderNum->installEventFilter(this);

    showadmin = new QLabel(QStringLiteral("操作员：") + G().OperatorName, this);
    showadmin->setObjectName(QStringLiteral("showadmin"));
    showdatetime = new QLabel(this);
    showdatetime->setObjectName(QStringLiteral("showdatetime"));
    // Filled at once so the label is not blank during the timer's first second.
    GridLook::ShowNowLabel(showdatetime, Clock::current());
    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("clockTimer"));
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, [this] { GridLook::ShowNowLabel(showdatetime, Clock::current()); });
    clockTimer->start();

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("读者编号【F2】"), this));
    top->addWidget(Input_ReaderNum);
    top->addStretch(1);
    top->addWidget(showadmin);
    top->addSpacing(16);
    top->addWidget(showdatetime);

    // The reader and the terms of his type.
    auto *info = new QGroupBox(QStringLiteral("读者信息"), this);
    info->setObjectName(QStringLiteral("ReaderGroup"));
    R_Num = readOnlyField(info, "R_Num");
    R_Name = readOnlyField(info, "R_Name");
    R_Sex = readOnlyField(info, "R_Sex");
    R_State = readOnlyField(info, "R_State");
    R_Type = readOnlyField(info, "R_Type");
    FixRent = readOnlyField(info, "FixRent");
    FixedNum = readOnlyField(info, "FixedNum");
    FixedTime = readOnlyField(info, "FixedTime");
    for (QLineEdit *e : {FixRent, FixedNum, FixedTime}) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Pic = new PictureBox(info);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFixedSize(120, 150);
    Pic->setFrameShape(QFrame::StyledPanel);
    QGridLayout *grid = formGrid(info, {{"读者编号：", R_Num},
                                        {"读者姓名：", R_Name},
                                        {"读者性别：", R_Sex},
                                        {"当前状态：", R_State},
                                        {"当前类型：", R_Type},
                                        {"包租金额：", FixRent},
                                        {"包租数量：", FixedNum},
                                        {"包租期限：", FixedTime}});
    // The photo takes column 4 across the four rows of the eight reader pairs, beside the fields.
    grid->addWidget(Pic, 0, 4, 4, 1, Qt::AlignTop | Qt::AlignRight);

    // What the operator may change before the recharge.
    auto *pay = new QGroupBox(QStringLiteral("充值信息"), this);
    pay->setObjectName(QStringLiteral("RechargeGroup"));
    ActiveDate = dateField(pay, "ActiveDate");
    LoseDate = dateField(pay, "LoseDate");
    CusPay = new QLineEdit(pay);
    CusPay->setObjectName(QStringLiteral("CusPay"));
    CusPay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CusPay->setMinimumWidth(140);
    Memo = new QLineEdit(pay);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMaxLength(255);          // the width of 包租充值.备注
    // Leaving the start date recomputes the end date through ActiveDateExit.
    connect(ActiveDate, &QDateEdit::editingFinished, this, &TfrmActiveFixedRent::ActiveDateExit);
    QGridLayout *payGrid =
        formGrid(pay, {{"生效日期", ActiveDate}, {"失效日期", LoseDate}, {"实收金额", CusPay}, {}});
    payGrid->addWidget(caption(QStringLiteral("备注信息"), pay), 2, 0);
    payGrid->addWidget(Memo, 2, 1, 1, 3);

    // No default button: Enter in the number field must never recharge.
    auto makeButton = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumHeight(30);
        return b;
    };
    SeeHistory = makeButton(QStringLiteral("查看当前读者未还的图书信息(&F)"), "SeeHistory");
    ClearButton = makeButton(QStringLiteral("清空当前所数据(&C)"), "ClearButton");
    RechargeButton = makeButton(QStringLiteral("确定充值操作(&S)"), "RechargeButton");
    QuitButton = makeButton(QStringLiteral("退出当前操作(&Q)"), "QuitButton");
    connect(SeeHistory, &QPushButton::clicked, this, &TfrmActiveFixedRent::SeeHistoryClick);
    connect(ClearButton, &QPushButton::clicked, this, &TfrmActiveFixedRent::ReSet);
    connect(RechargeButton, &QPushButton::clicked, this, &TfrmActiveFixedRent::Recharge);
    connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(SeeHistory);
    buttons->addStretch(1);
    buttons->addWidget(ClearButton);
    buttons->addWidget(RechargeButton);
    buttons->addWidget(QuitButton);

    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // Selecting the text lets the next number typed replace the old one.
    connect(f2, &QShortcut::activated, this, [this] { Input_ReaderNum->setFocus(); Input_ReaderNum->selectAll(); });

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 12);
    root->setSpacing(10);
    root->addLayout(top);
    root->addWidget(info);
    root->addWidget(pay);
    root->addLayout(buttons);
    setMinimumWidth(660);

    // Starts blank with the editable fields disabled; showEvent clears the form again each time
    // the dialog is opened.
    ReSet();
}

void TfrmActiveFixedRent::open(QWidget *parent)
{
    OpenModal<TfrmActiveFixedRent>(parent);
}

void TfrmActiveFixedRent::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows from the window system, such as restoring a minimized window, are spontaneous and keep
    // the form. Only a show made by the program clears it.
    if (!event->spontaneous())
        ReSet();
}

bool TfrmActiveFixedRent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Input_ReaderNum && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving the field with a newly typed number while nobody is shown looks it up, as the
        // other desks do; never when a message box or a menu takes the focus.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !loading_ && numberEdited_
            && !readerShown() && !Input_ReaderNum->text().trimmed().isEmpty())
            LoadReader();
    }
    // The event always goes on to the base class, so focus handling itself is not changed.
    return QDialog::eventFilter(watched, event);
}

void TfrmActiveFixedRent::setEditable(bool on)
{
    // SeeHistory is part of this set, so the list of unreturned books cannot be opened before a
    // reader is loaded.
    for (QWidget *w : std::initializer_list<QWidget *>{ActiveDate, LoseDate, CusPay, Memo, SeeHistory})
        w->setEnabled(on);
}

void TfrmActiveFixedRent::LoadReader()
{
    // The engine may show a message box. That box can take the focus or let Enter reach the field
    // again, which would start a second look-up.
    if (loading_) return;
    loading_ = true;
    // Cleared before the look-up, so a number that was refused does not trigger another look-up on
    // the next focus-out.
    numberEdited_ = false;
    const FixedRentRecharge::Load load = engine_.loadReader(Input_ReaderNum->text(), readerShown());
    switch (load.outcome) {
    case FixedRentRecharge::Outcome::Blank:
        // A blank field while a reader is shown puts the shown number back into the field; the
        // form is not reset.
        if (readerShown())
            Input_ReaderNum->setText(reader_.number);
        Input_ReaderNum->setFocus();
        break;
    case FixedRentRecharge::Outcome::Loaded:
        showReader(load);
        // The field is cleared once a reader is shown. From then on readerShown() keeps focus-out
        // from starting further look-ups.
        Input_ReaderNum->clear();
        // The amount is filled in from the fixed rent and selected, so anything typed replaces it.
        CusPay->setFocus();
        CusPay->selectAll();
        break;
    // The engine has already reported the failure; the form stays as it was.
    case FixedRentRecharge::Outcome::Failed:
        break;
    default:    // refused: the warning was given
        ReSet();
        break;
    }
    loading_ = false;
}

void TfrmActiveFixedRent::showReader(const FixedRentRecharge::Load &load)
{
    // reader_ is kept for the order built in Recharge, for ActiveDateExit and for SeeHistoryClick.
    reader_ = load.reader;
    R_Num->setText(reader_.number);
    R_Name->setText(reader_.name);
    R_Sex->setText(reader_.sex);
    R_State->setText(reader_.state);
    R_Type->setText(reader_.type);
    FixRent->setText(reader_.fixRent.toDisplay());
    FixedNum->setText(QString::number(reader_.fixedNum) + QStringLiteral("本"));
    FixedTime->setText(QString::number(reader_.fixedMonths) + QStringLiteral("月"));
    TBast::LoadJpegField(Pic, reader_.photo);
    setEditable(true);
    ActiveDate->setDate(load.activeDate);
    LoseDate->setDate(load.loseDate);
    // Filled with the plain form of the amount, unlike the display form in FixRent, because the
    // operator edits this text and it is sent as amountText.
    CusPay->setText(reader_.fixRent.toPlain());
    Memo->clear();
}

void TfrmActiveFixedRent::ReSet()
{
    reader_ = RechargeReader();
    for (QLineEdit *e : {R_Num, R_Name, R_Sex, R_State, R_Type, Memo, Input_ReaderNum})
        e->clear();
    FixRent->setText(Money().toDisplay());
    FixedNum->setText(QStringLiteral("0本"));
    FixedTime->setText(QStringLiteral("0月"));
    CusPay->setText(QStringLiteral("0"));
    Pic->clearPicture();
    // kNoDate shows as a blank date and is read back as a null date by dateOf.
    ActiveDate->setDate(kNoDate);
    LoseDate->setDate(kNoDate);
    setEditable(false);
    numberEdited_ = false;
    Input_ReaderNum->setFocus();
}

void TfrmActiveFixedRent::ActiveDateExit()
{
    const QDate start = dateOf(ActiveDate);
    // Only while a reader is shown and the start date is not blank. Any end date the operator
    // typed is overwritten with the one worked out from fixedMonths.
    if (readerShown() && start.isValid())
        LoseDate->setDate(FixedRentRecharge::loseDateFor(reader_.fixedMonths, start));
}

void TfrmActiveFixedRent::Recharge()
{
    if (busy_) return;      // a second press while the first one still writes or asks
    busy_ = true;
    // Moving the focus away first ends any edit in progress. A date still being typed is
    // committed, and a changed start date recomputes LoseDate through ActiveDateExit, before the
    // fields are read.
    Input_ReaderNum->setFocus();
    RechargeOrder order;
    order.reader = reader_;
    order.amountText = CusPay->text();
    order.activeDate = dateOf(ActiveDate);
    order.loseDate = dateOf(LoseDate);
    order.memo = Memo->text();
    FixedRentRecharge::Field focus = FixedRentRecharge::Field::None;
    // On Invalid, the engine names in focus the field the operator has to correct.
    const FixedRentRecharge::Result result = engine_.recharge(order, &focus);
    switch (result) {
    case FixedRentRecharge::Result::Done:
        // Yes clears the form for the next reader; No closes the dialog with accept.
        if (MessageSink::current().ask(QStringLiteral("充值成功！是否继续进行充值操作？"), AskKind::YesNo))
            ReSet();
        else
            accept();
        break;
    case FixedRentRecharge::Result::Invalid:
        if (focus == FixedRentRecharge::Field::CusPay) { CusPay->setFocus(); CusPay->selectAll(); }
        else if (focus == FixedRentRecharge::Field::ActiveDate) ActiveDate->setFocus();
        else if (focus == FixedRentRecharge::Field::LoseDate) LoseDate->setFocus();
        break;
    case FixedRentRecharge::Result::Refused:   // the card changed meanwhile: start over
        ReSet();
        break;
    case FixedRentRecharge::Result::NoReader:
    // The engine has already reported these outcomes; the form is left as it is.
    case FixedRentRecharge::Result::Failed:
        break;
    }
    // Reached on every path, because no branch after busy_ is set returns early.
    busy_ = false;
}

void TfrmActiveFixedRent::SeeHistoryClick()
{
    // Without a loaded reader there is nobody to list.
    if (!readerShown()) return;
    // The same list as the lending desk's; "当前读者没有未还的图书信息！" when there is none.
    TfrmUnbackBooksList::showForReader(db_, CirculationKind::books(), reader_.number, this);
}
