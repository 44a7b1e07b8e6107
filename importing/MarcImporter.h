#pragma once
#include "ImportBatch.h"
#include "MarcExtractor.h"
#include "RecordHelpers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Clock;
class Database;
class MessageSink;

// Writes checked MARC rows (values in MarcExtractor::columns() order) into 图书资料 or 期刊资料
// with the values the catalogue editors write for a new copy: 状态 在馆, 借出次数 0, 入库时间
// today, a copy number by the numbering rule (the newest number plus one, padded to the
// configured width; numbers already taken are passed over), and for books 批次 yyyyMM, ISBN
// ToIsbn13(标准ISBN) and the call number the editor allocates; for periodicals ISSN is the ISSN
// without "-".
//
// A batch is one transaction with a savepoint per row: a row that cannot be written is rolled
// back alone and reported with its reason, the others are committed together. Every value is
// bound.
class MarcImporter {
public:
    MarcImporter(const Database &db, const Clock &clock, MessageSink &sink, MarcKind kind, int numberWidth);

    // Rows a batch (one transaction) holds. On SQLite each commit writes every index page the
    // batch changed, and the copy table's indexes change a page for nearly every row, so fewer,
    // larger commits are much faster; PostgreSQL gains little from more than a few hundred rows,
    // and a smaller batch keeps the window quicker to answer between batches.
    static int batchSize(const Database &db);

    using Failure = ImportBatch::Failure;
    using BatchResult = ImportBatch::Result;
    BatchResult importBatch(const QList<QStringList> &rows) const;

    // The end-of-import message.
    void reportEnd(int imported, int failed, bool abandoned) const;

    // 定价 to store: a number as given, anything else 0.
    static QString storedPrice(const QString &shown);
    // 出版时间 of a periodical as the date 出版日期 takes, when it is a whole date.
    static QDate publicationDate(const QString &text);

private:
    // Why a row cannot be written before the database is asked, or empty.
    QString check(const QStringList &values) const;
    void insertBook(const QStringList &values, const QString &number, const RecordHelpers::CallNumber &call) const;
    void insertMagazine(const QStringList &values, const QString &number) const;

    const Database &db_;
    const Clock &clock_;
    MessageSink &sink_;
    MarcKind kind_;
    int width_;
    QList<int> columnWidths_;   // the widest text each list value's column holds (0: no limit)
    int callNumberWidth_ = 0;
};
