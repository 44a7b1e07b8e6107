#pragma once
#include "Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Clock;
class MessageSink;
class QLockFile;
struct Globals;
class TBast;
class TIniIo;

// What the login screen does before it appears, without any widget: lays out the data folder,
// reads set.ini, opens the shared connection (creation), then upgrades the schema, loads the
// parameters, runs the start-up sweeps and reads the user list (show). It owns the shared
// objects of the run (connection, toolkit, configuration accessor) and publishes them in the
// Globals it was given. Every message goes to the sink given; the sweeps read the clock given.
class Startup {
public:
    // How creation ended.
    enum class Created {
        Ready,      // connection open: run show(), then the login screen
        Wizard,     // first run: the set-up wizard runs instead, then the program ends
        Failed      // the message was shown; the program ends
    };

    // What the login screen shows once the show steps ran.
    struct LoginView {
        QStringList users;          // every user name of 用户管理
        QString userName;           // prefilled name and password when the built-in user
        QString password;           // still has its initial password
        bool showDefaultHint = false;
    };

    Startup(Globals &g, const Clock &clock, MessageSink &sink);
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // The PostgreSQL database the program works on ("dbdat"); tests name their own.
    void setPostgresDatabase(const QString &name) { pgDatabase_ = name; }
    QString postgresDatabase() const { return pgDatabase_; }

    // The steps of creation, in order: data folder, the folder's lock, set.ini, engine,
    // connection, backup folder. The lock file (DataFolder::lockFilePath) is held until this
    // object goes: while another running program holds it, creation says so and fails. A lock
    // left behind by a program that no longer runs is taken over.
    Created create(const QString &appDir);
    // How long create() waits for the folder's lock (a restarted program waits for the ending
    // one); 5 s unless set.
    void setLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }

    // The steps of showing, in order: schema upgrade, parameters, the built-in user's prefill,
    // reader status sweep, user list, reservation sweep, overdue flags. False after a database
    // failure (its text was shown). progress(done, total) follows the schema upgrade.
    bool show(LoginView &view, const std::function<void(int, int)> &progress = {});

    // The connection settings set.ini describes (PostgreSQL: database `postgresDatabase`).
    static DbConfig configFromIni(const TIniIo &ini, const QString &appDir, const QString &pgDatabase);

    Database &db() { return *db_; }
    TIniIo &ini() { return *ini_; }
    TBast &bast() { return *bast_; }

    static QString firstRunText();
    static QString connectFailedText();
    // The refusal of a second program on the same data folder.
    static QString folderInUseText(const QString &appDir, qint64 pid);

private:
    void publish();
    Globals &g_;
    const Clock &clock_;
    MessageSink &sink_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<TBast> bast_;
    std::unique_ptr<TIniIo> ini_;
    std::unique_ptr<QLockFile> lock_;
    int lockWaitMs_ = 5000;
    QString pgDatabase_ = QStringLiteral("dbdat");
};
