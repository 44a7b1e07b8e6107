/*
 * Shows one top-20 ranking, chosen by kind_, as a bar chart. The constructor builds an empty chart
 * titled for that kind. On first show, FormShow asks Rankings for the entries and passes their
 * names and counts to ChartParts to draw coloured bars. Printing and saving both use the chart as
 * it is drawn.
 */
#include "TfrmTaxisCount.h"

#include "ButtonBar.h"
#include "ChartParts.h"
#include "Clock.h"
#include "FigureReport.h"
#include "ModalScreen.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTaxisCount::TfrmTaxisCount(const Database &db, Rankings::Kind kind, QWidget *parent)
    : QDialog(parent), db_(db), kind_(kind)
{
    setObjectName(QStringLiteral("TfrmTaxisCount"));
    setWindowTitle(Rankings::windowCaption(kind));
    auto *layout = new QVBoxLayout(this);
    // Created with no bars; FormShow fills it once the dialog is first shown.
    Chart = ChartParts::barChart(Rankings::chartTitle(kind), {}, {}, this);
    Chart->setMinimumSize(900, 520);
    layout->addWidget(Chart, 1);
    layout->addLayout(ButtonBar::make(this, {{&SaveChartButton, QStringLiteral("SaveChartButton"), QStringLiteral("保存图表(&G)")},
                                             {&PrintButton, QStringLiteral("PrintButton"), QStringLiteral("打印(&P)")},
                                             {&QuitButton, QStringLiteral("QuitButton"), QStringLiteral("返回(&Q)")}}));
    connect(PrintButton, &QPushButton::clicked, this, &TfrmTaxisCount::PrintButtonClick);
    connect(SaveChartButton, &QPushButton::clicked, this, &TfrmTaxisCount::SaveChartButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// kind is passed through to the constructor, after the database that OpenModal supplies.
void TfrmTaxisCount::open(QWidget *parent, Rankings::Kind kind) { OpenModal<TfrmTaxisCount>(parent, kind); }

void TfrmTaxisCount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmTaxisCount::FormShow()
{
    // Entries are kept so entries() exposes what the chart shows; errors go to sink_.
    entries_ = Rankings(db_, sink_).top20(kind_);
    QStringList names;
    QList<double> values;
    for (const Rankings::Entry &e : entries_) {
        names << e.name;
        // Counts become bar heights, one bar per entry in Rankings' order.
        values << double(e.count);
    }
    ChartParts::setColouredBars(Chart, names, values);
}

FigureReport TfrmTaxisCount::report() const
{
    FigureReport rep(Rankings::chartTitle(kind_));
    // Takes the date from the program-wide clock, so an installed FixedClock changes the printed
    // date.
    rep.setPrintDate(Clock::current().today());
    rep.addPicture(ChartParts::picture(Chart));
    return rep;
}

void TfrmTaxisCount::PrintButtonClick() { report().preview(this); }

void TfrmTaxisCount::SaveChartButtonClick() { ChartParts::saveAs(this, Chart, Rankings::chartTitle(kind_)); }
