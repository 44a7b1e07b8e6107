#pragma once
#include "ImportBatch.h"
#include "ColumnTypes.h"
#include "SheetData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Clock;
class Database;
class MessageSink;

// What a spreadsheet is imported into.
enum class ExcelTarget { Book, Magazine, Reader };

// Writes the data rows of a worksheet into 图书资料, 期刊资料 or 读者资料. The i-th cell of a row
// goes into the i-th offered column: the table's columns in their stored order without the
// ones never taken from a sheet. Each cell is read by its column's type; a cell that does not
// read (a word in a number column, a text that is no date, a text too wide for its column) sends
// its row to the failures with the reason, never into the table.
//
// A row gets what the editors write for a new record. Books and periodicals: 状态 在馆,
// 借出次数 0, 入库时间 today, a copy number by the numbering rule when the sheet gives none;
// books also 批次 yyyyMM when the sheet gives none, ISBN ToIsbn13(标准ISBN) and, when the sheet
// gives a class number but no call number, the call number the editor allocates; periodicals
// ISSN (or else 标准ISBN) without "-". Readers: the status the reader editor gives (正常, 等待
// for a fixed-rent type), 借阅次数 0, the editor's password, empty package counters. A number
// already stored (or earlier in the sheet) fails its row.
//
// A batch is one transaction with a savepoint per row: a row that cannot be written is rolled
// back alone and reported with its reason, the others are committed together. Every value is
// bound.
class ExcelImporter {
public:
    ExcelImporter(const Database &db, const Clock &clock, MessageSink &sink, ExcelTarget target, int numberWidth);

    static constexpr int BatchSize = 200;

    static QString table(ExcelTarget target);
    // The columns never taken from a sheet.
    static QStringList excludedColumns(ExcelTarget target);
    // The columns the sheet's columns go into, in order, with their types (from the schema).
    static QList<ColumnDef> offeredColumns(ExcelTarget target);

    // A cell read for a column of that type: a bound value, or nullopt with the reason.
    // Blank cells give 0 for numbers, money and flags, null for dates, "" for texts.
    static std::optional<QVariant> cellValue(ColumnType type, const QString &cell, QString *why = nullptr);

    // The data rows of a sheet from dataRow (1-based) on, each as its first columns cells; rows
    // without any value are passed over.
    static QList<QStringList> dataRows(const SheetData &sheet, int dataRow, int columns);

    using Failure = ImportBatch::Failure;
    using BatchResult = ImportBatch::Result;
    BatchResult importBatch(const QList<QStringList> &rows) const;

    // The end-of-import message.
    void reportEnd(int imported, int failed, bool abandoned) const;

private:
    struct Prepared;
    // The values of one row by column name, or the reason it cannot be written.
    std::optional<Prepared> prepare(const QStringList &cells, QString *why) const;
    QString numberTakenText(const QString &number) const;

    const Database &db_;
    const Clock &clock_;
    MessageSink &sink_;
    ExcelTarget target_;
    int width_;
    QList<ColumnDef> offered_;
};
