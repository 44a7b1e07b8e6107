#pragma once
#include <QList>
#include <QSqlRecord>
#include <QString>

class Database;
class MessageSink;

// Keyset paging of the record lists: a page is the N rows next to a key value, fetched through
// the table's numeric, ever-increasing key (the "ID" column), newest first. No row offsets are
// used, so a page costs the same wherever it lies, and the count of matching rows is only taken
// when the caller asks for it (opening, 显示全部, a new condition).

// The page commands.
enum PageAction { FirstPage = 1, PriorPage = 2, NextPage = 3, LastPage = 4 };

// What a page is fetched from: the rows of table matching where, newest first by key.
struct PageQuery {
    QString table;                          // the table listed
    QString fields = QStringLiteral("*");   // select list
    QString key = QStringLiteral("ID");     // numeric, ever-increasing key column; a "table." prefix is allowed
    QString where;                          // condition, with or without a leading word where; empty: all rows
    QString groupBy;                        // optional tail " group by ..."; empty as a rule
    int pageSize = 100;                     // rows per page; <= 0 means 100
};

// What a list screen keeps between page commands. Start from a default-constructed state and
// open with a recount; ShowPage changes it only when a page was fetched.
struct PageState {
    qint64 firstKey = 0;    // largest key on the page shown
    qint64 lastKey = 0;     // smallest key on the page shown
    int pageCount = 0;      // 0 when nothing matched
    int remainder = 0;      // rows on the last page (the page size when the count divides evenly)
    int currentPage = 0;    // 1-based page shown; 0 before the first page

    bool operator==(const PageState &) const = default;
};

struct PageResult {
    enum Status {
        Shown,      // the page was fetched; rows, columns, label and sql are the new page's
        Refused,    // beyond the ends: "已是首页!    " / "已是尾页!    " was shown; nothing changed
        Failed      // a statement failed: the database's text was shown; nothing changed
    };
    Status status = Refused;
    QList<QSqlRecord> rows;     // newest first
    QSqlRecord columns;         // the columns of the page statement, also when no row came back
    QString label;              // "页数:第n页/共m页", from the state after the call
    QString sql;                // the statement that fetched the page
    QString error;              // Failed: the database's message

    bool shown() const { return status == Shown; }
};

// Fetches the page of query that action asks for. recount counts the matching rows first (opening,
// 显示全部, a new condition). Messages go to sink: the two end messages (information) and a failing
// statement's database text (error).
PageResult ShowPage(const Database &db, MessageSink &sink, const PageQuery &query, PageAction action,
                    PageState &state, bool recount = false);

// The page label for a state: "页数:第" + page + "页/共" + count + "页" ("共1页" when nothing matched).
QString PageLabel(const PageState &state);

// The condition of a where text without its leading word where ("where a=1" -> "a=1").
QString BareCondition(const QString &where);

// Splits a select statement (as the query builder writes it) into its parts: the select list,
// the table, the condition and a " group by ..." tail; any order by part is dropped. Keywords are
// found by their first occurrence, case-sensitive, outside quoted values and parentheses. The
// condition found is added to where ("(old) and (new)" when where already held one); a statement
// without where leaves where as it was. False, with nothing changed, when the statement has no
// select or no from.
bool SplitSelect(const QString &sql, QString &table, QString &groupBy, QString &where, QString &fields);

// SplitSelect keeping only the condition and the group-by tail.
bool ExtractWhereAndGroupBy(const QString &sql, QString &where, QString &groupBy);
