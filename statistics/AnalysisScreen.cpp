/*
 * Builds an analysis dialog from its Setup and drives the subclass's run(). The constructor lays
 * out the grid box, the chart box when one is asked for, the grouping choice when groupings exist,
 * and the button bar, and every widget is made once here. The first show calls FormShow, which
 * runs choose on grouping_ (0 at start). choose checks the matching button, clears the sort, calls
 * run and fits the columns. Later runs come only from choose, by a button click, an F-key or a
 * direct call.
 */
#include "AnalysisScreen.h"

#include "ButtonBar.h"
#include "ChartParts.h"
#include "FigureGrid.h"
#include "GridExport.h"
#include "TBast.h"

#include <QButtonGroup>
#include <QChartView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

AnalysisScreen::AnalysisScreen(const Database &db, const Setup &setup, QWidget *parent)
    : QDialog(parent), db_(db), setup_(setup)
{
    setObjectName(setup.formName);
    setWindowTitle(setup.caption);
    // A maximised screen gets the min/max buttons and opens maximised; only the other screens get
    // the fixed 860 x 520 size at the end of the constructor.
    if (setup.maximised) {
        setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;

    auto *gridBox = new QGroupBox(QStringLiteral("数据统计分析列表"), this);
    auto *gridLayout = new QVBoxLayout(gridBox);
    grid_ = new FigureGrid(gridBox);
    gridLayout->addWidget(grid_);
    left->addWidget(gridBox, 1);
    connect(grid_->grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, &AnalysisScreen::DataGridTitleClick);

    if (setup.chart) {
        auto *chartBox = new QGroupBox(QStringLiteral("数据统计分析图示"), this);
        auto *chartLayout = new QVBoxLayout(chartBox);
        // The chart starts with no title, categories or bars; a non-null Chart is also what adds
        // 保存图表(&G) to the button bar below.
        Chart = ChartParts::barChart(QString(), {}, {}, chartBox);
        Chart->setMinimumHeight(300);
        chartLayout->addWidget(Chart);
        left->addWidget(chartBox, 1);
    }
    body->addLayout(left, 1);

    if (!setup.groupings.isEmpty()) {
        auto *choice = new QGroupBox(QStringLiteral("统计分析方式"), this);
        choice->setObjectName(QStringLiteral("RadioGroup1"));
        auto *choiceLayout = new QVBoxLayout(choice);
        choiceLayout->setSpacing(10);
        buttons_ = new QButtonGroup(this);
        for (int i = 0; i < setup.groupings.size(); ++i) {
            // Button id i is the index into groupings, so choose(i) and the idClicked id agree;
            // the third grouping shows as 【F3】 and answers the F3 key.
            auto *b = new QRadioButton(QStringLiteral("【F%1】%2").arg(i + 1).arg(setup.groupings[i]), choice);
            b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
            buttons_->addButton(b, i);
            choiceLayout->addWidget(b);
            auto *key = new QShortcut(QKeySequence(Qt::Key_F1 + i), this);
            // The key calls choose even for the grouping already chosen, so it reruns the
            // analysis, unlike a click on that button.
            connect(key, &QShortcut::activated, this, [this, i] { choose(i); });
        }
        choiceLayout->addStretch();
        // Matches the checked button to grouping_, which starts at 0, before the first run.
        buttons_->button(0)->setChecked(true);
        connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
            // After the first show, a click on the grouping already chosen does nothing; any other
            // click reruns the analysis.
            if (id != grouping_ || !shown_) choose(id);
        });
        body->addWidget(choice);
    }
    layout->addLayout(body, 1);

    QList<ButtonBar::Button> bar;
    if (Chart) bar.append({&SaveChartButton, QStringLiteral("SaveChartButton"), QStringLiteral("保存图表(&G)")});
    bar.append({{&PrintButton, QStringLiteral("PrintButton"), QStringLiteral("打印当前的数据表(&P)")},
                {&ExportButton, QStringLiteral("ExportButton"), QStringLiteral("导出数据到 Excel(&S)")},
                {&QuitButton, QStringLiteral("QuitButton"), QStringLiteral("退出当前统计分析(&Q)")}});
    layout->addLayout(ButtonBar::make(this, bar));
    if (SaveChartButton) connect(SaveChartButton, &QPushButton::clicked, this, &AnalysisScreen::SaveChartButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &AnalysisScreen::PrintButtonClick);
    connect(ExportButton, &QPushButton::clicked, this, &AnalysisScreen::ExportButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
    if (!setup.maximised) resize(860, 520);
}

FigureTableModel *AnalysisScreen::model() const { return grid_->model(); }
QTableView *AnalysisScreen::grid() const { return grid_->grid(); }

void AnalysisScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs the analysis on the first show only, so showing the screen again keeps its results.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void AnalysisScreen::FormShow() { choose(grouping_); }

void AnalysisScreen::choose(int grouping)
{
    grouping_ = grouping;
    // With no groupings buttons_ is null, and an index without a button only sets grouping_; run
    // still gets the index.
    if (buttons_ && buttons_->button(grouping)) buttons_->button(grouping)->setChecked(true);
    // A new analysis starts unsorted.
    grid()->setProperty("quillorySortColumn", QVariant());
    grid()->setProperty("quillorySortOrder", QVariant());
    grid()->horizontalHeader()->setSortIndicatorShown(false);
    run(grouping);
    // Fitting comes after run so the column widths follow the new rows.
    grid_->fitColumns();
}

void AnalysisScreen::PrintButtonClick() { PrintGrid(grid(), setup_.landscape, windowTitle()); }

void AnalysisScreen::ExportButtonClick() { ExportGrid(grid(), windowTitle(), QStringLiteral("xls")); }

void AnalysisScreen::SaveChartButtonClick()
{
    if (Chart) ChartParts::saveAs(this, Chart, windowTitle());
}

void AnalysisScreen::DataGridTitleClick(int column)
{
    TBast::SortByTitleDefault(grid(), column, setup_.defaultSortField, false);
}
