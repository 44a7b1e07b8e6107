/*
 * Turns text into Code 128 set B bar positions through Zint and paints them aligned to device
 * pixels. encode asks Zint for a vector rendering, converts each rectangle back into module
 * positions and sorts them, so the Zint symbol never outlives that call. fits and paint work only
 * on the resulting Bars: fits checks the physical module size, and paint picks a whole number of
 * device pixels per module before drawing.
 */
#include "Code128.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <memory>
#include <zint.h>

namespace {

// Lets the unique_ptr release the symbol with ZBarcode_Delete on every return path of encode, the
// error returns included.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

Code128::Bars Code128::encode(const QString &text, QString *error)
{
    if (text.isEmpty()) {
        if (error) *error = QStringLiteral("条码内容为空");
        return {};
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        if (error) *error = QStringLiteral("内存不足");
        return {};
    }
    symbol->symbology = BARCODE_CODE128B;
    // UTF-8 input checked against ISO 8859-1 (Zint's default would take the raw bytes).
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray utf8 = text.toUtf8();
    // Results below ZINT_ERROR are warnings, and only then is the vector buffer built; a failure
    // at either step leaves its reason in errtxt.
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        if (error) *error = QString::fromUtf8(symbol->errtxt);
        return {};
    }
    // Zint's vector output places the bars in units of its own scale; read them back as modules.
    const double unit = double(symbol->vector->width) / symbol->width;
    Bars bars;
    bars.modules = symbol->width;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        const int first = int(std::lround(r->x / unit));
        const int width = int(std::lround(r->width / unit));
        // Rectangles that round to zero modules are dropped.
        if (width > 0) bars.bars.append({first, width});
    }
    // QPair sorts by first module, then by width, so the bars run left to right whatever order
    // Zint listed them in.
    std::sort(bars.bars.begin(), bars.bars.end());
    return bars;
}

bool Code128::fits(const Bars &bars, double widthMm)
{
    if (bars.isNull()) return false;
    // Example: 40 mm across 67 + 20 = 87 modules gives 0.46 mm per module, which is at least 0.17,
    // so true; the 1e-9 lets an exact 0.17 pass despite rounding.
    return widthMm / bars.modulesWithQuietZones() >= MinModuleMm - 1e-9;
}

int Code128::paint(QPainter &p, const Bars &bars, const QRectF &area, bool evenWhenNarrow)
{
    if (bars.isNull()) return 0;
    const QRectF device = p.worldTransform().mapRect(area);
    // Example: a device width of 300 px over 87 modules floors to 3 px per module.
    int module = int(std::floor(device.width() / bars.modulesWithQuietZones()));
    if (module < 1) {
        if (!evenWhenNarrow) return 0;
        module = 1;
    }
    // Centres only the dark bars; the quiet zones are equal on both sides, so they drop out. With
    // the area from 0 to 300 px and 67 × 3 = 201 px of bars, left is lround(150 − 100.5) = 50.
    const int left = int(std::lround(device.center().x() - bars.modules * module / 2.0));
    const int top = int(std::lround(device.top()));
    const int height = std::max(1, int(std::lround(device.bottom())) - top);
    p.save();
    // Resetting the transform makes the rectangles exact device pixels; save and restore give the
    // caller back its transform, pen and render hints.
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (const auto &bar : bars.bars)
        p.fillRect(QRect(left + bar.first * module, top, bar.second * module, height), Qt::black);
    p.restore();
    return module;
}
