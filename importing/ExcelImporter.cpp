/*
 * Imports spreadsheet rows into the book, periodical or reader table. offeredColumns fixes, in
 * order, which table columns the sheet's columns fill, leaving out keys and the columns the system
 * keeps itself. dataRows cuts the sheet to that many columns and drops blank rows; prepare
 * converts each cell with cellValue, checks text widths and required fields and adds the
 * system-kept columns. importBatch inserts all rows in one transaction, each under its own
 * savepoint, so a failing row is listed with its reason while the others go on. Copy numbers left
 * blank are handed out in sequence under the catalogue save lock.
 */
#include "ExcelImporter.h"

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
#include "ReaderRecords.h"
#include "ReaderStatus.h"
#include "RecordHelpers.h"
#include "SqlBool.h"
#include "SqlDate.h"

#include <QDateTime>

#include <climits>
#include <cmath>

namespace {

// One savepoint name serves every row, because each row's savepoint is released or rolled back
// before the next row starts.
const char *kSavepoint = "sheet_row";

// The column holding each target's record number, used for the duplicate check and for automatic
// numbering.
QString numberColumn(ExcelTarget t)
{
    switch (t) {
    case ExcelTarget::Book: return QStringLiteral("图书编号");
    case ExcelTarget::Magazine: return QStringLiteral("期刊编号");
    case ExcelTarget::Reader: break;
    }
    return QStringLiteral("编号");
}

QString quoted(const QString &cell)
{
    // Wraps a cell in Chinese quotation marks for the refusal texts.
    return QStringLiteral("“") + cell + QStringLiteral("”");
}

// The dates a sheet may hold: as the readers write them, or typed as text in the usual ways.
QDate readDate(const QString &text)
{
    const QString t = text.trimmed();
    // Patterns are tried in order and the first valid date wins; a slash-written date with a
    // one-digit month fails the first two and matches yyyy/M/d.
    for (const char *pattern : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd", "yyyy年M月d日"}) {
        const QDate d = QDate::fromString(t, QString::fromUtf8(pattern));
        if (d.isValid()) return d;
    }
    // A full timestamp keeps only its date; anything else gives an invalid date, which cellValue
    // refuses.
    const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? dt.date() : QDate();
}

} // namespace

// One row ready for insert: column names and values in parallel lists, in the order they were set,
// so the insert binds values[i] to columns[i].
struct ExcelImporter::Prepared {
    QStringList columns;
    QVariantList values;

    int indexOf(const QString &column) const { return int(columns.indexOf(column)); }
    bool has(const QString &column) const { return indexOf(column) >= 0; }
    QVariant value(const QString &column) const
    {
        const int i = indexOf(column);
        // A missing column reads as a null variant, and text() gives an empty string, so callers
        // cannot tell a missing column from a blank one.
        return i < 0 ? QVariant() : values.at(i);
    }
    QString text(const QString &column) const
    {
        const int i = indexOf(column);
        return i < 0 ? QString() : values.at(i).toString();
    }
    void set(const QString &column, const QVariant &value)
    {
        const int i = indexOf(column);
        // An existing column is overwritten in place and a new one appended, so no column appears
        // twice in the insert.
        if (i >= 0) values[i] = value;
        else {
            columns.append(column);
            values.append(value);
        }
    }
    // Sets the column only when the sheet left it out or blank.
    void fill(const QString &column, const QVariant &value)
    {
        if (text(column).trimmed().isEmpty()) set(column, value);
    }
};

ExcelImporter::ExcelImporter(const Database &db, const Clock &clock, MessageSink &sink, ExcelTarget target, int numberWidth)
    : db_(db), clock_(clock), sink_(sink), target_(target), width_(numberWidth), offered_(offeredColumns(target))
{
}

QString ExcelImporter::table(ExcelTarget target)
{
    switch (target) {
    case ExcelTarget::Book: return QStringLiteral("图书资料");
    case ExcelTarget::Magazine: return QStringLiteral("期刊资料");
    case ExcelTarget::Reader: break;
    }
    return QStringLiteral("读者资料");
}

QStringList ExcelImporter::excludedColumns(ExcelTarget target)
{
    QString list;
    switch (target) {
    case ExcelTarget::Book: list = QStringLiteral("状态,借出次数,入库时间,图片,ISBN,ID"); break;
    case ExcelTarget::Magazine: list = QStringLiteral("状态,借出次数,入库时间,图片,ID"); break;
    case ExcelTarget::Reader: list = QStringLiteral("状态,借阅次数,密码,照片,ID"); break;
    }
    QStringList out;
    for (const QString &piece : list.split(QLatin1Char(',')))
        if (!piece.trimmed().isEmpty()) out.append(piece.trimmed());
    return out;
}

QList<ColumnDef> ExcelImporter::offeredColumns(ExcelTarget target)
{
    QList<ColumnDef> out;
    const TableDef *def = ColumnTypes::table(table(target));
    // An unknown table offers no columns, so prepare maps no cells at all.
    if (!def) return out;
    const QStringList excluded = excludedColumns(target);
    for (const ColumnDef &c : def->columns)
        if (!excluded.contains(c.name, Qt::CaseInsensitive) && c.type != ColumnType::Key) out.append(c);
    return out;
}

QList<QStringList> ExcelImporter::dataRows(const SheetData &sheet, int dataRow, int columns)
{
    QList<QStringList> rows;
    // Rows and columns count from 1 and rows before dataRow are skipped; a row is kept when any of
    // its first columns cells holds non-blank text, so a line of spaces is dropped.
    for (int r = qMax(dataRow, 1); r <= sheet.rowCount(); ++r) {
        QStringList cells;
        bool any = false;
        for (int c = 1; c <= columns; ++c) {
            cells << sheet.cell(r, c);
            any = any || !cells.last().trimmed().isEmpty();
        }
        if (any) rows << cells;
    }
    return rows;
}

std::optional<QVariant> ExcelImporter::cellValue(ColumnType type, const QString &cell, QString *why)
{
    const QString t = cell.trimmed();
    auto refuse = [&](const QString &what) -> std::optional<QVariant> {
        if (why) *why = quoted(cell) + what;
        return std::nullopt;
    };
    // A formula that failed in the spreadsheet: the cell holds no value to store.
    if (CellText::isErrorValue(t)) return refuse(QStringLiteral("是公式的错误值"));
    switch (type) {
    case ColumnType::Integer: {
        // A blank integer cell stores 0, not null.
        if (t.isEmpty()) return QVariant(0);
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // A value outside int range falls through to the decimal test and fails there as well.
        if (ok && v >= INT_MIN && v <= INT_MAX) return QVariant(int(v));
        // A whole number a sheet shows with decimals ("12.0").
        const double d = t.toDouble(&ok);
        // "12.0" passes as 12, while "12.5" fails the floor test and is refused.
        if (ok && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) return QVariant(int(d));
        return refuse(QStringLiteral("不是整数"));
    }
    case ColumnType::Money: {
        // A blank amount stores a default Money, not null.
        if (t.isEmpty()) return Money().toDb();
        QString bare = t;
        // One leading yuan sign, full- or half-width, is stripped before parsing.
        if (bare.startsWith(QStringLiteral("￥")) || bare.startsWith(QStringLiteral("¥"))) bare = bare.mid(1).trimmed();
        bool ok = false;
        const Money m = Money::parse(bare, &ok);
        if (!ok) return refuse(QStringLiteral("不是金额"));
        if (m.units() < 0) return refuse(QStringLiteral("不能为负数"));
        return m.toDb();
    }
    case ColumnType::Date: {
        if (t.isEmpty()) return QVariant();
        const QDate d = readDate(t);
        if (!d.isValid()) return refuse(QStringLiteral("不是日期（应为yyyy-MM-dd）"));
        // Dates outside years 1900 to 2999 are refused.
        if (d < QDate(1900, 1, 1) || d > QDate(2999, 12, 31)) return refuse(QStringLiteral("超出允许的日期范围"));
        return SqlDate::bindDate(d);
    }
    case ColumnType::Boolean: {
        // Blank, false, 0, 否 or 无 mean false, and true, 1, 是 or 有 mean true; case is ignored only
        // for the Latin words.
        const QString l = t.toLower();
        if (l.isEmpty() || l == QLatin1String("false") || l == QLatin1String("0") || t == QStringLiteral("否") ||
            t == QStringLiteral("无"))
            return QVariant(false);
        if (l == QLatin1String("true") || l == QLatin1String("1") || t == QStringLiteral("是") || t == QStringLiteral("有"))
            return QVariant(true);
        return refuse(QStringLiteral("不是是/否的值"));
    }
    case ColumnType::Key:
    case ColumnType::Picture:
        return refuse(QStringLiteral("不能从表格导入"));
    case ColumnType::Text:
    case ColumnType::LongText:
        break;
    }
    // Text columns keep the trimmed cell.
    return QVariant(t);
}

std::optional<ExcelImporter::Prepared> ExcelImporter::prepare(const QStringList &cells, QString *why) const
{
    Prepared p;
    const QString tableName = table(target_);
    // Only as many cells as both the row and the offered columns hold are mapped; extra sheet
    // columns are ignored, and offered columns past the row's end are left out of the insert.
    const int n = int(qMin(cells.size(), offered_.size()));
    for (int i = 0; i < n; ++i) {
        const ColumnDef &c = offered_.at(i);
        QString reason;
        const std::optional<QVariant> v = cellValue(c.type, cells.at(i), &reason);
        // The first refused cell ends the row, naming the column and the reason.
        if (!v) {
            *why = QStringLiteral("%1：%2").arg(c.name, reason);
            return std::nullopt;
        }
        // Width is checked only for Text columns, in characters of the trimmed value; a width of 0
        // or less means no limit.
        if (c.type == ColumnType::Text) {
            const int width = CatalogueRules::textWidth(tableName, c.name);
            if (width > 0 && v->toString().size() > width) {
                *why = CatalogueRules::tooLongText(c.name, width);
                return std::nullopt;
            }
        }
        p.set(c.name, *v);
    }
    auto required = [&](const QString &column, const QString &text) {
        if (!p.text(column).isEmpty()) return true;
        *why = text;
        return false;
    };
    const QDate today = clock_.today();
    if (target_ == ExcelTarget::Reader) {
        if (!required(QStringLiteral("编号"), QStringLiteral("读者编号不能为空值!")) ||
            !required(QStringLiteral("姓名"), QStringLiteral("读者姓名不能为空值!")) ||
            !required(QStringLiteral("类型"), QStringLiteral("读者类型不能为空值!")))
            return std::nullopt;
        // The reader type must already exist, compared against the trimmed type names.
        if (!db_.exists(QStringLiteral("select ID from 读者类型 where trim(类型名称)=?"), {p.text(QStringLiteral("类型"))})) {
            *why = QStringLiteral("读者类型“%1”不存在").arg(p.text(QStringLiteral("类型")));
            return std::nullopt;
        }
        // 借阅次数 and 密码 are excluded from the sheet and always set here; the counters and 包租 are
        // defaulted only when the row has no such column.
        p.set(QStringLiteral("借阅次数"), 0);
        p.set(QStringLiteral("密码"), ReaderRecords::defaultPassword());
        for (const char *counter : {"当前包租量", "当前可用量", "当前已用量"})
            if (!p.has(QString::fromUtf8(counter))) p.set(QString::fromUtf8(counter), 0);
        if (!p.has(QStringLiteral("包租"))) p.set(QStringLiteral("包租"), false);
        // A record holding just the fields statusOnSave looks at, starting from the normal status,
        // decides the stored 状态.
        ReaderRecord r;
        r.status = ReaderStatus::normal();
        r.limitFlag = p.text(QStringLiteral("有效期限制"));
        r.endDay = SqlDate::toDate(p.value(QStringLiteral("截止日期")));
        r.heldPackage = p.value(QStringLiteral("包租")).toBool();
        const ReaderRecords readers(db_, clock_, sink_);
        p.set(QStringLiteral("状态"),
              readers.statusOnSave(r, RecordHelpers::IsFixedRentType(db_, p.text(QStringLiteral("类型")))));
        return p;
    }

    const bool book = target_ == ExcelTarget::Book;
    if (!required(book ? QStringLiteral("图书名称") : QStringLiteral("期刊名称"),
                  book ? QStringLiteral("图书名称不能为空值！") : QStringLiteral("期刊名称不能为空值！")))
        return std::nullopt;
    // Copies always enter on the shelf, never lent, stamped with the clock's today.
    p.set(QStringLiteral("状态"), CopyStatus::onShelf());
    p.set(QStringLiteral("借出次数"), 0);
    p.set(QStringLiteral("入库时间"), SqlDate::bindDate(today));
    if (book) {
        // ISBN is derived from 标准ISBN, which is why the sheet may not supply it.
        p.set(QStringLiteral("ISBN"), ToIsbn13(p.text(QStringLiteral("标准ISBN"))));
        // A blank 批次 gets today's date in the month format.
        p.fill(QStringLiteral("批次"), today.toString(DateFormats::Month));
    } else {
        QString issn = p.text(QStringLiteral("ISSN"));
        // Periodicals fall back to 标准ISBN when ISSN is blank, and store it without hyphens.
        if (issn.isEmpty()) issn = p.text(QStringLiteral("标准ISBN"));
        p.set(QStringLiteral("ISSN"), issn.remove(QLatin1Char('-')));
    }
    return p;
}

QString ExcelImporter::numberTakenText(const QString &number) const
{
    switch (target_) {
    case ExcelTarget::Book: return BookRecords::duplicateNumberText(number);
    case ExcelTarget::Magazine: return MagazineRecords::duplicateNumberText(number);
    case ExcelTarget::Reader: break;
    }
    return ReaderRecords::duplicateNumberText(number);
}

ExcelImporter::BatchResult ExcelImporter::importBatch(const QList<QStringList> &rows) const
{
    const QString tableName = table(target_);
    const QString numberCol = numberColumn(target_);
    const bool reader = target_ == ExcelTarget::Reader;
    // The stored width of the number column bounds automatic numbers; 0 or less means no bound.
    const int numberWidth = CatalogueRules::textWidth(tableName, numberCol);
    // Readers are found by their number without blanks, so a number is taken when a stored one
    // reads the same trimmed.
    const QString taken = reader ? QStringLiteral("select ID from 读者资料 where trim(编号)=?")
                                 : QStringLiteral("select ID from %1 where %2=?").arg(tableName, numberCol);
    const QString savepoint = QString::fromLatin1(kSavepoint);
    BatchResult result;
    QString failure;
    // Any DbError outside the per-row savepoints skips the commit, so the whole batch is abandoned
    // and the results gathered so far go to ImportBatch::stop with the message.
    try {
        if (reader) ReaderRecords::ensureNumberIndex(db_);
        const BulkWrite bulk(db_);
        Transaction tx(db_);
        QString next;   // the next automatic copy number
        if (reader) {
            // Reader numbers are never handed out automatically, so readers serialise the table's
            // writers instead of taking the catalogue lock.
            db_.serialiseWriters(tableName);
        } else {
            // Numbers are handed out under the same lock the editors save under.
            CatalogueRules::lockForSave(db_, target_ == ExcelTarget::Book ? CatalogueRules::BookSaveKey
                                                                          : CatalogueRules::MagazineSaveKey);
            // next is read once under the lock and then advanced locally row by row.
            next = CatalogueRules::nextNumber(db_, sink_, tableName, numberCol, width_);
        }
        for (int i = 0; i < rows.size(); ++i) {
            QString reason;
            std::optional<Prepared> p = prepare(rows.at(i), &reason);
            QString number;
            bool automatic = false;
            if (p) {
                number = p->text(numberCol);
                if (!number.isEmpty()) {
                    // A hand-written number already stored fails the row, including one inserted
                    // earlier in this batch, since the check runs inside the same transaction.
                    if (db_.exists(taken, {number})) reason = numberTakenText(number);
                } else {
                    automatic = true;
                    // A number written earlier by hand may lie ahead of the newest one: pass over it.
                    int tries = 0;
                    // Steps past taken numbers by consecutiveNumbers(next, 2)[1], at most 9999
                    // times; if next is taken and the one after it is free, one step is made.
                    while (db_.exists(taken, {next}) && ++tries < 10000)
                        next = CatalogueRules::consecutiveNumbers(next, 2)->at(1);
                    number = next;
                    // Width is tested before exhaustion, so an overlong number reports the width
                    // even after the step limit is reached.
                    if (numberWidth > 0 && number.size() > numberWidth)
                        reason = CatalogueRules::tooLongText(numberCol, numberWidth);
                    else if (tries >= 10000)
                        reason = QStringLiteral("没有可用的%1").arg(numberCol);
                    p->set(numberCol, number);
                }
            }
            // A row refused before the insert uses no savepoint; its index in rows is recorded
            // with the reason.
            if (!p || !reason.isEmpty()) {
                result.failures.append({i, reason});
                continue;
            }
            db_.run(QStringLiteral("SAVEPOINT ") + savepoint);
            try {
                // Books with a class number and no call number get one allocated; an overlong
                // result is thrown so it takes the same rollback path as a failed insert.
                if (target_ == ExcelTarget::Book && p->text(QStringLiteral("索书号")).isEmpty() &&
                    !p->text(QStringLiteral("分类号")).isEmpty()) {
                    const RecordHelpers::CallNumber call = RecordHelpers::AllocateCallNumber(
                        db_, p->text(QStringLiteral("分类号")), p->text(QStringLiteral("图书名称")),
                        p->text(QStringLiteral("标准ISBN")));
                    const int callWidth = CatalogueRules::textWidth(tableName, QStringLiteral("索书号"));
                    if (callWidth > 0 && call.callNumber.size() > callWidth)
                        throw DbError(CatalogueRules::tooLongText(QStringLiteral("索书号"), callWidth));
                    p->set(QStringLiteral("种次号"), call.seq);
                    p->set(QStringLiteral("索书号"), call.callNumber);
                }
                QStringList marks;
                // One placeholder per column set in the row.
                for (int c = 0; c < p->columns.size(); ++c) marks << QStringLiteral("?");
                db_.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(tableName, p->columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         p->values);
                db_.run(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            } catch (const DbError &e) {
                // Rolling back and then releasing restores the transaction to its state before
                // this row and frees the savepoint name for the next one.
                db_.run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                db_.run(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
                // After the rollback the number is checked again, so a number clash is reported in
                // the duplicate wording rather than as the raw database text.
                result.failures.append({i, db_.exists(taken, {number}) ? numberTakenText(number) : e.message()});
                continue;
            }
            result.numbers.append(number);
            ++result.imported;
            // next advances only once an automatic number is actually stored, so a failed row does
            // not use one up.
            if (automatic) next = CatalogueRules::consecutiveNumbers(next, 2)->at(1);
        }
        tx.commit();
    } catch (const DbError &e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) ImportBatch::stop(result, rows.size(), failure, sink_);
    return result;
}

void ExcelImporter::reportEnd(int imported, int failed, bool abandoned) const
{
    // The closing report uses 导入失败列表 as the caption of the failure list.
    ImportBatch::reportEnd(sink_, imported, failed, abandoned, QStringLiteral("导入失败列表"));
}
