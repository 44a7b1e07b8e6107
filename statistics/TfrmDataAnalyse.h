#pragma once
#include "AnalysisScreen.h"
#include "CollectionAnalysis.h"

// 图书数据分析统计 / 期刊数据分析统计: the collection grouped by one of eight attributes
// (CollectionAnalysis), with the bar chart of total price and copies of the first 30 groups.
class TfrmDataAnalyse : public AnalysisScreen {
    Q_OBJECT
public:
    TfrmDataAnalyse(const Database &db, CollectionAnalysis::Kind kind, QWidget *parent = nullptr);
    static void open(QWidget *parent, CollectionAnalysis::Kind kind);
    const QList<CollectionAnalysis::Row> &rows() const { return rows_; }

protected:
    void run(int grouping) override;

private:
    CollectionAnalysis analysis_;
    QList<CollectionAnalysis::Row> rows_;
};
