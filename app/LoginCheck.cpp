#include "LoginCheck.h"

#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Password.h"

LoginCheck::Outcome LoginCheck::login(const QString &userName, const QString &password)
{
    MessageSink &sink = sink_;
    if (userName.trimmed().isEmpty()) {
        sink.notify(QStringLiteral("请输入或者从列表中选择用户名！"), MsgKind::Warn);
        return Outcome::NoName;
    }
    if (password.trimmed().isEmpty()) {
        sink.notify(QStringLiteral("请输入密码！"), MsgKind::Warn);
        return Outcome::NoPassword;
    }

    QSqlQuery q = db_.run(QStringLiteral("select 用户名, 密码 from 用户管理 where 用户名=?"), {userName});
    if (!q.next()) {
        sink.notify(QStringLiteral("当前输入的用户名不存在，请检查输入是否正确！"), MsgKind::Error);
        return Outcome::UnknownUser;
    }
    const QString name = q.value(0).toString();
    const QString stored = q.value(1).toString();
    q.finish();

    bool storedPlain = false;
    if (!Password::verify(stored, password, &storedPlain)) {
        sink.notify(QStringLiteral("当前输入的密码有误，请检查输入是否正确！"), MsgKind::Error);
        return Outcome::WrongPassword;
    }
    // A password kept as typed is replaced by its hash now that it has been proven. The old
    // value is part of the condition, so a change made meanwhile elsewhere is not overwritten.
    if (storedPlain)
        db_.exec(QStringLiteral("update 用户管理 set 密码=? where 用户名=? and 密码=?"),
                 {Password::hash(password), name, stored});

    g_.OperatorName = name;
    g_.OperatorPassword = password;
    return Outcome::Ok;
}
