/*
 * Holds the state of the condition builder: the fields a condition may use, one row per condition
 * with its relation, comparison and value, and the turning of those rows into a select statement.
 * load reads the fields from a probe of the table (mode 0, minus hidden columns) or from the
 * screen's select list (mode 1), taking each column's kind from the ColumnTypes registry. The
 * dialog edits rows through addField, setRelation, setComparison and setValue. build then checks
 * each value with valueSql and joins the parts, and distinctValues supplies value suggestions for
 * a field.
 */
#include "QueryConditions.h"
#include "ColumnTypes.h"
#include "Database.h"
#include "DateFormats.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// These Chinese words are both shown in the dialog and stored in the rows; relationSql and
// comparisonSql translate them into SQL.
const QString kAnd = QStringLiteral("并且");
const QString kOr = QStringLiteral("或者");
const QString kLike = QStringLiteral("近似");
const QString kEqual = QStringLiteral("等于");

// Splits text at the commas that stand outside parentheses and quotes.
QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    QString current;
    for (const QChar c : text) {
        // Each single quote toggles quoting and is kept in the part; parentheses inside quotes are
        // not counted.
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')' && depth > 0)
            --depth;
        // Example: "a, sum(b,c) as t, 'x,y'" gives "a", " sum(b,c) as t" and " 'x,y'"; callers
        // trim the parts.
        if (c == ',' && depth == 0 && !quoted) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// Position of the last " as " outside parentheses (letter case ignored), or -1.
int aliasPosition(const QString &item)
{
    int depth = 0;
    int found = -1;
    for (int i = 0; i < item.size(); ++i) {
        const QChar c = item.at(i);
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0 && c.isSpace() && i + 3 < item.size()
                 && item.mid(i + 1, 2).compare(QLatin1String("as"), Qt::CaseInsensitive) == 0
                 && item.at(i + 3).isSpace())
            found = i;
    }
    return found;
}

bool isAggregate(const QString &expression)
{
    // Only sum and count mark an aggregate: "Sum (x)" matches, "max(x)" does not.
    static const QRegularExpression re(QStringLiteral("\\b(sum|count)\\s*\\("),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(expression).hasMatch();
}

// The kind of a registry column; false for columns that cannot be compared (pictures).
bool kindOf(ColumnType type, QueryFieldKind *kind)
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::LongText: *kind = QueryFieldKind::Text; return true;
    case ColumnType::Boolean: *kind = QueryFieldKind::Boolean; return true;
    case ColumnType::Date: *kind = QueryFieldKind::Date; return true;
    case ColumnType::Key:
    case ColumnType::Integer:
    case ColumnType::Money: *kind = QueryFieldKind::Number; return true;
    // Pictures give false, and callers then leave such fields out of the builder.
    case ColumnType::Picture: return false;
    }
    return false;
}

// The registry's column of that name (letter case ignored), or nullptr.
const ColumnDef *registryColumn(const QString &table, const QString &column)
{
    const TableDef *t = ColumnTypes::table(table.trimmed());
    if (!t)
        return nullptr;
    for (const ColumnDef &c : t->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString whereClause(const QString &preset)
{
    return preset.trimmed().isEmpty() ? QString() : QStringLiteral(" where ") + preset.trimmed();
}

bool isNumber(const QString &v)
{
    // Digits with at most one dot, or a dot then digits: "12", "12." and ".5" pass; "-3", "1e5"
    // and "1,000" do not.
    static const QRegularExpression re(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    return re.match(v).hasMatch();
}

} // namespace

QueryConditions::QueryConditions(const Dialect &dialect, const QString &table, int mode, const QString &fieldSpec,
                                 const QList<QueryField> &fields, const QString &preset)
    : dialect_(dialect), table_(table.trimmed()), mode_(mode == 1 ? 1 : 0), fieldSpec_(fieldSpec.trimmed()),
      preset_(preset.trimmed()), fields_(fields), rows_{QueryRow()}
{
}

QList<QueryField> QueryConditions::selectItems(const QString &table, const QString &fieldSpec)
{
    QList<QueryField> items;
    for (const QString &raw : splitTopLevel(fieldSpec)) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        QueryField f;
        const int as = aliasPosition(item);
        // The expression before the alias is what conditions compare; the alias, else the part
        // after the last dot, is what the user sees: "t.姓名" shows as "姓名", "sum(x) as 合计" as "合计".
        f.name = (as < 0 ? item : item.left(as)).trimmed();
        if (as >= 0)
            f.display = item.mid(as + 4).trimmed();
        else if (item.contains('.'))
            f.display = item.mid(item.lastIndexOf('.') + 1).trimmed();
        else
            f.display = item;
        f.aggregate = isAggregate(f.name);
        // A bare column (possibly "t.column") takes the registry's type; expressions are unknown.
        const QString column = f.name.mid(f.name.lastIndexOf('.') + 1).trimmed();
        f.kind = QueryFieldKind::Unknown;
        // Aggregates skip the registry; a column the registry does not know, or any expression,
        // stays Unknown.
        if (!f.aggregate) {
            if (const ColumnDef *c = registryColumn(table, column)) {
                if (!kindOf(c->type, &f.kind))
                    continue;
            }
        }
        items << f;
    }
    return items;
}

QueryConditions QueryConditions::load(const Database &db, const QString &table, const QString &fieldSpec, int mode,
                                      const QString &preset)
{
    QList<QueryField> fields;
    if (mode == 1) {
        fields = selectItems(table, fieldSpec);
        // The probe runs the select list with limit 1 so that a list or preset the database
        // rejects throws DbError before the dialog opens.
        QueryConditions probe(db.dialect(), table, mode, fieldSpec, fields, preset);
        db.run(QStringLiteral("select ") + fieldSpec.trimmed() + QStringLiteral(" from ") + table.trimmed()
               + whereClause(preset) + probe.groupByTail() + QStringLiteral(" limit 1"));
        return probe;
    }
    QStringList hidden;
    // Hidden names are matched against the columns ignoring letter case.
    for (const QString &h : fieldSpec.split(',', Qt::SkipEmptyParts))
        if (!h.trimmed().isEmpty())
            hidden << h.trimmed();
    // Only the record's column names are used; the row fetched is not read.
    const QSqlRecord rec = db.run(QStringLiteral("select * from ") + table.trimmed() + whereClause(preset)
                                  + QStringLiteral(" limit 1")).record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString col = rec.fieldName(i);
        if (hidden.contains(col, Qt::CaseInsensitive))
            continue;
        QueryField f;
        f.kind = QueryFieldKind::Unknown;
        f.name = col;
        // The registry's spelling, so that both engines show the same names.
        if (const ColumnDef *c = registryColumn(table, col)) {
            f.name = c->name;
            if (!kindOf(c->type, &f.kind))
                continue;
        }
        f.display = f.name;
        fields << f;
    }
    return QueryConditions(db.dialect(), table, mode, fieldSpec, fields, preset);
}

QStringList QueryConditions::relations() { return {kAnd, kOr}; }

QStringList QueryConditions::comparisonsFor(QueryFieldKind kind)
{
    static const QStringList six{kEqual, QStringLiteral("大于"), QStringLiteral("小于"), QStringLiteral("大于等于"),
                                 QStringLiteral("小于等于"), QStringLiteral("不等于")};
    switch (kind) {
    // Text fields offer 近似 first; booleans only equal and not equal; dates, numbers and unknown
    // kinds the six comparisons.
    case QueryFieldKind::Text: return QStringList{kLike} + six;
    case QueryFieldKind::Boolean: return {kEqual, QStringLiteral("不等于")};
    case QueryFieldKind::Unknown:
    case QueryFieldKind::Date:
    case QueryFieldKind::Number: return six;
    }
    return six;
}

QString QueryConditions::relationSql(const QString &word)
{
    if (word == kAnd)
        return QStringLiteral(" and ");
    if (word == kOr)
        return QStringLiteral(" or ");
    // An unknown word gives an empty string, and build then joins with " and ".
    return {};
}

QString QueryConditions::comparisonSql(const QString &word, const Dialect &dialect)
{
    if (word == kLike)
        return ' ' + dialect.like() + ' ';
    static const QList<QPair<QString, QString>> words{
        {QStringLiteral("等于"), QStringLiteral("=")},     {QStringLiteral("大于"), QStringLiteral(">")},
        {QStringLiteral("小于"), QStringLiteral("<")},     {QStringLiteral("大于等于"), QStringLiteral(">=")},
        {QStringLiteral("小于等于"), QStringLiteral("<=")}, {QStringLiteral("不等于"), QStringLiteral("<>")}};
    for (const auto &w : words)
        if (w.first == word)
            return w.second;
    return {};
}

QString QueryConditions::kindName(QueryFieldKind kind)
{
    switch (kind) {
    case QueryFieldKind::Text: return QStringLiteral("text");
    case QueryFieldKind::Unknown: return QStringLiteral("unknown");
    case QueryFieldKind::Boolean: return QStringLiteral("boolean");
    case QueryFieldKind::Date: return QStringLiteral("date");
    case QueryFieldKind::Number: return QStringLiteral("number");
    }
    return {};
}

QStringList QueryConditions::displayNames() const
{
    QStringList names;
    for (const QueryField &f : fields_)
        names << f.display;
    return names;
}

const QueryField *QueryConditions::fieldOfRow(int row) const
{
    // Null for an out-of-range row or a row whose field index lies outside fields_; editable,
    // setComparison and valueSql depend on this check.
    if (row < 0 || row >= rows_.size() || rows_.at(row).field < 0 || rows_.at(row).field >= fields_.size())
        return nullptr;
    return &fields_.at(rows_.at(row).field);
}

void QueryConditions::addField(int fieldIndex)
{
    if (fieldIndex < 0 || fieldIndex >= fields_.size())
        return;
    QueryRow r;
    r.field = fieldIndex;
    r.comparison = kEqual;
    // The first field fills the empty starting row without a relation; each later one is appended
    // with 并且 and 等于.
    if (rows_.first().isEmpty()) {
        rows_.first() = r;
    } else {
        r.relation = kAnd;
        rows_ << r;
    }
}

void QueryConditions::addFields(const QList<int> &fieldIndexes)
{
    for (int i : fieldIndexes)
        addField(i);
}

void QueryConditions::addAllFields()
{
    for (int i = 0; i < fields_.size(); ++i)
        addField(i);
}

void QueryConditions::removeRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    // A sole row is only emptied, so there is always at least one row.
    if (rows_.size() == 1) {
        rows_.first() = QueryRow();
        return;
    }
    // The last row moves into the removed slot, so order changes: removing A from [A,B,C] leaves
    // [C,B], and the new first row's relation is cleared since nothing precedes it.
    rows_[row] = rows_.last();
    rows_.removeLast();
    rows_.first().relation.clear();
}

void QueryConditions::clearRows() { rows_ = {QueryRow()}; }

bool QueryConditions::editable(int row) const { return fieldOfRow(row) != nullptr; }

bool QueryConditions::setRelation(int row, const QString &word)
{
    const QString w = word.trimmed();
    // Row 0 takes no relation, and only 并且 or 或者 are accepted.
    if (row < 1 || !editable(row) || w.isEmpty() || !relations().contains(w))
        return false;
    rows_[row].relation = w;
    return true;
}

bool QueryConditions::setComparison(int row, const QString &word)
{
    const QString w = word.trimmed();
    // The word must be one that comparisonsFor allows for the row's field kind, so 近似 is refused
    // on a number.
    if (!editable(row) || w.isEmpty() || !comparisonsFor(fieldOfRow(row)->kind).contains(w))
        return false;
    rows_[row].comparison = w;
    return true;
}

bool QueryConditions::setValue(int row, const QString &value)
{
    if (!editable(row))
        return false;
    rows_[row].value = value.trimmed();
    return true;
}

QString QueryConditions::valueSql(int row, QString *error) const
{
    const QueryField *f = fieldOfRow(row);
    // value() gives a default row for an index out of range, so r is readable even when f is null.
    const QueryRow &r = rows_.value(row);
    QString err;
    QString sql;
    if (!f) {
        err = QStringLiteral("请添加查询条件!");
    } else if (r.value.isEmpty()) {
        err = QStringLiteral("请为查询项目输入查询条件值!");
    } else {
        switch (f->kind) {
        case QueryFieldKind::Text:
        case QueryFieldKind::Unknown:
            // The dialect escapes the text; 近似 wraps it in % on both sides, so 张 becomes a search
            // for %张%.
            sql = dialect_.textLiteral(r.comparison == kLike ? '%' + r.value + '%' : r.value);
            break;
        case QueryFieldKind::Boolean:
            // Only 是 means true; any other text gives the false value.
            sql = r.value == QStringLiteral("是") ? dialect_.trueValue() : dialect_.falseValue();
            break;
        case QueryFieldKind::Date: {
            const QDate d = QDate::fromString(r.value, DateFormats::Date);
            if (d.isValid())
                sql = dialect_.dateLiteral(d);
            else
                err = QStringLiteral("查询项目[%1]的查询条件值不是有效的日期（格式为yyyy-MM-dd）!").arg(f->display);
            break;
        }
        case QueryFieldKind::Number:
            // Typed numbers stand in the statement as they are; anything else would be SQL text.
            if (isNumber(r.value))
                sql = r.value;
            else
                err = QStringLiteral("查询项目[%1]的查询条件值必须是数字!").arg(f->display);
            break;
        }
    }
    // error is set to empty on success, and the returned SQL is empty whenever there is an error.
    if (error)
        *error = err;
    return err.isEmpty() ? sql : QString();
}

QString QueryConditions::groupByTail() const
{
    if (mode_ != 1)
        return {};
    // For "部门, sum(金额) as 合计" the tail is " group by 部门"; a list with no aggregate, or with only
    // aggregates, gets none.
    QStringList plain;
    bool aggregated = false;
    for (const QueryField &f : selectItems(table_, fieldSpec_)) {
        if (f.aggregate)
            aggregated = true;
        else
            plain << f.name;
    }
    // Grouping needs the plain expressions; an aggregate may not stand in group by.
    if (!aggregated || plain.isEmpty())
        return {};
    return QStringLiteral(" group by ") + plain.join(',');
}

QueryConditions::Built QueryConditions::build() const
{
    Built b;
    // An empty first row means no condition was added; the message points at row 0.
    if (rows_.isEmpty() || rows_.first().isEmpty()) {
        b.message = QStringLiteral("请添加查询条件!");
        b.row = 0;
        return b;
    }
    QString condition;
    for (int i = 0; i < rows_.size(); ++i) {
        const QueryRow &r = rows_.at(i);
        QString error;
        const QString value = valueSql(i, &error);
        // The first row with a bad value stops the build and is reported by its index, so the
        // dialog can point at it.
        if (!error.isEmpty()) {
            b.message = error;
            b.row = i;
            return b;
        }
        const QString comparison = comparisonSql(r.comparison, dialect_);
        // Example: rows 年龄 大于 30 and 或者 姓名 等于 x give "年龄>30 or 姓名=" followed by the dialect's text
        // literal for x.
        const QString part = fields_.at(r.field).name + (comparison.isEmpty() ? QStringLiteral("=") : comparison) + value;
        if (i == 0) {
            condition = part;
        } else {
            const QString rel = relationSql(r.relation);
            condition += (rel.isEmpty() ? QStringLiteral(" and ") : rel) + part;
        }
    }
    QString where;
    // With a preset, the built conditions go in parentheses after it so an or among them cannot
    // split the preset's test; mode 1 parenthesises them even without one.
    if (!preset_.isEmpty())
        where = preset_ + QStringLiteral(" and (") + condition + ')';
    else if (mode_ == 1)
        where = '(' + condition + ')';
    else
        where = condition;
    if (mode_ == 1)
        b.statement = QStringLiteral("select ") + fieldSpec_ + QStringLiteral(" from ") + table_
                      + QStringLiteral(" where ") + where + groupByTail();
    else
        b.statement = QStringLiteral("select * from ") + table_ + QStringLiteral(" where ") + where;
    b.ok = true;
    return b;
}

QString QueryConditions::nullSafeText(const QueryField &field)
{
    // Other kinds are cast to varchar so they can be compared with '' and matched by the like
    // filter.
    if (field.kind == QueryFieldKind::Text)
        return QStringLiteral("coalesce(") + field.name + QStringLiteral(",'')");
    return QStringLiteral("coalesce(cast(") + field.name + QStringLiteral(" as varchar),'')");
}

QStringList QueryConditions::distinctValues(const Database &db, const QString &table, const QueryField &field,
                                            const QString &preset, const QString &filter)
{
    const QString s = nullSafeText(field);
    QString sql = QStringLiteral("select distinct ") + s + QStringLiteral(" from ") + table.trimmed()
                  + QStringLiteral(" where ");
    // The preset goes in parentheses so an or inside it stays apart from the filter test.
    if (!preset.trimmed().isEmpty())
        sql += '(' + preset.trimmed() + QStringLiteral(") and ");
    QVariantList binds;
    const QString f = filter.trimmed();
    if (f.isEmpty()) {
        // With no filter, empty and null values are left out of the suggestions.
        sql += s + QStringLiteral("<>''");
    } else {
        sql += s + ' ' + db.dialect().like() + QStringLiteral(" ?");
        // The filter is bound as a parameter, wrapped in %, rather than written into the
        // statement.
        binds << QVariant(QLatin1Char('%') + f + QLatin1Char('%'));
    }
    // Sorted by the single selected column.
    sql += QStringLiteral(" order by 1");
    QSqlQuery q = db.run(sql, binds);
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}
