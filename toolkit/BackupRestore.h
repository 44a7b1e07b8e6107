#pragma once
#include "Database.h"

#include <QString>
#include <QStringList>

class Clock;
class Desktop;
class MessageSink;
class QWidget;

// Backup, restore and compaction of the database, for the menu entries 数据备份, 数据还原 and
// 数据压缩. backup(), restore() and compact() choose by the engine of the configuration.
//
// SQLite: a backup is a consistent copy made by VACUUM INTO (never a copy of the live file,
// whose write-ahead log may hold recent commits), written beside the target and renamed into
// place. A restore checks the chosen file is a sound database of ours, keeps the replaced file as
// db.dat.<yyyyMMddHHmmss>.bak and replaces the database in one rename, then restarts the
// program. Compaction is VACUUM on the open connection.
//
// PostgreSQL: a backup is pg_dump's custom archive, made from any workstation. A restore checks
// the archive with pg_restore --list, refuses while other workstations are connected and runs
// pg_restore in one transaction (a failure leaves the data as it was), then restarts.
// Compaction is VACUUM (ANALYZE).
//
// Messages go to the sink, dialogs and the restart to the desktop; the clock names the files. The backup folder is where
// the dialogs start.
//
// A restore of either engine refuses, with nothing changed, while another program or
// workstation has the database open.
class BackupRestore {
public:
    BackupRestore(Database &db, const DbConfig &config, const Clock &clock, MessageSink &sink, Desktop &desktop,
                  const QString &backupFolder = {}, QWidget *dialogParent = nullptr);

    void backup();
    void restore();
    // True when the database was compacted.
    bool compact();

    // The operations by engine.
    void BackupAccessFile();
    void RestoreAccessFile();
    bool CompactAccessFile();
    void BackupSqlServer();
    void RestoreSqlServer();
    bool CompactSqlServer();

    // The file name with ".<extension>" appended unless it already ends with extension (any case).
    static QString withExtension(const QString &fileName, const QString &extension);
    // The name the save dialog offers: today as yyyy-MM-dd followed by "数据库备份文件".
    QString defaultBackupName() const;
    // Tables every database of ours holds; a restore source without them is refused.
    static QStringList requiredTables();
    // The PostgreSQL client program of that name (pg_dump, pg_restore): the newest installed
    // version, else the one on PATH; empty when there is none.
    static QString postgresProgram(const QString &name);
    // True when another connection, of this process or another one, has the SQLite file open.
    static bool sqliteFileInUse(const QString &path);

    // Writes a backup of the database to file, through a temporary file beside it and one rename,
    // so an older backup of that name survives a failure. SQLite: VACUUM INTO; PostgreSQL:
    // pg_dump's custom archive. False with a message for the user in *error.
    static bool writeSqliteBackup(const Database &db, const DbConfig &config, const QString &file, QString *error);
    static bool writePostgresBackup(const DbConfig &config, const QString &file, QString *error);

private:
    // Save dialog, extension and replace question; the chosen file, or empty to stop.
    QString chooseBackupTarget(const QString &extension);
    // Open dialog and confirmation; the chosen file, or empty to stop.
    QString chooseRestoreSource(const QString &extension);
    // Empty when the folder of file exists and is writable, else the message to show.
    QString folderProblem(const QString &file) const;
    // Empty when path is a sound SQLite database of ours, else why it is not.
    QString checkSqliteDatabase(const QString &path) const;
    // Runs a PostgreSQL client program with the connection's settings; false with *error set
    // (its standard error) when it could not run or exited with a failure.
    static bool runPostgresTool(const DbConfig &config, const QString &program, const QStringList &arguments,
                                QString *output, QString *error);
    static QStringList connectionArguments(const DbConfig &config);
    void reopen();

    Database &db_;
    DbConfig config_;
    const Clock &clock_;
    MessageSink &sink_;
    Desktop &desktop_;
    QString backupFolder_;
    QWidget *parent_;
};
