#pragma once
#include "SheetData.h"

#include <QString>

// The first worksheet of a legacy .xls workbook (BIFF), read through FreeXL, with the formula
// results FreeXL passes over added by XlsFormulas. Texts come as UTF-8, dates already as
// yyyy-MM-dd.
namespace XlsReader {
bool read(const QString &path, SheetData &sheet, QString &error);
}
