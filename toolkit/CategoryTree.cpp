/*
 * Reads a parent-linked category table into a QTreeWidget and writes each add, edit or delete to
 * the table before it touches the tree. Each node keeps its TNodeInfo in Qt::UserRole of column 0,
 * which nodeInfo reads back, and selectedNode picks the node an edit or delete acts on. Loading
 * reads the top-level rows and all other rows in two queries, then attaches children recursively
 * from a hash keyed by parent id while the busy window advances.
 */
#include "CategoryTree.h"

#include "Database.h"
#include "MessageSink.h"
#include "ProgressStep.h"
#include "TBast.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QTreeWidget>
#include <functional>

namespace {
constexpr MsgKind Warn = MsgKind::Warn;

// Column order follows the select lists built from fields: id, parent, code, name.
TNodeInfo readNode(const QSqlQuery &q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

// The nodes of a subtree in the order they are deleted: from the node down to its last child,
// again and again until a leaf, so every row is deleted before its parent.
void collectDeepestFirst(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out)
{
    // Children are visited last to first before the node itself is appended, so for A with leaf
    // children B and C the list is C, B, A.
    for (int i = item->childCount() - 1; i >= 0; --i)
        collectDeepestFirst(item->child(i), out);
    out << item;
}
}

CategoryTree::CategoryTree(const Database &db, MessageSink &sink) : db_(db), sink_(sink)
{
    // Registers TNodeInfo under its name with Qt's meta-type system each time a CategoryTree is
    // constructed.
    qRegisterMetaType<TNodeInfo>("TNodeInfo");
}

MessageSink &CategoryTree::sink() const { return sink_; }

// Blankness is judged after trimming, but the parts are joined untrimmed: code "01" and name
// "Books" give "01-Books", code "01" with name "  " gives "01", and both blank give an empty
// caption.
QString CategoryTree::caption(const QString &code, const QString &name)
{
    const bool hasCode = !code.trimmed().isEmpty();
    const bool hasName = !name.trimmed().isEmpty();
    if (hasCode && hasName) return code + QLatin1Char('-') + name;
    return hasCode ? code : (hasName ? name : QString());
}

TNodeInfo CategoryTree::nodeInfo(const QTreeWidgetItem *item)
{
    // A null item yields an all-empty record, as does an item whose stored value does not convert.
    if (!item) return {};
    return item->data(0, Qt::UserRole).value<TNodeInfo>();
}

QTreeWidgetItem *CategoryTree::makeNode(const TNodeInfo &info)
{
    auto *item = new QTreeWidgetItem(QStringList{caption(info.code, info.name)});
    item->setData(0, Qt::UserRole, QVariant::fromValue(info));
    return item;
}

QTreeWidgetItem *CategoryTree::selectedNode(const QTreeWidget *tree)
{
    if (!tree) return nullptr;
    // The current item counts only while it is also selected; otherwise the first entry of
    // selectedItems is taken.
    QTreeWidgetItem *current = tree->currentItem();
    if (current && current->isSelected()) return current;
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool CategoryTree::validate(const QString &codeColumn, const QString &nameColumn, const QString &code,
                            const QString &name) const
{
    // Code is checked before name, so with both blank only the code column's warning appears.
    if (code.trimmed().isEmpty()) {
        sink().notify(codeColumn + QStringLiteral("不能为空值!"), Warn);
        return false;
    }
    if (name.trimmed().isEmpty()) {
        sink().notify(nameColumn + QStringLiteral("不能为空值!"), Warn);
        return false;
    }
    return true;
}

void CategoryTree::LoadTree(QTreeWidget *tree, const QString &table, const QString &idColumn,
                            const QString &parentColumn, const QString &codeColumn, const QString &nameColumn) const
{
    const QString fields = QStringLiteral("%1,%2,%3,%4").arg(idColumn, parentColumn, codeColumn, nameColumn);
    // Maximum for the progress steps, read as one scalar from the table through the dialect's
    // expression for idColumn.
    const int maxStep = db_.scalar(QStringLiteral("select %1as Maxstep from %2")
                                       .arg(db_.dialect().countOrZero(idColumn), table)).toInt();

    QList<TNodeInfo> topLevel;
    {
        QSqlQuery q = db_.run(QStringLiteral("select %1 from %2 where %3=0 order by %4")
                                  .arg(fields, table, parentColumn, codeColumn));
        while (q.next()) topLevel << readNode(q);
    }
    // Returning before clear() is what leaves the previous tree on screen when there is no
    // top-level row.
    if (topLevel.isEmpty()) return;

    // Every other row in one read, grouped by parent in id order; a row is shown only when its
    // parent is shown, so rows whose parent is missing stay out of the tree.
    QHash<qint64, QList<TNodeInfo>> children;
    {
        QSqlQuery q = db_.run(QStringLiteral("select %1 from %2 where %3<>0 order by %4")
                                  .arg(fields, table, parentColumn, idColumn));
        while (q.next()) {
            const TNodeInfo row = readNode(q);
            // Rows are grouped under the parent id in column 1; since the query orders by id, each
            // list holds its children in id order.
            children[q.value(1).toLongLong()] << row;
        }
    }

    // Clearing happens only after both reads, so a query that throws leaves the old tree shown.
    tree->clear();
    ProgressState busy;
    // Held in std::function so the lambda can call itself; each child is attached, counted as one
    // step and then filled with its own children, depth first.
    std::function<void(QTreeWidgetItem *, const TNodeInfo &)> addChildren =
        [&](QTreeWidgetItem *parent, const TNodeInfo &info) {
            const auto found = children.constFind(info.id.toLongLong());
            if (found == children.constEnd()) return;
            for (const TNodeInfo &child : *found) {
                QTreeWidgetItem *item = makeNode(child);
                parent->addChild(item);
                // A child steps before its subtree is built, a top-level node after its subtree;
                // each shown node advances the count once.
                TBast::ProgressStep(maxStep, busy, false);
                addChildren(item, child);
            }
        };
    for (const TNodeInfo &top : topLevel) {
        QTreeWidgetItem *item = makeNode(top);
        tree->addTopLevelItem(item);
        addChildren(item, top);
        TBast::ProgressStep(maxStep, busy, false);
    }
    // Rows that could not be reached leave the count short of its maximum.
    busy.close();
}

bool CategoryTree::GetSelectedNodeData(QTreeWidget *tree, TNodeInfo &node) const
{
    if (!tree || tree->topLevelItemCount() == 0) {
        sink().notify(QStringLiteral("当前数据为空,没有可修改的对象!"), Warn);
        return false;
    }
    QTreeWidgetItem *item = selectedNode(tree);
    if (!item) {
        sink().notify(QStringLiteral("请选中所要修改的类别!"), Warn);
        return false;
    }
    node = nodeInfo(item);
    return true;
}

bool CategoryTree::AddTreeNode(QTreeWidget *tree, const QString &table, const QString &idColumn,
                               const QString &parentColumn, const QString &codeColumn, const QString &nameColumn,
                               const QString &code, const QString &name, bool asSibling) const
{
    if (!validate(codeColumn, nameColumn, code, name)) return false;

    QTreeWidgetItem *selected = selectedNode(tree);
    // With nothing selected the first top-level node becomes current, so the new row attaches to
    // it rather than to the top level.
    if (!selected && tree->topLevelItemCount() > 0) {
        selected = tree->topLevelItem(0);
        tree->setCurrentItem(selected);
    }

    // Reads at most one id only to learn whether the table has any row; an empty table forces
    // parent 0 whatever is selected.
    const bool tableEmpty = !db_.exists(QStringLiteral("select %1 from %2 order by %1 desc limit 1").arg(idColumn, table));
    qint64 parent = 0;
    if (!tableEmpty && selected) {
        const TNodeInfo at = nodeInfo(selected);
        // For a selected node with id 7 and parent 3, a sibling gets parent 3 and a child gets
        // parent 7.
        parent = (asSibling ? at.parent : at.id).toLongLong();
    }

    // The id comes from the insert's returning clause, so the node carries the id the database
    // assigned.
    QSqlQuery q = db_.run(QStringLiteral("insert into %1 (%2,%3,%4) values (?,?,?) returning %5")
                              .arg(table, parentColumn, codeColumn, nameColumn, idColumn),
                          {parent, code, name});
    if (!q.next())
        throw DbError(QStringLiteral("新增的类别没有返回编号"), table);
    const TNodeInfo info{q.value(0).toString(), QString::number(parent), code, name};

    QTreeWidgetItem *item = makeNode(info);
    // Placement follows the parent value: parent 0 goes to the top level, a child under the
    // selected node, a sibling under the selected node's parent item, or to the top level when
    // that item has no parent.
    if (parent == 0 || !selected)
        tree->addTopLevelItem(item);
    else if (!asSibling)
        selected->addChild(item);
    else if (QTreeWidgetItem *up = selected->parent())
        up->addChild(item);
    else
        tree->addTopLevelItem(item);
    // The new node becomes current, so the next action starts from it.
    tree->setCurrentItem(item);
    return true;
}

bool CategoryTree::EditTreeNode(QTreeWidget *tree, const QString &table, const QString &idColumn,
                                const QString &codeColumn, const QString &nameColumn, const QString &code,
                                const QString &name) const
{
    if (!validate(codeColumn, nameColumn, code, name)) return false;
    TNodeInfo info;
    if (!GetSelectedNodeData(tree, info)) return false;
    // The same node GetSelectedNodeData just read, fetched again to update its data and caption.
    QTreeWidgetItem *item = selectedNode(tree);

    // Only code and name change; id and parent stay as read, and the affected-row count tells
    // whether the row still exists.
    const int changed = db_.exec(QStringLiteral("update %1 set %2=?,%3=? where %4=?")
                                     .arg(table, codeColumn, nameColumn, idColumn),
                                 {code, name, info.id.toLongLong()});
    if (changed == 0) {
        // Another workstation deleted the row since the tree was read.
        sink().notify(QStringLiteral("该类别已不存在，可能已被其他用户删除，请重新打开本窗口！"), Warn);
        return false;
    }
    info.code = code;
    info.name = name;
    // Both the stored record and the caption are rewritten, so nodeInfo and the caption rule stay
    // in step.
    item->setData(0, Qt::UserRole, QVariant::fromValue(info));
    item->setText(0, caption(code, name));
    return true;
}

bool CategoryTree::DeleteTreeNode(QTreeWidget *tree, const QString &table, const QString &idColumn) const
{
    if (!tree || tree->topLevelItemCount() == 0) {
        sink().notify(QStringLiteral("当前数据为空,没有可删除的对象!"), Warn);
        return false;
    }
    QTreeWidgetItem *item = selectedNode(tree);
    if (!item) {
        sink().notify(QStringLiteral("请选中所要删除的类别!"), Warn);
        return false;
    }
    if (!sink().ask(QStringLiteral("删除[") + item->text(0)
                        + QStringLiteral("]这个类别将会连同删除其子类,是否确定要进行删除操作?"),
                    AskKind::YesNo))
        return false;

    QList<QTreeWidgetItem *> order;
    // The order holds only nodes present in the tree, so the deletes reach exactly the rows the
    // tree shows under the item.
    collectDeepestFirst(item, order);
    {
        // All rows or none: a failure part-way leaves table and tree as they were.
        Transaction t(db_);
        const QString sql = QStringLiteral("delete from %1 where %2=?").arg(table, idColumn);
        for (const QTreeWidgetItem *node : order)
            db_.exec(sql, {nodeInfo(node).id.toLongLong()});
        t.commit();
    }
    // Reached only after the commit; a thrown DbError skips it and the tree stays whole.
    delete item;   // takes its children with it
    return true;
}

void CategoryTree::LoadValueTree(QTreeWidget *tree, const QString &table, const QString &column,
                                 const QString &rootCaption) const
{
    QStringList values;
    QSqlQuery q = db_.run(QStringLiteral("select distinct %1 from %2 order by %1").arg(column, table));
    while (q.next())
        if (!q.value(0).isNull()) values << q.value(0).toString();
    if (values.isEmpty()) return;

    tree->clear();
    // The root caption and the values are all top-level siblings, the root first, then the values
    // in the query's sorted order.
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{rootCaption}));
    for (const QString &v : values)
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{v}));
}
