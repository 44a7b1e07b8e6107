/*
 * Holds the pieces both catalogues share: consecutive copy numbers, column widths read from the
 * schema description, JPEG conversion, the save lock and shared message texts. Most functions are
 * thin wrappers over NextNumber, AsJpeg and ColumnTypes.
 */
#include "CatalogueRules.h"

#include "ColumnTypes.h"
#include "Database.h"
#include "JpegBytes.h"
#include "MessageSink.h"
#include "NextNumber.h"
#include "PictureBox.h"

#include <QImage>
#include <QRegularExpression>
#include <limits>

namespace CatalogueRules {

std::optional<QStringList> consecutiveNumbers(const QString &first, int count)
{
    const QString start = first.trimmed();
    if (count <= 1) return QStringList{start};
    qsizetype digitsFrom = start.size();
    // Only ASCII digits are counted as the trailing number, because QChar::isDigit also accepts
    // digits of other scripts, which toLongLong does not read.
    while (digitsFrom > 0 && start.at(digitsFrom - 1).isDigit() && start.at(digitsFrom - 1).unicode() < 128)
        --digitsFrom;
    const QString head = start.left(digitsFrom);
    const QString digits = start.mid(digitsFrom);
    // Limiting the number to 18 digits keeps base, plus small counts, inside qlonglong.
    if (digits.isEmpty() || digits.size() > 18) return std::nullopt;
    const qlonglong base = digits.toLongLong();
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << head + QString::number(base + i).rightJustified(digits.size(), QLatin1Char('0'));
    return out;
}

QString nextNumber(const Database &db, MessageSink &sink, const QString &table, const QString &column, int width)
{
    return NextNumber(db, sink, table, column, width);
}

int textWidth(const QString &table, const QString &column)
{
    const TableDef *t = ColumnTypes::table(table);
    if (!t) return 0;
    // The pattern is unanchored and case-insensitive, so it also finds the length inside
    // nvarchar(n).
    static const QRegularExpression re(QStringLiteral("varchar\\((\\d+)\\)"), QRegularExpression::CaseInsensitiveOption);
    for (const ColumnDef &c : t->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0) continue;
        // The first column whose name matches, ignoring case, decides the result; a non-text
        // column gives 0.
        if (c.type != ColumnType::Text) return 0;
        const QRegularExpressionMatch m = re.match(c.ddl);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return 0;
}

std::optional<QByteArray> asJpeg(const QByteArray &bytes) { return AsJpeg(bytes); }

void lockForSave(const Database &db, qint64 key)
{
    // On any other database kind nothing is locked here. pg_advisory_xact_lock is released when
    // the transaction ends.
    if (db.kind() == TDBObject::pPostgres)
        db.run(QStringLiteral("select pg_advisory_xact_lock(?)"), {key});
}

QString tooLongText(const QString &caption, int width)
{
    return QStringLiteral("%1的内容过长，最多只能输入%2个字符！").arg(caption).arg(width);
}

QString badPriceText()
{
    return QStringLiteral("定价必须是不小于0的金额，最多两位小数，例如 25.80！");
}

QString badDateText(const QString &caption)
{
    return QStringLiteral("%1不是有效的日期，请按“年-月-日”输入1900-01-01至2999-12-31之间的日期！").arg(caption);
}

QString pictureUnreadableText() { return QStringLiteral("图片格式无法识别！"); }

QString saveFailedText(const QString &dbMessage)
{
    return QStringLiteral("数据保存时发生错误，请检查数据输入是否合法！\n") + dbMessage;
}

} // namespace CatalogueRules
