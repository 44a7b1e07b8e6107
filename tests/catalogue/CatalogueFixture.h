#pragma once
// A current database on either engine with a fixed day and a scripted message sink, for the
// book and periodical record tests.
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"

#include <QSqlQuery>

namespace CatalogueFixture {

struct Fixture {
    CurrentDb current;
    ScriptedMessageSink sink;
    ScopedMessageSink scoped{&sink};
    FixedClock clock{QDateTime(QDate(2024, 6, 15), QTime(9, 0))};

    Fixture() : current(currentEngine()) { Clock::setCurrent(&clock); }
    ~Fixture() { Clock::setCurrent(nullptr); }
    Database &db() { return current.db(); }
    int count(const QString &sql, const QVariantList &binds = {})
    {
        return db().scalar(sql, binds).toInt();
    }
    int books() { return count(QStringLiteral("select count(*) from 图书资料")); }
    int magazines() { return count(QStringLiteral("select count(*) from 期刊资料")); }
    // A stored copy, written as older versions did (only the columns given).
    void book(const QString &number, const QString &title, const QString &cls, const QString &isbn, int seq)
    {
        db().exec(QStringLiteral("insert into 图书资料 (状态,图书编号,图书名称,分类号,标准ISBN,种次号,索书号,定价,借出次数) "
                                 "values (?,?,?,?,?,?,?,0,0)"),
                  {QStringLiteral("在馆"), number, title, cls, isbn, seq, cls + QLatin1Char('/') + QString::number(seq)});
    }
};

} // namespace CatalogueFixture
