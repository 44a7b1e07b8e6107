/*
 * Runs one blocking search against one Z39.50 or SRU server through YAZ's ZOOM API and returns the
 * hit count and the records as ISO 2709 bytes. Z3950Search builds ZOOM options from the server
 * entry, connects, builds the query with Z3950QueryText, searches, then fetches up to the
 * requested number of records. After each of these steps it reads the connection's error, and the
 * first error ends the search with a message naming the server. SRU records arrive as MARCXML and
 * are rewritten as ISO 2709, so both protocols hand back the same form. Z3950TestServer is a
 * one-record title search whose result becomes a message for the user.
 */
#include "Z3950Search.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/zoom.h>

#include <memory>

namespace {

// Text inside double quotes, for PQF and for CQL alike: backslash and quote escaped.
QString quoted(const QString &text)
{
    // Backslashes are doubled before quotes are escaped; in the other order the backslash put
    // before each quote would be doubled too. For example, say "hi" becomes "say \"hi\"" inside
    // its quotes.
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QByteArray latin(const QString &s) { return s.toUtf8(); }

bool isUtf8(const QString &charset)
{
    // Case, surrounding spaces and hyphens are ignored, so "UTF-8", " utf8 " and "Utf-8" all
    // match. An empty charset also counts as UTF-8, which means no conversion is asked for.
    const QString c = charset.trimmed().toLower().remove(QLatin1Char('-'));
    return c.isEmpty() || c == QLatin1String("utf8");
}

// The MARCXML of an SRU record rewritten as ISO 2709 (UTF-8), so that every record reaches the
// field mapping the same way. Empty when the XML is not a MARC record.
QByteArray marcXmlToIso2709(const char *xml, int length)
{
    // XML_PARSE_NONET keeps the parser from fetching anything over the network. Errors and
    // warnings are not printed, and a parse failure just yields an empty result.
    xmlDocPtr doc = xmlReadMemory(xml, length, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return {};
    QByteArray out;
    yaz_marc_t mt = yaz_marc_create();
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // A collection wraps its records; take the first.
    if (root && root->name && xmlStrcmp(root->name, BAD_CAST "collection") == 0) {
        xmlNodePtr n = root->children;
        while (n && !(n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "record") == 0)) n = n->next;
        // A collection with no record element leaves root null, so the result is empty.
        root = n;
    }
    // yaz_marc_read_xml and yaz_marc_write_iso2709 report success with 0, and any failure leaves
    // out empty. The buffer, the MARC handle and the document are freed on every path.
    if (root && yaz_marc_read_xml(mt, root) == 0) {
        WRBUF buf = wrbuf_alloc();
        if (yaz_marc_write_iso2709(mt, buf) == 0) out = QByteArray(wrbuf_buf(buf), qsizetype(wrbuf_len(buf)));
        wrbuf_destroy(buf);
    }
    yaz_marc_destroy(mt);
    xmlFreeDoc(doc);
    return out;
}

// These deleters let unique_ptr destroy the ZOOM handles on every early return. Because c, q and
// rs are declared in that order, the result set is destroyed first and the connection last.
struct ConnectionDeleter {
    void operator()(ZOOM_connection c) const { ZOOM_connection_destroy(c); }
};
struct ResultDeleter {
    void operator()(ZOOM_resultset r) const { ZOOM_resultset_destroy(r); }
};
struct QueryDeleter {
    void operator()(ZOOM_query q) const { ZOOM_query_destroy(q); }
};

// "Connect failed (10000)" or "Database unavailable (Bib-1:109) Nope".
QString diagnosticText(int code, const char *message, const char *addinfo, const char *set)
{
    QString t = QString::fromUtf8(message ? message : "");
    // An absent or empty message gets a generic text, so the code and set that follow still read
    // as a sentence.
    if (t.isEmpty()) t = QStringLiteral("未知错误");
    if (set && *set)
        t += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(set)).arg(code);
    else
        t += QStringLiteral(" (%1)").arg(code);
    if (addinfo && *addinfo) t += QLatin1Char(' ') + QString::fromUtf8(addinfo);
    return t;
}

} // namespace

QString Z3950ServerCaption(const Z3950Server &server)
{
    // The name is trimmed. A blank name gives only host:port in the quote marks; otherwise
    // host:port follows the name in parentheses.
    const QString where = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
    if (server.name.trimmed().isEmpty()) return QStringLiteral("“%1”").arg(where);
    return QStringLiteral("“%1”(%2)").arg(server.name.trimmed(), where);
}

QString Z3950QueryText(Z3950Server::Protocol protocol, Z3950Lookup::By by, const QString &text)
{
    const QString term = quoted(text.trimmed());
    if (protocol == Z3950Server::Protocol::Sru) {
        switch (by) {
        case Z3950Lookup::By::Isbn: return QStringLiteral("bath.isbn=") + term;
        case Z3950Lookup::By::Issn: return QStringLiteral("bath.issn=") + term;
        case Z3950Lookup::By::Title: return QStringLiteral("dc.title=") + term;
        }
    }
    // Z39.50 sends PQF with Bib-1 use attribute 4 (title) unless the search is by ISBN (7) or ISSN
    // (8). An ISBN search for 7-111 gives @attr 1=7 "7-111", while SRU gives bath.isbn="7-111".
    int use = 4;
    if (by == Z3950Lookup::By::Isbn) use = 7;
    else if (by == Z3950Lookup::By::Issn) use = 8;
    return QStringLiteral("@attr 1=%1 %2").arg(use).arg(term);
}

Z3950Answer Z3950Search(const Z3950Server &server, Z3950Lookup::By by, const QString &text, int maxRecords,
                        int timeoutSeconds)
{
    Z3950Answer answer;
    const QString who = QStringLiteral("服务器") + Z3950ServerCaption(server);
    const bool sru = server.protocol == Z3950Server::Protocol::Sru;

    ZOOM_options o = ZOOM_options_create();
    // The timeout is at least 1 second, so a setting of 0 or less still waits 1 second.
    // elementSetName F asks for full records.
    ZOOM_options_set(o, "timeout", latin(QString::number(qMax(1, timeoutSeconds))).constData());
    ZOOM_options_set(o, "databaseName", latin(server.database.trimmed()).constData());
    ZOOM_options_set(o, "elementSetName", "F");
    if (sru) {
        ZOOM_options_set(o, "sru", "get");
        ZOOM_options_set(o, "schema", "marcxml");
    } else {
        ZOOM_options_set(o, "preferredRecordSyntax", latin(server.syntax.trimmed()).constData());
        // Search terms travel in the server's character set.
        if (!isUtf8(server.charset)) ZOOM_options_set(o, "rpnCharset", latin(server.charset.trimmed()).constData());
    }
    std::unique_ptr<ZOOM_connection_p, ConnectionDeleter> c(ZOOM_connection_create(o));
    ZOOM_options_destroy(o);

    auto failedWith = [&](const QString &what) {
        answer.answered = false;
        answer.error = who + what;
        return answer;
    };
    auto connectionError = [&]() -> QString {
        const char *msg = nullptr, *addinfo = nullptr, *set = nullptr;
        const int code = ZOOM_connection_error_x(c.get(), &msg, &addinfo, &set);
        if (!code) return {};
        return diagnosticText(code, msg, addinfo, set);
    };

    const QByteArray host = latin(server.host.trimmed());
    // An empty host fails before any network call is made.
    if (host.isEmpty()) return failedWith(QStringLiteral("没有填写主机地址。"));
    // ZOOM takes "tcp:host:port" or "http://host:port/database"; the database is an option.
    const QByteArray address = sru ? QByteArray("http://") + host + ':' + QByteArray::number(server.port) + '/'
                                         + latin(server.database.trimmed())
                                   : QByteArray("tcp:") + host + ':' + QByteArray::number(server.port);
    // The port is already part of the address string, so the port argument is 0.
    ZOOM_connection_connect(c.get(), address.constData(), 0);
    if (QString e = connectionError(); !e.isEmpty()) return failedWith(QStringLiteral("无法连接：") + e);

    std::unique_ptr<ZOOM_query_p, QueryDeleter> q(ZOOM_query_create());
    const QByteArray queryText = Z3950QueryText(server.protocol, by, text).toUtf8();
    // Both parsers return nonzero for text they cannot parse, and the failure message quotes the
    // query.
    const int bad = sru ? ZOOM_query_cql(q.get(), queryText.constData()) : ZOOM_query_prefix(q.get(), queryText.constData());
    if (bad) return failedWith(QStringLiteral("检索式无效：") + QString::fromUtf8(queryText));

    std::unique_ptr<ZOOM_resultset_p, ResultDeleter> rs(ZOOM_connection_search(c.get(), q.get()));
    if (QString e = connectionError(); !e.isEmpty()) return failedWith(QStringLiteral("回答错误：") + e);

    answer.answered = true;
    answer.hits = qint64(ZOOM_resultset_size(rs.get()));
    // With 120 hits and maxRecords 10, count is 10; with 3 hits it is 3. A maxRecords of 0 or less
    // gives 0, and the answer then carries the hit count and no records.
    const size_t count = size_t(qMin<qint64>(answer.hits, qMax(0, maxRecords)));
    if (count == 0) return answer;

    // Slots start null, so any slot ZOOM_resultset_records leaves unfilled is skipped in the loop.
    std::vector<ZOOM_record> recs(count, nullptr);
    ZOOM_resultset_records(rs.get(), recs.data(), 0, count);
    if (QString e = connectionError(); !e.isEmpty()) {
        answer.answered = false;
        answer.error = who + QStringLiteral("取记录时回答错误：") + e;
        return answer;
    }
    // Raw MARC converted from the server's character set; SRU records come as MARCXML (UTF-8).
    const QByteArray rawType = sru || isUtf8(server.charset)
                                   ? QByteArray("raw")
                                   : QByteArray("raw; charset=") + latin(server.charset.trimmed()) + ",utf-8";
    // For a Z39.50 server whose charset is GBK, rawType reads "raw; charset=GBK,utf-8". The
    // diagnostics list gathers per-record errors, so that a reply made only of errors can still be
    // reported.
    QStringList diagnostics;
    for (ZOOM_record r : recs) {
        if (!r) continue;
        const char *msg = nullptr, *addinfo = nullptr, *set = nullptr;
        if (const int code = ZOOM_record_error(r, &msg, &addinfo, &set)) {
            diagnostics << diagnosticText(code, msg, addinfo, set);
            continue;
        }
        int len = 0;
        const char *bytes = ZOOM_record_get(r, rawType.constData(), &len);
        if (!bytes || len <= 0) continue;
        // The bytes are copied into a QByteArray, or rewritten into a new one for SRU, so they
        // outlive the result set freed on return. An SRU record that is not MARC converts to empty
        // and is dropped.
        QByteArray iso = sru ? marcXmlToIso2709(bytes, len) : QByteArray(bytes, len);
        if (!iso.isEmpty()) answer.records << iso;
    }
    // Every record a diagnostic: the server answered, but with nothing usable.
    if (answer.records.isEmpty() && !diagnostics.isEmpty()) {
        answer.answered = false;
        answer.error = who + QStringLiteral("回答错误：") + diagnostics.first();
    }
    // With no records and no diagnostics, for example when every slot was null or empty, answered
    // stays true and records stays empty.
    return answer;
}

QString Z3950TestServer(const Z3950Server &server, int timeoutSeconds, bool *ok)
{
    // A title search for "computer" with one record at most is enough to see the server answer.
    // Zero hits still count as success because only answered is checked, and ok must not be null.
    const Z3950Answer a = Z3950Search(server, Z3950Lookup::By::Title, QStringLiteral("computer"), 1, timeoutSeconds);
    *ok = a.answered;
    if (!a.answered) return QStringLiteral("测试连接失败！\n") + a.error;
    return QStringLiteral("测试连接成功！\n服务器%1回答了检索，命中%2条记录。").arg(Z3950ServerCaption(server)).arg(a.hits);
}
