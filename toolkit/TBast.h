#pragma once
#include "Dialect.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Database;
class QComboBox;

// The data toolkit every screen uses: the engine's SQL fragments, the two message boxes,
// list fills and one-value queries, schema edits, and the widget helpers (progress window,
// grid sorting, check lists, images, video capture, folder picker, date format).
class TBast : public QObject {
    Q_OBJECT
public:
    explicit TBast(QObject *parent = nullptr);

    // The shared connection (not owned) and its engine.
    Database *AdoConnection() const { return db_; }
    void setAdoConnection(Database *db) { db_ = db; }
    TDBObject DBObject() const { return dialect_.kind(); }
    void setDBObject(TDBObject kind) { dialect_ = Dialect(kind); }
    const Dialect &dialect() const { return dialect_; }

    // Fragments of the engine.
    QString DateQuote() const { return dialect_.dateQuote(); }
    QString TextQuote() const { return dialect_.textQuote(); }
    QString TrueValue() const { return dialect_.trueValue(); }
    QString FalseValue() const { return dialect_.falseValue(); }
    QString SumOrZero(const QString &x) const { return dialect_.sumOrZero(x); }
    QString CountOrZero(const QString &x) const { return dialect_.countOrZero(x); }
    QString SubstringExpr(const QString &x, int start, int length) const { return dialect_.substringExpr(x, start, length); }

    // Messages through the current MessageSink (caption "系统提示").
    void Notify(const QString &text, const QString &kind) const;
    bool Ask(const QString &text, const QString &kind) const;

    // List fills and one-value queries. Without a connection they say "没有找到数据源！" (error)
    // and do nothing; a failing statement throws DbError to the caller.
    void FillListBySql(QStringList &list, const QString &sql) const;
    bool FillDistinctList(QStringList &list, const QString &table, const QString &field) const;
    void FillChoiceList(QStringList &list, const QString &table, const QString &field) const;
    bool ValueExists(const QString &table, const QString &field, const QString &value) const;
    void NextSerial(const QString &table, const QString &orderField, QString &out, int width, const QString &valueField) const;
    void FillYearList(QStringList &list, int n) const;
    // Combo-box forms: replace the items, keep the edit text.
    void FillListBySql(QComboBox *box, const QString &sql) const;
    bool FillDistinctList(QComboBox *box, const QString &table, const QString &field) const;
    void FillChoiceList(QComboBox *box, const QString &table, const QString &field) const;

    // Schema edits in the schema language (see SchemaEditor).
    bool AddMissingColumns(const QString &table, const QString &spec) const;
    void CreateTableIfMissing(const QString &table, const QString &spec) const;

private:
    bool requireConnection() const;
    Database *db_ = nullptr;
    Dialect dialect_;
};
