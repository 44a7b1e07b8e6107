#pragma once
#include "Money.h"

#include <QList>
#include <QString>

class Database;
class MessageSink;

// The readers grouped by status, sex, type or department: per value the head count, the
// deposits paid and the loans made. Readers without a value form one group (stored as empty
// texts first). Groups come by value, descending.
class ReaderAnalysis {
public:
    static constexpr int AttributeCount = 4;
    struct Row {
        QString value;
        qint64 readers = 0;     // 合计人数
        Money deposits;         // 合计交纳押金
        qint64 loans = 0;       // 合计借阅次数
    };

    ReaderAnalysis(const Database &db, MessageSink &sink) : db_(db), sink_(sink) {}

    QList<Row> run(int attribute, bool *ok = nullptr) const;   // 0..3 (【F1】..【F4】)

    static QString column(int attribute);       // 状态, 性别, 类型, 单位部门
    static QString buttonText(int attribute);   // "按读者状态统计分析"

private:
    const Database &db_;
    MessageSink &sink_;
};
