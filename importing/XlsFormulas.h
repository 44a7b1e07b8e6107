#pragma once
#include "SheetData.h"

#include <QByteArray>
#include <QString>

// The formula cells of the first worksheet of a legacy .xls workbook. FreeXL reads every other
// cell but passes formulas over; a spreadsheet program keeps the last value each formula
// computed in the file beside it, and that value is what the sheet shows. These are read here
// from the workbook stream (BIFF5 or BIFF8, opened with libgsf) and written into the cells that
// are still empty. Numbers in a date format become dates, texts are decoded as the workbook's
// code page says, booleans read TRUE/FALSE and errors as Excel shows them (#DIV/0!).
namespace XlsFormulas {
// Adds the formula values of the file at path; false (and nothing added) when the file cannot be
// read as a workbook or is encrypted.
bool read(const QString &path, SheetData &sheet);
// The same for a workbook stream already read into memory.
bool readStream(const QByteArray &stream, SheetData &sheet);
}
