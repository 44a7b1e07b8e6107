#pragma once
#include <QDate>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

// A printed report of figures: the title, lines grouped in sections ("新增图书：" "3本"), a
// picture of a chart, and "打印日期：" with the print date at the foot. Shown through the print
// preview, from which the user prints or writes a PDF.
class FigureReport {
public:
    explicit FigureReport(const QString &title) : title_(title) {}

    void addHeading(const QString &text) { items_.append({Heading, text, {}, {}}); }
    void addLine(const QString &text) { items_.append({Line, text, {}, {}}); }
    void addSection(const QString &caption) { items_.append({Section, caption, {}, {}}); }
    void addField(const QString &label, const QString &value) { items_.append({Field, label, value, {}}); }
    void addPicture(const QImage &image) { items_.append({Picture, {}, {}, image}); }
    void setPrintDate(const QDate &d) { printDate_ = d; }

    // The report as a document laid out for the printer's page.
    QTextDocument *document(QPrinter *printer) const;
    void print(QPrinter *printer) const;
    void preview(QWidget *parent) const;
    // Straight into a PDF file (tests, and a look at the layout). False when it cannot be written.
    bool printToPdf(const QString &path) const;

private:
    enum Kind { Heading, Line, Section, Field, Picture };
    struct Item {
        Kind kind;
        QString text, value;
        QImage image;
    };
    QString title_;
    QList<Item> items_;
    QDate printDate_ = QDate::currentDate();
};
