#pragma once
#include "CatalogueKind.h"
#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Clock;
class Database;
class MessageSink;

// The rules the book and the periodical catalogue share, written once over a CatalogueKind:
// automatic numbers, reading a copy by ID, number or title, checking the typed fields, the
// consecutive numbers of an entry, and the save of an entry's rows or of an edited copy in one
// transaction. BookRecords and MagazineRecords hold what is their own (their fields, the volumes
// of books, the issues of periodicals) and hand their field codes through as ints: 0 is no
// field and 1 the number in both.
class CatalogueRecords {
public:
    static constexpr int NoField = 0;
    static constexpr int NumberField = 1;

    CatalogueRecords(const Database &db, const Clock &clock, MessageSink &sink, const CatalogueKind &kind);

    const CatalogueKind &kind() const { return kind_; }
    const Clock &clock() const { return clock_; }

    QString nextNumber(int width) const;

    // selectSql ("select ... from <table> ") with the ID, with the number (the newest copy), or
    // with the title as typed or with fullwidth quotes (the newest). Not yet on a row.
    QSqlQuery selectById(const QString &selectSql, qint64 id) const;
    QSqlQuery selectByNumber(const QString &selectSql, const QString &number) const;
    QSqlQuery selectByTitle(const QString &selectSql, const QString &title) const;
    QSqlQuery selectWhere(const QString &selectSql, const QString &where, const QVariantList &binds) const;

    // Sends text as a warning, names the field to focus and gives false.
    bool refuse(int *focus, int field, const QString &text) const;

    // A typed text and the column it is stored in; trim: compared without surrounding blanks.
    struct Text {
        int field;
        const char *column;
        const QString *value;
        bool trim = false;
        const char *caption = nullptr;   // in messages; none: the column's name
    };
    // The number and the title must be given, and every text must fit its column.
    bool checkTexts(const QString &number, const QString &title, int titleField, const QList<Text> &texts,
                    int *focus) const;
    // The price must be given and readable, and not below zero.
    bool checkPrice(const QString &priceText, int field, int *focus) const;
    // A given date must lie between earliestDate() and latestDate().
    bool checkDate(const QDate &date, const QString &caption, int field, int *focus) const;
    bool checkPicture(const QByteArray &bytes, int field, int *focus) const;

    // count consecutive numbers from first, each fitting the number column; nullopt (warned,
    // focus on the number) when they cannot be made.
    std::optional<QStringList> numbers(const QString &first, int count, int *focus) const;

    // One row to write: its number and the values of the columns that differ from row to row.
    struct Row {
        QString number;
        QVariantList values;
    };
    struct ColumnValue {
        QString column;
        QVariant value;
    };
    struct Saved {
        qint64 lastId = 0;
        QStringList numbers;   // written, in order
    };
    // Writes rows as new copies (id 0; 状态 在馆, 借出次数 0) or rows.first() into the copy id, in
    // one transaction under the kind's save lock. Every number is checked again inside it; a lent
    // copy keeps its number; shared() gives the columns every row gets and runs inside the
    // transaction after the checks. nullopt when refused (warned) or failed (the database error
    // shown), with nothing changed.
    std::optional<Saved> save(qint64 id, const QStringList &rowColumns, const QList<Row> &rows,
                              const std::function<QList<ColumnValue>()> &shared, int *focus) const;

    static QVariant bindPicture(const QByteArray &jpeg);
    // A typed price, 0 when unreadable.
    static Money typedPrice(const QString &priceText);
    static QDate earliestDate() { return QDate(1900, 1, 1); }
    static QDate latestDate() { return QDate(2999, 12, 31); }

private:
    // The first number of rows another copy than id holds (kept: a number passed over).
    QString takenNumber(const QList<Row> &rows, qint64 id, const QString &kept = {}) const;

    const Database &db_;
    const Clock &clock_;
    MessageSink &sink_;
    const CatalogueKind &kind_;
};
