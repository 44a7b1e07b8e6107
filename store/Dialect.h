#pragma once
#include "DbKind.h"

#include <QDate>
#include <QString>

// The SQL words and fragments that differ between the two engines, and the one helper
// through which a value may be written into SQL text as a literal.
class Dialect {
public:
    explicit Dialect(TDBObject kind = TDBObject::pSQLite) : kind_(kind) {}
    TDBObject kind() const { return kind_; }
    bool isSQLite() const { return kind_ == TDBObject::pSQLite; }
    bool isPostgres() const { return kind_ == TDBObject::pPostgres; }

    // Literal delimiters and boolean words (the same on both engines).
    QString dateQuote() const { return QStringLiteral("'"); }
    QString textQuote() const { return QStringLiteral("'"); }
    QString trueValue() const { return QStringLiteral("TRUE"); }
    QString falseValue() const { return QStringLiteral("FALSE"); }
    QString boolValue(bool b) const { return b ? trueValue() : falseValue(); }

    // coalesce(sum(X),0), coalesce(count(X),0), substr(X,s,n); X is trimmed.
    QString sumOrZero(const QString &x) const;
    QString countOrZero(const QString &x) const;
    QString substringExpr(const QString &x, int start, int length) const;
    // The pattern-match word: "like" on SQLite, "ilike" on PostgreSQL.
    QString like() const { return isPostgres() ? QStringLiteral("ilike") : QStringLiteral("like"); }
    // Today's date as the database sees it.
    QString currentDateExpr() const;

    // Text between apostrophes with every apostrophe doubled. The only way a value enters SQL text.
    QString textLiteral(const QString &value) const;
    QString dateLiteral(const QDate &d) const;
    QString dateTimeLiteral(const QDateTime &dt) const;

    // Maps one column type of the schema language ("nvarchar(50) NULL", "int identity(1,1)",
    // "bit default TRUE", "money default 0", "datetime NULL", "Image", "text NULL") to this engine's DDL.
    QString columnType(const QString &schemaType) const;
    static bool isIdentityType(const QString &schemaType);

private:
    TDBObject kind_;
};
