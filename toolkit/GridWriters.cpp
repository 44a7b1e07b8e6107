/*
 * Turns a QTableView into a GridSnapshot of plain values, then writes that snapshot as an xlsx
 * workbook, RTF, tab-separated text or HTML. TakeGridSnapshot walks the visible columns in visual
 * order. It asks cellOf for each cell's shown text and numeric value, and picks each column's
 * alignment. After that, the writers only read the snapshot. Each writer builds its whole file in
 * memory or in a temporary folder and passes the bytes to saveBytes, which replaces the target
 * only on success. write picks the writer from a kind string.
 */
#include "GridWriters.h"

#include "Money.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Snapshot of the grid as displayed

namespace {

// Only the listed integer and floating types count. Bool, char and string values fall to the
// default and are not numbers.
bool isNumericType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Checks run in a fixed order: null value, then the Money type, then the shown text. The text
// decides between three cases: a raw numeric value, a money-looking text that is parsed back, or a
// formatted text whose edit value is numeric. Any path that cannot produce a finite number leaves
// numeric false and keeps only the text.
GridCell cellOf(QTableView *grid, const QModelIndex &index)
{
    GridCell cell;
    const QVariant value = index.data(Qt::DisplayRole);
    // The view paints nothing for a null value, whatever its type.
    if (!value.isValid() || value.isNull())
        return cell;

    // A Money value is taken whole: its own display text and its units divided by Money::Scale. No
    // delegate formatting is consulted.
    if (value.metaType() == QMetaType::fromType<Money>()) {
        const Money m = value.value<Money>();
        cell.text = m.toDisplay();
        cell.numeric = cell.money = true;
        cell.number = double(m.units()) / double(Money::Scale);
        return cell;
    }

    // The delegate's displayText is used so the text matches what the view paints. Without a
    // styled delegate, the plain string conversion stands in.
    if (auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForIndex(index)))
        cell.text = delegate->displayText(value, grid->locale());
    else
        cell.text = value.toString();

    // The money flag comes from this one character appearing in the shown text, not from the
    // value's type.
    const bool shownAsMoney = cell.text.contains(QChar(0xFFE5));
    if (isNumericType(value.typeId())) {
        // A model that hands out the value itself: it is shown as the number it is.
        const double d = value.toDouble();
        // NaN and infinities leave the cell as text only.
        if (std::isfinite(d)) {
            cell.numeric = true;
            cell.number = d;
            cell.money = shownAsMoney;
        }
    } else if (shownAsMoney) {
        // Text shown as money on a non-numeric value is parsed back with Money::parse. When
        // parsing fails, the cell stays a text cell.
        bool ok = false;
        const Money m = Money::parse(cell.text, &ok);
        if (ok) {
            cell.numeric = cell.money = true;
            cell.number = double(m.units()) / double(Money::Scale);
        }
    } else if (isNumericType(index.data(Qt::EditRole).typeId())) {
        // A model that shows formatted text and keeps the value for editing: a number column
        // when the text is the plain number (not "3天" or a flag shown as 是/否).
        bool ok = false;
        // The text is trimmed and parsed with the C locale. So "12.5" gives 12.5, while "3天" or
        // "是" fails and the cell stays text.
        const double d = QLocale::c().toDouble(cell.text.trimmed(), &ok);
        if (ok && std::isfinite(d)) {
            cell.numeric = true;
            cell.number = d;
        }
    }
    return cell;
}

} // namespace

// Returns a snapshot holding only the trimmed title when there is no grid or no model. Otherwise
// it fetches every batch and collects columns in visual order. It then reads every row under the
// root index and decides, per column, whether the column is right-aligned.
GridSnapshot TakeGridSnapshot(QTableView *grid, const QString &title)
{
    GridSnapshot shot;
    shot.title = title.trimmed();
    if (!grid || !grid->model())
        return shot;
    QAbstractItemModel *model = grid->model();
    const QModelIndex root = grid->rootIndex();
    // Query models hand rows out in batches; the export covers all of them.
    while (model->canFetchMore(root))
        model->fetchMore(root);

    // logical maps snapshot column c back to its model column, and every later model lookup goes
    // through it.
    QList<int> logical;
    const QHeaderView *header = grid->horizontalHeader();
    // Walking visual positions and mapping each to its logical index keeps the order the user sees
    // after dragging columns. Hidden columns are skipped.
    for (int v = 0; v < header->count(); ++v) {
        const int l = header->logicalIndex(v);
        if (l < 0 || grid->isColumnHidden(l))
            continue;
        logical << l;
        shot.columns << model->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString();
        // Widths below 20 px are raised to 20, so a collapsed column still gets room in the RTF
        // table.
        shot.columnWidths << std::max(grid->columnWidth(l), 20);
    }

    // Only rows directly under the root index are taken, counted after fetching has finished.
    const int rowCount = model->rowCount(root);
    shot.rows.reserve(rowCount);
    // These are per-column counts of numeric cells and of non-empty text cells. Empty cells count
    // toward neither.
    QList<int> numericCells(logical.size(), 0), textCells(logical.size(), 0);
    for (int r = 0; r < rowCount; ++r) {
        QList<GridCell> row;
        row.reserve(logical.size());
        for (int c = 0; c < logical.size(); ++c) {
            GridCell cell = cellOf(grid, model->index(r, logical[c], root));
            if (cell.numeric)
                ++numericCells[c];
            else if (!cell.text.isEmpty())
                ++textCells[c];
            row << std::move(cell);
        }
        shot.rows << std::move(row);
    }

    for (int c = 0; c < logical.size(); ++c) {
        // By default a column is right-aligned only if it holds at least one number and no text.
        // For example, five numbers plus one "—" leave it left-aligned.
        bool right = numericCells[c] > 0 && textCells[c] == 0;
        // An alignment the model gives for the first row overrides the counted choice for the
        // whole column. Without rows, the counts decide.
        if (rowCount > 0) {
            const QVariant a = model->index(0, logical[c], root).data(Qt::TextAlignmentRole);
            if (a.isValid())
                right = (Qt::Alignment(a.toInt()) & Qt::AlignRight) != 0;
        }
        shot.rightAligned << right;
    }
    return shot;
}

// ---------------------------------------------------------------------------------------------
// Writers

namespace GridWriters {

namespace {

WriteResult failure(const QString &why) { return WriteResult{false, why}; }

// Replaces the target only once the whole content is on disk, so a failed write never leaves a
// half-written file in place of a good one.
WriteResult saveBytes(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    // A short write cancels the save, so commit is never reached and the target stays as it was.
    // The error text is read before cancelling.
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failure(why);
    }
    // commit is the step that puts the finished file in place, and its failure is reported with
    // the file's own error text.
    if (!file.commit())
        return failure(file.errorString());
    return {true, {}};
}

// Display width of a text in character cells: ideographs and full-width forms take two.
int displayWidth(const QString &text)
{
    // Each UTF-16 unit in the listed ranges counts 2, and every other unit counts 1. A surrogate
    // pair counts 2 through its high half, while the low half is skipped. Example: "ab中" gives 1 +
    // 1 + 2 = 4.
    int w = 0;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (ch.isLowSurrogate())
            continue;
        w += (u >= 0x1100 && (u <= 0x115F || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                              || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F)
                              || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6)))
                 || ch.isHighSurrogate()
             ? 2 : 1;
    }
    return w;
}

QString sheetNameFor(const QString &title)
{
    QString name = title.trimmed();
    for (QChar &ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch))
            ch = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    // The cut can expose an apostrophe at the new end, so trailing ones are removed only after it.
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString xlsxError(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

} // namespace

// Writes the bold header row and the data rows below it, sets column widths from the widest
// display text, and freezes the header row. It then closes the workbook and copies the built file
// onto path through saveBytes. The first library error seen is the one reported.
WriteResult writeXlsx(const GridSnapshot &grid, const QString &path)
{
    // The workbook is built in a private folder and then saved over the target in one step.
    QTemporaryDir work;
    if (!work.isValid())
        return failure(work.errorString());
    const QString temp = work.filePath(QStringLiteral("export.xlsx"));
    // encodeName gives the C library file-system-encoded names for both the workbook file and its
    // scratch folder.
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray tmpdir = QFile::encodeName(work.path());

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    // tmpdir points into the local QByteArray, which stays alive until workbook_close has run
    // below.
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *book = workbook_new_opt(tempName.constData(), &options);
    if (!book)
        return failure(QStringLiteral("无法创建工作簿"));

    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetNameFor(grid.title).toUtf8().constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *head = workbook_add_format(book);
    format_set_bold(head);
    lxw_format *money = workbook_add_format(book);
    // Money cells use this two-decimal format for positive and negative values; other numbers are
    // written with no format.
    format_set_num_format(money, "\xEF\xBF\xA5#,##0.00;-\xEF\xBF\xA5#,##0.00");
    lxw_format *text = workbook_add_format(book);
    // Text cells get the "@" text format, so a string such as "0001234" is stored as text rather
    // than as a number.
    format_set_num_format(text, "@");

    lxw_error err = LXW_NO_ERROR;
    // keep records only the first failing call; later errors do not overwrite it.
    auto keep = [&err](lxw_error e) { if (err == LXW_NO_ERROR && e != LXW_NO_ERROR) err = e; };
    // Excel's limit on the length of one cell's text.
    auto cellText = [](const QString &s) { return s.left(32767).toUtf8(); };

    QList<int> widths;
    for (int c = 0; c < grid.columns.size(); ++c) {
        keep(worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(grid.columns[c]).constData(), head));
        widths << displayWidth(grid.columns[c]);
    }
    // The row loop stops at the first recorded error, while the header writes above run
    // regardless.
    for (int r = 0; r < grid.rows.size() && err == LXW_NO_ERROR; ++r) {
        const QList<GridCell> &row = grid.rows[r];
        const lxw_row_t xr = lxw_row_t(r + 1);
        // Cells past the column count are dropped, so a longer row never indexes past widths.
        for (int c = 0; c < row.size() && c < grid.columns.size(); ++c) {
            const GridCell &cell = row[c];
            if (cell.numeric) {
                keep(worksheet_write_number(sheet, xr, lxw_col_t(c), cell.number, cell.money ? money : nullptr));
            } else if (!cell.text.isEmpty()) {
                keep(worksheet_write_string(sheet, xr, lxw_col_t(c), cellText(cell.text).constData(), text));
            }
            // Every cell's shown text counts toward the width, numbers included, measured in
            // display cells.
            widths[c] = std::max(widths[c], displayWidth(cell.text));
        }
    }
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 6, 60), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    // The workbook is written to disk (and freed) only on closing.
    const lxw_error closed = workbook_close(book);
    // workbook_close has already run, so the workbook is freed on every path. A write error is
    // reported in preference to a close error.
    if (err != LXW_NO_ERROR)
        return failure(xlsxError(err));
    if (closed != LXW_NO_ERROR)
        return failure(xlsxError(closed));

    // The finished file is read back whole and handed to saveBytes. The temporary folder is
    // removed when work goes out of scope.
    QFile built(temp);
    if (!built.open(QIODevice::ReadOnly))
        return failure(built.errorString());
    return saveBytes(built.readAll(), path);
}

namespace {

// Escapes text for RTF: the control characters \ { }, line breaks and tabs as control words,
// and every non-ASCII UTF-16 unit as \uN? (signed decimal, '?' for readers that cannot show it).
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r') {
            // CR LF pairs are written once, as the LF's line break
        } else if (u < 0x20) {
            // Other control characters become a blank.
            out += ' ';
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace

// Builds the whole document as bytes, then saves it through saveBytes. It holds the page setup, an
// optional centred bold title, and a shaded header row. One row follows per snapshot row, each
// cell aligned from rightAligned.
WriteResult writeRtf(const GridSnapshot &grid, const QString &path)
{
    // A4 with 2 cm margins; wide grids go landscape and are then narrowed to the page.
    const int margin = 1134;
    int total = 0;
    for (int w : grid.columnWidths)
        total += w * 15;   // pixels at 96 dpi to twips
    // Widths convert at 15 twips per pixel. Example: three 300 px columns make 13500 twips, more
    // than the 9638 left on a portrait page. So the page turns landscape with 14570 available, and
    // scale stays 1.0. Five such columns (22500) would scale by 14570/22500 ≈ 0.65.
    const bool landscape = total > 11906 - 2 * margin;
    const int paperW = landscape ? 16838 : 11906, paperH = landscape ? 11906 : 16838;
    const int avail = paperW - 2 * margin;
    const double scale = total > avail ? double(avail) / total : 1.0;

    // Row definitions: bordered cells; the title row is shaded and repeats on every page.
    auto rowDefinition = [&](bool titleRow) {
        QByteArray def = titleRow ? "\\trowd\\trgaph60\\trleft0\\trhdr" : "\\trowd\\trgaph60\\trleft0";
        int right = 0;
        for (int c = 0; c < grid.columns.size(); ++c) {
            // Each cell's right edge accumulates across the row. A missing width counts as 100 px,
            // and no cell is narrower than 200 twips.
            right += std::max(200, int(grid.columnWidths.value(c, 100) * 15 * scale));
            if (titleRow)
                def += "\\clcbpat2";
            def += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                   "\\clbrdrr\\brdrs\\brdrw10\\cellx" + QByteArray::number(right);
        }
        return def + '\n';
    };
    const QByteArray headDef = rowDefinition(true);
    const QByteArray rowDef = rowDefinition(false);

    QByteArray doc;
    doc += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n";
    doc += "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
    // The colour table's first entry is empty, so the header shading \clcbpat2 refers to the last
    // colour listed here.
    doc += "{\\colortbl;\\red0\\green0\\blue0;\\red232\\green232\\blue232;}\n";
    doc += "{\\info{\\title " + rtfText(grid.title) + "}}\n";
    doc += "\\paperw" + QByteArray::number(paperW) + "\\paperh" + QByteArray::number(paperH)
           + "\\margl" + QByteArray::number(margin) + "\\margr" + QByteArray::number(margin)
           + "\\margt" + QByteArray::number(margin) + "\\margb" + QByteArray::number(margin)
           + (landscape ? "\\landscape" : "") + "\n";
    if (!grid.title.isEmpty())
        doc += "\\pard\\qc\\f0\\b\\fs32 " + rtfText(grid.title) + "\\b0\\par\n";
    doc += "\\pard\\f0\\fs20\n";

    // The header row definition comes before its cells. Each data row below repeats rowDef before
    // its own cells, because every RTF row carries its own definition.
    doc += headDef;
    for (int c = 0; c < grid.columns.size(); ++c)
        doc += "\\pard\\intbl\\qc\\b " + rtfText(grid.columns[c]) + "\\b0\\cell\n";
    doc += "\\row\n";
    for (const QList<GridCell> &row : grid.rows) {
        doc += rowDef;
        for (int c = 0; c < grid.columns.size(); ++c) {
            // value(c) yields an empty cell for rows shorter than the column list, so every row
            // still writes one \cell per column.
            const GridCell cell = row.value(c);
            doc += QByteArray("\\pard\\intbl") + (grid.rightAligned.value(c) ? "\\qr " : "\\ql ")
                   + rtfText(cell.text) + "\\cell\n";
        }
        doc += "\\row\n";
    }
    // An empty paragraph after the last row ends the table, and then the group opened by {\rtf1 is
    // closed.
    doc += "\\pard\\par\n}\n";
    return saveBytes(doc, path);
}

// Each line holds one field per column joined by tabs; rows shorter than the column list get empty
// fields.
WriteResult writeText(const GridSnapshot &grid, const QString &path)
{
    auto flat = [](QString s) {
        // CR LF is replaced first, so a Windows line break becomes one blank, not two. Lone CR, LF
        // and tabs then become one blank each.
        s.replace(QLatin1String("\r\n"), QLatin1String(" "));
        for (QChar &ch : s)
            if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
                ch = QLatin1Char(' ');
        return s;
    };
    QStringList lines;
    QStringList head;
    for (const QString &t : grid.columns)
        head << flat(t);
    lines << head.join(QLatin1Char('\t'));
    for (const QList<GridCell> &row : grid.rows) {
        QStringList fields;
        for (int c = 0; c < grid.columns.size(); ++c)
            fields << flat(row.value(c).text);
        lines << fields.join(QLatin1Char('\t'));
    }
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += lines.join(QLatin1String("\r\n")).toUtf8();
    // The last line also ends with CR LF.
    bytes += "\r\n";
    return saveBytes(bytes, path);
}

// Header and cells pass through esc. Right-aligned columns get class n, which the style sheet
// aligns right.
WriteResult writeHtml(const GridSnapshot &grid, const QString &path)
{
    auto esc = [](const QString &s) {
        QString e = s.toHtmlEscaped();
        // CR LF becomes <br> before lone LF is handled, so a pair gives a single break.
        e.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        e.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        return e;
    };
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n");
    html += QStringLiteral("<title>") + esc(grid.title) + QStringLiteral("</title>\n");
    html += QStringLiteral("<style>\nbody{font-family:\"WenQuanYi Zen Hei\",\"SimSun\",sans-serif;font-size:10pt}\n"
                           "table{border-collapse:collapse}\nth,td{border:1px solid #808080;padding:2px 6px}\n"
                           "th{background:#e8e8e8}\ntd.n{text-align:right}\n</style>\n</head>\n<body>\n");
    if (!grid.title.isEmpty())
        html += QStringLiteral("<h3>") + esc(grid.title) + QStringLiteral("</h3>\n");
    html += QStringLiteral("<table>\n<thead><tr>");
    for (const QString &t : grid.columns)
        html += QStringLiteral("<th>") + esc(t) + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (const QList<GridCell> &row : grid.rows) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < grid.columns.size(); ++c)
            html += (grid.rightAligned.value(c) ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>"))
                    + esc(row.value(c).text) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return saveBytes(html.toUtf8(), path);
}

// Kinds are matched exactly and case-sensitively, and "xls" goes to the xlsx writer. Any other
// kind returns a failure naming the kind.
WriteResult write(const QString &kind, const GridSnapshot &grid, const QString &path)
{
    if (kind == QLatin1String("xls"))
        return writeXlsx(grid, path);
    if (kind == QLatin1String("rtf"))
        return writeRtf(grid, path);
    if (kind == QLatin1String("txt"))
        return writeText(grid, path);
    if (kind == QLatin1String("htm"))
        return writeHtml(grid, path);
    return failure(QStringLiteral("未知的导出格式：") + kind);
}

} // namespace GridWriters
