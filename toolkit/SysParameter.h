#pragma once
#include <QString>

class Database;

// The row of table SysParameter, read whole at start and after every save of the parameter screens.
struct TSysParameter {
    bool AutoCreateBookNum = true;
    QString B_FrontMark, B_BehindMark;
    int B_Length = 5;
    bool AutoCreateMagazineNum = true;
    QString M_FrontMark, M_BehindMark;
    int M_Length = 5;
    bool AutoCreateReaderNum = false;
    QString R_FrontMark, R_BehindMark;
    int R_Length = 4;
    int PageSize = 100;
    QString CardTitle;
    QString CardBackInfor;
    bool AutoBookOutTimeWarn = true;
    bool AutoMagazineOutTimeWarn = true;
};

// The text printed on the back of a reader card when nothing else was set.
QString DefaultCardBackInfor();
// Reads the SysParameter row of the lowest ID; with no row, the defaults (nothing is written).
TSysParameter LoadSysParameter(const Database &db);
