#pragma once
// Export, printing and column choice for the data grids of the list and browsing screens.
// All three work on the grid as displayed: the visible columns in their visual order with their
// header titles, and every row of the grid's model.

#include <QString>

class QTableView;

// Writes the grid to a file chosen by the user. kind is "xls" (an .xlsx workbook), "rtf", "txt" or
// "htm". Returns true when a file was written (whether or not the user then opened it).
bool ExportGrid(QTableView *grid, const QString &title, const QString &kind);

// Lays the grid out for printing (title as page header, page numbers in the footer) and opens the
// print preview, from which the user prints. landscape true prints across, false upright.
void PrintGrid(QTableView *grid, bool landscape, const QString &title);

// Opens the column chooser for the grid modally and returns its result (QDialog::Accepted when the
// choice was applied). A grid may carry a dynamic property "frozenColumns" (int): at least that many
// plus one columns must then stay visible.
int ChooseGridColumns(QTableView *grid);
