/*
 * Builds the catalogue's and the cover site's request URLs by concatenation. Each caller-given
 * value passes through encodeSearchText, and the finished string is parsed with QUrl::fromEncoded
 * in strict mode so the escapes are not encoded again. baseOf strips trailing slashes, so joining
 * with "/" or "?" never doubles them.
 */
#include "CatalogueRequests.h"

namespace CatalogueRequests {

namespace {

QString baseOf(const QString &catalogueBase)
{
    QString b = catalogueBase.trimmed();
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return b;
}

// The URL exactly as written: the query is already encoded and must reach the server unchanged.
QUrl verbatim(const QString &address)
{
    // In StrictMode, characters not allowed in a URL give an invalid QUrl instead of one that Qt
    // has repaired.
    return QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
}

} // namespace

QByteArray encodeSearchText(const QString &text)
{
    static const QByteArray kept = QByteArrayLiteral("!$'()*-._@");
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Each byte becomes at most three characters (%XX).
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || kept.contains(c)) {
            out.append(c);
        } else if (c == ' ') {
            out.append('+');
        } else {
            static const char hex[] = "0123456789ABCDEF";
            // Each UTF-8 byte of a non-ASCII character is escaped on its own: "é" (bytes C3 A9)
            // becomes "%C3%A9".
            out.append('%');
            out.append(hex[u >> 4]);
            out.append(hex[u & 0x0F]);
        }
    }
    return out;
}

QString entryNumber(int n)
{
    // 2 gives "000002". The field width pads but does not cut, so numbers over six digits keep all
    // their digits.
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QUrl search(const QString &catalogueBase, Find find, const QString &text, Base base)
{
    // Any Find other than Isbn and Title maps to ISS, and any Base other than Chinese to NLC09.
    const char *code = find == Find::Isbn ? "ISB" : find == Find::Title ? "WTP" : "ISS";
    const char *lib = base == Base::Chinese ? "NLC01" : "NLC09";
    // A "+" follows the request text, which is an encoded trailing blank.
    return verbatim(baseOf(catalogueBase) + QStringLiteral("/?func=find-b&find_code=") + QLatin1String(code)
                    + QStringLiteral("&request=") + QString::fromLatin1(encodeSearchText(text))
                    + QStringLiteral("+&local_base=") + QLatin1String(lib)
                    + QStringLiteral("&filter_code_1=WLN&filter_request_1=&filter_code_2=WYR&filter_request_2="
                                     "&filter_code_3=WYR&filter_request_3=&filter_code_4=WFM&filter_request_4="
                                     "&filter_code_5=WSL&filter_request_5="));
}

QUrl backToHitList(const QString &catalogueBase, const QString &sessionId)
{
    return verbatim(baseOf(catalogueBase) + QLatin1Char('/') + QString::fromLatin1(encodeSearchText(sessionId))
                    + QStringLiteral("?func=short-jump&jump=1"));
}

QUrl fullRecord(const QString &catalogueBase, const QString &sessionId, const QString &setNumber, int entry,
                const QString &format)
{
    return verbatim(baseOf(catalogueBase) + QLatin1Char('/') + QString::fromLatin1(encodeSearchText(sessionId))
                    + QStringLiteral("?func=full-set-set&set_number=")
                    + QString::fromLatin1(encodeSearchText(setNumber)) + QStringLiteral("&set_entry=")
                    + entryNumber(entry) + QStringLiteral("&format=") + format);
}

QUrl coverSearch(const QString &coverSearchPage, const QString &text)
{
    return verbatim(baseOf(coverSearchPage) + QStringLiteral("?search_text=")
                    + QString::fromLatin1(encodeSearchText(text)) + QStringLiteral("&cat=1001"));
}

} // namespace CatalogueRequests
