#pragma once
#include <QList>
#include <QSet>
#include <QString>

class Database;
class MessageSink;
struct Globals;

// One row of 用户管理 as the user screen lists it.
struct UserEntry {
    int id = 0;
    QString name;
};

// The rules of the user screen and of the password change. Every message goes through the
// sink given; a refusal names the field the screen should focus. Passwords are stored
// as salted hashes (Password::hash); permissions are the 50 columns of Permissions.h, written
// explicitly on every save.
class UserAccounts {
public:
    // The field a refused save or password change wants focused.
    enum class Field { None, UserName, UserPas, PasOK, OldPassword, NewPassword, RepeatPassword };

    UserAccounts(const Database &db, MessageSink &sink) : db_(db), sink_(sink) {}

    // Every user, in the order they were added. Throws DbError.
    QList<UserEntry> users() const;
    // The permission columns that are true in the row of that ID (empty when there is none).
    QSet<QString> permissionsOf(int id) const;
    // Every permission column: what a new user starts with.
    static QSet<QString> allPermissions();

    // 保存数据 for a new user: name and password required, the confirmation must match (both
    // compared trimmed), the name must be free. The password is stored hashed, as typed.
    // Returns the new row's ID, 0 when refused or failed (the message was shown).
    int addUser(const QString &name, const QString &password, const QString &confirm,
                const QSet<QString> &granted, Field *focus = nullptr) const;
    // 保存数据 for an existing user: the name is required and may not be another user's; the
    // password is left as stored. False when refused or failed (the message was shown).
    bool updateUser(int id, const QString &name, const QSet<QString> &granted, Field *focus = nullptr) const;

    // Whether 删除选中 may go on to its question: refuses an empty list and the last user.
    bool mayDelete(int id) const;
    // Deletes the user unless it is the last one (checked again in the statement). False with
    // "不能删除最后一个用户！" when it was the last, or a database error shown.
    bool deleteUser(int id) const;

    // 确定修改 of the password screen for the operator in g: the old password must be the one
    // given at login (exact), the new one given and repeated exactly. On success the stored hash
    // and g.OperatorPassword change. Returns true when the screen should close (the update ran,
    // successfully or not); false when a check refused and the screen stays open.
    bool changePassword(Globals &g, const QString &oldPassword, const QString &newPassword,
                        const QString &repeat, Field *focus = nullptr) const;

    // The text of the save failure.
    static QString saveFailedText();

private:
    bool nameTaken(const QString &name, int exceptId) const;
    const Database &db_;
    MessageSink &sink_;
};
