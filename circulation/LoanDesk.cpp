/*
 * Lets the operator call up a reader's open loans, by reader number or by the number of a copy,
 * and tick rows for a command whose caption the caller supplies. LoadLoans runs lookUp under a
 * busy flag, then by the result warns, resets, or hands the load to showLoans, which fills the
 * reader fields from the first loan, shows the photo and builds one checkable row per loan from
 * the hooks rowCells and decorateRow. Tick changes reach ticksChanged, per row from itemChanged or
 * with -1 after a bulk change, while programmatic ticks are muted by signal blockers. ReSet
 * empties the reader, the list and the inputs, then calls resetDesk.
 */
#include "LoanDesk.h"

#include "Clock.h"
#include "Database.h"
#include "Globals.h"
#include "GridLook.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "RecordHelpers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, const char *icon = nullptr)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The icon is looked up by name under the resource folder, e.g. "system-search" becomes
    // ":/icons/32/system-search.png"; without a name the button has text only.
    if (icon) b->setIcon(QIcon(QStringLiteral(":/icons/32/") + QLatin1String(icon) + QStringLiteral(".png")));
    // Enter in a number field loads it; it must never press a button as well.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumHeight(30);
    return b;
}

QLineEdit *makeInput(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setClearButtonEnabled(true);
    e->setMinimumWidth(150);
    return e;
}

// Guards a look-up against itself: its message boxes move the focus, which must not start a
// second look-up.
struct Busy {
    // A reference to the desk's own flag, so a Busy must not outlive the desk that owns it.
    bool &flag;
    explicit Busy(bool &f) : flag(f) { flag = true; }
    // The destructor clears the flag on every way out of the scope, early returns and a thrown
    // exception included.
    ~Busy() { flag = false; }
};

} // namespace

LoanDesk::LoanDesk(const Database &db, const CirculationKind &kind, const QString &caption,
                   const QString &commandText, const QString &quitText, QWidget *parent)
    : QDialog(parent), db_(db), kind_(kind), operatorName_(G().OperatorName)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Where the operator starts: a reader number or the number of a copy handed back.
    auto *inputs = new QGroupBox(QStringLiteral("调出读者借阅信息"), this);
    inputs->setObjectName(QStringLiteral("InputGroup"));
    Input_ReaderNum = makeInput(inputs, "Input_ReaderNum");
    Input_BookNum = makeInput(inputs, "Input_BookNum");
    B_ReaderNum = makeButton(inputs, "B_ReaderNum", QStringLiteral("调出"), "system-search");
    B_BookNum = makeButton(inputs, "B_BookNum", QStringLiteral("调出"), "system-search");
    auto *readerCaption = new QLabel(QStringLiteral("读者编号【F2】"), inputs);
    // The caption uses the kind's noun, so each desk names its own kind of copy.
    auto *copyCaption = new QLabel(QStringLiteral("%1编号【F3】").arg(kind.noun), inputs);
    readerCaption->setBuddy(Input_ReaderNum);
    copyCaption->setBuddy(Input_BookNum);
    auto *inputRow = new QHBoxLayout(inputs);
    inputRow->setSpacing(6);
    inputRow->addWidget(readerCaption);
    inputRow->addWidget(Input_ReaderNum, 1);
    inputRow->addWidget(B_ReaderNum);
    inputRow->addSpacing(24);
    inputRow->addWidget(copyCaption);
    inputRow->addWidget(Input_BookNum, 1);
    inputRow->addWidget(B_BookNum);

    // The reader, as his first open loan names him, with his photo.
    auto *reader = new QGroupBox(QStringLiteral("读者信息"), this);
    reader->setObjectName(QStringLiteral("ReaderGroup"));
    readerGrid_ = new QGridLayout;
    readerGrid_->setHorizontalSpacing(8);
    readerGrid_->setVerticalSpacing(8);
    // Columns 1 and 3 hold the fields (addField puts a field at column * 2 + 1), so they take the
    // spare width, and column 2 keeps the two pairs apart.
    readerGrid_->setColumnStretch(1, 1);
    readerGrid_->setColumnStretch(3, 1);
    readerGrid_->setColumnMinimumWidth(2, 90);
    // addField places into readerGrid_, so these calls must follow its creation; position (0, 1)
    // puts the label in grid column 2 and the field in column 3.
    R_Num = addField("R_Num", QStringLiteral("读者编号："), 0, 0);
    R_Name = addField("R_Name", QStringLiteral("读者姓名："), 0, 1);
    R_Sex = addField("R_Sex", QStringLiteral("读者性别："), 1, 0);
    R_Type = addField("R_Type", QStringLiteral("读者类型："), 1, 1);
    Pic = new PictureBox(reader);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFixedSize(96, 120);
    Pic->setFrameShape(QFrame::StyledPanel);
    auto *readerRow = new QHBoxLayout(reader);
    readerRow->setSpacing(16);
    readerRow->addLayout(readerGrid_, 1);
    readerRow->addWidget(Pic, 0, Qt::AlignTop);

    BookList = new QTreeWidget(this);
    BookList->setObjectName(QStringLiteral("BookList"));
    BookList->setRootIsDecorated(false);
    BookList->setUniformRowHeights(true);
    BookList->setAlternatingRowColors(true);
    BookList->setSelectionMode(QAbstractItemView::SingleSelection);
    BookList->setMinimumHeight(220);
    BookList->setStyleSheet(QStringLiteral("QTreeWidget::item { padding: 4px 6px; }"));
    // itemChanged fires for check toggles as well as text changes; the slot keeps only column 0,
    // and programmatic ticks are silenced by signal blockers.
    connect(BookList, &QTreeWidget::itemChanged, this, &LoanDesk::itemChanged);

    // Added empty, between the list and the buttons.
    summaryRow_ = new QHBoxLayout;
    summaryRow_->setSpacing(8);

    B_CheckAll = makeButton(this, "B_CheckAll", QStringLiteral("选中全部(&A)"));
    B_UncheckAll = makeButton(this, "B_UncheckAll", QStringLiteral("取消选中(&Z)"));
    B_ReSet = makeButton(this, "B_ReSet", QStringLiteral("清空信息(&C)"), "edit-clear");
    B_Commit = makeButton(this, "B_Commit", commandText, "document-save");
    B_Quit = makeButton(this, "B_Quit", quitText, "system-log-out");
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(B_CheckAll);
    buttons->addWidget(B_UncheckAll);
    buttons->addWidget(B_ReSet);
    buttons->addStretch(1);
    buttons->addWidget(B_Commit);
    buttons->addWidget(B_Quit);

    showadmin = new QLabel(this);
    showadmin->setObjectName(QStringLiteral("showadmin"));
    showdatetime = new QLabel(this);
    showdatetime->setObjectName(QStringLiteral("showdatetime"));
    auto *status = new QHBoxLayout;
    auto *adminCaption = new QLabel(QStringLiteral("操作员："), this);
    for (QLabel *l : {adminCaption, showadmin, showdatetime}) l->setStyleSheet(QStringLiteral("color: #555;"));
    status->addWidget(adminCaption);
    status->addWidget(showadmin);
    status->addStretch(1);
    status->addWidget(showdatetime);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 8);
    root->setSpacing(10);
    root->addWidget(inputs);
    root->addWidget(reader);
    root->addWidget(BookList, 1);
    root->addLayout(summaryRow_);
    root->addLayout(buttons);
    root->addLayout(status);

    // A number is loaded by Enter or by its button here, and by leaving the field through the
    // event filter.
    connect(Input_ReaderNum, &QLineEdit::returnPressed, this, [this] { LoadLoans(OpenLoans::By::ReaderNumber); });
    connect(Input_BookNum, &QLineEdit::returnPressed, this, [this] { LoadLoans(OpenLoans::By::CopyNumber); });
    connect(B_ReaderNum, &QPushButton::clicked, this, [this] { LoadLoans(OpenLoans::By::ReaderNumber); });
    connect(B_BookNum, &QPushButton::clicked, this, [this] { LoadLoans(OpenLoans::By::CopyNumber); });
    Input_ReaderNum->installEventFilter(this);
    Input_BookNum->installEventFilter(this);
    connect(B_CheckAll, &QPushButton::clicked, this, &LoanDesk::CheckAllClick);
    connect(B_UncheckAll, &QPushButton::clicked, this, &LoanDesk::UncheckAllClick);
    connect(B_ReSet, &QPushButton::clicked, this, &LoanDesk::ReSet);
    connect(B_Commit, &QPushButton::clicked, this, [this] { CommitClick(); });
    connect(B_Quit, &QPushButton::clicked, this, &LoanDesk::close);
    // The shortcuts match the captions 【F2】 and 【F3】 of the two number fields.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, [this] {
        Input_ReaderNum->setFocus(Qt::ShortcutFocusReason);
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] {
        Input_BookNum->setFocus(Qt::ShortcutFocusReason);
    });

    clock_ = new QTimer(this);
    // One tick a second keeps the clock label current.
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, [this] { GridLook::ShowNowLabel(showdatetime, deskClock_); });
    clock_->start();
    showadmin->setText(operatorName_);
    // The time is drawn at once, so the label isn't blank until the first tick.
    GridLook::ShowNowLabel(showdatetime, deskClock_);
    resize(900, 640);
}

QLineEdit *LoanDesk::addField(const char *name, const QString &caption, int row, int column)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    // Read-only and without focus, so Tab moves only among the inputs and buttons.
    field->setFocusPolicy(Qt::NoFocus);
    auto *label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    readerGrid_->addWidget(label, row, column * 2);
    readerGrid_->addWidget(field, row, column * 2 + 1);
    return field;
}

void LoanDesk::showEvent(QShowEvent *event)
{
    // Refreshed on every show, so a desk shown again doesn't open with a stale clock.
    showadmin->setText(operatorName_);
    GridLook::ShowNowLabel(showdatetime, deskClock_);
    QDialog::showEvent(event);
    // The focus is set after the base showEvent, so the operator can type a reader number at once.
    Input_ReaderNum->setFocus();
}

bool LoanDesk::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a number field with a number in it while no reader is shown looks it up, once:
    // not while a look-up (and its message box) is running, and not when only the window lost
    // the focus.
    if (event->type() == QEvent::FocusOut && (watched == Input_ReaderNum || watched == Input_BookNum)) {
        // The casts rest on the checks above: the event is FocusOut, and watched is one of the two
        // line edits.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const auto *edit = static_cast<QLineEdit *>(watched);
        if (!loading_ && !readerShown_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !edit->text().trimmed().isEmpty())
            LoadLoans(watched == Input_ReaderNum ? OpenLoans::By::ReaderNumber : OpenLoans::By::CopyNumber);
    }
    return QDialog::eventFilter(watched, event);
}

void LoanDesk::LoadLoans(OpenLoans::By by)
{
    // A second call while a look-up runs (e.g. from a focus change caused by its message box) does
    // nothing.
    if (loading_) return;
    Busy busy(loading_);
    MessageSink &sink = deskSink_;
    QLineEdit *input = by == OpenLoans::By::ReaderNumber ? Input_ReaderNum : Input_BookNum;
    DeskLoad load;
    try {
        // On a DbError the fields keep what was typed, since the return comes before they are
        // cleared.
        load = lookUp(input->text(), by);
    } catch (const DbError &e) {
        sink.notify(e.message(), MsgKind::Error);
        return;
    }
    switch (load.result) {
    case DeskLoad::Blank:
        // An empty reader number while a reader is shown puts his number back instead of warning;
        // both Blank paths return before the inputs are cleared.
        if (by == OpenLoans::By::ReaderNumber && readerShown_) {
            Input_ReaderNum->setText(R_Num->text());
        } else {
            sink.notify(load.message, MsgKind::Warn);
            input->setFocus();
        }
        return;
    case DeskLoad::NoHolder:
        // The desk is reset before the warning, so the previous reader's loans aren't left on show
        // under it.
        ReSet();
        sink.notify(load.message, MsgKind::Warn);
        Input_BookNum->setFocus();
        Input_BookNum->selectAll();
        break;
    case DeskLoad::NoLoans:
        ReSet();
        sink.notify(load.message, MsgKind::Warn);
        Input_ReaderNum->setFocus();
        Input_ReaderNum->selectAll();
        break;
    case DeskLoad::Loaded:
        // A failure while showing resets the desk, so no half-filled reader stays on screen.
        try {
            showLoans(load);
        } catch (const DbError &e) {
            ReSet();
            sink.notify(e.message(), MsgKind::Error);
        }
        break;
    }
    // Reached by NoHolder, NoLoans and Loaded: the inputs are always emptied after those.
    Input_ReaderNum->clear();
    Input_BookNum->clear();
}

void LoanDesk::showLoans(const DeskLoad &load)
{
    // Kept before the hooks run, since rowCells and the others index the loans by row.
    loans_ = load.loans;
    readerShown_ = true;
    // Requires at least one loan; the reader fields come from the first only.
    const OpenLoan &first = loans_.first();
    R_Num->setText(first.readerNumber);
    R_Name->setText(first.readerName);
    R_Sex->setText(first.readerSex);
    R_Type->setText(first.readerType.trimmed());
    showPhoto(first.readerNumber);
    // loansLoaded runs before any row is built.
    loansLoaded(load);

    // Keeps itemChanged silent while rows are added and ticked; the single ticksChanged(-1, true)
    // at the end reports them all at once.
    QSignalBlocker quiet(BookList);
    BookList->clear();
    const QList<int> figures = figureColumns();
    QList<QTreeWidgetItem *> items;
    for (int row = 0; row < loans_.size(); ++row) {
        const OpenLoan &loan = loans_.at(row);
        // Column 0 is the loan's caption, under the kind's copy-number header, followed by the
        // hook's cells.
        QStringList cells{OpenLoans::caption(loan)};
        cells << rowCells(row);
        auto *item = new QTreeWidgetItem(cells);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The loan id rides with the row in column 0.
        item->setData(0, Qt::UserRole, loan.id);
        for (int c : figures) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // A row starts ticked only when the load names a copy, the row's caption equals it, and
        // tickOnLoad agrees for that row.
        const bool tick = !load.tickCopy.isEmpty() && OpenLoans::caption(loan) == load.tickCopy && tickOnLoad(row);
        item->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
        decorateRow(item, row);
        items << item;
    }
    BookList->addTopLevelItems(items);
    ticksChanged(-1, true);
}

void LoanDesk::setUpList()
{
    QStringList headers{kind_.copyNumber};
    headers << columnCaptions();
    BookList->setColumnCount(int(headers.size()));
    BookList->setHeaderLabels(headers);
    QHeaderView *header = BookList->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setMinimumSectionSize(64);
    for (int c = 0; c < BookList->columnCount(); ++c)
        header->setSectionResizeMode(c, c == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

void LoanDesk::showPhoto(const QString &readerNumber)
{
    const std::optional<QByteArray> photo = RecordHelpers::LoadReaderPhoto(db_, readerNumber);
    // No reader row, or no photo: nothing is shown (never the photo of the reader shown before).
    if (!photo || photo->isEmpty() || !Pic->setJpeg(*photo)) Pic->clearPicture();
}

void LoanDesk::ReSet()
{
    // With no reader shown, leaving a number field may start a look-up again.
    readerShown_ = false;
    loans_.clear();
    for (QLineEdit *f : {R_Num, R_Name, R_Sex, R_Type, Input_ReaderNum, Input_BookNum}) f->clear();
    Pic->clearPicture();
    {
        // The blocker is scoped so it is released before resetDesk runs.
        QSignalBlocker quiet(BookList);
        BookList->clear();
    }
    resetDesk();
    Input_ReaderNum->setFocus();
}

QList<int> LoanDesk::tickedRows() const
{
    QList<int> rows;
    // Rows come in list order, top to bottom.
    for (int row = 0; row < BookList->topLevelItemCount(); ++row)
        if (isTicked(row)) rows << row;
    return rows;
}

bool LoanDesk::isTicked(int row) const
{
    const QTreeWidgetItem *item = BookList->topLevelItem(row);
    // A row past the end counts as unticked.
    return item && item->checkState(0) == Qt::Checked;
}

void LoanDesk::setTicked(int row, bool ticked)
{
    QTreeWidgetItem *item = BookList->topLevelItem(row);
    if (!item) return;
    // Muted so each tick doesn't call ticksChanged; the callers report once after their loop.
    QSignalBlocker quiet(BookList);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void LoanDesk::itemChanged(QTreeWidgetItem *item, int column)
{
    if (column != 0) return;
    const int row = BookList->indexOfTopLevelItem(item);
    // Items that match no loan are ignored.
    if (row < 0 || row >= loans_.size()) return;
    ticksChanged(row, item->checkState(0) == Qt::Checked);
}

bool LoanDesk::warnIfEmpty()
{
    // True after the warning, so callers can return at once.
    if (BookList->topLevelItemCount() > 0) return false;
    deskSink_.notify(QStringLiteral("当前%1借阅列表为空，没有可以操作的对象！").arg(kind_.noun),
                                  MsgKind::Warn);
    return true;
}

void LoanDesk::CheckAllClick()
{
    if (warnIfEmpty()) return;
    try {
        for (int row = 0; row < BookList->topLevelItemCount(); ++row)
            if (!isTicked(row) && mayTick(row)) setTicked(row, true);
    } catch (const DbError &e) {
        deskSink_.notify(e.message(), MsgKind::Error);
    }
    // Reported once after the loop, even after an error.
    ticksChanged(-1, true);
}

void LoanDesk::UncheckAllClick()
{
    if (warnIfEmpty()) return;
    // Unticking needs no mayTick check: every row is cleared.
    for (int row = 0; row < BookList->topLevelItemCount(); ++row) setTicked(row, false);
    ticksChanged(-1, false);
}
