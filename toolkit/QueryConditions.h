#pragma once
#include "Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// How a field of the query builder is compared and how its value enters the statement.
//   Text     近似 and the six comparisons; text editor with picker; quoted (近似: '%v%')
//   Unknown  the six comparisons; text editor with picker; quoted
//   Boolean  等于 不等于; pick list 是/否; TRUE for 是, FALSE otherwise
//   Date     the six comparisons; date editor; 'yyyy-MM-dd'
//   Number   the six comparisons; number editor; the number as typed (checked to be a number)
enum class QueryFieldKind { Text, Unknown, Boolean, Date, Number };

struct QueryField {
    QString name;       // as written in SQL: the column, or (mode 1) the expression before " as "
    QString display;    // shown to the user: the alias, else the text after a ".", else the name
    QueryFieldKind kind = QueryFieldKind::Unknown;
    bool aggregate = false;   // mode 1: the expression holds sum(...) or count(...)
};

// One line of the condition grid. The first line may still be empty (no field).
struct QueryRow {
    QString relation;     // 并且 / 或者; empty in the first line
    int field = -1;       // index into QueryConditions::fields(); -1 while empty
    QString comparison;   // 近似, 等于, 大于, 小于, 大于等于, 小于等于, 不等于
    QString value;        // trimmed
    bool isEmpty() const { return field < 0; }
};

// The rules of the condition query builder without any widget: the fields of the table, the
// condition lines and the statement built from them.
//
// mode 0: fieldSpec lists columns to hide ("ID,密码,照片"); the statement is
//         select * from T where C
// mode 1: fieldSpec is the caller's own select list (items may read "expr as alias"); the statement
//         is  select <fieldSpec> from T where (C)  with a group-by tail when the list aggregates.
// With a preset condition P the statement keeps it: ... where P and (C).
//
// Field types come from the column-type registry (ColumnTypes), never from the driver; a field
// the registry does not know is of the Unknown kind. Picture columns cannot be compared and are
// left out of the field list.
class QueryConditions {
public:
    QueryConditions(const Dialect &dialect, const QString &table, int mode, const QString &fieldSpec,
                    const QList<QueryField> &fields, const QString &preset = {});

    // Probes the table with a one-row query (which also proves the table and the select list
    // exist) and collects its fields. Throws DbError when the probe fails.
    static QueryConditions load(const Database &db, const QString &table, const QString &fieldSpec, int mode,
                                const QString &preset = {});

    // The select items of a mode-1 field list, split at the commas outside parentheses.
    static QList<QueryField> selectItems(const QString &table, const QString &fieldSpec);

    // Words and their SQL. relationSql: " and " / " or "; comparisonSql: " like " (" ilike " on
    // PostgreSQL), "=", ">", "<", ">=", "<=", "<>"; any other word gives "".
    static QStringList relations();
    static QStringList comparisonsFor(QueryFieldKind kind);
    static QString relationSql(const QString &word);
    static QString comparisonSql(const QString &word, const Dialect &dialect);
    static QString kindName(QueryFieldKind kind);

    const QString &table() const { return table_; }
    int mode() const { return mode_; }
    const QString &preset() const { return preset_; }
    const Dialect &dialect() const { return dialect_; }
    const QList<QueryField> &fields() const { return fields_; }
    QStringList displayNames() const;
    const QueryField *fieldOfRow(int row) const;

    // ---- the condition lines ----
    const QList<QueryRow> &rows() const { return rows_; }
    int rowCount() const { return rows_.size(); }
    // Adds a line for a field: fills the first line while it is empty, else appends a line with
    // relation 并且. The comparison starts as 等于, the value empty.
    void addField(int fieldIndex);
    void addFields(const QList<int> &fieldIndexes);
    void addAllFields();
    // Removes a line: the only line is emptied; otherwise the last line takes its place. The
    // first line never keeps a relation.
    void removeRow(int row);
    void clearRows();
    // Edits of a numbered line. Relation (lines 2 and later) and comparison accept only the
    // words offered for them; blank text changes nothing. The value is kept trimmed, also empty.
    bool setRelation(int row, const QString &word);
    bool setComparison(int row, const QString &word);
    bool setValue(int row, const QString &value);

    // The literal a line's value becomes, or an empty string with *error set when the value does
    // not fit the field (blank, not a number, not a date).
    QString valueSql(int row, QString *error) const;

    struct Built {
        bool ok = false;
        QString statement;
        QString message;   // why nothing was built (the warning to show)
        int row = -1;      // the line at fault, -1 when none
    };
    // Builds the statement from the lines in order, or says why it cannot:
    // "请添加查询条件!" without a field, "请为查询项目输入查询条件值!" for a blank value,
    // or a message naming the field whose value is not a number / not a date.
    Built build() const;

    // The group-by tail of mode 1 (" group by " + the expressions that are not aggregates), or ""
    // when the select list has no aggregate.
    QString groupByTail() const;

    // ---- the value picker ----
    // The null-safe text form of a field: coalesce(field,'') (a cast to text first for fields
    // that are not text, so both engines accept it).
    static QString nullSafeText(const QueryField &field);
    // The distinct non-empty values of a field, filtered by the trimmed filter text (bound, matched
    // anywhere, letter case ignored), in ascending order. Throws DbError.
    static QStringList distinctValues(const Database &db, const QString &table, const QueryField &field,
                                      const QString &preset, const QString &filter);

private:
    bool editable(int row) const;

    Dialect dialect_;
    QString table_;
    int mode_ = 0;
    QString fieldSpec_;
    QString preset_;
    QList<QueryField> fields_;
    QList<QueryRow> rows_;
};
