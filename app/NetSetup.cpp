/*
 * Applies the set-up wizard's choices to the KP section of the ini file and does the PostgreSQL
 * work behind them. The choose methods and testServer only write keys; serverConfig reads the
 * server keys back, so testServer and finish connect with exactly what was last written. finish
 * needs those keys in place: it connects to the database "postgres", creates the target database
 * when missing, then opens it and lays out the base tables.
 */
#include "NetSetup.h"

#include "BaseDatabase.h"
#include "TIniIo.h"

#include <QRegularExpression>

namespace {
const QString KP = QStringLiteral("KP");
}

QString NetSetup::roleText(Role role)
{
    switch (role) {
    case Role::Single: return QStringLiteral("SINGLE");
    case Role::Server: return QStringLiteral("SVER");
    case Role::Client: return QStringLiteral("CLIENT");
    }
    // Reached only for a value outside the three roles, which falls back to the single-machine
    // text.
    return QStringLiteral("SINGLE");
}

void NetSetup::chooseSQLite()
{
    ini_.WriteStringKey(KP, QStringLiteral("PORT"), roleText(Role::Single));
    ini_.WriteStringKey(KP, QStringLiteral("DATAOBJECT"), QStringLiteral("ACCESS"));
}

void NetSetup::choosePostgres()
{
    // PORT is left for finish, which writes it once the role is chosen.
    ini_.WriteStringKey(KP, QStringLiteral("DATAOBJECT"), QStringLiteral("PGSQL"));
}

void NetSetup::cancel()
{
    ini_.WriteBoolKey(KP, QStringLiteral("ISFIRSTRUN"), true);
}

DbConfig NetSetup::serverConfig(const TIniIo &ini, const QString &database)
{
    DbConfig c;
    c.kind = TDBObject::pPostgres;
    c.server = ini.ReadStringKey(KP, QStringLiteral("SERVER")).trimmed();
    c.user = ini.ReadStringKey(KP, QStringLiteral("UID")).trimmed();
    c.noPassword = ini.ReadBoolKey(KP, QStringLiteral("ISNT"));
    // A password edited by hand into the file is used exactly as written.
    if (!c.noPassword) c.password = ini.ReadStringKey(KP, QStringLiteral("PWD"));
    c.database = database;
    return c;
}

bool NetSetup::testServer(const QString &server, const QString &user, const QString &password,
                          bool withoutPassword, QString *error)
{
    // The keys are saved before the empty-server check, so even a refused entry is kept for the
    // next run; the password is stored trimmed.
    ini_.WriteStringKey(KP, QStringLiteral("SERVER"), server.trimmed());
    ini_.WriteStringKey(KP, QStringLiteral("UID"), user.trimmed());
    ini_.WriteStringKey(KP, QStringLiteral("PWD"), password.trimmed());
    ini_.WriteBoolKey(KP, QStringLiteral("ISNT"), withoutPassword);

    if (server.trimmed().isEmpty()) {
        if (error) *error = QStringLiteral("没有输入服务器名");
        return false;
    }
    Database test(QStringLiteral("netset-test"));
    if (!test.open(serverConfig(ini_, QStringLiteral("postgres")))) {
        if (error) *error = test.lastError();
        return false;
    }
    test.close();
    return true;
}

bool NetSetup::finish(Role role, QString *error)
{
    ini_.WriteStringKey(KP, QStringLiteral("PORT"), roleText(role));
    if (role == Role::Client) return true;   // the client reaches the server machine's database

    // The database name comes from code; it is checked anyway before it enters SQL text.
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!plainName.match(database_).hasMatch()) {
        if (error) *error = QStringLiteral("数据库名不合规：%1").arg(database_);
        return false;
    }
    try {
        {
            Database admin(QStringLiteral("netset-admin"));
            if (!admin.open(serverConfig(ini_, QStringLiteral("postgres")))) {
                if (error) *error = admin.lastError();
                return false;
            }
            // A database name cannot be bound as a parameter, so the checked name goes into the
            // text; template0 lets UTF8 be chosen whatever encoding the default template has.
            if (!admin.exists(QStringLiteral("select 1 from pg_database where datname=?"), {database_}))
                admin.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(database_));
        }
        Database target(QStringLiteral("netset-target"));
        if (!target.open(serverConfig(ini_, database_))) {
            if (error) *error = target.lastError();
            return false;
        }
        BaseDatabase::createBaseTables(target);
        return true;
    } catch (const DbError &e) {
        if (error) *error = e.message();
        return false;
    }
}
