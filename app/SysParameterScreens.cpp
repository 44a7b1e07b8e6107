/*
 * Backs the three parameter screens, which share the single SysParameter row. open() finds or
 * creates that row and remembers its ID. The save methods write their own columns to that ID
 * through update(), which then reloads the run's parameters. The backup choices live in set.ini's
 * SYSPARAMETER section rather than in the table, handled by backupSetting() and saveParameters().
 * A save needs a successful open() first, since update() targets rowId_. Database failures become
 * a message and a false or Failed result.
 */
#include "SysParameterScreens.h"

#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "TIniIo.h"

#include <QFileInfo>

namespace {

// The same section Startup reads BACKUPPATH from.
const QString kSection = QStringLiteral("SYSPARAMETER");

bool isBlankPath(const QString &path)
{
    const QString p = path.trimmed();
    // Whitespace only or "NULL" in any case counts as blank, e.g. " null ".
    return p.isEmpty() || p.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// The columns each screen writes into a row it creates, with their values.
void newRowColumns(SysParameterScreens::Screen screen, QStringList &columns, QVariantList &values)
{
    using S = SysParameterScreens::Screen;
    // Columns and values grow together, so index i of one always matches index i of the other.
    auto add = [&](const char *c, const QVariant &v) {
        columns << QString::fromLatin1(c);
        values << v;
    };
    // Card writes its 2 columns and stops. Numbering writes the 12 numbering columns. Parameters
    // adds the two warnings and PageSize, making 15.
    if (screen == S::Card) {
        add("CardTitle", QStringLiteral("借书证"));
        add("CardBackInfor", QString(""));
        return;
    }
    add("AutoCreateReaderNum", true);
    add("R_FrontMark", QString(""));
    add("R_BehindMark", QString(""));
    add("R_Length", 4);
    add("AutoCreateBookNum", true);
    add("B_FrontMark", QString(""));
    add("B_BehindMark", QString(""));
    add("B_Length", 5);
    add("AutoCreateMagazineNum", true);
    add("M_FrontMark", QString(""));
    add("M_BehindMark", QString(""));
    add("M_Length", 5);
    if (screen == S::Parameters) {
        add("AutoBookOutTimeWarn", true);
        add("AutoMagazineOutTimeWarn", true);
        add("PageSize", 100);
    }
}

} // namespace

QString SysParameterScreens::openFailedText()
{
    return QStringLiteral("数据打开时发生错误，可能是由于数据文件以独占方式打开或者数据库文件已经损坏所造成！");
}

QString SysParameterScreens::saveFailedText()
{
    return QStringLiteral("数据保存时发生错误，请检查数据输入是否合法！");
}

// 0 gives 1, 12 gives 10, 7 stays 7.
int SysParameterScreens::clampLength(int length) { return qBound(1, length, 10); }

bool SysParameterScreens::open(Screen screen, TSysParameter *values, bool *created)
{
    // Reset up front, so a failure leaves *created false and rowId() 0.
    if (created) *created = false;
    rowId_ = 0;
    try {
        QVariant id = db_.scalar(QStringLiteral("select min(ID) from SysParameter"));
        // min(ID) over an empty table yields SQL NULL, which is how a missing row is detected.
        if (id.isNull() || !id.isValid()) {
            QStringList columns;
            QVariantList binds;
            newRowColumns(screen, columns, binds);
            QStringList marks;
            // One placeholder per column; Card gives "insert into SysParameter
            // (CardTitle,CardBackInfor) values (?,?)".
            for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
            Transaction tx(db_);
            // Two workstations opening a parameter screen at once take turns here; the second
            // finds the row the first made and uses it.
            db_.serialiseWriters(QStringLiteral("SysParameter"));
            // Checked again after serialising, so a row another workstation inserted meanwhile is
            // reused rather than duplicated.
            if (!db_.exists(QStringLiteral("select 1 from SysParameter"))) {
                db_.exec(QStringLiteral("insert into SysParameter (%1) values (%2)")
                             .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         binds);
                if (created) *created = true;
            }
            // Read again inside the transaction, covering both this insert and one made by another
            // workstation.
            id = db_.scalar(QStringLiteral("select min(ID) from SysParameter"));
            tx.commit();
        }
        // When several rows exist, the smallest ID is the one every screen works on.
        rowId_ = id.toInt();
        if (values) *values = LoadSysParameter(db_);
        return true;
    } catch (const DbError &) {
        if (created) *created = false;
        sink_.notify(openFailedText(), MsgKind::Error);
        return false;
    }
}

SysParameterScreens::Backup SysParameterScreens::backupSetting(TIniIo &ini, bool rowCreated, const QString &runBackupPath)
{
    Backup b;
    // A row made just now shows backup-at-exit switched on, because the key is written before it
    // is read.
    if (rowCreated) ini.WriteBoolKey(kSection, QStringLiteral("BACKUPONEXIT"), true);
    b.onExit = ini.ReadBoolKey(kSection, QStringLiteral("BACKUPONEXIT"));
    const QString stored = ini.ReadStringKey(kSection, QStringLiteral("BACKUPPATH"));
    b.path = isBlankPath(stored) ? runBackupPath : stored.trimmed();
    return b;
}

bool SysParameterScreens::update(const QStringList &columns, QVariantList values, Globals &g)
{
    QStringList sets;
    for (const QString &c : columns) sets << c + QStringLiteral("=?");
    // values is taken by copy so the row ID can be appended as the bind for "where ID=?".
    // {CardTitle,CardBackInfor} gives "update SysParameter set CardTitle=?,CardBackInfor=? where
    // ID=?".
    values << rowId_;
    int changed = 0;
    try {
        changed = db_.exec(QStringLiteral("update SysParameter set %1 where ID=?").arg(sets.join(QLatin1Char(','))),
                           values);
    } catch (const DbError &) {
        // A database error is treated like zero changed rows, so both show the same save-failed
        // message.
        changed = 0;
    }
    // No row changed: the row was removed meanwhile (initialisation at another workstation).
    if (changed < 1) {
        sink_.notify(saveFailedText(), MsgKind::Error);
        return false;
    }
    // The row is already written, so a failed reload shows its own text but the save still reports
    // success.
    try {
        g.SysParam = LoadSysParameter(db_);
    } catch (const DbError &e) {
        sink_.notify(e.message(), MsgKind::Error);
    }
    sink_.notify(QStringLiteral("数据保存成功！"), MsgKind::Infor);
    return true;
}

SysParameterScreens::Saved SysParameterScreens::saveParameters(const TSysParameter &v, bool backupOnExit,
                                                               const QString &backupPath, TIniIo &ini, Globals &g)
{
    // The folder is trimmed once, then checked and stored in that form.
    const QString path = backupPath.trimmed();
    // With backup at exit off, the folder is neither checked nor written, and BACKUPPATH keeps its
    // old value.
    if (backupOnExit) {
        if (isBlankPath(path)) {
            sink_.notify(QStringLiteral("请选择数据备份路径!"), MsgKind::Warn);
            return Saved::Refused;
        }
        // The exit backup writes nothing into a folder that is not there.
        if (!QFileInfo(path).isDir()) {
            sink_.notify(QStringLiteral("所选的数据备份路径不存在，请重新选择数据备份路径！\n") + path, MsgKind::Warn);
            return Saved::Refused;
        }
    }
    try {
        // set.ini is written before the row, so a Failed from update() comes after the new backup
        // settings are already in set.ini.
        ini.WriteBoolKey(kSection, QStringLiteral("BACKUPONEXIT"), backupOnExit);
        if (backupOnExit) ini.WriteStringKey(kSection, QStringLiteral("BACKUPPATH"), path);
    } catch (const IniError &e) {
        sink_.notify(e.message(), MsgKind::Error);
        return Saved::Failed;
    }
    const QStringList columns{QStringLiteral("AutoCreateReaderNum"), QStringLiteral("R_Length"),
                              QStringLiteral("AutoCreateBookNum"), QStringLiteral("B_Length"),
                              QStringLiteral("AutoCreateMagazineNum"), QStringLiteral("M_Length"),
                              QStringLiteral("AutoBookOutTimeWarn"), QStringLiteral("AutoMagazineOutTimeWarn"),
                              QStringLiteral("PageSize")};
    const QVariantList values{v.AutoCreateReaderNum, v.R_Length, v.AutoCreateBookNum, v.B_Length,
                              v.AutoCreateMagazineNum, v.M_Length, v.AutoBookOutTimeWarn, v.AutoMagazineOutTimeWarn,
                              v.PageSize};
    if (!update(columns, values, g)) return Saved::Failed;
    // g.BackupPath moves only after the row was saved.
    if (backupOnExit) g.BackupPath = path;
    return Saved::Ok;
}

bool SysParameterScreens::saveNumbering(const TSysParameter &v, Globals &g)
{
    const QStringList columns{QStringLiteral("AutoCreateReaderNum"), QStringLiteral("R_Length"),
                              QStringLiteral("AutoCreateBookNum"), QStringLiteral("B_Length"),
                              QStringLiteral("AutoCreateMagazineNum"), QStringLiteral("M_Length")};
    const QVariantList values{v.AutoCreateReaderNum, clampLength(v.R_Length), v.AutoCreateBookNum,
                              clampLength(v.B_Length), v.AutoCreateMagazineNum, clampLength(v.M_Length)};
    return update(columns, values, g);
}

bool SysParameterScreens::saveCard(const QString &title, const QString &backText, Globals &g)
{
    // Only the title is trimmed; the back text is stored exactly as typed.
    return update({QStringLiteral("CardTitle"), QStringLiteral("CardBackInfor")}, {title.trimmed(), backText}, g);
}
