/*
 * Reads and writes the list of Z39.50 and SRU servers kept under numbered keys in the [Z3950]
 * section of an ini file, through TIniIo. load and timeout fall back to built-in values when the
 * file or its COUNT key cannot be read. save rewrites every entry, blanks the keys of entries
 * beyond the new count, and writes COUNT and TIMEOUT last.
 */
#include "Z3950ServerList.h"

#include "TIniIo.h"

namespace {

const QString kSection = QStringLiteral("Z3950");

QString key(const char *name, int n) { return QString::fromLatin1(name) + QString::number(n); }

// A key that is not in the file reads as "NULL".
QString read(const TIniIo &ini, const QString &k)
{
    const QString v = ini.ReadStringKey(kSection, k);
    // Values equal to NULL come back empty, so a missing key and a key emptied by save read the
    // same way.
    return v == QLatin1String("NULL") ? QString() : v;
}

} // namespace

QString Z3950ServerList::protocolText(Z3950Server::Protocol p)
{
    return p == Z3950Server::Protocol::Sru ? QStringLiteral("SRU") : QStringLiteral("Z39.50");
}

Z3950Server::Protocol Z3950ServerList::protocolOf(const QString &text)
{
    // Only "SRU", in any case and with surrounding spaces, selects SRU. Empty text, "Z39.50" or
    // anything else gives Z39.50, so an entry without PROTOCOLn is Z39.50.
    return text.trimmed().compare(QLatin1String("SRU"), Qt::CaseInsensitive) == 0 ? Z3950Server::Protocol::Sru
                                                                                  : Z3950Server::Protocol::Z3950;
}

QList<Z3950Server> Z3950ServerList::defaults()
{
    Z3950Server loc;
    loc.name = QStringLiteral("美国国会图书馆");
    loc.host = QStringLiteral("lx2.loc.gov");
    loc.port = 210;
    loc.database = QStringLiteral("LCDB");
    loc.syntax = QStringLiteral("USMARC");
    loc.charset = QStringLiteral("UTF-8");
    // The SRU entry copies every field of the first, port and database included, and differs only
    // in name and protocol.
    Z3950Server locSru = loc;
    locSru.name = QStringLiteral("美国国会图书馆(SRU)");
    locSru.protocol = Z3950Server::Protocol::Sru;
    return {loc, locSru};
}

QList<Z3950Server> Z3950ServerList::load(const TIniIo &ini)
{
    if (!ini.IniFileExists()) return defaults();
    bool ok = false;
    const int count = read(ini, QStringLiteral("COUNT")).toInt(&ok);
    // A file without a readable COUNT gets the defaults. COUNT=0, however, gives an empty list, so
    // a user who removed every server keeps none.
    if (!ok) return defaults();
    QList<Z3950Server> out;
    for (int n = 1; n <= count; ++n) {
        Z3950Server s;
        s.name = read(ini, key("NAME", n));
        s.host = read(ini, key("HOST", n));
        bool portOk = false;
        const int port = read(ini, key("PORT", n)).toInt(&portOk);
        // A missing, non-numeric or out-of-range port such as 70000 becomes 210.
        s.port = portOk && port > 0 && port < 65536 ? port : 210;
        s.database = read(ini, key("DATABASE", n));
        // An empty SYNTAXn or CHARSETn leaves the value a default-constructed Z3950Server holds.
        if (const QString v = read(ini, key("SYNTAX", n)); !v.isEmpty()) s.syntax = v;
        if (const QString v = read(ini, key("CHARSET", n)); !v.isEmpty()) s.charset = v;
        s.protocol = protocolOf(read(ini, key("PROTOCOL", n)));
        // An entry without a host is skipped. The list can then be shorter than COUNT, and later
        // entries move down one index when saved again.
        if (s.host.isEmpty()) continue;
        out << s;
    }
    return out;
}

int Z3950ServerList::timeout(const TIniIo &ini)
{
    if (!ini.IniFileExists()) return kDefaultTimeout;
    bool ok = false;
    const int t = read(ini, QStringLiteral("TIMEOUT")).toInt(&ok);
    // A value of 0, a negative number or non-numeric text falls back to kDefaultTimeout.
    return ok && t > 0 ? t : kDefaultTimeout;
}

void Z3950ServerList::save(TIniIo &ini, const QList<Z3950Server> &servers, int timeoutSeconds)
{
    bool ok = false;
    // The old COUNT is read before anything is written, because it bounds the keys to blank below;
    // if it cannot be parsed, nothing is blanked. With 5 servers before and 3 now, the keys of 4
    // and 5 are emptied.
    const int before = read(ini, QStringLiteral("COUNT")).toInt(&ok);
    for (int i = 0; i < servers.size(); ++i) {
        const Z3950Server &s = servers[i];
        const int n = i + 1;
        ini.WriteStringKey(kSection, key("NAME", n), s.name.trimmed());
        ini.WriteStringKey(kSection, key("HOST", n), s.host.trimmed());
        ini.WriteIntKey(kSection, key("PORT", n), s.port);
        ini.WriteStringKey(kSection, key("DATABASE", n), s.database.trimmed());
        ini.WriteStringKey(kSection, key("SYNTAX", n), s.syntax.trimmed());
        ini.WriteStringKey(kSection, key("CHARSET", n), s.charset.trimmed());
        ini.WriteStringKey(kSection, key("PROTOCOL", n), protocolText(s.protocol));
    }
    // A shorter list leaves no server of the longer one behind.
    for (int n = int(servers.size()) + 1; ok && n <= before; ++n)
        for (const char *k : {"NAME", "HOST", "PORT", "DATABASE", "SYNTAX", "CHARSET", "PROTOCOL"})
            ini.WriteStringKey(kSection, key(k, n), QString());
    // COUNT and TIMEOUT are written after the entries. A timeout of 0 or less is stored as
    // kDefaultTimeout.
    ini.WriteIntKey(kSection, QStringLiteral("COUNT"), int(servers.size()));
    ini.WriteIntKey(kSection, QStringLiteral("TIMEOUT"), timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeout);
}
