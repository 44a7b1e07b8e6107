/*
 * Keeps the self-made barcode ranges and prints them. addRange checks each input in a fixed order,
 * and on a refusal tells the screen which field to focus and select. print checks the whole list,
 * then in one transaction writes blank-label rows and every code into the shared work table 条码,
 * reads the rows back in ID order, and after the commit hands them to the label printer. Each
 * BarcodeRange turns its start and end texts into numbers with toNumber, and pads every code to
 * the wider of the two texts.
 */
#include "BarcodeSheet.h"

#include "Code128.h"
#include "Database.h"
#include "LabelPrinter.h"
#include "MessageSink.h"
#include "SqlBool.h"

#include <climits>

namespace {

// The widths of the work table's text columns.
constexpr int kCodeLength = 50;
constexpr int kNameLength = 225;
// Rows written by one insert statement.
constexpr int kRowsPerInsert = 200;

// Only the ASCII digits 0 to 9 pass, so full-width digits are refused; empty text is refused as
// well.
bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !text.isEmpty();
}

// The number of a digits-only text when it fits the numbers of the list (at most 2147483647).
bool toNumber(const QString &digits, qint64 *value)
{
    // Leading zeros are stripped down to one remaining digit, so "007" becomes "7" and "0" stays
    // "0"; more than 10 significant digits cannot be at most INT_MAX and are refused before
    // conversion.
    QString significant = digits;
    while (significant.size() > 1 && significant.startsWith(QLatin1Char('0'))) significant.remove(0, 1);
    if (significant.size() > 10) return false;
    bool ok = false;
    const qint64 v = significant.toLongLong(&ok);
    if (!ok || v > INT_MAX) return false;
    *value = v;
    return true;
}

QString orNone(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? BarcodeRange::none() : t;
}

// Inserts rows of (填充, 条码, 名称) a few hundred to a statement.
void insertRows(const Database &db, const QList<QVariantList> &rows)
{
    // Rows go out in chunks of kRowsPerInsert; 450 rows become statements of 200, 200 and 50
    // tuples, each row adding its three bound values.
    for (qsizetype first = 0; first < rows.size(); first += kRowsPerInsert) {
        const qsizetype n = std::min<qsizetype>(kRowsPerInsert, rows.size() - first);
        QStringList tuples;
        QVariantList binds;
        for (qsizetype i = 0; i < n; ++i) {
            tuples << QStringLiteral("(?,?,?)");
            binds << rows.at(first + i);
        }
        db.exec(QStringLiteral("insert into 条码 (填充,条码,名称) values ") + tuples.join(QLatin1Char(',')), binds);
    }
}

} // namespace

// Returns 0 when either text is not a number in range or the end is below the start; "5" to "12"
// gives 8.
qint64 BarcodeRange::count() const
{
    qint64 from = 0, to = 0;
    if (!toNumber(start, &from) || !toNumber(end, &to) || to < from) return 0;
    return to - from + 1;
}

// With start "0098" and end "0102" the width is 4, so n=99 gives "0099", and with prefix "A" it
// becomes "A0099".
QString BarcodeRange::code(qint64 n) const
{
    QString c = QString::number(n).rightJustified(width(), QLatin1Char('0'));
    if (prefix != none()) c.prepend(prefix);
    if (suffix != none()) c.append(suffix);
    return c;
}

QStringList BarcodeRange::codes() const
{
    QStringList out;
    qint64 from = 0;
    if (!toNumber(start, &from)) return out;
    const qint64 n = count();
    out.reserve(n);
    for (qint64 i = 0; i < n; ++i) out << code(from + i);
    return out;
}

bool BarcodeSheet::addRange(const QString &name, const QString &prefix, const QString &suffix, const QString &start,
                            const QString &end, Refusal *refusal)
{
    // dummy lets the checks below write r even when the caller passed no Refusal.
    Refusal dummy;
    Refusal &r = refusal ? *refusal : dummy;
    // Resetting r means a success leaves no stale select from an earlier refusal.
    r = {};
    const QString from = start.trimmed();
    const QString to = end.trimmed();
    if (from.isEmpty() || to.isEmpty()) {
        r.focus = from.isEmpty() ? Field::Start : Field::End;
        sink_.notify(QStringLiteral("请您填写起末条码值！"), MsgKind::Warn);
        return false;
    }
    if (!allDigits(from) || !allDigits(to)) {
        // The field that is not all digits is blamed; Start is blamed when both are not.
        r.focus = r.select = allDigits(from) ? Field::End : Field::Start;
        sink_.notify(QStringLiteral("起末条码值只能由数字0-9组成！"), MsgKind::Warn);
        return false;
    }
    qint64 first = 0, last = 0;
    // After the digit check, this fails only for more than 10 significant digits or a value above
    // INT_MAX.
    if (!toNumber(from, &first) || !toNumber(to, &last)) {
        r.focus = r.select = Field::Start;
        sink_.notify(QStringLiteral("条码长度溢出，请缩短条码长度！"), MsgKind::Error);
        return false;
    }
    if (first > last) {
        r.focus = Field::Start;
        r.select = Field::End;
        sink_.notify(QStringLiteral("起末条码值大小设置有误！"), MsgKind::Warn);
        return false;
    }
    // start and end are kept as typed texts, so their leading zeros set the code width.
    BarcodeRange range{orNone(name), orNone(prefix), orNone(suffix), from, to};
    // Every code of the range has the same prefix, suffix and length, so checking the last one
    // covers both the encoding and the length checks.
    const QString longest = range.code(last);
    if (Code128::encode(longest).isNull()) {
        // Prefix is blamed only when a real prefix fails to encode by itself; otherwise Suffix is.
        r.focus = r.select = range.prefix != BarcodeRange::none() && Code128::encode(range.prefix).isNull()
                                 ? Field::Prefix
                                 : Field::Suffix;
        sink_.notify(QStringLiteral("条码前缀或后缀中含有条码无法表示的字符(只能使用英文字母、数字和西文符号)！"),
                     MsgKind::Warn);
        return false;
    }
    if (longest.size() > kCodeLength) {
        r.focus = r.select = Field::Start;
        sink_.notify(QStringLiteral("条码长度溢出，请缩短条码长度！"), MsgKind::Error);
        return false;
    }
    if (range.name.size() > kNameLength) {
        r.focus = r.select = Field::Name;
        sink_.notify(QStringLiteral("商品名称太长，最多只能有%1个字！").arg(kNameLength), MsgKind::Warn);
        return false;
    }
    ranges_.append(range);
    // On success the cursor goes back to Name, ready for the next range.
    r.focus = Field::Name;
    return true;
}

bool BarcodeSheet::removeRange(int index)
{
    if (index < 0 || index >= ranges_.size()) return false;
    ranges_.removeAt(index);
    return true;
}

// Row 2, column 3 of a sheet 5 labels wide gives 1*5+2 = 7 blanks.
int BarcodeSheet::skipCount(int row, int column, int columns)
{
    if (row < 1 || column < 1 || columns < 1 || column > columns) return 0;
    return (row - 1) * columns + (column - 1);
}

qint64 BarcodeSheet::labelCount() const
{
    qint64 n = 0;
    for (const BarcodeRange &r : ranges_) n += r.count();
    return n;
}

bool BarcodeSheet::print(int row, int column, LabelPrinter &out)
{
    if (ranges_.isEmpty()) {
        sink_.notify(QStringLiteral("请先添加条码信息！"), MsgKind::Warn);
        return false;
    }
    // A position that is not valid on the sheet means printing starts at the first label.
    const int skip = skipCount(row, column, out.geometry().columns());
    const qint64 labels = labelCount();
    if (labels > MostLabels) {
        sink_.notify(QStringLiteral("共有%1个条码，一次最多只能打印%2个条码，请分批打印！").arg(labels).arg(MostLabels),
                     MsgKind::Warn);
        return false;
    }
    // Every code of a range has the same length, so its last code tells whether all fit.
    for (const BarcodeRange &r : ranges_) {
        QString why;
        const QString sample = r.code(r.end.toLongLong());
        if (!out.canPrintBarcode(sample, &why)) {
            sink_.notify(QStringLiteral("条码[%1]%2，请缩短条码长度或加大标签宽度！").arg(sample, why), MsgKind::Warn);
            return false;
        }
    }
    if (labels > AskAbove) {
        const int perSheet = std::max(1, out.geometry().labelsPerSheet());
        // Sheets are rounded up with the blanks included: 10 001 labels after 7 blanks at 65 per
        // sheet make (10001+7+64)/65 = 154 sheets.
        const qint64 sheets = (labels + skip + perSheet - 1) / perSheet;
        if (!sink_.ask(QStringLiteral("本次共要打印%1个条码标签(%2页)，数量很多，是否确定要打印？").arg(labels).arg(sheets),
                       AskKind::YesNo))
            return false;
    }

    QList<QVariantList> rows;
    rows.reserve(skip + labels);
    // Blank rows have 填充 true and NULL code and name.
    for (int i = 0; i < skip; ++i) rows.append({true, QVariant(), QVariant()});
    for (const BarcodeRange &r : ranges_) {
        // An empty caption is stored as NULL, not as empty text.
        const QVariant caption = r.caption().isEmpty() ? QVariant() : QVariant(r.caption());
        for (const QString &code : r.codes()) rows.append({false, code, caption});
    }

    QList<LabelCell> read;
    QString failure;
    try {
        Transaction t(db_);
        // Another workstation printing now waits here until this one has read its sheet back.
        db_.serialiseWriters(QStringLiteral("条码"));
        // Clears whatever the last print from any workstation left in the table.
        db_.exec(QStringLiteral("delete from 条码"));
        insertRows(db_, rows);
        QSqlQuery q = db_.run(QStringLiteral("select 填充,条码,名称 from 条码 order by ID"));
        while (q.next()) {
            LabelCell cell;
            // Filler rows leave the cell default-constructed.
            if (!toQBool(q.value(0))) {
                cell.kind = LabelCell::Kind::Barcode;
                cell.barcode = {q.value(1).toString(), q.value(2).toString()};
            }
            read.append(cell);
        }
        t.commit();
    } catch (const DbError &e) {
        // The error is shown only after t has left scope, so the user sees it once the transaction
        // is gone.
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        sink_.notify(failure, MsgKind::Error);
        return false;
    }
    // The cells are sent to the printer after the commit, so no lock is held while labels are laid
    // out.
    for (const LabelCell &cell : read) {
        if (cell.kind == LabelCell::Kind::Blank)
            out.addBlanks(1);
        else
            out.addBarcode(cell.barcode);
    }
    return true;
}
