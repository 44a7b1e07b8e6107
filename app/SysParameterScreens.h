#pragma once
#include "SysParameter.h"

#include <QString>

class Database;
class MessageSink;
class TIniIo;
struct Globals;

// The rules of the three parameter screens (系统参数设置, 自动编号规则设置, 借书证打印相关信息设置).
// They share the one row of SysParameter: the first screen opened while it is missing creates
// it with its own columns only (the others stay null, read as false, 0 or empty). Each save
// writes only the screen's columns and, on success, reloads the run's SysParam. Messages go
// to the sink given.
class SysParameterScreens {
public:
    enum class Screen { Parameters, Numbering, Card };

    SysParameterScreens(const Database &db, MessageSink &sink) : db_(db), sink_(sink) {}

    // Reads the row, creating it first when there is none. values receives the row as read
    // (LoadSysParameter's reading of it); *created tells whether it was made now. False when it
    // could not be created: "数据打开时发生错误，..." was shown and nothing was written.
    bool open(Screen screen, TSysParameter *values, bool *created = nullptr);
    // The ID of the row the screen works on (0 before open() or when there is none).
    int rowId() const { return rowId_; }

    // The backup settings the parameter screen shows: BACKUPONEXIT, and BACKUPPATH or the run's
    // backup folder when the key is blank or "NULL". When the row was created just now,
    // BACKUPONEXIT is set to 1 first. Throws IniError when set.ini cannot be used.
    struct Backup {
        bool onExit = false;
        QString path;
    };
    static Backup backupSetting(TIniIo &ini, bool rowCreated, const QString &runBackupPath);

    enum class Saved { Ok, Refused, Failed };
    // 保存退出 of the parameter screen: the three numbering flags and lengths, the two overdue
    // warnings and PageSize; BACKUPONEXIT and (when backing up at exit) BACKUPPATH in set.ini.
    // Refused, with nothing written, when backing up at exit without an existing backup folder.
    // On success g.SysParam is reloaded and, when backing up at exit, g.BackupPath follows the
    // folder.
    Saved saveParameters(const TSysParameter &values, bool backupOnExit, const QString &backupPath, TIniIo &ini,
                         Globals &g);
    // 保存退出 of the numbering screen: the three flags and the lengths, each kept within 1..10.
    bool saveNumbering(const TSysParameter &values, Globals &g);
    // 保存退出 of the card screen: the title trimmed, the back text as typed.
    bool saveCard(const QString &title, const QString &backText, Globals &g);

    // A numbering length as the numbering screen keeps it: below 1 becomes 1, above 10 becomes 10.
    static int clampLength(int length);

    static QString openFailedText();
    static QString saveFailedText();

private:
    bool update(const QStringList &columns, QVariantList values, Globals &g);
    const Database &db_;
    MessageSink &sink_;
    int rowId_ = 0;
};
