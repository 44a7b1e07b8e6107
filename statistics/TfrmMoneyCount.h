/*
 * Declares the money statistics dialog. StartButtonClick writes figures_ and interval_; rebuildPie
 * and report() then read figures_ and interval_, together with the fields found through fields_.
 * The test accessors expose these pieces.
 */
#pragma once
#include "Clock.h"
#include "CurrentClock.h"
#include "MessageSink.h"
#include "MoneyStatistics.h"

#include <QDialog>
#include <QHash>

class Database;
class FigureReport;
class QChartView;
class QDateEdit;
class QLineEdit;
class QPieSeries;
class QPushButton;

// 租金罚金及办证押金统计: rent, fines, package recharges and deposits over an interval of days
// (MoneyStatistics), with the pie chart 资金汇总图. Computed when shown and on 重新开始统计(&S).
class TfrmMoneyCount : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMoneyCount(const Database &db, QWidget *parent = nullptr);
    static void open(QWidget *parent);

    const MoneyFigures &figures() const { return figures_; }
    QChartView *chart() const { return Chart; }
    QPieSeries *pie() const { return pie_; }
    FigureReport report() const;
    QLineEdit *field(const QString &name) const { return fields_.value(name); }

public slots:
    void FormShow();
    void StartButtonClick();        // 重新开始统计(&S)
    void PrintButtonClick();        // 打印(&P)
    void SaveChartButtonClick();    // 保存图表(&G)

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildPie();

    const Database &db_;
    CurrentClock clock_;
    CurrentMessageSink sink_;
    // Last computed figures; zero-valued until the first run on show.
    MoneyFigures figures_;
    // Normalised interval of the last run, printed by report().
    MoneyStatistics::Interval interval_;
    // Guards showEvent so the first computation runs once.
    bool shown_ = false;
    // Object name to read-only amount field, filled by the constructor.
    QHash<QString, QLineEdit *> fields_;
    QDateEdit *B_Date = nullptr;
    QDateEdit *E_Date = nullptr;
    QPushButton *StartButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *SaveChartButton = nullptr;
    QPushButton *QuitButton = nullptr;
    QChartView *Chart = nullptr;
    // Owned by the chart inside Chart; cleared and refilled by rebuildPie.
    QPieSeries *pie_ = nullptr;
};
