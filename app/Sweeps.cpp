#include "Sweeps.h"

#include "Clock.h"
#include "CopyStatus.h"
#include "Database.h"
#include "PackageStatus.h"
#include "ReaderStatus.h"
#include "RecordHelpers.h"
#include "ReservationStatus.h"
#include "SqlDate.h"

// Both sweeps run at every start of every workstation: each holds the start-up lock so that
// workstations starting together take turns, writes in one transaction, and only touches rows
// whose status still has to change, so a second run changes nothing.

void SweepReaderStatus(const Database &db, const Clock &clock)
{
    const Database &conn = db;
    const Dialect &d = db.dialect();
    const QString expired = ReaderStatus::expired();
    // 截止日期 may carry a time of day: every value before tomorrow is today or earlier.
    const QString tomorrow = SqlDate::date(clock.today().addDays(1));

    AdvisoryLock lock(db, AdvisoryLock::SchemaKey);
    Transaction tx(conn);
    // Cards reported lost or cancelled keep that status; their own screens decide what follows.
    conn.exec(QStringLiteral("update 读者资料 set 状态=? "
                             "where coalesce(状态,'') not in (?,?,?) "
                             "and ((有效期限制=? and 截止日期<?) or (包租=%1 and coalesce(当前可用量,0)<=0))")
                  .arg(d.trueValue()),
              {expired, expired, ReaderStatus::lost(), ReaderStatus::cancelled(), QStringLiteral("有"), tomorrow});
    conn.exec(QStringLiteral("update 包租充值 set 状态=? where 状态=? and 读者编号 in "
                             "(select 编号 from 读者资料 where 包租=%1 and 状态=?)")
                  .arg(d.trueValue()),
              {PackageStatus::ended(), PackageStatus::valid(), expired});
    tx.commit();
}

void SweepReservations(const Database &db, const Clock &clock)
{
    const Database &conn = db;
    // A reservation made on day D is kept through D + 3 and swept from D + 4 on.
    const QString cutoff = SqlDate::date(RecordHelpers::ServerDate(db, clock).addDays(-3));
    const QString open = ReservationStatus::open();
    const QString reserved = CopyStatus::reserved();
    const QString onShelf = CopyStatus::onShelf();
    const QString lapsed = ReservationStatus::lapsed();

    AdvisoryLock lock(db, AdvisoryLock::SchemaKey);
    Transaction tx(conn);
    // Open reservations give their copy back, but only a copy still held for the reader:
    // a copy lent in the meantime stays "借出".
    conn.exec(QStringLiteral("update 图书资料 set 状态=? where 状态=? and 图书编号 in "
                             "(select 书籍编号 from 预定记录 where 类型=? and 状态=? and 预定日期<?)"),
              {onShelf, reserved, QStringLiteral("图书"), open, cutoff});
    conn.exec(QStringLiteral("update 期刊资料 set 状态=? where 状态=? and 期刊编号 in "
                             "(select 书籍编号 from 预定记录 where 类型=? and 状态=? and 预定日期<?)"),
              {onShelf, reserved, QStringLiteral("期刊"), open, cutoff});
    // Every old reservation lapses, fulfilled ones included.
    conn.exec(QStringLiteral("update 预定记录 set 状态=? where 预定日期<? and coalesce(状态,'')<>?"),
              {lapsed, cutoff, lapsed});
    tx.commit();
}
