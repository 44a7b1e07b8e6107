/*
 * Inserts seed rows for tests: each add() builds an ordered list of column-value pairs from
 * defaults, adds the optional columns that were given, lays extra over them, then drops the
 * columns the target table lacks before one bound insert. Dates go through SqlDate and amounts
 * through Money, so they match the stored form.
 */
#include "Seed.h"

#include "Money.h"
#include "SqlDate.h"

#include <QPair>

namespace Seed {

namespace {
QVariant money(const QString &amount) { return Money::parse(amount).toDb(); }
// An invalid QDate gives an empty QVariant instead of a bound date.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? SqlDate::bindDate(d) : QVariant(); }
QVariant dateValue(const QVariant &v)
{
    // Only QDate values are converted; text with a time of day passes through unchanged.
    return v.typeId() == QMetaType::QDate ? dateOrNull(v.toDate()) : v;
}

using Columns = QList<QPair<QString, QVariant>>;

// The columns of optional fields that were given.
Columns given(const Columns &optional)
{
    Columns out;
    for (const auto &c : optional)
        if (c.second.isValid()) out.append({c.first, dateValue(c.second)});
    return out;
}

// Writes one row: the named columns with extra laid over them, leaving out every column the
// table does not have.
void insert(const Database &db, const QString &table, Columns row, const QVariantMap &extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // Extra keys match named columns exactly, case included; a match takes the new value,
        // otherwise the column is appended.
        auto same = std::find_if(row.begin(), row.end(), [&](const auto &c) { return c.first == it.key(); });
        if (same != row.end())
            same->second = dateValue(it.value());
        else
            row.append({it.key(), dateValue(it.value())});
    }
    const QStringList have = db.columns(table);
    QStringList names, marks;
    QVariantList binds;
    for (const auto &[name, value] : row) {
        // This case-insensitive check against the table's real columns is what lets cut-down
        // tables take the same rows.
        if (!have.contains(name, Qt::CaseInsensitive)) continue;
        names << name;
        marks << QStringLiteral("?");
        binds << value;
    }
    // Table and column names are spliced into the text; all values are bound in row order.
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), marks.join(',')), binds);
}
}

void add(const Database &db, const ReaderType &t)
{
    insert(db, QStringLiteral("读者类型"),
           Columns{{"类型名称", t.name}, {"图书可借数量", t.bookQuota}, {"图书可借天数", t.bookDays},
            {"期刊可借数量", t.magQuota}, {"期刊可借天数", t.magDays}, {"图书每日租金", money(t.bookRent)},
            {"图书超期罚金", money(t.bookFine)}, {"期刊每日租金", money(t.magRent)},
            {"期刊超期罚金", money(t.magFine)}, {"办证押金", money(t.deposit)}, {"包租", t.fixedRent},
            {"包租量", t.fixedNum}, {"包租金", money(t.fixedRentFee)}} + given({{"有效期限", t.validMonths}}),
           t.extra);
}

void add(const Database &db, const Reader &r)
{
    const bool p = r.packageHolder;
    // Non-holders get null package counters. Example: packageSize 10, packageLeft 3 and no
    // packageUsed give 当前已用量 7.
    const QVariant used = r.packageUsed.isValid() ? r.packageUsed : QVariant(r.packageSize - r.packageLeft);
    insert(db, QStringLiteral("读者资料"),
           Columns{{"编号", r.number}, {"姓名", r.name}, {"性别", r.sex}, {"类型", r.type}, {"状态", r.status},
            {"有效期限制", r.limit}, {"押金", money(r.deposit)}, {"借阅次数", r.loans}, {"包租", p},
            {"当前包租量", p ? QVariant(r.packageSize) : QVariant()},
            {"当前可用量", p ? QVariant(r.packageLeft) : QVariant()}, {"当前已用量", p ? used : QVariant()}}
               + given({{"截止日期", r.expiry}, {"照片", r.photo}, {"办证日期", r.issued}, {"单位部门", r.unit}}),
           r.extra);
}

void add(const Database &db, const Copy &c)
{
    const Columns more{{"分类号", c.classNumber}, {"定价", c.price}, {"批次", c.batch}, {"入库时间", c.added}};
    // periodical picks the table, the number and title columns, and ISSN as the column for
    // isbnPlain.
    if (c.periodical)
        insert(db, QStringLiteral("期刊资料"),
               Columns{{"期刊编号", c.number}, {"期刊名称", c.title}, {"刊次", c.issue}, {"标准ISBN", c.isbn},
                {"ISSN", c.isbnPlain}, {"分类名", c.className}, {"状态", c.status}, {"借出次数", c.timesLent}}
                   + given(more),
               c.extra);
    else
        insert(db, QStringLiteral("图书资料"),
               Columns{{"图书编号", c.number}, {"图书名称", c.title}, {"标准ISBN", c.isbn}, {"ISBN", c.isbnPlain},
                {"分类名", c.className}, {"状态", c.status}, {"借出次数", c.timesLent}}
                   + given(more),
               c.extra);
}

qint64 add(const Database &db, const Loan &l)
{
    // Example: copy B1 with no title gives 题名B1.
    const QString title = l.title.isEmpty() ? QStringLiteral("题名") + l.copy : l.title;
    const QString table = l.periodical ? QStringLiteral("期刊借阅信息") : QStringLiteral("图书借阅信息");
    Columns row{{"状态", l.status}, {"读者类型", l.readerType}, {"读者编号", l.reader}, {"姓名", l.name},
                {"性别", QStringLiteral("男")}, {l.periodical ? "期刊编号" : "图书编号", l.copy},
                {l.periodical ? "期刊名称" : "图书名称", title}, {"标准ISBN", l.isbn}};
    // Only periodical loans carry 刊次.
    if (l.periodical) row.append({"刊次", l.issue});
    row += Columns{{"分类名", QStringLiteral("文学")}, {"借出日期", dateValue(l.lent)}, {"应还日期", dateValue(l.due)},
                   {"操作员", QStringLiteral("借书员")}};
    row += given({{"实还日期", l.returned}, {"借阅租金", l.rent}, {"超期罚金", l.fine}});
    insert(db, table, row, l.extra);
    // The new row's ID is taken as the largest ID in the table after the insert.
    return db.scalar(QStringLiteral("select max(ID) from %1").arg(table)).toLongLong();
}

void add(const Database &db, const Package &p)
{
    // 已用量 is derived as size minus left, so the defaults 10 and 10 give 0; empty from or until
    // dates are bound as empty QVariants rather than left out.
    insert(db, QStringLiteral("包租充值"),
           Columns{{"状态", p.status}, {"读者编号", p.reader}, {"包租量", p.size}, {"可用量", p.left},
            {"已用量", p.size - p.left}, {"生效日期", dateOrNull(p.from)}, {"失效日期", dateOrNull(p.until)}}
               + given({{"充值日期", p.charged}, {"充值金额", p.amount}}),
           p.extra);
}

void add(const Database &db, const Reservation &r)
{
    insert(db, QStringLiteral("预定记录"),
           Columns{{"读者编号", r.reader}, {"书籍编号", r.copy}, {"类型", r.type}, {"预定日期", dateValue(r.on)},
            {"状态", r.status}},
           r.extra);
}

QVariant value(const Database &db, const QString &sql, const QVariantList &binds) { return db.scalar(sql, binds); }
// A null or non-numeric result counts as 0 through toInt().
int count(const Database &db, const QString &sql, const QVariantList &binds) { return db.scalar(sql, binds).toInt(); }

} // namespace Seed
