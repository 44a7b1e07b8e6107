#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The cells of the first worksheet of a workbook as text, row by row from the sheet's first row
// and column by column from its column A, up to the last row and column that hold a value.
// Cells hold their raw values: numbers without exponent or thousands separators, dates as
// yyyy-MM-dd (with " HH:mm:ss" when they carry a time of day), booleans TRUE/FALSE, formulas
// their cached result, a merged area its value in the top-left cell only.
struct SheetData {
    QList<QStringList> rows;
    int columns = 0;
    // The used range holds more cells than MaxCells: rows are left unpadded and the workbook
    // is refused.
    bool tooLarge = false;
    static constexpr qint64 MaxCells = 20'000'000;

    int rowCount() const { return int(rows.size()); }
    // The cell at 1-based row and column; empty outside the used range.
    QString cell(int row, int column) const;

    // Stores a value at 0-based row and column, growing the table as needed.
    void set(int row, int column, const QString &value);
    // Drops trailing empty rows and columns and makes every row columns wide (unless tooLarge).
    void finish();
};

// How the readers write cell values.
namespace CellText {
// A number as its shortest exact decimal text, never with an exponent or group separators
// (9787111076636, 12.5, -0.25).
QString number(double value);
// A spreadsheet serial day number (1900 system; days since 1899-12-30) as a date, with the time
// of day when it has one.
QString serialDate(double serial, bool date1904 = false);
// An ISO date or date-time text ("2024-03-01", "2024-03-01T10:20:00") as yyyy-MM-dd, or
// yyyy-MM-dd HH:mm:ss when it carries a time of day; other text unchanged.
QString isoDate(const QString &text);
// Whether a number format shows a date: a format code with day, month or year letters outside
// quoted text, escapes and [colour]/[condition] brackets, or one of the built-in date formats
// (by number; the same numbers in .xlsx and .xls).
bool isDateFormatCode(const QString &code);
bool isBuiltInDateFormat(int id);
// Whether a text is one of the error values a failed formula shows (#DIV/0!, #N/A, ...).
bool isErrorValue(const QString &text);
}
