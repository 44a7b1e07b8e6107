/*
 * Applies the user-screen rules to the 用户管理 table: listing users, reading and writing the
 * permission flag columns, adding, renaming and deleting users, and changing the operator's
 * password. Each write validates its input first, reports any refusal through the sink and records
 * the field to focus, then runs one statement. Adding, renaming and deleting open a Transaction,
 * hold off the table's other writers with serialiseWriters, and repeat their check inside the
 * statement itself. Permission columns and their values are both built in PermissionFunctions()
 * order, so they line up one to one.
 */
#include "UserAccounts.h"
#include "SqlBool.h"

#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Password.h"
#include "Permissions.h"

#include <QSqlRecord>

namespace {

// Shared by the early check and the in-statement check of add and update, so a lost race reports
// the same text as an ordinary clash.
const QString kNameTaken = QStringLiteral("当前输入的用户名已存在，请为用户设置其他用户名！");

void warn(MessageSink &sink, const QString &text) { sink.notify(text, MsgKind::Warn); }
void error(MessageSink &sink, const QString &text) { sink.notify(text, MsgKind::Error); }

// The focus pointer may be null. Each public check resets it to None first, so a successful call
// leaves None.
void setFocus(UserAccounts::Field *focus, UserAccounts::Field f)
{
    if (focus) *focus = f;
}

// A stored flag as either engine returns it: PostgreSQL a boolean, SQLite an integer. Null and
// anything unreadable count as false.
bool flag(const QVariant &v) { return toQBool(v); }

// "col1=?,col2=?,..." and the bound values of the permissions, in the order of the table.
QStringList permissionColumns()
{
    QStringList columns;
    for (const PermissionFunction &f : PermissionFunctions()) columns << f.column;
    return columns;
}

QVariantList permissionValues(const QSet<QString> &granted)
{
    QVariantList values;
    // One bool per permission column, true when the column name is in granted. Names in granted
    // that are not permission columns are ignored.
    for (const PermissionFunction &f : PermissionFunctions()) values << QVariant(granted.contains(f.column));
    return values;
}

} // namespace

QString UserAccounts::saveFailedText()
{
    return QStringLiteral("数据保存失败！可能由于数据库文件是否被第三方软件独占打开或者数据库文件已经损坏！");
}

QSet<QString> UserAccounts::allPermissions()
{
    QSet<QString> all;
    for (const PermissionFunction &f : PermissionFunctions()) all.insert(f.column);
    return all;
}

QList<UserEntry> UserAccounts::users() const
{
    QList<UserEntry> list;
    // Sorted by ID, so the list comes back in the order users were added.
    QSqlQuery q = db_.run(QStringLiteral("select ID, 用户名 from 用户管理 order by ID"));
    while (q.next()) list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

QSet<QString> UserAccounts::permissionsOf(int id) const
{
    QSet<QString> granted;
    QSqlQuery q = db_.run(QStringLiteral("select * from 用户管理 where ID=?"), {id});
    // An unknown ID gives an empty set, the same as a user granted nothing.
    if (!q.next()) return granted;
    const QSqlRecord rec = q.record();
    for (const PermissionFunction &f : PermissionFunctions()) {
        // A permission column missing from the table gives index -1 and counts as not granted, not
        // as an error.
        const int i = rec.indexOf(f.column);
        if (i >= 0 && flag(q.value(i))) granted.insert(f.column);
    }
    return granted;
}

bool UserAccounts::nameTaken(const QString &name, int exceptId) const
{
    // exceptId leaves the user's own row out when renaming; addUser passes 0, which leaves out no
    // row as long as no row has ID 0.
    return db_.exists(QStringLiteral("select 1 from 用户管理 where 用户名=? and ID<>?"), {name, exceptId});
}

int UserAccounts::addUser(const QString &name, const QString &password, const QString &confirm,
                          const QSet<QString> &granted, Field *focus) const
{
    setFocus(focus, Field::None);
    // The name is only tested trimmed and is stored as typed. " bob" passes and is kept with its
    // space, and nameTaken treats it as a different name from "bob".
    if (name.trimmed().isEmpty()) {
        warn(sink_, QStringLiteral("用户名不能为空！"));
        setFocus(focus, Field::UserName);
        return 0;
    }
    if (password.trimmed().isEmpty()) {
        warn(sink_, QStringLiteral("密码不能为空！"));
        setFocus(focus, Field::UserPas);
        return 0;
    }
    if (confirm.trimmed().isEmpty()) {
        warn(sink_, QStringLiteral("请输入确认密码！"));
        setFocus(focus, Field::PasOK);
        return 0;
    }
    if (confirm.trimmed() != password.trimmed()) {
        warn(sink_, QStringLiteral("密码与密码确认值不一致，请检查输入的密码！"));
        setFocus(focus, Field::PasOK);
        return 0;
    }
    try {
        // This early check gives the usual message before any statement is built; the insert's own
        // not-exists test covers a name taken in between.
        if (nameTaken(name, 0)) {
            warn(sink_, kNameTaken);
            setFocus(focus, Field::UserName);
            return 0;
        }
        // The name test is repeated inside the insert, with the other writers of the table held
        // off until commit, so two workstations adding the same name at once cannot both succeed.
        const QStringList columns = permissionColumns();
        // Values selected rather than inserted carry no column type on PostgreSQL: the flags are
        // cast to boolean, the texts go to text columns as they are.
        QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
        // Two plain marks for name and hash, then one cast per permission column. With 3
        // permission columns the select list is ?,?,cast(? as boolean)×3, five placeholders in
        // all.
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("cast(? as boolean)");
        QVariantList binds{name, Password::hash(password)};
        // Binding order must match the placeholders: name, hash, one flag per column in table
        // order, then the name again for the not-exists subquery.
        binds << permissionValues(granted) << name;
        int id = 0;
        {
            Transaction tx(db_);
            // Called inside the open transaction, so the other writers stay held off until commit
            // or the end of this block.
            db_.serialiseWriters(QStringLiteral("用户管理"));
            const int added = db_.exec(QStringLiteral("insert into 用户管理 (用户名,密码,%1) select %2 "
                                                      "where not exists (select 1 from 用户管理 where 用户名=?)")
                                           .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                       binds);
            // 0 rows means the not-exists test found the name, so another writer got there first.
            // The transaction is then left uncommitted and id stays 0.
            if (added == 1) {
                // Read back before commit, while other writers still wait, so the row found is the
                // one just inserted.
                id = db_.scalar(QStringLiteral("select max(ID) from 用户管理 where 用户名=?"), {name}).toInt();
                tx.commit();
            }
        }
        if (id == 0) {
            warn(sink_, kNameTaken);
            setFocus(focus, Field::UserName);
        }
        return id;
    } catch (const DbError &) {
        error(sink_, saveFailedText());
        return 0;
    }
}

bool UserAccounts::updateUser(int id, const QString &name, const QSet<QString> &granted, Field *focus) const
{
    setFocus(focus, Field::None);
    if (name.trimmed().isEmpty()) {
        warn(sink_, QStringLiteral("用户名不能为空！"));
        setFocus(focus, Field::UserName);
        return false;
    }
    try {
        if (nameTaken(name, id)) {
            warn(sink_, kNameTaken);
            setFocus(focus, Field::UserName);
            return false;
        }
        QStringList sets;
        for (const QString &c : permissionColumns()) sets << c + QStringLiteral("=?");
        QVariantList binds{name};
        // For ID 7 renamed to "ann": ann, the flags, 7 for the WHERE, then ann and 7 for the
        // subquery that excludes the row itself.
        binds << permissionValues(granted) << id << name << id;
        // The password column is not touched: it changes only through the password screen.
        Transaction tx(db_);
        db_.serialiseWriters(QStringLiteral("用户管理"));
        const int changed = db_.exec(QStringLiteral("update 用户管理 set 用户名=?,%1 where ID=? and not exists "
                                                    "(select 1 from 用户管理 u where u.用户名=? and u.ID<>?)")
                                         .arg(sets.join(QLatin1Char(','))),
                                     binds);
        if (changed == 1) {
            tx.commit();
            return true;
        }
        // 0 rows changed has two causes: the name belongs to another row, or the ID is gone. This
        // check tells them apart while writers are still held off; the commit after it writes
        // nothing.
        const bool taken = nameTaken(name, id);
        tx.commit();
        if (taken) {
            warn(sink_, kNameTaken);
            setFocus(focus, Field::UserName);
            return false;
        }
        // The row is gone (deleted at another workstation).
        error(sink_, saveFailedText());
        return false;
    } catch (const DbError &) {
        error(sink_, saveFailedText());
        return false;
    }
}

bool UserAccounts::mayDelete(int id) const
{
    // An ID of 0 or less means nothing is selected. This is reported as information, not as a
    // warning.
    if (id <= 0) {
        sink_.notify(QStringLiteral("当前数据为空，没有可以删除的对象！"), MsgKind::Infor);
        return false;
    }
    // This early count runs without a transaction and without catching DbError; deleteUser repeats
    // it inside its statement.
    if (db_.scalar(QStringLiteral("select count(*) from 用户管理")).toInt() <= 1) {
        warn(sink_, QStringLiteral("不能删除最后一个用户！"));
        return false;
    }
    return true;
}

bool UserAccounts::deleteUser(int id) const
{
    try {
        // The count is part of the statement, and the other writers of the table wait until
        // commit: two workstations deleting the last two users at once cannot leave it empty.
        Transaction tx(db_);
        db_.serialiseWriters(QStringLiteral("用户管理"));
        const int deleted = db_.exec(QStringLiteral("delete from 用户管理 where ID=? and "
                                                    "(select count(*) from 用户管理) > 1"),
                                     {id});
        // Counted before commit, while other writers wait, and only when the delete did nothing.
        // When the count is still above 1, the ID did not exist: false is returned with no
        // message.
        const bool last = deleted != 1 && db_.scalar(QStringLiteral("select count(*) from 用户管理")).toInt() <= 1;
        tx.commit();
        if (deleted == 1) return true;
        if (last) warn(sink_, QStringLiteral("不能删除最后一个用户！"));
        return false;
    } catch (const DbError &e) {
        // Unlike add and update, the database's own message is shown rather than saveFailedText.
        error(sink_, e.message());
        return false;
    }
}

bool UserAccounts::changePassword(Globals &g, const QString &oldPassword, const QString &newPassword,
                                  const QString &repeat, Field *focus) const
{
    setFocus(focus, Field::None);
    if (oldPassword.trimmed().isEmpty()) {
        warn(sink_, QStringLiteral("请输入原有密码！"));
        setFocus(focus, Field::OldPassword);
        return false;
    }
    // Exact, untrimmed comparison with the password held in Globals. A mismatch is reported as an
    // error, not a warning.
    if (oldPassword != g.OperatorPassword) {
        error(sink_, QStringLiteral("原有密码输入不正确，请检查密码输入是否有误！"));
        setFocus(focus, Field::OldPassword);
        return false;
    }
    if (newPassword.trimmed().isEmpty()) {
        warn(sink_, QStringLiteral("请输入新密码！"));
        setFocus(focus, Field::NewPassword);
        return false;
    }
    if (repeat.trimmed().isEmpty()) {
        warn(sink_, QStringLiteral("请输入确认密码！"));
        setFocus(focus, Field::RepeatPassword);
        return false;
    }
    // Compared exactly here, unlike addUser, which compares trimmed.
    if (newPassword != repeat) {
        warn(sink_, QStringLiteral("当前输入新密码与确认密码不一致，请检查输入是否有误！"));
        setFocus(focus, Field::RepeatPassword);
        return false;
    }
    int changed = 0;
    try {
        // The row is matched by the operator's name, not by ID, and no transaction or writer lock
        // is used.
        changed = db_.exec(QStringLiteral("update 用户管理 set 密码=? where 用户名=?"),
                           {Password::hash(newPassword), g.OperatorName});
    } catch (const DbError &) {
        changed = 0;
    }
    // No row changed means the operator's row is gone or was renamed: nothing was stored.
    if (changed < 1) {
        error(sink_, QStringLiteral("密码修改失败了！"));
        // true even on failure, so the screen closes; g.OperatorPassword keeps the old value.
        return true;
    }
    // A later change in the same session is then checked against the new password.
    g.OperatorPassword = newPassword;
    sink_.notify(QStringLiteral("密码修改成功！请牢记您的新密码！"), MsgKind::Infor);
    return true;
}
