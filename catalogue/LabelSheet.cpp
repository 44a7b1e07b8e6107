#include "LabelSheet.h"

#include "LabelGeometry.h"
#include "LabelPrinter.h"
#include "MessageSink.h"

#include <QStringList>

void PreviewSpineLabels(QWidget *parent, const QList<SpineLabel> &labels)
{
    if (labels.isEmpty()) {
        MessageSink::current().notify(QStringLiteral("当前页没有图书信息，没有可以打印书标的对象！"), MsgKind::Warn);
        return;
    }
    LabelPrinter printer(LabelGeometry::forWorkstation());
    for (const SpineLabel &label : labels) printer.addSpine(label);
    printer.preview(parent, QStringLiteral("打印书标"));
}

void PreviewBarcodeLabels(QWidget *parent, const QList<BarcodeLabel> &labels)
{
    if (labels.isEmpty()) {
        MessageSink::current().notify(QStringLiteral("当前页没有图书信息，没有可以打印条形码的对象！"), MsgKind::Warn);
        return;
    }
    // A copy whose number cannot be a readable barcode gets no label rather than one that scans
    // wrong or not at all; the others are printed, and one warning names what was left out.
    LabelPrinter printer(LabelGeometry::forWorkstation());
    QStringList refused;
    for (const BarcodeLabel &label : labels) {
        QString why;
        if (!printer.addBarcode(label, &why))
            refused << QStringLiteral("[%1]%2").arg(label.code.trimmed(), why);
    }
    if (!refused.isEmpty()) {
        const int printed = int(printer.cells().size());
        const QString text = QStringLiteral("下列图书编号无法打印条形码：\r") + refused.join(QStringLiteral("\r"))
                             + (printed > 0 ? QStringLiteral("\r其余%1个条形码照常打印。").arg(printed)
                                            : QStringLiteral("\r没有可以打印的条形码！"));
        MessageSink::current().notify(text, MsgKind::Warn);
    }
    if (printer.cells().isEmpty()) return;
    printer.preview(parent, QStringLiteral("打印条形码"));
}
