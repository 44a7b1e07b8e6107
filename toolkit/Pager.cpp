/*
 * Implements keyset paging and the select-statement splitting that the list screens use. ShowPage
 * can first count the matching rows. It then builds a statement that takes the page's rows by
 * comparing the key with the first or last key of the page shown, and runs it. The new page's keys
 * and number go into a copy of the state, and the copy is written back only when the fetch
 * succeeded. SplitSelect finds the select, from, where, group by and order by keywords with
 * findKeyword and cuts the statement at them; ExtractWhereAndGroupBy is its narrower form.
 */
#include "Pager.h"

#include "Database.h"
#include "MessageSink.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// Used whenever a query's page size is zero or negative.
const int DefaultPageSize = 100;

bool isWordChar(QChar c)
{
    // Only ASCII letters, digits and underscore count, so a keyword directly next to a Chinese
    // character still counts as standing alone.
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
}

// Finds the first occurrence of a keyword made of one or more words ("where", "group by") in
// sql at or after from, skipping quoted text and anything inside parentheses. The words must
// stand alone (no ASCII letter, digit or underscore touching them); between two words any run
// of blanks matches. Returns the position of the keyword and sets *end past it; -1 when absent.
int findKeyword(const QString &sql, const QStringList &words, int from, int *end)
{
    const int n = sql.size();
    int depth = 0;
    QChar quote;
    for (int i = std::max(0, from); i < n; ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();   // a doubled quote closes and reopens: same result
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { quote = c; continue; }
        if (c == QLatin1Char('(')) { ++depth; continue; }
        if (c == QLatin1Char(')')) { if (depth > 0) --depth; continue; }
        if (depth > 0) continue;
        // A match must start at a word boundary: in "subgroup by" the "group" is skipped because a
        // letter precedes it.
        if (i > 0 && isWordChar(sql.at(i - 1))) continue;
        int pos = i;
        bool ok = true;
        for (int w = 0; w < words.size() && ok; ++w) {
            if (w > 0) {
                const int blanks = pos;
                while (pos < n && sql.at(pos).isSpace()) ++pos;
                // Two words need at least one blank between them: "groupby" does not match
                // {"group","by"}, while "group \n by" does.
                if (pos == blanks) { ok = false; break; }
            }
            const QString &word = words.at(w);
            if (QStringView(sql).mid(pos, word.size()) != word) { ok = false; break; }
            pos += word.size();
        }
        // A match followed by a word character is rejected, so "from" is not found inside
        // "fromDate".
        if (!ok || (pos < n && isWordChar(sql.at(pos)))) continue;
        if (end) *end = pos;
        return i;
    }
    return -1;
}

// Smallest non-negative position, or fallback when none was found: {-1, 40, 25} with fallback 60
// gives 25.
int firstFound(std::initializer_list<int> positions, int fallback)
{
    int best = fallback;
    for (int p : positions)
        if (p >= 0 && p < best) best = p;
    return best;
}

// The key's column name without any table prefix, as the result record names it: "t.ID" gives
// "ID".
QString bareKey(const QString &key)
{
    const int dot = key.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? key.trimmed() : key.mid(dot + 1).trimmed();
}

// state here is the caller's untouched state, so the label still describes the page on screen.
PageResult refuse(MessageSink &sink, const PageState &state, bool atStart)
{
    sink.notify(atStart ? QStringLiteral("已是首页!    ") : QStringLiteral("已是尾页!    "), MsgKind::Infor);
    PageResult r;
    r.status = PageResult::Refused;
    r.label = PageLabel(state);
    return r;
}

} // namespace

QString PageLabel(const PageState &state)
{
    // With no matching rows pageCount is 0, yet the label reads 共1页.
    const int count = state.pageCount > 0 ? state.pageCount : 1;
    return QStringLiteral("页数:第%1页/共%2页").arg(state.currentPage).arg(count);
}

QString BareCondition(const QString &where)
{
    const QString w = where.trimmed();
    // The word is dropped only when followed by a blank, "(" or nothing: "WHERE (a=1)" gives
    // "(a=1)", while "whereabouts=1" is kept whole.
    if (w.startsWith(QLatin1String("where"), Qt::CaseInsensitive)
        && (w.size() == 5 || w.at(5).isSpace() || w.at(5) == QLatin1Char('(')))
        return w.mid(5).trimmed();
    return w;
}

PageResult ShowPage(const Database &db, MessageSink &sink, const PageQuery &query, PageAction action, PageState &state,
                    bool recount)
{
    const QString &table = query.table;
    const QString &key = query.key;
    const int size = query.pageSize > 0 ? query.pageSize : DefaultPageSize;
    // The condition stays in parentheses of its own, so that an "or" inside it cannot swallow
    // the key comparison of the next and previous pages.
    const QString condition = BareCondition(query.where);
    const QString whereSql = condition.isEmpty() ? QString() : QStringLiteral(" where (") + condition + QLatin1Char(')');
    // Condition for the neighbouring pages: without a condition " where ID<500", with one " where
    // (x) and ID<500".
    auto keyedWhere = [&](const QString &comparison, qint64 value) {
        return (condition.isEmpty() ? QStringLiteral(" where ") : whereSql + QStringLiteral(" and "))
            + key + comparison + QString::number(value);
    };

    PageState next = state;   // written back only when the page was fetched
    PageResult r;
    try {
        if (recount) {
            // The key column is the table's non-null primary key, so count(*) counts the same
            // rows and lets the engine use its cheapest way of counting.
            const qint64 n = db.scalar(QStringLiteral("select ") + db.dialect().countOrZero(QStringLiteral("*"))
                                       + QStringLiteral(" as DataCount from ") + table + whereSql).toLongLong();
            // Worked counts with size 100: 250 rows give pageCount 3 and remainder 50; 200 rows
            // give pageCount 2 and remainder 100; 0 rows give pageCount 0 and remainder 100.
            next.remainder = int(n % size);
            next.pageCount = int(n / size);
            if (next.remainder == 0)
                next.remainder = size;
            else
                ++next.pageCount;
        }

        QString clause;
        int limit = size;
        bool ascending = false;
        int page = 0;
        switch (action) {
        case FirstPage:
            // With a recount the first page is fetched even when it is already shown, so a new
            // condition or 显示全部 always reloads.
            if (next.currentPage == 1 && !recount) return refuse(sink, state, true);
            clause = whereSql;
            page = 1;
            break;
        case PriorPage:
            if (next.currentPage <= 1) return refuse(sink, state, true);
            // The prior page holds the keys just above the page shown; fetching ascending from
            // firstKey lets the limit take the nearest rows, which are reversed below.
            clause = keyedWhere(QStringLiteral(">"), next.firstKey);
            ascending = true;
            page = next.currentPage - 1;
            break;
        case NextPage:
            if (next.pageCount == 0 || next.currentPage < 1 || next.currentPage >= next.pageCount)
                return refuse(sink, state, false);
            // Descending from below lastKey gives the next older rows.
            clause = keyedWhere(QStringLiteral("<"), next.lastKey);
            page = next.currentPage + 1;
            break;
        case LastPage:
            if (next.pageCount == 0 || (next.currentPage == next.pageCount && !recount))
                return refuse(sink, state, false);
            clause = whereSql;
            // The last page holds the smallest keys: fetching ascending with limit remainder takes
            // exactly them, e.g. the 50 oldest of 250 rows.
            limit = next.remainder > 0 ? next.remainder : size;
            ascending = true;
            page = next.pageCount;
            break;
        default:
            // An action outside the enum is refused, its message chosen by whether its value lies
            // below NextPage.
            return refuse(sink, state, action < NextPage);
        }

        const QString groupBy = query.groupBy.trimmed();
        const QString tail = groupBy.isEmpty() ? QString() : QLatin1Char(' ') + groupBy;
        r.sql = QStringLiteral("select ") + query.fields + QStringLiteral(" from ") + table + clause + tail
            + QStringLiteral(" order by ") + key + (ascending ? QStringLiteral(" asc") : QStringLiteral(" desc"))
            + QStringLiteral(" limit ") + QString::number(limit);
        // db.scalar and db.run report failure by throwing DbError, caught below with the state
        // left as it was.
        QSqlQuery q = db.run(r.sql);
        r.columns = q.record();
        const int width = r.columns.count();
        r.rows.reserve(limit);
        while (q.next()) {
            // Each row starts as a copy of the column record so it carries the field names with
            // its values.
            QSqlRecord row = r.columns;
            for (int c = 0; c < width; ++c) row.setValue(c, q.value(c));
            r.rows.append(row);
        }

        // The page's keys; pages fetched from below are turned round to show newest first.
        const int k = r.columns.indexOf(bareKey(key));
        if (!r.rows.isEmpty() && k >= 0) {
            const qint64 top = r.rows.first().value(k).toLongLong();
            const qint64 bottom = r.rows.last().value(k).toLongLong();
            // An ascending fetch has the smallest key first, so its last row holds the largest
            // key, which becomes firstKey.
            next.firstKey = ascending ? bottom : top;
            next.lastKey = ascending ? top : bottom;
        }
        if (ascending)
            std::reverse(r.rows.begin(), r.rows.end());
        next.currentPage = page;
        // An empty fetch is recorded as page 1 of 0, so NextPage and LastPage refuse until rows
        // appear.
        if (r.rows.isEmpty()) {
            next.currentPage = 1;
            next.pageCount = 0;
        }
    } catch (const DbError &e) {
        sink.notify(e.message(), MsgKind::Error);
        PageResult failed;
        failed.status = PageResult::Failed;
        failed.error = e.message();
        failed.label = PageLabel(state);
        return failed;
    }

    state = next;
    r.status = PageResult::Shown;
    r.label = PageLabel(state);
    return r;
}

bool SplitSelect(const QString &sql, QString &table, QString &groupBy, QString &where, QString &fields)
{
    int selectEnd = 0, fromEnd = 0, whereEnd = 0, groupEnd = 0, orderEnd = 0;
    const int select = findKeyword(sql, {QStringLiteral("select")}, 0, &selectEnd);
    if (select < 0) return false;
    // Each keyword is searched only after the one before it: from after select, where after from,
    // group by after where (or from), order by after group by.
    const int from = findKeyword(sql, {QStringLiteral("from")}, selectEnd, &fromEnd);
    if (from < 0) return false;
    const int wherePos = findKeyword(sql, {QStringLiteral("where")}, fromEnd, &whereEnd);
    const int group = findKeyword(sql, {QStringLiteral("group"), QStringLiteral("by")},
                                  wherePos >= 0 ? whereEnd : fromEnd, &groupEnd);
    const int order = findKeyword(sql, {QStringLiteral("order"), QStringLiteral("by")},
                                  group >= 0 ? groupEnd : (wherePos >= 0 ? whereEnd : fromEnd), &orderEnd);
    const int n = sql.size();

    // For "select a,b from T where x=1 group by a order by b" this gives fields "a,b", table "T",
    // condition "x=1" and groupBy " group by a"; the order by part is not kept.
    fields = sql.mid(selectEnd, from - selectEnd).trimmed();
    // The table runs up to the first of where, group by and order by, or to the end of the text.
    const int tableEnd = firstFound({wherePos, group, order}, n);
    table = sql.mid(fromEnd, tableEnd - fromEnd).trimmed();
    groupBy = group >= 0
        ? QStringLiteral(" group by ") + sql.mid(groupEnd, (order >= 0 ? order : n) - groupEnd).trimmed()
        : QString();
    if (wherePos >= 0) {
        const int conditionEnd = firstFound({group, order}, n);
        const QString condition = sql.mid(whereEnd, conditionEnd - whereEnd).trimmed();
        if (!condition.isEmpty()) {
            // The old condition is taken without its word where, so "where y=2" plus "x=1" gives
            // "(y=2) and (x=1)".
            const QString old = BareCondition(where);
            where = old.isEmpty() ? condition
                                  : QLatin1Char('(') + old + QStringLiteral(") and (") + condition + QLatin1Char(')');
        }
    }
    return true;
}

bool ExtractWhereAndGroupBy(const QString &sql, QString &where, QString &groupBy)
{
    // table and fields are filled by SplitSelect and then discarded.
    QString table, fields;
    return SplitSelect(sql, table, groupBy, where, fields);
}
