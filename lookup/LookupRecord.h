#pragma once
#include <QList>
#include <QMetaType>
#include <QString>

// One book record found outside the library (web catalogue, Z39.50 or SRU server), holding the
// values the book editor takes over. An empty value was not found; price is a number text
// ("0" when the record has none).
struct BookLookupRecord {
    QString isbn;           // 标准ISBN as the record gives it
    QString price = QStringLiteral("0");   // 定价
    QString language;       // 语种
    QString title;          // 图书名称
    QString writer;         // 作者信息
    QString city;           // 出版地
    QString publisher;      // 出版社
    QString year;           // 出版年
    QString carrier;        // 载体形态
    QString pages;          // 页码
    QString printType;      // 印刷版面
    QString size;           // 开本
    QString accessory;      // 配送物品
    QString series;         // 所属丛书
    QString summary;        // 内容简介
    QString className;      // 分类名
    QString classCode;      // 分类号
    QString edition;        // 版次
    QString memo;           // 备注信息
};

// One periodical record found outside the library, with the values the periodical editor and
// the reference table Magazine take over.
struct MagazineLookupRecord {
    QString issn;           // 标准ISSN as the record gives it (with "-")
    QString price = QStringLiteral("0");   // 定价
    QString language;       // 语种
    QString title;          // 期刊名称
    QString city;           // 出版地
    QString publisher;      // 出版社
    QString size;           // 开本
    QString frequency;      // 刊期类别
    QString className;      // 分类名 (subject)
    QString classCode;      // 分类号
    QString editors;        // 主编信息, names joined with "/"
};

Q_DECLARE_METATYPE(BookLookupRecord)
Q_DECLARE_METATYPE(MagazineLookupRecord)
