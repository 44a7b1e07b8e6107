#include "SysParameter.h"
#include "SqlBool.h"

#include "Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

// New numbers for readers, books and periodicals (the newest row's number plus one, zero-padded
// to R_Length/B_Length/M_Length, never cut, 1 when the newest number is empty or not a whole
// number) come from TBast::NextSerial(table, "id", out, length, numberColumn); nothing here
// repeats that rule.

QString DefaultCardBackInfor()
{
    return QStringLiteral("\n                 使用说明\n\n"
                          "1．借书证只限本人使用，借阅书籍时请出示本证。\n\n"
                          "2．借书证如若丢失，请及时挂失。\n\n"
                          "3．请爱惜图书。\n\n"
                          "(用户可在：系统管理->借书证打印设置 进行设置)\n");
}

namespace {

// A column of the row; null (or absent) reads as an invalid QVariant.
QVariant field(const QSqlQuery &q, const char *name)
{
    const int i = q.record().indexOf(QString::fromLatin1(name));
    if (i < 0) return {};
    const QVariant v = q.value(i);
    return v.isNull() ? QVariant() : v;
}

bool boolField(const QSqlQuery &q, const char *name)
{
    const QVariant v = field(q, name);
    return toQBool(v);
}

int intField(const QSqlQuery &q, const char *name)
{
    const QVariant v = field(q, name);
    if (!v.isValid()) return 0;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (ok) return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? int(d) : 0;
}

QString textField(const QSqlQuery &q, const char *name)
{
    const QVariant v = field(q, name);
    return v.isValid() ? v.toString() : QString();
}

} // namespace

TSysParameter LoadSysParameter(const Database &db)
{
    TSysParameter p;
    // The row the parameter screens write is the first by ID; should a second row exist, it
    // is never the one read.
    QSqlQuery q = db.run(QStringLiteral("select * from SysParameter order by ID limit 1"));
    if (!q.next()) {
        p.CardTitle = QStringLiteral("借书证");
        p.CardBackInfor = DefaultCardBackInfor();
        return p;
    }
    p.AutoCreateBookNum = boolField(q, "AutoCreateBookNum");
    p.B_FrontMark = textField(q, "B_FrontMark").trimmed();
    p.B_BehindMark = textField(q, "B_BehindMark").trimmed();
    p.B_Length = intField(q, "B_Length");
    p.AutoCreateMagazineNum = boolField(q, "AutoCreateMagazineNum");
    p.M_FrontMark = textField(q, "M_FrontMark").trimmed();
    p.M_BehindMark = textField(q, "M_BehindMark").trimmed();
    p.M_Length = intField(q, "M_Length");
    p.AutoCreateReaderNum = boolField(q, "AutoCreateReaderNum");
    p.R_FrontMark = textField(q, "R_FrontMark").trimmed();
    p.R_BehindMark = textField(q, "R_BehindMark").trimmed();
    p.R_Length = intField(q, "R_Length");
    p.PageSize = intField(q, "PageSize");
    p.CardTitle = textField(q, "CardTitle");
    p.CardBackInfor = textField(q, "CardBackInfor");
    p.AutoBookOutTimeWarn = boolField(q, "AutoBookOutTimeWarn");
    p.AutoMagazineOutTimeWarn = boolField(q, "AutoMagazineOutTimeWarn");
    return p;
}
