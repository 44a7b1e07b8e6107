#include "MarcImporter.h"

#include "BookRecords.h"
#include "CatalogueRules.h"
#include "Clock.h"
#include "CopyStatus.h"
#include "Database.h"
#include "DateFormats.h"
#include "Isbn.h"
#include "MagazineRecords.h"
#include "MessageSink.h"
#include "Money.h"
#include "RecordHelpers.h"
#include "SqlDate.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

struct Target {
    QString table;
    QString numberColumn;
    qint64 lockKey;
    // The stored column of each list value (empty: not stored in a column of its own name).
    QStringList storedColumns;
};

Target target(MarcKind kind)
{
    if (kind == MarcKind::Book)
        return {QStringLiteral("图书资料"), QStringLiteral("图书编号"), CatalogueRules::BookSaveKey,
                MarcExtractor::columns(MarcKind::Book)};
    QStringList stored = MarcExtractor::columns(MarcKind::Magazine);
    stored[1] = QStringLiteral("标准ISBN");     // 标准ISSN is kept in 标准ISBN
    stored[9] = QString();                        // 出版时间: 出版日期 or 备注信息
    stored[12] = QStringLiteral("配送物品");     // 附件
    return {QStringLiteral("期刊资料"), QStringLiteral("期刊编号"), CatalogueRules::MagazineSaveKey, stored};
}

const char *kSavepoint = "marc_row";

} // namespace

MarcImporter::MarcImporter(const Database &db, const Clock &clock, MessageSink &sink, MarcKind kind, int numberWidth)
    : db_(db), clock_(clock), sink_(sink), kind_(kind), width_(numberWidth)
{
    const Target t = target(kind_);
    for (const QString &column : t.storedColumns)
        columnWidths_ << (column.isEmpty() ? 0 : CatalogueRules::textWidth(t.table, column));
    if (kind_ == MarcKind::Book) callNumberWidth_ = CatalogueRules::textWidth(t.table, QStringLiteral("索书号"));
}

int MarcImporter::batchSize(const Database &db)
{
    return db.kind() == TDBObject::pSQLite ? 2000 : 500;
}

QString MarcImporter::storedPrice(const QString &shown)
{
    bool ok = false;
    const Money m = Money::parse(MarcExtractor::withoutCurrency(shown), &ok);
    return ok && m.units() >= 0 ? m.toDecimalText() : Money().toDecimalText();
}

QDate MarcImporter::publicationDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *pattern : {"yyyy-MM-dd", "yyyy.MM.dd", "yyyy/MM/dd", "yyyyMMdd", "yyyy-M-d", "yyyy.M.d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(pattern));
        if (d.isValid() && d >= MagazineRecords::earliestDate() && d <= MagazineRecords::latestDate()) return d;
    }
    return {};
}

QString MarcImporter::check(const QStringList &values) const
{
    if (values.size() != columnWidths_.size()) return QStringLiteral("数据列数不符");
    const QStringList captions = MarcExtractor::columns(kind_);
    if (values.at(0).trimmed().isEmpty())
        return QStringLiteral("%1不能为空值！").arg(captions.at(0));
    for (int i = 0; i < values.size(); ++i) {
        const int width = columnWidths_.at(i);
        if (width > 0 && values.at(i).size() > width) return CatalogueRules::tooLongText(captions.at(i), width);
    }
    // The call number is the class number, "/" and a running number of up to eight digits.
    if (callNumberWidth_ > 8 && values.at(2).trimmed().size() + 8 > callNumberWidth_)
        return CatalogueRules::tooLongText(captions.at(2), callNumberWidth_ - 8);
    return {};
}

namespace {

// The copy numbers already in use among those a batch may hand out. Each look-up asks the
// database about a window of numbers at once (one statement for many rows), inside the batch's
// transaction and under its lock, so what it says still holds when the batch commits.
class TakenNumbers {
public:
    TakenNumbers(const Database &db, const Target &t)
        : db_(db),
          sql_(QStringLiteral("select %1 from %2 where %1 in (%3)")
                   .arg(t.numberColumn, t.table, QStringList(Window, QStringLiteral("?")).join(QLatin1Char(','))))
    {
    }

    bool contains(const QString &number)
    {
        if (!checked_.contains(number)) fetch(number);
        return taken_.contains(number);
    }

private:
    static constexpr int Window = 200;

    void fetch(const QString &from)
    {
        const std::optional<QStringList> window = CatalogueRules::consecutiveNumbers(from, Window);
        QVariantList binds;
        if (window) {
            for (const QString &n : *window) {
                binds << n;
                checked_.insert(n);
            }
        } else {
            binds << from;
            checked_.insert(from);
        }
        // The statement always has the same shape, so it is prepared once.
        while (binds.size() < Window) binds << binds.constLast();
        QSqlQuery q = db_.run(sql_, binds);
        while (q.next()) taken_.insert(q.value(0).toString());
    }

    const Database &db_;
    const QString sql_;
    QSet<QString> checked_;
    QSet<QString> taken_;
};

// Call numbers for the rows of one batch. The class's highest 种次号 is read once per batch and
// then counted on in memory; the batch holds the save lock for its whole transaction, so no
// other workstation hands out a number of the class meanwhile. A copy of a book already in the
// catalogue (or written earlier in this batch) takes that book's numbers, as in the editor.
class BatchCallNumbers {
public:
    explicit BatchCallNumbers(const Database &db) : db_(db) {}

    RecordHelpers::CallNumber allocate(const QString &typedClass, const QString &title, const QString &isbn)
    {
        const QString cls = RecordHelpers::EscapeQuotes(typedClass);
        // The first copy of the same book, looked up by title: "||''" keeps the planner from
        // walking every copy of the class (or every copy without an ISBN) through another index
        // when it has no figures to choose by, and min(ID) needs no sort.
        const QVariantList same = db_.firstRow(
            QStringLiteral("select 种次号,索书号 from 图书资料 where ID=(select min(ID) from 图书资料 "
                           "where 图书名称 in (?,?) and (分类号||'') in (?,?) and (标准ISBN||'') in (?,?))"),
            {title, RecordHelpers::EscapeQuotes(title), typedClass, cls, isbn, RecordHelpers::EscapeQuotes(isbn)});
        RecordHelpers::CallNumber r;
        if (!same.isEmpty()) {
            r.seq = same.at(0).toInt();
            r.callNumber = same.at(1).toString();
            return r;
        }
        r.seq = last(typedClass) + 1;
        r.callNumber = cls + QLatin1Char('/') + QString::number(r.seq);
        return r;
    }

    // A row of class typedClass with this 种次号 was written.
    void written(const QString &typedClass, int seq)
    {
        // Every class whose highest number counts rows stored under typedClass moves on with it.
        for (auto it = last_.begin(); it != last_.end(); ++it)
            if (it.key() == typedClass || RecordHelpers::EscapeQuotes(it.key()) == typedClass)
                it.value() = qMax(it.value(), seq);
    }

private:
    int last(const QString &typedClass)
    {
        auto it = last_.find(typedClass);
        if (it == last_.end()) {
            const QVariant v = db_.scalar(QStringLiteral("select max(种次号) from 图书资料 where 分类号 in (?,?)"),
                                          {typedClass, RecordHelpers::EscapeQuotes(typedClass)});
            it = last_.insert(typedClass, v.isNull() ? 0 : v.toInt());
        }
        return *it;
    }

    const Database &db_;
    QHash<QString, int> last_;
};

} // namespace

void MarcImporter::insertBook(const QStringList &v, const QString &number, const RecordHelpers::CallNumber &call) const
{
    const QDate today = clock_.today();
    db_.exec(QStringLiteral("insert into 图书资料 (状态,借出次数,图书编号,图书名称,标准ISBN,ISBN,分类号,分类名,种次号,索书号,"
                            "作者信息,定价,出版社,出版地,出版年,页码,开本,语种,配送物品,内容简介,入库时间,批次) "
                            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {CopyStatus::onShelf(), 0, number, v.at(0), v.at(1), ToIsbn13(v.at(1)), v.at(2).trimmed(), v.at(3), call.seq,
              call.callNumber, v.at(4), storedPrice(v.at(5)), v.at(6), v.at(7), v.at(8), v.at(9), v.at(10), v.at(11),
              v.at(12), v.at(13), SqlDate::bindDate(today), today.toString(DateFormats::Month)});
}

void MarcImporter::insertMagazine(const QStringList &v, const QString &number) const
{
    // 出版时间 that is a whole date goes to 出版日期; any other text ("2008", "2008.5") is kept
    // in 备注信息 rather than stored as a date it is not.
    const QDate published = publicationDate(v.at(9));
    const QString memo = published.isValid() || v.at(9).isEmpty() ? QString() : QStringLiteral("出版时间：") + v.at(9);
    db_.exec(QStringLiteral("insert into 期刊资料 (状态,借出次数,期刊编号,期刊名称,标准ISBN,ISSN,刊期类别,分类号,分类名,主编信息,"
                            "定价,出版社,出版地,出版日期,开本,语种,配送物品,入库时间,备注信息) "
                            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {CopyStatus::onShelf(), 0, number, v.at(0), v.at(1), v.at(1).trimmed().remove(QLatin1Char('-')), v.at(2),
              v.at(3).trimmed(), v.at(4), v.at(5), storedPrice(v.at(6)), v.at(7), v.at(8), SqlDate::bindDate(published),
              v.at(10), v.at(11), v.at(12), SqlDate::bindDate(clock_.today()), memo});
}

MarcImporter::BatchResult MarcImporter::importBatch(const QList<QStringList> &rows) const
{
    const Target t = target(kind_);
    const int numberWidth = CatalogueRules::textWidth(t.table, t.numberColumn);
    const QString savepoint = QString::fromLatin1(kSavepoint);
    const QString open = QStringLiteral("SAVEPOINT ") + savepoint;
    const QString release = QStringLiteral("RELEASE SAVEPOINT ") + savepoint;
    const QString rollback = QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint;
    BatchResult result;
    QString failure;
    try {
        const BulkWrite bulk(db_);
        Transaction tx(db_);
        // Numbers are handed out under the same lock the editors save under, and everything
        // the batch reads to hand them out is read after the lock is taken.
        CatalogueRules::lockForSave(db_, t.lockKey);
        QString number = CatalogueRules::nextNumber(db_, sink_, t.table, t.numberColumn, width_);
        TakenNumbers taken(db_, t);
        BatchCallNumbers calls(db_);
        auto following = [](const QString &n) {
            const std::optional<QStringList> next = CatalogueRules::consecutiveNumbers(n, 2);
            return next ? next->at(1) : QString();
        };
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList &values = rows.at(i);
            QString reason = check(values);
            if (reason.isEmpty()) {
                // A number written earlier by hand may lie ahead of the newest one: pass over it.
                int tries = 0;
                while (!number.isEmpty() && taken.contains(number) && ++tries < 10000) number = following(number);
                if (number.isEmpty() || tries >= 10000)
                    reason = QStringLiteral("没有可用的%1").arg(t.numberColumn);
                else if (numberWidth > 0 && number.size() > numberWidth)
                    reason = CatalogueRules::tooLongText(t.numberColumn, numberWidth);
            }
            if (!reason.isEmpty()) {
                result.failures.append({i, reason});
                continue;
            }
            const QString cls = kind_ == MarcKind::Book ? values.at(2).trimmed() : QString();
            db_.run(open);
            try {
                if (kind_ == MarcKind::Book) {
                    RecordHelpers::CallNumber call;
                    if (!cls.isEmpty()) call = calls.allocate(cls, values.at(0), values.at(1));
                    insertBook(values, number, call);
                    if (!cls.isEmpty()) calls.written(cls, call.seq);
                } else {
                    insertMagazine(values, number);
                }
                db_.run(release);
            } catch (const DbError &e) {
                db_.run(rollback);
                db_.run(release);
                const bool duplicate = db_.exists(QStringLiteral("select ID from %1 where %2=?").arg(t.table, t.numberColumn), {number});
                result.failures.append({i, duplicate ? (kind_ == MarcKind::Book ? BookRecords::duplicateNumberText(number)
                                                                                 : MagazineRecords::duplicateNumberText(number))
                                                     : e.message()});
                continue;
            }
            result.numbers.append(number);
            ++result.imported;
            number = following(number);
        }
        tx.commit();
    } catch (const DbError &e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) ImportBatch::stop(result, rows.size(), failure, sink_);
    return result;
}

void MarcImporter::reportEnd(int imported, int failed, bool abandoned) const
{
    ImportBatch::reportEnd(sink_, imported, failed, abandoned, QStringLiteral("下方的列表"));
}
