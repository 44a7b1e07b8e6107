/*
 * The maintenance screen for the classification tree. rules_ is a Classification over the database
 * reporting to the sink_ member; it loads the tree on construction and records whether that load
 * succeeded. Adding and editing run a TfrmEditClassification over the same rules and tree, and
 * deleting goes straight to rules_.remove. Closing through done() writes the tree to the tree file
 * once, and only when the load succeeded.
 */
#include "Tfrmclassification.h"

#include "CommandGroup.h"
#include "Database.h"
#include "Globals.h"
#include "ListScreen.h"
#include "MessageSink.h"
#include "TfrmEditClassification.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The size of the command buttons.
const QSize kButtonSize(150, 34);
} // namespace

Tfrmclassification::Tfrmclassification(const Database &db, const QString &treeFile, const QString &callerName,
                                       QWidget *parent)
    : QDialog(parent), rules_(db, sink_), treeFile_(treeFile), callerName_(callerName)
{
    setObjectName(QStringLiteral("frmclassification"));
    setWindowTitle(QStringLiteral("书籍类别设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    RzGroupBox2 = MakeTreePanel(this, QStringLiteral("书籍类别表"), TreeView1);
    TreeView1->header()->setStretchLastSection(true);

    SpeedButton1 = MakeCommandButton(this, "SpeedButton1", QStringLiteral("添加同级类别(&A)"), kButtonSize);
    SpeedButton2 = MakeCommandButton(this, "SpeedButton2", QStringLiteral("添加下级类别(&N)"), kButtonSize);
    SpeedButton3 = MakeCommandButton(this, "SpeedButton3", QStringLiteral("修改选中类别(&E)"), kButtonSize);
    SpeedButton4 = MakeCommandButton(this, "SpeedButton4", QStringLiteral("删除选中类别(&D)"), kButtonSize);
    SpeedButton5 = MakeCommandButton(this, "SpeedButton5", QStringLiteral("退出当前操作(&Q)"), kButtonSize);
    RzGroupBox1 = MakeCommandGroup(this, "RzGroupBox1", QStringLiteral("操作项"), Qt::Vertical, QMargins(12, 14, 12, 12),
                                   {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}, {SpeedButton5});

    LayOutBesideCommands(this, RzGroupBox2, RzGroupBox1);
    resize(600, 520);

    connect(SpeedButton1, &QPushButton::clicked, this, &Tfrmclassification::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tfrmclassification::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tfrmclassification::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &Tfrmclassification::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &Tfrmclassification::SpeedButton5Click);

    // Loading in the constructor means tree() already shows the table when open() or a test runs
    // the screen.
    FormShow();
}

void Tfrmclassification::open(QWidget *parent)
{
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    Tfrmclassification screen(*G().db, G().TreeCachePath, QString(), parent);
    // The screen lives on the stack and is freed when exec returns.
    screen.exec();
}

void Tfrmclassification::FormShow()
{
    // A false result keeps done() from overwriting the tree file with an empty or partial tree.
    loaded_ = rules_.load(TreeView1);
}

void Tfrmclassification::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The commands have the focus, as the screen opens.
    SpeedButton1->setFocus();
}

void Tfrmclassification::done(int result)
{
    // done() can be reached more than once; closed_ lets only the first call write the file.
    if (!closed_) {
        closed_ = true;
        if (loaded_) rules_.saveTreeFile(TreeView1, treeFile_);
    }
    QDialog::done(result);
}

void Tfrmclassification::openDialog(const QString &caption, const TNodeInfo &node)
{
    // The dialog works on rules_ and TreeView1 themselves, so a save inside it changes the tree
    // shown here directly.
    TfrmEditClassification dialog(rules_, TreeView1, this);
    dialog.setMode(caption, node);
    if (dialogRunner_)
        dialogRunner_(&dialog);
    else
        dialog.exec();
    // Focus returns to the tree whether the dialog saved or was cancelled.
    TreeView1->setFocus();
}

void Tfrmclassification::SpeedButton1Click() { openDialog(TfrmEditClassification::addSiblingCaption()); }

void Tfrmclassification::SpeedButton2Click() { openDialog(TfrmEditClassification::addChildCaption()); }

void Tfrmclassification::SpeedButton3Click()
{
    TNodeInfo node;
    // When rules_.selected returns false, no edit dialog opens.
    if (!rules_.selected(TreeView1, node)) return;
    openDialog(TfrmEditClassification::editCaption(), node);
}

// Deletion goes to rules_ with the tree and opens no dialog of this screen.
void Tfrmclassification::SpeedButton4Click() { rules_.remove(TreeView1); }

void Tfrmclassification::SpeedButton5Click() { reject(); }
