#pragma once
#include "MarcReader.h"

#include <QStringDecoder>
#include <QStringList>

// What a MARC file holds: book records (to 图书资料) or periodical records (to 期刊资料).
enum class MarcKind { Book, Magazine };

// How the bytes of a file are read. Auto: GBK (read as GB18030, its superset), except records
// whose leader says UTF-8.
enum class MarcCharset { Auto, Gbk, Utf8 };

// Takes the list values out of a record, by the tag table of the kind. One parser, two tables:
// books give fourteen values, periodicals thirteen, in the order of columns(). Values are
// decoded from the record's character set (bytes that do not decode become U+FFFD), double
// quotes become apostrophes, and values are trimmed. A subfield delimiter inside a value that
// runs on over further subfields is shown as yaz-marcdump shows it: " $x ".
class MarcExtractor {
public:
    explicit MarcExtractor(MarcKind kind, MarcCharset charset = MarcCharset::Auto);

    MarcKind kind() const { return kind_; }
    static QStringList columns(MarcKind kind);
    QStringList columns() const { return columns(kind_); }
    // Which value is the price (定价).
    static int priceColumn(MarcKind kind) { return kind == MarcKind::Book ? 5 : 6; }

    QStringList extract(const MarcRecord &record);

    // 定价 as shown: the subfield without a leading three-letter currency code ("CNY25.00" and
    // "25.00" both give 25.00).
    static QString withoutCurrency(const QString &price);

    // "a" in leader position 9 reads as UTF-8 only under Auto.
    bool readsUtf8(const MarcRecord &record) const;

private:
    MarcKind kind_;
    MarcCharset charset_;
    QStringDecoder gb_;
    QStringDecoder utf8_;
};
