#pragma once
#include <QString>

class QTreeWidget;

// The classification tree kept in a plain text file (BFA.dat): one node per line in display
// order, each line the node's text after one tab per level of depth. Written as UTF-8; files
// from older installations in GB18030 are read too.
namespace ClassTreeCache {

// Writes every node of the tree to path, replacing the file only when the whole text was
// written. False when the file cannot be written.
bool SaveClassTree(const QTreeWidget *tree, const QString &path);
// Replaces the tree's nodes with the file's content. False (tree untouched) when the file
// cannot be read.
bool LoadClassTree(QTreeWidget *tree, const QString &path);

// The code of the selected node ("I247-中国小说" gives "I247"; a text without "-" is returned
// whole, trimmed); empty with no node selected.
QString SelectedNodeCode(const QTreeWidget *tree);

struct NodeParts {
    QString code;
    QString name;
};
// Code and name of the selected node, split at the first "-"; both empty with no node selected
// or a text without "-".
NodeParts SplitSelectedNode(const QTreeWidget *tree);

} // namespace ClassTreeCache
