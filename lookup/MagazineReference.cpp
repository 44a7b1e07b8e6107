/*
 * Keeps periodical records in the Magazine table through the shared Database. store() inserts a
 * record after checking that it is new; rows() reads back the rows whose standard or plain ISSN
 * column matches. The issn is stored as read in 标准ISSN and with its hyphens removed in ISSN, so a
 * lookup by either form finds the row.
 */
#include "MagazineReference.h"

#include "Database.h"
#include "Money.h"
#include "RecordHelpers.h"

#include <QSqlQuery>
#include <QSqlRecord>

bool MagazineReference::exists(const QString &issn, const QString &title) const
{
    return RecordHelpers::MagazineReferenceExists(db_, issn, title);
}

MagazineReference::StoreResult MagazineReference::store(const MagazineLookupRecord &r) const
{
    StoreResult result;
    // Checked before any database access, so a record without a title never reaches the existence
    // check or the insert.
    if (r.title.isEmpty()) {
        result.stored = Stored::NoTitle;
        return result;
    }
    // A DbError from either the existence check or the insert becomes Failed, carrying its
    // message.
    try {
        if (exists(r.issn, r.title)) {
            result.stored = Stored::AlreadyKnown;
            return result;
        }
        bool ok = false;
        // A price Money cannot parse leaves ok false, and an empty Money is stored instead.
        const Money price = Money::parse(r.price.trimmed(), &ok);
        QString plainIssn = r.issn;
        // "1234-5678" becomes "12345678" for the ISSN column.
        plainIssn.remove(QLatin1Char('-'));
        db_.exec(QStringLiteral("insert into Magazine (期刊名称,标准ISSN,刊期类别,分类号,分类名,主编信息,定价,出版社,"
                                "出版地,开本,语种,ISSN) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {r.title, r.issn, r.frequency, r.classCode, r.className, r.editors, (ok ? price : Money()).toDb(),
                  r.publisher, r.city, r.size, r.language, plainIssn});
        result.stored = Stored::Added;
    } catch (const DbError &e) {
        result.stored = Stored::Failed;
        result.error = e.message();
    }
    return result;
}

QList<MagazineLookupRecord> MagazineReference::rows(const QString &issn) const
{
    QList<MagazineLookupRecord> out;
    // The same text is matched against both columns, so a hyphenated or plain ISSN finds the row;
    // order by id returns the oldest first.
    QSqlQuery q = db_.run(QStringLiteral("select 期刊名称,标准ISSN,刊期类别,分类号,分类名,主编信息,定价,出版社,出版地,"
                                         "开本,语种 from Magazine where 标准ISSN=? or ISSN=? order by id"),
                          {issn, issn});
    while (q.next()) {
        MagazineLookupRecord r;
        r.title = q.value(0).toString();
        r.issn = q.value(1).toString();
        r.frequency = q.value(2).toString();
        r.classCode = q.value(3).toString();
        r.className = q.value(4).toString();
        r.editors = q.value(5).toString();
        // The price goes back through Money, so it comes out in Money's plain text form, not as
        // the text the catalogue showed.
        r.price = Money::fromDb(q.value(6)).toPlain();
        r.publisher = q.value(7).toString();
        r.city = q.value(8).toString();
        r.size = q.value(9).toString();
        r.language = q.value(10).toString();
        out.append(r);
    }
    return out;
}
