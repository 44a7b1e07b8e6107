#pragma once
// MARC fixture files for the import tests: records written by YAZ's own ISO 2709 writer, in
// GBK or UTF-8, laid out one per line, back to back or with CR LF.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringEncoder>

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>

namespace MarcFixture {

struct Subfield { char code; QString value; };
struct Field { QByteArray tag; QString indicators; QList<Subfield> subfields; };
using Record = QList<Field>;

inline QByteArray encode(const QString &text, bool utf8)
{
    if (utf8) return text.toUtf8();
    QStringEncoder gbk("GB18030");
    return gbk.encode(text);
}

// One record as YAZ writes it; leader position 9 "a" for UTF-8 when markUtf8.
inline QByteArray write(const Record &record, bool utf8, bool markUtf8 = false)
{
    yaz_marc_t mt = yaz_marc_create();
    int indicatorLength, identifierLength, base, lengthData, lengthStart, lengthImpl;
    QByteArray leader("00000nam0 2200000   450 ");
    if (markUtf8) leader[9] = 'a';
    yaz_marc_set_leader(mt, leader.constData(), &indicatorLength, &identifierLength, &base, &lengthData,
                        &lengthStart, &lengthImpl);
    for (const Field &f : record) {
        const QByteArray ind = f.indicators.toLatin1();
        yaz_marc_add_datafield(mt, f.tag.constData(), ind.constData(), size_t(ind.size()));
        for (const Subfield &s : f.subfields) {
            const QByteArray data = QByteArray(1, s.code) + encode(s.value, utf8);
            yaz_marc_add_subfield(mt, data.constData(), size_t(data.size()));
        }
    }
    WRBUF buf = wrbuf_alloc();
    yaz_marc_write_iso2709(mt, buf);
    QByteArray out(wrbuf_buf(buf), qsizetype(wrbuf_len(buf)));
    wrbuf_destroy(buf);
    yaz_marc_destroy(mt);
    return out;
}

enum class Layout { Lines, Concatenated, CrLf };

inline QByteArray file(const QList<QByteArray> &records, Layout layout)
{
    QByteArray out;
    for (const QByteArray &r : records) {
        out += r;
        if (layout == Layout::Lines) out += '\n';
        else if (layout == Layout::CrLf) out += "\r\n";
    }
    return out;
}

// A book record with the usual CNMARC fields.
inline Record book(const QString &title, const QString &isbn, const QString &price)
{
    return {
        {"010", "  ", {{'a', isbn}, {'d', price}}},
        {"101", "0 ", {{'a', QStringLiteral("chi")}}},
        {"200", "1 ", {{'a', title}, {'f', QStringLiteral("曹雪芹著")}, {'g', QStringLiteral("高鹗续")}}},
        {"210", "  ", {{'a', QStringLiteral("北京")}, {'c', QStringLiteral("人民文学出版社")}, {'d', QStringLiteral("2008")}}},
        {"215", "  ", {{'a', QStringLiteral("356页")}, {'c', QStringLiteral("图")}, {'d', QStringLiteral("21cm")}, {'e', QStringLiteral("光盘1张")}}},
        {"606", "0 ", {{'a', QStringLiteral("章回小说")}, {'x', QStringLiteral("研究")}}},
        {"690", "  ", {{'a', QStringLiteral("I242.4")}, {'v', QStringLiteral("4")}}},
        {"330", "  ", {{'a', QStringLiteral("一部\"长篇\"小说。")}}},
    };
}

} // namespace MarcFixture
