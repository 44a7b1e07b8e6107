/*
 * Dialog that adds a reader or edits one; it shows and collects the fields and leaves the
 * register's rules and queries to ReaderRecords, reached through records(). Construction builds
 * the widgets and then runs FormShow. FormShow fills the type and department lists and either
 * starts a blank reader or loads a stored one. A failed load sets m_loadFailed, so runModal
 * returns false without showing the window. Leaving the number, type or issue-date field is caught
 * in eventFilter and may fetch a fresh number or the type's card terms. The save buttons gather
 * the fields with collect and pass them to ReaderRecords::save; when a rule fails, focus moves to
 * the field that save names.
 */
#include "TfrmAddOrEditReaderInfor.h"

#include "Clock.h"
#include "Database.h"
#include "DateFormats.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "QueryBuilder.h"
#include "ReaderStatus.h"
#include "RecordHelpers.h"
#include "TBast.h"
#include "TfrmTakePhotoFromVideo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Style for the fields that must be filled; buildUi sets it on the number, the name and the type's
// line edit.
const QString kRequiredStyle = QStringLiteral("background-color: #d6e6ff;");
// This date is also the lowest date each date edit accepts, so the special value text shows it as
// an empty field, and dateOf turns it back into an invalid QDate.
const QDate kEmptyDate(1899, 12, 31);   // shown blank: a date edit has no empty state

// Buttons are not auto-default, so pressing Enter in a field does not press a save or cancel
// button.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

QLineEdit *makeEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// The range starts at kEmptyDate, which the special value text shows as a single space, and ends
// at ReaderRecords::latestDate(); the edit starts blank.
QDateEdit *makeDate(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(DateFormats::Date);
    d->setCalendarPopup(true);
    d->setDateRange(kEmptyDate, ReaderRecords::latestDate());
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kEmptyDate);
    return d;
}

// An invalid date or one earlier than ReaderRecords::earliestDate() shows as blank; for example, a
// reader stored with no birthday gets an empty birthday field rather than a real date.
void setDateField(QDateEdit *edit, const QDate &date)
{
    edit->setDate(date.isValid() && date >= ReaderRecords::earliestDate() ? date : kEmptyDate);
}

// Reverse of setDateField: a blank field reads back as an invalid QDate, and collect stores that
// as no date.
QDate dateOf(const QDateEdit *edit)
{
    return edit->date() == kEmptyDate ? QDate() : edit->date();
}

QLabel *fieldLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// Add mode is chosen when the number is empty after trimming, so a number of only spaces also
// opens a new reader.
TfrmAddOrEditReaderInfor::TfrmAddOrEditReaderInfor(QWidget *parent, const QString &readerNumber)
    : QDialog(parent), m_addMode(readerNumber.trimmed().isEmpty()), m_requestedNumber(readerNumber.trimmed())
{
    setUp();
}

// Always edit mode; FormShow uses m_requestedId to pick the row, and the number appears only in
// the not-found message.
TfrmAddOrEditReaderInfor::TfrmAddOrEditReaderInfor(QWidget *parent, qint64 readerId, const QString &readerNumber)
    : QDialog(parent), m_addMode(false), m_requestedNumber(readerNumber.trimmed()), m_requestedId(readerId)
{
    setUp();
}

// Order matters: buildUi must create the buttons before the edit-mode changes touch them, and
// FormShow runs last because it fills the widgets that buildUi creates.
void TfrmAddOrEditReaderInfor::setUp()
{
    setObjectName(QStringLiteral("frmAddOrEditReaderInfor"));
    setWindowTitle(m_addMode ? QStringLiteral("添加读者信息") : QStringLiteral("修改当前选中的读者信息"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildUi();
    // When one reader is being edited there is no next reader, so the save-and-continue command is
    // hidden.
    if (!m_addMode) {
        SaveAndContinu->hide();
        SaveAndClose->setText(QStringLiteral("保存退出"));
    }
    FormShow();
}

TfrmAddOrEditReaderInfor::~TfrmAddOrEditReaderInfor() = default;

namespace {
// Checks the shared connection before any dialog is built and reports it when it is missing; both
// open overloads then return false.
bool databaseOpen()
{
    if (G().db && G().db->isOpen()) return true;
    MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
    return false;
}
} // namespace

bool TfrmAddOrEditReaderInfor::open(QWidget *parent, const QString &readerNumber)
{
    if (!databaseOpen()) return false;
    // The dialog lives on the stack for the modal run only, and its result is read before it is
    // destroyed.
    TfrmAddOrEditReaderInfor editor(parent, readerNumber);
    return editor.runModal();
}

bool TfrmAddOrEditReaderInfor::open(QWidget *parent, qint64 readerId, const QString &readerNumber)
{
    if (!databaseOpen()) return false;
    TfrmAddOrEditReaderInfor editor(parent, readerId, readerNumber);
    return editor.runModal();
}

// Returns whether any save succeeded, not whether the dialog was accepted: a save-and-continue
// followed by cancel still returns true.
bool TfrmAddOrEditReaderInfor::runModal()
{
    if (m_loadFailed)
        return false;   // the reason was shown
    exec();
    return m_savedAny;
}

Database &TfrmAddOrEditReaderInfor::db() const { return *G().db; }

void TfrmAddOrEditReaderInfor::buildUi()
{
    m_group = new QGroupBox(QStringLiteral("读者基本信息(注：蓝色编辑框为必填项目)"), this);
    m_group->setObjectName(QStringLiteral("RzGroupBox1"));

    R_NO = makeEdit(m_group, "R_NO", 50);
    R_Name = makeEdit(m_group, "R_Name", 50);
    R_sex = new QComboBox(m_group);
    R_sex->setObjectName(QStringLiteral("R_sex"));
    R_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    R_Type = new QComboBox(m_group);
    R_Type->setObjectName(QStringLiteral("R_Type"));
    R_Type->setEditable(true);
    R_Type->setInsertPolicy(QComboBox::NoInsert);
    R_Type->lineEdit()->setMaxLength(50);
    R_Part = new QComboBox(m_group);
    R_Part->setObjectName(QStringLiteral("R_Part"));
    R_Part->setEditable(true);
    R_Part->setInsertPolicy(QComboBox::NoInsert);
    R_Part->lineEdit()->setMaxLength(50);
    R_foregift = makeEdit(m_group, "R_foregift", 16);
    // Accepts up to twelve digits with an optional point and at most two decimals: 1234.5 and 0.50
    // pass, 1.234 does not.
    R_foregift->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,2})?")), R_foregift));
    R_foregift->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    R_BirthDay = makeDate(m_group, "R_BirthDay");
    R_CreateDay = makeDate(m_group, "R_CreateDay");
    // The limit comes from the type's terms in applyTypeTerms and is never typed.
    R_LimitFlag = makeEdit(m_group, "R_LimitFlag", 50);
    R_LimitFlag->setReadOnly(true);
    R_LimitFlag->setStyleSheet(QStringLiteral("background-color: #efefef;"));
    R_LimitFlag->setToolTip(QStringLiteral("由读者类型决定"));
    R_EndDay = makeDate(m_group, "R_EndDay");
    R_Tel = makeEdit(m_group, "R_Tel", 50);
    R_Email = makeEdit(m_group, "R_Email", 255);
    R_adr = makeEdit(m_group, "R_adr", 255);
    R_Memo = new QPlainTextEdit(m_group);
    R_Memo->setObjectName(QStringLiteral("R_Memo"));
    R_Memo->setTabChangesFocus(true);
    R_Memo->setMinimumHeight(64);

    // Required fields are drawn blue, as the group caption says.
    R_NO->setStyleSheet(kRequiredStyle);
    R_Name->setStyleSheet(kRequiredStyle);
    R_Type->lineEdit()->setStyleSheet(kRequiredStyle);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Places a caption and its field in column pair c: captions go in columns 0 and 2, fields in 1
    // and 3, which are the stretching columns set below.
    auto pair = [&](int r, int c, const QString &caption, QWidget *w) {
        grid->addWidget(fieldLabel(m_group, caption), r, c * 2);
        grid->addWidget(w, r, c * 2 + 1);
    };
    pair(row, 0, QStringLiteral("读者编号："), R_NO);
    pair(row++, 1, QStringLiteral("读者姓名："), R_Name);
    pair(row, 0, QStringLiteral("读者性别："), R_sex);
    pair(row++, 1, QStringLiteral("读者类型："), R_Type);
    pair(row, 0, QStringLiteral("单位部门："), R_Part);
    pair(row++, 1, QStringLiteral("押金(元)："), R_foregift);
    pair(row, 0, QStringLiteral("出生日期："), R_BirthDay);
    pair(row++, 1, QStringLiteral("办证日期："), R_CreateDay);
    pair(row, 0, QStringLiteral("有效期限制："), R_LimitFlag);
    pair(row++, 1, QStringLiteral("截止日期："), R_EndDay);
    pair(row, 0, QStringLiteral("联系电话："), R_Tel);
    pair(row++, 1, QStringLiteral("电子邮箱："), R_Email);
    grid->addWidget(fieldLabel(m_group, QStringLiteral("联系地址：")), row, 0);
    // Address and memo span columns 1 to 3, the full width of both field columns.
    grid->addWidget(R_adr, row++, 1, 1, 3);
    auto *memoLabel = fieldLabel(m_group, QStringLiteral("备注信息："));
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(memoLabel, row, 0);
    grid->addWidget(R_Memo, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 150);
    grid->setColumnMinimumWidth(3, 150);

    // The photo with its three commands.
    Pic = new PictureBox(m_group);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFixedSize(124, 154);
    Pic->setFrameShape(QFrame::StyledPanel);
    Pic->setStyleSheet(QStringLiteral("background-color: white;"));
    pic_add = makeButton(m_group, "pic_add", QStringLiteral("选择照片"));
    pic_del = makeButton(m_group, "pic_del", QStringLiteral("清除照片"));
    takephoto = makeButton(m_group, "takephoto", QStringLiteral("视频拍照"));
    auto *photoBox = new QVBoxLayout;
    photoBox->setSpacing(6);
    auto *photoLabel = new QLabel(QStringLiteral("照片"), m_group);
    photoLabel->setAlignment(Qt::AlignCenter);
    photoBox->addWidget(photoLabel);
    photoBox->addWidget(Pic, 0, Qt::AlignHCenter);
    photoBox->addWidget(pic_add);
    photoBox->addWidget(pic_del);
    photoBox->addWidget(takephoto);
    photoBox->addStretch(1);

    auto *groupLayout = new QHBoxLayout(m_group);
    groupLayout->setContentsMargins(12, 14, 12, 12);
    groupLayout->setSpacing(16);
    groupLayout->addLayout(grid, 1);
    groupLayout->addLayout(photoBox);

    // Commands.
    WriteCard = makeButton(this, "WriteCard", QStringLiteral("写卡(&R)"));   // no action
    RzBitBtn1 = makeButton(this, "RzBitBtn1", QStringLiteral("读卡(&R)"));
    RzBitBtn1->hide();
    SaveAndContinu = makeButton(this, "SaveAndContinu", QStringLiteral("保存继续(&A)"));
    SaveAndClose = makeButton(this, "SaveAndClose", QStringLiteral("保存退出(&S)"));
    CancelAndClose = makeButton(this, "CancelAndClose", QStringLiteral("取消退出(&Q)"));
    for (QPushButton *b : {WriteCard, RzBitBtn1, SaveAndContinu, SaveAndClose, CancelAndClose})
        b->setMinimumWidth(104);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(WriteCard);
    buttons->addWidget(RzBitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(SaveAndContinu);
    buttons->addWidget(SaveAndClose);
    buttons->addWidget(CancelAndClose);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);
    root->addWidget(m_group, 1);
    root->addLayout(buttons);

    connect(pic_add, &QPushButton::clicked, this, &TfrmAddOrEditReaderInfor::pic_addClick);
    connect(pic_del, &QPushButton::clicked, this, &TfrmAddOrEditReaderInfor::pic_delClick);
    connect(takephoto, &QPushButton::clicked, this, &TfrmAddOrEditReaderInfor::takephotoClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmAddOrEditReaderInfor::RzBitBtn1Click);
    connect(SaveAndContinu, &QPushButton::clicked, this, &TfrmAddOrEditReaderInfor::SaveAndContinuClick);
    connect(SaveAndClose, &QPushButton::clicked, this, &TfrmAddOrEditReaderInfor::SaveAndCloseClick);
    connect(CancelAndClose, &QPushButton::clicked, this, &TfrmAddOrEditReaderInfor::CancelAndCloseClick);
    // activated fires only when the user picks from the list, not on setEditText from code, so
    // loading or refilling never opens the list editor.
    connect(R_Part, &QComboBox::activated, this, &TfrmAddOrEditReaderInfor::R_PartChange);
    // Picking a type from the list gives its terms at once, as leaving the field does.
    connect(R_Type, &QComboBox::activated, this, [this](int) { R_TypeExit(); });

    // Leaving a field is watched here (editingFinished would fire twice).
    R_NO->installEventFilter(this);
    // Focus can leave through the combo's line edit as well as through the combo itself, so both
    // are watched; R_TypeExit ignores the repeat once the terms match the text.
    R_Type->installEventFilter(this);
    R_Type->lineEdit()->installEventFilter(this);
    R_CreateDay->installEventFilter(this);

    // Tab order follows the grid row by row and then the save and cancel commands; the two card
    // buttons are left out.
    const QList<QWidget *> order = {R_NO, R_Name, R_sex, R_Type, R_Part, R_foregift, R_BirthDay, R_CreateDay,
                                    R_LimitFlag, R_EndDay, R_Tel, R_Email, R_adr, R_Memo, SaveAndContinu,
                                    SaveAndClose, CancelAndClose};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    resize(760, 470);
}

// Only FocusOut is acted on, and the event still goes on to the base class, so the widgets' own
// focus handling is unchanged.
bool TfrmAddOrEditReaderInfor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == R_NO)
            R_NOExit();
        else if (watched == R_Type || (R_Type && watched == R_Type->lineEdit()))
            R_TypeExit();
        else if (watched == R_CreateDay)
            R_CreateDayExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddOrEditReaderInfor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_shownOnce = true;
}

// Refills the type list from ReaderRecords and the department list through TBast, keeping the text
// each box showed; the signal blockers keep the refill from reaching the handlers.
void TfrmAddOrEditReaderInfor::fillLists()
{
    TBast bast;
    bast.setAdoConnection(&db());
    const QString typeText = R_Type->currentText();
    {
        const QSignalBlocker quiet(R_Type);
        R_Type->clear();
        R_Type->addItems(records().typeNames());
        // No item is selected, so the restored text stays as typed even when it is not in the new
        // list.
        R_Type->setCurrentIndex(-1);
        R_Type->setEditText(typeText);
    }
    const QString partText = R_Part->currentText();
    {
        const QSignalBlocker quiet(R_Part);
        bast.FillChoiceList(R_Part, QStringLiteral("单位部门"), QStringLiteral("名称"));
        R_Part->setCurrentIndex(-1);
        R_Part->setEditText(partText);
    }
}

// A missing connection, any DbError or a reader that cannot be found sets m_loadFailed, and then
// runModal and save both give up.
void TfrmAddOrEditReaderInfor::FormShow()
{
    if (!G().db || !G().db->isOpen()) {
        m_loadFailed = true;
        return;
    }
    try {
        ReaderRecords::ensureNumberIndex(db());
        fillLists();
        const ReaderRecords records = this->records();
        if (m_addMode) {
            startNewReader();
        } else if (!loadReader(m_requestedId > 0 ? records.loadById(m_requestedId) : records.load(m_requestedNumber))) {
            m_loadFailed = true;
            MessageSink::current().notify(QStringLiteral("没有找到读者编号为[") + m_requestedNumber +
                                              QStringLiteral("]的读者信息！"),
                                          MsgKind::Warn);
        }
    } catch (const DbError &e) {
        m_loadFailed = true;
        MessageSink::current().notify(e.message(), MsgKind::Error);
    }
}

// Resets every field to its empty state; sex falls back to the first item.
void TfrmAddOrEditReaderInfor::clearFields()
{
    for (QLineEdit *e : {R_NO, R_Name, R_foregift, R_LimitFlag, R_Tel, R_Email, R_adr})
        e->clear();
    R_sex->setCurrentIndex(0);
    R_Type->setCurrentIndex(-1);
    R_Type->clearEditText();
    R_Part->setCurrentIndex(-1);
    R_Part->clearEditText();
    setDateField(R_BirthDay, QDate());
    setDateField(R_CreateDay, QDate());
    setDateField(R_EndDay, QDate());
    R_Memo->clear();
    Pic->clearPicture();
}

// m_record gets id 0 and normal status, and collect carries both into the saved record.
// m_termsType is cleared so the first type entered fetches its terms, and m_termsDate is today so
// an unchanged issue date does not.
void TfrmAddOrEditReaderInfor::startNewReader()
{
    clearFields();
    m_record = ReaderRecord();
    m_record.status = ReaderStatus::normal();
    m_loadedNumber.clear();
    m_termsType.clear();
    m_termsDate = clock_.today();
    const TSysParameter &p = G().SysParam;
    // offeredNumber gets the auto-numbering switch and the number length. Focus then goes to the
    // name when the number is generated, or to the number when it must be typed.
    R_NO->setText(records().offeredNumber(p.AutoCreateReaderNum, p.R_Length));
    setDateField(R_CreateDay, clock_.today());
    if (p.AutoCreateReaderNum)
        R_Name->setFocus();
    else
        R_NO->setFocus();
}

// Records the loaded number, type and issue date, so that passing through the type and issue-date
// fields without changing them keeps the stored deposit, limit and end date instead of recomputing
// them.
bool TfrmAddOrEditReaderInfor::loadReader(const std::optional<ReaderRecord> &r)
{
    if (!r)
        return false;
    m_record = *r;
    m_loadedNumber = r->number;
    m_termsType = r->type.trimmed();
    m_termsDate = r->createDay;
    R_NO->setText(r->number);
    R_Name->setText(r->name);
    R_sex->setCurrentIndex(r->sex == QStringLiteral("女") ? 1 : 0);
    // findText gives -1 for a type no longer in the list; setEditText then still shows the stored
    // text, untrimmed.
    const int typeIndex = R_Type->findText(r->type.trimmed());
    R_Type->setCurrentIndex(typeIndex);
    R_Type->setEditText(r->type);
    R_Part->setCurrentIndex(-1);
    R_Part->setEditText(r->department);
    R_foregift->setText(r->deposit.toPlain());
    setDateField(R_BirthDay, r->birthDay);
    setDateField(R_CreateDay, r->createDay);
    R_LimitFlag->setText(r->limitFlag);
    setDateField(R_EndDay, r->endDay);
    R_Tel->setText(r->tel);
    R_Email->setText(r->email);
    R_adr->setText(r->address);
    R_Memo->setPlainText(r->memo);
    // An empty photo is passed as a null QVariant, and the box is cleared when loading fails.
    if (!TBast::LoadJpegField(Pic, r->photo.isEmpty() ? QVariant() : QVariant(r->photo)))
        Pic->clearPicture();
    R_NO->setFocus();
    return true;
}

// Starts from m_record, so fields the screen does not show, such as the id and status, go into the
// save unchanged.
ReaderRecord TfrmAddOrEditReaderInfor::collect() const
{
    ReaderRecord r = m_record;
    r.number = R_NO->text();
    r.name = R_Name->text();
    r.sex = R_sex->currentText();
    r.type = R_Type->currentText();
    r.department = R_Part->currentText();
    bool ok = false;
    // A deposit that does not parse becomes a default Money rather than stopping the collection.
    const Money deposit = Money::parseTyped(R_foregift->text().trimmed(), &ok);
    r.deposit = ok ? deposit : Money();
    r.birthDay = dateOf(R_BirthDay);
    r.createDay = dateOf(R_CreateDay);
    r.limitFlag = R_LimitFlag->text();
    r.endDay = dateOf(R_EndDay);
    r.tel = R_Tel->text();
    r.email = R_Email->text();
    r.address = R_adr->text();
    r.memo = R_Memo->toPlainText();
    r.photo = Pic->jpegBytes();
    return r;
}

QByteArray TfrmAddOrEditReaderInfor::photoBytes() const { return Pic->jpegBytes(); }

void TfrmAddOrEditReaderInfor::setPhotoFromImage(const QImage &image)
{
    Pic->setImage(image);
}

void TfrmAddOrEditReaderInfor::R_NOExit()
{
    // Only a new reader with automatic numbering gets a number back when it was emptied.
    if (m_inNumberExit || m_record.id != 0 || !G().SysParam.AutoCreateReaderNum || !R_NO->text().trimmed().isEmpty())
        return;
    // While the next number is fetched and written, m_inNumberExit keeps a nested call from
    // running this again.
    m_inNumberExit = true;
    R_NO->setText(records().nextNumber(G().SysParam.R_Length));
    m_inNumberExit = false;
}

// Fetches the card terms for the typed type and issue date and writes the deposit, limit and end
// date. An unknown type resets the deposit to a default Money but still takes the limit and end
// date from the result.
void TfrmAddOrEditReaderInfor::applyTypeTerms()
{
    const QString type = R_Type->currentText().trimmed();
    if (type.isEmpty())
        return;
    try {
        const ReaderTypeTerms t = records().termsFor(type, dateOf(R_CreateDay));
        R_foregift->setText(t.found ? t.deposit.toPlain() : Money().toPlain());
        R_LimitFlag->setText(t.limitFlag);
        setDateField(R_EndDay, t.endDay);
        // The type and date are remembered only after a successful lookup, so a failed one is
        // retried on the next exit.
        m_termsType = type;
        m_termsDate = dateOf(R_CreateDay);
    } catch (const DbError &) {
        // The terms stay as they were; the save reports a broken connection.
    }
}

// Recomputes only when the type differs from the one the terms belong to: tabbing through a loaded
// type A keeps its terms, while changing it to type B fetches new ones.
void TfrmAddOrEditReaderInfor::R_TypeExit()
{
    if (R_Type->currentText().trimmed() == m_termsType)
        return;
    applyTypeTerms();
}

void TfrmAddOrEditReaderInfor::R_CreateDayExit()
{
    // An issue date left at today does not change the terms; any other date does.
    const QDate d = dateOf(R_CreateDay);
    // Example: the terms were fetched for today's issue date. Changing the date to the first of
    // last month differs from both today and m_termsDate, so the terms are fetched again. Setting
    // it back to today then returns here and keeps the terms of the earlier date.
    if ((d.isValid() && d == clock_.today()) || d == m_termsDate)
        return;
    applyTypeTerms();
}

// Picking the list item 编辑 opens the department list editor instead of taking that text as the
// department; afterwards the field is emptied so the item is never saved.
void TfrmAddOrEditReaderInfor::R_PartChange(int index)
{
    if (index < 0 || R_Part->itemText(index) != QStringLiteral("编辑"))
        return;
    EditChoiceList(db(), R_Part, QStringLiteral("单位部门"), QStringLiteral("名称"), this);
    R_Part->setCurrentIndex(-1);
    R_Part->clearEditText();
}

void TfrmAddOrEditReaderInfor::pic_addClick()
{
    const QString file = Desktop::current().openFileName(this, QStringLiteral("选择照片"), QString(),
                                                         QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp)"));
    // A cancelled file dialog gives an empty name and leaves the photo as it is.
    if (file.isEmpty())
        return;
    TBast::LoadScaledImage(Pic, file, 125, 100);
}

void TfrmAddOrEditReaderInfor::pic_delClick()
{
    // Clearing an empty photo only warns.
    if (!Pic->hasPicture()) {
        MessageSink::current().notify(QStringLiteral("当前照片已经为已经为空！"), MsgKind::Warn);
        return;
    }
    Pic->clearPicture();
}

void TfrmAddOrEditReaderInfor::takephotoClick()
{
    const std::optional<QByteArray> still =
        TfrmTakePhotoFromVideo::takePhoto(this, QStringLiteral("frmAddOrEditReaderInfor"));
    // A cancelled capture or an empty still keeps the current photo.
    if (still && !still->isEmpty())
        Pic->setJpeg(*still);
}

// Runs from the hidden card button; a number read from the card replaces the typed number without
// running R_NOExit.
void TfrmAddOrEditReaderInfor::RzBitBtn1Click()
{
    const std::optional<QString> number = RecordHelpers::ReadCardNumber();
    if (number)
        R_NO->setText(*number);
    else
        MessageSink::current().notify(QStringLiteral("读卡失败！"), MsgKind::Error);
}

// Moves focus to the field ReaderRecords::save named as failing; None leaves focus where it is.
void TfrmAddOrEditReaderInfor::focusField(ReaderRecords::Field field)
{
    using F = ReaderRecords::Field;
    switch (field) {
    case F::Number:
        R_NO->setFocus();
        // The whole number is selected so that typing replaces the rejected number.
        R_NO->selectAll();
        break;
    case F::Name: R_Name->setFocus(); break;
    case F::Type: R_Type->setFocus(); break;
    case F::BirthDay: R_BirthDay->setFocus(); break;
    case F::CreateDay: R_CreateDay->setFocus(); break;
    case F::EndDay: R_EndDay->setFocus(); break;
    case F::Deposit: R_foregift->setFocus(); break;
    case F::Photo: pic_add->setFocus(); break;
    case F::None: break;
    }
}

// ReaderRecords::save gets the number the reader was loaded or last saved under (empty for a new
// reader) and names a field when it refuses. On success the loaded number becomes the saved one,
// so a later save on the same screen is compared with it.
bool TfrmAddOrEditReaderInfor::save()
{
    // When nothing was loaded there is nothing to save.
    if (m_loadFailed)
        return false;
    ReaderRecord r = collect();
    ReaderRecords::Field focus = ReaderRecords::Field::None;
    if (!records().save(r, m_loadedNumber, &focus)) {
        focusField(focus);
        return false;
    }
    m_record = r;
    m_loadedNumber = r.number;
    m_lastSaved = r.number;
    m_savedAny = true;
    // The screen shows the number and department of r as they stand after save returns.
    R_NO->setText(r.number);
    R_Part->setEditText(r.department);
    return true;
}

void TfrmAddOrEditReaderInfor::SaveAndCloseClick()
{
    if (save())
        accept();
}

// A successful save clears the screen for the next reader. A DbError while starting it is
// reported, but the save already stands and the dialog stays open.
void TfrmAddOrEditReaderInfor::SaveAndContinuClick()
{
    if (!save())
        return;
    try {
        startNewReader();
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
    }
}

// Closes without saving; runModal still returns true if an earlier save-and-continue succeeded.
void TfrmAddOrEditReaderInfor::CancelAndCloseClick() { reject(); }
