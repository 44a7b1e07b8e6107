/*
 * Carries out the checks and writes shared by the book and periodical catalogues, with the table,
 * number and title columns, save key and message texts taken from a CatalogueKind. Every check
 * reports through refuse(), which sets the caller's focus field, sends a warning and yields false,
 * so a check can be returned directly. save() works in one transaction: it takes the kind's save
 * lock, rechecks the stored copy and every number, then builds its insert or update from the
 * number column, rowColumns and the columns shared() returns.
 */
#include "CatalogueRecords.h"

#include "CatalogueRules.h"
#include "CopyStatus.h"
#include "Database.h"
#include "MessageSink.h"
#include "Money.h"
#include "RecordHelpers.h"

CatalogueRecords::CatalogueRecords(const Database &db, const Clock &clock, MessageSink &sink, const CatalogueKind &kind)
    : db_(db), clock_(clock), sink_(sink), kind_(kind)
{
}

QString CatalogueRecords::nextNumber(int width) const
{
    return CatalogueRules::nextNumber(db_, sink_, kind_.table, kind_.numberColumn, width);
}

QSqlQuery CatalogueRecords::selectWhere(const QString &selectSql, const QString &where, const QVariantList &binds) const
{
    // The where text is appended directly, so selectSql must end in a blank.
    return db_.run(selectSql + where, binds);
}

QSqlQuery CatalogueRecords::selectById(const QString &selectSql, qint64 id) const
{
    return selectWhere(selectSql, QStringLiteral("where ID=?"), {id});
}

QSqlQuery CatalogueRecords::selectByNumber(const QString &selectSql, const QString &number) const
{
    // The number is trimmed before binding; when several copies share it, the one with the highest
    // ID is returned.
    return selectWhere(selectSql, QStringLiteral("where %1=? order by ID desc limit 1").arg(kind_.numberColumn),
                       {number.trimmed()});
}

QSqlQuery CatalogueRecords::selectByTitle(const QString &selectSql, const QString &title) const
{
    // The title is bound untrimmed, both as given and as RecordHelpers::EscapeQuotes returns it,
    // so a copy stored in either form matches.
    return selectWhere(selectSql, QStringLiteral("where %1 in (?,?) order by ID desc limit 1").arg(kind_.titleColumn),
                       {title, RecordHelpers::EscapeQuotes(title)});
}

bool CatalogueRecords::refuse(int *focus, int field, const QString &text) const
{
    if (focus) *focus = field;
    sink_.notify(text, MsgKind::Warn);
    return false;
}

bool CatalogueRecords::checkTexts(const QString &number, const QString &title, int titleField,
                                  const QList<Text> &texts, int *focus) const
{
    // Emptiness is judged after trimming. The number is always reported as NumberField and the
    // title as the caller's titleField.
    if (number.trimmed().isEmpty()) return refuse(focus, NumberField, kind_.emptyNumberText());
    if (title.trimmed().isEmpty()) return refuse(focus, titleField, kind_.emptyTitleText());
    for (const Text &t : texts) {
        // A width of 0 (unknown table or column, a non-text column, or no declared length) skips
        // the length check. Each Text's value must point to a live string.
        const int width = CatalogueRules::textWidth(kind_.table, QString::fromUtf8(t.column));
        // Trimmed only when the Text asks for it; otherwise surrounding blanks count toward the
        // width.
        const QString value = t.trim ? t.value->trimmed() : *t.value;
        if (width > 0 && value.size() > width)
            return refuse(focus, t.field, CatalogueRules::tooLongText(QString::fromUtf8(t.caption ? t.caption : t.column), width));
    }
    return true;
}

bool CatalogueRecords::checkPrice(const QString &priceText, int field, int *focus) const
{
    if (priceText.trimmed().isEmpty()) return refuse(focus, field, QStringLiteral("定价不能为空值！"));
    bool ok = false;
    const Money price = Money::parseTyped(priceText.trimmed(), &ok);
    // Unparsable text and negative amounts get the same message; zero passes.
    if (!ok || price.units() < 0) return refuse(focus, field, CatalogueRules::badPriceText());
    return true;
}

bool CatalogueRecords::checkDate(const QDate &date, const QString &caption, int field, int *focus) const
{
    // An invalid or null date counts as not given and passes; both bounds are inclusive.
    if (date.isValid() && (date < earliestDate() || date > latestDate()))
        return refuse(focus, field, CatalogueRules::badDateText(caption));
    return true;
}

bool CatalogueRecords::checkPicture(const QByteArray &bytes, int field, int *focus) const
{
    if (!CatalogueRules::asJpeg(bytes)) return refuse(focus, field, CatalogueRules::pictureUnreadableText());
    return true;
}

std::optional<QStringList> CatalogueRecords::numbers(const QString &first, int count, int *focus) const
{
    // For count ≤ 1 this yields the trimmed first number unchanged, so a single copy needs no
    // trailing digits.
    const std::optional<QStringList> made = CatalogueRules::consecutiveNumbers(first, count);
    if (!made) {
        refuse(focus, NumberField, kind_.noDigitsText(first.trimmed()));
        return std::nullopt;
    }
    // Counting up can lengthen a number. For example, from B99 with count 2 the second number is
    // B100, which a 3-wide column refuses. Only the first number that is too long is reported.
    const int width = CatalogueRules::textWidth(kind_.table, kind_.numberColumn);
    for (const QString &number : *made) {
        if (width > 0 && number.size() > width) {
            refuse(focus, NumberField, CatalogueRules::tooLongText(kind_.numberColumn, width));
            return std::nullopt;
        }
    }
    return made;
}

QVariant CatalogueRecords::bindPicture(const QByteArray &jpeg)
{
    // An empty picture binds as a typed null QVariant instead of an empty byte array.
    if (jpeg.isEmpty()) return QVariant(QMetaType::fromType<QByteArray>());
    return jpeg;
}

Money CatalogueRecords::typedPrice(const QString &priceText)
{
    bool ok = false;
    const Money m = Money::parseTyped(priceText.trimmed(), &ok);
    return ok ? m : Money();
}

QString CatalogueRecords::takenNumber(const QList<Row> &rows, qint64 id, const QString &kept) const
{
    // ID<>? leaves out the copy being saved. The first taken number in row order is returned, or
    // an empty string when none is taken.
    const QString sql = QStringLiteral("select ID from %1 where %2=? and ID<>?").arg(kind_.table, kind_.numberColumn);
    for (const Row &row : rows) {
        if (!kept.isEmpty() && row.number == kept) continue;   // the edited copy keeps its own number
        if (db_.exists(sql, {row.number, id})) return row.number;
    }
    return {};
}

std::optional<CatalogueRecords::Saved> CatalogueRecords::save(qint64 id, const QStringList &rowColumns,
                                                              const QList<Row> &rows,
                                                              const std::function<QList<ColumnValue>()> &shared,
                                                              int *focus) const
{
    // id 0 writes every row as a new copy; any other id edits that one copy with rows.first().
    const bool isNew = id == 0;
    const QString &table = kind_.table;
    const QString &numberColumn = kind_.numberColumn;
    // Decided inside the transaction, said after it ended.
    QString refusal;
    int refusalField = NoField;
    Saved saved;
    try {
        Transaction tx(db_);
        // On PostgreSQL a second save of the same kind waits here until the first transaction
        // ends.
        CatalogueRules::lockForSave(db_, kind_.saveKey);

        QString storedNumber;
        if (!isNew) {
            QSqlQuery q = db_.run(QStringLiteral("select %1,状态 from %2 where ID=?").arg(numberColumn, table), {id});
            if (!q.next()) {
                refusal = kind_.deletedText();
            } else {
                storedNumber = q.value(0).toString();
                // A changed number is refused only when the trimmed status is the lent status.
                // Comparing with the trimmed stored number means stray blanks alone do not count
                // as a change.
                if (rows.first().number != storedNumber.trimmed()
                    && q.value(1).toString().trimmed() == CopyStatus::lent()) {
                    refusal = kind_.lentNumberText(storedNumber.trimmed());
                    refusalField = NumberField;
                }
            }
        }
        // Every number once more: another workstation may have been offered the same one.
        if (refusal.isEmpty()) {
            // Passing the stored number as kept skips the lookup when an edit keeps its number.
            const QString taken = takenNumber(rows, id, storedNumber.trimmed());
            if (!taken.isEmpty()) {
                refusal = kind_.duplicateNumberText(taken);
                refusalField = NumberField;
            }
        }
        if (refusal.isEmpty()) {
            // shared() is called only after every check passed, and before the commit.
            const QList<ColumnValue> common = shared();
            // This column order fixes the bind order below: number, then rowColumns, then the
            // shared columns.
            QStringList columns = QStringList{numberColumn} + rowColumns;
            for (const ColumnValue &c : common) columns << c.column;
            if (isNew) {
                // Prepending 借出次数 and then 状态 puts 状态 first, matching the binds: on-shelf status,
                // 0, number.
                columns.prepend(QStringLiteral("借出次数"));
                columns.prepend(QStringLiteral("状态"));
                const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
                const QString sql =
                    QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QLatin1Char(',')), marks);
                for (const Row &row : rows) {
                    QVariantList binds = QVariantList{CopyStatus::onShelf(), 0, row.number} + row.values;
                    for (const ColumnValue &c : common) binds << c.value;
                    db_.exec(sql, binds);
                    saved.numbers << row.number;
                }
                // The new ID is found again through the last number written, taking the highest ID
                // that carries it.
                saved.lastId = db_.scalar(QStringLiteral("select max(ID) from %1 where %2=?").arg(table, numberColumn),
                                          {saved.numbers.last()})
                                   .toLongLong();
            } else {
                const Row &row = rows.first();
                QVariantList binds = QVariantList{row.number} + row.values;
                for (const ColumnValue &c : common) binds << c.value;
                // Joining with "=?," and the template's own "=?" gives every column a placeholder.
                // A null 借出次数 becomes 0. The binds follow the set list, then come the ID, the
                // stored number and the lent status of the where clause.
                binds << id << storedNumber << CopyStatus::lent();
                // The copy may have been lent meanwhile: a lent copy keeps its number.
                const int n = db_.exec(QStringLiteral("update %1 set %2=?,借出次数=coalesce(借出次数,0) "
                                                      "where ID=? and (%3=? or 状态 is null or 状态<>?)")
                                           .arg(table, columns.join(QStringLiteral("=?,")), numberColumn),
                                       binds);
                // Any count other than one means no row matched the ID and the guard. That
                // includes a copy that has gone or a changed number column on a lent copy, and
                // each case is reported with the lent message.
                if (n != 1) {
                    refusal = kind_.lentNumberText(storedNumber.trimmed());
                    refusalField = NumberField;
                } else {
                    saved.numbers << row.number;
                    saved.lastId = id;
                }
            }
        }
        if (refusal.isEmpty()) tx.commit();
    } catch (const DbError &e) {
        // The unique index refuses a number stored by another workstation between check and insert.
        QString taken;
        try {
            // Looked up again without kept. A failure of this lookup is ignored so that the
            // original error is shown instead.
            taken = takenNumber(rows, id);
        } catch (const DbError &) {
        }
        if (!taken.isEmpty()) {
            refuse(focus, NumberField, kind_.duplicateNumberText(taken));
            return std::nullopt;
        }
        if (focus) *focus = NoField;
        sink_.notify(CatalogueRules::saveFailedText(e.message()), MsgKind::Error);
        return std::nullopt;
    }
    // Refusals are shown only here, after tx has gone out of scope uncommitted.
    if (!refusal.isEmpty()) {
        refuse(focus, refusalField, refusal);
        return std::nullopt;
    }
    return saved;
}
