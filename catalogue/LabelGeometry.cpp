/*
 * Describes a sheet of labels in millimetres, works out how many columns and rows fit and where
 * each label sits, and reads and writes the layout in the LABEL section of the ini file. kKeys
 * pairs each ini key with a member pointer, so load, save and operator== walk the same eight
 * values. A loaded layout that fails problem() is replaced by the defaults as a whole.
 */
#include "LabelGeometry.h"

#include "Globals.h"
#include "TIniIo.h"

#include <cmath>

namespace {

const QString kSection = QStringLiteral("LABEL");

struct Key {
    const char *name;
    double LabelGeometry::*value;
};
const Key kKeys[] = {
    {"WIDTH", &LabelGeometry::labelWidth},   {"HEIGHT", &LabelGeometry::labelHeight},
    {"GAPX", &LabelGeometry::gapX},          {"GAPY", &LabelGeometry::gapY},
    {"MARGINLEFT", &LabelGeometry::marginLeft}, {"MARGINTOP", &LabelGeometry::marginTop},
    {"OFFSETX", &LabelGeometry::offsetX},    {"OFFSETY", &LabelGeometry::offsetY},
};

// How many pieces of size, with gap between two, fit into room. A hair of slack, so that a
// sheet whose labels fill it exactly (13 x 21.2 mm on 275.6 mm) is not one short.
int fitting(double room, double size, double gap)
{
    if (size <= 0) return 0;
    // n pieces take n*size + (n-1)*gap, so n fits while n <= (room + gap) / (size + gap); a
    // negative room gives 0.
    return std::max(0, int(std::floor((room + gap) / (size + gap) + 1e-6)));
}

} // namespace

int LabelGeometry::columns() const
{
    return fitting(sheet.width() - 2 * marginLeft, labelWidth, gapX);
}

int LabelGeometry::rows() const
{
    return fitting(sheet.height() - 2 * marginTop, labelHeight, gapY);
}

QRectF LabelGeometry::labelRect(int index) const
{
    const int perSheet = labelsPerSheet();
    if (perSheet <= 0 || index < 0) return {};
    // Indexes wrap per sheet and run row by row: with 3 columns, index 7 is column 1 of row 2.
    index %= perSheet;
    const int column = index % columns();
    const int row = index / columns();
    return QRectF(marginLeft + offsetX + column * (labelWidth + gapX), marginTop + offsetY + row * (labelHeight + gapY),
                  labelWidth, labelHeight);
}

QString LabelGeometry::problem() const
{
    if (labelWidth < 10 || labelHeight < 5)
        return QStringLiteral("标签太小：宽度至少10毫米，高度至少5毫米！");
    if (gapX < 0 || gapY < 0 || marginLeft < 0 || marginTop < 0)
        return QStringLiteral("标签间距和页边距不能为负数！");
    if (std::abs(offsetX) > 20 || std::abs(offsetY) > 20)
        return QStringLiteral("打印偏移不能超过20毫米！");
    if (columns() < 1 || rows() < 1)
        return QStringLiteral("按当前的标签尺寸、间距和页边距，一张纸上放不下一个标签！");
    return {};
}

bool LabelGeometry::operator==(const LabelGeometry &o) const
{
    for (const Key &k : kKeys)
        if (std::abs(this->*k.value - o.*k.value) > 1e-9) return false;
    return sheet == o.sheet;
}

LabelGeometry LabelGeometry::load(const TIniIo &ini)
{
    LabelGeometry g;
    if (!ini.IniFileExists()) return g;
    try {
        for (const Key &k : kKeys) {
            bool ok = false;
            const double v = ini.ReadStringKey(kSection, QString::fromLatin1(k.name)).trimmed().toDouble(&ok);
            // A key that is missing, not a number or not finite keeps its default.
            if (ok && std::isfinite(v)) g.*k.value = v;
        }
    } catch (const IniError &) {
        return LabelGeometry();
    }
    return g.problem().isEmpty() ? g : LabelGeometry();
}

void LabelGeometry::save(TIniIo &ini) const
{
    for (const Key &k : kKeys)
        ini.WriteStringKey(kSection, QString::fromLatin1(k.name), QString::number(this->*k.value, 'f', 2));
}

LabelGeometry LabelGeometry::forWorkstation()
{
    return G().ini ? load(*G().ini) : LabelGeometry();
}
