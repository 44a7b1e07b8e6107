#pragma once
#include <QObject>
#include <QString>

class FrozenColumns;
class PageBar;
class PagedListController;
class QDialog;
class QEvent;
class QFrame;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;
class TreeGridBody;

// Sets up the window of a paged list with a tree (resizable, opening maximised) and lays it out
// top to bottom: the tool bar, the condition strip, the body, the panel extra when there is one,
// and the page bar, made here and returned.
PageBar *LayOutTreeListScreen(QDialog *screen, QToolBar *toolBar, QFrame *strip, const TreeGridBody *body,
                              QWidget *extra = nullptr);

// The body of a paged list with a tree at its left: the splitter "Splitter" holding the panel
// "TreePanel" (the tree "Tree") and the panel "GridPanel" (the pager's grid and its footer row).
// The grid opens every page on its first row; frozen columns, when asked for, stay at the left
// edge while the rest scrolls. The screen decides what a node, a title click and a double
// click mean through the signals.
class TreeGridBody : public QObject {
    Q_OBJECT
public:
    struct Look {
        QString treeCaption;            // the tree's header
        int treeMinWidth = 170;
        int treeWidth = 200;            // the tree panel's width when the screen opens
        QString gridName = QStringLiteral("DataGrid");
        int frozenColumns = 0;          // 0: none
    };

    // Builds the body into screen; the pager's model should hold its columns already.
    TreeGridBody(QWidget *screen, PagedListController *pager, const Look &look);

    QSplitter *splitter() const { return splitter_; }
    QFrame *treePanel() const { return treePanel_; }
    // The tree panel's layout, for what a screen shows under the tree.
    QVBoxLayout *treeLayout() const { return treeLayout_; }
    QTreeWidget *tree() const { return tree_; }
    QTableView *grid() const { return grid_; }
    FrozenColumns *frozen() const { return frozen_; }

    // Hides or shows the tree panel; the button's caption says what the next press does.
    void toggleTree(QToolButton *button);
    // Sorts the page by the column clicked (back to the key, newest first, on the third click).
    void sortByTitle(int column, const QString &key);
    // The column chooser of 设置输出列.
    void chooseColumns();

signals:
    // A node was selected, or the node already selected was clicked again. A press that
    // selects another node is reported once.
    void nodeChosen();
    void titleClicked(int column);
    void rowDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSplitter *splitter_ = nullptr;
    QFrame *treePanel_ = nullptr;
    QVBoxLayout *treeLayout_ = nullptr;
    QTreeWidget *tree_ = nullptr;
    QTableView *grid_ = nullptr;
    FrozenColumns *frozen_ = nullptr;
    bool treeShown_ = true;
    bool treePressed_ = false;          // a mouse button is down on the tree
    bool treeChangedByPress_ = false;   // that press selected another node
};
