#pragma once
#include <QObject>

class QTableView;

// The first columns of a grid kept in place while the others scroll sideways: a second view of
// the same model laid over the grid's left edge, sharing its selection, following its column
// widths, order and hidden columns, its sort mark, and scrolling up and down with it. The view
// is a child of the grid named FrozenColumns; the object lives as long as the grid.
class FrozenColumns : public QObject {
    Q_OBJECT
public:
    // Keeps the first count visible columns of grid (whose model and selection model are set).
    FrozenColumns(QTableView *grid, int count);

    QTableView *view() const { return view_; }

    // Lays the view out again after the grid's columns changed (widths, order, hidden ones).
    void sync();
    // Copies the grid's sort mark into the view's header.
    void syncSortMark();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *grid_;
    QTableView *view_ = nullptr;
    int count_;
};
