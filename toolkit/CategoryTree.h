#pragma once
#include <QMetaType>
#include <QString>

class Database;
class MessageSink;
class QTreeWidget;
class QTreeWidgetItem;

// What each node of a category tree carries (Qt::UserRole of column 0): the row's id, its
// parent's id (0 for a top-level category), code and name, all as text.
struct TNodeInfo {
    QString id;
    QString parent;
    QString code;
    QString name;
    bool operator==(const TNodeInfo &o) const
    {
        return id == o.id && parent == o.parent && code == o.code && name == o.name;
    }
};
Q_DECLARE_METATYPE(TNodeInfo)

// Loads a table of categories (rows with an id, a parent id, a code and a name) into a tree and
// keeps tree and table in step when a category is added, edited or deleted. The caller names the
// table and its columns (from code, never from input); every value is bound. The database is
// written first and the tree changed only when that succeeded; a failing statement throws DbError
// to the caller with nothing changed. Messages go to the given sink.
//
// Top-level categories (parent 0) are ordered by code, children by id. A node's caption is
// code + "-" + name, or the non-blank one alone; other screens split it at the first "-".
class CategoryTree {
public:
    CategoryTree(const Database &db, MessageSink &sink);

    // Fills the tree, showing the busy window while it reads. Rows whose parent is not in the
    // tree are never shown. With no top-level row the tree keeps what it showed.
    void LoadTree(QTreeWidget *tree, const QString &table, const QString &idColumn, const QString &parentColumn,
                  const QString &codeColumn, const QString &nameColumn) const;
    // The selected node's record; false after a warning when the tree is empty or nothing is selected.
    bool GetSelectedNodeData(QTreeWidget *tree, TNodeInfo &node) const;
    // Adds a row and then its node, as the last sibling or the last child of the selected node
    // (the first node is selected when none is). Into an empty table, or with nothing to attach
    // to, the row gets parent 0 and the node goes to the top level. The new node is selected.
    bool AddTreeNode(QTreeWidget *tree, const QString &table, const QString &idColumn, const QString &parentColumn,
                     const QString &codeColumn, const QString &nameColumn, const QString &code, const QString &name,
                     bool asSibling) const;
    // Changes code and name of the selected row, then of its node.
    bool EditTreeNode(QTreeWidget *tree, const QString &table, const QString &idColumn, const QString &codeColumn,
                      const QString &nameColumn, const QString &code, const QString &name) const;
    // After confirmation deletes the selected category and everything under it in the tree, the
    // deepest first, all rows in one transaction; then removes the nodes. True when deleted.
    bool DeleteTreeNode(QTreeWidget *tree, const QString &table, const QString &idColumn) const;
    // A flat tree: the root caption first, then one node per distinct value of the column.
    // With no value the tree is left as it was.
    void LoadValueTree(QTreeWidget *tree, const QString &table, const QString &column, const QString &rootCaption) const;

    static QString caption(const QString &code, const QString &name);
    static TNodeInfo nodeInfo(const QTreeWidgetItem *item);
    // A node carrying info, captioned by the rule above.
    static QTreeWidgetItem *makeNode(const TNodeInfo &info);
    // The selected node (the current one), or nullptr.
    static QTreeWidgetItem *selectedNode(const QTreeWidget *tree);

private:
    MessageSink &sink() const;
    bool validate(const QString &codeColumn, const QString &nameColumn, const QString &code, const QString &name) const;
    const Database &db_;
    MessageSink &sink_;
};
