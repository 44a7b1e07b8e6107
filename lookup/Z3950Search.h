#pragma once
#include "Z3950Lookup.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What one server said to one search.
struct Z3950Answer {
    bool answered = false;          // the server ran the search (possibly with zero hits)
    qint64 hits = 0;                // hits the server counted
    QList<QByteArray> records;      // ISO 2709 records, text converted to UTF-8
    QString error;                  // when not answered: why, naming the server
};

// One blocking search on one server through YAZ's ZOOM API: connect, search, fetch at most
// maxRecords records. Connect and read wait at most timeoutSeconds each. Runs on any thread
// (it touches no Qt object); the lookup runs it off the window's thread.
Z3950Answer Z3950Search(const Z3950Server &server, Z3950Lookup::By by, const QString &text, int maxRecords,
                        int timeoutSeconds);

// The query sent: PQF with a Bib-1 use attribute for Z39.50, CQL for SRU.
QString Z3950QueryText(Z3950Server::Protocol protocol, Z3950Lookup::By by, const QString &text);

// How the server is named in messages: its name, or host:port when it has none.
QString Z3950ServerCaption(const Z3950Server &server);

// "测试连接": one title search on the server; ok when it answered. The text says what happened,
// naming the server.
QString Z3950TestServer(const Z3950Server &server, int timeoutSeconds, bool *ok);
