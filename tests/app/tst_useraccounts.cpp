/*
 * Exercises UserAccounts against a fresh Fixture database per test, covering adding users with
 * input checks, stored permission columns, renames, refusing to delete the last user, two
 * workstations saving at once, password changes, and names or passwords full of quotes and SQL
 * words. Each test builds a Fixture, wraps its db() and recording sink in a UserAccounts, then
 * checks the return value, the exact messages and their kind in the sink, and the rows read back
 * with direct SQL. Every test runs once per engine row from initTestCase_data, and init applies
 * SKIP_UNLESS_ENGINE before each one.
 */
#include "AppDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Password.h"
#include "Permissions.h"
#include "TIniIo.h"
#include "CurrentDb.h"
#include "SecondWorkstation.h"
#include "TestDb.h"
#include "UserAccounts.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <optional>

namespace {

// The refusal for a name that already exists, shared by the add, rename, quoting and
// two-workstation checks; it is compared exactly, so any change in wording must be made here too.
const QString kTaken = QStringLiteral("当前输入的用户名已存在，请为用户设置其他用户名！");

// A current database (base tables plus the upgrade) holding 超级用户, and G() on it.
struct Fixture : AppDb {
    // The Fixture starts with one row, 超级用户, so counts are checked against 1 plus the users a test
    // added.
    int userCount() { return db().scalar(QStringLiteral("select count(*) from 用户管理")).toInt(); }
    QString storedPassword(const QString &name)
    {
        // The name is bound as a parameter, so names containing quotes are looked up exactly as
        // typed.
        return db().scalar(QStringLiteral("select 密码 from 用户管理 where 用户名=?"), {name}).toString();
    }
    int idOf(const QString &name)
    {
        // Lets a test see which row holds a name after a rename, compared with the id addUser
        // returned.
        return db().scalar(QStringLiteral("select ID from 用户管理 where 用户名=?"), {name}).toInt();
    }
};

} // namespace

// Each private slot is run by QTest in declaration order; the _data slots feed the matching test
// one row at a time.
class tst_useraccounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void newUserHasEveryPermissionAndAHashedPassword();
    void clearedPermissionsAreStored();
    void addRefusals_data();
    void addRefusals();
    void renameKeepsPasswordAndRefusesTakenName();
    void lastUserCannotBeDeleted();
    void twoWorkstationsAtOnce_data();
    void twoWorkstationsAtOnce();
    void passwordChangeMessages_data();
    void passwordChangeMessages();
    void passwordChangedTwiceInOneRun();
    void passwordChangeWithoutRowFails();
    void quotesAndSqlWordsAreStoredAsTyped();
};

void tst_useraccounts::newUserHasEveryPermissionAndAHashedPassword()
{
    Fixture f;
    UserAccounts accounts(f.db(), f.sink);
    // Password " pw 1 " and confirmation "pw 1" differ only in outer blanks and are accepted; the
    // checks below show the hash is of the untrimmed password.
    const int id = accounts.addUser(QStringLiteral("张三"), QStringLiteral(" pw 1 "), QStringLiteral("pw 1"),
                                    UserAccounts::allPermissions());
    QVERIFY(id > 0);
    // A successful add writes no message at all.
    QVERIFY(f.sink.log.isEmpty());

    QCOMPARE(accounts.permissionsOf(id).size(), 50);
    // Reading back through LoadPermissions must agree with permissionsOf, 50 names in both.
    QCOMPARE(LoadPermissions(f.db(), QStringLiteral("张三")).size(), 50);
    // Every column holds true, the three added by the upgrade included.
    for (const QString &column : {QStringLiteral("用户设置"), QStringLiteral("期刊Marc数据导入"),
                                  QStringLiteral("包租充值"), QStringLiteral("读者包租充值查询")}) {
        // Column names cannot be bound, so each fixed name from the list is spliced into the text
        // with arg.
        const QVariant v = f.db().scalar(QStringLiteral("select %1 from 用户管理 where ID=?").arg(column), {id});
        QVERIFY2(v.toBool(), qPrintable(column));
    }

    // The password is stored as a hash of the text as typed, blanks included.
    const QString stored = f.storedPassword(QStringLiteral("张三"));
    QVERIFY(Password::isHashed(stored));
    QVERIFY(Password::verify(stored, QStringLiteral(" pw 1 ")));
    // The trimmed form must fail, so blanks are not stripped before hashing.
    QVERIFY(!Password::verify(stored, QStringLiteral("pw 1")));

    // users() lists 超级用户 first and the new user last.
    QCOMPARE(accounts.users().size(), 2);
    QCOMPARE(accounts.users().last().name, QStringLiteral("张三"));
}

void tst_useraccounts::clearedPermissionsAreStored()
{
    Fixture f;
    UserAccounts accounts(f.db(), f.sink);
    QSet<QString> granted = UserAccounts::allPermissions();
    granted.remove(QStringLiteral("用户设置"));
    granted.remove(QStringLiteral("包租充值"));
    const int id = accounts.addUser(QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("1"), granted);
    QVERIFY(id > 0);
    // The set written is read back unchanged, two fewer than allPermissions().
    QCOMPARE(accounts.permissionsOf(id), granted);
    QVERIFY(!LoadPermissions(f.db(), QStringLiteral("李四")).contains(QStringLiteral("用户设置")));

    // Editing writes the boxes again; everything cleared is stored false, not null.
    QVERIFY(accounts.updateUser(id, QStringLiteral("李四"), {}));
    QVERIFY(accounts.permissionsOf(id).isEmpty());
    QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 用户管理 where ID=? and 用户设置 is null"), {id}).toInt(), 0);
}

void tst_useraccounts::addRefusals_data()
{
    // Each row is an input addUser must refuse, the exact message it must show, and the field it
    // must name for focus.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    // Field values are kept as int so QFETCH can read them from a plain int column.
    const int name = int(UserAccounts::Field::UserName);
    const int pas = int(UserAccounts::Field::UserPas);
    const int ok = int(UserAccounts::Field::PasOK);
    // A name of blanks only counts as empty.
    QTest::newRow("no name") << "   " << "1" << "1" << "用户名不能为空！" << name;
    // A password of blanks is refused even though the confirmation matches it.
    QTest::newRow("blank password") << "王五" << "   " << "   " << "密码不能为空！" << pas;
    QTest::newRow("no confirmation") << "王五" << "abc" << "" << "请输入确认密码！" << ok;
    QTest::newRow("mismatch") << "王五" << "abc" << "abd" << "密码与密码确认值不一致，请检查输入的密码！" << ok;
    // 超级用户 is already in the Fixture, so the name check is reached only after both passwords pass.
    QTest::newRow("name taken") << "超级用户" << "abc" << "abc" << kTaken << name;
}

void tst_useraccounts::addRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(int, focus);
    Fixture f;
    // Starts at None so a refusal that never sets the field fails the comparison.
    UserAccounts::Field field = UserAccounts::Field::None;
    // A refusal returns 0 and writes the field to focus through the optional pointer.
    QCOMPARE(UserAccounts(f.db(), f.sink).addUser(name, password, confirm, UserAccounts::allPermissions(), &field), 0);
    QCOMPARE(f.sink.texts(), QStringList{message});
    // Every refusal here is shown as a warning.
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("warn"));
    QCOMPARE(int(field), focus);
    // Nothing was inserted.
    QCOMPARE(f.userCount(), 1);
}

void tst_useraccounts::renameKeepsPasswordAndRefusesTakenName()
{
    Fixture f;
    UserAccounts accounts(f.db(), f.sink);
    // Both users start with no permissions.
    const int a = accounts.addUser(QStringLiteral("甲"), QStringLiteral("a"), QStringLiteral("a"), {});
    const int b = accounts.addUser(QStringLiteral("乙"), QStringLiteral("b"), QStringLiteral("b"), {});
    // Kept to show later that a rename leaves the hash as stored.
    const QString hashB = f.storedPassword(QStringLiteral("乙"));

    // Renaming to a name another user holds is refused like adding it; nothing changes.
    UserAccounts::Field field = UserAccounts::Field::None;
    // The refused call passes allPermissions, yet b still has none afterwards, so a refusal writes
    // nothing at all.
    QVERIFY(!accounts.updateUser(b, QStringLiteral("甲"), UserAccounts::allPermissions(), &field));
    QCOMPARE(f.sink.last(), kTaken);
    QCOMPARE(field, UserAccounts::Field::UserName);
    QCOMPARE(f.idOf(QStringLiteral("甲")), a);
    QCOMPARE(f.idOf(QStringLiteral("乙")), b);
    QVERIFY(accounts.permissionsOf(b).isEmpty());

    // Keeping one's own name, or taking a free one, is fine; the password hash stays as stored.
    QVERIFY(accounts.updateUser(b, QStringLiteral("乙"), {QStringLiteral("图书借阅")}));
    QVERIFY(accounts.updateUser(b, QStringLiteral("丙"), {QStringLiteral("图书借阅")}));
    QCOMPARE(f.idOf(QStringLiteral("丙")), b);
    QCOMPARE(f.storedPassword(QStringLiteral("丙")), hashB);
    QCOMPARE(accounts.permissionsOf(b), QSet<QString>{QStringLiteral("图书借阅")});

    // A user deleted meanwhile (another workstation) cannot be saved.
    f.db().exec(QStringLiteral("delete from 用户管理 where ID=?"), {b});
    // Cleared so last() can only be this update's message.
    f.sink.clear();
    QVERIFY(!accounts.updateUser(b, QStringLiteral("丙"), {}));
    QCOMPARE(f.sink.last(), UserAccounts::saveFailedText());
}

void tst_useraccounts::lastUserCannotBeDeleted()
{
    Fixture f;
    UserAccounts accounts(f.db(), f.sink);
    const int other = accounts.addUser(QStringLiteral("甲"), QStringLiteral("a"), QStringLiteral("a"), {});
    // 超级用户 is the row the Fixture made.
    const int super = f.idOf(QStringLiteral("超级用户"));

    // The logged-in operator may be deleted while another user remains.
    G().OperatorName = QStringLiteral("超级用户");
    QVERIFY(accounts.mayDelete(super));
    QVERIFY(accounts.deleteUser(super));
    QCOMPARE(f.userCount(), 1);

    // With one row left, the asking step refuses and shows the warning itself.
    QVERIFY(!accounts.mayDelete(other));
    QCOMPARE(f.sink.last(), QStringLiteral("不能删除最后一个用户！"));
    f.sink.clear();
    // The statement checks again, so a screen that skipped the question cannot empty the table.
    QVERIFY(!accounts.deleteUser(other));
    QCOMPARE(f.sink.last(), QStringLiteral("不能删除最后一个用户！"));
    QCOMPARE(f.userCount(), 1);

    // An empty selection.
    f.sink.clear();
    // Id 0 means nothing is selected.
    QVERIFY(!accounts.mayDelete(0));
    QCOMPARE(f.sink.last(), QStringLiteral("当前数据为空，没有可以删除的对象！"));
}

void tst_useraccounts::twoWorkstationsAtOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("refusal");
    // Each row names the action both workstations take and the message the second must get.
    QTest::newRow("each deletes one of the last two users") << "delete" << QStringLiteral("不能删除最后一个用户！");
    QTest::newRow("both add the same name") << "add" << kTaken;
    QTest::newRow("both rename a user to the same name") << "rename" << kTaken;
}

// Two workstations save at the same moment: the first one's save is still in its transaction
// when the second one's starts. The second waits for it, then sees what it did and refuses.
void tst_useraccounts::twoWorkstationsAtOnce()
{
    QFETCH(QString, action);
    QFETCH(QString, refusal);
    Fixture f;
    UserAccounts here(f.db(), f.sink);
    // Every row needs 李四: it is deleted in one row and renamed in another.
    QVERIFY(here.addUser(QStringLiteral("李四"), QStringLiteral("a"), QStringLiteral("a"), {}) > 0);
    // Only renaming needs a second user to rename; elsewhere zhaoId is not used.
    if (action == "rename") QVERIFY(here.addUser(QStringLiteral("赵六"), QStringLiteral("b"), QStringLiteral("b"), {}) > 0);
    const int superId = f.idOf(QStringLiteral("超级用户"));
    const int liId = f.idOf(QStringLiteral("李四"));
    const int zhaoId = f.idOf(QStringLiteral("赵六"));
    // Count before either workstation acts, for the checks at the end.
    const int users = f.userCount();
    const QString name = QStringLiteral("王五");
    // What each workstation does; true when its save went through.
    auto act = [&](const Database &db, bool first) {
        UserAccounts accounts(db, f.sink);
        if (action == "delete") return accounts.deleteUser(first ? superId : liId);
        if (action == "add") return accounts.addUser(name, QStringLiteral("pw"), QStringLiteral("pw"), {}) > 0;
        return accounts.updateUser(first ? liId : zhaoId, name, {});
    };
    // Cleared so the sink holds only what the two workstations report.
    f.sink.clear();

    // Opened on the first connection before it acts, so its save stays uncommitted until commit();
    // kept in an optional so the guard below can end it early.
    std::optional<Transaction> firstTx(std::in_place, f.db());
    QVERIFY(act(f.db(), true));
    // Runs the second act on its own connection to the test database; the handle reports whether
    // it is still blocked and get() yields its result.
    auto second = atSecondWorkstation(f.current.test(), [&](Database &db) { return act(db, false); });
    auto endFirst = qScopeGuard([&] { firstTx.reset(); });   // a failed check must not leave the second waiting
    // If the second had already finished, the two saves never overlapped and the row proves
    // nothing.
    QVERIFY2(second->stillWaiting(), "the second workstation did not wait for the first one's save");
    firstTx->commit();
    // After the commit the second sees the first's change and refuses.
    QVERIFY(!second->get());
    // The first save showed nothing, so the refusal is the only message.
    QCOMPARE(f.sink.texts(), QStringList{refusal});

    if (action == "delete") {
        QCOMPARE(f.userCount(), 1);
        // The first deleted 超级用户; 李四 survives because the second was refused.
        QCOMPARE(f.idOf(QStringLiteral("李四")), liId);
    } else {
        QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 用户管理 where 用户名=?"), {name}).toInt(), 1);
        // Adding grows the table by one; renaming leaves the count alone, with 王五 on 李四's row and
        // 赵六 untouched.
        QCOMPARE(f.userCount(), action == "add" ? users + 1 : users);
        if (action == "rename") {
            QCOMPARE(f.idOf(name), liId);
            QCOMPARE(f.idOf(QStringLiteral("赵六")), zhaoId);
        }
    }
}

void tst_useraccounts::passwordChangeMessages_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("closes");
    // A blank-only old password counts as missing and is only a warning.
    QTest::newRow("no old") << " " << "n" << "n" << "请输入原有密码！" << "warn" << false;
    QTest::newRow("wrong old") << "62939" << "n" << "n" << "原有密码输入不正确，请检查密码输入是否有误！" << "error" << false;
    // The old password must match exactly: a trailing blank makes it wrong, shown as an error.
    QTest::newRow("old with a blank") << "62938 " << "n" << "n" << "原有密码输入不正确，请检查密码输入是否有误！" << "error" << false;
    QTest::newRow("no new") << "62938" << "  " << "n" << "请输入新密码！" << "warn" << false;
    QTest::newRow("no repeat") << "62938" << "n" << "" << "请输入确认密码！" << "warn" << false;
    // "n " against "n" is refused here, while addUser accepted " pw 1 " against "pw 1".
    QTest::newRow("repeat differs") << "62938" << "n" << "n " << "当前输入新密码与确认密码不一致，请检查输入是否有误！" << "warn" << false;
    // Only success closes, with kind "infor".
    QTest::newRow("success") << "62938" << "n" << "n" << "密码修改成功！请牢记您的新密码！" << "infor" << true;
}

void tst_useraccounts::passwordChangeMessages()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(QString, kind);
    QFETCH(bool, closes);
    Fixture f;
    G().OperatorName = QStringLiteral("超级用户");
    // Set to the password the Fixture's 超级用户 row was made with.
    G().OperatorPassword = QStringLiteral("62938");
    const QString before = f.storedPassword(G().OperatorName);

    // Returns whether the dialog closes, which here is only on success.
    QCOMPARE(UserAccounts(f.db(), f.sink).changePassword(G(), oldPassword, newPassword, repeat), closes);
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.sink.log.first().kind, kind);
    const QString after = f.storedPassword(G().OperatorName);
    // Success updates both the stored hash and G().OperatorPassword; every refusal leaves both as
    // they were.
    if (closes) {
        QVERIFY(Password::verify(after, newPassword));
        QCOMPARE(G().OperatorPassword, newPassword);
    } else {
        QCOMPARE(after, before);
        QCOMPARE(G().OperatorPassword, QStringLiteral("62938"));
    }
}

void tst_useraccounts::passwordChangedTwiceInOneRun()
{
    Fixture f;
    G().OperatorName = QStringLiteral("超级用户");
    G().OperatorPassword = QStringLiteral("62938");
    UserAccounts accounts(f.db(), f.sink);
    QVERIFY(accounts.changePassword(G(), QStringLiteral("62938"), QStringLiteral("第一次"), QStringLiteral("第一次")));
    // The second change takes the password set by the first as the old one.
    QVERIFY(accounts.changePassword(G(), QStringLiteral("第一次"), QStringLiteral("第二次"), QStringLiteral("第二次")));
    // Two identical success messages, one per change.
    QCOMPARE(f.sink.texts(), QStringList(2, QStringLiteral("密码修改成功！请牢记您的新密码！")));
    const QString stored = f.storedPassword(QStringLiteral("超级用户"));
    QVERIFY(Password::verify(stored, QStringLiteral("第二次")));
    QVERIFY(!Password::verify(stored, QStringLiteral("62938")));
}

void tst_useraccounts::passwordChangeWithoutRowFails()
{
    Fixture f;
    // The operator's row was deleted at another workstation.
    G().OperatorName = QStringLiteral("已删除的用户");
    G().OperatorPassword = QStringLiteral("x");
    // Returns true, so the dialog closes, even though no row was updated.
    QVERIFY(UserAccounts(f.db(), f.sink).changePassword(G(), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y")));
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("密码修改失败了！")});
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("error"));
    // The in-memory password is kept because nothing was stored.
    QCOMPARE(G().OperatorPassword, QStringLiteral("x"));
    // The update matched no other row.
    QVERIFY(Password::verify(f.storedPassword(QStringLiteral("超级用户")), QStringLiteral("62938")));
}

void tst_useraccounts::quotesAndSqlWordsAreStoredAsTyped()
{
    Fixture f;
    UserAccounts accounts(f.db(), f.sink);
    // Each string holds quotes, SQL keywords or a comment marker; all must be stored and matched
    // verbatim.
    const QString injected = QStringLiteral("' or '1'='1");
    const QString quoted = QStringLiteral("O'Brien; drop table 用户管理 --");
    const QString password = QStringLiteral("p'w\" or 1=1 --");
    const int a = accounts.addUser(injected, password, password, {QStringLiteral("数据备份")});
    QVERIFY(a > 0);
    QCOMPARE(f.idOf(injected), a);
    QVERIFY(Password::verify(f.storedPassword(injected), password));
    QCOMPARE(LoadPermissions(f.db(), injected), QSet<QString>{QStringLiteral("数据备份")});
    // The same name again is recognised as taken, not matched as a pattern or split.
    QCOMPARE(accounts.addUser(injected, password, password, {}), 0);
    QCOMPARE(f.sink.last(), kTaken);

    QVERIFY(accounts.updateUser(a, quoted, {}));
    QCOMPARE(f.idOf(quoted), a);
    // Still two rows: the rename touched only row a, and the table was not dropped.
    QCOMPARE(f.userCount(), 2);

    G().OperatorName = quoted;
    G().OperatorPassword = password;
    QVERIFY(accounts.changePassword(G(), password, QStringLiteral("新'密码"), QStringLiteral("新'密码")));
    QVERIFY(Password::verify(f.storedPassword(quoted), QStringLiteral("新'密码")));
    // Changing the quoted operator's password leaves 超级用户's hash untouched.
    QVERIFY(Password::verify(f.storedPassword(QStringLiteral("超级用户")), QStringLiteral("62938")));
}

QTEST_MAIN(tst_useraccounts)
#include "tst_useraccounts.moc"
