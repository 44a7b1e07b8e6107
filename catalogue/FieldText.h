#pragma once
#include <QString>

// Checks on the text typed into the catalogue's small dialogs before it is stored.
namespace FieldText {

// What is wrong with a text that is to be stored and shown on one line.
enum class Problem {
    None,
    TooLong,        // more characters than the column (or the columns it is copied into) holds
    LineBreak,      // a line break, tab or other control character: the lists and the class
                    // tree file keep one value per line, and PostgreSQL refuses a NUL
    Unreadable,     // half of a character pair (broken UTF-16), which no encoding can store
};

// The first problem of text (already trimmed) for a column of maxLength characters.
Problem check(const QString &text, int maxLength);

// The warning for a problem of the field named label ("分类名", "出版社名称"), e.g.
// "分类名不能超过225个字符!". Empty for Problem::None.
QString message(Problem problem, const QString &label, int maxLength);

} // namespace FieldText
