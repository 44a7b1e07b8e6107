#include "SchemaUpgrade.h"
#include "Database.h"
#include "Isbn.h"
#include "SchemaEditor.h"
#include "SchemaDefinition.h"
#include "SearchIndex.h"
#include "TIniIo.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace {

using Progress = std::function<void(int, int)>;
using IdValue = QPair<qint64, QString>;

constexpr int kPage = 5000;    // rows read per page of a back-fill
constexpr int kChunk = 500;    // rows written per update statement

// Adds the missing columns of definition; returns how many ALTER statements that took.
int addColumns(const Database &db, const QString &table, const QString &definition)
{
    const QStringList existing = db.columns(table);
    int missing = 0;
    for (const SchemaColumn &c : SchemaDefinition::parse(definition))
        if (!existing.contains(c.name, Qt::CaseInsensitive)) ++missing;
    if (missing > 0) SchemaEditor::addMissingColumns(db, table, definition);
    return missing;
}

int createTable(const Database &db, const QString &table, const QString &definition)
{
    return SchemaEditor::createTableIfMissing(db, table, definition) ? 1 : 0;
}

// Writes each row's new ISBN, many rows per statement, all values bound.
void writeIsbns(const Database &db, const QList<IdValue> &rows)
{
    for (qsizetype from = 0; from < rows.size(); from += kChunk) {
        const qsizetype n = qMin<qsizetype>(kChunk, rows.size() - from);
        QString cases, ids;
        QVariantList caseBinds, idBinds;
        for (qsizetype i = from; i < from + n; ++i) {
            cases += QStringLiteral(" when ? then ?");
            // An empty value is written as empty text, not NULL, so the row is not visited again.
            caseBinds << rows[i].first << (rows[i].second.isNull() ? QStringLiteral("") : rows[i].second);
            ids += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            idBinds << rows[i].first;
        }
        db.exec(QStringLiteral("update 图书资料 set ISBN=case ID%1 end where ID in (%2)").arg(cases, ids),
                caseBinds + idBinds);
    }
}

// Walks 图书资料 by ID in pages (rows matching where), hands each row's ID and 标准ISBN to
// visit, and writes the ISBNs it returns. One transaction for the whole walk.
template <typename Visit>
void walkBooks(const Database &db, const QString &where, Visit visit, const Progress &progress)
{
    Transaction tx(db);
    const int total = progress ? db.scalar(QStringLiteral("select count(*) from 图书资料 where ") + where).toInt() : 0;
    if (progress) progress(0, total);
    int done = 0;
    qint64 last = -1;
    for (;;) {
        QList<QPair<qint64, QString>> page;
        QSqlQuery q = db.run(QStringLiteral("select ID,标准ISBN from 图书资料 where (%1) and ID>? order by ID limit %2")
                                 .arg(where).arg(kPage),
                             {last});
        while (q.next()) page.append({q.value(0).toLongLong(), q.value(1).toString()});
        q.finish();
        if (page.isEmpty()) break;
        QList<IdValue> updates;
        for (const auto &row : page) {
            QString value;
            if (visit(row.second, &value)) updates.append({row.first, value});
        }
        writeIsbns(db, updates);
        last = page.last().first;
        done += int(page.size());
        if (progress) progress(qMin(done, total), total);
    }
    tx.commit();
}

// SysParameter holds one row, the one of the lowest ID that the parameter screens write; rows
// two workstations once added beside it are never read and go.
void keepOneParameterRow(const Database &db)
{
    db.exec(QStringLiteral("delete from SysParameter where ID > (select min(ID) from SysParameter)"));
}

// 包租充值 was laid out with 20 characters for the reader's name, his type and the operator,
// which the recharge desk copies from columns 50 wide. PostgreSQL refuses a longer value where
// SQLite keeps it, so on PostgreSQL these columns are widened to 50 while they are narrower
// (SQLite does not enforce the width). Returns how many columns were altered.
int widenPackageNameColumns(const Database &db)
{
    if (!db.dialect().isPostgres()) return 0;
    int altered = 0;
    for (const char *name : {"姓名", "读者类型", "操作员"}) {
        const QString column = QString::fromUtf8(name);
        const QVariant width = db.scalar(QStringLiteral("select character_maximum_length from information_schema.columns "
                                                        "where table_schema=current_schema() and table_name=? and column_name=?"),
                                         {QStringLiteral("包租充值"), column});
        if (width.isNull() || width.toInt() >= 50) continue;
        db.exec(QStringLiteral("alter table 包租充值 alter column %1 type varchar(50)").arg(column));
        ++altered;
    }
    return altered;
}

// A unique index ux_<table>_<column> (a copy number, a user name), so that two workstations can
// never both store one value. Created only when missing and only while the stored values hold no
// duplicate (such a database keeps the checks the screens make inside their save).
int createUniqueIndex(const Database &db, const QString &table, const QString &column)
{
    const QString name = QStringLiteral("ux_%1_%2").arg(table, column);
    const bool exists = db.kind() == TDBObject::pPostgres
        ? db.exists(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=?"), {name.toLower()})
        : db.exists(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {name});
    if (exists) return 0;
    if (db.exists(QStringLiteral("select 1 from %1 where %2 is not null group by %2 having count(*)>1 limit 1")
                      .arg(table, column)))
        return 0;
    db.exec(QStringLiteral("create unique index %1 on %2 (%3)").arg(name, table, column));
    return 1;
}

// An index over several columns under its own name, created only when missing.
int createIndex(const Database &db, const QString &name, const QString &table, const QString &columns)
{
    const bool exists = db.kind() == TDBObject::pPostgres
        ? db.exists(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=?"), {name.toLower()})
        : db.exists(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {name});
    if (exists) return 0;
    db.exec(QStringLiteral("create index %1 on %2 (%3)").arg(name, table, columns));
    return 1;
}

}

int UpgradeSchema(const Database &db, TIniIo &ini, const Progress &progress)
{
    AdvisoryLock lock(db, AdvisoryLock::SchemaKey);
    const QString F = db.dialect().falseValue();
    const QString T = db.dialect().trueValue();
    int ddl = 0;

    // 1-2. The top-level classes, for the class statistics; copied while the table is empty.
    ddl += createTable(db, "ZTR_FLAG", "id*int identity(1,1)|mark*nvarchar(50) NULL|name*nvarchar(225) NULL|");
    if (!db.exists(QStringLiteral("select 1 from ZTR_FLAG limit 1")))
        db.exec(QStringLiteral("insert into ZTR_FLAG (mark,name) select 分类号,分类名 from 书籍类别 where 父类=0"));

    // 3-5. Batch and normalised ISBN of the copies; fill the ISBN of rows that have none.
    ddl += addColumns(db, "图书资料", "批次*nvarchar(50) NULL");
    ddl += addColumns(db, "图书资料", "ISBN*nvarchar(50) NULL");
    walkBooks(db, QStringLiteral("ISBN is NULL"), [](const QString &std, QString *value) {
        *value = ToIsbn13(std);
        return true;
    }, {});

    // 6-7. ISSN without hyphens for the periodicals (their ISSN is kept in 标准ISBN).
    ddl += addColumns(db, "期刊资料", "ISSN*nvarchar(50) NULL");
    {
        Transaction tx(db);
        db.exec(QStringLiteral("update 期刊资料 set ISSN=coalesce(replace(标准ISBN,'-',''),'') where ISSN is NULL"));
        tx.commit();
    }

    // 8-12.
    ddl += createTable(db, "Magazine", "id*int identity(1,1)|期刊名称*nvarchar(225) NULL|ISSN*nvarchar(50) NULL|"
        "标准ISSN*nvarchar(50) NULL|刊期类别*nvarchar(50) NULL|分类号*nvarchar(50) NULL|分类名*nvarchar(225) NULL|"
        "主编信息*nvarchar(100) NULL|定价*money default 0|出版社*nvarchar(50) NULL|出版地*nvarchar(50) NULL|"
        "开本*nvarchar(50) NULL|语种*nvarchar(50) NULL|同步*bit default " + F + "|封面*Image|");
    ddl += createTable(db, "Book", "id*int identity(1,1)|图书名称*nvarchar(225) NULL|ISBN*nvarchar(50) NULL|"
        "标准ISBN*nvarchar(50) NULL|分类号*nvarchar(50) NULL|分类名*nvarchar(225) NULL|作者信息*nvarchar(255) NULL|"
        "定价*money default 0|出版社*nvarchar(50) NULL|出版地*nvarchar(50) NULL|出版年*nvarchar(50) NULL|"
        "页码*nvarchar(50) NULL|开本*nvarchar(50) NULL|语种*nvarchar(50) NULL|配送物品*nvarchar(50) NULL|"
        "所属丛书*nvarchar(255) NULL|内容简介*text NULL|同步*bit default " + F + "|封面*Image|");
    ddl += addColumns(db, "用户管理", "期刊Marc数据导入*bit default " + T);
    ddl += createTable(db, "placard", "id*int identity(1,1)|公告内容*text NULL|公告时间*datetime NULL");
    ddl += createTable(db, "预定记录", "id*int identity(1,1)|读者编号*nvarchar(50) NULL|读者姓名*nvarchar(50) NULL|"
        "书籍编号*nvarchar(50) NULL|书籍名称*nvarchar(50) NULL|类型*nvarchar(50) NULL|预定日期*datetime NULL|"
        "状态*nvarchar(50) NULL");

    // 13. Once per installation: rewrite the ISBN of every copy whose 标准ISBN is not yet in the
    // normalised form.
    if (!ini.ReadBoolKey(QStringLiteral("UPDATE"), QStringLiteral("ISBN"))) {
        walkBooks(db, QStringLiteral("1=1"), [](const QString &std, QString *value) {
            *value = ToIsbn13(std);
            return std != *value;
        }, progress);
        ini.WriteBoolKey(QStringLiteral("UPDATE"), QStringLiteral("ISBN"), true);
    }

    // 14-23.
    ddl += addColumns(db, "读者类型", "包租*bit default " + F + "|包租金*money default 0|包租量*int default 0");
    ddl += createTable(db, "包租充值", "id*int identity(1,1)|状态*nvarchar(20) NULL|读者编号*nvarchar(50) NULL|"
        "姓名*nvarchar(20) NULL|性别*nvarchar(10) NULL|读者类型*nvarchar(20) NULL|充值日期*datetime NULL|"
        "充值金额*money default 0|包租量*int default 0|可用量*int default 0|已用量*int default 0|"
        "生效日期*datetime NULL|失效日期*datetime NULL|备注*nvarchar(255) NULL|操作员*nvarchar(20) NULL");
    ddl += widenPackageNameColumns(db);
    ddl += addColumns(db, "读者资料", "当前包租量*int default 0|当前可用量*int default 0|当前已用量*int default 0|"
        "包租*bit default " + F);
    ddl += addColumns(db, "用户管理", "包租充值*bit default " + T + "|读者包租充值查询*bit default " + T);
    ddl += addColumns(db, "图书资料", "载体形态*nvarchar(100) NULL|馆藏地*nvarchar(50) NULL");
    ddl += addColumns(db, "book", "载体形态*nvarchar(100) NULL");
    ddl += createTable(db, "馆藏地", "id*int identity(1,1)|名称*nvarchar(50) NULL");
    ddl += addColumns(db, "图书资料", "阅读主题*nvarchar(50) NULL|适读年龄*nvarchar(50) NULL");
    ddl += createTable(db, "阅读主题", "id*int identity(1,1)|主题*nvarchar(50) NULL");
    ddl += createTable(db, "适读年龄", "id*int identity(1,1)|年龄值*nvarchar(50) NULL");

    // Indexes for the lookups the desks make on the tables above, so that a desk answers at
    // once however long these tables grow. Each is created only when missing.
    const char *const indexes[][2] = {
        {"预定记录", "读者编号"}, {"包租充值", "读者编号"}, {"图书资料", "ISBN"}, {"期刊资料", "ISSN"},
        {"图书续借记录", "图书编号"}, {"期刊续借记录", "期刊编号"},
    };
    for (const auto &ix : indexes)
        ddl += SchemaEditor::createIndexIfMissing(db, QString::fromUtf8(ix[0]), QString::fromUtf8(ix[1])) ? 1 : 0;
    // A new call number follows the highest 种次号 of its class: read from the index's end
    // instead of from every copy of the class.
    ddl += createIndex(db, QStringLiteral("ix_图书资料_分类号_种次号"), QStringLiteral("图书资料"), QStringLiteral("分类号,种次号"));
    ddl += CreateFigureIndexes(db);
    ddl += createUniqueIndex(db, QStringLiteral("图书资料"), QStringLiteral("图书编号"));
    ddl += createUniqueIndex(db, QStringLiteral("期刊资料"), QStringLiteral("期刊编号"));
    ddl += createUniqueIndex(db, QStringLiteral("用户管理"), QStringLiteral("用户名"));
    // Trigram indexes for the title, author and ISBN searches of the copies, filled from the
    // rows already there when they are new.
    ddl += SearchIndex::ensure(db);
    keepOneParameterRow(db);
    return ddl;
}

int CreateFigureIndexes(const Database &db)
{
    int created = 0;
    // The date columns today's figures and the money statistics count by, so that the figures
    // of a day or a year read that day's or year's rows only.
    const char *const dateIndexes[][2] = {
        {"图书资料", "入库时间"}, {"期刊资料", "入库时间"}, {"图书借阅信息", "借出日期"}, {"期刊借阅信息", "借出日期"},
    };
    for (const auto &ix : dateIndexes)
        created += SchemaEditor::createIndexIfMissing(db, QString::fromUtf8(ix[0]), QString::fromUtf8(ix[1])) ? 1 : 0;
    auto index = [&](const QString &name, const QString &table, const QString &columns) {
        const bool exists = db.kind() == TDBObject::pPostgres
            ? db.exists(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=?"), {name.toLower()})
            : db.exists(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {name});
        if (exists) return;
        db.exec(QStringLiteral("create index %1 on %2 (%3)").arg(name, table, columns));
        ++created;
    };
    // The dates money is summed by carry the amounts too, so a year of returns is added up from
    // the index alone instead of a visit to every loan row of the year.
    const char *const moneyIndexes[][3] = {
        {"读者资料", "办证日期", "押金"}, {"包租充值", "充值日期", "充值金额"},
        {"图书借阅信息", "实还日期", "借阅租金,超期罚金"}, {"期刊借阅信息", "实还日期", "借阅租金,超期罚金"},
    };
    for (const auto &ix : moneyIndexes) {
        const QString table = QString::fromUtf8(ix[0]), column = QString::fromUtf8(ix[1]);
        index(QStringLiteral("ix_%1_%2_统计").arg(table, column), table, column + QLatin1Char(',') + QString::fromUtf8(ix[2]));
    }
    // Open loans by due date (the overdue counts and lists): an index on the due date alone would
    // walk nearly every loan ever made, since almost all of them fell due long ago.
    for (const char *table : {"图书借阅信息", "期刊借阅信息"})
        index(QStringLiteral("ix_%1_状态_应还日期").arg(QString::fromUtf8(table)), QString::fromUtf8(table),
              QStringLiteral("状态,应还日期"));
    // The copies of the open loans (copies lent now, per group of the analyses).
    index(QStringLiteral("ix_图书借阅信息_状态_图书编号"), QStringLiteral("图书借阅信息"), QStringLiteral("状态,图书编号"));
    index(QStringLiteral("ix_期刊借阅信息_状态_期刊编号"), QStringLiteral("期刊借阅信息"), QStringLiteral("状态,期刊编号"));
    // The collection analyses group every copy by one attribute and add up prices and loans: an
    // index holding the attribute with those two columns answers the grouping in its own order
    // without visiting the table (the one on the title also serves the title ranking).
    const char *const groupings[][2] = {
        {"图书资料", "图书名称"}, {"图书资料", "分类名"}, {"图书资料", "作者信息"}, {"图书资料", "出版社"},
        {"图书资料", "语种"}, {"图书资料", "开本"}, {"图书资料", "印刷版面"}, {"图书资料", "存放位置"},
        {"期刊资料", "期刊名称"}, {"期刊资料", "分类名"}, {"期刊资料", "主编信息"}, {"期刊资料", "出版社"},
        {"期刊资料", "语种"}, {"期刊资料", "开本"}, {"期刊资料", "印刷版面"}, {"期刊资料", "存放位置"},
    };
    for (const auto &g : groupings) {
        const QString table = QString::fromUtf8(g[0]), column = QString::fromUtf8(g[1]);
        index(QStringLiteral("ix_%1_%2_统计").arg(table, column), table, column + QStringLiteral(",定价,借出次数"));
    }
    // The copies of the open loans with every attribute the analyses group by: SQLite counts the
    // copies lent now per group by looking each open loan's copy up by number, and this index
    // answers that without a visit to the wide rows of the table. (PostgreSQL joins the open
    // loans in the one pass over the copies its grouping makes anyway.)
    if (db.kind() == TDBObject::pSQLite) {
        index(QStringLiteral("ix_图书资料_图书编号_统计"), QStringLiteral("图书资料"),
              QStringLiteral("图书编号,图书名称,分类名,作者信息,出版社,语种,开本,印刷版面,存放位置"));
        index(QStringLiteral("ix_期刊资料_期刊编号_统计"), QStringLiteral("期刊资料"),
              QStringLiteral("期刊编号,期刊名称,分类名,主编信息,出版社,语种,开本,印刷版面,存放位置"));
    }
    // The batch statistics (batch, title, copy number range, prices) and the root-class statistics
    // (first character of the class number, title, prices).
    index(QStringLiteral("ix_图书资料_批次_统计"), QStringLiteral("图书资料"), QStringLiteral("批次,图书名称,图书编号,定价"));
    index(QStringLiteral("ix_图书资料_根类_统计"), QStringLiteral("图书资料"),
          QStringLiteral("(%1),图书名称,定价").arg(db.dialect().substringExpr(QStringLiteral("分类号"), 1, 1)));
    // Neither engine reads an expression index alone when the query names the column inside the
    // expression, so the root-class statistics group by the class number itself first.
    index(QStringLiteral("ix_图书资料_分类号_统计"), QStringLiteral("图书资料"), QStringLiteral("分类号,图书名称,定价"));
    return created;
}
