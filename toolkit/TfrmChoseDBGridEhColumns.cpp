/*
 * Shows a QTableView's columns as a checklist and writes the user's choice back as each column's
 * hidden state. The constructor builds the widgets, connects the five buttons and calls fill. fill
 * lists the columns in their on-screen order, keeps each column's model index in the item, and
 * sets minimum_ from the grid's "frozenColumns" property. The three check buttons pass the list to
 * TBast::CheckListItems. Nothing reaches the grid until OkButtonClick, which refuses while fewer
 * than minimum_ items are checked.
 */
#include "TfrmChoseDBGridEhColumns.h"

#include "MessageSink.h"
#include "TBast.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmChoseDBGridEhColumns::TfrmChoseDBGridEhColumns(QTableView *grid, QWidget *parent)
    : QDialog(parent), grid_(grid)
{
    setObjectName(QStringLiteral("TfrmChoseDBGridEhColumns"));
    setWindowTitle(QStringLiteral("选择数据表显示及输出项"));

    auto *listGroup = new QGroupBox(QStringLiteral("显示及输出项目列表"), this);
    ColomnsList = new QTreeWidget(listGroup);
    ColomnsList->setObjectName(QStringLiteral("ColomnsList"));
    ColomnsList->setColumnCount(1);
    ColomnsList->setHeaderLabels({QStringLiteral("项目名称")});
    ColomnsList->setRootIsDecorated(false);
    ColomnsList->setUniformRowHeights(true);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(ColomnsList);

    auto *actionGroup = new QGroupBox(QStringLiteral("操作方式"), this);
    auto *buttons = new QVBoxLayout(actionGroup);
    // Every action button is made here with autoDefault off, so focusing one does not make it the
    // button that Enter presses.
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, actionGroup);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    SelectAllButton = button("SelectAllButton", QStringLiteral("全部选中(&A)"));
    InvertButton = button("InvertButton", QStringLiteral("反向选中(&B)"));
    UnselectButton = button("UnselectButton", QStringLiteral("取消选中(&C)"));
    // The gap separates the three checking buttons from the two that close the dialog.
    buttons->addSpacing(16);
    OkButton = button("OkButton", QStringLiteral("确定操作(&S)"));
    QuitButton = button("QuitButton", QStringLiteral("取消退出(&Q)"));
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(listGroup, 1);
    layout->addWidget(actionGroup);
    resize(420, 360);

    connect(SelectAllButton, &QPushButton::clicked, this, &TfrmChoseDBGridEhColumns::SelectAllButtonClick);
    connect(InvertButton, &QPushButton::clicked, this, &TfrmChoseDBGridEhColumns::InvertButtonClick);
    connect(UnselectButton, &QPushButton::clicked, this, &TfrmChoseDBGridEhColumns::UnselectButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TfrmChoseDBGridEhColumns::OkButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &TfrmChoseDBGridEhColumns::QuitButtonClick);

    // fill runs once, after the connections, so the list shows the grid as it was when the dialog
    // opened.
    fill();
}

void TfrmChoseDBGridEhColumns::fill()
{
    // Clearing first keeps a second call from doubling the rows. Resetting minimum_ means a
    // missing grid or model leaves it at 0, so OK accepts any count.
    ColomnsList->clear();
    minimum_ = 0;
    if (!grid_ || !grid_->model())
        return;
    const int frozen = grid_->property("frozenColumns").toInt();
    // A missing property converts to 0. Example: frozenColumns 2 gives minimum 3, while 0 or -1
    // gives 0.
    minimum_ = frozen > 0 ? frozen + 1 : 0;

    const QHeaderView *header = grid_->horizontalHeader();
    // The loop walks visual positions so the list order matches the screen. logicalIndex maps back
    // to the model column: if model column 3 was dragged to the front, v = 0 yields logical 3.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        auto *item = new QTreeWidgetItem(ColomnsList);
        item->setText(0, grid_->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
        // The logical index kept in UserRole lets OkButtonClick reach the right column whatever
        // the list order.
        item->setData(0, Qt::UserRole, logical);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, grid_->isColumnHidden(logical) ? Qt::Unchecked : Qt::Checked);
    }
}

// Only items that are fully Checked are counted.
int TfrmChoseDBGridEhColumns::checkedCount() const
{
    int n = 0;
    for (int i = 0; i < ColomnsList->topLevelItemCount(); ++i)
        if (ColomnsList->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++n;
    return n;
}

void TfrmChoseDBGridEhColumns::SelectAllButtonClick()
{
    int count = 0;
    // count is passed in, and its value afterwards is not used by any of the three handlers.
    TBast::CheckListItems(ColomnsList, 1, count);
}

void TfrmChoseDBGridEhColumns::InvertButtonClick()
{
    int count = 0;
    TBast::CheckListItems(ColomnsList, -1, count);
}

void TfrmChoseDBGridEhColumns::UnselectButtonClick()
{
    int count = 0;
    TBast::CheckListItems(ColomnsList, 0, count);
}

void TfrmChoseDBGridEhColumns::OkButtonClick()
{
    // Example: with minimum 3 and two items checked, a warning naming 3 is shown, the dialog stays
    // open and the grid is untouched.
    if (checkedCount() < minimum_) {
        MessageSink::current().notify(
            QStringLiteral("当前数据表内至少需要保留%1列显示项目！").arg(minimum_), MsgKind::Warn);
        return;
    }
    // Without a grid nothing is written, but the dialog still accepts.
    if (grid_) {
        for (int i = 0; i < ColomnsList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = ColomnsList->topLevelItem(i);
            // An unchecked item hides its column and a checked one shows it, addressed by the
            // logical index stored in fill.
            grid_->setColumnHidden(item->data(0, Qt::UserRole).toInt(), item->checkState(0) != Qt::Checked);
        }
    }
    accept();
}

// Cancelling leaves the grid as it was, because only OkButtonClick writes to it.
void TfrmChoseDBGridEhColumns::QuitButtonClick() { reject(); }
