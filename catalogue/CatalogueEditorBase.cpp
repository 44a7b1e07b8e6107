/*
 * Base of the book and periodical record editors: it builds the shared parts (picture column with
 * a floating enlarged view, online lookup strip, entry settings, command row) and runs the
 * keyboard flow over the typed fields. FormShow loads the pick lists and either a blank record or
 * the stored one, inside guarded so a DbError is shown and marks loading failed; openEditor runs
 * the dialog only when loading did not fail and reports whether anything was saved. setFieldChain
 * names the fields in order; the event filter then moves Enter to the next usable field and calls
 * fieldLeft when a field is left for another control of the screen. Saving goes through save, then
 * accept or startNewRecord, and noteSaved records the numbers written.
 */
#include "CatalogueEditorBase.h"

#include "CatalogueRules.h"
#include "Clock.h"
#include "CurrentClock.h"
#include "Database.h"
#include "DateFormats.h"
#include "Desktop.h"
#include "EditorLookup.h"
#include "Globals.h"
#include "MessageSink.h"
#include "MoneyEdit.h"
#include "PictureBox.h"
#include "QueryBuilder.h"
#include "TBast.h"
#include "TfrmTakePhotoFromVideo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Marks the fields the operator must fill, matching the note "蓝色编辑框为必填项目" in the command row.
const QString kRequiredStyle = QStringLiteral("QLineEdit { background-color: #87ceeb; }");   // sky blue
// This is also the date edit's minimum, so the special value text shows it as a blank; dateOf
// turns it back into an invalid QDate.
const QDate kEmptyDate(1899, 12, 31);   // shown blank: a date edit has no empty state

// One opener shared by every editor, set through setNumberRulesOpener; while it is unset,
// SpeedButton1Click does nothing.
CatalogueEditorBase::NumberRulesOpener &rulesOpener()
{
    static CatalogueEditorBase::NumberRulesOpener f;
    return f;
}

} // namespace

void CatalogueEditorBase::setNumberRulesOpener(NumberRulesOpener f) { rulesOpener() = std::move(f); }

// ID 0 puts the editor in add mode. The choosers start bound to the selection screens and the
// video still capture, and are held as members so they can be replaced.
CatalogueEditorBase::CatalogueEditorBase(QWidget *parent, qint64 id, const QString &callerName, const CatalogueKind &kind)
    : QDialog(parent), addMode_(id == 0), callerName_(callerName), id_(id), kind_(kind)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    classChooser_ = [](QWidget *p, const QString &caller) { return TfrmSelectClassification::choose(p, caller); };
    publisherChooser_ = [](QWidget *p, const QString &caller) { return TfrmBookconcernSet::choose(p, caller); };
    photoTaker_ = [](QWidget *p, const QString &caller) { return TfrmTakePhotoFromVideo::takePhoto(p, caller); };
}

// Dereferences the global connection without a check; databaseOpen is the check that warns when it
// is missing or closed.
Database &CatalogueEditorBase::db() const { return *G().db; }

// One clock and one message sink, created on first use, serve all editors.
CurrentClock &CatalogueEditorBase::editorClock()
{
    static CurrentClock c;
    return c;
}

CurrentMessageSink &CatalogueEditorBase::editorSink()
{
    static CurrentMessageSink s;
    return s;
}

CatalogueRecords CatalogueEditorBase::records() const
{
    return CatalogueRecords(db(), editorClock(), editorSink(), kind_);
}

// The column name is read as UTF-8 because the table's column names are Chinese.
int CatalogueEditorBase::columnWidth(const char *column) const
{
    return CatalogueRules::textWidth(kind_.table, QString::fromUtf8(column));
}

bool CatalogueEditorBase::databaseOpen()
{
    if (G().db && G().db->isOpen()) return true;
    MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
    return false;
}

bool CatalogueEditorBase::openEditor(CatalogueEditorBase &editor)
{
    if (editor.loadFailed()) return false;   // the reason was shown
    editor.exec();
    return editor.savedAny();
}

bool CatalogueEditorBase::autoNumbers() const
{
    // The kind is compared by address: only the books singleton reads the book setting, and every
    // other kind reads the periodical one.
    return &kind_ == &CatalogueKind::books() ? G().SysParam.AutoCreateBookNum : G().SysParam.AutoCreateMagazineNum;
}

QString CatalogueEditorBase::nextNumber() const
{
    // Book and periodical numbers are padded to their own widths from the system parameters.
    return records().nextNumber(&kind_ == &CatalogueKind::books() ? G().SysParam.B_Length : G().SysParam.M_Length);
}

void CatalogueEditorBase::offerNumberIfEmpty()
{
    // A number the operator already typed is never replaced here, and in edit mode the stored
    // number stays.
    if (!addMode_ || !autoNumbers() || !numberEdit_->text().trimmed().isEmpty()) return;
    numberEdit_->setText(nextNumber());
}

void CatalogueEditorBase::numberRulesClosed()
{
    // After the numbering rules close, an adding editor takes the number the new rules give,
    // replacing any number already in the box.
    if (!addMode_) return;
    numberEdit_->setText(nextNumber());
}

bool CatalogueEditorBase::guarded(const std::function<void()> &f) const
{
    // Only DbError is caught and shown; any other exception passes to the caller.
    try {
        f();
        return true;
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return false;
    }
}

bool CatalogueEditorBase::askRecall(const QString &what) const
{
    return MessageSink::current().ask(
        QStringLiteral("从库中检索到拥有%1的%2资料，是否调用其相关信息？").arg(what, kind_.noun), AskKind::YesNo);
}

void CatalogueEditorBase::focusOn(QWidget *w)
{
    if (!w) return;
    // The page is the last tab that contains the widget; the text of a line edit is selected so
    // typing replaces it.
    int page = 0;   // a control outside the pages shows the first one
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->widget(i)->isAncestorOf(w)) page = i;
    PageControl->setCurrentIndex(page);
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
}

void CatalogueEditorBase::noteSaved(const QStringList &numbers, const QString &unit)
{
    lastSaved_ = numbers;
    savedAny_ = true;
    // The list must hold at least one number. Example: {"B0001"} shows "已保存：B0001"; B0001, B0002,
    // B0003 with unit "本" show "已保存3本：B0001～B0003".
    SaveInfor->setText(numbers.size() == 1
                           ? QStringLiteral("已保存：%1").arg(numbers.first())
                           : QStringLiteral("已保存%1%2：%3～%4").arg(numbers.size()).arg(unit, numbers.first(), numbers.last()));
}

void CatalogueEditorBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (focusedOnce_) return;
    focusedOnce_ = true;
    // On first show only: an adding editor with automatic numbers already has its number, so
    // typing starts at the first typed field; otherwise at the number.
    if (addMode_ && autoNumbers()) firstTypedField()->setFocus();
    else numberEdit_->setFocus();
}

void CatalogueEditorBase::FormShow()
{
    // Without an open database the load is marked failed without a message here.
    if (!G().db || !G().db->isOpen()) {
        loadFailed_ = true;
        return;
    }
    PageControl->setCurrentIndex(0);
    // A DbError from the lists or the record is shown by guarded and also marks the load failed,
    // so openEditor will not run the dialog.
    const bool done = guarded([this] {
        fillLists();
        if (addMode_) {
            startNewRecord();
        } else if (!loadRecord(id_)) {
            loadFailed_ = true;
            MessageSink::current().notify(kind_.notFoundText(), MsgKind::Warn);
        }
    });
    if (!done) loadFailed_ = true;
}

void CatalogueEditorBase::SaveAndCloseClick()
{
    // The dialog stays open when the save is refused or fails.
    if (save()) accept();
}

void CatalogueEditorBase::SaveAndContinuClick()
{
    // Only an adding editor continues; after a successful save a blank record is started, and a
    // DbError there is shown but leaves the saved rows stored.
    if (!addMode_ || !save()) return;
    guarded([this] { startNewRecord(); });
}

QLineEdit *CatalogueEditorBase::makeEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A length of 0 or less keeps QLineEdit's default limit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setMinimumWidth(110);
    return e;
}

QComboBox *CatalogueEditorBase::makePickList(QWidget *parent, const char *name, const QString &table,
                                             const QString &column)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // NoInsert keeps typed text out of the list; the list itself is changed only through the 编辑
    // entry.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(50);
    box->setMinimumWidth(110);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pickLists_.append({box, table, column});
    // Choosing the item whose text is 编辑 opens the list editor for this box's table and column
    // instead of taking the item as a value.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        if (index >= 0 && box->itemText(index).trimmed() == QStringLiteral("编辑")) pickListEdit(box);
    });
    return box;
}

QDateEdit *CatalogueEditorBase::makeDate(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(DateFormats::Date);
    d->setCalendarPopup(true);
    // The range starts at the blank sentinel so it can be set; the special text is shown only at
    // the minimum.
    d->setDateRange(kEmptyDate, QDate(2999, 12, 31));
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kEmptyDate);
    d->setMinimumWidth(110);
    return d;
}

QPushButton *CatalogueEditorBase::makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The edit is moved into a box with a small button beside it; the button takes focus only by
// mouse, so Tab and Enter pass it by.
QWidget *CatalogueEditorBase::withButton(QWidget *parent, QLineEdit *edit, const char *buttonName, QPushButton **button)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    edit->setParent(box);
    h->addWidget(edit, 1);
    auto *b = makeButton(box, buttonName, QStringLiteral("…"));
    b->setFixedWidth(28);
    b->setFocusPolicy(Qt::ClickFocus);
    h->addWidget(b);
    *button = b;
    return box;
}

MoneyEdit *CatalogueEditorBase::makePrice(QWidget *parent, const char *name)
{
    auto *e = new MoneyEdit(QStringLiteral("元"), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(20);
    e->setMinimumWidth(110);
    return e;
}

void CatalogueEditorBase::showPrice(MoneyEdit *edit, const QString &text)
{
    bool ok = false;
    // A readable price is shown through the money edit's own formatting; unreadable text is kept
    // as typed so the save can refuse it and name the field.
    const Money m = Money::parseTyped(text.trimmed(), &ok);
    if (ok) edit->setValue(m);
    else edit->setText(text);
}

QString CatalogueEditorBase::pickText(const QComboBox *box)
{
    const QString t = box->currentText();
    // The 编辑 entry reads as no value.
    return t.trimmed() == QStringLiteral("编辑") ? QString() : t;
}

void CatalogueEditorBase::showPicks(std::initializer_list<std::pair<QComboBox *, QString>> values)
{
    for (auto [box, value] : values) {
        const QSignalBlocker quiet(box);
        // Signals are held and the index cleared first, so a value not in the list can be shown
        // and no activation runs.
        box->setCurrentIndex(-1);
        box->setEditText(value);
    }
}

QLabel *CatalogueEditorBase::fieldLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void CatalogueEditorBase::markRequired(QLineEdit *edit) { edit->setStyleSheet(kRequiredStyle); }

QWidget *CatalogueEditorBase::buildPictureColumn(QWidget *parent, QWidget *pageForBigView, const QString &bigCaption)
{
    auto *column = new QWidget(parent);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    // The filter on Pic lets a click on the small picture open the enlarged view.
    Pic = new PictureBox(column);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFixedSize(132, 165);
    Pic->setFrameShape(QFrame::StyledPanel);
    Pic->setStyleSheet(QStringLiteral("background-color: white;"));
    Pic->setToolTip(QStringLiteral("单击查看大图"));
    Pic->setCursor(Qt::PointingHandCursor);
    Pic->installEventFilter(this);
    pic_add = makeButton(column, "pic_add", QStringLiteral("选择图片"));
    takephoto = makeButton(column, "takephoto", QStringLiteral("视频拍照"));
    pic_del = makeButton(column, "pic_del", QStringLiteral("清除图片"));
    Pic_show = makeButton(column, "Pic_show", QStringLiteral("查看大图"));
    auto *caption = new QLabel(QStringLiteral("封面图片"), column);
    caption->setAlignment(Qt::AlignCenter);
    v->addWidget(caption);
    v->addWidget(Pic, 0, Qt::AlignHCenter);
    for (QPushButton *b : {pic_add, takephoto, pic_del, Pic_show}) {
        b->setFocusPolicy(Qt::ClickFocus);
        v->addWidget(b);
    }
    v->addStretch(1);
    connect(pic_add, &QPushButton::clicked, this, &CatalogueEditorBase::pic_addClick);
    connect(takephoto, &QPushButton::clicked, this, &CatalogueEditorBase::takephotoClick);
    connect(pic_del, &QPushButton::clicked, this, &CatalogueEditorBase::pic_delClick);
    connect(Pic_show, &QPushButton::clicked, this, &CatalogueEditorBase::Pic_showClick);

    // The enlarged picture floats over the page, centred, until closed.
    BigPicPanel = new QFrame(pageForBigView);
    BigPicPanel->setObjectName(QStringLiteral("BigPicPanel"));
    BigPicPanel->setFrameShape(QFrame::Box);
    BigPicPanel->setStyleSheet(QStringLiteral("QFrame#BigPicPanel { background-color: #f4f4f4; border: 1px solid #7a7a7a; }"));
    auto *bv = new QVBoxLayout(BigPicPanel);
    bv->setContentsMargins(8, 6, 8, 8);
    bv->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(bigCaption, BigPicPanel);
    title->setObjectName(QStringLiteral("BigPicCaption"));
    B_CloseBigPic = makeButton(BigPicPanel, "B_CloseBigPic", QStringLiteral("✕"));
    B_CloseBigPic->setFixedSize(26, 24);
    B_CloseBigPic->setToolTip(QStringLiteral("关闭大图 [Esc]"));
    top->addWidget(title, 1);
    top->addWidget(B_CloseBigPic);
    BigPic = new PictureBox(BigPicPanel);
    BigPic->setObjectName(QStringLiteral("BigPic"));
    BigPic->setFixedSize(240, 300);
    BigPic->setStyleSheet(QStringLiteral("background-color: white;"));
    bv->addLayout(top);
    bv->addWidget(BigPic);
    BigPicPanel->adjustSize();
    BigPicPanel->hide();
    connect(B_CloseBigPic, &QPushButton::clicked, this, &CatalogueEditorBase::B_CloseBigPicClick);
    return column;
}

QGroupBox *CatalogueEditorBase::buildLookupGroup(const QString &caption, bool books)
{
    LookupGroup = new QGroupBox(caption, this);
    LookupGroup->setObjectName(QStringLiteral("LookupGroup"));
    auto *h = new QHBoxLayout(LookupGroup);
    h->setContentsMargins(10, 6, 10, 8);
    h->setSpacing(10);
    // The lookup text allows 100 characters so a title can be typed when searching by name.
    isbninput = makeEdit(LookupGroup, "isbninput", 100);
    isbninput->setMinimumWidth(220);
    FindButton = makeButton(LookupGroup, books ? "FindButton" : "FindButton",
                            books ? QStringLiteral("从互联网检索图书信息  ") : QStringLiteral("开始从互联网检索图书信息  "));
    FindButton->setFocusPolicy(Qt::ClickFocus);
    // Only the books strip has the ISBN/title and Chinese/foreign choices; ISBN_Check staying null
    // marks a periodical strip in FindButtonClick.
    if (books) {
        ISBN_Check = new QRadioButton(QStringLiteral("输入ISBN"), LookupGroup);
        ISBN_Check->setObjectName(QStringLiteral("ISBN_Check"));
        Name_Check = new QRadioButton(QStringLiteral("输入书名"), LookupGroup);
        Name_Check->setObjectName(QStringLiteral("Name_Check"));
        ISBN_Check->setChecked(true);
        auto *kinds = new QWidget(LookupGroup);
        auto *kh = new QHBoxLayout(kinds);
        kh->setContentsMargins(0, 0, 0, 0);
        ChiFlag = new QRadioButton(QStringLiteral("中文图书"), kinds);
        ChiFlag->setObjectName(QStringLiteral("ChiFlag"));
        EngFlag = new QRadioButton(QStringLiteral("外文图书"), kinds);
        EngFlag->setObjectName(QStringLiteral("EngFlag"));
        ChiFlag->setChecked(true);
        kh->addWidget(ChiFlag);
        kh->addWidget(EngFlag);
        h->addWidget(isbninput, 1);
        h->addWidget(ISBN_Check);
        h->addWidget(Name_Check);
        h->addSpacing(12);
        h->addWidget(kinds);
        for (QRadioButton *r : {ISBN_Check, Name_Check, ChiFlag, EngFlag}) {
            r->setFocusPolicy(Qt::ClickFocus);
            // Choosing a search kind sends the focus back to the lookup text, ready for typing.
            connect(r, &QRadioButton::clicked, this, [this] {
                isbninput->setFocus();
                isbninput->selectAll();
            });
        }
    } else {
        h->addWidget(new QLabel(QStringLiteral("标准ISSN："), LookupGroup));
        h->addWidget(isbninput, 1);
    }
    h->addWidget(FindButton);
    // The lookup box takes focus only by click or F2, so Tab and Enter through the fields never
    // land in it; its Enter is handled by the event filter.
    isbninput->setFocusPolicy(Qt::ClickFocus);
    isbninput->installEventFilter(this);
    connect(FindButton, &QPushButton::clicked, this, &CatalogueEditorBase::FindButtonClick);
    return LookupGroup;
}

QWidget *CatalogueEditorBase::buildCommandRow()
{
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto *note = new QLabel(QStringLiteral("(注：蓝色编辑框为必填项目)"), row);
    note->setObjectName(QStringLiteral("RequiredNote"));
    note->setStyleSheet(QStringLiteral("color: #1f4e79;"));
    SaveAndContinu = makeButton(row, "SaveAndContinu", QStringLiteral("保存继续(&A)"));
    SaveAndClose = makeButton(row, "SaveAndClose", QStringLiteral("保存退出(&S)"));
    CancelAndClose = makeButton(row, "CancelAndClose", QStringLiteral("取消退出(&Q)"));
    h->addWidget(note);
    h->addStretch(1);
    for (QPushButton *b : {SaveAndContinu, SaveAndClose, CancelAndClose}) {
        // Enter in the fields never reaches these buttons, because the event filter and
        // keyPressEvent take it first.
        b->setAutoDefault(true);   // Enter on a focused command runs it
        b->setMinimumSize(112, 32);
        h->addWidget(b);
    }
    SaveInfor = new QLabel(row);
    SaveInfor->setObjectName(QStringLiteral("SaveInfor"));
    SaveInfor->setStyleSheet(QStringLiteral("color: #2e7d32;"));
    // The save message sits between the note and the stretch.
    h->insertWidget(1, SaveInfor);
    connect(SaveAndContinu, &QPushButton::clicked, this, &CatalogueEditorBase::SaveAndContinuClick);
    connect(SaveAndClose, &QPushButton::clicked, this, &CatalogueEditorBase::SaveAndCloseClick);
    connect(CancelAndClose, &QPushButton::clicked, this, &CatalogueEditorBase::CancelAndCloseClick);
    return row;
}

QGroupBox *CatalogueEditorBase::buildSettingsGroup(const QString &sameNumberCaption)
{
    SettingsGroup = new QGroupBox(QStringLiteral("图书录入参数设置"), this);
    SettingsGroup->setObjectName(QStringLiteral("SettingsGroup"));
    CopyPrior = makeButton(SettingsGroup, "CopyPrior", QStringLiteral("复制上本图书信息(&C)"));
    SpeedButton1 = makeButton(SettingsGroup, "SpeedButton1", QStringLiteral("设置图书编号规则(&N)"));
    CheckBox2 = new QCheckBox(QStringLiteral("存在同名图书时弹出提示"), SettingsGroup);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // Both prompts start switched on for each new editor.
    CheckBox2->setChecked(true);
    CheckBox3 = new QCheckBox(sameNumberCaption, SettingsGroup);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(true);
    auto *sg = new QGridLayout(SettingsGroup);
    sg->setContentsMargins(10, 4, 10, 6);
    sg->setHorizontalSpacing(10);
    sg->setVerticalSpacing(2);
    sg->addWidget(CopyPrior, 0, 0);
    sg->addWidget(SpeedButton1, 1, 0);
    sg->addWidget(CheckBox2, 0, 1);
    sg->addWidget(CheckBox3, 1, 1);
    connect(CopyPrior, &QPushButton::clicked, this, &CatalogueEditorBase::CopyPriorClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &CatalogueEditorBase::SpeedButton1Click);
    return SettingsGroup;
}

// SettingsGroup and PageControl must already exist; the plan group and settings share the row
// below the pages equally.
void CatalogueEditorBase::layOutScreen(QWidget *lookup, QGroupBox *planGroup, QWidget *commands)
{
    auto *groups = new QHBoxLayout;
    groups->setSpacing(10);
    groups->addWidget(planGroup, 1);
    groups->addWidget(SettingsGroup, 1);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(10, 8, 10, 10);
    root->setSpacing(8);
    root->addWidget(lookup);
    root->addWidget(PageControl, 1);
    root->addLayout(groups);
    root->addWidget(commands);
}

void CatalogueEditorBase::showEditMode(QGroupBox *planGroup, const QString &saveCaption)
{
    planGroup->hide();
    SettingsGroup->hide();
    SaveAndContinu->hide();
    SaveAndClose->setText(saveCaption);
    // The shrink stands for the height of the hidden settings row.
    resize(width(), height() - 68);   // the two setting groups are not there
}

void CatalogueEditorBase::setFieldChain(const QList<QWidget *> &fields)
{
    chain_ = fields;
    for (QWidget *w : fields) {
        w->installEventFilter(this);
        // Keys typed into an editable combo box go to its line edit, so that edit is filtered too.
        if (auto *box = qobject_cast<QComboBox *>(w); box && box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    }
    QList<QWidget *> order = fields;
    order << SaveAndContinu << SaveAndClose << CancelAndClose;
    // Tab follows the same order as Enter: the fields, then 保存继续, 保存退出 and 取消退出.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void CatalogueEditorBase::fillPickLists()
{
    TBast bast;
    bast.setAdoConnection(&db());
    for (const PickList &p : pickLists_) {
        // The text in the box is kept over the refill, so a loaded or typed value survives
        // reloading the list.
        const QString text = p.box->currentText();
        const QSignalBlocker quiet(p.box);
        bast.FillChoiceList(p.box, p.table, p.column);
        p.box->setCurrentIndex(-1);
        p.box->setEditText(text);
    }
}

void CatalogueEditorBase::pickListEdit(QComboBox *box)
{
    for (const PickList &p : pickLists_) {
        if (p.box != box) continue;
        // After the list is edited the box is cleared, so the 编辑 entry that opened it does not
        // stay as the value.
        EditChoiceList(db(), box, p.table, p.column, this);
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(-1);
        box->clearEditText();
        return;
    }
}

void CatalogueEditorBase::setDate(QDateEdit *edit, const QDate &date)
{
    // Invalid dates and dates before 1900 show blank. Example: an invalid date or 1899-12-30 sets
    // 1899-12-31, which dateOf reads back as invalid.
    edit->setDate(date.isValid() && date >= QDate(1900, 1, 1) ? date : kEmptyDate);
}

QDate CatalogueEditorBase::dateOf(const QDateEdit *edit)
{
    return edit->date() == kEmptyDate ? QDate() : edit->date();
}

QByteArray CatalogueEditorBase::pictureBytes() const { return Pic->jpegBytes(); }

void CatalogueEditorBase::setPicture(const QByteArray &jpeg)
{
    // Empty or unreadable bytes leave the box without a picture rather than with an old one.
    if (jpeg.isEmpty() || !Pic->setJpeg(jpeg)) Pic->clearPicture();
}

bool CatalogueEditorBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Pic && event->type() == QEvent::MouseButtonRelease) {
        Pic_showClick();
        return true;
    }
    // Enter in the lookup box starts the search when its button is enabled and is consumed either
    // way, so it never moves through the chain.
    if (watched == isbninput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (FindButton->isEnabled()) FindButtonClick();
            return true;
        }
    }
    // A combo box's own line edit stands for the combo box.
    QWidget *field = qobject_cast<QWidget *>(watched);
    // A combo box's line edit is not in the chain itself, so it is mapped to its combo box before
    // the chain is checked.
    if (field && !chain_.contains(field)) {
        if (auto *box = qobject_cast<QComboBox *>(field->parentWidget()); box && box->lineEdit() == field)
            field = box;
    }
    if (!field || !chain_.contains(field)) return QDialog::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter stays a line break in multi-line text, and Ctrl+Enter is left alone.
        if (enter && !qobject_cast<QPlainTextEdit *>(field) && !(key->modifiers() & Qt::ControlModifier)) {
            // With the drop-down open, Enter picks the item instead of moving on.
            if (auto *box = qobject_cast<QComboBox *>(field); box && box->view() && box->view()->isVisible())
                return QDialog::eventFilter(watched, event);
            // Enter moves to the next field that takes input; after the last, to the save command.
            const int at = chain_.indexOf(field);
            for (int i = at + 1; i < chain_.size(); ++i) {
                QWidget *next = chain_.at(i);
                auto *edit = qobject_cast<QLineEdit *>(next);
                // Disabled, hidden and read-only fields are skipped.
                if (!next->isEnabled() || !next->isVisibleTo(this) || (edit && edit->isReadOnly())) continue;
                next->setFocus(Qt::TabFocusReason);
                if (edit) edit->selectAll();
                return true;
            }
            // After the last field the focus goes to 保存继续 when it is shown (add mode), else to
            // 保存退出; the save itself still needs Enter on that button.
            QPushButton *save = SaveAndContinu && !SaveAndContinu->isHidden() ? SaveAndContinu : SaveAndClose;
            save->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only leaving for another control of this screen counts: not a message box or a
        // drop-down taking the focus, not the screen closing, not the way to 取消退出.
        QWidget *next = QApplication::focusWidget();
        const bool staysHere = next && next != CancelAndClose && isAncestorOf(next);
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && staysHere && !inLeave_) {
            // A combo box loses focus both through its line edit and itself; fieldLeft runs only
            // for the event on the combo box.
            if (auto *box = qobject_cast<QComboBox *>(field); box && watched != field)
                return QDialog::eventFilter(watched, event);   // handled once, on the combo box
            // fieldLeft may show a message box that moves the focus again; the flag stops that
            // second focus-out from re-entering it.
            inLeave_ = true;
            fieldLeft(field);
            inLeave_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CatalogueEditorBase::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape first closes the enlarged picture; only when it is not shown does it cancel the
        // editor.
        if (bigShown_)
            B_CloseBigPicClick();
        else
            CancelAndCloseClick();
        return;
    case Qt::Key_F2:
        isbninput->setFocus(Qt::ShortcutFocusReason);
        isbninput->selectAll();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter outside the fields (check boxes, counts) never saves by accident.
        if (!qobject_cast<QPushButton *>(focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void CatalogueEditorBase::pic_addClick()
{
    const QString file = Desktop::current().openFileName(this, QStringLiteral("选择图片"), QString(),
                                                         QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp)"));
    if (file.isEmpty()) return;
    const QString suffix = QFileInfo(file).suffix().toLower();
    // The suffix is checked again because a file name can be typed past the dialog's filter.
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") && suffix != QLatin1String("bmp")) {
        MessageSink::current().notify(QStringLiteral("图片格式无法识别！"), MsgKind::Warn);
        return;
    }
    TBast::LoadScaledImage(Pic, file, 300, 240);
}

void CatalogueEditorBase::takephotoClick()
{
    if (!photoTaker_) return;
    const std::optional<QByteArray> still = photoTaker_(this, callerName_);
    // A cancelled capture or empty bytes keep the current picture.
    if (still && !still->isEmpty()) Pic->setJpeg(*still);
}

void CatalogueEditorBase::pic_delClick()
{
    if (!Pic->hasPicture()) {
        MessageSink::current().notify(QStringLiteral("当前图片已经为已经为空！"), MsgKind::Warn);
        return;
    }
    Pic->clearPicture();
    // The enlarged view closes with the picture so it does not show a cleared image.
    if (bigShown_) B_CloseBigPicClick();
}

void CatalogueEditorBase::showBigPicture()
{
    BigPic->setImage(Pic->image());
    QWidget *page = BigPicPanel->parentWidget();
    BigPicPanel->adjustSize();
    // The panel is centred on its page and pinned to the top-left corner when the page is smaller
    // than the panel.
    BigPicPanel->move(qMax(0, (page->width() - BigPicPanel->width()) / 2),
                      qMax(0, (page->height() - BigPicPanel->height()) / 2));
    BigPicPanel->raise();
    BigPicPanel->show();
    bigShown_ = true;
}

void CatalogueEditorBase::Pic_showClick()
{
    if (!Pic->hasPicture()) return;
    showBigPicture();
}

void CatalogueEditorBase::B_CloseBigPicClick()
{
    BigPicPanel->hide();
    bigShown_ = false;
}

void CatalogueEditorBase::FindButtonClick()
{
    if (lookup_) {
        lookup_->start();
        return;
    }
    // ISBN_Check exists only in the books strip, so its presence chooses the book or the
    // periodical wording.
    MessageSink::current().notify(LookupGroup && ISBN_Check
                                      ? QStringLiteral("联网检索图书信息的功能暂未开放，请手工录入图书信息。")
                                      : QStringLiteral("联网检索期刊信息的功能暂未开放，请手工录入期刊信息。"),
                                  MsgKind::Infor);
}

void CatalogueEditorBase::SpeedButton1Click()
{
    if (!rulesOpener()) return;
    // When the rules screen closes, the callback lets an adding editor take a number made by the
    // new rules.
    rulesOpener()(this, callerName_, [this] { numberRulesClosed(); });
}

void CatalogueEditorBase::CancelAndCloseClick() { reject(); }
