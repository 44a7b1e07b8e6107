#pragma once
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

class QPainter;

// Code 128 barcodes in character set B, drawn as filled rectangles so that they print sharp at
// any size. The bars come from Zint; the text is checked against ISO 8859-1 first, so a
// character no scanner could read back (Chinese, for one) is refused instead of being written as
// raw bytes.
class Code128 {
public:
    // Ten modules of white on either side of the bars, as scanners need.
    static constexpr int QuietModules = 10;
    // The narrowest bar a label may carry: two dots of a 300 dpi printer.
    static constexpr double MinModuleMm = 0.17;

    // The dark bars, counted in modules (the width of the narrowest bar).
    struct Bars {
        int modules = 0;                   // width of the symbol without quiet zones
        QList<QPair<int, int>> bars;       // first module and width in modules of each dark bar
        bool isNull() const { return modules == 0; }
        // Modules needed with both quiet zones.
        int modulesWithQuietZones() const { return modules + 2 * QuietModules; }
    };

    // Null bars with *error (Zint's reason) when the text cannot be written in set B.
    static Bars encode(const QString &text, QString *error = nullptr);

    // True when the bars, quiet zones included, fit widthMm with modules of at least MinModuleMm.
    static bool fits(const Bars &bars, double widthMm);

    // Paints the bars centred in area (in the painter's current coordinates) with a whole number
    // of device pixels per module, so every bar keeps its exact width on the device. The area
    // includes the quiet zones, which stay white. Returns the module width in device pixels
    // (0 when nothing was painted). An area narrower than one pixel a module stays empty, unless
    // evenWhenNarrow: then the modules are one pixel wide and the bars run over its edges.
    static int paint(QPainter &painter, const Bars &bars, const QRectF &area, bool evenWhenNarrow = false);
};
