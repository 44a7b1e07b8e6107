#pragma once
#include "Money.h"

#include <QList>
#include <QString>

class Database;
class MessageSink;

// The book collection by input batch (批次): the range of copy numbers, titles, copies, total
// list price and the copies' share of the collection. Batches come in ascending order, copies
// without a batch first.
class BatchAnalysis {
public:
    struct Row {
        QString batch;          // 批次
        QString range;          // 范围: smallest copy number " - " largest
        qint64 titles = 0;      // 种数
        qint64 copies = 0;      // 册数
        Money total;            // 总金额
        double share = 0;       // 所占比率
    };

    BatchAnalysis(const Database &db, MessageSink &sink);
    qint64 collectionTotal() const { return total_; }
    QList<Row> run(bool *ok = nullptr) const;
    static QString sql(const Database &db);

private:
    const Database &db_;
    MessageSink &sink_;
    qint64 total_ = 0;
};
