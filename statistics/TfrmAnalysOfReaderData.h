#pragma once
#include "AnalysisScreen.h"
#include "ReaderAnalysis.h"

// 读者数据分析统计: the readers grouped by status, sex, type or department (ReaderAnalysis),
// with the bar chart of head count, deposits and loans of every group.
class TfrmAnalysOfReaderData : public AnalysisScreen {
    Q_OBJECT
public:
    explicit TfrmAnalysOfReaderData(const Database &db, QWidget *parent = nullptr);
    static void open(QWidget *parent);
    const QList<ReaderAnalysis::Row> &rows() const { return rows_; }

protected:
    void run(int grouping) override;

private:
    ReaderAnalysis analysis_;
    QList<ReaderAnalysis::Row> rows_;
};
