#include "Seed.h"

#include "Money.h"
#include "SqlDate.h"

namespace Seed {

namespace {
QVariant money(const QString &amount) { return Money::parse(amount).toDb(); }
QVariant dateOrNull(const QDate &d) { return d.isValid() ? SqlDate::bindDate(d) : QVariant(); }
}

void add(const Database &db, const ReaderType &t)
{
    db.exec(QStringLiteral("insert into 读者类型 (类型名称,图书可借数量,图书可借天数,期刊可借数量,期刊可借天数,"
                           "图书每日租金,图书超期罚金,期刊每日租金,期刊超期罚金,办证押金,包租,包租量,包租金) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {t.name, t.bookQuota, t.bookDays, t.magQuota, t.magDays, money(t.bookRent), money(t.bookFine),
             money(t.magRent), money(t.magFine), money(t.deposit), t.fixedRent, t.fixedNum, money(t.fixedRentFee)});
}

void add(const Database &db, const Reader &r)
{
    const bool p = r.packageHolder;
    db.exec(QStringLiteral("insert into 读者资料 (编号,姓名,性别,类型,状态,有效期限制,押金,借阅次数,包租,当前包租量,"
                           "当前可用量,当前已用量) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
            {r.number, r.name, r.sex, r.type, r.status, QStringLiteral("无"), money(r.deposit), r.loans, p,
             p ? QVariant(r.packageSize) : QVariant(), p ? QVariant(r.packageLeft) : QVariant(),
             p ? QVariant(r.packageSize - r.packageLeft) : QVariant()});
}

void add(const Database &db, const Copy &c)
{
    if (c.periodical)
        db.exec(QStringLiteral("insert into 期刊资料 (期刊编号,期刊名称,刊次,标准ISBN,ISSN,分类名,状态,借出次数) "
                               "values (?,?,?,?,?,?,?,?)"),
                {c.number, c.title, c.issue, c.isbn, c.isbnPlain, c.className, c.status, c.timesLent});
    else
        db.exec(QStringLiteral("insert into 图书资料 (图书编号,图书名称,标准ISBN,ISBN,分类名,状态,借出次数) "
                               "values (?,?,?,?,?,?,?)"),
                {c.number, c.title, c.isbn, c.isbnPlain, c.className, c.status, c.timesLent});
}

qint64 add(const Database &db, const Loan &l)
{
    const QString title = l.title.isEmpty() ? QStringLiteral("题名") + l.copy : l.title;
    const QVariantList common{l.status, l.readerType, l.reader, QStringLiteral("张三"), QStringLiteral("男"), l.copy, title};
    const QVariantList tail{QStringLiteral("文学"), SqlDate::bindDate(l.lent), SqlDate::bindDate(l.due),
                            QStringLiteral("借书员")};
    if (l.periodical) {
        db.exec(QStringLiteral("insert into 期刊借阅信息 (状态,读者类型,读者编号,姓名,性别,期刊编号,期刊名称,标准ISBN,刊次,"
                               "分类名,借出日期,应还日期,操作员) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                common + QVariantList{l.isbn, l.issue} + tail);
        return db.scalar(QStringLiteral("select max(ID) from 期刊借阅信息")).toLongLong();
    }
    db.exec(QStringLiteral("insert into 图书借阅信息 (状态,读者类型,读者编号,姓名,性别,图书编号,图书名称,标准ISBN,分类名,"
                           "借出日期,应还日期,操作员) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
            common + QVariantList{l.isbn} + tail);
    return db.scalar(QStringLiteral("select max(ID) from 图书借阅信息")).toLongLong();
}

void add(const Database &db, const Package &p)
{
    db.exec(QStringLiteral("insert into 包租充值 (状态,读者编号,包租量,可用量,已用量,生效日期,失效日期) "
                           "values (?,?,?,?,?,?,?)"),
            {p.status, p.reader, p.size, p.left, p.size - p.left, dateOrNull(p.from), dateOrNull(p.until)});
}

void add(const Database &db, const Reservation &r)
{
    db.exec(QStringLiteral("insert into 预定记录 (读者编号,书籍编号,类型,预定日期,状态) values (?,?,?,?,?)"),
            {r.reader, r.copy, r.type, SqlDate::bindDate(r.on), r.status});
}

QVariant value(const Database &db, const QString &sql, const QVariantList &binds) { return db.scalar(sql, binds); }
int count(const Database &db, const QString &sql, const QVariantList &binds) { return db.scalar(sql, binds).toInt(); }

} // namespace Seed
