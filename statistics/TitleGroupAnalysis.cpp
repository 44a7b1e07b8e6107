/*
 * Runs a grouping query and turns each result row into Figures, taking shares of a collection
 * total read once.
 */
#include "TitleGroupAnalysis.h"

#include "CollectionShare.h"
#include "Database.h"
#include "MessageSink.h"

#include <QSqlQuery>

TitleGroupAnalysis::TitleGroupAnalysis(const Database &db, MessageSink &sink)
    : db_(db), sink_(sink), total_(CollectionShare::total(db, QStringLiteral("图书资料")))
{
}

void TitleGroupAnalysis::each(const QString &sql, int first,
                              const std::function<void(const QSqlQuery &, const Figures &)> &add, bool *ok) const
{
    try {
        QSqlQuery q = db_.run(sql);
        while (q.next()) {
            Figures f;
            f.titles = q.value(first).toLongLong();
            f.copies = q.value(first + 1).toLongLong();
            f.total = Money::fromDb(q.value(first + 2));
            // Copies as a percentage of the collection total from construction time.
            f.share = CollectionShare::percent(f.copies, total_);
            add(q, f);
        }
    } catch (const DbError &e) {
        if (ok) *ok = false;
        sink_.notify(e.message(), MsgKind::Error);
        return;
    }
    if (ok) *ok = true;
}
