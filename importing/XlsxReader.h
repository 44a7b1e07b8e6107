#pragma once
#include "SheetData.h"

#include <QString>

// The first worksheet of an .xlsx workbook (Office Open XML): workbook.xml and its relations
// name the sheet's part, sharedStrings.xml holds the texts, styles.xml tells which numbers are
// dates. Inline strings, booleans, error values and the cached results of formulas are read
// as they are stored.
namespace XlsxReader {
// False with a reason in error when the file is no workbook of this kind or is damaged.
bool read(const QString &path, SheetData &sheet, QString &error);
}
