#pragma once
#include <QString>
#include <QVariant>
#include <QtGlobal>

// An exact amount of yuan, kept as ten-thousandths (the scale of a money column).
// Amounts are never summed as double: values read from the database are rounded to
// this scale at once and all arithmetic is integer arithmetic.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { Money m; m.units_ = units; return m; }
    static Money fromYuan(qint64 yuan, int cents = 0) { return fromUnits(yuan * Scale + cents * 100); }
    // Parses "12", "12.5", "-3.4567", "1,234.50", "￥1,234.50"; more than four decimals are
    // rounded half away from zero. A comma is taken only as a thousands separator between groups
    // of three digits ("1,5" is refused). Returns false through ok on anything else.
    static Money parse(const QString &text, bool *ok = nullptr);
    // An amount typed by an operator (deposits, rents, fines, packages, prices): as parse, but
    // with at most two decimals; "300.005" is refused, not rounded.
    static Money parseTyped(const QString &text, bool *ok = nullptr);
    // A value read from the database: numeric text (PostgreSQL numeric), a double (SQLite REAL),
    // an integer, or null (zero).
    static Money fromDb(const QVariant &value);

    qint64 units() const { return units_; }
    bool isZero() const { return units_ == 0; }
    // Rounded to whole cents, half away from zero.
    Money roundedToCents() const;

    // "1234.5000": exact decimal text, what is bound into money columns.
    QString toDecimalText() const;
    QVariant toDb() const { return toDecimalText(); }
    // "￥1,234.50" / "-￥1,234.50", the program's display format.
    QString toDisplay() const;
    // "1234.50" without currency sign or grouping, for edit fields.
    QString toPlain() const;

    Money operator+(Money o) const { return fromUnits(units_ + o.units_); }
    Money operator-(Money o) const { return fromUnits(units_ - o.units_); }
    Money operator-() const { return fromUnits(-units_); }
    Money operator*(qint64 n) const { return fromUnits(units_ * n); }
    Money &operator+=(Money o) { units_ += o.units_; return *this; }
    Money &operator-=(Money o) { units_ -= o.units_; return *this; }
    auto operator<=>(const Money &) const = default;

private:
    qint64 units_ = 0;
};

Q_DECLARE_METATYPE(Money)
