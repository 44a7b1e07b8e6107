#pragma once
#include "SheetData.h"

#include <QString>

// The first table of an .ods spreadsheet (OpenDocument): content.xml, cells by their value
// type (float, percentage, currency, date, boolean, string), text from the paragraphs.
// Repeated empty cells and rows only move the position on, so the huge repeat counts written
// after the last used cell cost nothing.
namespace OdsReader {
bool read(const QString &path, SheetData &sheet, QString &error);
}
