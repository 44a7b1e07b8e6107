/*
 * Runs each search on its own QThread. runSearch tries the servers in list order and maps the
 * records of the first that answers, in the MARC format named by that server's syntax. The Outcome
 * is shared by pointer between the thread's function and the finished handler, which runs on this
 * object's thread. generation_ ties each answer to its search, so cancel or a newer start makes an
 * older answer vanish.
 */
#include "Z3950Lookup.h"

#include "Globals.h"
#include "TIniIo.h"
#include "Z3950Mapping.h"
#include "Z3950Search.h"
#include "Z3950ServerList.h"

#include <QThread>

#include <libxml/parser.h>

#include <memory>

namespace {

// What the search thread hands back to the window's thread.
struct Outcome {
    // Stays false when every server failed; hits is the server's own count and may exceed the
    // records mapped.
    bool found = false;                 // a server answered
    QString serverName;
    QList<BookLookupRecord> books;
    QList<MagazineLookupRecord> magazines;
    qint64 hits = 0;
    QStringList serverErrors;           // the servers tried before, each with its message
};

Outcome runSearch(const QList<Z3950Server> &servers, Z3950Lookup::By by, const QString &text, int maxRecords,
                  int timeoutSeconds, bool books)
{
    Outcome out;
    for (const Z3950Server &server : servers) {
        const Z3950Answer a = Z3950Search(server, by, text, maxRecords, timeoutSeconds);
        if (!a.answered) {
            out.serverErrors << a.error;
            continue;
        }
        out.found = true;
        out.serverName = server.name.trimmed().isEmpty() ? server.host : server.name.trimmed();
        out.hits = a.hits;
        const MarcFormat format = MarcFormatOfSyntax(server.syntax);
        for (const QByteArray &raw : a.records) {
            if (books) {
                BookLookupRecord r;
                // A record the mapping rejects is left out without a message.
                if (MapBookRecord(raw, format, &r)) out.books << r;
            } else {
                MagazineLookupRecord r;
                if (MapMagazineRecord(raw, format, &r)) out.magazines << r;
            }
        }
        // The first server that answers ends the loop even when none of its records map; later
        // servers are not tried.
        break;
    }
    return out;
}

} // namespace

Z3950Lookup::Z3950Lookup(QObject *parent) : QObject(parent)
{
    // SRU records are read with libxml2 on the search threads; it must be set up once beforehand.
    xmlInitParser();
    // Without the ini the default servers are used and the time-out keeps its initial 15 seconds.
    const TIniIo *ini = G().ini;
    if (ini) {
        servers_ = Z3950ServerList::load(*ini);
        timeoutSeconds_ = Z3950ServerList::timeout(*ini);
    } else {
        servers_ = Z3950ServerList::defaults();
    }
}

// A search still running keeps its thread until ZOOM's time-out ends it; its answer goes nowhere.
Z3950Lookup::~Z3950Lookup() = default;

void Z3950Lookup::setServers(const QList<Z3950Server> &servers) { servers_ = servers; }

void Z3950Lookup::startBooks(By by, const QString &text) { start(by, text, true); }

void Z3950Lookup::startMagazines(By by, const QString &text) { start(by, text, false); }

void Z3950Lookup::cancel()
{
    // The thread keeps running; only its answer is dropped.
    ++generation_;
    running_ = false;
}

void Z3950Lookup::start(By by, const QString &text, bool books)
{
    // Raised before the checks, so a rejected search still drops the answer of the one before it;
    // the checks' failed is emitted before start returns.
    const quint64 generation = ++generation_;
    running_ = false;
    if (text.trimmed().isEmpty()) {
        emit failed(tr("请输入检索内容！"));
        return;
    }
    if (servers_.isEmpty()) {
        emit failed(tr("没有设置Z39.50/SRU服务器，请在“系统设置”菜单的“Z39.50/SRU 服务器设置”中添加。"));
        return;
    }
    running_ = true;
    auto result = std::make_shared<Outcome>();
    // Servers, trimmed text, record count and time-out are copied into the thread, so changes made
    // meanwhile reach only later searches.
    QThread *thread = QThread::create([result, servers = servers_, by, text = text.trimmed(), max = maxRecords_,
                                       timeout = timeoutSeconds_, books] {
        *result = runSearch(servers, by, text, max, timeout, books);
    });
    // The thread frees itself; the answer reaches this object only while it lives and only
    // when no newer search has started.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, result, generation, books] {
        if (generation != generation_) return;
        running_ = false;
        // One serverFailed per failed server, all before the final signal.
        for (const QString &e : result->serverErrors) emit serverFailed(e);
        if (!result->found) {
            emit failed(tr("Z39.50/SRU 服务器都没有给出检索结果：\n") + result->serverErrors.join(QLatin1Char('\n')));
            return;
        }
        const bool none = books ? result->books.isEmpty() : result->magazines.isEmpty();
        if (none) {
            // Example: a server reporting 5 hits, none of which map, gives the first message; 0
            // hits gives the second.
            emit failed(result->hits > 0
                            ? tr("服务器“%1”找到%2条记录，但没有可读取的MARC记录。").arg(result->serverName).arg(result->hits)
                            : tr("服务器“%1”没有检索到相匹配的记录。").arg(result->serverName));
            return;
        }
        if (books) emit booksFound(result->books, result->serverName);
        else emit magazinesFound(result->magazines, result->serverName);
    });
    thread->start();
}
