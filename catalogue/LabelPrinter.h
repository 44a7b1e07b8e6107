#pragma once
#include "Code128.h"
#include "LabelGeometry.h"
#include "LabelSheet.h"

#include <QList>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// One position of a label sheet: left blank (a label already used on a sheet fed again), a
// spine label, or a barcode label with its bars.
struct LabelCell {
    enum class Kind { Blank, Spine, Barcode };
    Kind kind = Kind::Blank;
    SpineLabel spine;
    BarcodeLabel barcode;
    Code128::Bars bars;
};

// Lays labels out on sheets of the given geometry, across first, a new sheet when one is full,
// and paints them onto a printer (the print preview, a PDF file, paper). Spine labels carry the
// class code and the order number in bold with the copy number under a rule; barcode labels
// carry the bars, the code in plain text under them and the caption under that. Everything is
// drawn at the label's real size in millimetres; the bars are whole device pixels wide.
class LabelPrinter {
public:
    explicit LabelPrinter(const LabelGeometry &geometry);

    const LabelGeometry &geometry() const { return geometry_; }
    const QList<LabelCell> &cells() const { return cells_; }

    void addBlanks(int count);
    void addSpine(const SpineLabel &label);
    // Adds the label when its code can be printed as a barcode that scanners read on a label of
    // this size; otherwise adds nothing and says why in *error.
    bool addBarcode(const BarcodeLabel &label, QString *error = nullptr);
    // Whether code can be printed as a readable barcode on a label of this geometry; why not in
    // *error, in words for the user.
    bool canPrintBarcode(const QString &code, QString *error = nullptr) const;

    // Sheets the labels take (0 without any label).
    int pageCount() const;

    // The sheet size upright, the whole paper addressable (no printer margins): the geometry
    // measures from the paper's edge.
    void setUp(QPrinter &printer) const;
    // Paints every sheet. Returns the number of pages, 0 when there is no label or the printer
    // could not be started.
    int print(QPrinter *printer) const;
    // Writes every sheet into a PDF file; 0 with *error set on failure.
    int printToPdf(const QString &path, QString *error = nullptr) const;
    // The print preview (modal): print, zoom, and save as a PDF file.
    void preview(QWidget *parent, const QString &title) const;

    // The test page: every label position of one sheet outlined, with its row and column and a
    // cross at its centre, so that the setting can be laid over a real sheet against the light.
    static int printTestPage(QPrinter *printer, const LabelGeometry &geometry);
    static void previewTestPage(QWidget *parent, const LabelGeometry &geometry);

    // What preview() shows the labels with: the print preview unless a test puts another step
    // in its place (an empty function restores the preview).
    using Previewer = std::function<void(QWidget *parent, const LabelPrinter &labels, const QString &title)>;
    static void setPreviewer(Previewer previewer);

private:
    void paintCell(QPainter &p, const LabelCell &cell, const QRectF &area) const;
    void paintSpine(QPainter &p, const SpineLabel &label, const QRectF &area) const;
    void paintBarcode(QPainter &p, const LabelCell &cell, const QRectF &area) const;
    // The room the bars of a barcode label get across, in millimetres.
    double barsWidth() const;

    LabelGeometry geometry_;
    QList<LabelCell> cells_;
};
