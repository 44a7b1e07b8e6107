#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// The bytes that separate the parts of an ISO 2709 record.
namespace MarcBytes {
constexpr char RecordEnd = 0x1D;
constexpr char FieldEnd = 0x1E;
constexpr char Delimiter = 0x1F;
}

// Where one record lies in a file.
struct MarcSpan {
    qsizetype offset = 0;
    qsizetype length = 0;
};

// Cuts a file of ISO 2709 records into records. A record is cut by the record length of its
// leader when the byte at that length is the record terminator 0x1D; otherwise (a length that
// counts characters instead of bytes, a damaged length) at the next 0x1D. Line breaks and other
// blanks between records are skipped, so one record per line, CR LF lines and records written
// back to back all read the same.
class MarcReader {
public:
    explicit MarcReader(QByteArrayView data) : data_(data) {}

    // The next record, or nullopt at the end of the data or when the rest cannot be cut into a
    // record (error() says why; the records before it stay good).
    std::optional<MarcSpan> next();
    bool atEnd() const;
    QString error() const { return error_; }
    qsizetype position() const { return pos_; }

    // Every record of data up to the first that cannot be cut; error receives the reason.
    static QList<MarcSpan> scan(QByteArrayView data, QString *error = nullptr);

private:
    void skipSeparators();
    QByteArrayView data_;
    qsizetype pos_ = 0;
    QString error_;
};

// One field of a record: its tag and its bytes (indicators and subfields, up to but without its
// field terminator).
struct MarcField {
    QByteArray tag;
    QByteArrayView data;
};

// A record taken apart: leader, directory and the fields it points to. Every length and
// position is checked against the record before it is used; a directory entry that points
// outside the data area gives no field.
struct MarcRecord {
    QByteArrayView leader;          // 24 bytes
    QList<MarcField> fields;        // in directory order

    // Leader position 9: "a" when the record says its text is UTF-8.
    bool saysUtf8() const { return leader.size() > 9 && leader.at(9) == 'a'; }

    // nullopt with the reason when the leader or the directory holds numbers that are not
    // decimal, or the base address lies outside the record.
    static std::optional<MarcRecord> parse(QByteArrayView record, QString *error = nullptr);
};
