/*
 * Holds the one catalogue of tables and columns that the program creates and checks. Base tables
 * list their original columns first, then the columns the upgrade appends, marked upgrade. Tables
 * only the upgrade creates are marked non-base, so createBaseTables skips them. tables() builds
 * the list once; table() and typeOf() search it by trimmed, case-insensitive name. The permission
 * list fixes the order of the 用户管理 flag columns.
 */
#include "ColumnTypes.h"

namespace {

// Shorthands for the base tables: the type class and the DDL the program uses for it.
ColumnDef key(const QString &n) { return {n, ColumnType::Key, QStringLiteral("int identity(1,1)"), false}; }
// Default width 50, so txt("状态") is nvarchar(50) and txt("图书名称", 225) is nvarchar(225).
ColumnDef txt(const QString &n, int size = 50)
{
    return {n, ColumnType::Text, QStringLiteral("nvarchar(%1)").arg(size), false};
}
ColumnDef memo(const QString &n) { return {n, ColumnType::LongText, QStringLiteral("text"), false}; }
ColumnDef num(const QString &n) { return {n, ColumnType::Integer, QStringLiteral("int"), false}; }
ColumnDef money(const QString &n) { return {n, ColumnType::Money, QStringLiteral("money"), false}; }
ColumnDef date(const QString &n) { return {n, ColumnType::Date, QStringLiteral("datetime"), false}; }
ColumnDef flag(const QString &n) { return {n, ColumnType::Boolean, QStringLiteral("bit"), false}; }
ColumnDef pic(const QString &n) { return {n, ColumnType::Picture, QStringLiteral("Image"), false}; }

// A column added by the schema upgrade, with the exact schema-language text it is added with.
ColumnDef up(const QString &n, ColumnType t, const QString &ddl) { return {n, t, ddl, true}; }
// Upgrade text columns carry an explicit NULL, e.g. upText("批次") is "nvarchar(50) NULL".
ColumnDef upText(const QString &n, int size = 50)
{
    return up(n, ColumnType::Text, QStringLiteral("nvarchar(%1) NULL").arg(size));
}
// The upgrade's key column is always named lower-case id.
ColumnDef upKey() { return up(QStringLiteral("id"), ColumnType::Key, QStringLiteral("int identity(1,1)")); }
ColumnDef upDate(const QString &n) { return up(n, ColumnType::Date, QStringLiteral("datetime NULL")); }
// Unlike base money columns, upgrade ones get a default of 0, as do upInt columns.
ColumnDef upMoney(const QString &n) { return up(n, ColumnType::Money, QStringLiteral("money default 0")); }
ColumnDef upInt(const QString &n) { return up(n, ColumnType::Integer, QStringLiteral("int default 0")); }
// The default is written as TRUE or FALSE text inside the DDL.
ColumnDef upFlag(const QString &n, bool def)
{
    return up(n, ColumnType::Boolean, def ? QStringLiteral("bit default TRUE") : QStringLiteral("bit default FALSE"));
}

// The permission columns in the order of the main menu. The three the upgrade adds are marked.
struct Permission { const char *name; bool upgrade; };
// 50 entries: 47 base ones and 3 marked upgrade (期刊Marc数据导入, 包租充值, 读者包租充值查询).
const Permission kPermissions[] = {
    {"用户设置", false}, {"系统参数设置", false}, {"书籍类别设置", false}, {"读者类型设置", false},
    {"出版社信息设置", false}, {"借书证打印设置", false}, {"数据初始化", false}, {"网络版设置", false},
    {"图书管理", false}, {"期刊管理", false}, {"读者管理", false}, {"Marc数据导入", false},
    {"期刊Marc数据导入", true}, {"Excel图书数据导入", false}, {"Excel期刊数据导入", false},
    {"Excel读者数据导入", false},
    {"图书借阅", false}, {"图书续借", false}, {"图书归还", false}, {"期刊借阅", false}, {"期刊续借", false},
    {"期刊归还", false}, {"新增图书", false}, {"新增期刊", false}, {"新增读者", false}, {"包租充值", true},
    {"挂失解挂", false}, {"读者注销", false},
    {"图书资料数据查询", false}, {"期刊资料数据查询", false}, {"读者资料数据查询", false},
    {"图书借阅数据查询", false}, {"期刊借阅数据查询", false}, {"图书续借记录查询", false},
    {"期刊续借记录查询", false}, {"读者包租充值查询", true}, {"读者挂失解挂查询", false},
    {"读者注销记录查询", false},
    {"图书数据统计分析", false}, {"期刊数据统计分析", false}, {"读者数据统计分析", false},
    {"今日数据统计分析", false}, {"资金数据统计分析", false}, {"图书借阅排名分析", false},
    {"期刊借阅排名分析", false}, {"读者借阅排名分析", false},
    {"数据备份", false}, {"数据还原", false}, {"数据压缩", false}, {"数据清理", false},
};

// The third field of each TableDef says whether the table is part of the base database; the list
// order is the order createBaseTables creates them in.
QList<TableDef> build()
{
    QList<TableDef> t;

    t.append({QStringLiteral("图书资料"), {
        key("ID"), txt("状态"), txt("图书编号"), txt("图书名称", 225), txt("标准ISBN"), txt("作者信息", 255),
        txt("分类号"), txt("分类名", 225), num("种次号"), txt("索书号"), money("定价"), txt("出版社"),
        txt("出版地"), txt("出版年"), txt("页码"), txt("开本"), txt("版次"), txt("语种"), txt("配送物品"),
        txt("所属丛书", 255), txt("印刷版面"), memo("内容简介"), txt("存放位置"), txt("密级"), date("入库时间"),
        memo("备注信息"), num("借出次数"), pic("图片"), txt("拼音简码"),
        // Appended by the upgrade, in its order.
        upText("批次"), upText("ISBN"), upText("载体形态", 100), upText("馆藏地"), upText("阅读主题"),
        upText("适读年龄")}, true});

    t.append({QStringLiteral("期刊资料"), {
        key("ID"), txt("状态"), txt("期刊编号"), txt("期刊名称", 225), txt("标准ISBN"), txt("刊期类别"),
        txt("刊次"), txt("总刊次"), txt("分类号"), txt("分类名", 225), txt("主编信息", 100), money("定价"),
        txt("出版社"), txt("出版地"), date("出版日期"), txt("存放位置"), txt("页码"), txt("开本"), txt("语种"),
        txt("配送物品"), txt("印刷版面"), txt("密级"), date("入库时间"), memo("备注信息"), num("借出次数"),
        pic("图片"),
        upText("ISSN")}, true});

    t.append({QStringLiteral("读者资料"), {
        key("ID"), txt("编号"), txt("姓名"), txt("性别"), txt("类型"), txt("状态"), money("押金"),
        txt("有效期限制"), date("办证日期"), date("截止日期"), date("出生日期"), txt("单位部门"),
        txt("联系电话"), txt("电子邮箱", 255), txt("联系地址", 255), num("借阅次数"), memo("备注信息"),
        pic("照片"), txt("密码"),
        upInt("当前包租量"), upInt("当前可用量"), upInt("当前已用量"), upFlag("包租", false)}, true});

    t.append({QStringLiteral("读者类型"), {
        key("ID"), txt("类型名称"), money("办证押金"), num("图书可借数量"), num("期刊可借数量"),
        num("图书可借天数"), num("期刊可借天数"), money("图书每日租金"), money("期刊每日租金"),
        money("图书超期罚金"), money("期刊超期罚金"), txt("期限限制"), num("有效期限"),
        upFlag("包租", false), upMoney("包租金"), upInt("包租量")}, true});

    // The book and periodical loan tables share these trailing columns after their own leading
    // ones, so both end alike.
    auto loanTail = [](QList<ColumnDef> cols) {
        cols << txt("标准ISBN") << txt("分类名", 225) << date("借出日期") << date("应还日期") << date("实还日期")
             << num("借阅天数") << money("借阅租金") << num("超期天数") << money("超期罚金") << txt("操作员");
        return cols;
    };
    t.append({QStringLiteral("图书借阅信息"), loanTail({key("id"), txt("状态"), txt("读者类型"), txt("读者编号"),
        txt("姓名"), txt("性别"), txt("图书编号"), txt("图书名称", 225)}), true});
    t.append({QStringLiteral("期刊借阅信息"), loanTail({key("id"), txt("状态"), txt("读者类型"), txt("读者编号"),
        txt("姓名"), txt("性别"), txt("期刊编号"), txt("期刊名称", 225), txt("刊次")}), true});

    // Same pattern for the two renewal-record tables: own leading columns, shared tail.
    auto reletTail = [](QList<ColumnDef> cols) {
        cols << txt("标准ISBN") << txt("分类名", 225) << date("借阅日期") << date("续借前应还日期")
             << date("续借后应还日期") << txt("操作员");
        return cols;
    };
    t.append({QStringLiteral("图书续借记录"), reletTail({key("ID"), date("续借日期"), txt("读者编号"),
        txt("读者类型"), txt("读者姓名"), txt("读者性别"), txt("图书编号"), txt("图书名称", 225)}), true});
    t.append({QStringLiteral("期刊续借记录"), reletTail({key("ID"), date("续借日期"), txt("读者编号"),
        txt("读者类型"), txt("读者姓名"), txt("读者性别"), txt("期刊编号"), txt("期刊名称", 225), txt("刊次")}),
        true});

    t.append({QStringLiteral("读者挂失记录"), {key("ID"), date("操作日期"), txt("操作方式"), txt("读者编号"),
        txt("读者姓名"), txt("读者性别"), txt("读者类型"), txt("操作员")}, true});
    t.append({QStringLiteral("读者注销记录"), {key("ID"), date("注销日期"), txt("读者编号"), txt("读者姓名"),
        txt("读者性别"), txt("读者类型"), money("退还押金"), txt("备注", 255), txt("操作员")}, true});

    t.append({QStringLiteral("书籍类别"), {key("ID"), txt("分类号"), txt("分类名", 225), num("父类")}, true});
    t.append({QStringLiteral("出版社"), {key("ID"), txt("ISBN"), txt("出版社名称", 225), txt("所在地")}, true});

    // 用户管理: the 47 base permissions in menu order, then the three the upgrade adds, in its order
    // (期刊Marc数据导入 first, then 包租充值 and 读者包租充值查询).
    QList<ColumnDef> users{key("ID"), txt("用户名"), txt("密码", 255)};
    // Base permission flags are plain bit columns in menu order, skipping the 3 upgrade ones.
    for (const Permission &p : kPermissions)
        if (!p.upgrade) users << flag(QString::fromUtf8(p.name));
    // The upgrade's three flags follow, each added with default TRUE.
    users << upFlag("期刊Marc数据导入", true) << upFlag("包租充值", true) << upFlag("读者包租充值查询", true);
    t.append({QStringLiteral("用户管理"), users, true});

    t.append({QStringLiteral("SysParameter"), {key("ID"), flag("AutoCreateBookNum"), txt("B_FrontMark"),
        txt("B_BehindMark"), num("B_Length"), flag("AutoCreateMagazineNum"), txt("M_FrontMark"),
        txt("M_BehindMark"), num("M_Length"), flag("AutoCreateReaderNum"), txt("R_FrontMark"), txt("R_BehindMark"),
        num("R_Length"), num("PageSize"), txt("CardTitle", 255), memo("CardBackInfor"), flag("AutoBookOutTimeWarn"),
        flag("AutoMagazineOutTimeWarn")}, true});

    t.append({QStringLiteral("单位部门"), {key("ID"), txt("名称")}, true});
    t.append({QStringLiteral("密级"), {key("ID"), txt("密级名称")}, true});
    t.append({QStringLiteral("存放位置"), {key("ID"), txt("位置")}, true});
    t.append({QStringLiteral("刊期类别"), {key("ID"), txt("刊期类别")}, true});
    t.append({QStringLiteral("条码"), {key("ID"), flag("填充"), txt("条码"), txt("名称", 225)}, true});

    // Tables the upgrade creates, with the exact types it creates them with.
    t.append({QStringLiteral("包租充值"), {upKey(), upText("状态", 20), upText("读者编号"), upText("姓名"),
        upText("性别", 10), upText("读者类型"), upDate("充值日期"), upMoney("充值金额"), upInt("包租量"),
        upInt("可用量"), upInt("已用量"), upDate("生效日期"), upDate("失效日期"), upText("备注", 255),
        upText("操作员")}, false});
    t.append({QStringLiteral("预定记录"), {upKey(), upText("读者编号"), upText("读者姓名"), upText("书籍编号"),
        upText("书籍名称"), upText("类型"), upDate("预定日期"), upText("状态")}, false});
    t.append({QStringLiteral("ZTR_FLAG"), {upKey(), upText("mark"), upText("name", 225)}, false});
    t.append({QStringLiteral("Book"), {upKey(), upText("图书名称", 225), upText("ISBN"), upText("标准ISBN"),
        upText("分类号"), upText("分类名", 225), upText("作者信息", 255), upMoney("定价"), upText("出版社"),
        upText("出版地"), upText("出版年"), upText("页码"), upText("开本"), upText("语种"), upText("配送物品"),
        upText("所属丛书", 255), up("内容简介", ColumnType::LongText, QStringLiteral("text NULL")),
        upFlag("同步", false), up("封面", ColumnType::Picture, QStringLiteral("Image")),
        upText("载体形态", 100)}, false});
    t.append({QStringLiteral("Magazine"), {upKey(), upText("期刊名称", 225), upText("ISSN"), upText("标准ISSN"),
        upText("刊期类别"), upText("分类号"), upText("分类名", 225), upText("主编信息", 100), upMoney("定价"),
        upText("出版社"), upText("出版地"), upText("开本"), upText("语种"), upFlag("同步", false),
        up("封面", ColumnType::Picture, QStringLiteral("Image"))}, false});
    t.append({QStringLiteral("placard"), {upKey(), up("公告内容", ColumnType::LongText, QStringLiteral("text NULL")),
        upDate("公告时间")}, false});
    t.append({QStringLiteral("馆藏地"), {upKey(), upText("名称")}, false});
    t.append({QStringLiteral("阅读主题"), {upKey(), upText("主题")}, false});
    t.append({QStringLiteral("适读年龄"), {upKey(), upText("年龄值")}, false});
    return t;
}

}

namespace ColumnTypes {

// A function-local static, built on the first call and shared afterwards. Pointers returned by
// table() point into it and stay valid.
const QList<TableDef> &tables()
{
    static const QList<TableDef> all = build();
    return all;
}

// Trims the name and compares case-insensitively; the first match wins; an unknown name gives
// nullptr.
const TableDef *table(const QString &name)
{
    const QString n = name.trimmed();
    for (const TableDef &t : tables())
        if (t.name.compare(n, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// An unknown table or column reads as Text, and found (if given) stays false to tell that apart
// from a real text column.
ColumnType typeOf(const QString &tableName, const QString &column, bool *found)
{
    if (found) *found = false;
    const TableDef *t = table(tableName);
    if (!t) return ColumnType::Text;
    const QString c = column.trimmed();
    for (const ColumnDef &d : t->columns) {
        if (d.name.compare(c, Qt::CaseInsensitive) == 0) {
            if (found) *found = true;
            return d.type;
        }
    }
    return ColumnType::Text;
}

// Base permissions first, then the upgrade's in listed order. So 期刊Marc数据导入, 13th in the menu,
// comes 48th here, matching the 用户管理 column order.
QStringList permissionColumns()
{
    QStringList base, added;
    for (const Permission &p : kPermissions)
        (p.upgrade ? added : base) << QString::fromUtf8(p.name);
    return base + added;
}

// The 47 columns a base database has; addSuperUser sets all of them true.
QStringList basePermissionColumns()
{
    QStringList base;
    for (const Permission &p : kPermissions)
        if (!p.upgrade) base << QString::fromUtf8(p.name);
    return base;
}

}
