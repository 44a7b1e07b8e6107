/*
 * Reads the newest row's number column and returns the next serial number as text, zero-padded to
 * a fixed width.
 */
#include "NextNumber.h"

#include "Database.h"
#include "MessageSink.h"

#include <limits>

QString NextNumber(const Database &db, MessageSink &sink, const QString &table, const QString &column, int width)
{
    const QString sql = QStringLiteral("select %1 from %2 order by ID desc limit 1").arg(column, table);
    QVariant last;
    try {
        last = db.scalar(sql);
    } catch (const DbError &) {
        sink.notify(QStringLiteral("SQL内容:") + sql + QStringLiteral("参数有误！"), MsgKind::Error);
    }
    qlonglong next = 1;
    if (last.isValid() && !last.isNull()) {
        bool ok = false;
        const qlonglong n = last.toString().trimmed().toLongLong(&ok);
        // A negative number, or the largest qlonglong, leaves next at 1, so n + 1 cannot overflow.
        if (ok && n >= 0 && n < std::numeric_limits<qlonglong>::max()) next = n + 1;
    }
    QString text = QString::number(next);
    // Next 42 with width 6 gives "000042"; a number already longer than width is kept whole.
    if (width > 0 && text.size() < width) text = text.rightJustified(width, QLatin1Char('0'));
    return text;
}
