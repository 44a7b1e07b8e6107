/*
 * An add-or-edit screen for periodical records, built on CatalogueEditorBase: with ID 0 it
 * catalogues new issues, otherwise it edits the issue with that ID. buildUi lays out the fields,
 * the multi-issue group and the settings group. startNewRecord or loadRecord fill the form, and
 * collect turns it back into a MagazineRecord that save hands, together with plan(), to a
 * MagazineRecords object built on each call. Leaving the ISSN or title field can recall an earlier
 * record, and the handled and last-recalled strings stop the same text from being offered twice.
 * prior_ holds the last saved record for CopyPriorClick, and the online lookup fills the form
 * through applyLookupRecord.
 */
#include "TfrmAddOrEditMagazineInfor.h"

#include "CatalogueRules.h"
#include "EditorLookup.h"
#include "Clock.h"
#include "CurrentClock.h"
#include "MessageSink.h"
#include "MoneyEdit.h"
#include "PictureBox.h"
#include "TBast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The name this screen gives itself to the base editor and to the class and publisher choosers.
const QString kCaller = QStringLiteral("frmAddOrEditMagazineInfor");

// Builds a disabled spin box that holds values in [low, high] but briefly accepts one step beyond
// either end. For example, with low 1 and high 99 the range is 0..100, and a typed 100 is set back
// to 99.
QSpinBox *makeSpin(QWidget *parent, const char *name, int low, int high, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low - 1, high + 1);   // one step beyond either end may be typed, and is pulled back
    s->setValue(value);
    // With keyboard tracking off, valueChanged fires only when an entry is committed, so the clamp
    // below never acts on a half-typed number.
    s->setKeyboardTracking(false);
    s->setEnabled(false);
    s->setToolTip(QStringLiteral("输入数值的范围限制在2～99之间"));
    // Setting the clamped value emits valueChanged again, but that value is in range, so the
    // handler stops there.
    QObject::connect(s, &QSpinBox::valueChanged, s, [s, low, high](int v) {
        if (v < low) s->setValue(low);
        else if (v > high) s->setValue(high);
    });
    return s;
}

} // namespace

// buildUi must run before showEditMode and before the lookup is created, because both use widgets
// it creates (IssueGroup and Magazine_ISBN).
TfrmAddOrEditMagazineInfor::TfrmAddOrEditMagazineInfor(QWidget *parent, qint64 id)
    : CatalogueEditorBase(parent, id, kCaller, CatalogueKind::magazines())
{
    setObjectName(QStringLiteral("frmAddOrEditMagazineInfor"));
    setWindowTitle(addMode_ ? QStringLiteral("添加期刊信息") : QStringLiteral("修改当前选中的期刊信息"));
    buildUi();
    if (!addMode_) showEditMode(IssueGroup, QStringLiteral("保存退出"));
    lookup_ = new EditorLookup(this, EditorLookup::MagazineSide{
        [this] { return Magazine_ISBN->text(); },
        [this](const MagazineLookupRecord &r) { applyLookupRecord(r); }});
    FormShow();
}

// Returns false without showing anything when the database is not open; otherwise it returns
// openEditor's result for a stack-local editor.
bool TfrmAddOrEditMagazineInfor::open(QWidget *parent, qint64 id)
{
    if (!databaseOpen()) return false;
    TfrmAddOrEditMagazineInfor editor(parent, id);
    return openEditor(editor);
}

// Each call builds a fresh MagazineRecords from the editor's database, clock and message sink, so
// no rule state lasts between calls here.
MagazineRecords TfrmAddOrEditMagazineInfor::rules() const { return MagazineRecords(db(), editorClock(), editorSink()); }

void TfrmAddOrEditMagazineInfor::buildUi()
{
    auto *lookup = buildLookupGroup(QStringLiteral("输入标准ISSN号通过互联网检索期刊信息并自动为期刊编目[F2]"), false);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("BasePage"));
    PageControl->addTab(page, QStringLiteral("期刊基本信息"));

    Magazine_NO = makeEdit(page, "Magazine_NO", columnWidth("期刊编号"));
    numberEdit_ = Magazine_NO;
    Magazine_Name = makeEdit(page, "Magazine_Name", columnWidth("期刊名称"));
    Magazine_ISBN = makeEdit(page, "Magazine_ISBN", columnWidth("标准ISBN"));
    Magazine_TypeNO = makeEdit(page, "Magazine_TypeNO", columnWidth("分类号"));
    QWidget *typeBox = withButton(page, Magazine_TypeNO, "Magazine_TypeNOButton", &Magazine_TypeNOButton);
    Magazine_TypeNOButton->setToolTip(QStringLiteral("选择书籍类别"));
    Magazine_TypeName = makeEdit(page, "Magazine_TypeName", columnWidth("分类名"));
    Magazine_PubIndex = makeEdit(page, "Magazine_PubIndex", columnWidth("刊次"));
    Magazine_IniPubIndex = makeEdit(page, "Magazine_IniPubIndex", columnWidth("总刊次"));
    Magazine_Editor = makeEdit(page, "Magazine_Editor", columnWidth("主编信息"));
    Magazine_Price = makePrice(page, "Magazine_Price");
    Magazine_Public = makeEdit(page, "Magazine_Public", columnWidth("出版社"));
    QWidget *publicBox = withButton(page, Magazine_Public, "Magazine_PublicButton", &Magazine_PublicButton);
    Magazine_PublicButton->setToolTip(QStringLiteral("选择出版社"));
    Magazine_City = makeEdit(page, "Magazine_City", columnWidth("出版地"));
    Magazine_PubDate = makeDate(page, "Magazine_PubDate");
    Magazine_PubType = makePickList(page, "Magazine_PubType", QStringLiteral("刊期类别"), QStringLiteral("刊期类别"));
    Magazine_s = makePickList(page, "Magazine_s", QStringLiteral("密级"), QStringLiteral("密级名称"));
    Magazine_Pos = makePickList(page, "Magazine_Pos", QStringLiteral("存放位置"), QStringLiteral("位置"));
    Magazine_InDate = makeDate(page, "Magazine_InDate");
    Magazine_pagecount = makeEdit(page, "Magazine_pagecount", columnWidth("页码"));
    Magazine_size = makeEdit(page, "Magazine_size", columnWidth("开本"));
    Magazine_language = makeEdit(page, "Magazine_language", columnWidth("语种"));
    Magazine_accessory = makeEdit(page, "Magazine_accessory", columnWidth("配送物品"));
    Book_PrintType = makeEdit(page, "Book_PrintType", columnWidth("印刷版面"));
    Magazine_Memo = new QPlainTextEdit(page);
    Magazine_Memo->setObjectName(QStringLiteral("Magazine_Memo"));
    Magazine_Memo->setTabChangesFocus(true);
    Magazine_Memo->setMinimumHeight(60);
    markRequired(Magazine_NO);
    markRequired(Magazine_Name);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(9);
    // Each logical column takes two grid columns: the label goes at col*2 and the field at
    // col*2+1, spanning span*2-1 columns. For example, the title at col 1 with span 2 has its
    // label in column 2 and its field across columns 3 to 5.
    auto put = [&](int row, int col, const QString &caption, QWidget *w, int span = 1) {
        grid->addWidget(fieldLabel(page, caption), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
    };
    put(0, 0, QStringLiteral("期刊编号："), Magazine_NO);
    put(0, 1, QStringLiteral("期刊名称："), Magazine_Name, 2);
    put(1, 0, QStringLiteral("标准ISSN："), Magazine_ISBN);
    put(1, 1, QStringLiteral("刊期类别："), Magazine_PubType);
    put(1, 2, QStringLiteral("定　　价："), Magazine_Price);
    put(2, 0, QStringLiteral("刊　　次："), Magazine_PubIndex);
    put(2, 1, QStringLiteral("总 刊 次："), Magazine_IniPubIndex);
    put(2, 2, QStringLiteral("出版日期："), Magazine_PubDate);
    put(3, 0, QStringLiteral("分 类 号："), typeBox);
    put(3, 1, QStringLiteral("分 类 名："), Magazine_TypeName);
    put(3, 2, QStringLiteral("主编信息："), Magazine_Editor);
    put(4, 0, QStringLiteral("出 版 社："), publicBox);
    put(4, 1, QStringLiteral("出 版 地："), Magazine_City);
    put(4, 2, QStringLiteral("密　　级："), Magazine_s);
    put(5, 0, QStringLiteral("存放位置："), Magazine_Pos);
    put(5, 1, QStringLiteral("页　　码："), Magazine_pagecount);
    put(5, 2, QStringLiteral("开　　本："), Magazine_size);
    put(6, 0, QStringLiteral("语　　种："), Magazine_language);
    put(6, 1, QStringLiteral("配送物品："), Magazine_accessory);
    put(6, 2, QStringLiteral("印刷版面："), Book_PrintType);
    put(7, 0, QStringLiteral("入库时间："), Magazine_InDate);
    auto *memoLabel = fieldLabel(page, QStringLiteral("备注信息："));
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The memo spans grid columns 1 to 5, and the stretch on row 8 gives it any spare height.
    grid->addWidget(memoLabel, 8, 0);
    grid->addWidget(Magazine_Memo, 8, 1, 1, 5);
    grid->setRowStretch(8, 1);
    // Columns 1, 3 and 5 are the field columns, so only the fields widen when the screen grows.
    for (int c : {1, 3, 5}) grid->setColumnStretch(c, 1);

    QWidget *pictures = buildPictureColumn(page, page, QStringLiteral("期刊图片"));
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(10, 10, 10, 10);
    pageLayout->setSpacing(14);
    pageLayout->addLayout(grid, 1);
    pageLayout->addWidget(pictures);

    // 期刊多刊生成设置 and 图书录入参数设置, side by side.
    IssueGroup = new QGroupBox(QStringLiteral("期刊多刊生成设置"), this);
    IssueGroup->setObjectName(QStringLiteral("IssueGroup"));
    CheckMany = new QCheckBox(QStringLiteral("自动生成"), IssueGroup);
    CheckMany->setObjectName(QStringLiteral("CheckMany"));
    YearEdit = new QComboBox(IssueGroup);
    YearEdit->setObjectName(QStringLiteral("YearEdit"));
    YearEdit->setEnabled(false);
    // Each start value here matches the value CheckManyClick(false) resets that box to: first
    // issue 1, last issue 2, starting running issue 1.
    BNum = makeSpin(IssueGroup, "BNum", 1, 99, 1);
    ENum = makeSpin(IssueGroup, "ENum", 1, 99, 2);
    overall_index = makeSpin(IssueGroup, "overall_index", 0, 99999, 1);
    overall_index->setMinimumWidth(76);
    auto *ig = new QGridLayout(IssueGroup);
    ig->setContentsMargins(10, 4, 10, 6);
    ig->setHorizontalSpacing(4);
    ig->setVerticalSpacing(2);
    auto *issueRow = new QHBoxLayout;
    issueRow->setSpacing(4);
    issueRow->addWidget(CheckMany);
    issueRow->addSpacing(6);
    issueRow->addWidget(YearEdit);
    issueRow->addWidget(new QLabel(QStringLiteral("年 第"), IssueGroup));
    issueRow->addWidget(BNum);
    issueRow->addWidget(new QLabel(QStringLiteral("期 至 第"), IssueGroup));
    issueRow->addWidget(ENum);
    issueRow->addWidget(new QLabel(QStringLiteral("期"), IssueGroup));
    issueRow->addStretch(1);
    auto *runRow = new QHBoxLayout;
    runRow->setSpacing(4);
    // Indents the running-issue line by the check box's width, so it starts under the year
    // selector rather than under the check box.
    runRow->addSpacing(CheckMany->sizeHint().width() + 10);
    runRow->addWidget(new QLabel(QStringLiteral("起始总干次为"), IssueGroup));
    runRow->addWidget(overall_index);
    runRow->addWidget(new QLabel(QStringLiteral("期"), IssueGroup));
    runRow->addStretch(1);
    ig->addLayout(issueRow, 0, 0);
    ig->addLayout(runRow, 1, 0);
    // Toggling enables the year and issue controls; turning it off also resets them.
    connect(CheckMany, &QCheckBox::toggled, this, &TfrmAddOrEditMagazineInfor::CheckManyClick);

    buildSettingsGroup(QStringLiteral("存在相同ISSN时弹出提示"));
    layOutScreen(lookup, IssueGroup, buildCommandRow());

    connect(Magazine_TypeNOButton, &QPushButton::clicked, this, &TfrmAddOrEditMagazineInfor::Magazine_TypeNOButtonClick);
    connect(Magazine_PublicButton, &QPushButton::clicked, this, &TfrmAddOrEditMagazineInfor::Magazine_PublicButtonClick);

    setFieldChain({Magazine_NO, Magazine_Name, Magazine_ISBN, Magazine_PubType, Magazine_Price, Magazine_PubIndex,
                   Magazine_IniPubIndex, Magazine_PubDate, Magazine_TypeNO, Magazine_TypeName, Magazine_Editor,
                   Magazine_Public, Magazine_City, Magazine_s, Magazine_Pos, Magazine_pagecount, Magazine_size,
                   Magazine_language, Magazine_accessory, Book_PrintType, Magazine_InDate, Magazine_Memo});
    resize(960, 620);
}

QWidget *TfrmAddOrEditMagazineInfor::firstTypedField() const { return Magazine_Name; }

// The year list comes from TBast with ten entries and its first entry is selected.
// CheckManyClick(false) later looks up the current year by text; if that year is absent, findText
// gives -1 and the combo shows no selection.
void TfrmAddOrEditMagazineInfor::fillLists()
{
    fillPickLists();
    TBast bast;
    QStringList years;
    bast.FillYearList(years, 10);
    YearEdit->clear();
    YearEdit->addItems(years);
    YearEdit->setCurrentIndex(0);
}

// Fills every field except the number, print type and picture, which callers set themselves.
// withTitle false keeps the title already typed, which the title recall relies on.
void TfrmAddOrEditMagazineInfor::showRecord(const MagazineRecord &r, bool withTitle)
{
    if (withTitle) Magazine_Name->setText(r.title);
    Magazine_ISBN->setText(r.issn);
    issnPlain_ = r.issnPlain;
    Magazine_TypeNO->setText(r.classCode);
    Magazine_TypeName->setText(r.className);
    Magazine_PubIndex->setText(r.issue);
    Magazine_IniPubIndex->setText(r.runningIssue);
    Magazine_Editor->setText(r.editor);
    showPrice(Magazine_Price, r.priceText);
    Magazine_Public->setText(r.publisher);
    Magazine_City->setText(r.city);
    setDate(Magazine_PubDate, r.pubDate);
    showPicks({{Magazine_PubType, r.pubType}, {Magazine_s, r.secret}, {Magazine_Pos, r.position}});
    setDate(Magazine_InDate, r.inDate);
    Magazine_pagecount->setText(r.pages);
    Magazine_size->setText(r.size);
    Magazine_language->setText(r.language);
    Magazine_accessory->setText(r.accessory);
    Magazine_Memo->setPlainText(r.memo);
}

// setChecked(false) emits toggled only when the state actually changes, so CheckManyClick(false)
// is also called directly to reset the year and issue values every time.
void TfrmAddOrEditMagazineInfor::startNewRecord()
{
    MagazineRecord blank;
    blank.priceText = Money().toPlain();
    Magazine_NO->clear();
    showRecord(blank);
    Book_PrintType->clear();
    setPicture({});
    loaded_ = MagazineRecord();
    issnHandled_.clear();
    titleHandled_.clear();
    CheckMany->setChecked(false);
    CheckManyClick(false);
    // With automatic numbering the next number is filled in and typing starts at the title;
    // otherwise the user starts at the number field.
    if (autoNumbers()) {
        Magazine_NO->setText(nextNumber());
        Magazine_Name->setFocus();
    } else {
        Magazine_NO->setFocus();
    }
    setDate(Magazine_InDate, editorClock().today());
    PageControl->setCurrentIndex(0);
}

// Returns false when no record has that ID; on success startNumber_ keeps the number as it was
// loaded.
bool TfrmAddOrEditMagazineInfor::loadRecord(qint64 id)
{
    const std::optional<MagazineRecord> r = rules().load(id);
    if (!r) return false;
    loaded_ = *r;
    Magazine_NO->setText(r->number);
    showRecord(*r);
    Book_PrintType->setText(r->printType);
    setPicture(r->picture);
    startNumber_ = r->number;
    Magazine_NO->setFocus();
    return true;
}

// Starting from loaded_ carries fields without their own control into the result; the ID is forced
// to 0 in add mode so the record is saved as new.
MagazineRecord TfrmAddOrEditMagazineInfor::collect() const
{
    MagazineRecord r = loaded_;
    r.id = addMode_ ? 0 : loaded_.id;
    r.number = Magazine_NO->text();
    r.title = Magazine_Name->text();
    r.issn = Magazine_ISBN->text();
    r.issnPlain = issnPlain_;
    r.pubType = pickText(Magazine_PubType);
    r.issue = Magazine_PubIndex->text();
    r.runningIssue = Magazine_IniPubIndex->text();
    r.classCode = Magazine_TypeNO->text();
    r.className = Magazine_TypeName->text();
    r.editor = Magazine_Editor->text();
    r.priceText = Magazine_Price->amountText();
    r.publisher = Magazine_Public->text();
    r.city = Magazine_City->text();
    r.pubDate = dateOf(Magazine_PubDate);
    r.position = pickText(Magazine_Pos);
    r.pages = Magazine_pagecount->text();
    r.size = Magazine_size->text();
    r.language = Magazine_language->text();
    r.accessory = Magazine_accessory->text();
    r.printType = Book_PrintType->text();
    r.secret = pickText(Magazine_s);
    r.inDate = dateOf(Magazine_InDate);
    r.memo = Magazine_Memo->toPlainText();
    r.picture = Pic->jpegBytes();
    return r;
}

// Returns a default plan in edit mode or when automatic generation is off. qBound repeats
// makeSpin's limits so the plan never goes outside them; for example, a first issue of 0 becomes
// 1.
MagazineIssuePlan TfrmAddOrEditMagazineInfor::plan() const
{
    MagazineIssuePlan p;
    if (!addMode_ || !CheckMany->isChecked()) return p;
    p.many = true;
    p.year = YearEdit->currentText().toInt();
    p.firstIssue = qBound(1, BNum->value(), 99);
    p.lastIssue = qBound(1, ENum->value(), 99);
    p.firstRunning = qBound(0, overall_index->value(), 99999);
    return p;
}

// Enables or disables the year and the three spin boxes together. When switched off, it selects
// the current year and restores 1, 2 and 1.
void TfrmAddOrEditMagazineInfor::CheckManyClick(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{YearEdit, BNum, ENum, overall_index}) w->setEnabled(on);
    if (on) return;
    YearEdit->setCurrentIndex(YearEdit->findText(QString::number(editorClock().today().year())));
    BNum->setValue(1);
    ENum->setValue(2);
    overall_index->setValue(1);
}

// Routes a field the user has left to its exit handler. A pick list whose text is "编辑" opens that
// list for editing instead.
void TfrmAddOrEditMagazineInfor::fieldLeft(QWidget *field)
{
    if (field == Magazine_NO) Magazine_NOExit();
    else if (field == Magazine_ISBN) Magazine_ISBNExit();
    else if (field == Magazine_Name) Magazine_NameExit();
    else if (auto *box = qobject_cast<QComboBox *>(field); box && box->currentText().trimmed() == QStringLiteral("编辑"))
        pickListEdit(box);
}

void TfrmAddOrEditMagazineInfor::Magazine_NOExit() { offerNumberIfEmpty(); }

// issnHandled_ is set before the search, so a failed, empty or declined recall is not offered
// again for the same ISSN text.
void TfrmAddOrEditMagazineInfor::Magazine_ISBNExit()
{
    const QString issn = Magazine_ISBN->text();
    // 存在相同ISSN时弹出提示 unchecked: no recall by ISSN at all.
    if (!addMode_ || !CheckBox3->isChecked() || issn.trimmed().isEmpty() || issn == lastIssn_ || issn == issnHandled_)
        return;
    issnHandled_ = issn;
    std::optional<MagazineRecord> found;
    if (!guarded([&] { found = rules().findByIssn(issn); }) || !found || !askRecall(QStringLiteral("相同ISBN号"))) return;
    // Recording the found title in lastTitle_ keeps the title exit from offering the same record
    // again once its title appears in the field.
    lastIssn_ = issn;
    lastTitle_ = found->title;
    showRecord(*found);
    setPicture(found->picture);
    // Both handled strings are taken from the fields as now shown, so leaving the filled fields
    // triggers no further recall.
    issnHandled_ = Magazine_ISBN->text();
    titleHandled_ = Magazine_Name->text();
}

// The title recall works like the ISSN recall but is gated by CheckBox2. It fills the form without
// replacing the title that was typed.
void TfrmAddOrEditMagazineInfor::Magazine_NameExit()
{
    const QString title = Magazine_Name->text();
    if (!addMode_ || !CheckBox2->isChecked() || title.trimmed().isEmpty() || title == lastTitle_ || title == titleHandled_)
        return;
    titleHandled_ = title;
    std::optional<MagazineRecord> found;
    if (!guarded([&] { found = rules().findByTitle(title); }) || !found || !askRecall(QStringLiteral("相同名称"))) return;
    lastTitle_ = title;
    lastIssn_ = found->issn;
    showRecord(*found, false);
    setPicture(found->picture);
    issnHandled_ = Magazine_ISBN->text();
}

// Works only in add mode after a successful save. Marking the copied ISSN and title as handled
// keeps leaving those fields from starting a recall.
void TfrmAddOrEditMagazineInfor::CopyPriorClick()
{
    if (!addMode_ || !prior_) return;
    // The picture is not part of the previous-record memory of periodicals.
    showRecord(*prior_);
    issnHandled_ = Magazine_ISBN->text();
    titleHandled_ = Magazine_Name->text();
}

// Does nothing when no class chooser is set or the user cancels; otherwise it takes the chosen
// code and name.
void TfrmAddOrEditMagazineInfor::Magazine_TypeNOButtonClick()
{
    if (!classChooser_) return;
    const std::optional<ClassChoice> c = classChooser_(this, kCaller);
    if (!c) return;
    Magazine_TypeNO->setText(c->code);
    Magazine_TypeName->setText(c->name);
    Magazine_TypeNO->setFocus();
}

void TfrmAddOrEditMagazineInfor::Magazine_PublicButtonClick()
{
    if (!publisherChooser_) return;
    const std::optional<PublisherChoice> p = publisherChooser_(this, kCaller);
    if (!p) return;
    // A publisher's ISBN prefix is no ISSN: only name and place are taken.
    Magazine_Public->setText(p->name);
    Magazine_City->setText(p->place);
    Magazine_Public->setFocus();
}

// Maps a rule's failing field to its control. Plan errors go to the last-issue box, pictures to
// the add-picture control, and None passes a null widget to focusOn.
void TfrmAddOrEditMagazineInfor::focusField(MagazineRecords::Field field)
{
    using F = MagazineRecords::Field;
    QWidget *w = nullptr;
    switch (field) {
    case F::Number: w = Magazine_NO; break;
    case F::Title: w = Magazine_Name; break;
    case F::Issn: w = Magazine_ISBN; break;
    case F::PubType: w = Magazine_PubType; break;
    case F::Issue: w = Magazine_PubIndex; break;
    case F::RunningIssue: w = Magazine_IniPubIndex; break;
    case F::ClassCode: w = Magazine_TypeNO; break;
    case F::ClassName: w = Magazine_TypeName; break;
    case F::Editor: w = Magazine_Editor; break;
    case F::Price: w = Magazine_Price; break;
    case F::Publisher: w = Magazine_Public; break;
    case F::City: w = Magazine_City; break;
    case F::PubDate: w = Magazine_PubDate; break;
    case F::Position: w = Magazine_Pos; break;
    case F::Pages: w = Magazine_pagecount; break;
    case F::Size: w = Magazine_size; break;
    case F::Language: w = Magazine_language; break;
    case F::Accessory: w = Magazine_accessory; break;
    case F::PrintType: w = Book_PrintType; break;
    case F::Secret: w = Magazine_s; break;
    case F::InDate: w = Magazine_InDate; break;
    case F::Memo: w = Magazine_Memo; break;
    case F::Picture: w = pic_add; break;
    case F::Plan: w = ENum; break;
    case F::None: break;
    }
    focusOn(w);
}

// A record from a failed load is never saved. On a failed save, the rules report the field to
// focus.
bool TfrmAddOrEditMagazineInfor::save()
{
    if (loadFailed_) return false;
    MagazineRecord r = collect();
    // The typed copy is kept before rules().save runs, because save may change r. prior_ remembers
    // what was typed, except that the entry date and plain ISSN come from the saved record.
    const MagazineRecord typed = r;
    MagazineRecords::Field focus = MagazineRecords::Field::None;
    QStringList numbers;
    if (!rules().save(r, plan(), &focus, &numbers)) {
        focusField(focus);
        return false;
    }
    prior_ = typed;
    prior_->inDate = r.inDate;
    prior_->issnPlain = r.issnPlain;
    // numbers holds the numbers the save reported, shown with the unit "期".
    noteSaved(numbers, QStringLiteral("期"));
    // In edit mode the saved record becomes the new baseline for collect and for the starting
    // number.
    if (!addMode_) {
        loaded_ = r;
        startNumber_ = r.number;
    }
    return true;
}

void TfrmAddOrEditMagazineInfor::applyLookupRecord(const MagazineLookupRecord &r)
{
    Magazine_ISBN->setText(r.issn);
    // The plain ISSN is the looked-up ISSN with its hyphens removed, for example "0000-0000"
    // becomes "00000000".
    issnPlain_ = QString(r.issn).remove(QLatin1Char('-'));
    Magazine_Editor->setText(r.editors);
    showPrice(Magazine_Price, r.price);
    Magazine_language->setText(r.language);
    Magazine_Name->setText(r.title);
    Magazine_City->setText(r.city);
    Magazine_Public->setText(r.publisher);
    Magazine_size->setText(r.size);
    {
        // Signals are blocked while the frequency list is cleared and given free text, so
        // listeners never see the brief empty selection.
        const QSignalBlocker quiet(Magazine_PubType);
        Magazine_PubType->setCurrentIndex(-1);
        Magazine_PubType->setEditText(r.frequency);
    }
    Magazine_TypeName->setText(r.className);
    Magazine_TypeNO->setText(r.classCode);
}
