#pragma once
#include <QRectF>
#include <QSizeF>
#include <QString>

class TIniIo;

// Where the labels sit on a sheet, in millimetres: the size of one label, the gaps between two
// labels side by side and one above the other, the sheet's left and top margins (the right and
// bottom ones are taken to be the same) and an offset that moves everything to make up for a
// printer that does not print where it is told. Columns and rows follow from these and the
// sheet size. Each workstation keeps its own in set.ini, section LABEL.
struct LabelGeometry {
    double labelWidth = 38.1;
    double labelHeight = 21.2;
    double gapX = 2.5;          // between two labels of a row
    double gapY = 0;            // between two rows
    double marginLeft = 4.7;
    double marginTop = 10.7;
    double offsetX = 0;         // printer correction, + moves right
    double offsetY = 0;         // printer correction, + moves down
    QSizeF sheet = QSizeF(210, 297);   // A4 upright

    // The common A4 sheet of 65 labels, five across and thirteen down.
    static LabelGeometry defaults() { return {}; }

    int columns() const;
    int rows() const;
    int labelsPerSheet() const { return columns() * rows(); }
    // The label at position index of a sheet (0 = top left, across first), offset included.
    QRectF labelRect(int index) const;
    // The label in row and column, both counted from 1.
    QRectF labelRect(int row, int column) const { return labelRect((row - 1) * columns() + (column - 1)); }

    // Empty when the values make a usable sheet; otherwise what is wrong, in words for the user.
    QString problem() const;

    bool operator==(const LabelGeometry &o) const;
    bool operator!=(const LabelGeometry &o) const { return !(*this == o); }

    // The workstation's setting from set.ini; the defaults where a key is missing, and all of
    // them when the stored values do not make a usable sheet or there is no file.
    static LabelGeometry load(const TIniIo &ini);
    // Writes every value into set.ini. Throws IniError when the file cannot be used.
    void save(TIniIo &ini) const;
    // The setting of this workstation (set.ini of the run), the defaults before there is one.
    static LabelGeometry forWorkstation();
};
