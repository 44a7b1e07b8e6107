#pragma once
#include "Database.h"

#include <QString>

class TIniIo;

// The rules of the database set-up wizard, without widgets: which keys of set.ini each choice
// writes, the server test, and laying out the PostgreSQL database. Messages are the wizard's.
class NetSetup {
public:
    // The installation role written to KP/PORT.
    enum class Role { Single, Server, Client };

    explicit NetSetup(TIniIo &ini, const QString &database = QStringLiteral("dbdat"))
        : ini_(ini), database_(database) {}

    QString database() const { return database_; }

    // SQLite on this machine: KP/PORT=SINGLE, KP/DATAOBJECT=ACCESS; the server keys stay.
    void chooseSQLite();
    // PostgreSQL: KP/DATAOBJECT=PGSQL.
    void choosePostgres();

    // Writes the trimmed server, user and password and ISNT, then proves that the server answers
    // with them by connecting to its database "postgres". False with *error when it does not.
    bool testServer(const QString &server, const QString &user, const QString &password,
                    bool withoutPassword, QString *error);

    // Writes KP/PORT for the role. On this machine (Single, Server) creates the database when it
    // is missing and lays the base tables into it; nothing existing is dropped or changed.
    // False with *error when that fails.
    bool finish(Role role, QString *error);

    // The next start runs the wizard again.
    void cancel();

    static QString roleText(Role role);

    // The PostgreSQL connection set.ini describes (KP/SERVER, UID, ISNT, PWD) to database. The
    // one reader of those keys: the start-up connects with it, the wizard tests with it.
    static DbConfig serverConfig(const TIniIo &ini, const QString &database);

private:

    TIniIo &ini_;
    QString database_;
};
