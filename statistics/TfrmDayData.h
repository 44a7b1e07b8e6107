#pragma once
#include "Clock.h"
#include "CurrentClock.h"
#include "DayFigures.h"
#include "MessageSink.h"

#include <QDialog>
#include <QHash>

class Database;
class FigureReport;
class QLabel;
class QLineEdit;
class QPushButton;

// 今日数据统计: the day's new copies and readers, loans and returns, overdue loans and the money
// taken, computed when the screen is shown (DayFigures); 打印(&P) previews the report.
class TfrmDayData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDayData(const Database &db, QWidget *parent = nullptr);
    static void open(QWidget *parent);

    const DayFiguresResult &figures() const { return figures_; }
    // The report 打印(&P) previews.
    FigureReport report() const;
    QLineEdit *field(const QString &name) const { return fields_.value(name); }

public slots:
    void FormShow();
    void PrintButtonClick();    // 打印(&P)

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();

    const Database &db_;
    CurrentClock clock_;
    CurrentMessageSink sink_;
    DayFiguresResult figures_;
    bool shown_ = false;
    QHash<QString, QLineEdit *> fields_;
    QLabel *TodayLabel = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *QuitButton = nullptr;
};
