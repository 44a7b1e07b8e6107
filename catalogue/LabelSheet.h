#pragma once
#include <QList>
#include <QString>

class QWidget;

// Label sheets printed from the catalogue: spine labels (copy number, class code, order number)
// and Code 128 barcode labels (the code with a caption under it), laid out on the label sheet
// this workstation is set up for and shown in a print preview (print, zoom, save as PDF).

struct SpineLabel {
    QString copyNumber;     // 图书编号
    QString classCode;      // 分类号
    QString orderNumber;    // 种次号
};

struct BarcodeLabel {
    QString code;           // encoded as Code 128 (set B)
    QString caption;        // printed under the bars, e.g. the title
};

// Shows the print preview of the labels, from the first label position of a fresh sheet.
void PreviewSpineLabels(QWidget *parent, const QList<SpineLabel> &labels);
void PreviewBarcodeLabels(QWidget *parent, const QList<BarcodeLabel> &labels);
