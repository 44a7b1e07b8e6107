/*
 * Builds and runs the book catalogue editor on top of CatalogueEditorBase: a two-page form for the
 * basic fields and the summary, a multi-volume group, and the base's lookup, settings and command
 * rows. Records follow one path. loadRecord and showRecord fill the form, collect reads it back
 * over loaded_, and save passes the result with plan() to BookRecords::save. Leaving a field can
 * start a recall by ISBN or title, or a 种次号 and 索书号 allocation. classHandled_, seqTyped_ and the
 * handled-text markers make each of these run once per change. After a save, prior_ keeps the
 * entry for CopyPriorClick and for a repeated ISBN.
 */
#include "TfrmAddOrEditBookInfor.h"

#include "CatalogueRules.h"
#include "EditorLookup.h"
#include "Clock.h"
#include "CurrentClock.h"
#include "DateFormats.h"
#include "MessageSink.h"
#include "MoneyEdit.h"
#include "PictureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCaller = QStringLiteral("frmAddOrEditBookInfor");

// The range is 0 to 999 so that typing is never blocked part way. The valueChanged handler in
// buildUi then pulls the value into 2 to 99. With keyboard tracking off, that happens when editing
// finishes, not on each keystroke. The box starts at 2 and stays disabled until its check box is
// ticked.
QSpinBox *makeCount(QWidget *parent, const char *name)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 999);
    s->setValue(2);
    s->setKeyboardTracking(false);
    s->setEnabled(false);
    s->setFixedWidth(56);
    s->setToolTip(QStringLiteral("输入数值的范围限制在2～99之间"));
    return s;
}

} // namespace

TfrmAddOrEditBookInfor::TfrmAddOrEditBookInfor(QWidget *parent, qint64 id)
    : CatalogueEditorBase(parent, id, kCaller, CatalogueKind::books())
{
    setObjectName(QStringLiteral("frmAddOrEditBookInfor"));
    setWindowTitle(addMode_ ? QStringLiteral("添加图书信息") : QStringLiteral("修改当前选中的图书信息"));
    buildUi();
    // The lookup reads the current ISBN and title on demand and writes its result back through
    // applyLookupRecord.
    lookup_ = new EditorLookup(this, EditorLookup::BookSide{
        [this] { return Book_ISBN->text(); }, [this] { return Book_Name->text(); },
        [this](const BookLookupRecord &r, const QImage &cover) { applyLookupRecord(r, cover); }});
    // When editing one copy, plan() also ignores the volume group and always returns an empty
    // plan.
    if (!addMode_) showEditMode(VolumeGroup, QStringLiteral("保存退出(&S)"));
    FormShow();
}

bool TfrmAddOrEditBookInfor::open(QWidget *parent, qint64 id)
{
    // Without an open database no editor is built, and false is returned.
    if (!databaseOpen()) return false;
    // The editor lives on the stack only while openEditor runs, and its result is the result of
    // open.
    TfrmAddOrEditBookInfor editor(parent, id);
    return openEditor(editor);
}

// Each call builds a new BookRecords bound to the editor's database, clock and sink.
BookRecords TfrmAddOrEditBookInfor::rules() const { return BookRecords(db(), editorClock(), editorSink()); }

void TfrmAddOrEditBookInfor::buildUi()
{
    auto *lookup = buildLookupGroup(QStringLiteral("输入图书ISBN号或者书名，从互联网检索该书信息并编目[F2]"), true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("BasePage"));
    PageControl->addTab(page, QStringLiteral("图书基本信息"));
    auto *summaryPage = new QWidget;
    summaryPage->setObjectName(QStringLiteral("SummaryPage"));
    PageControl->addTab(summaryPage, QStringLiteral("内容简介"));

    Book_NO = makeEdit(page, "Book_NO", columnWidth("图书编号"));
    numberEdit_ = Book_NO;
    Book_ISBN = makeEdit(page, "Book_ISBN", columnWidth("标准ISBN"));
    Book_Name = makeEdit(page, "Book_Name", columnWidth("图书名称"));
    Book_TypeNO = makeEdit(page, "Book_TypeNO", columnWidth("分类号"));
    QWidget *typeBox = withButton(page, Book_TypeNO, "Book_TypeNOButton", &Book_TypeNOButton);
    Book_TypeNOButton->setToolTip(QStringLiteral("选择书籍类别"));
    Book_TypeName = makeEdit(page, "Book_TypeName", columnWidth("分类名"));
    // 种次号 accepts only 0 to 999999999, so the toInt in collect never overflows an int.
    Book_TypeIndex = makeEdit(page, "Book_TypeIndex", 9);
    Book_TypeIndex->setValidator(new QIntValidator(0, 999999999, Book_TypeIndex));
    // 索书号 is derived and never typed: read-only, left out of the focus chain and greyed.
    Book_Index = makeEdit(page, "Book_Index", columnWidth("索书号"));
    Book_Index->setReadOnly(true);
    Book_Index->setFocusPolicy(Qt::NoFocus);
    Book_Index->setStyleSheet(QStringLiteral("QLineEdit { background-color: #efefef; }"));
    Book_Writer = makeEdit(page, "Book_Writer", columnWidth("作者信息"));
    Book_Price = makePrice(page, "Book_Price");
    Book_Public = makeEdit(page, "Book_Public", columnWidth("出版社"));
    QWidget *publicBox = withButton(page, Book_Public, "Book_PublicButton", &Book_PublicButton);
    Book_PublicButton->setToolTip(QStringLiteral("选择出版社"));
    Book_City = makeEdit(page, "Book_City", columnWidth("出版地"));
    Book_Year = makeEdit(page, "Book_Year", columnWidth("出版年"));
    Book_pubcount = makeEdit(page, "Book_pubcount", columnWidth("版次"));
    Book_pagecount = makeEdit(page, "Book_pagecount", columnWidth("页码"));
    Book_size = makeEdit(page, "Book_size", columnWidth("开本"));
    Book_accessory = makeEdit(page, "Book_accessory", columnWidth("配送物品"));
    Book_subjection = makeEdit(page, "Book_subjection", columnWidth("所属丛书"));
    Book_language = makeEdit(page, "Book_language", columnWidth("语种"));
    Book_PrintType = makeEdit(page, "Book_PrintType", columnWidth("印刷版面"));
    Book_InDate = makeDate(page, "Book_InDate");
    inputindex = makeEdit(page, "inputindex", columnWidth("批次"));
    Book_s = makePickList(page, "Book_s", QStringLiteral("密级"), QStringLiteral("密级名称"));
    Book_Pos = makePickList(page, "Book_Pos", QStringLiteral("存放位置"), QStringLiteral("位置"));
    book_area = makePickList(page, "book_area", QStringLiteral("馆藏地"), QStringLiteral("名称"));
    book_theme = makePickList(page, "book_theme", QStringLiteral("阅读主题"), QStringLiteral("主题"));
    book_age = makePickList(page, "book_age", QStringLiteral("适读年龄"), QStringLiteral("年龄值"));
    Book_Memo = new QPlainTextEdit(page);
    Book_Memo->setObjectName(QStringLiteral("Book_Memo"));
    Book_Memo->setTabChangesFocus(true);
    Book_Memo->setMinimumHeight(52);
    Book_Summary = new QPlainTextEdit(summaryPage);
    Book_Summary->setObjectName(QStringLiteral("Book_Summary"));
    Book_Summary->setTabChangesFocus(true);
    markRequired(Book_NO);
    markRequired(Book_Name);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    // Each logical column uses two grid columns, a label and then a field. A span of 2 therefore
    // covers three grid columns: for col 0 the field sits at grid column 1 and runs through 3.
    auto put = [&](int row, int col, const QString &caption, QWidget *w, int span = 1) {
        grid->addWidget(fieldLabel(page, caption), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
    };
    put(0, 0, QStringLiteral("图书编号："), Book_NO);
    put(0, 1, QStringLiteral("标准ISBN："), Book_ISBN);
    put(0, 2, QStringLiteral("定　　价："), Book_Price);
    put(1, 0, QStringLiteral("图书名称："), Book_Name, 2);
    put(1, 2, QStringLiteral("作者信息："), Book_Writer);
    put(2, 0, QStringLiteral("分 类 号："), typeBox);
    put(2, 1, QStringLiteral("分 类 名："), Book_TypeName);
    put(2, 2, QStringLiteral("种 次 号："), Book_TypeIndex);
    put(3, 0, QStringLiteral("索 书 号："), Book_Index);
    put(3, 1, QStringLiteral("出 版 社："), publicBox);
    put(3, 2, QStringLiteral("出 版 地："), Book_City);
    put(4, 0, QStringLiteral("出 版 年："), Book_Year);
    put(4, 1, QStringLiteral("版　　次："), Book_pubcount);
    put(4, 2, QStringLiteral("页　　码："), Book_pagecount);
    put(5, 0, QStringLiteral("开　　本："), Book_size);
    put(5, 1, QStringLiteral("语　　种："), Book_language);
    put(5, 2, QStringLiteral("印刷版面："), Book_PrintType);
    put(6, 0, QStringLiteral("所属丛书："), Book_subjection);
    put(6, 1, QStringLiteral("配送物品："), Book_accessory);
    put(6, 2, QStringLiteral("密　　级："), Book_s);
    put(7, 0, QStringLiteral("存放位置："), Book_Pos);
    put(7, 1, QStringLiteral("馆 藏 地："), book_area);
    put(7, 2, QStringLiteral("阅读主题："), book_theme);
    put(8, 0, QStringLiteral("适读年龄："), book_age);
    put(8, 1, QStringLiteral("入库时间："), Book_InDate);
    put(8, 2, QStringLiteral("批　　次："), inputindex);
    auto *memoLabel = fieldLabel(page, QStringLiteral("备注信息："));
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(memoLabel, 9, 0);
    grid->addWidget(Book_Memo, 9, 1, 1, 5);
    grid->setRowStretch(9, 1);   // spare height goes to the notes, not between the rows
    // Only the field columns 1, 3 and 5 stretch, so the labels keep their natural width.
    for (int c : {1, 3, 5}) grid->setColumnStretch(c, 1);

    QWidget *pictures = buildPictureColumn(page, page, QStringLiteral("图书图片"));
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(10, 10, 10, 10);
    pageLayout->setSpacing(14);
    pageLayout->addLayout(grid, 1);
    pageLayout->addWidget(pictures);
    auto *summaryLayout = new QVBoxLayout(summaryPage);
    summaryLayout->setContentsMargins(10, 10, 10, 10);
    summaryLayout->addWidget(Book_Summary);

    // 图书多卷生成设置 and 图书录入参数设置, side by side.
    VolumeGroup = new QGroupBox(QStringLiteral("图书多卷生成设置"), this);
    VolumeGroup->setObjectName(QStringLiteral("VolumeGroup"));
    CheckTwo = new QCheckBox(QStringLiteral("本书分上、下卷"), VolumeGroup);
    CheckTwo->setObjectName(QStringLiteral("CheckTwo"));
    CheckThree = new QCheckBox(QStringLiteral("本书分上、中、下卷"), VolumeGroup);
    CheckThree->setObjectName(QStringLiteral("CheckThree"));
    CheckNum = new QCheckBox(QStringLiteral("本书分"), VolumeGroup);
    CheckNum->setObjectName(QStringLiteral("CheckNum"));
    NumSet = makeCount(VolumeGroup, "NumSet");
    CheckSames = new QCheckBox(QStringLiteral("本书有"), VolumeGroup);
    CheckSames->setObjectName(QStringLiteral("CheckSames"));
    SamesSet = makeCount(VolumeGroup, "SamesSet");
    auto *vg = new QGridLayout(VolumeGroup);
    vg->setContentsMargins(10, 4, 10, 6);
    vg->setHorizontalSpacing(6);
    vg->setVerticalSpacing(2);
    vg->addWidget(CheckTwo, 0, 0);
    vg->addWidget(CheckThree, 1, 0);
    auto numRow = new QHBoxLayout;
    numRow->addWidget(CheckNum);
    numRow->addWidget(NumSet);
    numRow->addSpacing(2);
    numRow->addWidget(new QLabel(QStringLiteral("卷"), VolumeGroup));
    numRow->addStretch(1);
    auto samesRow = new QHBoxLayout;
    samesRow->addWidget(CheckSames);
    samesRow->addWidget(SamesSet);
    samesRow->addSpacing(2);
    samesRow->addWidget(new QLabel(QStringLiteral("本"), VolumeGroup));
    samesRow->addStretch(1);
    vg->addLayout(numRow, 0, 1);
    vg->addLayout(samesRow, 1, 1);
    // Every toggle goes to volumeChecked, which keeps at most one of the four boxes ticked.
    for (QCheckBox *c : {CheckTwo, CheckThree, CheckNum, CheckSames})
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) { volumeChecked(c, on); });
    for (QSpinBox *s : {NumSet, SamesSet})
        connect(s, &QSpinBox::valueChanged, this, [s](int v) {
            if (v < 2) s->setValue(2);
            else if (v > 99) s->setValue(99);
        });

    buildSettingsGroup(QStringLiteral("存在相同ISBN时直接调用"));
    layOutScreen(lookup, VolumeGroup, buildCommandRow());

    connect(Book_TypeNOButton, &QPushButton::clicked, this, &TfrmAddOrEditBookInfor::Book_TypeNOButtonClick);
    connect(Book_PublicButton, &QPushButton::clicked, this, &TfrmAddOrEditBookInfor::Book_PublicButtonClick);
    // textEdited fires only when the user types, not on setText, so seqTyped_ marks a 种次号 entered
    // by hand only.
    connect(Book_TypeIndex, &QLineEdit::textEdited, this, [this] { seqTyped_ = true; });

    setFieldChain({Book_NO, Book_ISBN, Book_Price, Book_Name, Book_Writer, Book_TypeNO, Book_TypeName,
                   Book_TypeIndex, Book_Public, Book_City, Book_Year, Book_pubcount, Book_pagecount, Book_size,
                   Book_language, Book_PrintType, Book_subjection, Book_accessory, Book_s, Book_Pos, book_area,
                   book_theme, book_age, Book_InDate, inputindex, Book_Memo});
    resize(1000, 700);
}

QWidget *TfrmAddOrEditBookInfor::firstTypedField() const { return Book_ISBN; }

void TfrmAddOrEditBookInfor::showRecord(const BookRecord &r)
{
    Book_NO->setText(r.number);
    Book_ISBN->setText(r.isbn);
    Book_Name->setText(r.title);
    Book_TypeNO->setText(r.classCode);
    Book_TypeName->setText(r.className);
    // A stored 种次号 of 0 shows as "0", the same as a blank new record.
    Book_TypeIndex->setText(QString::number(r.seq));
    Book_Index->setText(r.callNumber);
    Book_Writer->setText(r.writer);
    showPrice(Book_Price, r.priceText);
    Book_Public->setText(r.publisher);
    Book_City->setText(r.city);
    Book_Year->setText(r.year);
    Book_pubcount->setText(r.edition);
    Book_pagecount->setText(r.pages);
    Book_size->setText(r.size);
    Book_accessory->setText(r.accessory);
    Book_subjection->setText(r.series);
    Book_language->setText(r.language);
    Book_PrintType->setText(r.printType);
    Book_Summary->setPlainText(r.summary);
    Book_Memo->setPlainText(r.memo);
    setDate(Book_InDate, r.inDate);
    inputindex->setText(r.batch);
    showPicks({{Book_s, r.secret}, {Book_Pos, r.position}, {book_area, r.area}, {book_theme, r.theme}, {book_age, r.age}});
    // The carrier has no field on screen. It is kept in carrier_ so that collect writes it back
    // unchanged.
    carrier_ = r.carrier;
    setPicture(r.picture);
}

void TfrmAddOrEditBookInfor::startNewRecord()
{
    BookRecord blank;
    // A blank record shows Money's zero in plain text, not an empty price.
    blank.priceText = Money().toPlain();
    showRecord(blank);
    Book_TypeIndex->setText(QStringLiteral("0"));
    // loaded_ is emptied so that collect starts from a blank record instead of the last one
    // loaded.
    loaded_ = BookRecord();
    seqTyped_ = false;
    // Clearing the markers lets the first ISBN, title or class of the new record trigger its
    // recall or allocation, even when the text equals the last one handled.
    isbnHandled_.clear();
    titleHandled_.clear();
    classHandled_.clear();
    for (QCheckBox *c : {CheckTwo, CheckThree, CheckNum, CheckSames}) c->setChecked(false);
    // With automatic numbers the number is filled in and typing starts at the ISBN. Otherwise it
    // starts at the number.
    if (autoNumbers()) {
        Book_NO->setText(nextNumber());
        Book_ISBN->setFocus();
    } else {
        Book_NO->setFocus();
    }
    const QDate today = editorClock().today();
    setDate(Book_InDate, today);
    // 批次 defaults to today's month in the DateFormats::Month form.
    inputindex->setText(today.toString(DateFormats::Month));
    PageControl->setCurrentIndex(0);
}

bool TfrmAddOrEditBookInfor::loadRecord(qint64 id)
{
    const std::optional<BookRecord> r = rules().load(id);
    if (!r) return false;
    loaded_ = *r;
    showRecord(*r);
    // startClass_ and startSeq_ remember the stored class and 种次号, so leaving an unchanged 分类号
    // restores them instead of allocating. classHandled_ starts at the stored class for the same
    // reason.
    startNumber_ = r->number;
    startSeq_ = r->seq;
    startClass_ = r->classCode.trimmed();
    classHandled_ = startClass_;
    seqTyped_ = false;
    Book_NO->setFocus();
    return true;
}

BookRecord TfrmAddOrEditBookInfor::collect() const
{
    // Starting from loaded_ keeps any BookRecord fields this form does not edit exactly as they
    // were loaded.
    BookRecord r = loaded_;
    // In add mode the id is always 0, even after earlier saves in the same session.
    r.id = addMode_ ? 0 : loaded_.id;
    r.number = Book_NO->text();
    r.isbn = Book_ISBN->text();
    r.title = Book_Name->text();
    r.classCode = Book_TypeNO->text();
    r.className = Book_TypeName->text();
    // Empty or non-numeric text reads as 0.
    r.seq = Book_TypeIndex->text().trimmed().toInt();
    r.callNumber = Book_Index->text();
    r.writer = Book_Writer->text();
    r.priceText = Book_Price->amountText();
    r.publisher = Book_Public->text();
    r.city = Book_City->text();
    r.year = Book_Year->text();
    r.edition = Book_pubcount->text();
    r.pages = Book_pagecount->text();
    r.size = Book_size->text();
    r.accessory = Book_accessory->text();
    r.series = Book_subjection->text();
    r.language = Book_language->text();
    r.printType = Book_PrintType->text();
    r.summary = Book_Summary->toPlainText();
    r.memo = Book_Memo->toPlainText();
    r.inDate = dateOf(Book_InDate);
    r.batch = inputindex->text();
    r.secret = pickText(Book_s);
    r.position = pickText(Book_Pos);
    r.area = pickText(book_area);
    r.theme = pickText(book_theme);
    r.age = pickText(book_age);
    r.carrier = carrier_;
    r.picture = Pic->jpegBytes();
    // A new copy gets its numbers inside the save unless 种次号 was typed by hand; a corrected copy
    // only when its class changed.
    const bool classChanged = r.classCode.trimmed() != startClass_;
    // Example: a loaded copy whose class goes from I247 to K82, with 种次号 untouched, gives true.
    // Typing a 种次号 afterwards makes it false, so the typed value is kept.
    r.allocateCallNumber = !seqTyped_ && (addMode_ || classChanged);
    return r;
}

// Only one box can be ticked, but the order still decides: two volumes, three volumes, N volumes,
// then N copies. Example: CheckNum with 5 gives volumes 5 and leaves copies at its default.
BookEntryPlan TfrmAddOrEditBookInfor::plan() const
{
    BookEntryPlan p;
    if (!addMode_) return p;
    // The 2 to 99 range is applied again where the counts are used.
    auto count = [](const QSpinBox *s) { return qBound(2, s->value(), 99); };
    if (CheckTwo->isChecked()) p.volumes = 2;
    else if (CheckThree->isChecked()) p.volumes = 3;
    else if (CheckNum->isChecked()) p.volumes = count(NumSet);
    else if (CheckSames->isChecked()) p.copies = count(SamesSet);
    return p;
}

void TfrmAddOrEditBookInfor::volumeChecked(QCheckBox *which, bool on)
{
    // Unticking the other boxes emits their toggled(false), which calls this method again and
    // resets and disables their counts.
    if (on) {
        for (QCheckBox *c : {CheckTwo, CheckThree, CheckNum, CheckSames})
            if (c != which) c->setChecked(false);
    }
    if (which == CheckNum || which == CheckSames) {
        QSpinBox *count = which == CheckNum ? NumSet : SamesSet;
        // An unticked count goes back to 2 and is disabled, so ticking it again starts from 2.
        if (!on) count->setValue(2);
        count->setEnabled(on);
    }
}

void TfrmAddOrEditBookInfor::fieldLeft(QWidget *field)
{
    if (field == Book_NO) Book_NOExit();
    else if (field == Book_ISBN) Book_ISBNExit();
    else if (field == Book_Name) Book_NameExit();
    else if (field == Book_TypeNO) Book_TypeNOExit();
    else if (field == Book_TypeIndex) Book_TypeIndexExit();
    else if (field == inputindex) inputindexExit();
    else if (auto *box = qobject_cast<QComboBox *>(field); box && box->currentText().trimmed() == QStringLiteral("编辑"))
        pickListEdit(box);
}

void TfrmAddOrEditBookInfor::Book_NOExit() { offerNumberIfEmpty(); }

// The class is recorded as handled and seqTyped_ is cleared first, so leaving the same class again
// does nothing and an allocated value replaces any typed one. An empty class gives 种次号 0 and no
// 索书号. Otherwise BookRecords computes both from the class, title and ISBN. If that fails inside
// guarded, both setText calls are skipped and the fields keep their old values.
void TfrmAddOrEditBookInfor::allocateCallNumber()
{
    const QString cls = Book_TypeNO->text().trimmed();
    classHandled_ = cls;
    seqTyped_ = false;
    if (cls.isEmpty()) {
        Book_TypeIndex->setText(QStringLiteral("0"));
        Book_Index->clear();
        return;
    }
    guarded([&] {
        const BookRecords::CallNumber c = rules().callNumberFor(cls, Book_Name->text(), Book_ISBN->text());
        Book_TypeIndex->setText(QString::number(c.seq));
        Book_Index->setText(c.callNumber);
    });
}

// Example when editing a copy stored with class I247 and 种次号 12: leaving 分类号 as I247 puts 12 back,
// changing it to K82 allocates a new 种次号, and emptying it sets 0 and clears 索书号.
void TfrmAddOrEditBookInfor::Book_TypeNOExit()
{
    const QString cls = Book_TypeNO->text().trimmed();
    if (addMode_) {
        // Passing through an unchanged class keeps a 种次号 typed by hand.
        if (seqTyped_ && cls == classHandled_) return;
        allocateCallNumber();
        return;
    }
    if (cls.isEmpty() || cls != startClass_) {
        // In edit mode too, a hand-typed 种次号 survives passing through the same class again.
        if (seqTyped_ && cls == classHandled_) return;
        allocateCallNumber();
    } else {
        Book_TypeIndex->setText(QString::number(startSeq_));
        classHandled_ = cls;
        seqTyped_ = false;
    }
}

// 索书号 is rebuilt as class/种次号 only for a typed 种次号. Example: K82 and 15 give K82/15.
void TfrmAddOrEditBookInfor::Book_TypeIndexExit()
{
    const QString cls = Book_TypeNO->text().trimmed();
    if (cls.isEmpty()) {
        Book_Index->clear();
        return;
    }
    if (!seqTyped_) return;   // an allocated or stored 索书号 stays as it is
    Book_Index->setText(cls + QLatin1Char('/') + Book_TypeIndex->text().trimmed());
}

// Copies the descriptive fields of a found or prior copy. The number, 种次号, 索书号 and 批次 are left
// alone, and withTitle false keeps the title just typed. An invalid 入库时间 becomes today.
void TfrmAddOrEditBookInfor::recallInto(const BookRecord &from, bool withTitle)
{
    if (withTitle) Book_Name->setText(from.title);
    Book_ISBN->setText(from.isbn);
    Book_TypeNO->setText(from.classCode);
    Book_TypeName->setText(from.className);
    Book_Writer->setText(from.writer);
    showPrice(Book_Price, from.priceText);
    Book_Public->setText(from.publisher);
    Book_City->setText(from.city);
    Book_Year->setText(from.year);
    showPicks({{Book_s, from.secret}, {Book_Pos, from.position}, {book_area, from.area}, {book_theme, from.theme},
               {book_age, from.age}});
    setDate(Book_InDate, from.inDate.isValid() ? from.inDate : editorClock().today());
    Book_Summary->setPlainText(from.summary);
    Book_pagecount->setText(from.pages);
    Book_size->setText(from.size);
    Book_language->setText(from.language);
    Book_pubcount->setText(from.edition);
    Book_subjection->setText(from.series);
    Book_accessory->setText(from.accessory);
    Book_PrintType->setText(from.printType);
    Book_Memo->setPlainText(from.memo);
    setPicture(from.picture);
}

void TfrmAddOrEditBookInfor::isbnRecall()
{
    const QString isbn = Book_ISBN->text();
    // The recall runs only in add mode, and only once for each distinct ISBN text.
    if (!addMode_ || isbn.trimmed().isEmpty() || isbn == isbnHandled_) return;
    isbnHandled_ = isbn;
    // An ISBN equal to the last one recalled refills the form from prior_, the last saved entry,
    // without another query.
    if (!lastIsbn_.isEmpty() && isbn == lastIsbn_) {
        CopyPriorClick();
        return;
    }
    std::optional<BookRecord> found;
    // A failed query, or no matching copy, leaves the form as typed.
    if (!guarded([&] { found = rules().findByIsbn(isbn); }) || !found) return;
    // 存在相同ISBN时直接调用: the copy is taken without asking.
    if (!CheckBox3->isChecked() && !askRecall(QStringLiteral("相同ISBN号"))) return;
    lastIsbn_ = isbn;
    lastTitle_ = found->title;
    carrier_ = found->carrier;
    recallInto(*found, true);
    // The markers take the recalled text, so leaving the ISBN or title afterwards does not start
    // another recall.
    isbnHandled_ = Book_ISBN->text();
    titleHandled_ = Book_Name->text();
    // The recalled class gets a fresh 种次号 and 索书号 for the new copy.
    allocateCallNumber();
    Book_NO->setFocus();
}

void TfrmAddOrEditBookInfor::Book_ISBNExit() { isbnRecall(); }

// Leaving 批次 also runs the ISBN recall. isbnHandled_ makes this do nothing when the ISBN has
// already been handled.
void TfrmAddOrEditBookInfor::inputindexExit() { isbnRecall(); }

void TfrmAddOrEditBookInfor::Book_NameExit()
{
    const QString title = Book_Name->text();
    // The title recall needs CheckBox2 ticked and always asks first. It is skipped for a title
    // that was just recalled or already handled.
    if (!addMode_ || !CheckBox2->isChecked() || title.trimmed().isEmpty() || title == lastTitle_ || title == titleHandled_)
        return;
    titleHandled_ = title;
    std::optional<BookRecord> found;
    if (!guarded([&] { found = rules().findByTitle(title); }) || !found || !askRecall(QStringLiteral("相同名称"))) return;
    lastTitle_ = title;
    // The found ISBN becomes lastIsbn_, so typing it again later refills the form from prior_.
    lastIsbn_ = found->isbn;
    carrier_ = found->carrier;
    recallInto(*found, false);
    isbnHandled_ = Book_ISBN->text();
    allocateCallNumber();
    Book_NO->setFocus();
}

void TfrmAddOrEditBookInfor::CopyPriorClick()
{
    // Works only in add mode, and only after at least one save in this session.
    if (!addMode_ || !prior_) return;
    recallInto(*prior_, true);
    carrier_ = prior_->carrier;
    isbnHandled_ = Book_ISBN->text();
    titleHandled_ = Book_Name->text();
    // The prior entry's class gets a newly allocated 种次号 instead of the one that entry was saved
    // with.
    allocateCallNumber();
}

void TfrmAddOrEditBookInfor::Book_TypeNOButtonClick()
{
    if (!classChooser_) return;
    const std::optional<ClassChoice> c = classChooser_(this, kCaller);
    if (!c) return;
    Book_TypeNO->setText(c->code);
    Book_TypeName->setText(c->name);
    Book_TypeNOExit();
    Book_TypeNO->setFocus();
}

void TfrmAddOrEditBookInfor::Book_PublicButtonClick()
{
    if (!publisherChooser_) return;
    const std::optional<PublisherChoice> p = publisherChooser_(this, kCaller);
    if (!p) return;
    Book_Public->setText(p->name);
    Book_City->setText(p->place);
    // The publisher's ISBN prefix starts an empty ISBN, for the cataloguer to complete.
    if (Book_ISBN->text().trimmed().isEmpty()) Book_ISBN->setText(p->isbnPrefix);
    Book_Public->setFocus();
}

void TfrmAddOrEditBookInfor::focusField(BookRecords::Field field)
{
    using F = BookRecords::Field;
    QWidget *w = nullptr;
    switch (field) {
    case F::Number: w = Book_NO; break;
    case F::Isbn: w = Book_ISBN; break;
    case F::Title: w = Book_Name; break;
    case F::ClassCode: w = Book_TypeNO; break;
    case F::ClassName: w = Book_TypeName; break;
    case F::Seq: w = Book_TypeIndex; break;
    case F::Writer: w = Book_Writer; break;
    case F::Price: w = Book_Price; break;
    case F::Publisher: w = Book_Public; break;
    case F::City: w = Book_City; break;
    case F::Year: w = Book_Year; break;
    case F::Edition: w = Book_pubcount; break;
    case F::Pages: w = Book_pagecount; break;
    case F::Size: w = Book_size; break;
    case F::Accessory: w = Book_accessory; break;
    case F::Series: w = Book_subjection; break;
    case F::Language: w = Book_language; break;
    case F::PrintType: w = Book_PrintType; break;
    case F::Summary: w = Book_Summary; break;
    case F::Memo: w = Book_Memo; break;
    case F::InDate: w = Book_InDate; break;
    case F::Batch: w = inputindex; break;
    case F::Secret: w = Book_s; break;
    case F::Position: w = Book_Pos; break;
    case F::Area: w = book_area; break;
    case F::Theme: w = book_theme; break;
    case F::Age: w = book_age; break;
    // A picture problem focuses the add-picture button, and a plan problem focuses the N-volume
    // box.
    case F::Picture: w = pic_add; break;
    case F::Plan: w = CheckNum; break;
    case F::None: break;
    }
    focusOn(w);
}

bool TfrmAddOrEditBookInfor::save()
{
    // A record that failed to load is never saved.
    if (loadFailed_) return false;
    BookRecord r = collect();
    // typed keeps the record as collected, because save may fill in numbers in r.
    const BookRecord typed = r;
    BookRecords::Field focus = BookRecords::Field::None;
    QStringList numbers;
    if (!rules().save(r, plan(), &focus, &numbers)) {
        focusField(focus);
        return false;
    }
    // The previous-record memory holds what was entered, with the numbers the save gave.
    prior_ = typed;
    prior_->seq = r.seq;
    prior_->callNumber = r.callNumber;
    prior_->inDate = r.inDate;
    noteSaved(numbers, QStringLiteral("本"));
    // After editing, the saved copy becomes the new baseline. Later class exits compare against
    // the saved class, and the screen shows the 种次号 and 索书号 the save produced.
    if (!addMode_) {
        loaded_ = r;
        startNumber_ = r.number;
        startSeq_ = r.seq;
        startClass_ = r.classCode.trimmed();
        Book_TypeIndex->setText(QString::number(r.seq));
        Book_Index->setText(r.callNumber);
    }
    return true;
}

void TfrmAddOrEditBookInfor::clearForLookup()
{
    // Clears what a lookup result may overwrite. 图书编号, 入库时间, 批次 and the 密级 and 存放位置 lists keep
    // their values.
    setPicture({});
    PageControl->setCurrentIndex(0);
    // A ticked count goes back to 2 but stays ticked.
    if (CheckNum->isChecked()) NumSet->setValue(2);
    if (CheckSames->isChecked()) SamesSet->setValue(2);
    for (QLineEdit *e : {Book_ISBN, Book_Name, Book_TypeNO, Book_TypeName, Book_TypeIndex, Book_Index, Book_Writer,
                         Book_City, Book_Public, Book_Year, Book_pagecount, Book_PrintType, Book_size, Book_accessory,
                         Book_subjection, Book_pubcount, Book_language})
        e->clear();
    Book_Price->setValue(Money());
    Book_Summary->clear();
    Book_Memo->clear();
    carrier_.clear();
    for (QComboBox *box : {book_area, book_theme, book_age}) {
        // Signals are blocked so that clearing a list does not trigger its handlers.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

void TfrmAddOrEditBookInfor::applyLookupRecord(const BookLookupRecord &r, const QImage &cover)
{
    clearForLookup();
    Book_ISBN->setText(r.isbn);
    showPrice(Book_Price, r.price);
    Book_language->setText(r.language);
    Book_Name->setText(r.title);
    Book_Writer->setText(r.writer);
    Book_City->setText(r.city);
    Book_Public->setText(r.publisher);
    Book_Year->setText(r.year);
    carrier_ = r.carrier;
    Book_pagecount->setText(r.pages);
    Book_PrintType->setText(r.printType);
    Book_size->setText(r.size);
    Book_accessory->setText(r.accessory);
    Book_subjection->setText(r.series);
    Book_Summary->setPlainText(r.summary);
    Book_TypeName->setText(r.className);
    Book_TypeNO->setText(r.classCode);
    Book_pubcount->setText(r.edition);
    Book_Memo->setPlainText(r.memo);
    // The cover is stored as JPEG bytes. A null image, or an image that fails to encode, leaves
    // the picture cleared.
    if (!cover.isNull()) {
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        if (cover.save(&buf, "JPG")) setPicture(jpeg);
    }
    // As when 分类号 is left: the call number of the new class.
    Book_TypeNOExit();
}
