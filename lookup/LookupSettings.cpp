/*
 * Loads and saves the lookup addresses and timeouts in the LOOKUP section of an ini file. load
 * starts from the defaults and replaces each one only with a file value that passes its check. A
 * missing, empty or malformed key therefore keeps its default, and an IniError during reading
 * discards every value read so far.
 */
#include "LookupSettings.h"

#include "Globals.h"
#include "TIniIo.h"

#include <QUrl>

namespace {

const QString kSection = QStringLiteral("LOOKUP");

// A key's text, or empty when the key is missing (TIniIo reads a missing key as "NULL").
QString keyText(const TIniIo &ini, const QString &key)
{
    const QString v = ini.ReadStringKey(kSection, key).trimmed();
    return v == QLatin1String("NULL") ? QString() : v;
}

QString addressOr(const QString &text, const QString &fallback)
{
    QString t = text;
    while (t.endsWith(QLatin1Char('/'))) t.chop(1);
    const QUrl url(t);
    if (t.isEmpty() || !url.isValid() || url.host().isEmpty()) return fallback;
    return t;
}

int secondsOr(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // A value that is not a whole number, or lies outside 5 to 600 seconds, keeps the default; "3"
    // gives the fallback.
    return ok && v >= 5 && v <= 600 ? v : fallback;
}

} // namespace

LookupSettings LookupSettings::load(const TIniIo &ini)
{
    LookupSettings s;
    // Without an ini file the defaults are returned without reading.
    if (!ini.IniFileExists()) return s;
    try {
        s.catalogueBase = addressOr(keyText(ini, QStringLiteral("CATALOGUEBASE")), s.catalogueBase);
        s.coverSearchPage = addressOr(keyText(ini, QStringLiteral("COVERSEARCH")), s.coverSearchPage);
        s.coverImageBase = addressOr(keyText(ini, QStringLiteral("COVERIMAGEBASE")), s.coverImageBase);
        s.bookTimeoutSeconds = secondsOr(keyText(ini, QStringLiteral("BOOKTIMEOUT")), s.bookTimeoutSeconds);
        s.magazineTimeoutSeconds = secondsOr(keyText(ini, QStringLiteral("MAGAZINETIMEOUT")), s.magazineTimeoutSeconds);
    } catch (const IniError &) {
        // Returns fresh defaults, not the partly read values.
        return LookupSettings();
    }
    return s;
}

void LookupSettings::save(TIniIo &ini) const
{
    ini.WriteStringKey(kSection, QStringLiteral("CATALOGUEBASE"), catalogueBase);
    ini.WriteStringKey(kSection, QStringLiteral("COVERSEARCH"), coverSearchPage);
    ini.WriteStringKey(kSection, QStringLiteral("COVERIMAGEBASE"), coverImageBase);
    ini.WriteIntKey(kSection, QStringLiteral("BOOKTIMEOUT"), bookTimeoutSeconds);
    ini.WriteIntKey(kSection, QStringLiteral("MAGAZINETIMEOUT"), magazineTimeoutSeconds);
}

LookupSettings LookupSettings::forWorkstation()
{
    // When G().ini is null, default settings are returned.
    return G().ini ? load(*G().ini) : LookupSettings();
}
