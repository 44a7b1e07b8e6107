#pragma once
#include "Money.h"

#include <QList>
#include <QString>

class Database;
class MessageSink;

// The book collection by root class: a copy belongs to the root class (ZTR_FLAG) whose mark is
// the first character of its class number; copies of no root class are left out. Per class:
// titles, copies, total list price and the copies' share of the whole collection.
class ClassAnalysis {
public:
    struct Row {
        QString caption;        // 中图分类法根类型名称: mark "-" name
        qint64 titles = 0;      // 种数
        qint64 copies = 0;      // 册数
        Money total;            // 总金额
        double share = 0;       // 所占比率
    };

    ClassAnalysis(const Database &db, MessageSink &sink);
    qint64 collectionTotal() const { return total_; }
    QList<Row> run(bool *ok = nullptr) const;
    static QString sql(const Database &db);

private:
    const Database &db_;
    MessageSink &sink_;
    qint64 total_ = 0;
};
