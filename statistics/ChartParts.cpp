/*
 * Makes and refills the bar charts of the statistics screens, and turns them into pictures and PNG
 * files. barChart builds the view once, and setBars refills it: each refill drops the old series
 * and axes, adds one bar set per series and scales the value axis to the tallest value.
 * setColouredBars builds on setBars, and saveAs builds on savePng, which builds on picture.
 */
#include "ChartParts.h"

#include "Desktop.h"
#include "MessageSink.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QImage>
#include <QLegend>
#include <QPainter>
#include <QValueAxis>

namespace ChartParts {

namespace {

void clearChart(QChart *chart)
{
    // removeAllSeries deletes the series, but removeAxis only detaches an axis and hands it back,
    // so each axis is deleted here.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

void addAxes(QChart *chart, QBarSeries *series, const QStringList &categories, double max)
{
    auto *x = new QBarCategoryAxis(chart);
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis(chart);
    // Room above the tallest bar for its label; an empty chart keeps a plain 0..1 axis.
    y->setRange(0, max > 0 ? max * 1.15 : 1);
    y->applyNiceNumbers();
    // Axis labels show whole numbers.
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void labelBars(QBarSeries *series)
{
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
}

} // namespace

QColor moneyGreen() { return QColor(192, 220, 192); }

QChartView *barChart(const QString &title, const QStringList &categories, const QList<BarSeries> &series,
                     QWidget *parent)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(title);
    QFont f = chart->titleFont();
    f.setBold(true);
    f.setPointSize(12);
    chart->setTitleFont(f);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setObjectName(QStringLiteral("Chart"));
    setBars(view, categories, series);
    return view;
}

void setBars(QChartView *view, const QStringList &categories, const QList<BarSeries> &series)
{
    QChart *chart = view->chart();
    clearChart(chart);
    auto *bars = new QBarSeries(chart);
    // Starting at 0 keeps negative values from lowering the axis; with no values at all, max stays
    // 0 and the axis is 0..1.
    double max = 0;
    for (const BarSeries &s : series) {
        auto *set = new QBarSet(s.name, bars);
        set->setColor(s.colour);
        set->setLabelColor(Qt::black);
        for (double v : s.values) {
            *set << v;
            max = std::max(max, v);
        }
        bars->append(set);
    }
    labelBars(bars);
    chart->addSeries(bars);
    addAxes(chart, bars, categories, max);
    chart->legend()->setVisible(true);
}

void setColouredBars(QChartView *view, const QStringList &names, const QList<double> &values)
{
    static const QColor palette[] = {
        QColor(0xd6, 0x27, 0x28), QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
        QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
        QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf), QColor(0xff, 0x98, 0x96), QColor(0xae, 0xc7, 0xe8),
        QColor(0x98, 0xdf, 0x8a), QColor(0xff, 0xbb, 0x78), QColor(0xc5, 0xb0, 0xd5), QColor(0xc4, 0x9c, 0x94),
        QColor(0xf7, 0xb6, 0xd2), QColor(0x52, 0x54, 0xa3), QColor(0xdb, 0xdb, 0x8d), QColor(0x9e, 0xda, 0xe5),
    };
    QList<BarSeries> series;
    for (int i = 0; i < names.size(); ++i)
        series.append({QStringLiteral("%1. %2").arg(i + 1).arg(names[i]), palette[i % 20], {values.value(i)}});
    // One blank category puts every set side by side in a single group, one bar each.
    setBars(view, {QStringLiteral(" ")}, series);
    // The bars are told apart by colour and named in the legend; the one category needs no label.
    for (QAbstractAxis *axis : view->chart()->axes(Qt::Horizontal)) axis->setLabelsVisible(false);
    view->chart()->legend()->setAlignment(Qt::AlignRight);
}

QImage picture(QChartView *view)
{
    // A 500 x 600 view is drawn at 640 x 600, and the view keeps that new size afterwards.
    const QSize size = view->size().expandedTo(QSize(640, 400));
    if (view->size() != size) view->resize(size);
    QImage image(size, QImage::Format_ARGB32);
    // The white fill keeps any area the chart leaves unpainted from coming out transparent in the
    // PNG.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    view->render(&p);
    return image;
}

bool savePng(QChartView *view, const QString &path)
{
    return picture(view).save(path, "PNG");
}

void saveAs(QWidget *parent, QChartView *view, const QString &suggestedName)
{
    const QString path = Desktop::current().saveFileName(parent, QStringLiteral("保存图表"),
                                                         QDir::home().filePath(suggestedName + QStringLiteral(".png")),
                                                         QStringLiteral("PNG图片(*.png)"));
    // An empty path means the dialog was cancelled: nothing is written and no message is shown.
    if (path.isEmpty()) return;
    if (savePng(view, path))
        MessageSink::current().notify(QStringLiteral("图表已保存！"), MsgKind::Infor);
    else
        MessageSink::current().notify(QStringLiteral("图表保存失败：无法写入文件 %1").arg(path), MsgKind::Error);
}

} // namespace ChartParts
