#pragma once
#include "TestDb.h"
#include "TIniIo.h"

// A database in the current layout (base tables plus the upgrade) with a set.ini beside it:
// what a workstation has after its first start.
class CurrentDb {
public:
    explicit CurrentDb(TDBObject kind,
                       const QByteArray &iniText = "[KP]\nISFIRSTRUN=0\n[SYSPARAMETER]\nBACKUPONEXIT=0\n[UPDATE]\n");
    Database &db() { return test_.db(); }
    TIniIo &ini() { return ini_; }
    QString folder() const { return test_.folder(); }
    QString iniPath() const { return ini_.IniFilePath(); }
    TestDb &test() { return test_; }

private:
    TestDb test_;
    TIniIo ini_;
};
