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

    void startBooks(By by, const QString &text);
    void startMagazines(By by, const QString &text);
    void cancel();

signals:
    void booksFound(const QList<BookLookupRecord> &records, const QString &serverName);
    void magazinesFound(const QList<MagazineLookupRecord> &records, const QString &serverName);
    // Nothing found, no server reachable, or the servers answered with diagnostics: a message
    // for the librarian.
    void failed(const QString &message);

private:
    QList<Z3950Server> servers_;
};
