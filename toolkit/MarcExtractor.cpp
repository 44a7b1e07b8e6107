#include "MarcExtractor.h"

namespace {

// How far a value reaches from its subfield.
enum class Reach {
    NextSubfield,   // up to the next subfield delimiter
    FieldEnd,       // the rest of the field
    StopCodes,      // up to the first of the stop codes the field has after the value (in the
                    // order listed, not the order met), else to the end of the field
};

struct Rule {
    int tag;
    char code;
    Reach reach;
    const char *stops = "";
};

// Books: the fourteen list columns in order.
const Rule kBookRules[] = {
    {200, 'a', Reach::NextSubfield},        // 图书名称
    {10, 'a', Reach::NextSubfield},         // 标准ISBN
    {690, 'a', Reach::NextSubfield},        // 分类号
    {606, 'a', Reach::FieldEnd},            // 分类名
    {200, 'f', Reach::StopCodes, "g"},      // 作者信息
    {10, 'd', Reach::FieldEnd},             // 定价
    {210, 'c', Reach::StopCodes, "cd"},     // 出版社: up to a second $c, else up to $d
    {210, 'a', Reach::NextSubfield},        // 出版地
    {210, 'd', Reach::FieldEnd},            // 出版年
    {215, 'a', Reach::StopCodes, "cd"},     // 页码
    {215, 'd', Reach::StopCodes, "e"},      // 开本
    {101, 'a', Reach::NextSubfield},        // 语种
    {215, 'e', Reach::FieldEnd},            // 配送物品
    {330, 'a', Reach::FieldEnd},            // 内容简介
};

// Periodicals: the thirteen list columns in order.
const Rule kMagazineRules[] = {
    {200, 'a', Reach::NextSubfield},        // 期刊名称
    {11, 'a', Reach::NextSubfield},         // 标准ISSN
    {336, 'a', Reach::FieldEnd},            // 刊期类别
    {690, 'a', Reach::NextSubfield},        // 分类号
    {606, 'a', Reach::FieldEnd},            // 分类名
    {200, 'f', Reach::StopCodes, "g"},      // 主编信息
    {11, 'd', Reach::FieldEnd},             // 定价
    {210, 'c', Reach::StopCodes, "cd"},     // 出版社
    {210, 'a', Reach::NextSubfield},        // 出版地
    {210, 'd', Reach::FieldEnd},            // 出版时间
    {215, 'd', Reach::StopCodes, "e"},      // 开本
    {101, 'a', Reach::NextSubfield},        // 语种
    {215, 'e', Reach::FieldEnd},            // 附件
};

struct Table {
    const Rule *rules;
    int count;
};

Table table(MarcKind kind)
{
    if (kind == MarcKind::Book) return {kBookRules, int(std::size(kBookRules))};
    return {kMagazineRules, int(std::size(kMagazineRules))};
}

int tagNumber(const QByteArray &tag)
{
    int n = 0;
    for (char c : tag) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return tag.isEmpty() ? -1 : n;
}

qsizetype findSubfield(QByteArrayView field, char code, qsizetype from)
{
    const char pair[2] = {MarcBytes::Delimiter, code};
    return field.indexOf(QByteArrayView(pair, 2), from);
}

// The bytes of one value, or an empty view when the subfield is absent.
QByteArrayView valueBytes(QByteArrayView field, const Rule &rule, bool *found)
{
    const qsizetype at = findSubfield(field, rule.code, 0);
    *found = at >= 0;
    if (at < 0) return {};
    const qsizetype from = at + 2;
    qsizetype end = field.size();
    switch (rule.reach) {
    case Reach::NextSubfield: {
        const qsizetype d = field.indexOf(MarcBytes::Delimiter, from);
        if (d >= 0) end = d;
        break;
    }
    case Reach::FieldEnd:
        break;
    case Reach::StopCodes:
        for (const char *s = rule.stops; *s; ++s) {
            const qsizetype d = findSubfield(field, *s, from);
            if (d >= 0) {
                end = d;
                break;
            }
        }
        break;
    }
    return field.sliced(from, end - from);
}

} // namespace

MarcExtractor::MarcExtractor(MarcKind kind, MarcCharset charset)
    : kind_(kind), charset_(charset),
      gb_("GB18030", QStringConverter::Flag::Stateless),
      utf8_(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
}

QStringList MarcExtractor::columns(MarcKind kind)
{
    if (kind == MarcKind::Book)
        return {QStringLiteral("图书名称"), QStringLiteral("标准ISBN"), QStringLiteral("分类号"), QStringLiteral("分类名"),
                QStringLiteral("作者信息"), QStringLiteral("定价"), QStringLiteral("出版社"), QStringLiteral("出版地"),
                QStringLiteral("出版年"), QStringLiteral("页码"), QStringLiteral("开本"), QStringLiteral("语种"),
                QStringLiteral("配送物品"), QStringLiteral("内容简介")};
    return {QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("刊期类别"), QStringLiteral("分类号"),
            QStringLiteral("分类名"), QStringLiteral("主编信息"), QStringLiteral("定价"), QStringLiteral("出版社"),
            QStringLiteral("出版地"), QStringLiteral("出版时间"), QStringLiteral("开本"), QStringLiteral("语种"),
            QStringLiteral("附件")};
}

bool MarcExtractor::readsUtf8(const MarcRecord &record) const
{
    if (charset_ == MarcCharset::Utf8) return true;
    if (charset_ == MarcCharset::Gbk) return false;
    return record.saysUtf8();
}

QString MarcExtractor::withoutCurrency(const QString &price)
{
    const QString t = price.trimmed();
    auto letter = [](QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')); };
    if (t.size() >= 3 && letter(t.at(0)) && letter(t.at(1)) && letter(t.at(2))) return t.mid(3).trimmed();
    return t;
}

QStringList MarcExtractor::extract(const MarcRecord &record)
{
    const Table t = table(kind_);
    QStringDecoder &decoder = readsUtf8(record) ? utf8_ : gb_;
    QStringList values(t.count);
    for (const MarcField &f : record.fields) {
        const int tag = tagNumber(f.tag);
        if (tag < 0) continue;
        for (int i = 0; i < t.count; ++i) {
            const Rule &rule = t.rules[i];
            if (rule.tag != tag) continue;
            // A tag met again replaces what its earlier occurrence gave.
            bool found = false;
            const QByteArrayView bytes = valueBytes(f.data, rule, &found);
            if (!found) {
                values[i].clear();
                continue;
            }
            QString text = decoder.decode(bytes);
            decoder.resetState();
            text.replace(QLatin1Char('"'), QLatin1Char('\''));
            // Further subfields inside the value, written as yaz-marcdump writes them.
            for (qsizetype d = text.indexOf(QChar(MarcBytes::Delimiter)); d >= 0;
                 d = text.indexOf(QChar(MarcBytes::Delimiter), d)) {
                const bool hasCode = d + 1 < text.size();
                const QString shown = QStringLiteral(" $") + (hasCode ? QString(text.at(d + 1)) : QString()) + QLatin1Char(' ');
                text.replace(d, hasCode ? 2 : 1, shown);
                d += shown.size();
            }
            values[i] = text.trimmed();
        }
    }
    const int price = priceColumn(kind_);
    values[price] = withoutCurrency(values[price]);
    return values;
}
