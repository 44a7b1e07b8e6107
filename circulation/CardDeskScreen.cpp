/*
 * Builds the dialog that the card desks share and drives its reader look-up. The constructor lays
 * out the look-up row, the read-only reader group with the photo, an empty area for the desk, the
 * date row and the buttons. The two look-up fields call LoadReader on Enter, on their magnifier
 * action, or when the focus leaves them after typing. LoadReader asks the CardOperations engine
 * for the reader and, depending on the outcome, either shows the reader through showReader, which
 * ends in the desk's readerLoaded hook, or resets the screen. ReSet clears everything, calls the
 * desk's resetDesk and sets the date back to today. The flags loading_ and busy_ keep a look-up
 * and 确定 from running again inside themselves while a message box is open.
 */
#include "CardDeskScreen.h"

#include "Clock.h"
#include "Globals.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "TBast.h"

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
#include <QVBoxLayout>

namespace {

// ClickFocus keeps Tab from stopping on these fields, so Tab moves only through the inputs and the
// buttons while the text can still be selected with the mouse.
QLineEdit *readOnlyField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setMinimumWidth(150);
    return e;
}

} // namespace

// engine_ takes clock_ and sink_ by reference; both are declared before engine_, so they are
// already built when the engine receives them.
CardDeskScreen::CardDeskScreen(const Database &db, CardOperations::Desk desk, const QString &caption,
                               QWidget *parent)
    : QDialog(parent),
      engine_(db, desk, G().OperatorName, clock_, sink_)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The look-up: Enter or the magnifier in the field; leaving a field with a newly typed text
    // while nobody is shown looks it up too.
    auto makeInput = [this](const char *name, bool byName) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(170);
        QAction *find = e->addAction(QIcon(QStringLiteral(":/icons/32/edit-find.png")), QLineEdit::TrailingPosition);
        find->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        find->setToolTip(QStringLiteral("检索"));
        connect(find, &QAction::triggered, this, [this, byName] { LoadReader(byName); });
        connect(e, &QLineEdit::returnPressed, this, [this, byName] { LoadReader(byName); });
        // textEdited fires only for typing, not for setText or clear, so ReSet emptying the inputs
        // never marks them as edited.
        connect(e, &QLineEdit::textEdited, this, [this, byName] { (byName ? nameEdited_ : numberEdited_) = true; });
        // The filter is how eventFilter sees this field's FocusOut and runs the look-up on
        // leaving.
        e->installEventFilter(this);
        return e;
    };
    Input_ReaderNum = makeInput("Input_ReaderNum", false);
    Input_ReaderName = makeInput("Input_ReaderName", true);

    auto *lookup = new QGroupBox(QStringLiteral("读者检索"), this);
    lookup->setObjectName(QStringLiteral("LookupGroup"));
    auto *lookupRow = new QHBoxLayout(lookup);
    lookupRow->setSpacing(8);
    lookupRow->addWidget(new QLabel(QStringLiteral("读者编号【F2】"), lookup));
    lookupRow->addWidget(Input_ReaderNum, 1);
    lookupRow->addSpacing(16);
    lookupRow->addWidget(new QLabel(QStringLiteral("读者姓名【F3】"), lookup));
    lookupRow->addWidget(Input_ReaderName, 1);

    auto *info = new QGroupBox(QStringLiteral("读者信息"), this);
    info->setObjectName(QStringLiteral("ReaderGroup"));
    R_Num = readOnlyField(info, "R_Num");
    R_Name = readOnlyField(info, "R_Name");
    R_Sex = readOnlyField(info, "R_Sex");
    R_Type = readOnlyField(info, "R_Type");
    R_State = readOnlyField(info, "R_State");
    Pic = new PictureBox(info);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFixedSize(120, 150);
    Pic->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(info);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("读者编号："), info), 0, 0);
    grid->addWidget(R_Num, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("读者姓名："), info), 1, 0);
    grid->addWidget(R_Name, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("读者性别："), info), 2, 0);
    grid->addWidget(R_Sex, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("读者类型："), info), 3, 0);
    grid->addWidget(R_Type, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("当前状态："), info), 4, 0);
    grid->addWidget(R_State, 4, 1);
    // The photo starts at row 0, column 2 and spans all five field rows and one column, pinned to
    // the top right.
    grid->addWidget(Pic, 0, 2, 5, 1, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    Control_date = new QDateEdit(this);
    Control_date->setObjectName(QStringLiteral("Control_date"));
    Control_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Control_date->setCalendarPopup(true);
    // The minimum date doubles as the blank value: shown as a space by the special text, and read
    // by operationDate as today.
    Control_date->setMinimumDate(QDate(1900, 1, 1));
    Control_date->setSpecialValueText(QStringLiteral(" "));   // the minimum date stands for "no date"
    Control_date->setMinimumWidth(140);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("操作日期："), this));
    dateRow->addWidget(Control_date);
    dateRow->addStretch(1);

    // No button is a default button: Enter in a look-up field must never run 确定.
    ConfirmButton = new QPushButton(QStringLiteral("确定(&S)"), this);
    ConfirmButton->setObjectName(QStringLiteral("ConfirmButton"));
    QuitButton = new QPushButton(QStringLiteral("取消(&Q)"), this);
    QuitButton->setObjectName(QStringLiteral("QuitButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and then a focused button
    // would take Enter from the look-up fields.
    for (QPushButton *b : {ConfirmButton, QuitButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumSize(100, 30);
    }
    connect(ConfirmButton, &QPushButton::clicked, this, [this] {
        if (busy_) return;      // a second press while the first one still asks or writes
        // confirm may open message boxes with their own event loop; a click that arrives meanwhile
        // finds busy_ set and does nothing.
        busy_ = true;
        confirm();
        busy_ = false;
    });
    connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ConfirmButton);
    buttons->addWidget(QuitButton);

    // Selecting the whole text lets the next typing replace the previous number or name.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] { Input_ReaderNum->setFocus(); Input_ReaderNum->selectAll(); });
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] { Input_ReaderName->setFocus(); Input_ReaderName->selectAll(); });

    // Left empty here; a desk's own constructor, which runs after this one, fills it through
    // deskArea().
    deskArea_ = new QVBoxLayout;
    deskArea_->setSpacing(8);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 12);
    root->setSpacing(10);
    root->addWidget(lookup);
    root->addWidget(info);
    root->addLayout(deskArea_);
    root->addLayout(dateRow);
    root->addLayout(buttons);
}

void CardDeskScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only a show started by the program clears the screen, so restoring keeps the
    // reader shown.
    if (!event->spontaneous())
        ReSet();
}

bool CardDeskScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == Input_ReaderNum || watched == Input_ReaderName)) {
        // The reason tells whether the operator moved on inside the screen or a message box or
        // popup took the focus.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byName = watched == Input_ReaderName;
        bool &edited = byName ? nameEdited_ : numberEdited_;
        // Only when the operator moves on inside the screen (not when a message box or a menu
        // takes the focus), only for a newly typed text, and only while nobody is shown.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !loading_ && edited
            && !readerShown() && !inputFor(byName)->text().trimmed().isEmpty())
            LoadReader(byName);
    }
    return QDialog::eventFilter(watched, event);
}

void CardDeskScreen::LoadReader(bool byName)
{
    // A warning box opened by the engine takes the focus away from the input; loading_ makes that
    // FocusOut, or a repeated Enter, start no second look-up.
    if (loading_) return;
    loading_ = true;
    (byName ? nameEdited_ : numberEdited_) = false;
    // The edited flag was cleared above, so a focus change caused by this look-up does not repeat
    // it.
    QLineEdit *input = inputFor(byName);
    const CardOperations::Load load =
        engine_.loadReader(input->text(), byName ? CardOperations::Lookup::Name : CardOperations::Lookup::Number);
    // Loaded shows the reader; Blank keeps the focus in the input; NotFound clears the screen and
    // selects the text for retyping; Refused clears it and returns to the number input; Ambiguous
    // and Failed leave the screen, and any reader already shown, unchanged.
    switch (load.outcome) {
    case CardOperations::Outcome::Loaded:
        showReader(load.reader);
        input->setFocus();
        break;
    case CardOperations::Outcome::Blank:
        input->setFocus();
        break;
    case CardOperations::Outcome::NotFound:
        ReSet();
        input->setFocus();
        input->selectAll();
        break;
    case CardOperations::Outcome::Refused:
        ReSet();
        focusNumber();
        break;
    case CardOperations::Outcome::Ambiguous:
    case CardOperations::Outcome::Failed:
        break;
    }
    // Every case leads here, since the switch has no early return.
    loading_ = false;
}

void CardDeskScreen::showReader(const CardHolder &reader)
{
    // reader_ is set before readerLoaded, so the desk's hook sees the new reader through reader().
    reader_ = reader;
    R_Num->setText(reader.number);
    R_Name->setText(reader.name);
    R_Sex->setText(reader.sex);
    R_Type->setText(reader.type);
    R_State->setText(reader.state);
    TBast::LoadJpegField(Pic, reader.photo);
    readerLoaded();
}

void CardDeskScreen::ReSet()
{
    // Emptying reader_ first makes readerShown() false, which lets leaving a look-up field run a
    // look-up again.
    reader_ = CardHolder();
    for (QLineEdit *e : {R_Num, R_Name, R_Sex, R_Type, R_State, Input_ReaderNum, Input_ReaderName})
        e->clear();
    numberEdited_ = nameEdited_ = false;
    Pic->clearPicture();
    // The desk's own controls are cleared before the date is reset and the focus returns to the
    // number input.
    resetDesk();
    Control_date->setDate(Clock::current().today());
    focusNumber();
}

void CardDeskScreen::focusNumber()
{
    Input_ReaderNum->setFocus();
    Input_ReaderNum->selectAll();
}

QDate CardDeskScreen::operationDate() const
{
    const QDate d = Control_date->date();
    // For example, a control left at 1900-01-01, which shows blank, gives today's date; any other
    // date is returned as chosen.
    return d == Control_date->minimumDate() ? Clock::current().today() : d;
}
