#pragma once
#include "MessageSink.h"
#include "Rankings.h"

#include <QDialog>

class Database;
class FigureReport;
class QChartView;
class QPushButton;

// The top-20 ranking of titles (books, periodicals) or readers as a bar chart, each bar in its
// own colour and marked with its value; 打印(&P) prints the chart with its title.
class TfrmTaxisCount : public QDialog {
    Q_OBJECT
public:
    TfrmTaxisCount(const Database &db, Rankings::Kind kind, QWidget *parent = nullptr);
    static void open(QWidget *parent, Rankings::Kind kind);

    const QList<Rankings::Entry> &entries() const { return entries_; }
    QChartView *chart() const { return Chart; }
    FigureReport report() const;

public slots:
    void FormShow();
    void PrintButtonClick();        // 打印(&P)
    void SaveChartButtonClick();    // 保存图表(&G)

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Database &db_;
    Rankings::Kind kind_;
    CurrentMessageSink sink_;
    QList<Rankings::Entry> entries_;
    bool shown_ = false;
    QChartView *Chart = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *SaveChartButton = nullptr;
    QPushButton *QuitButton = nullptr;
};
