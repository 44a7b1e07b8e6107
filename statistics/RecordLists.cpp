/*
 * Describes each history list as a RecordListConfig and opens it. config picks the table, title,
 * columns, status list, footer items, units and print orientation. loans and renewals each share
 * one layout between books and magazines, differing only in the table name and the copy columns.
 * formName gives the object name set on the opened screen, and open hands the config to
 * OpenModalWith, which builds the RecordListScreen.
 */
#include "RecordLists.h"

#include "ModalScreen.h"

namespace RecordLists {

namespace {

// Turns the UTF-8 field name literals into a QStringList, keeping their order.
QStringList fields(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names) out << QString::fromUtf8(n);
    return out;
}

// The first column's footer.
FooterItem label(const char *field) { return {QString::fromUtf8(field), FooterItem::Label, QStringLiteral("本页汇总:")}; }
// Count and Sum items pair a field with the unit text shown after the figure. The unit of sum is
// empty by default, as it is for the money columns.
FooterItem count(const char *field) { return {QString::fromUtf8(field), FooterItem::Count, QStringLiteral("条记录")}; }
FooterItem sum(const char *field, const char *unit = "")
{
    return {QString::fromUtf8(field), FooterItem::Sum, QString::fromUtf8(unit)};
}

RecordListConfig loans(bool magazines)
{
    RecordListConfig c;
    c.table = magazines ? QStringLiteral("期刊借阅信息") : QStringLiteral("图书借阅信息");
    c.title = c.table;
    c.statusList = QStringLiteral("已还,Null,未还,Null");
    c.landscape = true;
    // The magazine loan columns add 刊次 after 标准ISBN; otherwise they match the book list.
    c.columns = magazines
        ? fields({"状态", "读者编号", "姓名", "性别", "读者类型", "期刊编号", "期刊名称", "标准ISBN", "刊次", "分类名",
                  "借出日期", "应还日期", "实还日期", "借阅天数", "借阅租金", "超期天数", "超期罚金", "操作员"})
        : fields({"状态", "读者编号", "姓名", "性别", "读者类型", "图书编号", "图书名称", "标准ISBN", "分类名",
                  "借出日期", "应还日期", "实还日期", "借阅天数", "借阅租金", "超期天数", "超期罚金", "操作员"});
    // The day columns carry 天 both in their footer sums and in units, so a new day column needs
    // the unit in both places.
    c.footer = {label("状态"), count("读者编号"), sum("借阅天数", "天"), sum("借阅租金"), sum("超期天数", "天"), sum("超期罚金")};
    c.units.insert(QStringLiteral("借阅天数"), QStringLiteral("天"));
    c.units.insert(QStringLiteral("超期天数"), QStringLiteral("天"));
    return c;
}

RecordListConfig renewals(bool magazines)
{
    RecordListConfig c;
    c.table = magazines ? QStringLiteral("期刊续借记录") : QStringLiteral("图书续借记录");
    c.title = c.table;
    c.landscape = true;
    c.columns = magazines
        ? fields({"续借日期", "读者编号", "读者姓名", "读者性别", "读者类型", "期刊编号", "期刊名称", "标准ISBN", "刊次",
                  "分类名", "借阅日期", "续借前应还日期", "续借后应还日期", "操作员"})
        : fields({"续借日期", "读者编号", "读者姓名", "读者性别", "读者类型", "图书编号", "图书名称", "标准ISBN",
                  "分类名", "借阅日期", "续借前应还日期", "续借后应还日期", "操作员"});
    // Renewals have no status column, so no status list is set and the first footer item sits
    // under 续借日期.
    c.footer = {label("续借日期"), count("读者编号")};
    return c;
}

} // namespace

RecordListConfig config(List list)
{
    switch (list) {
    case List::BookRent: return loans(false);
    case List::MagazineRent: return loans(true);
    case List::BookRelet: return renewals(false);
    case List::MagazineRelet: return renewals(true);
    case List::ActiveFixedRent: {
        RecordListConfig c;
        c.table = QStringLiteral("包租充值");
        c.title = QStringLiteral("读者包租充值信息");
        c.statusList = QStringLiteral("有效,Null,失效,Null");
        c.landscape = true;
        c.columns = fields({"状态", "读者编号", "姓名", "性别", "读者类型", "充值日期", "充值金额", "包租量", "可用量",
                            "已用量", "生效日期", "失效日期", "备注", "操作员"});
        c.footer = {label("状态"), count("读者编号"), sum("充值金额"), sum("包租量", "本"), sum("可用量", "本"),
                    sum("已用量", "本")};
        // The three quantity columns use 本 in units, just as their footer sums do.
        for (const char *f : {"包租量", "可用量", "已用量"})
            c.units.insert(QString::fromUtf8(f), QStringLiteral("本"));
        return c;
    }
    case List::ReaderLose: {
        RecordListConfig c;
        c.table = QStringLiteral("读者挂失记录");
        c.title = c.table;
        c.statusList = QStringLiteral("解除挂失,Null,挂失,Null");
        // The two reader lists have few columns and print upright.
        c.landscape = false;
        c.columns = fields({"操作方式", "操作日期", "读者编号", "读者姓名", "读者性别", "读者类型", "操作员"});
        c.footer = {label("操作方式"), count("操作日期")};
        return c;
    }
    case List::ReaderLogOut:
        // ReaderLogOut, and any value outside the cases, ends below with the deregistration list.
        break;
    }
    RecordListConfig c;
    c.table = QStringLiteral("读者注销记录");
    c.title = c.table;
    c.landscape = false;
    c.columns = fields({"注销日期", "读者编号", "读者姓名", "读者性别", "读者类型", "退还押金", "备注", "操作员"});
    c.footer = {label("注销日期"), count("读者编号"), sum("退还押金")};
    return c;
}

QString formName(List list)
{
    switch (list) {
    case List::BookRent: return QStringLiteral("TfrmBookRentList");
    case List::MagazineRent: return QStringLiteral("TfrmMagazineRentList");
    case List::BookRelet: return QStringLiteral("TfrmBookReletList");
    case List::MagazineRelet: return QStringLiteral("TfrmMagazineReletList");
    case List::ActiveFixedRent: return QStringLiteral("TfrmActiveFixedRentList");
    case List::ReaderLose: return QStringLiteral("TfrmReaderLoseDataList");
    case List::ReaderLogOut: break;
    }
    return QStringLiteral("TfrmReaderLogOutDataList");
}

void open(QWidget *parent, List list)
{
    // The object name is set through the callback because it depends on list, while config(list)
    // is what goes to the screen.
    OpenModalWith<RecordListScreen>(parent, [list](RecordListScreen &s) { s.setObjectName(formName(list)); },
                                    config(list));
}

} // namespace RecordLists
