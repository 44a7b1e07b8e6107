#include "ReaderRecords.h"

#include "Clock.h"
#include "Database.h"
#include "JpegBytes.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "NextNumber.h"
#include "PictureBox.h"
#include "ReaderPackages.h"
#include "ReaderStatus.h"
#include "RecordHelpers.h"
#include "SqlBool.h"
#include "SqlDate.h"

#include <QImage>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <limits>

namespace {

const QString kIndexName = QStringLiteral("ux_读者资料_编号");
const QString kDefaultPassword = QStringLiteral("vexa");

void warn(MessageSink &sink, const QString &text) { sink.notify(text, MsgKind::Warn); }

void saveFailed(MessageSink &sink, const DbError &e)
{
    sink.notify(QStringLiteral("数据保存时发生错误，请检查数据输入是否合法！\n") + e.message(),
                MsgKind::Error);
}

QVariant bindText(const QString &s) { return s; }

QVariant bindPhoto(const QByteArray &jpeg)
{
    if (jpeg.isEmpty()) return QVariant(QMetaType::fromType<QByteArray>());
    return jpeg;
}

// Where a database lives, to remember per database that its numbers could not be indexed.
QString databaseKey(const Database &db)
{
    const DbConfig &c = db.config();
    return QStringLiteral("%1|%2|%3|%4").arg(int(c.kind)).arg(c.sqlitePath, c.server, c.database);
}

const char *kSelectColumns =
    "select ID,编号,姓名,性别,类型,单位部门,押金,出生日期,办证日期,有效期限制,截止日期,联系电话,电子邮箱,"
    "联系地址,备注信息,照片,状态,包租,借阅次数 from 读者资料 ";

ReaderRecord readRow(const QSqlQuery &q)
{
    ReaderRecord r;
    r.id = q.value(0).toLongLong();
    r.number = q.value(1).toString();
    r.name = q.value(2).toString();
    r.sex = q.value(3).toString();
    r.type = q.value(4).toString();
    r.department = q.value(5).toString();
    r.deposit = Money::fromDb(q.value(6));
    r.birthDay = SqlDate::toDate(q.value(7));
    r.createDay = SqlDate::toDate(q.value(8));
    r.limitFlag = q.value(9).toString();
    r.endDay = SqlDate::toDate(q.value(10));
    r.tel = q.value(11).toString();
    r.email = q.value(12).toString();
    r.address = q.value(13).toString();
    r.memo = q.value(14).toString();
    r.photo = q.value(15).isNull() ? QByteArray() : q.value(15).toByteArray();
    r.status = q.value(16).toString();
    r.heldPackage = toQBool(q.value(17));
    r.loanCount = q.value(18).toInt();
    return r;
}

} // namespace

ReaderRecords::ReaderRecords(const Database &db, const Clock &clock, MessageSink &sink) : db_(db), clock_(clock), sink_(sink) {}

void ReaderRecords::ensureNumberIndex(const Database &db)
{
    // A failed statement would spoil a surrounding PostgreSQL transaction: only outside one.
    if (!db.isOpen() || db.transactionDepth() > 0) return;
    static QMutex mutex;
    static QSet<QString> refused;   // databases whose stored numbers hold duplicates
    const QString key = databaseKey(db);
    {
        QMutexLocker lock(&mutex);
        if (refused.contains(key)) return;
    }
    try {
        const bool present = db.kind() == TDBObject::pPostgres
            ? db.exists(QStringLiteral("select 1 from pg_indexes where indexname=?"), {kIndexName})
            : db.exists(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {kIndexName});
        if (present) return;
        db.exec(QStringLiteral("create unique index if not exists %1 on 读者资料 (编号)").arg(kIndexName));
    } catch (const DbError &) {
        // Duplicate numbers are already stored: the check at save time still guards new ones.
        QMutexLocker lock(&mutex);
        refused.insert(key);
    }
}

QString ReaderRecords::nextNumber(int width) const
{
    return NextNumber(db_, sink_, QStringLiteral("读者资料"), QStringLiteral("编号"), width);
}

QString ReaderRecords::offeredNumber(bool autoCreate, int width) const
{
    return autoCreate ? nextNumber(width) : QString();
}

std::optional<ReaderRecord> ReaderRecords::load(const QString &number) const
{
    QSqlQuery q = db_.run(QString::fromUtf8(kSelectColumns) + QStringLiteral("where 编号=? order by ID limit 1"),
                          {number.trimmed()});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

std::optional<ReaderRecord> ReaderRecords::loadById(qint64 id) const
{
    QSqlQuery q = db_.run(QString::fromUtf8(kSelectColumns) + QStringLiteral("where ID=?"), {id});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

QStringList ReaderRecords::typeNames() const
{
    QStringList names;
    QSqlQuery q = db_.run(QStringLiteral("select 类型名称 from 读者类型 order by ID"));
    while (q.next()) {
        const QString n = q.value(0).toString().trimmed();
        if (!n.isEmpty()) names << n;
    }
    return names;
}

ReaderTypeTerms ReaderRecords::termsFor(const QString &type, const QDate &base) const
{
    ReaderTypeTerms t;
    t.limitFlag = QStringLiteral("无");
    const QString name = type.trimmed();
    if (name.isEmpty()) return t;
    QSqlQuery q = db_.run(QStringLiteral("select 办证押金,期限限制,有效期限 from 读者类型 where 类型名称=? order by ID limit 1"),
                          {name});
    if (!q.next()) return t;
    t.found = true;
    t.deposit = Money::fromDb(q.value(0));
    t.limitFlag = q.value(1).toString().trimmed();
    const int months = q.value(2).toInt();
    if (t.limitFlag == QStringLiteral("有") && months >= 1) {
        const QDate start = base.isValid() ? base : clock_.today();
        QDate end = RecordHelpers::ExpiryAfterMonths(months, start);
        if (!end.isValid() || end > latestDate()) end = latestDate();
        t.endDay = end;
    }
    return t;
}

QString ReaderRecords::statusOnSave(const ReaderRecord &r, bool fixedRentType) const
{
    QString s = r.status.trimmed();
    if (s == ReaderStatus::lost() || s == ReaderStatus::cancelled()) return s;
    const bool held = r.heldPackage;
    if (s == ReaderStatus::expired() && r.endDay.isValid() && r.endDay >= clock_.today() && !held)
        s = ReaderStatus::normal();
    else if (r.limitFlag.trimmed() == QStringLiteral("无"))
        s = ReaderStatus::normal();
    if (!held && fixedRentType)
        s = ReaderStatus::waiting();
    else if (s == ReaderStatus::waiting() && !fixedRentType)
        s = ReaderStatus::normal();   // waiting is for a package of a fixed-rent type only
    return s;
}

QString ReaderRecords::typeCondition(const QString &type) const
{
    if (type.isEmpty()) return QString();
    return QStringLiteral(" where 类型=") + db_.dialect().textLiteral(type);
}

QString ReaderRecords::defaultPassword()
{
    return kDefaultPassword;
}

QString ReaderRecords::duplicateNumberText(const QString &number)
{
    return QStringLiteral("当前输入的读者编号[") + number + QStringLiteral("]已被其他读者使用,请输入其他编号!");
}

QString ReaderRecords::openLoansText(const QString &number, int books, int magazines)
{
    return QStringLiteral("读者编号为[%1]的读者还有%2本图书、%3本期刊尚未归还，不能删除该读者！")
        .arg(number)
        .arg(books)
        .arg(magazines);
}

bool ReaderRecords::numberTaken(const QString &number, qint64 exceptId) const
{
    // Stored numbers count trimmed: an old row holding " 0005 " is the reader the desks find by 0005.
    return db_.exists(QStringLiteral("select ID from 读者资料 where trim(编号)=? and ID<>?"), {number.trimmed(), exceptId});
}

bool ReaderRecords::validate(const ReaderRecord &r, const QString &loadedNumber, Field *focus) const
{
    auto refuse = [&](Field f, const QString &text) {
        if (focus) *focus = f;
        warn(sink_, text);
        return false;
    };
    if (focus) *focus = Field::None;
    const QString number = r.number.trimmed();
    if (number.isEmpty()) return refuse(Field::Number, QStringLiteral("读者编号不能为空值!"));
    if (r.name.trimmed().isEmpty()) return refuse(Field::Name, QStringLiteral("读者姓名不能为空值!"));
    const QString type = r.type.trimmed();
    if (type.isEmpty()) return refuse(Field::Type, QStringLiteral("读者类型不能为空值!"));
    if (!db_.exists(QStringLiteral("select ID from 读者类型 where trim(类型名称)=?"), {type}))
        return refuse(Field::Type, QStringLiteral("当前选择的读者类型不存在，请从下拉表中选择正确的读者类型!"));
    const bool isNew = r.id == 0;
    // The number is stored trimmed: a loaded number with blanks around it changes too.
    if ((isNew || number != loadedNumber) && numberTaken(number, r.id))
        return refuse(Field::Number, duplicateNumberText(number));

    const QString range = QStringLiteral("日期超出允许的范围，请输入%1至%2之间的日期!")
                              .arg(SqlDate::date(earliestDate()), SqlDate::date(latestDate()));
    auto outOfRange = [](const QDate &d) { return d.isValid() && (d < earliestDate() || d > latestDate()); };
    if (outOfRange(r.birthDay)) return refuse(Field::BirthDay, range);
    if (outOfRange(r.createDay)) return refuse(Field::CreateDay, range);
    if (outOfRange(r.endDay)) return refuse(Field::EndDay, range);
    if (r.deposit.units() < 0) return refuse(Field::Deposit, QStringLiteral("押金不能为负数!"));
    if (!AsJpeg(r.photo)) return refuse(Field::Photo, QStringLiteral("图片格式无法识别！"));
    return true;
}

bool ReaderRecords::save(ReaderRecord &r, const QString &loadedNumber, Field *focus) const
{
    ReaderRecord w = r;
    w.number = r.number.trimmed();
    w.name = r.name.trimmed();
    w.type = r.type.trimmed();
    w.department = r.department.trimmed();
    if (w.department == QStringLiteral("编辑")) w.department.clear();
    w.limitFlag = r.limitFlag.trimmed();
    const bool isNew = w.id == 0;
    if (isNew && w.status.trimmed().isEmpty()) w.status = ReaderStatus::normal();

    // A refusal found inside the transaction is shown only after it has been rolled back: a
    // message box waits for the operator, and meanwhile another workstation's write would wait
    // for this one (and on SQLite give up with "database is locked").
    struct Refusal {
        QString text;
        Field field = Field::None;
    };
    std::optional<Refusal> refusal;
    try {
        if (!validate(w, loadedNumber, focus)) return false;
        w.photo = *AsJpeg(w.photo);
        ensureNumberIndex(db_);

        refusal = [&]() -> std::optional<Refusal> {
            Transaction tx(db_);
            QString storedNumber;
            bool typeChanged = false;
            if (!isNew) {
                // Status, package mark, number and type as stored now, the row locked until the
                // commit: a card reported lost at another desk meanwhile keeps its loss, and a
                // loss reported while this save runs waits for it and is not overwritten.
                QString sql = QStringLiteral("select 状态,包租,编号,类型 from 读者资料 where ID=?");
                if (db_.dialect().isPostgres()) sql += QStringLiteral(" for update");
                QSqlQuery q = db_.run(sql, {w.id});
                if (!q.next()) return Refusal{QStringLiteral("当前读者信息已被删除，无法保存修改!"), Field::None};
                w.status = q.value(0).toString();
                w.heldPackage = toQBool(q.value(1));
                storedNumber = q.value(2).toString();
                typeChanged = q.value(3).toString().trimmed() != w.type;
                q.finish();
            }
            // Another desk may have stored the number since the check above. A stored number
            // with blanks around it is written trimmed, which is a change of number as well.
            if ((isNew || w.number != storedNumber) && numberTaken(w.number, w.id))
                return Refusal{duplicateNumberText(w.number), Field::Number};
            if (!isNew) {
                // Loans name the reader by number: renumbering a reader who holds copies would cut them off.
                const QString oldNumber = storedNumber.trimmed();
                if (w.number != oldNumber &&
                    RecordHelpers::CountOpenBookLoans(db_, oldNumber) + RecordHelpers::CountOpenMagazineLoans(db_, oldNumber) > 0)
                    return Refusal{QStringLiteral("读者编号为[") + oldNumber +
                                       QStringLiteral("]的读者还有未归还的图书或期刊，不能修改读者编号!"),
                                   Field::Number};
            } else {
                w.heldPackage = false;
            }
            // A package holder keeps his type while his package runs; once it has ended, the
            // change of type closes what is left of it. So does any save of a holder whose type
            // is no longer a fixed-rent type (left so by older data): nothing else would clear
            // his mark, and the recharge no longer serves him.
            const bool fixedRentType = RecordHelpers::IsFixedRentType(db_, w.type);
            bool endPackage = false;
            if (typeChanged || (w.heldPackage && !fixedRentType)) {
                const ReaderPackages packages(db_, clock_);
                const auto running = packages.runningOf(storedNumber, w.heldPackage);
                if (running && typeChanged) return Refusal{ReaderPackages::readerRefusal(*running), Field::Type};
                if (!running) {
                    packages.endOf(storedNumber);
                    endPackage = w.heldPackage;
                    w.heldPackage = false;
                }
            }
            w.status = statusOnSave(w, fixedRentType);

            const QVariantList common = {
                w.number, w.name, w.sex, w.type, w.status, w.deposit.toDb(), bindText(w.limitFlag),
                SqlDate::bindDate(w.createDay), SqlDate::bindDate(w.endDay), SqlDate::bindDate(w.birthDay),
                w.department, w.tel, w.email, w.address, w.memo, bindPhoto(w.photo), kDefaultPassword};
            const QString F = db_.dialect().falseValue();
            if (isNew) {
                db_.exec(QStringLiteral("insert into 读者资料 (编号,姓名,性别,类型,状态,押金,有效期限制,办证日期,截止日期,"
                                        "出生日期,单位部门,联系电话,电子邮箱,联系地址,备注信息,照片,密码,"
                                        "借阅次数,当前包租量,当前可用量,当前已用量,包租) "
                                        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0,0,0,%1)")
                             .arg(F),
                         common);
                w.id = db_.scalar(QStringLiteral("select max(ID) from 读者资料 where 编号=?"), {w.number}).toLongLong();
                w.loanCount = 0;
            } else {
                QVariantList binds = common;
                binds << w.id;
                // An ended package leaves nothing behind: no mark, no counters.
                const QString counters = endPackage
                    ? QStringLiteral("当前包租量=0,当前可用量=0,当前已用量=0,包租=%1").arg(F)
                    : QStringLiteral("当前包租量=coalesce(当前包租量,0),当前可用量=coalesce(当前可用量,0),"
                                     "当前已用量=coalesce(当前已用量,0)");
                const int n = db_.exec(QStringLiteral("update 读者资料 set 编号=?,姓名=?,性别=?,类型=?,状态=?,押金=?,"
                                                      "有效期限制=?,办证日期=?,截止日期=?,出生日期=?,单位部门=?,联系电话=?,"
                                                      "电子邮箱=?,联系地址=?,备注信息=?,照片=?,密码=?,"
                                                      "借阅次数=coalesce(借阅次数,0),%1 where ID=?")
                                           .arg(counters),
                                       binds);
                if (n != 1) return Refusal{QStringLiteral("当前读者信息已被删除，无法保存修改!"), Field::None};
            }
            tx.commit();
            return std::nullopt;
        }();
    } catch (const DbError &e) {
        // The unique index refuses a number stored by another desk between check and insert.
        bool duplicate = false;
        try {
            duplicate = !w.number.isEmpty() && numberTaken(w.number, isNew ? 0 : w.id);
        } catch (const DbError &) {
        }
        if (duplicate) {
            if (focus) *focus = Field::Number;
            warn(sink_, duplicateNumberText(w.number));
        } else {
            saveFailed(sink_, e);
        }
        return false;
    }
    if (refusal) {
        if (focus) *focus = refusal->field;
        warn(sink_, refusal->text);
        return false;
    }
    r = w;
    return true;
}

bool ReaderRecords::deleteReader(const QString &number, qint64 id) const
{
    // Decided inside the transaction, shown after its rollback (see save()).
    QString refusal;
    try {
        Transaction tx(db_);
        QString readerNumber = number;
        if (id > 0) {
            const QVariant stored = db_.scalar(QStringLiteral("select 编号 from 读者资料 where ID=?"), {id});
            if (!stored.isValid())
                refusal = QStringLiteral("读者编号为[") + number.trimmed() + QStringLiteral("]的读者信息不存在或已被删除!");
            else
                readerNumber = stored.toString();
        }
        if (refusal.isEmpty()) {
            const QString trimmed = readerNumber.trimmed();
            // The loan guard is part of the delete itself, so a copy lent meanwhile at another desk
            // keeps the reader.
            const QString guard = QStringLiteral(
                " and not exists (select id from 图书借阅信息 where 读者编号=? and 状态=?)"
                " and not exists (select id from 期刊借阅信息 where 读者编号=? and 状态=?)");
            int n = 0;
            if (id > 0)
                n = db_.exec(QStringLiteral("delete from 读者资料 where ID=?") + guard, {id, trimmed, LoanStatus::open(), trimmed, LoanStatus::open()});
            else
                n = db_.exec(QStringLiteral("delete from 读者资料 where 编号=?") + guard,
                             {readerNumber, trimmed, LoanStatus::open(), trimmed, LoanStatus::open()});
            if (n == 0) {
                const int books = RecordHelpers::CountOpenBookLoans(db_, trimmed);
                const int magazines = RecordHelpers::CountOpenMagazineLoans(db_, trimmed);
                if (books + magazines > 0)
                    refusal = openLoansText(trimmed, books, magazines);
                else
                    refusal = QStringLiteral("读者编号为[") + trimmed + QStringLiteral("]的读者信息不存在或已被删除!");
            } else {
                tx.commit();
            }
        }
    } catch (const DbError &e) {
        sink_.notify(QStringLiteral("删除读者信息时发生错误！\n") + e.message(), MsgKind::Error);
        return false;
    }
    if (!refusal.isEmpty()) {
        warn(sink_, refusal);
        return false;
    }
    return true;
}
