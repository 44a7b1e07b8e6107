#pragma once
#include "FigureTableModel.h"
#include "MessageSink.h"

#include <QDialog>
#include <QStringList>

class Database;
class FigureGrid;
class QButtonGroup;
class QChartView;
class QPushButton;
class QRadioButton;
class QTableView;

// What the analysis screens share: the grid of groups with its footer, the buttons
// 打印当前的数据表(&P), 导出数据到 Excel(&S) and 退出当前统计分析(&Q) right-aligned along the bottom,
// and optionally the choice of the grouping (【F1】..【Fn】, the keys F1..Fn choose too) and a
// bar chart with 保存图表(&G). Choosing a grouping runs the analysis again.
class AnalysisScreen : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString formName;
        QString caption;
        QStringList groupings;      // texts after 【F1】.. (none: no choice)
        bool chart = false;
        bool landscape = false;     // print orientation of the grid
        QString defaultSortField;   // the key title clicks fall back to
        bool maximised = false;
    };
    AnalysisScreen(const Database &db, const Setup &setup, QWidget *parent = nullptr);

    int grouping() const { return grouping_; }
    void choose(int grouping);      // as a click on the button (or its key)
    FigureTableModel *model() const;
    QTableView *grid() const;
    QChartView *chart() const { return Chart; }

public slots:
    void FormShow();
    void PrintButtonClick();        // 打印当前的数据表(&P)
    void ExportButtonClick();       // 导出数据到 Excel(&S)
    void SaveChartButtonClick();    // 保存图表(&G)
    void DataGridTitleClick(int column);

protected:
    void showEvent(QShowEvent *event) override;
    // Fills the grid (and the chart) for the grouping chosen.
    virtual void run(int grouping) = 0;
    FigureGrid *figureGrid() const { return grid_; }
    // The field title clicks fall back to (the grouping column).
    void setDefaultSort(const QString &field) { setup_.defaultSortField = field; }
    const Database &db_;
    CurrentMessageSink sink_;

private:
    Setup setup_;
    int grouping_ = 0;
    bool shown_ = false;
    FigureGrid *grid_ = nullptr;
    QChartView *Chart = nullptr;
    QButtonGroup *buttons_ = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *ExportButton = nullptr;
    QPushButton *SaveChartButton = nullptr;
    QPushButton *QuitButton = nullptr;
};
