/*
 * Dialog that adds a reader type or edits one: the name and deposit, the lending terms for books
 * and for periodicals, the card's validity limit and the fixed-rent option. It starts as a new
 * type through appendRow, and editRow switches it to a stored ReaderType. Each switch runs load,
 * which fills the widgets with their signals blocked, and then FormShow, which sets the checkbox
 * and the enabled state of the dependent fields. The limit and fixed-rent handlers keep those
 * fields consistent while the user works. The save button passes the raw texts to ReaderTypes,
 * which checks them and names a field to focus when they fail.
 */
#include "TfrmAddOrEditTypeOfReader.h"
#include "ButtonPair.h"
#include "MoneyEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The two values in the LimitFlag list: 无 turns the month count off and 有 turns it on.
const QString kNo = QStringLiteral("无");
const QString kYes = QStringLiteral("有");

// Spin box for whole counts from 0 to maximum, shown with its unit after the number.
QSpinBox *makeCount(QWidget *parent, const char *name, const QString &unit, int maximum)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, maximum);
    s->setSuffix(unit);
    s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    s->setMinimumWidth(110);
    return s;
}

MoneyEdit *makeMoney(QWidget *parent, const char *name, const QString &unit)
{
    auto *m = new MoneyEdit(unit, parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setMinimumWidth(130);
    return m;
}

// A label and its field in one row of a group's grid.
void addRow(QGridLayout *grid, int row, int column, const QString &caption, QWidget *field)
{
    // The field is the label's buddy, which ties the label to it; labels sit in the even columns
    // and fields in the odd ones.
    auto *label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, column * 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row, column * 2 + 1);
}

// A grid owned by the group box, with the margins and spacing that every group shares.
QGridLayout *groupGrid(QGroupBox *group)
{
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    return grid;
}

} // namespace

// ---- The editor ----

TfrmAddOrEditTypeOfReader::TfrmAddOrEditTypeOfReader(const Database &db, QWidget *parent)
    : QDialog(parent), types_(db, clock_, sink_)
{
    setObjectName(QStringLiteral("frmAddOrEditTypeOfReader"));
    setWindowTitle(QStringLiteral("添加读者类型"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *basic = new QGroupBox(QStringLiteral("基本信息"), this);
    basic->setObjectName(QStringLiteral("BasicGroup"));
    TypeName = new QLineEdit(basic);
    TypeName->setObjectName(QStringLiteral("TypeName"));
    TypeName->setMaxLength(ReaderTypes::MaxNameLength);
    Foregift = makeMoney(basic, "Foregift", QString());
    auto *basicGrid = groupGrid(basic);
    addRow(basicGrid, 0, 0, QStringLiteral("类型名称："), TypeName);
    addRow(basicGrid, 0, 1, QStringLiteral("办证押金："), Foregift);
    basicGrid->setColumnStretch(1, 3);
    basicGrid->setColumnStretch(3, 2);

    // The lending terms of books or periodicals: how many, how long, the daily rent and the fine.
    struct LendingNames {
        const char *quota, *days, *rent, *fine;
    };
    // Builds one lending group and hands its four widgets back through the reference parameters,
    // so the same code fills the book members and the periodical members.
    auto lendingGroup = [this](const QString &title, const char *groupName, const LendingNames &names,
                               QSpinBox *&quota, QSpinBox *&days, MoneyEdit *&rent, MoneyEdit *&fine) {
        const QString perDay = QStringLiteral("/天");
        auto *group = new QGroupBox(title, this);
        group->setObjectName(QString::fromLatin1(groupName));
        quota = makeCount(group, names.quota, QStringLiteral("本"), ReaderTypes::MaxCount);
        days = makeCount(group, names.days, QStringLiteral("天"), ReaderTypes::MaxCount);
        rent = makeMoney(group, names.rent, perDay);
        fine = makeMoney(group, names.fine, perDay);
        auto *grid = groupGrid(group);
        addRow(grid, 0, 0, QStringLiteral("可借数量："), quota);
        addRow(grid, 1, 0, QStringLiteral("可借天数："), days);
        addRow(grid, 2, 0, QStringLiteral("每日租金："), rent);
        addRow(grid, 3, 0, QStringLiteral("超期罚金："), fine);
        grid->setColumnStretch(1, 1);
        return group;
    };
    auto *books = lendingGroup(QStringLiteral("图书借阅参数"), "BookGroup", {"BRN_limit", "BRD_limit", "BD_Rent", "BD_Mulct"},
                               BRN_limit, BRD_limit, BD_Rent, BD_Mulct);
    auto *magazines =
        lendingGroup(QStringLiteral("期刊借阅参数"), "MagazineGroup", {"MRN_limit", "MRD_limit", "MD_Rent", "MD_Mulct"},
                     MRN_limit, MRD_limit, MD_Rent, MD_Mulct);

    auto *term = new QGroupBox(QStringLiteral("借书证有效期限制"), this);
    term->setObjectName(QStringLiteral("TermGroup"));
    LimitFlag = new QComboBox(term);
    LimitFlag->setObjectName(QStringLiteral("LimitFlag"));
    // Editable, so setCurrentText can show a stored flag that is not one of the two items;
    // NoInsert keeps the list at two items.
    LimitFlag->setEditable(true);
    LimitFlag->setInsertPolicy(QComboBox::NoInsert);
    LimitFlag->addItems({kNo, kYes});
    LimitFlag->setMinimumWidth(110);
    TimeLimit = makeCount(term, "TimeLimit", QStringLiteral("月"), ReaderTypes::MaxMonths);
    auto *termGrid = groupGrid(term);
    addRow(termGrid, 0, 0, QStringLiteral("期限限制："), LimitFlag);
    addRow(termGrid, 1, 0, QStringLiteral("有效期限："), TimeLimit);
    termGrid->setColumnStretch(1, 1);
    termGrid->setRowStretch(2, 1);

    auto *rent = new QGroupBox(QStringLiteral("包租模式"), this);
    rent->setObjectName(QStringLiteral("FixedRentGroup"));
    FixedRentCheck = new QCheckBox(QStringLiteral("当前读者类型启用包租模式"), rent);
    FixedRentCheck->setObjectName(QStringLiteral("FixedRentCheck"));
    FixedRent = makeMoney(rent, "FixedRent", QString());
    FixedNum = makeCount(rent, "FixedNum", QStringLiteral("本"), ReaderTypes::MaxCount);
    auto *rentGrid = groupGrid(rent);
    rentGrid->addWidget(FixedRentCheck, 0, 0, 1, 2);
    addRow(rentGrid, 1, 0, QStringLiteral("包租金："), FixedRent);
    addRow(rentGrid, 2, 0, QStringLiteral("包租量："), FixedNum);
    rentGrid->setColumnStretch(1, 1);

    // Both click slots are handed to MakeButtonPair, which returns the two buttons together with
    // their row layout.
    const ButtonPair pair =
        MakeButtonPair(this, QStringLiteral("保存数据(&S)"), QStringLiteral("取消返回(&Q)"),
                       &TfrmAddOrEditTypeOfReader::RzBitBtn1Click, &TfrmAddOrEditTypeOfReader::RzBitBtn2Click,
                       {.minimum = QSize(120, 32), .gap = 10});
    RzBitBtn1 = pair.first;
    RzBitBtn2 = pair.second;

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(basic, 0, 0, 1, 2);
    grid->addWidget(books, 1, 0);
    grid->addWidget(magazines, 1, 1);
    grid->addWidget(term, 2, 0);
    grid->addWidget(rent, 2, 1);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(12);
    root->addLayout(grid);
    root->addLayout(pair.row);
    // Width is set to 620, while the height follows the layout's size hint.
    resize(620, sizeHint().height());

    // Tab order in the order of the fields.
    QWidget *order[] = {TypeName, Foregift, BRN_limit, BRD_limit, BD_Rent, BD_Mulct, MRN_limit, MRD_limit,
                        MD_Rent, MD_Mulct, LimitFlag, TimeLimit, FixedRentCheck, FixedRent, FixedNum,
                        RzBitBtn1, RzBitBtn2};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Any text change in the limit box, whether typed or set from code, decides again whether the
    // month count applies.
    connect(LimitFlag, &QComboBox::currentTextChanged, this, &TfrmAddOrEditTypeOfReader::LimitFlagChange);
    // Also when the box is set from code, as when an edited type is loaded.
    connect(FixedRentCheck, &QCheckBox::toggled, this, &TfrmAddOrEditTypeOfReader::FixedRentCheckClick);

    // The dialog starts as a new type; a caller switches to a stored one through editRow.
    appendRow();
}

// id_ 0 stands for no stored row, and the blank ReaderType gives the defaults of a new type.
void TfrmAddOrEditTypeOfReader::appendRow()
{
    id_ = 0;
    setWindowTitle(QStringLiteral("添加读者类型"));
    load(ReaderType());
    FormShow();
}

// Keeps the row's id for the update in RzBitBtn1Click.
void TfrmAddOrEditTypeOfReader::editRow(const ReaderType &row)
{
    id_ = row.id;
    setWindowTitle(QStringLiteral("修改当前选中的读者类型"));
    load(row);
    FormShow();
}

void TfrmAddOrEditTypeOfReader::load(const ReaderType &row)
{
    // Both blockers hold for the whole load, so setting the flag and the checkbox does not run
    // LimitFlagChange or FixedRentCheckClick on half-filled fields.
    const QSignalBlocker b1(LimitFlag), b2(FixedRentCheck);
    loaded_ = row;
    TypeName->setText(row.name);
    Foregift->setValue(row.foregift);
    BRN_limit->setValue(row.bookQuota);
    BRD_limit->setValue(row.bookDays);
    BD_Rent->setValue(row.bookRent);
    BD_Mulct->setValue(row.bookFine);
    MRN_limit->setValue(row.magazineQuota);
    MRD_limit->setValue(row.magazineDays);
    MD_Rent->setValue(row.magazineRent);
    MD_Mulct->setValue(row.magazineFine);
    LimitFlag->setCurrentText(row.limitFlag);
    TimeLimit->setValue(row.months);
    // The box follows the row in FormShow, where its handler does the rest.
    FixedRentCheck->setChecked(false);
    FixedRent->setValue(row.fixedRentFee);
    FixedNum->setValue(row.fixedNum);
    LimitFlag->setEnabled(true);
    // Fee and count are filled but stay disabled unless FormShow ticks the box.
    FixedRent->setEnabled(false);
    FixedNum->setEnabled(false);
}

// A new type is set to the first flag, 无, without signals. An edited type ticks the box from
// loaded_ with signals on, so FixedRentCheckClick enables the fee and count; when fixedRent is
// false the box stays unticked and both stay disabled from load.
void TfrmAddOrEditTypeOfReader::FormShow()
{
    if (isNewRow()) {
        const QSignalBlocker block(LimitFlag);
        LimitFlag->setCurrentIndex(0);
    } else {
        FixedRentCheck->setChecked(loaded_.fixedRent);
    }
    const QString flag = LimitFlag->currentText();
    const bool listed = LimitFlag->findText(flag) >= 0;
    // The month count is enabled only for a flag that is in the list and is not 无; a flag outside
    // the list, for example, clears the count and disables it.
    if (listed && flag.trimmed() != kNo) {
        TimeLimit->setEnabled(true);
    } else {
        TimeLimit->setValue(0);
        TimeLimit->setEnabled(false);
    }
    TypeName->setFocus();
}

// Only the exact flag 有, after trimming, enables the month count; anything else sets it to 0 and
// disables it.
void TfrmAddOrEditTypeOfReader::setTimeLimitFromFlag()
{
    if (LimitFlag->currentText().trimmed() == kYes) {
        TimeLimit->setEnabled(true);
    } else {
        TimeLimit->setValue(0);
        TimeLimit->setEnabled(false);
    }
}

void TfrmAddOrEditTypeOfReader::LimitFlagChange() { setTimeLimitFromFlag(); }

// Ticking the box forces the flag to 有 and locks it, and setting that text also runs
// LimitFlagChange through currentTextChanged. The fee, count and months are then enabled.
void TfrmAddOrEditTypeOfReader::FixedRentCheckClick()
{
    if (FixedRentCheck->isChecked()) {
        LimitFlag->setCurrentText(kYes);
        LimitFlag->setEnabled(false);
        FixedRent->setEnabled(true);
        FixedRent->setFocus();
        FixedNum->setEnabled(true);
        TimeLimit->setEnabled(true);
        return;
    }
    LimitFlag->setEnabled(true);
    // A new type goes back to 无 with no months.
    if (isNewRow()) {
        LimitFlag->setCurrentText(kNo);
        TimeLimit->setValue(0);
        TimeLimit->setEnabled(false);
    } else {
        // An edited type keeps the limit it shows now (ticking the box made it "有").
        setTimeLimitFromFlag();
    }
    LimitFlag->setFocus();
    // Unticking always clears the fee and count, so no fee or count is sent with an unticked box.
    FixedRent->setValue(Money());
    FixedRent->setEnabled(false);
    FixedNum->setValue(0);
    FixedNum->setEnabled(false);
}

// Collects raw texts, not numbers: spin boxes give cleanText without the unit suffix and money
// fields give amountText, and ReaderTypes does the parsing and the checks.
ReaderTypeInput TfrmAddOrEditTypeOfReader::input() const
{
    ReaderTypeInput in;
    in.name = TypeName->text();
    in.foregift = Foregift->amountText();
    in.bookQuota = BRN_limit->cleanText();
    in.bookDays = BRD_limit->cleanText();
    in.bookRent = BD_Rent->amountText();
    in.bookFine = BD_Mulct->amountText();
    in.magazineQuota = MRN_limit->cleanText();
    in.magazineDays = MRD_limit->cleanText();
    in.magazineRent = MD_Rent->amountText();
    in.magazineFine = MD_Mulct->amountText();
    in.limitFlag = LimitFlag->currentText();
    in.months = TimeLimit->cleanText();
    in.fixedRent = FixedRentCheck->isChecked();
    in.fixedRentFee = FixedRent->amountText();
    in.fixedNum = FixedNum->cleanText();
    return in;
}

// Focuses the field ReaderTypes reports and selects its content so the next keystrokes replace it.
// For the combo its line edit is selected; other widgets, such as the checkbox, only get focus.
void TfrmAddOrEditTypeOfReader::focusField(ReaderTypes::Field f)
{
    using F = ReaderTypes::Field;
    QWidget *w = nullptr;
    switch (f) {
    case F::TypeName: w = TypeName; break;
    case F::Foregift: w = Foregift; break;
    case F::BRN_limit: w = BRN_limit; break;
    case F::BRD_limit: w = BRD_limit; break;
    case F::BD_Rent: w = BD_Rent; break;
    case F::BD_Mulct: w = BD_Mulct; break;
    case F::MRN_limit: w = MRN_limit; break;
    case F::MRD_limit: w = MRD_limit; break;
    case F::MD_Rent: w = MD_Rent; break;
    case F::MD_Mulct: w = MD_Mulct; break;
    case F::LimitFlag: w = LimitFlag; break;
    case F::TimeLimit: w = TimeLimit; break;
    case F::FixedRent: w = FixedRent; break;
    case F::FixedNum: w = FixedNum; break;
    case F::FixedRentCheck: w = FixedRentCheck; break;
    case F::None: break;
    }
    if (!w) return;
    w->setFocus();
    if (auto *spin = qobject_cast<QSpinBox *>(w)) spin->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(w)) combo->lineEdit()->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(w)) edit->selectAll();
}

// A new type takes the id that add returns, and an edited type keeps id_ when edit succeeds. Zero
// or less means a rule failed, and the dialog stays open on the named field.
void TfrmAddOrEditTypeOfReader::RzBitBtn1Click()
{
    ReaderTypes::Field focus = ReaderTypes::Field::None;
    const ReaderTypeInput in = input();
    int id = 0;
    if (isNewRow()) {
        id = types_.add(in, &focus);
    } else if (types_.edit(id_, in, &focus)) {
        id = id_;
    }
    if (id <= 0) {
        focusField(focus);
        return;
    }
    // savedId_ keeps the saved type's id for the caller after accept.
    savedId_ = id;
    accept();
}

// Closes without saving.
void TfrmAddOrEditTypeOfReader::RzBitBtn2Click() { reject(); }
