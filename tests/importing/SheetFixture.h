#pragma once
// Workbooks written by the tests: zip archives through minizip (hand-made .xlsx parts and .ods
// spreadsheets) and .xlsx workbooks through libxlsxwriter.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <minizip/zip.h>
#include <xlsxwriter.h>

namespace SheetFixture {

using Members = QList<QPair<QString, QByteArray>>;

inline bool writeZip(const QString &path, const Members &members)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z) return false;
    bool ok = true;
    for (const auto &m : members) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(z, m.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(z, m.second.constData(), unsigned(m.second.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(z) == ZIP_OK;
    }
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

// An .ods spreadsheet whose first table holds rowsXml (<table:table-row> elements); a second
// table follows that must not be read. encrypted marks content.xml as encrypted in the manifest.
inline bool writeOds(const QString &path, const QString &rowsXml, bool encrypted = false)
{
    const QByteArray content =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
                       "<office:body><office:spreadsheet>"
                       "<table:table table:name=\"读者\"><table:table-column table:number-columns-repeated=\"1024\"/>%1"
                       "</table:table>"
                       "<table:table table:name=\"其他\"><table:table-row><table:table-cell office:value-type=\"string\">"
                       "<text:p>第二张表</text:p></table:table-cell></table:table-row></table:table>"
                       "</office:spreadsheet></office:body></office:document-content>")
            .arg(rowsXml)
            .toUtf8();
    QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">";
    if (encrypted) manifest += "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/>";
    manifest += "</manifest:file-entry></manifest:manifest>";
    return writeZip(path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                           {QStringLiteral("META-INF/manifest.xml"), manifest},
                           {QStringLiteral("content.xml"), content}});
}

inline QString odsText(const QString &text, int repeat = 1)
{
    return QStringLiteral("<table:table-cell office:value-type=\"string\"%1><text:p>%2</text:p></table:table-cell>")
        .arg(repeat > 1 ? QStringLiteral(" table:number-columns-repeated=\"%1\"").arg(repeat) : QString(), text);
}

inline QString odsEmpty(int repeat = 1)
{
    return repeat > 1 ? QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>").arg(repeat)
                      : QStringLiteral("<table:table-cell/>");
}

inline QString odsRow(const QString &cells, int repeat = 1)
{
    return QStringLiteral("<table:table-row%1>%2</table:table-row>")
        .arg(repeat > 1 ? QStringLiteral(" table:number-rows-repeated=\"%1\"").arg(repeat) : QString(), cells);
}

// The reader workbook of the tests, as libxlsxwriter writes it.
//   row 1: titles 编号 姓名 性别 类型 押金 有效期限制 办证日期 截止日期 出生日期 单位部门
//   row 2: R0001 (text), 张三, 男, 学生, 100 (number), 有, 2024-03-01 (a date cell),
//          2025-03-01 (a date cell), "1990-05-06" (a date typed as text), O'Brien书店
//   row 3: empty
//   row 4: 20240001 (a number), 李四, 女, 教师, blank, 无, blank, blank, blank, 一个很长的单位
//   row 5: a merged area over the first two columns holding 合并, 性别 女, then nothing
inline bool writeReaderXlsx(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb) return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "读者清单");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    const char *titles[] = {"编号", "姓名", "性别", "类型", "押金", "有效期限制", "办证日期", "截止日期", "出生日期", "单位部门"};
    for (int c = 0; c < 10; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    worksheet_write_string(ws, 1, 0, "R0001", nullptr);
    worksheet_write_string(ws, 1, 1, "张三", nullptr);
    worksheet_write_string(ws, 1, 2, "男", nullptr);
    worksheet_write_string(ws, 1, 3, "学生", nullptr);
    worksheet_write_number(ws, 1, 4, 100, nullptr);
    worksheet_write_string(ws, 1, 5, "有", nullptr);
    lxw_datetime issued = {2024, 3, 1, 0, 0, 0};
    lxw_datetime ends = {2025, 3, 1, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 6, &issued, date);
    worksheet_write_datetime(ws, 1, 7, &ends, date);
    worksheet_write_string(ws, 1, 8, "1990-05-06", nullptr);
    worksheet_write_string(ws, 1, 9, "O'Brien书店", nullptr);
    worksheet_write_number(ws, 3, 0, 20240001, nullptr);
    worksheet_write_string(ws, 3, 1, "李四", nullptr);
    worksheet_write_string(ws, 3, 2, "女", nullptr);
    worksheet_write_string(ws, 3, 3, "教师", nullptr);
    worksheet_write_string(ws, 3, 5, "无", nullptr);
    worksheet_write_string(ws, 3, 9, "一个很长的单位", nullptr);
    worksheet_merge_range(ws, 4, 0, 4, 1, "合并", nullptr);
    worksheet_write_string(ws, 4, 2, "女", nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace SheetFixture
