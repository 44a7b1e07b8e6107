#pragma once
#include "SheetData.h"

#include <QByteArray>
#include <QString>

// A comma-separated text file as one sheet: UTF-8 with or without a byte-order mark, anything
// that is not valid UTF-8 as GB18030. Fields may be quoted ("a,b", "say ""hi"""), and a quoted
// field may span lines. Cells are kept as written.
namespace CsvReader {
bool read(const QString &path, SheetData &sheet, QString &error);
// The text of the file's bytes by the rule above.
QString decode(const QByteArray &bytes);
// Splits CSV text into the sheet.
void parse(const QString &text, SheetData &sheet);
}
