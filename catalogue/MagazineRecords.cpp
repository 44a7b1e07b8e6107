/*
 * Reads, checks and writes magazine records in the 期刊资料 table, while the shared CatalogueRecords
 * helper in shared_ runs the queries, allocates numbers, does the common checks and performs the
 * insert or update. Every read uses one select list, and readRow takes its columns by position in
 * the same order. Saving goes check, then rowsOf, then the write in store: a new record with a
 * multi-issue plan becomes one row per planned issue, each with its own number, issue text and
 * running issue, while any other record is one row. The public validate, plannedRows and save turn
 * the helpers' integer focus codes into Field values.
 */
#include "MagazineRecords.h"

#include "CatalogueRules.h"
#include "Clock.h"
#include "CopyStatus.h"
#include "Database.h"
#include "SqlDate.h"

#include <QSqlQuery>

namespace {

// readRow reads the columns in exactly this order. store keeps the ISSN as typed in 标准ISBN and
// without hyphens in ISSN.
const char *kSelect =
    "select ID,状态,期刊编号,期刊名称,标准ISBN,ISSN,刊期类别,刊次,总刊次,分类号,分类名,主编信息,定价,出版社,"
    "出版地,出版日期,存放位置,页码,开本,语种,配送物品,印刷版面,密级,入库时间,备注信息,图片,借出次数 "
    "from 期刊资料 ";

MagazineRecord readRow(const QSqlQuery &q)
{
    MagazineRecord r;
    int i = 0;
    // The index i advances on each read, so adding or moving a column in kSelect needs the same
    // change here; the 27 reads match the 27 selected columns.
    auto s = [&] { return q.value(i++).toString(); };
    r.id = q.value(i++).toLongLong();
    r.status = s();
    r.number = s();
    r.title = s();
    r.issn = s();
    r.issnPlain = s();
    r.pubType = s();
    r.issue = s();
    r.runningIssue = s();
    r.classCode = s();
    r.className = s();
    r.editor = s();
    // The price is kept as plain text for the form; price() turns it back into Money.
    r.priceText = Money::fromDb(q.value(i++)).toPlain();
    r.publisher = s();
    r.city = s();
    r.pubDate = SqlDate::toDate(q.value(i++));
    r.position = s();
    r.pages = s();
    r.size = s();
    r.language = s();
    r.accessory = s();
    r.printType = s();
    r.secret = s();
    r.inDate = SqlDate::toDate(q.value(i++));
    r.memo = s();
    const QVariant pic = q.value(i++);
    // A null picture becomes an empty array.
    r.picture = pic.isNull() ? QByteArray() : pic.toByteArray();
    r.loanCount = q.value(i++).toInt();
    return r;
}

std::optional<MagazineRecord> firstRow(QSqlQuery q)
{
    // Only the first row of the query is read; no row gives an empty optional.
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

// Built once from UTF-8 because the column names are Chinese.
const QString kSelectText = QString::fromUtf8(kSelect);

} // namespace

Money MagazineRecord::price() const { return CatalogueRecords::typedPrice(priceText); }

MagazineRecords::MagazineRecords(const Database &db, const Clock &clock, MessageSink &sink)
    : shared_(db, clock, sink, CatalogueKind::magazines())
{
}

QString MagazineRecords::nextNumber(int width) const { return shared_.nextNumber(width); }

std::optional<MagazineRecord> MagazineRecords::load(qint64 id) const
{
    return firstRow(shared_.selectById(kSelectText, id));
}

std::optional<MagazineRecord> MagazineRecords::loadByNumber(const QString &number) const
{
    return firstRow(shared_.selectByNumber(kSelectText, number));
}

std::optional<MagazineRecord> MagazineRecords::findByIssn(const QString &issn) const
{
    // A blank ISSN returns nothing without a query.
    if (issn.trimmed().isEmpty()) return std::nullopt;
    // Matches the ISSN exactly as stored in 标准ISBN; when several records share it, the highest ID
    // wins.
    return firstRow(shared_.selectWhere(kSelectText, QStringLiteral("where 标准ISBN=? order by ID desc limit 1"), {issn}));
}

std::optional<MagazineRecord> MagazineRecords::findByTitle(const QString &title) const
{
    if (title.trimmed().isEmpty()) return std::nullopt;
    return firstRow(shared_.selectByTitle(kSelectText, title));
}

QString MagazineRecords::duplicateNumberText(const QString &number)
{
    return CatalogueKind::magazines().duplicateNumberText(number);
}

QString MagazineRecords::issueText(int year, int issue)
{
    return QStringLiteral("%1年第%2期").arg(year).arg(issue);
}

bool MagazineRecords::validate(const MagazineRecord &r, const MagazineIssuePlan &plan, Field *focus) const
{
    int code = CatalogueRecords::NoField;
    const bool ok = check(r, plan, &code);
    // Focus is written on success too, as NoField turned into a Field.
    if (focus) *focus = Field(code);
    return ok;
}

bool MagazineRecords::check(const MagazineRecord &r, const MagazineIssuePlan &plan, int *focus) const
{
    // Focus starts at NoField, so a passing check leaves no field marked.
    if (focus) *focus = CatalogueRecords::NoField;
    auto text = [](Field f, const char *column, const QString &value, bool trim = false) {
        // Text keeps a pointer to value, so the list built below may only be used while r is
        // alive.
        return CatalogueRecords::Text{int(f), column, &value, trim};
    };
    CatalogueRecords::Text issn = text(Field::Issn, "标准ISBN", r.issn);
    // The column is named 标准ISBN, but the field is given the caption 标准ISSN.
    issn.caption = "标准ISSN";
    const QList<CatalogueRecords::Text> texts = {
        text(Field::Number, "期刊编号", r.number, true), text(Field::Title, "期刊名称", r.title), issn,
        text(Field::PubType, "刊期类别", r.pubType), text(Field::Issue, "刊次", r.issue),
        text(Field::RunningIssue, "总刊次", r.runningIssue), text(Field::ClassCode, "分类号", r.classCode, true),
        text(Field::ClassName, "分类名", r.className), text(Field::Editor, "主编信息", r.editor),
        text(Field::Publisher, "出版社", r.publisher), text(Field::City, "出版地", r.city),
        text(Field::Position, "存放位置", r.position), text(Field::Pages, "页码", r.pages),
        text(Field::Size, "开本", r.size), text(Field::Language, "语种", r.language),
        text(Field::Accessory, "配送物品", r.accessory), text(Field::PrintType, "印刷版面", r.printType),
        text(Field::Secret, "密级", r.secret),
    };
    // The checks stop at the first failure, leaving focus on that field. Number and class code are
    // checked trimmed, as they are saved.
    if (!shared_.checkTexts(r.number, r.title, int(Field::Title), texts, focus)
        || !shared_.checkPrice(r.priceText, int(Field::Price), focus)
        || !shared_.checkDate(r.pubDate, QStringLiteral("出版日期"), int(Field::PubDate), focus)
        || !shared_.checkDate(r.inDate, QStringLiteral("入库时间"), int(Field::InDate), focus)
        || !shared_.checkPicture(r.picture, int(Field::Picture), focus))
        return false;

    // The plan only counts for a new record that asks for several issues; an edited record or a
    // single issue skips these limits.
    if (r.id == 0 && plan.many) {
        const int field = int(Field::Plan);
        if (plan.year < 1900 || plan.year > 2999)
            return shared_.refuse(focus, field, QStringLiteral("期刊多刊生成设置中的年份无效！"));
        if (plan.firstIssue < 1 || plan.firstIssue > 99 || plan.lastIssue < 1 || plan.lastIssue > 99)
            return shared_.refuse(focus, field, QStringLiteral("期数的范围限制在1～99之间！"));
        // For example, first issue 5 with last issue 3 is refused, and the message names both.
        if (plan.lastIssue < plan.firstIssue)
            return shared_.refuse(focus, field,
                                  QStringLiteral("结束的期数（第%2期）不能小于起始的期数（第%1期），请重新设置！")
                                      .arg(plan.firstIssue)
                                      .arg(plan.lastIssue));
        if (plan.firstRunning < 0 || plan.firstRunning > 99999)
            return shared_.refuse(focus, field, QStringLiteral("起始总刊次的范围限制在0～99999之间！"));
    }
    return true;
}

std::optional<QList<MagazineRecords::Row>> MagazineRecords::plannedRows(const MagazineRecord &r,
                                                                         const MagazineIssuePlan &plan,
                                                                         Field *focus) const
{
    int code = CatalogueRecords::NoField;
    std::optional<QList<Row>> rows = rowsOf(r, plan, &code);
    // Unlike validate and save, focus is left alone when rows are found.
    if (!rows && focus) *focus = Field(code);
    return rows;
}

std::optional<QList<MagazineRecords::Row>> MagazineRecords::rowsOf(const MagazineRecord &r,
                                                                    const MagazineIssuePlan &plan, int *focus) const
{
    // This repeats the condition in check, so both agree on when a plan applies.
    const bool many = r.id == 0 && plan.many;
    const int count = many ? plan.rows() : 1;
    const std::optional<QStringList> numbers = shared_.numbers(r.number, count, focus);
    if (!numbers) return std::nullopt;
    QList<Row> rows;
    for (int i = 0; i < count; ++i) {
        if (many)
            rows.append({numbers->at(i), issueText(plan.year, plan.firstIssue + i), QString::number(plan.firstRunning + i)});
        else
            rows.append({numbers->at(i), r.issue, r.runningIssue});
    }
    return rows;
}

bool MagazineRecords::save(MagazineRecord &r, const MagazineIssuePlan &plan, Field *focus,
                           QStringList *savedNumbers) const
{
    int code = CatalogueRecords::NoField;
    const bool ok = store(r, plan, &code, savedNumbers);
    if (focus) *focus = Field(code);
    return ok;
}

bool MagazineRecords::store(MagazineRecord &r, const MagazineIssuePlan &plan, int *focus,
                            QStringList *savedNumbers) const
{
    // check runs first, so rowsOf and the write only see values that passed.
    if (!check(r, plan, focus)) return false;
    const std::optional<QList<Row>> rows = rowsOf(r, plan, focus);
    if (!rows) return false;

    // Changes go into the copy w, and r is replaced only after the write succeeds, so a failure
    // leaves the caller's record as it was.
    MagazineRecord w = r;
    w.number = r.number.trimmed();
    w.classCode = r.classCode.trimmed();
    w.picture = *CatalogueRules::asJpeg(r.picture);
    if (!w.inDate.isValid()) w.inDate = shared_.clock().today();
    // For example, "1234-5678" goes into the ISSN column as "12345678".
    w.issnPlain = w.issn.trimmed().remove(QLatin1Char('-'));
    const bool isNew = w.id == 0;
    const bool many = isNew && plan.many;

    QList<CatalogueRecords::Row> written;
    for (const Row &row : *rows) written.append({row.number, {row.issue, row.runningIssue}});
    const QList<CatalogueRecords::ColumnValue> columns = {
        {QStringLiteral("期刊名称"), w.title}, {QStringLiteral("标准ISBN"), w.issn},
        {QStringLiteral("ISSN"), w.issnPlain}, {QStringLiteral("刊期类别"), w.pubType},
        {QStringLiteral("分类号"), w.classCode}, {QStringLiteral("分类名"), w.className},
        {QStringLiteral("主编信息"), w.editor}, {QStringLiteral("定价"), w.price().toDb()},
        {QStringLiteral("出版社"), w.publisher}, {QStringLiteral("出版地"), w.city},
        // A run of issues has no one publication date.
        {QStringLiteral("出版日期"), SqlDate::bindDate(many ? QDate() : w.pubDate)},
        {QStringLiteral("存放位置"), w.position}, {QStringLiteral("页码"), w.pages},
        {QStringLiteral("开本"), w.size}, {QStringLiteral("语种"), w.language},
        {QStringLiteral("配送物品"), w.accessory}, {QStringLiteral("印刷版面"), w.printType},
        {QStringLiteral("密级"), w.secret}, {QStringLiteral("入库时间"), SqlDate::bindDate(w.inDate)},
        {QStringLiteral("备注信息"), w.memo}, {QStringLiteral("图片"), CatalogueRecords::bindPicture(w.picture)}};
    // Each planned row brings its own number, 刊次 and 总刊次; every other column is the same for all
    // rows.
    const std::optional<CatalogueRecords::Saved> saved = shared_.save(
        w.id, {QStringLiteral("刊次"), QStringLiteral("总刊次")}, written, [&] { return columns; }, focus);
    if (!saved) return false;

    // A new record comes back to the caller as on the shelf with no loans.
    if (isNew) {
        w.status = CopyStatus::onShelf();
        w.loanCount = 0;
    }
    w.id = saved->lastId;
    w.number = saved->numbers.last();
    // After a multi-issue save the record describes the last issue written, with the null
    // publication date that was stored.
    if (many) {
        w.issue = rows->last().issue;
        w.runningIssue = rows->last().runningIssue;
        w.pubDate = QDate();
    }
    // savedNumbers receives every number the save wrote, not only the last.
    if (savedNumbers) *savedNumbers = saved->numbers;
    r = w;
    return true;
}
