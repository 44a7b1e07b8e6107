#pragma once
// The grid as displayed, taken once as plain values, and the four file writers that turn it into
// a workbook (.xlsx), a rich-text document (.rtf), a tab-separated text file (.txt) and a web
// page (.htm). The printer lays out the same snapshot.

#include <QList>
#include <QString>
#include <QStringList>

class QTableView;

struct GridCell {
    QString text;          // the text the grid shows
    bool numeric = false;  // a number: written as a number where the format knows numbers
    double number = 0;     // its value when numeric
    bool money = false;    // an amount of money: shown with two decimals
};

struct GridSnapshot {
    QString title;
    QStringList columns;          // visible column titles in the order shown
    QList<int> columnWidths;      // their widths on screen in pixels (same length as columns)
    QList<bool> rightAligned;     // numbers and right-aligned columns (same length as columns)
    QList<QList<GridCell>> rows;  // every row of the model, one cell per visible column

    bool isEmpty() const { return rows.isEmpty() || columns.isEmpty(); }
};

// Takes the grid as displayed: the visible columns in their visual order with their header
// titles, and every row of the model (rows a model fetches lazily are fetched first). Texts are
// those the grid's delegates show. Numbers are: values of a numeric type, Money values, texts
// shown as money ("￥1,234.50"), and plain number texts whose edit value is numeric (models that
// format their display). Other texts stay texts even when they look like numbers ("0001234").
GridSnapshot TakeGridSnapshot(QTableView *grid, const QString &title);

struct WriteResult {
    bool ok = false;
    QString error;   // why the file could not be written (empty when ok)
};

namespace GridWriters {

// One worksheet: bold column titles in the first row, then the rows. Numbers are numbers, money
// with two decimals; every other cell is a text cell.
WriteResult writeXlsx(const GridSnapshot &grid, const QString &path);
// A document with the title as heading and the grid as a table; non-ASCII text as \uN? escapes.
WriteResult writeRtf(const GridSnapshot &grid, const QString &path);
// UTF-8 with a byte-order mark, columns separated by tabs, lines ended by CR LF. Tabs and line
// breaks inside a cell become blanks.
WriteResult writeText(const GridSnapshot &grid, const QString &path);
// A UTF-8 HTML page (meta charset) with the title as heading and the grid as a table.
WriteResult writeHtml(const GridSnapshot &grid, const QString &path);

// Dispatches on the export kind "xls", "rtf", "txt" or "htm"; any other kind writes nothing.
WriteResult write(const QString &kind, const GridSnapshot &grid, const QString &path);

} // namespace GridWriters
