/*
 * Holds the fixed list of gated functions and reads an operator's granted ones from 用户管理.
 * PermissionFunctions() is the one table the other functions walk: PermissionPages gives its
 * grouping, PermissionByColumn finds an entry by column, and LoadPermissions checks each listed
 * column in the operator's row and collects the true ones.
 */
#include "Permissions.h"
#include "SqlBool.h"

#include "Database.h"

#include <QSqlRecord>

namespace {

// Converts the UTF-8 source literals so the Chinese text reaches QString intact.
PermissionFunction fn(const char *page, const char *caption, const char *column, const char *menuItem)
{
    return {QString::fromUtf8(page), QString::fromUtf8(caption), QString::fromUtf8(column),
            QString::fromUtf8(menuItem)};
}

// A stored flag as the engines return it: PostgreSQL a boolean, SQLite an integer (or, in a
// file written by other tools, a word). Null and anything unreadable count as false.
bool flagValue(const QVariant &v) { return toQBool(v); }

} // namespace

const QList<PermissionFunction> &PermissionFunctions()
{
    // Built once on first use and kept for the whole run, page by page in the order of the user
    // screen. Caption and column differ only for four import entries, such as caption 图书Marc数据导入
    // over column Marc数据导入.
    static const QList<PermissionFunction> table = {
        fn("系统设置", "用户设置", "用户设置", "N_admin"),
        fn("系统设置", "系统参数设置", "系统参数设置", "N_Sysparameter"),
        fn("系统设置", "读者类型设置", "读者类型设置", "N_ReaderType"),
        fn("系统设置", "书籍类别设置", "书籍类别设置", "N_BookType"),
        fn("系统设置", "出版社信息设置", "出版社信息设置", "N_BookConcern"),
        fn("系统设置", "借书证打印设置", "借书证打印设置", "N_CardInforSet"),
        fn("系统设置", "数据初始化", "数据初始化", "N_IniData"),
        fn("系统设置", "网络版设置", "网络版设置", "N_DataSet"),

        fn("数据管理", "图书管理", "图书管理", "N_BookManager"),
        fn("数据管理", "期刊管理", "期刊管理", "N_MagazineManager"),
        fn("数据管理", "图书Marc数据导入", "Marc数据导入", "N_MarcLoad"),
        fn("数据管理", "图书Excel数据导入", "Excel图书数据导入", "ExcelFromBook"),
        fn("数据管理", "期刊Excel数据导入", "Excel期刊数据导入", "ExcelFromMagazine"),
        fn("数据管理", "读者Excel数据导入", "Excel读者数据导入", "ExcelFromReader"),
        fn("数据管理", "读者管理", "读者管理", "N_ReaderManager"),
        fn("数据管理", "期刊Marc数据导入", "期刊Marc数据导入", "N_MarcLoadForMag"),

        fn("基本操作", "图书借阅", "图书借阅", "N_RentBook"),
        fn("基本操作", "图书续借", "图书续借", "N_ReletBook"),
        fn("基本操作", "图书归还", "图书归还", "N_BackBook"),
        fn("基本操作", "期刊借阅", "期刊借阅", "N_RentMagazine"),
        fn("基本操作", "期刊续借", "期刊续借", "N_ReletMagazine"),
        fn("基本操作", "期刊归还", "期刊归还", "N_BackMagazine"),
        fn("基本操作", "新增图书", "新增图书", "N_AddBook"),
        fn("基本操作", "新增期刊", "新增期刊", "N_AddMagazine"),
        fn("基本操作", "新增读者", "新增读者", "N_AddReader"),
        fn("基本操作", "挂失解挂", "挂失解挂", "N_LostControl"),
        fn("基本操作", "读者注销", "读者注销", "N_LogOut"),
        fn("基本操作", "包租充值", "包租充值", "N_ActiveFixedRent"),

        fn("数据查询", "图书资料数据查询", "图书资料数据查询", "N_FindBookInfor"),
        fn("数据查询", "期刊资料数据查询", "期刊资料数据查询", "N_FindMagazineInfor"),
        fn("数据查询", "读者资料数据查询", "读者资料数据查询", "N_FindReaderInfor"),
        fn("数据查询", "图书借阅数据查询", "图书借阅数据查询", "N_FindBookRentInfor"),
        fn("数据查询", "期刊借阅数据查询", "期刊借阅数据查询", "N_FindMagazineRentInfor"),
        fn("数据查询", "图书续借记录查询", "图书续借记录查询", "N_FindBookReletInfor"),
        fn("数据查询", "期刊续借记录查询", "期刊续借记录查询", "N_FindMagazineReletInfor"),
        fn("数据查询", "读者挂失解挂查询", "读者挂失解挂查询", "N_FindReaderLostInfor"),
        fn("数据查询", "读者注销记录查询", "读者注销记录查询", "N_FindReaderLogOutInfor"),
        fn("数据查询", "读者包租充值查询", "读者包租充值查询", "N_ActiveFixedRentInfor"),

        fn("数据分析", "图书数据统计分析", "图书数据统计分析", "N_BookDataAnalys"),
        fn("数据分析", "期刊数据统计分析", "期刊数据统计分析", "N_MagazineDataAnalys"),
        fn("数据分析", "读者数据统计分析", "读者数据统计分析", "N_ReaderDataAnalys"),
        fn("数据分析", "今日数据统计分析", "今日数据统计分析", "N_DaysDataAnalys"),
        fn("数据分析", "资金数据统计分析", "资金数据统计分析", "N_MoneyDataAnalys"),
        fn("数据分析", "图书借阅排名分析", "图书借阅排名分析", "N_BookRentDataTaxis"),
        fn("数据分析", "期刊借阅排名分析", "期刊借阅排名分析", "N_MagazineRentDataTaxis"),
        fn("数据分析", "读者借阅排名分析", "读者借阅排名分析", "N_ReaderRentDataTaxis"),

        fn("系统维护", "数据备份", "数据备份", "N_BackupData"),
        fn("系统维护", "数据还原", "数据还原", "N_ReBackData"),
        fn("系统维护", "数据压缩", "数据压缩", "N_CompactData"),
        fn("系统维护", "数据清理", "数据清理", "N_ClearData"),
    };
    return table;
}

QStringList PermissionPages()
{
    // These six names match the page field of the table above, in the same order.
    return {QStringLiteral("系统设置"), QStringLiteral("数据管理"), QStringLiteral("基本操作"),
            QStringLiteral("数据查询"), QStringLiteral("数据分析"), QStringLiteral("系统维护")};
}

const PermissionFunction *PermissionByColumn(const QString &column)
{
    // A linear search over the 50 entries; the pointer returned points into the static table and
    // stays valid for the rest of the run.
    for (const PermissionFunction &f : PermissionFunctions())
        if (f.column == column)
            return &f;
    return nullptr;
}

QSet<QString> LoadPermissions(const Database &db, const QString &operatorName)
{
    QSet<QString> granted;
    // select * brings back every permission column without naming them; the columns present decide
    // what can be granted.
    QSqlQuery q = db.run(QStringLiteral("select * from 用户管理 where 用户名=?"), {operatorName});
    // An unknown operator yields an empty set rather than an error.
    if (!q.next())
        return granted;
    const QSqlRecord rec = q.record();
    for (const PermissionFunction &f : PermissionFunctions()) {
        // indexOf ignores letter case, as the engines do for unquoted names.
        const int i = rec.indexOf(f.column);
        // A column absent from the row is skipped, so a table lacking some permission columns
        // simply grants fewer functions.
        if (i >= 0 && flagValue(q.value(i)))
            granted.insert(f.column);
    }
    return granted;
}
