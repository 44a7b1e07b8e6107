#pragma once
// Prints a grid snapshot: the title centred in bold 20 pt at the top of every page, the column
// titles repeated under it, the rows stretched to their wrapped content, and "第n页 共m页" centred
// in bold 10 pt at the foot. The grid is fitted to the page width.

#include "GridWriters.h"

class QPrinter;
class QWidget;

class GridPrinter {
public:
    // The print font; a Chinese font whose glyphs map back to the right characters when text is
    // extracted from the PDF.
    static QString fontFamily();

    GridPrinter(GridSnapshot grid, bool landscape);

    // A4, the orientation asked for, half-inch margins, document name = title.
    void setUp(QPrinter &printer) const;
    // Lays the pages out for the printer's current page layout and paints them all.
    // Returns the number of pages painted (0 when the printer could not be started).
    int print(QPrinter *printer) const;
    // Number of pages the grid takes on the printer's current page layout.
    int pageCount(QPrinter *printer) const;

    // The print preview (modal); the user prints from there.
    void preview(QWidget *parent) const;

    // Prints straight into a PDF file. Returns the number of pages, 0 on failure (error says why).
    static int printToPdf(const GridSnapshot &grid, bool landscape, const QString &path, QString *error = nullptr);

private:
    struct Layout;
    Layout layOut(QPrinter *printer) const;

    GridSnapshot grid_;
    bool landscape_;
};
