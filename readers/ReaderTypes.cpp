/*
 * Loads reader types from 读者类型, turns the editor's typed fields into a checked ReaderType, and
 * adds, edits and deletes types. add and edit first run validate, then write inside a Transaction
 * whose statement repeats the name and in-use guards, so a row changed by another workstation
 * after the checks makes the write touch nothing. A refusal found inside a transaction is kept in
 * a string and shown only after the transaction is left uncommitted. kWritten fixes the column
 * order that writtenColumns, selectMarks and values all follow. Unticking 包租 in edit hands the
 * type's package holders to ReaderPackages inside the same transaction.
 */
#include "ReaderTypes.h"

#include "Clock.h"
#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "ReaderPackages.h"
#include "SqlBool.h"

#include <QSqlRecord>

namespace {

// Shown by validate, add and edit alike, so a duplicate name found early or inside the insert
// reads the same.
const QString kNameTaken = QStringLiteral("当前输入的类型名称已存在，请输入其他名称!");

// Refusals are warnings; database failures go through error below with the DbError's own message.
void warn(MessageSink &sink, const QString &text) { sink.notify(text, MsgKind::Warn); }
void error(MessageSink &sink, const QString &text) { sink.notify(text, MsgKind::Error); }

// focus is optional: callers that do not track the editor's field pass null and nothing is
// written.
void setFocus(ReaderTypes::Field *focus, ReaderTypes::Field f)
{
    if (focus) *focus = f;
}

// A NULL count column reads as 0, so a stored row without a quota still loads.
int integer(const QVariant &v) { return v.isNull() ? 0 : v.toInt(); }

// Maps a "select *" row by column name, so the order of the table's columns does not matter;
// amounts go through Money::fromDb.
ReaderType fromRecord(const QSqlRecord &r)
{
    ReaderType t;
    t.id = r.value(QStringLiteral("ID")).toInt();
    t.name = r.value(QStringLiteral("类型名称")).toString();
    t.foregift = Money::fromDb(r.value(QStringLiteral("办证押金")));
    t.bookQuota = integer(r.value(QStringLiteral("图书可借数量")));
    t.bookDays = integer(r.value(QStringLiteral("图书可借天数")));
    t.bookRent = Money::fromDb(r.value(QStringLiteral("图书每日租金")));
    t.bookFine = Money::fromDb(r.value(QStringLiteral("图书超期罚金")));
    t.magazineQuota = integer(r.value(QStringLiteral("期刊可借数量")));
    t.magazineDays = integer(r.value(QStringLiteral("期刊可借天数")));
    t.magazineRent = Money::fromDb(r.value(QStringLiteral("期刊每日租金")));
    t.magazineFine = Money::fromDb(r.value(QStringLiteral("期刊超期罚金")));
    t.limitFlag = r.value(QStringLiteral("期限限制")).toString();
    t.months = integer(r.value(QStringLiteral("有效期限")));
    t.fixedRent = toQBool(r.value(QStringLiteral("包租")));
    t.fixedRentFee = Money::fromDb(r.value(QStringLiteral("包租金")));
    t.fixedNum = integer(r.value(QStringLiteral("包租量")));
    return t;
}

// The columns written on save, in the order of values(), each with how its value is selected
// in an insert: values selected rather than inserted carry no column type on PostgreSQL, so
// numbers and the flag are cast; texts go in as they are.
struct WrittenColumn {
    const char *name;
    const char *mark;
};
// Adding a column means adding it here, in values() in the same position, and in fromRecord and
// ReaderTypeInput::from.
const WrittenColumn kWritten[] = {
    {"类型名称", "?"},
    {"办证押金", "cast(? as numeric)"},
    {"图书可借数量", "cast(? as integer)"},
    {"图书可借天数", "cast(? as integer)"},
    {"图书每日租金", "cast(? as numeric)"},
    {"图书超期罚金", "cast(? as numeric)"},
    {"期刊可借数量", "cast(? as integer)"},
    {"期刊可借天数", "cast(? as integer)"},
    {"期刊每日租金", "cast(? as numeric)"},
    {"期刊超期罚金", "cast(? as numeric)"},
    {"期限限制", "?"},
    {"有效期限", "cast(? as integer)"},
    {"包租", "cast(? as boolean)"},
    {"包租金", "cast(? as numeric)"},
    {"包租量", "cast(? as integer)"},
};

// Built once on first use from kWritten; the insert in add and the update in edit both join it.
const QStringList &writtenColumns()
{
    static const QStringList columns = [] {
        QStringList l;
        for (const WrittenColumn &c : kWritten) l << QString::fromUtf8(c.name);
        return l;
    }();
    return columns;
}

// Only add's insert-select uses these marks; edit's update binds each column as a plain "=?".
const QStringList &selectMarks()
{
    static const QStringList marks = [] {
        QStringList l;
        for (const WrittenColumn &c : kWritten) l << QString::fromUtf8(c.mark);
        return l;
    }();
    return marks;
}

// Fifteen values in kWritten's order; the flag is wrapped as a bool QVariant to meet its "cast(?
// as boolean)" mark.
QVariantList values(const ReaderType &t)
{
    return {t.name, t.foregift.toDb(),
            t.bookQuota, t.bookDays, t.bookRent.toDb(), t.bookFine.toDb(),
            t.magazineQuota, t.magazineDays, t.magazineRent.toDb(), t.magazineFine.toDb(),
            t.limitFlag, t.months, QVariant(t.fixedRent), t.fixedRentFee.toDb(), t.fixedNum};
}

// "no reader and no unreturned loan names the type ?", with its five values.
QString notInUseCondition()
{
    // The five placeholders are filled by notInUseValues: the name, then the open status and the
    // name for books, then the same for periodicals.
    return QStringLiteral("not exists (select 1 from 读者资料 where 类型=?)"
                          " and not exists (select 1 from 图书借阅信息 where 状态=? and 读者类型=?)"
                          " and not exists (select 1 from 期刊借阅信息 where 状态=? and 读者类型=?)");
}

// The order must match the placeholders of notInUseCondition; the same test as usage(), written as
// one condition.
QVariantList notInUseValues(const QString &name) { return {name, LoanStatus::open(), name, LoanStatus::open(), name}; }

// A count: the text as a whole number from 1 to max. The messages for "not a whole number",
// "not above 0" and "above max" are the caller's.
enum class CountCheck { Ok, NotNumber, TooSmall, TooLarge };
// Read as a 64-bit number so that an entry beyond int range is TooLarge rather than wrapped. With
// max 9999: " 12 " gives 12, "0" or "-3" TooSmall, "99999" TooLarge, "" or "abc" NotNumber. out is
// written only on Ok.
CountCheck readCount(const QString &text, int max, int *out)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok) return CountCheck::NotNumber;
    if (v <= 0) return CountCheck::TooSmall;
    if (v > max) return CountCheck::TooLarge;
    *out = int(v);
    return CountCheck::Ok;
}

// An amount: empty is zero; otherwise a number not below zero with at most two decimals.
bool readAmount(const QString &text, Money *out)
{
    if (text.trimmed().isEmpty()) {
        *out = Money();
        return true;
    }
    bool ok = false;
    const Money m = Money::parseTyped(text, &ok);
    if (!ok || m < Money() || m.roundedToCents() != m) return false;
    *out = m;
    return true;
}

// The label names the field, e.g. "图书每日租金" followed by the common sentence.
QString amountText(const QString &label)
{
    return label + QStringLiteral("输入不合法,请输入不小于零且最多两位小数的金额!");
}

} // namespace

// The reverse of validate: counts become decimal text and amounts Money's decimal text, so the
// editor shows what validate will read back.
ReaderTypeInput ReaderTypeInput::from(const ReaderType &t)
{
    ReaderTypeInput in;
    in.name = t.name;
    in.foregift = t.foregift.toDecimalText();
    in.bookQuota = QString::number(t.bookQuota);
    in.bookDays = QString::number(t.bookDays);
    in.bookRent = t.bookRent.toDecimalText();
    in.bookFine = t.bookFine.toDecimalText();
    in.magazineQuota = QString::number(t.magazineQuota);
    in.magazineDays = QString::number(t.magazineDays);
    in.magazineRent = t.magazineRent.toDecimalText();
    in.magazineFine = t.magazineFine.toDecimalText();
    in.limitFlag = t.limitFlag;
    in.months = QString::number(t.months);
    in.fixedRent = t.fixedRent;
    in.fixedRentFee = t.fixedRentFee.toDecimalText();
    in.fixedNum = QString::number(t.fixedNum);
    return in;
}

ReaderTypes::ReaderTypes(const Database &db, const Clock &clock, MessageSink &sink) : db_(db), clock_(clock), sink_(sink) {}

QString ReaderTypes::listSql(const Dialect &dialect)
{
    // Rows without a quota go last on both engines; equal quotas keep the order they were added.
    return QStringLiteral("select * from 读者类型 order by 图书可借数量 desc%1, ID")
        .arg(dialect.isPostgres() ? QStringLiteral(" nulls last") : QString());
}

// Rows come in listSql's order; a DbError from the query reaches the caller.
QList<ReaderType> ReaderTypes::list() const
{
    QList<ReaderType> rows;
    QSqlQuery q = db_.run(listSql(db_.dialect()));
    while (q.next()) rows << fromRecord(q.record());
    return rows;
}

// Used by validate, edit and mayDelete to tell a deleted type from a refused one.
std::optional<ReaderType> ReaderTypes::find(int id) const
{
    QSqlQuery q = db_.run(QStringLiteral("select * from 读者类型 where ID=?"), {id});
    if (!q.next()) return std::nullopt;
    return fromRecord(q.record());
}

// exceptId lets an edit ignore its own row; adding passes 0.
bool ReaderTypes::nameTaken(const QString &name, int exceptId) const
{
    // Stored names are compared trimmed as well, so " 学生" and "学生" count as one name.
    return db_.exists(QStringLiteral("select 1 from 读者类型 where trim(类型名称)=? and ID<>?"),
                      {name.trimmed(), exceptId});
}

// Counts only loans whose 状态 is LoanStatus::open(); openLoans adds the book and periodical counts,
// so 2 open books and 1 open periodical give 3.
ReaderTypes::Usage ReaderTypes::usage(const QString &name) const
{
    Usage u;
    u.readers = db_.scalar(QStringLiteral("select count(*) from 读者资料 where 类型=?"), {name}).toInt();
    u.openLoans = db_.scalar(QStringLiteral("select count(*) from 图书借阅信息 where 状态=? and 读者类型=?"),
                             {LoanStatus::open(), name}).toInt()
        + db_.scalar(QStringLiteral("select count(*) from 期刊借阅信息 where 状态=? and 读者类型=?"),
                     {LoanStatus::open(), name}).toInt();
    return u;
}

// With 3 readers and 2 open loans the users read "3位读者和2条未归还的借阅记录"; a part with a zero count is
// left out. Callers call it only when usage is inUse.
QString ReaderTypes::inUseText(const QString &name, const Usage &usage, bool renaming)
{
    QStringList users;
    if (usage.readers > 0) users << QStringLiteral("%1位读者").arg(usage.readers);
    if (usage.openLoans > 0) users << QStringLiteral("%1条未归还的借阅记录").arg(usage.openLoans);
    return QStringLiteral("读者类型[%1]仍被%2使用,借书和还书都按类型名称查找借阅参数,因此%3!")
        .arg(name, users.join(QStringLiteral("和")),
             renaming ? QStringLiteral("不能修改它的类型名称") : QStringLiteral("不能删除"));
}

QString ReaderTypes::goneText()
{
    return QStringLiteral("当前读者类型已不存在,可能已被其他用户删除!");
}

// Starts with focus None so a pass leaves no stale field. Checks run name, database name checks,
// counts, limit flag, package and amounts, and the first failure ends it. months, fee and volume
// stay 0 when their section does not apply.
std::optional<ReaderType> ReaderTypes::validate(const ReaderTypeInput &in, int id, Field *focus) const
{
    setFocus(focus, Field::None);
    // Each refusal names its field and warns; returning nullopt converts to the optional return
    // type.
    auto refuse = [this, focus](Field f, const QString &text) {
        setFocus(focus, f);
        warn(sink_, text);
        return std::nullopt;
    };

    ReaderType t;
    t.id = id;
    t.name = in.name.trimmed();
    if (t.name.isEmpty()) return refuse(Field::TypeName, QStringLiteral("类型名称不能为空值!"));
    // The length is counted in QString units after trimming.
    if (t.name.size() > MaxNameLength)
        return refuse(Field::TypeName, QStringLiteral("类型名称不能超过%1个字符!").arg(MaxNameLength));

    try {
        bool renaming = true;
        // Editing: a type deleted meanwhile is refused with no field focused.
        if (id > 0) {
            const std::optional<ReaderType> stored = find(id);
            if (!stored) return refuse(Field::None, goneText());
            // Blanks around the stored name do not make a rename; the name is then kept as stored.
            renaming = stored->name.trimmed() != t.name;
            if (!renaming) t.name = stored->name;
            if (renaming) {
                // Only a real rename is tested for a taken name and for use, and use is counted
                // under the stored name, which readers and loans still carry.
                if (nameTaken(t.name, id)) return refuse(Field::TypeName, kNameTaken);
                const Usage u = usage(stored->name);
                if (u.inUse()) return refuse(Field::TypeName, inUseText(stored->name, u, true));
            }
        } else if (nameTaken(t.name, 0)) {
            return refuse(Field::TypeName, kNameTaken);
        }
    } catch (const DbError &e) {
        setFocus(focus, Field::None);
        error(sink_, e.message());
        return std::nullopt;
    }

    // Each entry points at its input text and at the ReaderType field it fills; the array order is
    // the order of refusals.
    struct CountField {
        const QString &text;
        int *out;
        Field field;
        const char *label;
    };
    const CountField counts[] = {
        {in.bookQuota, &t.bookQuota, Field::BRN_limit, "图书可借数量"},
        {in.bookDays, &t.bookDays, Field::BRD_limit, "图书可借天数"},
        {in.magazineQuota, &t.magazineQuota, Field::MRN_limit, "期刊可借数量"},
        {in.magazineDays, &t.magazineDays, Field::MRD_limit, "期刊可借天数"},
    };
    for (const CountField &c : counts) {
        const QString label = QString::fromUtf8(c.label);
        switch (readCount(c.text, MaxCount, c.out)) {
        case CountCheck::Ok: break;
        case CountCheck::NotNumber: return refuse(c.field, label + QStringLiteral("必须输入整数!"));
        case CountCheck::TooSmall: return refuse(c.field, label + QStringLiteral("不能小于1!"));
        case CountCheck::TooLarge:
            return refuse(c.field, label + QStringLiteral("不能大于%1!").arg(MaxCount));
        }
    }

    // After trimming it must be exactly 有 or 无, the two values the drop-down offers.
    t.limitFlag = in.limitFlag.trimmed();
    if (t.limitFlag != QStringLiteral("无") && t.limitFlag != QStringLiteral("有"))
        return refuse(Field::LimitFlag,
                      QStringLiteral("有效期限限制数据输入不合法,您可以直接从下拉框中选择相应数据!"));
    t.fixedRent = in.fixedRent;
    // A package always runs for a number of months (the recharge sets the card's end by them).
    if (t.fixedRent && t.limitFlag != QStringLiteral("有"))
        return refuse(Field::LimitFlag, QStringLiteral("启用包租模式的读者类型必须有有效期限限制!"));
    // Without a limit the months text is ignored and months stays 0.
    if (t.limitFlag == QStringLiteral("有")) {
        // With MaxMonths 1200, "1300" gives the size message; "0", "-1" and a non-number share the
        // zero message.
        switch (readCount(in.months, MaxMonths, &t.months)) {
        case CountCheck::Ok: break;
        case CountCheck::TooLarge:
            return refuse(Field::TimeLimit, QStringLiteral("有效期限不能大于%1个月!").arg(MaxMonths));
        default:
            return refuse(Field::TimeLimit,
                          QStringLiteral("当前有效期不能为零或者小于零的值，请检查有效期值是否合法!"));
        }
    }
    // The fee must first be above zero, then pass the two-decimal rule; the 包租 section is skipped
    // entirely when unticked.
    if (t.fixedRent) {
        bool ok = false;
        const Money fee = Money::parse(in.fixedRentFee, &ok);
        if (!ok || fee <= Money())
            return refuse(Field::FixedRent,
                          QStringLiteral("当前包租金不能为零或者小于零的值，请检查包租金是否合法!"));
        if (!readAmount(in.fixedRentFee, &t.fixedRentFee))
            return refuse(Field::FixedRent, amountText(QStringLiteral("包租金")));
        // The package volume must be a whole number from 1 to MaxCount.
        switch (readCount(in.fixedNum, MaxCount, &t.fixedNum)) {
        case CountCheck::Ok: break;
        case CountCheck::TooLarge:
            return refuse(Field::FixedNum, QStringLiteral("包租量不能大于%1!").arg(MaxCount));
        default:
            return refuse(Field::FixedNum,
                          QStringLiteral("当前包租量不能为零或者小于零的值，请检查包租量是否合法!"));
        }
    }

    struct AmountField {
        const QString &text;
        Money *out;
        Field field;
        const char *label;
    };
    // The other amounts may be empty or zero; only the package fee must be positive.
    const AmountField amounts[] = {
        {in.foregift, &t.foregift, Field::Foregift, "办证押金"},
        {in.bookRent, &t.bookRent, Field::BD_Rent, "图书每日租金"},
        {in.bookFine, &t.bookFine, Field::BD_Mulct, "图书超期罚金"},
        {in.magazineRent, &t.magazineRent, Field::MD_Rent, "期刊每日租金"},
        {in.magazineFine, &t.magazineFine, Field::MD_Mulct, "期刊超期罚金"},
    };
    for (const AmountField &a : amounts)
        if (!readAmount(a.text, a.out)) return refuse(a.field, amountText(QString::fromUtf8(a.label)));
    return t;
}

// Returns 0 both when validate refuses and when the guarded insert adds nothing.
int ReaderTypes::add(const ReaderTypeInput &input, Field *focus) const
{
    const std::optional<ReaderType> row = validate(input, 0, focus);
    if (!row) return 0;
    int id = 0;
    try {
        // The name test is repeated inside the insert, so two workstations adding the same name
        // at once cannot both succeed.
        Transaction tx(db_);
        // Fifteen column values, then the name once more for the insert's not-exists guard.
        QVariantList binds = values(*row);
        binds << row->name;
        const int added = db_.exec(QStringLiteral("insert into 读者类型 (%1) select %2 "
                                                  "where not exists (select 1 from 读者类型 where trim(类型名称)=?)")
                                       .arg(writtenColumns().join(QLatin1Char(',')),
                                            selectMarks().join(QLatin1Char(','))),
                                   binds);
        // added is 0 when another workstation stored the name after validate; the transaction is
        // then left uncommitted.
        if (added == 1) {
            // The new ID is read inside the same transaction as the largest ID carrying the stored
            // name.
            id = db_.scalar(QStringLiteral("select max(ID) from 读者类型 where 类型名称=?"), {row->name}).toInt();
            tx.commit();
        }
    } catch (const DbError &e) {
        setFocus(focus, Field::None);
        error(sink_, e.message());
        return 0;
    }
    // Reached when the insert added nothing; the warning follows the transaction's end.
    if (id <= 0) {
        setFocus(focus, Field::TypeName);
        warn(sink_, kNameTaken);
    }
    return id;
}

// validate's checks run outside the transaction; the update below repeats them so a change made
// meanwhile is caught.
bool ReaderTypes::edit(int id, const ReaderTypeInput &input, Field *focus) const
{
    const std::optional<ReaderType> row = validate(input, id, focus);
    if (!row) return false;
    // Refusals are decided inside the transaction and shown after its rollback.
    QString refusal;
    Field refusalField = Field::TypeName;
    try {
        Transaction tx(db_);
        // The name the checks above saw; if another workstation changed it since, nothing is
        // written and the reason is found below.
        QSqlQuery q = db_.run(QStringLiteral("select 类型名称,包租 from 读者类型 where ID=?"), {id});
        const bool found = q.next();
        const QString oldName = found ? q.value(0).toString() : QString();
        // True only when 包租 was on in the stored row and the input turns it off.
        const bool unticking = found && toQBool(q.value(1)) && !row->fixedRent;
        // Frees the result before the update runs on the same connection.
        q.finish();
        if (!found) {
            refusal = goneText();
        } else {
            // Compared exactly with the name read here; validate keeps the stored name when only
            // blanks differ, so that is not a rename.
            const bool renaming = oldName != row->name;
            QStringList sets;
            for (const QString &c : writtenColumns()) sets << c + QStringLiteral("=?");
            // The name condition makes the update touch nothing if the name changed since it was
            // read; a NULL name reads as empty on both sides.
            QString sql = QStringLiteral("update 读者类型 set %1 where ID=? and coalesce(类型名称,'')=?")
                              .arg(sets.join(QLatin1Char(',')));
            QVariantList binds = values(*row);
            // Binds: fifteen values, id and oldName; a rename adds the new name, id and the five
            // in-use values.
            binds << id << oldName;
            if (renaming) {
                sql += QStringLiteral(" and not exists (select 1 from 读者类型 o where trim(o.类型名称)=? and o.ID<>?) and ")
                    + notInUseCondition();
                binds << row->name << id << notInUseValues(oldName);
            }
            // Exactly one row updated means every guard held.
            if (db_.exec(sql, binds) == 1) {
                // Unticking 包租: the type's row is written (and so locked) first, then its
                // holders are looked at. One whose package still runs keeps the mark on;
                // packages that have ended are closed with it.
                if (unticking) {
                    const ReaderPackages packages(db_, clock_);
                    const QList<ReaderPackages::Running> running = packages.runningOfType(oldName);
                    // A running package refuses the edit; leaving the transaction uncommitted
                    // undoes the type's update as well.
                    if (!running.isEmpty()) {
                        refusal = ReaderPackages::typeRefusal(oldName.trimmed(), running);
                        refusalField = Field::FixedRentCheck;
                    } else {
                        packages.endOfType(oldName);
                    }
                }
                if (refusal.isEmpty()) {
                    tx.commit();
                    return true;
                }
            } else if (!find(id)) {
                // Somebody else got there first: say why.
                refusal = goneText();
            } else if (renaming && nameTaken(row->name, id)) {
                refusal = kNameTaken;
            } else if (renaming && usage(oldName).inUse()) {
                refusal = inUseText(oldName, usage(oldName), true);
            } else {
                refusal = QStringLiteral("当前读者类型已被其他用户修改,请重新打开后再修改!");
            }
        }
    } catch (const DbError &e) {
        setFocus(focus, Field::None);
        error(sink_, e.message());
        return false;
    }
    // A type that is gone focuses no field; otherwise TypeName, or FixedRentCheck for the package
    // refusal.
    setFocus(focus, refusal == goneText() ? Field::None : refusalField);
    warn(sink_, refusal);
    return false;
}

// Only a first check before the question is asked; remove repeats it in its statement.
bool ReaderTypes::mayDelete(int id) const
{
    try {
        const std::optional<ReaderType> t = find(id);
        if (!t) {
            warn(sink_, goneText());
            return false;
        }
        const Usage u = usage(t->name);
        if (u.inUse()) {
            warn(sink_, inUseText(t->name, u, false));
            return false;
        }
    } catch (const DbError &e) {
        error(sink_, e.message());
        return false;
    }
    return true;
}

bool ReaderTypes::remove(int id) const
{
    QString refusal;
    try {
        Transaction tx(db_);
        const QVariant stored = db_.scalar(QStringLiteral("select 类型名称 from 读者类型 where ID=?"), {id});
        // No value read means the row is gone.
        if (!stored.isValid()) {
            refusal = goneText();
        } else {
            const QString name = stored.toString();
            QVariantList binds{id, name};
            binds << notInUseValues(name);
            // Deletes only if the name is unchanged and nothing names the type; binds id, name and
            // the five in-use values.
            const int deleted = db_.exec(
                QStringLiteral("delete from 读者类型 where ID=? and coalesce(类型名称,'')=? and ") + notInUseCondition(),
                binds);
            if (deleted == 1) {
                tx.commit();
                return true;
            }
            // Nothing deleted: in use names the users; otherwise the row was deleted or renamed
            // meanwhile and is reported as gone.
            const Usage u = usage(name);
            refusal = u.inUse() ? inUseText(name, u, false) : goneText();
        }
    } catch (const DbError &e) {
        error(sink_, e.message());
        return false;
    }
    warn(sink_, refusal);
    return false;
}
