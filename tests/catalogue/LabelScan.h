#pragma once
// Reads printed label sheets back the way a scanner at the desk would: the labels are printed
// into a PDF file, each page is rendered to a picture with pdftoppm, every label position is cut
// out and the non-blank ones are decoded with zbarimg.
#include "LabelPrinter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

struct ScannedLabels {
    QString skipReason;        // set when the tools are missing
    QString error;             // set when something failed on the way
    QStringList cells;         // per label position, sheet after sheet: "" blank, else what zbarimg read
    int pages = 0;
};

inline bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) return false;
    return true;
}

// With QUILLORY_GRAB_DIR set, the rendered pages are kept there as <name>-<n>.png for looking at.
inline ScannedLabels scanLabels(const LabelPrinter &labels, const QString &name, int dpi = 300)
{
    ScannedLabels out;
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (zbarimg.isEmpty() || pdftoppm.isEmpty()) {
        out.skipReason = QStringLiteral("zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed");
        return out;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    out.pages = labels.printToPdf(pdf, &out.error);
    if (out.pages == 0) return out;
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf,
                            dir.filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(120000) || render.exitCode() != 0) {
        out.error = QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(render.readAllStandardError());
        return out;
    }
    QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    if (pages.size() != out.pages) {
        out.error = QStringLiteral("%1 pages printed, %2 rendered").arg(out.pages).arg(pages.size());
        return out;
    }
    const LabelGeometry &g = labels.geometry();
    const QString grabDir = qEnvironmentVariable("QUILLORY_GRAB_DIR");
    if (!grabDir.isEmpty())
        for (int i = 0; i < pages.size(); ++i)
            QFile::copy(dir.filePath(pages.at(i)), QDir(grabDir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(i + 1)));
    const double perMm = dpi / 25.4;
    QStringList files;         // cut-out labels to decode
    QList<int> positions;      // their positions in out.cells
    for (const QString &page : pages) {
        const QImage image(dir.filePath(page));
        for (int i = 0; i < g.labelsPerSheet() && out.cells.size() < labels.cells().size(); ++i) {
            const QRectF mm = g.labelRect(i);
            const QRect px(int(mm.left() * perMm), int(mm.top() * perMm), int(mm.width() * perMm), int(mm.height() * perMm));
            const QImage cut = image.copy(px);
            if (isBlank(cut)) {
                out.cells << QString();
                continue;
            }
            const QString file = dir.filePath(QStringLiteral("cell-%1.png").arg(out.cells.size(), 6, 10, QLatin1Char('0')));
            cut.save(file);
            files << file;
            positions << int(out.cells.size());
            out.cells << QStringLiteral("(unread)");
        }
    }
    if (files.isEmpty()) return out;
    // One run for every label; the XML output says which file each code came from.
    QProcess scan;
    scan.start(zbarimg, QStringList{QStringLiteral("--nodbus"), QStringLiteral("-q"), QStringLiteral("--xml")} + files);
    if (!scan.waitForFinished(300000)) {
        out.error = QStringLiteral("zbarimg did not finish");
        return out;
    }
    // Each picture is a <source href="..."> holding the <data> of the codes found in it.
    QXmlStreamReader xml(scan.readAllStandardOutput());
    int index = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("source")) {
            index = int(files.indexOf(xml.attributes().value(QLatin1String("href")).toString()));
        } else if (xml.name() == QLatin1String("data") && index >= 0) {
            QString &cell = out.cells[positions.at(index)];
            const QString data = xml.readElementText();
            cell = cell == QLatin1String("(unread)") ? data : cell + QStringLiteral("|") + data;
        }
    }
    if (xml.hasError()) out.error = QStringLiteral("zbarimg XML: ") + xml.errorString();
    return out;
}
