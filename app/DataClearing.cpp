/*
 * Carries out clearing and initialisation over a Database, and reaches the user only through the
 * MessageSink. The static items() table drives clear(): for each ticked item it gives the table,
 * the date column and whether only returned loans go. run() chains check(), a confirmation,
 * clear() and the closing message, while InitialiseData() walks every table on its own.
 */
#include "DataClearing.h"

#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "Password.h"
#include "Permissions.h"
#include "SqlDate.h"

const QList<DataClearing::ItemInfo> &DataClearing::items()
{
    // The order here is the order of deletion and of step() calls; only the two loan entries are
    // flagged true, so loans still out are left alone.
    static const QList<ItemInfo> list = {
        {BookRent, "BookRentCheck", QStringLiteral("图书借阅信息"), QStringLiteral("图书借阅信息"),
         QStringLiteral("借出日期"), true},
        {BookRelet, "BookReletCheck", QStringLiteral("图书续借记录"), QStringLiteral("图书续借记录"),
         QStringLiteral("续借日期"), false},
        {MagazineRent, "MagazineRentCheck", QStringLiteral("期刊借阅信息"), QStringLiteral("期刊借阅信息"),
         QStringLiteral("借出日期"), true},
        {MagazineRelet, "MagazineReletCheck", QStringLiteral("期刊续借记录"), QStringLiteral("期刊续借记录"),
         QStringLiteral("续借日期"), false},
        {LostInfors, "LostInforsCheck", QStringLiteral("挂失解挂记录"), QStringLiteral("读者挂失记录"),
         QStringLiteral("操作日期"), false},
        {LogOutInfors, "LogOutInforsCheck", QStringLiteral("读者注销记录"), QStringLiteral("读者注销记录"),
         QStringLiteral("注销日期"), false},
    };
    return list;
}

QString DataClearing::initialiseQuestion()
{
    return QStringLiteral("您确定要进行数据初始化操作么?进行次操作将会一次清空所所有数据!");
}

DataClearing::Refusal DataClearing::check(const QList<Item> &ticked, const QDate &begin, const QDate &end) const
{
    if (ticked.isEmpty()) {
        sink_.notify(QStringLiteral("请选择要清理的数据项目！"), MsgKind::Warn);
        return Refusal::NoItem;
    }
    if (!begin.isValid() || !end.isValid()) {
        sink_.notify(QStringLiteral("请选输入正确的日期值！"), MsgKind::Warn);
        return Refusal::NoDate;
    }
    if (end < begin) {
        sink_.notify(QStringLiteral("数据清理的起始日期不能大于结束日期！"), MsgKind::Warn);
        return Refusal::DatesReversed;
    }
    return Refusal::None;
}

int DataClearing::clear(const QList<Item> &ticked, const QDate &begin, const QDate &end,
                        const std::function<void()> &step) const
{
    // From the first day to the day after the last: both days are included also for dates
    // stored with a time of day.
    const QVariant from = SqlDate::date(begin);
    // For begin 2020-01-01 and end 2020-01-31 the range is >= 2020-01-01 and < 2020-02-01, so a
    // row stamped 2020-01-31 15:00 is still deleted.
    const QVariant to = SqlDate::date(end.addDays(1));
    int deleted = 0;
    // All deletes share this transaction; commit is reached only when every exec returns, so an
    // exception leaves it uncommitted.
    Transaction tx(db_);
    for (const ItemInfo &info : items()) {
        if (!ticked.contains(info.item)) continue;
        if (step) step();
        // Table and column names come from the fixed items() table, never from the user; only the
        // dates are bound.
        QString sql = QStringLiteral("delete from %1 where %2>=? and %2<?").arg(info.table, info.dateColumn);
        QVariantList binds{from, to};
        if (info.returnedOnly) {
            sql += QStringLiteral(" and 状态=?");
            binds << LoanStatus::returned();
        }
        deleted += db_.exec(sql, binds);
        if (step) step();
    }
    tx.commit();
    return deleted;
}

bool DataClearing::run(const QList<Item> &ticked, const QDate &begin, const QDate &end, Refusal *refusal,
                       const std::function<void()> &step) const
{
    const Refusal r = check(ticked, begin, end);
    if (refusal) *refusal = r;
    if (r != Refusal::None) return false;
    // Declining the question returns false with *refusal still None, so a caller can tell a cancel
    // from a failed check.
    if (!sink_.ask(QStringLiteral("是否确定开始清理数据？"), AskKind::OkCancel)) return false;
    try {
        clear(ticked, begin, end, step);
    } catch (const DbError &e) {
        sink_.notify(QStringLiteral("数据清理失败，没有删除任何数据。\n") + e.message(),
                                      MsgKind::Error);
        return false;
    }
    sink_.notify(QStringLiteral("数据清理完毕！"), MsgKind::Infor);
    return true;
}

void DataClearing::InitialiseData(const std::function<void(int, int)> &progress) const
{
    const QStringList tables = db_.tables();
    Transaction tx(db_);
    int done = 0;
    for (const QString &table : tables) {
        // Case is ignored so the classification tree is kept whatever case the engine reports
        // table names in.
        if (table.compare(QStringLiteral("书籍类别"), Qt::CaseInsensitive) != 0)
            db_.exec(QStringLiteral("delete from %1").arg(table));
        // The counter also advances for the kept table, so with 20 tables the calls run from
        // progress(1,20) to progress(20,20).
        if (progress) progress(++done, int(tables.size()));
    }
    // The built-in user with every permission written out, not left to column defaults.
    QStringList columns{QStringLiteral("用户名"), QStringLiteral("密码")};
    QStringList values{QStringLiteral("?"), QStringLiteral("?")};
    for (const PermissionFunction &f : PermissionFunctions()) {
        columns << f.column;
        // Each permission column gets the dialect's literal for true and only name and password
        // are bound, so with 50 functions the insert lists 52 columns and binds 2 values.
        values << db_.dialect().trueValue();
    }
    db_.exec(QStringLiteral("insert into 用户管理 (%1) values (%2)")
                 .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
             {QStringLiteral("超级用户"), Password::hash(QStringLiteral("62938"))});
    tx.commit();
}
