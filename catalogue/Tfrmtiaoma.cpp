/*
 * Builds a sheet of home-made barcode labels. open() keeps one instance of the screen in a
 * QPointer and reopens it, so the ranges held by sheet_, a BarcodeSheet over the database, last
 * between openings until the dialog is destroyed. Each range (name, prefix, suffix, start and end
 * number) is added, removed or cleared through sheet_, and the list view is rebuilt from
 * sheet_.ranges(). Printing starts at the row and column chosen in the two combos. Their choices
 * follow the workstation's label geometry and are refreshed after the label setup dialog.
 */
#include "Tfrmtiaoma.h"

#include "Database.h"
#include "Globals.h"
#include "LabelGeometry.h"
#include "LabelPrinter.h"
#include "MessageSink.h"
#include "ModalScreen.h"
#include "TfrmLabelSetup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPointer<Tfrmtiaoma> &theScreen()
{
    // The QPointer becomes null when the screen is destroyed, so open() then builds a new one.
    static QPointer<Tfrmtiaoma> screen;
    return screen;
}

Tfrmtiaoma::ExecHook &execHook()
{
    // Test hook: while set, open() hands the screen to it instead of calling exec.
    static Tfrmtiaoma::ExecHook hook;
    return hook;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, Enter in a field presses none of these buttons.
    b->setAutoDefault(false);
    b->setMinimumSize(112, 32);
    return b;
}

QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

Tfrmtiaoma::Tfrmtiaoma(const Database &db, QWidget *parent) : QDialog(parent), sheet_(db, sink_)
{
    build();
}

void Tfrmtiaoma::build()
{
    setObjectName(QStringLiteral("frmtiaoma"));
    setWindowTitle(QStringLiteral("自制条码"));

    auto *group = new QGroupBox(QStringLiteral("条码信息"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = makeEdit(group, "Edit1");
    Edit3 = makeEdit(group, "Edit3");
    Edit4 = makeEdit(group, "Edit4");
    Edit5 = makeEdit(group, "Edit5");
    Edit6 = makeEdit(group, "Edit6");
    // Limits: 225 characters for the name, 40 each for prefix and suffix, 10 digits per number.
    Edit1->setMaxLength(225);
    Edit3->setMaxLength(40);
    Edit4->setMaxLength(40);
    // The numbers take the digits 0-9 only.
    for (QLineEdit *e : {Edit5, Edit6}) {
        // "[0-9]*" also accepts an empty field, so empty numbers still reach addRange, which
        // decides on them.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setMaxLength(10);
    }
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(group);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    SheetInfo = new QLabel(group);
    SheetInfo->setObjectName(QStringLiteral("SheetInfo"));

    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("商品名称"), group), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("条码前缀"), group), 1, 0);
    grid->addWidget(Edit3, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("条码后缀"), group), 1, 2);
    grid->addWidget(Edit4, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("条    码"), group), 2, 0);
    grid->addWidget(Edit5, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), group), 2, 2, Qt::AlignCenter);
    grid->addWidget(Edit6, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("行 位 置"), group), 3, 0);
    grid->addWidget(ComboBox1, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("列 位 置"), group), 3, 2, Qt::AlignCenter);
    grid->addWidget(ComboBox2, 3, 3);
    grid->addWidget(SheetInfo, 4, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // A flat list: ranges have no children, so no root decoration.
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("商品名称"), QStringLiteral("前缀"), QStringLiteral("后缀"),
                                QStringLiteral("数字码（起）"), QStringLiteral("数字码（末）")});
    ListView1->header()->setSectionResizeMode(QHeaderView::Stretch);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setMinimumHeight(180);

    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("添加条码信息"));
    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("清除选中信息"));
    BitBtn3 = makeButton(this, "BitBtn3", QStringLiteral("清除全部信息"));
    BitBtn6 = makeButton(this, "BitBtn6", QStringLiteral("标签纸设置"));
    BitBtn4 = makeButton(this, "BitBtn4", QStringLiteral("打印"));
    BitBtn5 = makeButton(this, "BitBtn5", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {BitBtn6, BitBtn4, BitBtn5}) buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmtiaoma::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmtiaoma::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmtiaoma::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfrmtiaoma::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tfrmtiaoma::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tfrmtiaoma::BitBtn6Click);

    // Filled here so the combos hold positions even before the first FormShow.
    fillPositions();
    resize(680, 520);
}

// Rows and columns of the workstation's label sheet; the position chosen is kept where it still
// exists, otherwise it goes back to 1.
void Tfrmtiaoma::fillPositions()
{
    const LabelGeometry g = LabelGeometry::forWorkstation();
    const auto fill = [](QComboBox *box, int count) {
        // Example: with row 5 chosen (index 4), a sheet of 3 rows resets to index 0 (row 1) and
        // one of 8 rows keeps index 4. An empty box gives -1, which also becomes 0.
        const int was = box->currentIndex();
        box->clear();
        // Item data holds the 1-based number that BitBtn4Click reads back.
        for (int i = 1; i <= count; ++i) box->addItem(QString::number(i), i);
        box->setCurrentIndex(was >= 0 && was < count ? was : 0);
    };
    fill(ComboBox1, g.rows());
    fill(ComboBox2, g.columns());
    SheetInfo->setText(QStringLiteral("标签纸每页%1列×%2行，标签%3×%4毫米")
                           .arg(g.columns()).arg(g.rows()).arg(g.labelWidth, 0, 'f', 1).arg(g.labelHeight, 0, 'f', 1));
}

void Tfrmtiaoma::open(QWidget *parent)
{
    QPointer<Tfrmtiaoma> &screen = theScreen();
    // Built on the first call or after destruction, owned by that call's parent; later calls
    // ignore parent.
    if (!screen) {
        Database *db = SharedConnection();
        // Without a shared connection nothing is shown.
        if (!db) return;
        screen = new Tfrmtiaoma(*db, parent);
    }
    // FormShow runs on every opening, so the positions follow any new geometry and the list shows
    // ranges kept from earlier openings.
    screen->FormShow();
    if (execHook())
        execHook()(*screen);
    else
        screen->exec();
}

Tfrmtiaoma *Tfrmtiaoma::instance()
{
    return theScreen();
}

void Tfrmtiaoma::setExecHook(ExecHook hook)
{
    execHook() = std::move(hook);
}

void Tfrmtiaoma::FormShow()
{
    fillPositions();
    fillList();
    Edit1->setFocus();
}

void Tfrmtiaoma::fillList()
{
    ListView1->clear();
    // Rows follow the order of sheet_.ranges(), so a row's top-level index is its range index.
    for (const BarcodeRange &r : sheet_.ranges())
        new QTreeWidgetItem(ListView1, {r.name, r.prefix, r.suffix, r.start, r.end});
}

void Tfrmtiaoma::clearInputs()
{
    for (QLineEdit *e : {Edit1, Edit3, Edit4, Edit5, Edit6}) e->clear();
}

QLineEdit *Tfrmtiaoma::field(BarcodeSheet::Field f) const
{
    switch (f) {
    case BarcodeSheet::Field::Name: return Edit1;
    case BarcodeSheet::Field::Prefix: return Edit3;
    case BarcodeSheet::Field::Suffix: return Edit4;
    case BarcodeSheet::Field::Start: return Edit5;
    case BarcodeSheet::Field::End: return Edit6;
    case BarcodeSheet::Field::None: break;
    }
    return nullptr;
}

void Tfrmtiaoma::BitBtn1Click()
{
    BarcodeSheet::Refusal refusal;
    // On refusal the fields keep what was typed. Focus and selection follow the field names in
    // refusal, and Field::None maps to no field, so nothing is touched for it.
    const bool added = sheet_.addRange(Edit1->text(), Edit3->text(), Edit4->text(), Edit5->text(), Edit6->text(), &refusal);
    if (added) {
        fillList();
        clearInputs();
    }
    if (QLineEdit *e = field(refusal.focus)) e->setFocus();
    if (QLineEdit *e = field(refusal.select)) e->selectAll();
}

void Tfrmtiaoma::BitBtn2Click()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (sheet_.ranges().isEmpty() || !item) {
        MessageSink::current().notify(QStringLiteral("请您选中所要删除的数据！"), MsgKind::Infor);
        ListView1->setFocus();
        return;
    }
    // The item's top-level index is the index of its range, since fillList builds the rows in
    // order.
    sheet_.removeRange(ListView1->indexOfTopLevelItem(item));
    fillList();
    clearInputs();
}

void Tfrmtiaoma::BitBtn3Click()
{
    sheet_.clear();
    fillList();
    clearInputs();
}

void Tfrmtiaoma::BitBtn4Click()
{
    LabelPrinter labels(LabelGeometry::forWorkstation());
    // currentData is invalid when a combo is empty, and row and column then default to 1.
    const int row = ComboBox1->currentData().isValid() ? ComboBox1->currentData().toInt() : 1;
    const int column = ComboBox2->currentData().isValid() ? ComboBox2->currentData().toInt() : 1;
    // The preview opens only when print returns true. A failure with no ranges sends the user to
    // the name field; any other failure leaves the focus alone.
    if (sheet_.print(row, column, labels)) {
        labels.preview(this, QStringLiteral("自制条码"));
    } else if (sheet_.ranges().isEmpty()) {
        Edit1->setFocus();
        Edit1->selectAll();
    }
}

void Tfrmtiaoma::BitBtn5Click()
{
    // close() hides the dialog; the instance stays in theScreen with its ranges.
    close();
}

void Tfrmtiaoma::BitBtn6Click()
{
    // The setup writes into G().ini; fillPositions then rereads the workstation geometry, whether
    // it was saved or cancelled.
    TfrmLabelSetup setup(G().ini, this);
    setup.exec();
    fillPositions();
}
