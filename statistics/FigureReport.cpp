/*
 * Turns the collected report items into an HTML QTextDocument and prints it, either through a
 * print preview or straight into an A4 PDF. document walks the items in order and opens one
 * two-column table for each run of consecutive fields, closing it before any other item. It ends
 * the page with the print date. print lays that document out on the given printer and then
 * discards it.
 */
#include "FigureReport.h"

#include "GridPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QFile>
#include <QUrl>
#include <memory>

QTextDocument *FigureReport::document(QPrinter *printer) const
{
    // The caller owns the returned document; print holds it in a unique_ptr.
    auto *doc = new QTextDocument;
    QFont font(GridPrinter::fontFamily());
    font.setPointSize(11);
    doc->setDefaultFont(font);
    // Sizes are in points and screen pixels; printing lays the document out for the printer's page.
    Q_UNUSED(printer);

    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h1 align=\"center\" style=\"font-size:20pt\">%1</h1>").arg(title_.toHtmlEscaped());
    int picture = 0;
    bool inTable = false;
    // Consecutive fields share one table, so their labels and values line up; every other item
    // ends the table first.
    auto closeTable = [&] {
        if (inTable) html += QStringLiteral("</table>");
        inTable = false;
    };
    for (const Item &item : items_) {
        switch (item.kind) {
        case Heading:
            closeTable();
            html += QStringLiteral("<h2 align=\"center\" style=\"font-size:15pt\">%1</h2>").arg(item.text.toHtmlEscaped());
            break;
        case Line:
            closeTable();
            html += QStringLiteral("<p align=\"center\">%1</p>").arg(item.text.toHtmlEscaped());
            break;
        case Section:
            closeTable();
            html += QStringLiteral("<h3 style=\"font-size:13pt\">%1</h3>").arg(item.text.toHtmlEscaped());
            break;
        case Field:
            if (!inTable)
                html += QStringLiteral("<table cellpadding=\"3\" style=\"margin-left:40px\">");
            inTable = true;
            html += QStringLiteral("<tr><td width=\"200\">%1</td><td align=\"right\" width=\"200\">%2</td></tr>")
                        .arg(item.text.toHtmlEscaped(), item.value.toHtmlEscaped());
            break;
        case Picture: {
            closeTable();
            // Each picture gets its own resource name, picture0, picture1 and so on, which its img
            // tag refers to.
            const QString name = QStringLiteral("report://picture%1").arg(picture++);
            doc->addResource(QTextDocument::ImageResource, QUrl(name), item.image);
            // About the width of the text on an A4 page.
            const int w = std::min(640, item.image.width());
            html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\"></p>").arg(name).arg(w);
            break;
        }
        }
    }
    closeTable();
    html += QStringLiteral("<p align=\"right\">打印日期：%1</p>")
                .arg(printDate_.toString(QStringLiteral("yyyy年MM月dd日")));
    html += QStringLiteral("</body></html>");
    doc->setHtml(html);
    return doc;
}

void FigureReport::print(QPrinter *printer) const
{
    std::unique_ptr<QTextDocument> doc(document(printer));
    doc->print(printer);
}

void FigureReport::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(title_);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title_);
    // The preview asks for a repaint whenever it needs pages, and each request builds the document
    // anew for the preview's printer.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { print(p); });
    dialog.exec();
}

bool FigureReport::printToPdf(const QString &path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(title_);
    print(&printer);
    // Success is judged by the file being present after printing.
    return QFile::exists(path);
}
