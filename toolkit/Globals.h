#pragma once
#include "SysParameter.h"

#include <QString>

class Database;
class TBast;
class TIniIo;

// The values kept for the whole run by the login screen, and the shared objects it owns.
struct Globals {
    // Data folder and configuration (set when the login screen is created).
    QString AppDir;            // data folder, ending in "/"
    QString IniPath;           // AppDir + "database/set.ini"
    QString SiteRole;          // KP/PORT as read: SINGLE, SVER or CLIENT
    QString AccessDbPath;      // AppDir + "database/db.dat" (SQLite only)
    QString TreeCachePath;     // AppDir + "database/BFA.dat"
    QString BackupPath;        // SYSPARAMETER/BACKUPPATH or AppDir + "backup"
    // Read when the login screen is shown.
    TSysParameter SysParam;
    bool ShowBookOverdueOnStart = false;
    bool ShowMagazineOverdueOnStart = false;
    // Set by a successful login.
    QString OperatorName;
    QString OperatorPassword;  // as typed at login (the stored value is a hash)

    // Owned by the login screen.
    Database *db = nullptr;    // ADOConnection1
    TBast *bast = nullptr;     // Bast1
    TIniIo *ini = nullptr;     // IniIo
};

// The one set of global values of the run.
Globals &G();
