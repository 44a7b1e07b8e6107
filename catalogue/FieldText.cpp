/*
 * Checks one line of typed text against a column's length and content rules, and words the warning
 * for the problem it finds.
 */
#include "FieldText.h"

#include <QList>

namespace FieldText {

Problem check(const QString &text, int maxLength)
{
    // Characters as the database counts them: a character outside the basic plane is one.
    if (text.size() > maxLength && text.toUcs4().size() > maxLength) return Problem::TooLong;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return Problem::LineBreak;
    if (!text.isValidUtf16()) return Problem::Unreadable;
    return Problem::None;
}

QString message(Problem problem, const QString &label, int maxLength)
{
    switch (problem) {
    case Problem::None: return {};
    case Problem::TooLong: return label + QStringLiteral("不能超过%1个字符!").arg(maxLength);
    case Problem::LineBreak: return label + QStringLiteral("中不能含有换行符、制表符等控制字符!");
    case Problem::Unreadable: return label + QStringLiteral("中含有无法识别的字符,请重新输入!");
    }
    return {};
}

} // namespace FieldText
