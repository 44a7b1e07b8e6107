/*
 * Cuts a byte buffer of ISO 2709 records into record spans and takes one record apart into its
 * leader and fields. MarcReader::next skips blanks, reads the five-digit length of the leader and
 * trusts it only when it ends on a 0x1D; otherwise it searches for the next 0x1D. After the first
 * failure error_ is set and every later call returns nullopt. scan runs next over a whole buffer,
 * and MarcRecord::parse then walks one record's directory to slice its fields out of the data
 * area.
 */
#include "MarcReader.h"

namespace {

// A decimal number written in the n bytes at from (blanks around it allowed), or -1.
qsizetype number(QByteArrayView bytes, qsizetype from, qsizetype n)
{
    // Returns -1 for a range outside the bytes, so callers can pass positions read from damaged
    // headers without checking them first; " 123 " gives 123, "12a" gives -1.
    if (from < 0 || n <= 0 || from + n > bytes.size()) return -1;
    QByteArrayView t = bytes.sliced(from, n).trimmed();
    if (t.isEmpty()) return -1;
    qsizetype value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isSeparator(char c)
{
    // NUL and 0x1A (Ctrl-Z) between records count as separators, like line breaks.
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0' || c == 0x1A;
}

} // namespace

void MarcReader::skipSeparators()
{
    while (pos_ < data_.size() && isSeparator(data_.at(pos_))) ++pos_;
}

bool MarcReader::atEnd() const
{
    // Works on a copy of pos_ so this const check does not move the reader.
    qsizetype p = pos_;
    while (p < data_.size() && isSeparator(data_.at(p))) ++p;
    return p >= data_.size();
}

std::optional<MarcSpan> MarcReader::next()
{
    // Once an error is recorded the reader stays stopped.
    if (!error_.isEmpty()) return std::nullopt;
    skipSeparators();
    if (pos_ >= data_.size()) return std::nullopt;
    const qsizetype left = data_.size() - pos_;
    if (left < 24) {
        error_ = QStringLiteral("记录不完整：只剩%1个字节，不足24个字节的记录头").arg(left);
        return std::nullopt;
    }
    const qsizetype length = number(data_, pos_, 5);
    if (length < 0) {
        error_ = QStringLiteral("记录头的记录长度不是数字，不是Marc数据");
        return std::nullopt;
    }
    MarcSpan span{pos_, 0};
    // Example: the leader says 00500 and the byte at pos_+499 is 0x1D, so the span is 500 bytes. A
    // length that counts characters misses the 0x1D and falls to the search below.
    if (length >= 24 && length <= left && data_.at(pos_ + length - 1) == MarcBytes::RecordEnd) {
        span.length = length;
    } else {
        // The length does not end at a terminator: the record ends at the next one.
        const qsizetype end = data_.indexOf(MarcBytes::RecordEnd, pos_ + 24);
        if (end >= 0) span.length = end + 1 - pos_;
        else if (length >= 24 && length <= left) span.length = length;
        else {
            error_ = QStringLiteral("记录不完整：记录头标明%1个字节，文件只剩%2个字节，且没有记录结束符").arg(length).arg(left);
            return std::nullopt;
        }
    }
    // The next call starts at the byte after this record's terminator.
    pos_ += span.length;
    return span;
}

QList<MarcSpan> MarcReader::scan(QByteArrayView data, QString *error)
{
    MarcReader reader(data);
    QList<MarcSpan> spans;
    while (const std::optional<MarcSpan> s = reader.next()) spans.append(*s);
    // The error is copied even when empty, so the caller's string is cleared after a clean scan.
    if (error) *error = reader.error();
    return spans;
}

std::optional<MarcRecord> MarcRecord::parse(QByteArrayView record, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<MarcRecord> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (record.size() < 24) return fail(QStringLiteral("记录不足24个字节"));
    MarcRecord r;
    r.leader = record.first(24);
    // The record length only has to be a number here; the span has already fixed the record's
    // size.
    if (number(record, 0, 5) < 0) return fail(QStringLiteral("记录头的记录长度不是数字"));
    const qsizetype base = number(record, 12, 5);
    if (base < 0) return fail(QStringLiteral("记录头的数据基地址不是数字"));

    // The data area ends before the record terminator.
    qsizetype dataEnd = record.size();
    if (record.at(dataEnd - 1) == MarcBytes::RecordEnd) --dataEnd;
    // The directory may not run past the base address or into the terminator.
    const qsizetype directoryEnd = qMin(base, dataEnd);

    // Leader positions 20 and 21 give the widths of the length and the start of each entry.
    auto width = [&](int at, int usual) {
        const char c = record.at(at);
        return c >= '1' && c <= '9' ? c - '0' : usual;
    };
    // Digits 1 to 9 in positions 20 and 21 set the widths, anything else gives 4 and 5; position
    // 22 adds its digit, so the usual entry is 3+4+5+0 = 12 bytes.
    const int lengthWidth = width(20, 4);
    const int startWidth = width(21, 5);
    const int extra = record.at(22) >= '0' && record.at(22) <= '9' ? record.at(22) - '0' : 0;
    const int entrySize = 3 + lengthWidth + startWidth + extra;

    int entry = 0;
    // The directory ends at its 0x1E or when a whole entry no longer fits before directoryEnd.
    for (qsizetype p = 24; p + entrySize <= directoryEnd && record.at(p) != MarcBytes::FieldEnd; p += entrySize) {
        ++entry;
        const qsizetype length = number(record, p + 3, lengthWidth);
        const qsizetype start = number(record, p + 3 + lengthWidth, startWidth);
        if (length < 0 || start < 0)
            return fail(QStringLiteral("目录区第%1项的字段长度或起始位置不是数字").arg(entry));
        // A field that does not lie wholly inside the data area is not read.
        if (base + start + length > dataEnd || base < 24) continue;
        QByteArrayView bytes = record.sliced(base + start, length);
        const qsizetype end = bytes.indexOf(MarcBytes::FieldEnd);
        // A field is cut at its first 0x1E, so the terminator and anything after it stay out of
        // its bytes.
        if (end >= 0) bytes = bytes.first(end);
        // The tag is copied, but the field's bytes stay a view into record and are only good while
        // that buffer lives.
        r.fields.append({record.sliced(p, 3).toByteArray(), bytes});
    }
    return r;
}
