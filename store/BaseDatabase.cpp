/*
 * Creates the program's base schema. createBaseTables makes the missing base tables listed by
 * ColumnTypes, then their indexes, and seeds the user and class tables, all in one transaction.
 * createSqliteFile builds that schema in a temporary file beside the target. It switches the file
 * to a plain rollback journal, closes it and renames it into place. The temporary file and its
 * side files are removed on any failure.
 */
#include "BaseDatabase.h"
#include "ColumnTypes.h"
#include "Database.h"
#include "Password.h"
#include "SchemaEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

namespace {

// The 22 top classes of the Chinese Library Classification.
const char *const kTopClasses[][2] = {
    {"A", "马克思主义、列宁主义、毛泽东思想、邓小平理论"}, {"B", "哲学、宗教"}, {"C", "社会科学总论"},
    {"D", "政治、法律"}, {"E", "军事"}, {"F", "经济"}, {"G", "文化、科学、教育、体育"}, {"H", "语言、文字"},
    {"I", "文学"}, {"J", "艺术"}, {"K", "历史、地理"}, {"N", "自然科学总论"}, {"O", "数理科学和化学"},
    {"P", "天文学、地球科学"}, {"Q", "生物科学"}, {"R", "医药、卫生"}, {"S", "农业科学"}, {"T", "工业技术"},
    {"U", "交通运输"}, {"V", "航空、航天"}, {"X", "环境科学、安全科学"}, {"Z", "综合性图书"},
};

// Indexes on the columns the desks and lists look rows up by, so that a library of a million
// copies answers at once. Created together with their table.
const char *const kIndexes[][2] = {
    {"图书资料", "图书编号"}, {"图书资料", "状态"}, {"图书资料", "标准ISBN"}, {"图书资料", "分类号"},
    {"期刊资料", "期刊编号"}, {"期刊资料", "状态"}, {"期刊资料", "标准ISBN"}, {"期刊资料", "分类号"},
    {"读者资料", "编号"}, {"读者资料", "状态"}, {"读者资料", "类型"},
    {"图书借阅信息", "读者编号"}, {"图书借阅信息", "状态"}, {"图书借阅信息", "图书编号"},
    {"期刊借阅信息", "读者编号"}, {"期刊借阅信息", "状态"}, {"期刊借阅信息", "期刊编号"},
    {"图书续借记录", "读者编号"}, {"期刊续借记录", "读者编号"},
    {"书籍类别", "父类"},
};

// Builds the spec SchemaEditor turns into CREATE TABLE, skipping upgrade columns. For example, ID
// and 状态 give "ID*int identity(1,1)|状态*nvarchar(50)".
QString baseSpec(const TableDef &t)
{
    QStringList items;
    for (const ColumnDef &c : t.columns)
        if (!c.upgrade) items << c.name + '*' + c.ddl;
    return items.join('|');
}

// Gives the built-in user every base permission. Each column gets the dialect's true value, and
// the password is stored as a hash.
void addSuperUser(const Database &db)
{
    const QStringList perms = ColumnTypes::basePermissionColumns();
    QStringList values;
    // One placeholder-free value per permission column, in the same order as the column list.
    for (int i = 0; i < perms.size(); ++i) values << db.dialect().trueValue();
    db.exec(QStringLiteral("insert into 用户管理 (用户名,密码,%1) values (?,?,%2)")
                .arg(perms.join(','), values.join(',')),
            {QStringLiteral("超级用户"), Password::hash(QStringLiteral("62938"))});
}

void addTopClasses(const Database &db)
{
    for (const auto &c : kTopClasses)
        db.exec(QStringLiteral("insert into 书籍类别 (分类号,分类名,父类) values (?,?,0)"),
                {QString::fromUtf8(c[0]), QString::fromUtf8(c[1])});
}

}

namespace BaseDatabase {

void createBaseTables(const Database &db)
{
    // If any statement throws, commit is never reached, so a partial schema is not kept.
    Transaction tx(db);
    const QStringList existing = db.tables();
    QStringList created;
    for (const TableDef &t : ColumnTypes::tables()) {
        // A table already present under any letter case is skipped, and tables outside the base
        // layout are left for the upgrade.
        if (!t.base || existing.contains(t.name, Qt::CaseInsensitive)) continue;
        db.exec(SchemaEditor::createTableSql(db, t.name, baseSpec(t)));
        created << t.name;
    }
    for (const auto &ix : kIndexes) {
        const QString table = QString::fromUtf8(ix[0]);
        const QString column = QString::fromUtf8(ix[1]);
        // Indexes are made only on tables created in this call, so an existing table never gets a
        // duplicate index.
        if (!created.contains(table)) continue;
        db.exec(QStringLiteral("create index ix_%1_%2 on %1 (%2)").arg(table, column));
    }
    // Seeding depends on creation, so running this twice does not add a second user or second set
    // of classes.
    if (created.contains(QStringLiteral("用户管理"))) addSuperUser(db);
    if (created.contains(QStringLiteral("书籍类别"))) addTopClasses(db);
    tx.commit();
}

// Any failure leaves nothing at path. The file only appears there, through rename, once it is
// complete and closed.
bool createSqliteFile(const QString &path, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error) *error = message;
        return false;
    };
    const QFileInfo target(path);
    if (target.exists())
        return fail(QStringLiteral("数据库文件已存在：%1").arg(QDir::toNativeSeparators(path)));
    // The temporary name sits in the target's directory and adds a random 8-character suffix, so
    // the rename stays within one directory.
    const QString temp = target.absolutePath() + QStringLiteral("/.%1.%2.tmp")
        .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8));
    {
        // Creating the empty file first reports an unwritable directory with the file system's own
        // message.
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("无法创建数据库文件：%1（%2）").arg(QDir::toNativeSeparators(path), f.errorString()));
    }
    // Also removes the WAL and shared-memory files SQLite may have left beside the temporary file.
    auto removeTemp = [&temp] {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-wal"));
        QFile::remove(temp + QStringLiteral("-shm"));
    };
    QString message;
    {
        // A unique connection name, so this connection does not collide with the program's open
        // database.
        Database db(QStringLiteral("base-") + QUuid::createUuid().toString(QUuid::Id128));
        DbConfig c;
        c.kind = TDBObject::pSQLite;
        c.sqlitePath = temp;
        if (!db.open(c)) {
            message = db.lastError();
        } else {
            try {
                createBaseTables(db);
                // Leave one self-contained file behind: no write-ahead log beside it.
                db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
            } catch (const DbError &e) {
                message = e.message();
            }
            db.close();
        }
    }
    // The database object is closed and destroyed by now, so the temporary files can be removed.
    if (!message.isEmpty()) {
        removeTemp();
        return fail(QStringLiteral("无法创建数据库文件：%1（%2）").arg(QDir::toNativeSeparators(path), message));
    }
    // QFile::rename does not overwrite, so a file that appeared at path since the check is kept
    // and this call fails.
    if (!QFile::rename(temp, path)) {
        removeTemp();
        return fail(QStringLiteral("无法创建数据库文件：%1").arg(QDir::toNativeSeparators(path)));
    }
    return true;
}

}
