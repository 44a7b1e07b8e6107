#pragma once

class Clock;
class MessageSink;
struct Globals;

// The backup made when the program ends, when SYSPARAMETER/BACKUPONEXIT is set: SQLite a
// consistent copy to BackupPath/<yyyy-MM-dd>数据库备份文件.BAK; PostgreSQL on the server
// machine (SVER) pg_dump to BackupPath/<yyyy-MM-dd>数据库备份文件.SQLBAK. One file per day, named
// after the clock's day; a failed SQLite backup is reported to the sink.
void BackupOnExit(const Globals &g, const Clock &clock, MessageSink &sink);
