#pragma once
#include "FigureTableModel.h"

#include <QWidget>

class QStandardItemModel;
class QTableView;

// The grid of an analysis with its footer row under it: the footer follows the grid's column
// widths and sideways scrolling, and its texts follow the model.
class FigureGrid : public QWidget {
    Q_OBJECT
public:
    explicit FigureGrid(QWidget *parent = nullptr);
    FigureTableModel *model() const { return model_; }
    QTableView *grid() const { return grid_; }
    QTableView *footer() const { return footer_; }
    // Widens the columns to their texts (titles, cells and footers).
    void fitColumns();

private:
    void refreshFooter();
    void syncFooter();

    FigureTableModel *model_;
    QTableView *grid_;
    QTableView *footer_;
    QStandardItemModel *footerModel_;
};
