#include "LabelSheet.h"

// Empty stand-ins so the browsers link until the label sheets arrive.
void PreviewSpineLabels(QWidget *, const QList<SpineLabel> &) {}
void PreviewBarcodeLabels(QWidget *, const QList<BarcodeLabel> &) {}
