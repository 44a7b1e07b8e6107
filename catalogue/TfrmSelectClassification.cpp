/*
 * Lets an editor pick one class from the classification tree. choose() builds the chooser on the
 * global database and tree-cache path and shows the maintenance button only with the operator's
 * 书籍类别设置 right. It runs the chooser modally, or through the test hook, and returns choice(). The
 * tree comes from the cache file, or from the table when no file exists, and is reloaded after the
 * maintenance screen closes. Picking by button, double click or Enter stores the selected node's
 * code and name and accepts.
 */
#include "TfrmSelectClassification.h"

#include "CommandGroup.h"
#include "CategoryTree.h"
#include "ClassTreeCache.h"
#include "Classification.h"
#include "Database.h"
#include "Globals.h"
#include "ListScreen.h"
#include "MessageSink.h"
#include "OperatorRights.h"
#include "Tfrmclassification.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
TfrmSelectClassification::ExecHook &execHook()
{
    // One hook shared by every chooser; while it is empty choose() calls exec.
    static TfrmSelectClassification::ExecHook hook;
    return hook;
}

// The size of the command buttons.
const QSize kButtonSize(150, 34);
} // namespace

TfrmSelectClassification::TfrmSelectClassification(QWidget *parent) : QDialog(parent)
{
    // Without a database SpeedButton1Click does nothing and loadTree can only read the file; this
    // constructor loads nothing until FormShow is called.
    build();
}

TfrmSelectClassification::TfrmSelectClassification(const Database &db, const QString &treeFile,
                                                   const QString &callerName, QWidget *parent)
    : QDialog(parent), db_(&db), treeFile_(treeFile), callerName_(callerName)
{
    build();
    // The tree is loaded at construction, before choose() sets the rights and shows the dialog.
    FormShow();
}

void TfrmSelectClassification::build()
{
    setObjectName(QStringLiteral("frmSelectClassification"));
    setWindowTitle(QStringLiteral("选择籍类类别"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    RzGroupBox2 = MakeTreePanel(this, QStringLiteral("书籍类别表"), TreeView1);
    // A double click picks the class (connected to SpeedButton2Click below) instead of expanding
    // the node.
    TreeView1->setExpandsOnDoubleClick(false);
    // The filter turns Enter in the tree into a pick; see eventFilter.
    TreeView1->installEventFilter(this);

    SpeedButton1 = MakeCommandButton(this, "SpeedButton1", QStringLiteral("编辑书籍类别(&E)"), kButtonSize);
    SpeedButton2 = MakeCommandButton(this, "SpeedButton2", QStringLiteral("选择选中类别(&S)"), kButtonSize);
    SpeedButton3 = MakeCommandButton(this, "SpeedButton3", QStringLiteral("退出当前操作(&Q)"), kButtonSize);
    RzGroupBox1 = MakeCommandGroup(this, "RzGroupBox1", QStringLiteral("操作项"), Qt::Vertical, QMargins(12, 14, 12, 12),
                                   {SpeedButton1, SpeedButton2}, {SpeedButton3});

    LayOutBesideCommands(this, RzGroupBox2, RzGroupBox1);
    resize(600, 520);

    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmSelectClassification::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmSelectClassification::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TfrmSelectClassification::SpeedButton3Click);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TfrmSelectClassification::SpeedButton2Click);
}

void TfrmSelectClassification::setExecHook(ExecHook hook) { execHook() = std::move(hook); }

std::optional<ClassChoice> TfrmSelectClassification::choose(QWidget *parent, const QString &callerName)
{
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return std::nullopt;
    }
    TfrmSelectClassification chooser(*G().db, G().TreeCachePath, callerName, parent);
    bool allowed = false;
    try {
        // A DbError is reported and leaves allowed false, so the maintenance button is hidden.
        allowed = OperatorRights::mayUse(*G().db, G().OperatorName, QStringLiteral("书籍类别设置"));
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
    }
    chooser.setMaintenanceAllowed(allowed);
    if (execHook())
        execHook()(chooser);
    else
        chooser.exec();
    // nullopt when the chooser closed without a pick, since choice_ is set only in
    // SpeedButton2Click.
    return chooser.choice();
}

void TfrmSelectClassification::setMaintenanceAllowed(bool allowed) { SpeedButton1->setVisible(allowed); }

void TfrmSelectClassification::loadTree()
{
    // The tree as the maintenance screen last left it; until it has written the file, the table.
    if (ClassTreeCache::LoadClassTree(TreeView1, treeFile_)) return;
    // When the file exists but could not be loaded, the table is not read and the tree is not
    // cleared here; the table is used only when there is no file.
    if (!QFileInfo::exists(treeFile_) && db_) {
        TreeView1->clear();
        CurrentMessageSink sink;
        // A temporary Classification reports through a sink on the current MessageSink and fills
        // the tree.
        Classification(*db_, sink).load(TreeView1);
    }
}

void TfrmSelectClassification::FormShow()
{
    loadTree();
    TreeView1->setFocus();
}

void TfrmSelectClassification::SpeedButton1Click()
{
    if (!db_) return;
    Tfrmclassification screen(*db_, treeFile_, objectName(), this);
    if (screenRunner_)
        screenRunner_(&screen);
    else
        screen.exec();
    // The maintenance screen wrote the file as it closed: show the classes as they are now.
    TreeView1->clear();
    // Reloads from the file the maintenance screen just wrote, or from the table if it wrote none.
    loadTree();
    TreeView1->setFocus();
}

void TfrmSelectClassification::SpeedButton2Click()
{
    // An empty tree gets its own warning before any selection is looked at.
    if (TreeView1->topLevelItemCount() == 0) {
        MessageSink::current().notify(QStringLiteral("当前书籍类别信息为空，没有可选对象！"), MsgKind::Warn);
        return;
    }
    QTreeWidgetItem *item = CategoryTree::selectedNode(TreeView1);
    if (!item) {
        MessageSink::current().notify(QStringLiteral("请选中所要添加的书籍类别！"), MsgKind::Warn);
        return;
    }
    // SplitSelectedNode takes the tree rather than the item, so the item is made current first.
    TreeView1->setCurrentItem(item);
    const ClassTreeCache::NodeParts parts = ClassTreeCache::SplitSelectedNode(TreeView1);
    // choice_ is set before accept, so choose() sees it after exec returns.
    choice_ = ClassChoice{parts.code, parts.name};
    accept();
}

void TfrmSelectClassification::SpeedButton3Click() { reject(); }

bool TfrmSelectClassification::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and keypad Enter both pick; focus moves to the select button as a click would.
        // The event is consumed so the tree does not handle it too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton2->setFocus();
            SpeedButton2Click();
            return true;
        }
    }
    // Other events, and every other watched object, go to the base class.
    return QDialog::eventFilter(watched, event);
}
