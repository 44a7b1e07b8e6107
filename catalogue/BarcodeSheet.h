#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class Database;
class LabelPrinter;
class MessageSink;

// One range of self-made barcodes as the list of 自制条码 keeps it: name, prefix and suffix ("无"
// when there is none) and the start and end numbers as typed.
struct BarcodeRange {
    QString name;
    QString prefix;
    QString suffix;
    QString start;
    QString end;

    static QString none() { return QStringLiteral("无"); }
    // Digits of every code: the longer of the start and end texts.
    int width() const { return int(std::max(start.size(), end.size())); }
    qint64 count() const;
    // The code of number n: n left-padded with 0 to the width, between prefix and suffix.
    QString code(qint64 n) const;
    // Every code of the range, start to end.
    QStringList codes() const;
    // The name printed under the codes (empty for "无").
    QString caption() const { return name == none() ? QString() : name; }
};

// The rules of 自制条码 (Tfrmtiaoma): the list of ranges, and printing them through the work
// table 条码 onto a label sheet that may already have some labels used. The list lives as long
// as the object; the screen that owns it is hidden, not destroyed, so it survives until the
// program ends.
class BarcodeSheet {
public:
    // A print of more labels than this asks first.
    static constexpr qint64 AskAbove = 10000;
    // One print never holds more labels than this (over 1,500 sheets of 65).
    static constexpr qint64 MostLabels = 100000;

    // Where the screen puts the cursor after a refusal of 添加条码信息.
    enum class Field { None, Name, Prefix, Suffix, Start, End };
    struct Refusal {
        Field focus = Field::None;
        Field select = Field::None;
    };

    BarcodeSheet(const Database &db, MessageSink &sink) : db_(db), sink_(sink) {}

    const QList<BarcodeRange> &ranges() const { return ranges_; }

    // 添加条码信息: checks the inputs and appends the range (trimmed; an empty name, prefix or
    // suffix becomes "无"). On a refusal the reason is shown, the list stays as it was and
    // *refusal tells the screen where to put the cursor.
    bool addRange(const QString &name, const QString &prefix, const QString &suffix, const QString &start,
                  const QString &end, Refusal *refusal = nullptr);
    // 清除选中信息 / 清除全部信息.
    bool removeRange(int index);
    void clear() { ranges_.clear(); }

    // Blank labels in front of the first code when printing from row and column (both from 1)
    // of a sheet columns labels wide; 0 when either is not a position.
    static int skipCount(int row, int column, int columns);
    // Labels all ranges make together.
    qint64 labelCount() const;

    // 打印: refills the work table (skip blank rows, then every code of every range in list
    // order) and reads it back in ID order into out, in one transaction that other workstations
    // printing at the same moment wait for, so that each prints only its own labels. Asks first
    // above AskAbove labels; refuses an empty list, more than MostLabels labels and codes that do
    // not fit the labels of out's geometry. False (nothing printed, the table as it was) on a
    // refusal, a No or a database error (shown after the rollback).
    bool print(int row, int column, LabelPrinter &out);

private:
    const Database &db_;
    MessageSink &sink_;
    QList<BarcodeRange> ranges_;
};
