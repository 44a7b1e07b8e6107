#pragma once
// Rows for test libraries, written straight into the tables with named defaults, so a test says
// only what matters to it:
//   Seed::add(db, Seed::ReaderType{.name = "学生", .bookQuota = 2});
//   Seed::add(db, Seed::Reader{.number = "R1", .type = "学生"});
//   Seed::add(db, Seed::Copy{.number = "B1", .title = "书一"});
// Every value is bound. Amounts are texts parsed by Money ("0.50"). A QVariant field left empty
// leaves its column to the table's default; a null of a type (QVariant(QMetaType(...))) writes null.
// A row writes only the columns its table has, so tests that make a cut-down table of a few
// columns use the same rows. `extra` sets any other column by name, or overrides a named field
// with a value of another shape (a date with a time of day, a null):
//   Seed::add(db, Seed::Reader{.number = "R2", .extra = {{"单位部门", "一班"}}});
#include "Database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Seed {

// 读者类型: the book and periodical terms of a type.
struct ReaderType {
    QString name = QStringLiteral("学生");
    int bookQuota = 5;
    int bookDays = 30;
    int magQuota = 3;
    int magDays = 15;
    QString bookRent = QStringLiteral("0");
    QString bookFine = QStringLiteral("0");
    QString magRent = QStringLiteral("0");
    QString magFine = QStringLiteral("0");
    QString deposit = QStringLiteral("0");
    bool fixedRent = false;     // 包租
    int fixedNum = 0;           // 包租量
    QString fixedRentFee = QStringLiteral("0");
    QVariant validMonths{};     // 有效期限
    QVariantMap extra{};
};

// 读者资料. Counters stay null unless given; a package holder gets his package counters.
struct Reader {
    QString number = QStringLiteral("R1");
    QString name = QStringLiteral("张三");
    QString sex = QStringLiteral("女");
    QString type = QStringLiteral("学生");
    QString status = QStringLiteral("正常");
    QVariant loans{};           // 借阅次数
    QString deposit = QStringLiteral("0");
    bool packageHolder = false; // 包租
    int packageSize = 10;       // 当前包租量
    int packageLeft = 0;        // 当前可用量
    QVariant packageUsed{};     // 当前已用量; packageSize - packageLeft unless given
    QString limit = QStringLiteral("无");   // 有效期限制
    QVariant expiry{};          // 截止日期: a QDate, or a text with a time of day
    QVariant photo{};           // 照片
    QVariant issued{};          // 办证日期
    QVariant unit{};            // 单位部门
    QVariantMap extra{};
};

// 图书资料 (or 期刊资料 when periodical is set, with its 刊次).
struct Copy {
    QString number = QStringLiteral("B1");
    QString title = QStringLiteral("书一");
    QVariant status = QStringLiteral("在馆");   // a null QVariant leaves 状态 null
    QString isbn{};             // 标准ISBN (periodicals: the ISSN as printed)
    QString isbnPlain{};        // ISBN (periodicals: ISSN)
    QString className = QStringLiteral("文学");
    QVariant timesLent{};       // 借出次数
    bool periodical = false;
    QString issue = QStringLiteral("12");
    QVariant classNumber{};     // 分类号
    QVariant price{};           // 定价
    QVariant batch{};           // 批次
    QVariant added{};           // 入库时间
    QVariantMap extra{};
};

// An unreturned (未还) loan in 图书借阅信息 (or 期刊借阅信息).
struct Loan {
    QString reader = QStringLiteral("R1");
    QString copy = QStringLiteral("B1");
    QString title{};            // the copy's number prefixed with 题名 when empty
    QString readerType = QStringLiteral("学生");
    QVariant lent = QDate(2023, 12, 1);    // a QDate, or a text with a time of day
    QVariant due = QDate(2023, 12, 31);
    QString status = QStringLiteral("未还");
    bool periodical = false;
    QString issue = QStringLiteral("12");
    QVariant isbn{};            // 标准ISBN; null unless given
    QVariant name = QStringLiteral("张三");  // the reader's 姓名
    QVariant returned{};        // 实还日期
    QVariant rent{};            // 借阅租金 (an amount as text)
    QVariant fine{};            // 超期罚金
    QVariantMap extra{};
};

// 包租充值: one package of a fixed-rent reader.
struct Package {
    QString reader = QStringLiteral("R1");
    int size = 10;
    int left = 10;
    QString status = QStringLiteral("有效");
    QDate from{};
    QDate until{};
    QVariant charged{};         // 充值日期
    QVariant amount{};          // 充值金额
    QVariantMap extra{};
};

// 预定记录.
struct Reservation {
    QString reader = QStringLiteral("R1");
    QString copy = QStringLiteral("B1");
    QString type = QStringLiteral("图书");
    QVariant on = QDate(2024, 1, 1);       // a QDate, or a text with a time of day
    QString status = QStringLiteral("有效");
    QVariantMap extra{};
};

void add(const Database &db, const ReaderType &row);
void add(const Database &db, const Reader &row);
void add(const Database &db, const Copy &row);
// Returns the new loan's ID.
qint64 add(const Database &db, const Loan &row);
void add(const Database &db, const Package &row);
void add(const Database &db, const Reservation &row);

// One value of a query, for the checks of a test.
QVariant value(const Database &db, const QString &sql, const QVariantList &binds = {});
int count(const Database &db, const QString &sql, const QVariantList &binds = {});

} // namespace Seed
