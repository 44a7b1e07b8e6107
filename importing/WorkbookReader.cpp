/*
 * Picks the reader for a spreadsheet file from its first eight bytes and, when neither signature
 * matches, from its extension, then checks the sheet that reader filled. Every failure comes back
 * as one operator message that names the file and gives the reader's own reason after it.
 */
#include "WorkbookReader.h"

#include "CsvReader.h"
#include "OdsReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>

namespace WorkbookReader {

QString fileFilter()
{
    return QStringLiteral("电子表格文件 (*.xlsx *.xls *.ods *.csv);;Excel工作簿 (*.xlsx *.xls);;"
                          "OpenDocument电子表格 (*.ods);;CSV文本文件 (*.csv)");
}

bool read(const QString &path, SheetData &sheet, QString &error)
{
    const QString name = QFileInfo(path).fileName();
    // Every false return below goes through fail, so each message carries the bare file name
    // rather than the full path.
    auto fail = [&](const QString &why) {
        error = QStringLiteral("无法读取文件[%1]：%2").arg(name, why);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    // Eight bytes cover the longer signature; a shorter file yields a shorter head that matches
    // neither.
    const QByteArray head = file.read(8);
    const qint64 size = file.size();
    file.close();
    if (size == 0) return fail(QStringLiteral("文件是空的"));

    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool zip = head.startsWith("PK\x03\x04");
    const bool compound = head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    QString why;
    bool ok = false;
    if (zip) {
        // An OpenDocument file names its kind in its first member; anything else zipped is
        // taken as Office Open XML.
        const ZipArchive archive(path);
        if (archive.contains(QStringLiteral("content.xml")) && !archive.contains(QStringLiteral("xl/workbook.xml")))
            ok = OdsReader::read(path, sheet, why);
        else
            ok = XlsxReader::read(path, sheet, why);
    } else if (compound) {
        // An .xlsx or .ods saved with a password is an encrypted compound file.
        if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods"))
            return fail(QStringLiteral("工作簿设有打开密码，请先在电子表格程序中取消密码后再导入"));
        ok = XlsReader::read(path, sheet, why);
    } else if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) {
        ok = CsvReader::read(path, sheet, why);
    } else {
        return fail(QStringLiteral("不是可以识别的电子表格文件（支持xlsx、xls、ods和csv）"));
    }
    if (!ok) return fail(why);
    if (sheet.tooLarge) {
        // The sheet is emptied so that a caller ignoring the false result holds no partial data.
        sheet = SheetData();
        return fail(QStringLiteral("第一个工作表过大（超过%1个单元格），请分成几个文件导入").arg(SheetData::MaxCells));
    }
    // A reader can succeed and still find no cell; that case also fails here.
    if (sheet.rowCount() == 0 || sheet.columns == 0) return fail(QStringLiteral("第一个工作表中没有数据"));
    return true;
}

} // namespace WorkbookReader
