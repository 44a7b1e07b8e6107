/*
 * Reads, searches and writes the 出版社 table for the publishers list and its dialog. Every read uses
 * one column list and one order, and readRows maps those four columns by position into Publisher.
 * search joins one condition per keyword with "or", and each condition tests place, name and
 * prefix against a contains pattern. add and edit both go through validate first, so a refused
 * input never reaches the database. add, edit and remove turn a DbError into an error message,
 * while list, search and find let it through to the caller.
 */
#include "Publishers.h"

#include "Database.h"
#include "FieldText.h"
#include "MessageSink.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// readRows reads by index in this order: ID, ISBN prefix, name, place, which is also the order of
// Publisher's fields.
const QString kColumns = QStringLiteral("ID,ISBN,出版社名称,所在地");
// Rows without a prefix sort first on both engines, and rows with equal prefixes as entered.
const QString kOrder = QStringLiteral(" order by coalesce(ISBN,''),ID");

QList<Publisher> readRows(QSqlQuery &q)
{
    QList<Publisher> rows;
    // A null ISBN or place in the database reads as an empty string.
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

// A keyword as a LIKE pattern that finds it anywhere: "\" escapes itself and the two wildcards.
QString containsPattern(const QString &keyword)
{
    // Example: the keyword 50%_off becomes %50\%\_off%, so the escape '\' in search makes both
    // wildcards match only themselves.
    QString escaped;
    escaped.reserve(keyword.size() + 8);
    for (const QChar c : keyword) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

Publishers::Publishers(const Database &db, MessageSink &sink) : db_(db), sink_(sink) {}

MessageSink &Publishers::sink() const { return sink_; }

QString Publishers::goneText() { return QStringLiteral("当前出版社信息已不存在,可能已被其他用户删除!"); }

QList<Publisher> Publishers::list() const
{
    QSqlQuery q = db_.run(QStringLiteral("select %1 from 出版社").arg(kColumns) + kOrder);
    return readRows(q);
}

QStringList Publishers::keywords(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    QStringList out;
    QSet<QString> seen;
    for (const QString &piece : text.split(blanks, Qt::SkipEmptyParts)) {
        const QString folded = piece.toLower();
        if (seen.contains(folded)) continue;
        seen.insert(folded);
        out << piece;
    }
    return out;
}

QList<Publisher> Publishers::search(const QStringList &words) const
{
    // An empty keyword list gives the full list, not an empty result.
    if (words.isEmpty()) return list();
    // Both sides lowered by the database itself, so both engines fold letters the same way.
    static const QString one = QStringLiteral(
        "lower(所在地) like lower(?) escape '\\' or lower(出版社名称) like lower(?) escape '\\'"
        " or lower(ISBN) like lower(?) escape '\\'");
    QStringList conditions;
    QVariantList binds;
    // Each keyword adds three placeholders, all bound to the same pattern, so two keywords give
    // six binds in condition order.
    for (const QString &w : words) {
        const QString pattern = containsPattern(w);
        conditions << one;
        binds << pattern << pattern << pattern;
    }
    QSqlQuery q = db_.run(QStringLiteral("select %1 from 出版社 where ").arg(kColumns)
                              + conditions.join(QStringLiteral(" or ")) + kOrder,
                          binds);
    return readRows(q);
}

std::optional<Publisher> Publishers::find(int id) const
{
    QSqlQuery q = db_.run(QStringLiteral("select %1 from 出版社 where ID=?").arg(kColumns), {id});
    const QList<Publisher> rows = readRows(q);
    // No row means the publisher was deleted in the meantime, and the caller gets nullopt.
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

std::optional<Publisher> Publishers::validate(const PublisherInput &in, Field *focus) const
{
    // Focus is reset first, so a successful check leaves it at None.
    if (focus) *focus = Field::None;
    auto refuse = [&](Field f, const QString &text) -> std::optional<Publisher> {
        if (focus) *focus = f;
        sink().notify(text, MsgKind::Warn);
        return std::nullopt;
    };
    Publisher p;
    // Only the trimmed copies are checked and returned. The dialog's text stays as typed.
    p.name = in.name.trimmed();
    p.isbn = in.isbn.trimmed();
    p.place = in.place.trimmed();
    // Only the name must be non-empty. The prefix and place go on to the length checks.
    if (p.name.isEmpty()) return refuse(Field::ConcernName, QStringLiteral("出版社名称不能为空值!"));
    const struct {
        const QString &text;
        Field field;
        const char *label;
    } fields[] = {
        {p.name, Field::ConcernName, "出版社名称"},
        {p.isbn, Field::ConcernISBN, "出版社ISBN号"},
        {p.place, Field::ConcernCity, "出版社所在地"},
    };
    // The fields are checked in dialog order, so the first failing field gets both the focus and
    // the single warning.
    for (const auto &f : fields) {
        const FieldText::Problem problem = FieldText::check(f.text, MaxLength);
        if (problem != FieldText::Problem::None)
            return refuse(f.field, FieldText::message(problem, QString::fromUtf8(f.label), MaxLength));
    }
    return p;
}

int Publishers::add(const PublisherInput &input, Field *focus) const
{
    const std::optional<Publisher> p = validate(input, focus);
    if (!p) return 0;
    try {
        // "returning ID" gives the new key from the same statement, and add returns that key as an
        // int.
        return db_.scalar(QStringLiteral("insert into 出版社 (ISBN,出版社名称,所在地) values (?,?,?) returning ID"),
                          {p->isbn, p->name, p->place})
            .toInt();
    } catch (const DbError &e) {
        sink().notify(e.message(), MsgKind::Error);
        return 0;
    }
}

bool Publishers::edit(int id, const PublisherInput &input, Field *focus) const
{
    const std::optional<Publisher> p = validate(input, focus);
    if (!p) return false;
    try {
        const int changed = db_.exec(QStringLiteral("update 出版社 set ISBN=?,出版社名称=?,所在地=? where ID=?"),
                                     {p->isbn, p->name, p->place, id});
        // No updated row means another user deleted the publisher. This is reported as gone, not
        // as success.
        if (changed == 0) {
            sink().notify(goneText(), MsgKind::Warn);
            return false;
        }
        return true;
    } catch (const DbError &e) {
        sink().notify(e.message(), MsgKind::Error);
        return false;
    }
}

bool Publishers::remove(int id) const
{
    try {
        // The number of deleted rows is not checked, so removing a publisher that is already gone
        // still returns true.
        db_.exec(QStringLiteral("delete from 出版社 where ID=?"), {id});
        return true;
    } catch (const DbError &e) {
        sink().notify(e.message(), MsgKind::Error);
        return false;
    }
}
