#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QChart;
class QChartView;
class QWidget;

// The charts of the statistics screens (Qt Charts, no animation) and what every chart offers:
// saving it as a PNG picture and a picture of it for a printed report.
namespace ChartParts {

struct BarSeries {
    QString name;
    QColor colour;
    QList<double> values;
};

// A chart view with the title in bold, the legend at the bottom, each bar labelled with its value.
QChartView *barChart(const QString &title, const QStringList &categories, const QList<BarSeries> &series,
                     QWidget *parent);
// Refills a bar chart made by barChart().
void setBars(QChartView *view, const QStringList &categories, const QList<BarSeries> &series);
// One bar per entry, each in its own colour and named in the legend (the rankings).
void setColouredBars(QChartView *view, const QStringList &names, const QList<double> &values);

// The picture of a chart at its size on screen (at least 640 x 400).
QImage picture(QChartView *view);
// Writes the chart as a PNG file; false when the file cannot be written.
bool savePng(QChartView *view, const QString &path);
// Asks for a file name through the desktop seam and saves the chart there ("图表已保存！" infor).
void saveAs(QWidget *parent, QChartView *view, const QString &suggestedName);

QColor moneyGreen();    // RGB (192, 220, 192)

} // namespace ChartParts
