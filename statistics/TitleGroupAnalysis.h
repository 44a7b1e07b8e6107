#pragma once
#include "Money.h"

#include <QList>
#include <QString>
#include <functional>

class Database;
class MessageSink;
class QSqlQuery;

// What the batch and root-class statistics of the books share: the collection total the shares
// are taken of (read when the analysis is made), and one statement per run whose last three
// columns are, per group, the titles, the copies and their total list price.
class TitleGroupAnalysis {
public:
    struct Figures {
        qint64 titles = 0;      // 种数
        qint64 copies = 0;      // 册数
        Money total;            // 总金额
        double share = 0;       // 所占比率, percent of the whole collection
    };

    qint64 collectionTotal() const { return total_; }

protected:
    TitleGroupAnalysis(const Database &db, MessageSink &sink);

    // Runs sql and makes one Row (a Figures with the group's own fields) per result row: the
    // figures from the column `first` on, the rest by label. A database error is reported and
    // ends the list there.
    template <class Row, class Label>
    QList<Row> collect(const QString &sql, int first, Label label, bool *ok) const
    {
        QList<Row> rows;
        each(sql, first, [&](const QSqlQuery &q, const Figures &f) {
            Row r;
            static_cast<Figures &>(r) = f;
            label(q, r);
            rows.append(r);
        }, ok);
        return rows;
    }

    const Database &db_;

private:
    void each(const QString &sql, int first, const std::function<void(const QSqlQuery &, const Figures &)> &add,
              bool *ok) const;

    MessageSink &sink_;
    qint64 total_ = 0;
};
