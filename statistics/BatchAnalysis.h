#pragma once
#include "TitleGroupAnalysis.h"

// The book collection by input batch (批次): the range of copy numbers, titles, copies, total
// list price and the copies' share of the collection. Batches come in ascending order, copies
// without a batch first.
class BatchAnalysis : public TitleGroupAnalysis {
public:
    struct Row : Figures {
        QString batch;          // 批次
        QString range;          // 范围: smallest copy number " - " largest
    };

    BatchAnalysis(const Database &db, MessageSink &sink) : TitleGroupAnalysis(db, sink) {}
    QList<Row> run(bool *ok = nullptr) const;
    static QString sql(const Database &db);
};
