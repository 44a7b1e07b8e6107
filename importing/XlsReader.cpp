/*
 * Fills a SheetData from the first worksheet of an .xls file, cell by cell through FreeXL, turning
 * each value kind into text. XlsFormulas then adds formula results to the cells left empty, and
 * the sheet is finished.
 */
#include "XlsReader.h"

#include "XlsFormulas.h"

#include <QFile>
#include <freexl.h>

namespace {

QString damaged() { return QStringLiteral("文件已损坏或不是有效的xls工作簿"); }

// Closes the FreeXL handle on every way out (FreeXL asks for a close after a failed open too).
struct Handle {
    const void *h = nullptr;
    ~Handle()
    {
        if (h) freexl_close(h);
    }
};

} // namespace

namespace XlsReader {

bool read(const QString &path, SheetData &sheet, QString &error)
{
    Handle xls;
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &xls.h) != FREEXL_OK) {
        error = damaged();
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        error = QStringLiteral("工作簿设有打开密码，请先在电子表格程序中取消密码后再导入");
        return false;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(xls.h, 0) != FREEXL_OK) {
        error = damaged();
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.h, &rows, &columns) != FREEXL_OK) {
        error = damaged();
        return false;
    }
    // The sheet is reset only after every check has passed, so on each failure above the caller's
    // sheet is left untouched.
    sheet = SheetData();
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            // A cell FreeXL cannot read is skipped rather than failing the whole file.
            if (freexl_get_cell_value(xls.h, r, c, &v) != FREEXL_OK) continue;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = CellText::number(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // Times keep FreeXL's own text, while dates and date-times pass through
            // CellText::isoDate.
            case FREEXL_CELL_TIME: text = QString::fromUtf8(v.value.text_value); break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: text = CellText::isoDate(QString::fromUtf8(v.value.text_value)); break;
            default: break;
            }
            // Empty results are never set, which leaves those cells empty for the formula pass,
            // since it writes only into empty cells.
            if (!text.isEmpty()) sheet.set(int(r), int(c), text);
        }
    // The result is ignored: if the formula pass cannot read the file, the FreeXL cells are kept
    // and the read still succeeds.
    XlsFormulas::read(path, sheet);
    sheet.finish();
    return true;
}

} // namespace XlsReader
