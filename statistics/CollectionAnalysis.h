#pragma once
#include "Money.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class MessageSink;

// The book or periodical collection grouped by one of eight attributes: per value the total list
// price, the copies, their share of the collection, the copies lent now and the times lent.
// Copies without a value form one group (the missing values are stored as empty texts first, as
// the analysis always did). Groups come by value, descending.
class CollectionAnalysis {
public:
    enum class Kind { Books = 1, Magazines = 2 };
    static constexpr int AttributeCount = 8;

    struct Row {
        QString value;
        Money totalPrice;       // 总价格
        qint64 copies = 0;      // 馆藏数量
        double share = 0;       // 所占比率, percent of the whole collection
        qint64 onLoan = 0;      // 当前借出数量
        qint64 timesLent = 0;   // 合计借阅次数
    };

    CollectionAnalysis(const Database &db, Kind kind, MessageSink &sink);

    Kind kind() const { return kind_; }
    // The collection total the shares are taken of, read when the analysis is made.
    qint64 collectionTotal() const { return total_; }
    // Attribute 0..7 (【F1】..【F8】).
    QList<Row> run(int attribute, bool *ok = nullptr) const;

    static QString windowCaption(Kind kind);               // "图书数据分析统计"
    static QString column(Kind kind, int attribute);       // 图书名称, 分类名, ...
    static QString buttonText(Kind kind, int attribute);   // "按图书名称统计分析"
    static QString table(Kind kind);                       // 图书资料 | 期刊资料

private:
    const Database &db_;
    Kind kind_;
    MessageSink &sink_;
    qint64 total_ = 0;
};
