/*
 * Builds the lending desk dialog around one Lending object, which holds the reader, the list and
 * the lending rules, and turns its result codes into focus moves and cleared inputs. Typed
 * numbers, search texts and button clicks go to Lending, and Lending calls back through two hooks:
 * the change hook repaints every label and the list through refresh, and the chooser hook opens a
 * modal chooser when a search finds several copies. A shared busy_ flag, set by BusyGuard, stops a
 * second handler from starting while one still runs. A one-second timer keeps the clock label
 * current.
 */
#include "LendingDesk.h"

#include "Clock.h"
#include "CurrentClock.h"
#include "Database.h"
#include "Globals.h"
#include "GridLook.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "RecordHelpers.h"
#include "SqlDate.h"
#include "TBast.h"
#include "TfrmBookChoseList.h"
#include "TfrmMagazineChoseList.h"
#include "TfrmUnbackBooksList.h"

#include <QAction>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace {

// Set while a handler runs, so that what happens meanwhile (a focus change behind a message box,
// a second Enter) starts nothing else.
struct BusyGuard {
    // Holds a reference to the desk's flag, so the flag is cleared by the destructor on every
    // return path of the handler, early returns included.
    bool &flag;
    explicit BusyGuard(bool &f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

// Read-only value field: the "value" role picks its boxed look from kStyle, and selectable text
// lets the operator copy a shown number or name.
QLabel *valueLabel(QWidget *parent, const char *name, int minWidth)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", QStringLiteral("value"));
    l->setMinimumWidth(minWidth);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Starts at "0" because refresh writes 0 into these labels whenever no reader is loaded, so a
// fresh desk looks the same as a reset one.
QLabel *numberLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", QStringLiteral("number"));
    l->setMinimumWidth(34);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Grey caption text, styled through the "caption" role in kStyle.
QLabel *caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setProperty("role", QStringLiteral("caption"));
    return l;
}

// The selectors match the role properties and object names set in build, so renaming an object or
// changing a role silently drops its style.
const char *const kStyle = R"(
QLabel[role="caption"] { color: #5b6470; }
QLabel[role="value"] { background: #f6f8fa; border: 1px solid #dfe4ea; border-radius: 3px; padding: 3px 8px; }
QLabel[role="number"] { font-weight: bold; color: #1f5fa6; }
QLabel#FixedRentFlag { background: #fff4d6; color: #8a5a00; border: 1px solid #f0d48a; border-radius: 9px; padding: 1px 10px; }
QLabel#PhotoPlaceholder { color: #9aa3ad; }
QFrame#PhotoFrame { background: #f6f8fa; border: 1px solid #dfe4ea; border-radius: 4px; }
QLineEdit#Input_ReaderNum { padding: 4px 6px; }
QLabel#ListInfo { color: #5b6470; }
QPushButton#LendButton { background: #2f6fb3; color: white; border: 1px solid #245a93; border-radius: 4px; padding: 4px 16px; }
QPushButton#LendButton:hover { background: #3a7cc2; }
QPushButton#LendButton:pressed { background: #245a93; }
QPushButton#LendButton:focus { border: 1px solid #173d66; }
QLabel#showdatetime, QLabel#showadmin, QLabel#AdminCaption { color: #5b6470; }
)";

} // namespace

LendingDesk::LendingDesk(const Database &db, const CirculationKind &kind, QWidget *parent)
    : QDialog(parent), db_(db), kind_(kind), sink_(std::make_unique<CurrentMessageSink>()),
      clock_(std::make_unique<CurrentClock>()), lending_(std::make_unique<Lending>(db, kind, *clock_, *sink_))
{
    // The caption, the nouns and the column titles all come from the kind, so one dialog serves
    // each kind of copy.
    setWindowTitle(kind.deskCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setStyleSheet(QString::fromUtf8(kStyle));
    // Widgets are built before the hooks are installed, so refresh, which the change hook calls,
    // never touches a widget that does not exist yet.
    build();

    // Set here and again in FormShow on each show, so lendings are recorded under the operator
    // current at that moment.
    lending_->setOperatorName(G().OperatorName);
    lending_->setChangeHook([this] { refresh(); });
    lending_->setChooser([this](const QList<LendingCopy> &hits) { chooseAmong(hits); });

    // Ticks every second and rewrites showdatetime through showtimeTimer.
    showtime = new QTimer(this);
    showtime->setObjectName(QStringLiteral("showtime"));
    showtime->setInterval(1000);
    connect(showtime, &QTimer::timeout, this, &LendingDesk::showtimeTimer);
    showtime->start();
    // Paints the empty desk: blank reader fields, zero counts and no list info.
    refresh();
}

LendingDesk::~LendingDesk() = default;

void LendingDesk::build()
{
    const QString noun = kind_.noun;
    const QIcon findIcon(QStringLiteral(":/icons/32/edit-find.png"));

    // ---- Reader ----
    ReaderBox = new QGroupBox(QStringLiteral("读者信息"), this);
    ReaderBox->setObjectName(QStringLiteral("ReaderBox"));

    Input_ReaderNum = new QLineEdit(ReaderBox);
    Input_ReaderNum->setObjectName(QStringLiteral("Input_ReaderNum"));
    Input_ReaderNum->setPlaceholderText(QStringLiteral("扫描或输入读者编号，按回车调出读者"));
    QFont big = Input_ReaderNum->font();
    // Enlarges the reader field's font to 1.2 times the default, making scanned numbers easier to
    // read.
    big.setPointSizeF(big.pointSizeF() * 1.2);
    Input_ReaderNum->setFont(big);
    Input_ReaderNum->setMinimumWidth(260);
    // The trailing icon acts as a button; its triggered signal is connected to loadTypedReader
    // below, just like Enter.
    ReaderNumButton = Input_ReaderNum->addAction(findIcon, QLineEdit::TrailingPosition);
    ReaderNumButton->setObjectName(QStringLiteral("ReaderNumButton"));
    ReaderNumButton->setToolTip(QStringLiteral("调出读者"));
    auto *readerCaption = new QLabel(QStringLiteral("读者编号【F2】"), ReaderBox);
    readerCaption->setBuddy(Input_ReaderNum);
    QFont bold = readerCaption->font();
    bold.setBold(true);
    readerCaption->setFont(bold);

    auto *inputRow = new QHBoxLayout;
    inputRow->setSpacing(8);
    inputRow->addWidget(readerCaption);
    inputRow->addWidget(Input_ReaderNum, 1);
    // The card button is created and laid out only for kinds that have a card reader.
    if (kind_.hasCardReader) {
        B_ReadCard = new QPushButton(QStringLiteral("读卡【F2】"), ReaderBox);
        B_ReadCard->setObjectName(QStringLiteral("B_ReadCard"));
        B_ReadCard->setAutoDefault(false);
        connect(B_ReadCard, &QPushButton::clicked, this, &LendingDesk::B_ReadCardClick);
        inputRow->addWidget(B_ReadCard);
    }
    // Hidden until refresh finds a reader with a prepaid package.
    FixedRentFlag = new QLabel(QStringLiteral("包租读者"), ReaderBox);
    FixedRentFlag->setObjectName(QStringLiteral("FixedRentFlag"));
    FixedRentFlag->hide();
    inputRow->addSpacing(12);
    inputRow->addWidget(FixedRentFlag);

    R_Num = valueLabel(ReaderBox, "R_Num", 110);
    R_Name = valueLabel(ReaderBox, "R_Name", 110);
    R_Sex = valueLabel(ReaderBox, "R_Sex", 40);
    R_Type = valueLabel(ReaderBox, "R_Type", 90);
    CountLimit = numberLabel(ReaderBox, "CountLimit");
    DateLimit = numberLabel(ReaderBox, "DateLimit");
    FixedNum = numberLabel(ReaderBox, "FixedNum");
    RemainNum = numberLabel(ReaderBox, "RemainNum");

    // Each fact takes three grid columns (caption, value, unit). In the first row the value spans
    // the value and unit columns, because names have no unit.
    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->setVerticalSpacing(10);
    const QList<QPair<QString, QWidget *>> who{{QStringLiteral("编号："), R_Num}, {QStringLiteral("姓名："), R_Name},
                                                {QStringLiteral("性别："), R_Sex}, {QStringLiteral("类型："), R_Type}};
    for (int i = 0; i < who.size(); ++i) {
        facts->addWidget(caption(ReaderBox, who[i].first), 0, i * 3, Qt::AlignRight);
        facts->addWidget(who[i].second, 0, i * 3 + 1, 1, 2);
    }
    const QList<std::tuple<QString, QLabel *, QString>> terms{
        {QStringLiteral("可借数量："), CountLimit, QStringLiteral("本")}, {QStringLiteral("可借天数："), DateLimit, QStringLiteral("天")},
        {QStringLiteral("包租数量："), FixedNum, QStringLiteral("本")}, {QStringLiteral("可用数量："), RemainNum, QStringLiteral("本")}};
    for (int i = 0; i < terms.size(); ++i) {
        facts->addWidget(caption(ReaderBox, std::get<0>(terms[i])), 1, i * 3, Qt::AlignRight);
        facts->addWidget(std::get<1>(terms[i]), 1, i * 3 + 1);
        facts->addWidget(caption(ReaderBox, std::get<2>(terms[i])), 1, i * 3 + 2);
    }
    // Only columns where c % 3 == 2 stretch, i.e. 2, 5, 8 and 11, so spare width falls after each
    // value and the captions stay close to their values.
    for (int c = 0; c < 12; ++c) facts->setColumnStretch(c, c % 3 == 2 ? 1 : 0);

    auto *readerLeft = new QVBoxLayout;
    readerLeft->setSpacing(12);
    readerLeft->addLayout(inputRow);
    readerLeft->addLayout(facts);
    readerLeft->addStretch(1);

    auto *photoFrame = new QFrame(ReaderBox);
    photoFrame->setObjectName(QStringLiteral("PhotoFrame"));
    photoFrame->setFixedSize(104, 128);
    // StackAll overlays the placeholder on the picture box in the same frame; the connection below
    // shows the placeholder only while Pic has no picture.
    auto *photoStack = new QStackedLayout(photoFrame);
    photoStack->setStackingMode(QStackedLayout::StackAll);
    photoStack->setContentsMargins(3, 3, 3, 3);
    Pic = new PictureBox(photoFrame);
    Pic->setObjectName(QStringLiteral("Pic"));
    auto *placeholder = new QLabel(QStringLiteral("照片"), photoFrame);
    placeholder->setObjectName(QStringLiteral("PhotoPlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    photoStack->addWidget(Pic);
    photoStack->addWidget(placeholder);
    connect(Pic, &PictureBox::pictureChanged, placeholder, [this, placeholder] { placeholder->setVisible(!Pic->hasPicture()); });

    auto *readerLayout = new QHBoxLayout(ReaderBox);
    readerLayout->setContentsMargins(12, 10, 12, 10);
    readerLayout->setSpacing(16);
    readerLayout->addLayout(readerLeft, 1);
    readerLayout->addWidget(photoFrame, 0, Qt::AlignTop);

    // ---- Copy search ----
    SearchBox = new QGroupBox(kind_.searchCaption, this);
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    auto *searchLayout = new QHBoxLayout(SearchBox);
    searchLayout->setContentsMargins(12, 10, 12, 10);
    searchLayout->setSpacing(8);
    // Adds a labelled search field with a trailing find action; the label becomes the field's
    // buddy, and stretch sets its share of the row width.
    auto makeSearch = [&](QLineEdit *&edit, QAction *&button, const char *name, const char *buttonName,
                          const QString &label, const QString &placeholder, int stretch) {
        edit = new QLineEdit(SearchBox);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(placeholder);
        button = edit->addAction(findIcon, QLineEdit::TrailingPosition);
        button->setObjectName(QString::fromLatin1(buttonName));
        auto *l = new QLabel(label, SearchBox);
        l->setBuddy(edit);
        searchLayout->addWidget(l);
        searchLayout->addWidget(edit, stretch);
        searchLayout->addSpacing(10);
    };
    makeSearch(Input_BookNum, BookNumButton, "Input_BookNum", "BookNumButton", QStringLiteral("%1【F3】").arg(kind_.copyNumber),
               QStringLiteral("扫描条码"), 2);
    makeSearch(Input_BookISBN, BookISBNButton, "Input_BookISBN", "BookISBNButton",
               QStringLiteral("%1【F4】").arg(kind_.isbnCaption), QString(), 2);
    makeSearch(Input_BookName, BookNameButton, "Input_BookName", "BookNameButton",
               QStringLiteral("%1【F5】").arg(kind_.copyTitle), QStringLiteral("名称中的任意几个字"), 3);

    // ---- Lending list ----
    auto *listTitle = new QLabel(QStringLiteral("%1借阅列表").arg(noun), this);
    listTitle->setFont(bold);
    ListInfo = new QLabel(this);
    ListInfo->setObjectName(QStringLiteral("ListInfo"));
    auto *listHead = new QHBoxLayout;
    listHead->addWidget(listTitle);
    listHead->addStretch(1);
    listHead->addWidget(ListInfo);

    BookList = new QTreeWidget(this);
    BookList->setObjectName(QStringLiteral("BookList"));
    // Columns follow the LendingCopy fields. Magazines get an extra issue column at index 3, which
    // is why the two width lists have 7 and 6 entries.
    QStringList headers{kind_.copyNumber, kind_.copyTitle, kind_.isbnCaption};
    if (kind_.isMagazine()) headers << kind_.issueColumn;
    headers << QStringLiteral("分类名") << QStringLiteral("借阅日期") << QStringLiteral("应还日期");
    BookList->setHeaderLabels(headers);
    BookList->setRootIsDecorated(false);
    BookList->setUniformRowHeights(true);
    BookList->setAlternatingRowColors(true);
    // Sorting stays off and headers are not clickable, so the rows keep the order of Lending's
    // list; DeleteButtonClick relies on this when it passes the row index to removeCopy.
    BookList->setSortingEnabled(false);
    BookList->setSelectionMode(QAbstractItemView::SingleSelection);
    BookList->setAllColumnsShowFocus(true);
    BookList->header()->setSectionsClickable(false);
    BookList->header()->setStretchLastSection(false);
    BookList->header()->setSectionResizeMode(QHeaderView::Interactive);
    BookList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Column 1, the title, has width 0 here, so the loop below skips it and leaves it to the
    // Stretch mode set above.
    const QList<int> widths = kind_.isMagazine() ? QList<int>{110, 0, 110, 70, 90, 92, 92} : QList<int>{120, 0, 140, 100, 92, 92};
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] > 0) BookList->setColumnWidth(c, widths[c]);
    BookList->setMinimumHeight(180);

    // ---- Commands ----
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter in a field must never press a button: the fields act on Enter themselves.
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        return b;
    };
    SeeHistory = button(QStringLiteral("查看当前读者未还的%1信息(&F)").arg(noun), "SeeHistory");
    DeleteButton = button(QStringLiteral("删除列表中选中%1(&D)").arg(noun), "DeleteButton");
    ClearButton = button(QStringLiteral("清空列表中所有%1(&C)").arg(noun), "ClearButton");
    LendButton = button(QStringLiteral("借出列表中的%1(&S)").arg(noun), "LendButton");
    QuitButton = button(QStringLiteral("退出借阅%1操作(&Q)").arg(noun), "QuitButton");
    LendButton->setMinimumWidth(180);
    LendButton->setFont(bold);
    QuitButton->setIcon(QIcon(QStringLiteral(":/icons/32/system-log-out.png")));
    DeleteButton->setIcon(QIcon(QStringLiteral(":/icons/32/edit-delete.png")));
    ClearButton->setIcon(QIcon(QStringLiteral(":/icons/32/edit-clear.png")));
    SeeHistory->setIcon(QIcon(QStringLiteral(":/icons/32/x-office-address-book.png")));
    auto *commands = new QHBoxLayout;
    commands->setSpacing(8);
    commands->addWidget(SeeHistory);
    commands->addWidget(DeleteButton);
    commands->addWidget(ClearButton);
    commands->addStretch(1);
    commands->addWidget(LendButton);
    commands->addWidget(QuitButton);

    // ---- Status line ----
    auto *adminCaption = new QLabel(QStringLiteral("操作员："), this);
    adminCaption->setObjectName(QStringLiteral("AdminCaption"));
    showadmin = new QLabel(this);
    showadmin->setObjectName(QStringLiteral("showadmin"));
    showdatetime = new QLabel(this);
    showdatetime->setObjectName(QStringLiteral("showdatetime"));
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *status = new QHBoxLayout;
    status->addWidget(adminCaption);
    status->addWidget(showadmin);
    status->addStretch(1);
    status->addWidget(showdatetime);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 12, 14, 8);
    root->setSpacing(10);
    root->addWidget(ReaderBox);
    root->addWidget(SearchBox);
    root->addLayout(listHead);
    root->addWidget(BookList, 1);
    root->addLayout(commands);
    root->addWidget(line);
    root->addLayout(status);
    resize(980, 660);

    // ---- Keys and signals ----
    connect(Input_ReaderNum, &QLineEdit::returnPressed, this, &LendingDesk::loadTypedReader);
    connect(ReaderNumButton, &QAction::triggered, this, &LendingDesk::loadTypedReader);
    // Watches the reader field for focus loss; see eventFilter.
    Input_ReaderNum->installEventFilter(this);
    // ByNumber..ByTitle are 1..3. Each field's Enter and its trailing action run FindCopies with
    // that field's kind, captured by value, on the field's current text.
    for (int k = Lending::ByNumber; k <= Lending::ByTitle; ++k) {
        QLineEdit *edit = searchInput(k);
        QAction *act = k == Lending::ByNumber ? BookNumButton : k == Lending::ByIsbn ? BookISBNButton : BookNameButton;
        auto run = [this, edit, k] { FindCopies(edit->text(), k); };
        connect(edit, &QLineEdit::returnPressed, this, run);
        connect(act, &QAction::triggered, this, run);
    }
    connect(SeeHistory, &QPushButton::clicked, this, &LendingDesk::SeeHistoryClick);
    connect(DeleteButton, &QPushButton::clicked, this, &LendingDesk::DeleteButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &LendingDesk::ClearButtonClick);
    // The lend button goes through LendListedCopies, so it shares the busy check with the other
    // handlers.
    connect(LendButton, &QPushButton::clicked, this, &LendingDesk::LendListedCopies);
    connect(QuitButton, &QPushButton::clicked, this, &LendingDesk::QuitButtonClick);

    const QList<QPair<Qt::Key, QLineEdit *>> keys{{Qt::Key_F2, Input_ReaderNum}, {Qt::Key_F3, Input_BookNum},
                                                  {Qt::Key_F4, Input_BookISBN}, {Qt::Key_F5, Input_BookName}};
    // F2 to F5 focus their field and select its text, so the next scan replaces the old input.
    // WidgetWithChildrenShortcut fires the key only while focus is inside this dialog.
    for (const auto &[key, edit] : keys) {
        auto *sc = new QShortcut(QKeySequence(key), this);
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        QLineEdit *target = edit;
        connect(sc, &QShortcut::activated, this, [target] {
            target->setFocus(Qt::ShortcutFocusReason);
            target->selectAll();
        });
    }
}

// Kinds 1 and 2 map to the number and ISBN fields; any other value maps to the title field.
QLineEdit *LendingDesk::searchInput(int kind) const
{
    return kind == Lending::ByNumber ? Input_BookNum : kind == Lending::ByIsbn ? Input_BookISBN : Input_BookName;
}

void LendingDesk::clearSearchInputs()
{
    Input_BookNum->clear();
    Input_BookISBN->clear();
    Input_BookName->clear();
}

void LendingDesk::showEvent(QShowEvent *event)
{
    // FormShow runs on every show, not only the first, so operator name, clock and focus are
    // refreshed each time the dialog reappears.
    QDialog::showEvent(event);
    FormShow();
}

void LendingDesk::FormShow()
{
    showadmin->setText(G().OperatorName);
    lending_->setOperatorName(G().OperatorName);
    showtimeTimer();
    Input_ReaderNum->setFocus();
}

void LendingDesk::showtimeTimer()
{
    // Reads the time through Clock::current() rather than the desk's own clock_.
    GridLook::ShowNowLabel(showdatetime, Clock::current());
}

// Leaving the reader field with a number typed while no reader is shown calls him up, once:
// after Enter the field is already empty, and focus lost to a message box or another window
// does not count. The load runs after the focus change has finished, never inside it.
bool LendingDesk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Input_ReaderNum && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Activation and popup reasons are left out, so focus taken by a message box or another
        // window never triggers a load.
        const bool left = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
        if (left && !busy_ && !lending_->hasReader() && !Input_ReaderNum->text().trimmed().isEmpty()) {
            // The load is posted with a zero delay so it runs after the focus change. The
            // conditions are checked again because a handler may have loaded a reader or cleared
            // the field before the posted call runs.
            QTimer::singleShot(0, this, [this] {
                if (!busy_ && !lending_->hasReader() && !Input_ReaderNum->text().trimmed().isEmpty())
                    loadTypedReader();
            });
        }
    }
    // The event is never swallowed, so the field still handles its own focus-out.
    return QDialog::eventFilter(watched, event);
}

void LendingDesk::loadTypedReader()
{
    LoadReader(Input_ReaderNum->text());
}

void LendingDesk::LoadReader(const QString &number)
{
    // A load requested while another handler runs, for example by a second Enter behind a message
    // box, is dropped.
    if (busy_) return;
    BusyGuard guard(busy_);
    switch (lending_->loadReader(number)) {
    // Restored and Blank return early, so the typed input stays and the labels are left as they
    // were.
    case Lending::Load::Restored:
        Input_ReaderNum->setText(lending_->reader().number);
        return;
    case Lending::Load::Blank:
        Input_ReaderNum->setFocus();
        return;
    case Lending::Load::NotFound:
    // After a failed lookup the search fields are emptied and focus goes back to the reader field
    // for the next number.
    case Lending::Load::Blocked:
        clearSearchInputs();
        Input_ReaderNum->setFocus();
        break;
    case Lending::Load::Loaded:
        Input_BookNum->setFocus();
        break;
    case Lending::Load::Failed:
        break;
    }
    // For NotFound, Blocked, Loaded and Failed the reader field is emptied. After Loaded, leaving
    // the empty field no longer starts a load (see eventFilter).
    Input_ReaderNum->clear();
    refresh();
}

void LendingDesk::ReSet()
{
    // Clears Lending's reader and list, then the desk's own inputs, and repaints.
    lending_->reset();
    clearSearchInputs();
    Input_ReaderNum->clear();
    refresh();
    Input_ReaderNum->setFocus();
}

void LendingDesk::FindCopies(const QString &text, int kind)
{
    // Checks and sets busy_ like LoadReader. The chooser opened for several hits runs inside
    // findCopies, so busy_ stays set while it is open.
    if (busy_) return;
    BusyGuard guard(busy_);
    QLineEdit *input = searchInput(kind);
    // The int comes from the loops in build, where it runs from 1 to 3, so the cast always yields
    // a valid SearchKind.
    switch (lending_->findCopies(text, Lending::SearchKind(kind))) {
    case Lending::Find::NoReader:
        Input_ReaderNum->setFocus();
        return;
    case Lending::Find::QuotaFull:
    case Lending::Find::PackageFull:
    case Lending::Find::Failed:
        // Quota, package and database refusals keep the typed text and focus, so the operator sees
        // what was refused.
        return;
    case Lending::Find::Blank:
        input->setFocus();
        return;
    case Lending::Find::NotFound:
        input->setFocus();
        break;
    case Lending::Find::Added:
    case Lending::Find::Refused:
    case Lending::Find::Chooser:
        break;
    }
    // Reached for NotFound, Added, Refused and Chooser: the search is done, so every search field
    // is emptied for the next scan.
    clearSearchInputs();
}

bool LendingDesk::AddCopyToList(const LendingCopy &row)
{
    // Forwards to Lending, which checks lent or duplicate copies, warns, and calls the change hook
    // on success.
    return lending_->addCopyToList(row);
}

void LendingDesk::AddReservedCopies(const QString &number)
{
    lending_->addReservedCopies(number);
}

// Opens the chooser matching the kind. The chooser gets the Lending object, so the copy it picks
// goes through addCopyToList; the dialog is destroyed as soon as exec returns.
void LendingDesk::chooseAmong(const QList<LendingCopy> &hits)
{
    std::unique_ptr<TfrmBookChoseList> chooser;
    if (kind_.isMagazine())
        chooser = std::make_unique<TfrmMagazineChoseList>(*lending_, hits, this);
    else
        chooser = std::make_unique<TfrmBookChoseList>(*lending_, hits, this);
    chooser->exec();
}

void LendingDesk::LendListedCopies()
{
    if (busy_) return;
    BusyGuard guard(busy_);
    // Only the codes that need a focus move or an input reset are handled. Cancelled, Busy,
    // Refused and Failed keep the list, so the operator can change it and lend again.
    switch (lending_->lendListedCopies()) {
    case Lending::Lend::NoReader:
        Input_ReaderNum->setFocus();
        break;
    case Lending::Lend::EmptyList:
        Input_BookNum->setFocus();
        break;
    case Lending::Lend::Lent:
        // Lending has already reset itself on Lent; this clears the desk's own inputs and puts
        // focus back for the next reader.
        clearSearchInputs();
        Input_ReaderNum->clear();
        refresh();
        Input_ReaderNum->setFocus();
        break;
    default:
        break;
    }
}

void LendingDesk::SeeHistoryClick()
{
    // Does nothing without a reader. busy_ stays set while the list of unreturned copies is shown.
    if (busy_ || !lending_->hasReader()) return;
    BusyGuard guard(busy_);
    TfrmUnbackBooksList::showForReader(db_, kind_, lending_->reader().number, this);
}

void LendingDesk::DeleteButtonClick()
{
    if (busy_) return;
    BusyGuard guard(busy_);
    const QList<QTreeWidgetItem *> selected = BookList->selectedItems();
    // With nothing selected, -1 goes to removeCopy, which warns and refuses. Otherwise the tree
    // index equals the list index because the tree is unsorted.
    lending_->removeCopy(selected.isEmpty() ? -1 : BookList->indexOfTopLevelItem(selected.first()));
}

void LendingDesk::ClearButtonClick()
{
    if (busy_) return;
    BusyGuard guard(busy_);
    // Lending decides whether clearing is allowed and warns if not; the change hook repaints.
    lending_->clearList();
}

void LendingDesk::QuitButtonClick()
{
    // Only closes the dialog; the list is not lent or saved.
    close();
}

void LendingDesk::B_ReadCardClick()
{
    // Takes no guard of its own: LoadReader sets busy_ right after, and reading the card runs
    // before it.
    if (busy_) return;
    const std::optional<QString> card = RecordHelpers::ReadCardNumber();
    if (!card) {
        // A failed read goes to the current message sink, not the desk's sink_, and leaves the
        // field as it was.
        MessageSink::current().notify(QStringLiteral("读卡失败！"), MsgKind::Error);
        return;
    }
    // The card number is shown before the load, so it stays in the field if LoadReader returns
    // Blank or Restored.
    Input_ReaderNum->setText(*card);
    Input_ReaderNum->setFocus();
    LoadReader(*card);
}

void LendingDesk::refresh()
{
    const bool has = lending_->hasReader();
    const LendingReader &r = lending_->reader();
    // Without a reader every label is blanked or set to 0, whatever values reader() still holds.
    R_Num->setText(has ? r.number : QString());
    R_Name->setText(has ? r.name : QString());
    R_Sex->setText(has ? r.sex : QString());
    R_Type->setText(has ? r.type : QString());
    CountLimit->setText(QString::number(has ? r.quotaLeft : 0));
    DateLimit->setText(QString::number(has ? r.loanDays : 0));
    FixedNum->setText(QString::number(has ? r.packageSize : 0));
    RemainNum->setText(QString::number(has ? r.packageLeft : 0));
    // Only packageHolder shows the flag; a reader whose type is a package type but who holds no
    // package does not.
    fixedRentShown_ = has && r.packageHolder;
    FixedRentFlag->setVisible(fixedRentShown_);
    SeeHistory->setEnabled(has);
    refreshPhoto();

    // The row the operator chose stays chosen while it is listed; the list never chooses a row on
    // its own, so 删除 removes only what the operator picked.
    const QList<LendingCopy> &list = lending_->list();
    // The selection is remembered by the copy number in column 0 and restored after the rebuild;
    // if that copy has left the list, no row is selected.
    const QList<QTreeWidgetItem *> chosen = BookList->selectedItems();
    const QString chosenNumber = chosen.isEmpty() ? QString() : chosen.first()->text(0);
    BookList->clear();
    QList<QTreeWidgetItem *> items;
    for (const LendingCopy &c : list) {
        QStringList cells{c.number, c.title, c.isbn};
        if (kind_.isMagazine()) cells << c.issue;
        cells << c.className << SqlDate::date(c.lentOn) << SqlDate::date(c.due);
        auto *item = new QTreeWidgetItem(cells);
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
        items << item;
    }
    BookList->addTopLevelItems(items);
    for (QTreeWidgetItem *item : items) {
        if (!chosenNumber.isEmpty() && item->text(0) == chosenNumber) {
            BookList->setCurrentItem(item);
            break;
        }
    }

    // Three states: nothing at all gives an empty label; a list without a reader gives only the
    // count; with a reader room() is added, e.g. 2 listed and room 3 gives "列表中 2 本，还可添加 3 本".
    if (!has && list.isEmpty())
        ListInfo->setText(QString());
    else if (!has)
        ListInfo->setText(QStringLiteral("列表中 %1 本").arg(list.size()));
    else
        ListInfo->setText(QStringLiteral("列表中 %1 本，还可添加 %2 本").arg(list.size()).arg(lending_->room()));
}

// The photo is read once per reader called up, not at every change of the list.
void LendingDesk::refreshPhoto()
{
    const QString number = lending_->hasReader() ? lending_->reader().number : QString();
    // Same number as last time means the same reader, so the picture is kept; loading a reader or
    // clearing the desk changes the number and clears it once.
    if (number == photoOf_) return;
    photoOf_ = number;
    // The old picture is cleared first, so a failed or missing photo never leaves the previous
    // reader's face shown.
    Pic->clearPicture();
    if (number.isEmpty()) return;
    // photoOf_ is already updated, so after a database error the photo is not tried again until
    // another reader is called up.
    try {
        if (const std::optional<QByteArray> photo = RecordHelpers::LoadReaderPhoto(db_, number))
            TBast::LoadJpegField(Pic, *photo);
    } catch (const DbError &) {
        // No photo is no reason to stop the lending.
    }
}
