#pragma once
#include "LookupRecord.h"

#include <QObject>

// A Z39.50 or SRU server the librarian has listed in the settings.
struct Z3950Server {
    enum class Protocol { Z3950, Sru };
    QString name;
    QString host;
    int port = 210;
    QString database;
    QString syntax = QStringLiteral("UNIMARC");   // UNIMARC (CNMARC) or USMARC (MARC 21)
    QString charset = QStringLiteral("GBK");      // GBK or UTF-8
    Protocol protocol = Protocol::Z3950;
};

// Searches the listed servers in order, off the window's thread; the first server that answers
// gives the records. Starting a new search abandons the one running: its answer never arrives.
class Z3950Lookup : public QObject {
    Q_OBJECT
public:
    enum class By { Isbn, Issn, Title };

    explicit Z3950Lookup(QObject *parent = nullptr);   // the servers of set.ini
    ~Z3950Lookup() override;

    void setServers(const QList<Z3950Server> &servers);
    QList<Z3950Server> servers() const { return servers_; }
    // Seconds each server may take to connect and to answer (ZOOM "timeout").
    void setTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds > 0 ? seconds : 1; }
    int timeoutSeconds() const { return timeoutSeconds_; }
    // At most this many records are fetched from the answering server.
    void setMaxRecords(int count) { maxRecords_ = count > 0 ? count : 1; }
    int maxRecords() const { return maxRecords_; }
    bool isRunning() const { return running_; }

    void startBooks(By by, const QString &text);
    void startMagazines(By by, const QString &text);
    void cancel();

signals:
    void booksFound(const QList<BookLookupRecord> &records, const QString &serverName);
    void magazinesFound(const QList<MagazineLookupRecord> &records, const QString &serverName);
    // Nothing found, no server reachable, or the servers answered with diagnostics: a message
    // for the librarian.
    void failed(const QString &message);
    // A server refused or answered with a diagnostic and the next one is tried; sent before the
    // search's final answer. The text names the server and the diagnostic.
    void serverFailed(const QString &message);

private:
    void start(By by, const QString &text, bool books);

    QList<Z3950Server> servers_;
    int timeoutSeconds_ = 15;
    int maxRecords_ = 20;
    // Each search takes the next number; an answer whose number is not the latest is dropped.
    quint64 generation_ = 0;
    bool running_ = false;
};
