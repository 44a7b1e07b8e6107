#pragma once

struct Globals;

// The backup made when the program ends, when SYSPARAMETER/BACKUPONEXIT is set: SQLite a
// consistent copy to BackupPath/<yyyy-MM-dd>数据库备份文件.BAK; PostgreSQL on the server
// machine (SVER) pg_dump to BackupPath/<yyyy-MM-dd>数据库备份文件.SQLBAK. One file per day.
void BackupOnExit(const Globals &g);
