/*
 * Prepares a run before the login screen appears. create() normalises the application folder,
 * locks it, points the configuration accessor at set.ini and opens the database connection. show()
 * then upgrades the schema and gathers what the login screen displays. The constructor builds the
 * connection, toolkit and configuration accessor, wires the toolkit to the connection and
 * publishes all three in Globals; the destructor withdraws the ones still pointing at its own
 * objects and releases the lock. show() runs queries on db_, so it follows a create() that
 * returned Ready. Every outcome is reported through the sink, not thrown to the caller.
 */
#include "Startup.h"

#include "Clock.h"
#include "DataFolder.h"
#include "Globals.h"
#include "MessageSink.h"
#include "NetSetup.h"
#include "Password.h"
#include "SchemaUpgrade.h"
#include "Sweeps.h"
#include "SysParameter.h"
#include "TBast.h"
#include "TIniIo.h"

#include <QDir>
#include <QLockFile>

namespace {
// The set.ini section read for the first-run flag, the engine choice (DATAOBJECT) and PORT.
const QString KP = QStringLiteral("KP");
const QString BuiltInUser = QStringLiteral("超级用户");
const QString BuiltInPassword = QStringLiteral("62938");
}

QString Startup::firstRunText()
{
    return QStringLiteral("您是第一次运行本系统，或者以前的配制信息丢失，或者要重新配制系统！");
}

QString Startup::connectFailedText() { return QStringLiteral("数据库连接失败!"); }

QString Startup::folderInUseText(const QString &appDir, qint64 pid)
{
    // A pid of 0 or less means the lock file named no holder, so the process number is left out;
    // pid 4120 gives "（进程号4120）".
    const QString who = pid > 0 ? QStringLiteral("（进程号%1）").arg(pid) : QString();
    return QStringLiteral("本系统已经在运行%1，并正在使用数据文件夹“%2”！\n"
                          "同一个数据文件夹只能由一个程序使用，请先关闭正在运行的程序。")
        .arg(who, QDir::toNativeSeparators(appDir));
}

Startup::Startup(Globals &g, const Clock &clock, MessageSink &sink)
    : g_(g), clock_(clock), sink_(sink), db_(std::make_unique<Database>()), bast_(std::make_unique<TBast>()),
      ini_(std::make_unique<TIniIo>())
{
    // The toolkit is bound to this connection before it is published.
    bast_->setAdoConnection(db_.get());
    publish();
}

Startup::~Startup()
{
    if (lock_) lock_->unlock();
    // Only pointers that still refer to this object's members are cleared, so objects published
    // later by someone else are left in place.
    if (g_.db == db_.get()) g_.db = nullptr;
    if (g_.bast == bast_.get()) g_.bast = nullptr;
    if (g_.ini == ini_.get()) g_.ini = nullptr;
}

void Startup::publish()
{
    g_.db = db_.get();
    g_.bast = bast_.get();
    g_.ini = ini_.get();
}

DbConfig Startup::configFromIni(const TIniIo &ini, const QString &appDir, const QString &pgDatabase)
{
    DbConfig c;
    // Only the exact text "ACCESS", after trimming, selects SQLite at appDir + "database/db.dat",
    // so appDir must already end with '/'. Any other value, including a missing key, goes to the
    // server settings.
    if (ini.ReadStringKey(KP, QStringLiteral("DATAOBJECT")).trimmed() == QLatin1String("ACCESS")) {
        c.kind = TDBObject::pSQLite;
        c.sqlitePath = appDir + QStringLiteral("database/db.dat");
        return c;
    }
    return NetSetup::serverConfig(ini, pgDatabase);
}

Startup::Created Startup::create(const QString &appDirIn)
{
    // "C:/lib/app/" becomes "C:/lib/app" here and gets its '/' back below, so every later path is
    // built by plain concatenation.
    QString appDir = QDir::cleanPath(appDirIn);
    if (!appDir.endsWith('/')) appDir += '/';

    // The data folder holds everything the program is installed with; lay it out first.
    QString error;
    if (!DataFolder::prepare(appDir, &error)) {
        // When prepare() gave no text of its own, a generic message naming the folder is shown.
        sink_.notify(error.isEmpty() ? QStringLiteral("数据文件夹无法使用：%1").arg(appDir) : error, MsgKind::Error);
        return Created::Failed;
    }

    // One program per data folder: a second one would keep writing into a database the first
    // may replace (restore, initialisation) under it.
    lock_ = std::make_unique<QLockFile>(DataFolder::lockFilePath(appDir));
    lock_->setStaleLockTime(0);   // the program runs for days: only a dead holder makes it stale
    // The error and the holder's pid are read before reset() destroys the lock object. The reset
    // also leaves lock_ empty, so the destructor does not unlock a lock that was never held.
    // LockFailedError means another process holds the lock; any other error is reported as a
    // write-permission problem.
    if (!lock_->tryLock(lockWaitMs_)) {
        const QLockFile::LockError why = lock_->error();
        qint64 pid = 0;
        QString host, app;
        lock_->getLockInfo(&pid, &host, &app);
        lock_.reset();
        sink_.notify(why == QLockFile::LockFailedError
                   ? folderInUseText(appDir, pid)
                   : QStringLiteral("无法在数据文件夹“%1”中建立锁文件，请检查该文件夹的写入权限！")
                         .arg(QDir::toNativeSeparators(appDir)),
               MsgKind::Error);
        return Created::Failed;
    }

    // The run's paths are set only once the folder is locked; publish() then hands the same three
    // objects to Globals again.
    g_.AppDir = appDir;
    g_.IniPath = appDir + QStringLiteral("database/set.ini");
    g_.TreeCachePath = appDir + QStringLiteral("database/BFA.dat");
    ini_->setIniFilePath(g_.IniPath);
    publish();

    try {
        // The flag is cleared before returning Wizard, so the next start goes on to connect.
        if (ini_->ReadBoolKey(KP, QStringLiteral("ISFIRSTRUN"))) {
            ini_->WriteBoolKey(KP, QStringLiteral("ISFIRSTRUN"), false);
            sink_.notify(firstRunText(), MsgKind::Infor);
            return Created::Wizard;
        }

        const DbConfig config = configFromIni(*ini_, appDir, pgDatabase_);
        g_.AccessDbPath = config.kind == TDBObject::pSQLite ? config.sqlitePath : QString();
        g_.SiteRole = ini_->ReadStringKey(KP, QStringLiteral("PORT"));

        // A driver text of "  could not connect\n    host x\n" is shown as "could not
        // connect\nhost x" under the short failure text; an empty text leaves only the short one.
        if (!db_->open(config)) {
            // The driver's text comes indented over several lines; keep its lines, not its layout.
            QStringList lines = db_->lastError().split('\n');
            for (QString &line : lines) line = line.trimmed();
            lines.removeAll(QString());
            const QString reason = lines.join('\n');
            sink_.notify(reason.isEmpty() ? connectFailedText() : connectFailedText() + '\n' + reason,
                   MsgKind::Error);
            return Created::Failed;
        }

        const QString backup = ini_->ReadStringKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("BACKUPPATH")).trimmed();
        // A blank or literal "NULL" BACKUPPATH falls back to the folder's own "backup", e.g.
        // "/opt/app/backup".
        g_.BackupPath = (backup.isEmpty() || backup == QLatin1String("NULL")) ? appDir + QStringLiteral("backup") : backup;
        return Created::Ready;
    } catch (const IniError &e) {
        // The connection is closed whether or not open() was reached before set.ini failed.
        db_->close();
        sink_.notify(e.message(), MsgKind::Error);
        return Created::Failed;
    }
}

bool Startup::show(LoginView &view, const std::function<void(int, int)> &progress)
{
    // The view is reset first, so a failed show() leaves no user list or prefill from an earlier
    // call.
    view = LoginView();
    try {
        UpgradeSchema(*db_, *ini_, progress);
        g_.SysParam = LoadSysParameter(*db_);

        // The built-in user is offered while it still has its initial password.
        QSqlQuery q = db_->run(QStringLiteral("select 密码 from 用户管理 where 用户名=?"), {BuiltInUser});
        // The prefill is offered only when a 用户管理 row exists and its stored password still
        // verifies against the initial one.
        if (q.next() && Password::verify(q.value(0).toString(), BuiltInPassword)) {
            view.userName = BuiltInUser;
            view.password = BuiltInPassword;
            view.showDefaultHint = true;
        }
        // The query is finished before the sweeps run their own statements on the same connection.
        q.finish();

        SweepReaderStatus(*db_, clock_);
        bast_->FillDistinctList(view.users, QStringLiteral("用户管理"), QStringLiteral("用户名"));
        SweepReservations(*db_, clock_);

        // The overdue-on-start flags come from the parameters loaded above.
        g_.ShowBookOverdueOnStart = g_.SysParam.AutoBookOutTimeWarn;
        g_.ShowMagazineOverdueOnStart = g_.SysParam.AutoMagazineOutTimeWarn;
        return true;
    } catch (const DbError &e) {
        sink_.notify(e.message(), MsgKind::Error);
    } catch (const IniError &e) {
        sink_.notify(e.message(), MsgKind::Error);
    }
    return false;
}
