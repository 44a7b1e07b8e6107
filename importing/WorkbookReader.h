#pragma once
#include "SheetData.h"

#include <QString>

// Reads the first worksheet of a workbook: .xlsx, .ods, .xls or .csv, told apart by the file's
// first bytes (a zip archive, an OLE compound file) and its extension.
namespace WorkbookReader {
// False with a message fit for the operator in error: the file cannot be opened, is password
// protected, damaged, of an unknown kind, or its first sheet holds no cell.
bool read(const QString &path, SheetData &sheet, QString &error);
// The file dialog's filter.
QString fileFilter();
}
