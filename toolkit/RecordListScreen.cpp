/*
 * Shows a maximized record-list dialog built from a RecordListConfig, stacking a toolbar, a
 * condition strip, the grid, the controller's footer and a page bar. A PagedListController owns
 * the paging query and its model. The screen forwards the show-all, paging and query buttons to
 * the controller and gives it the condition label and page bar to keep current. Printing, export
 * and column choice work on the grid view directly, and the first show loads all records.
 */
#include "RecordListScreen.h"

#include "Database.h"
#include "GridExport.h"
#include "ListScreenParts.h"
#include "PageBar.h"
#include "QueryBuilder.h"
#include "TBast.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

RecordListScreen::RecordListScreen(const Database &db, const RecordListConfig &config, QWidget *parent)
    : QDialog(parent), db_(db), config_(config)
{
    setObjectName(QStringLiteral("RecordListScreen"));
    setWindowTitle(config_.title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    setMinimumSize(800, 500);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildToolBar();
    layout->addWidget(ToolBar);

    // MakeConditionStrip fills ConditionLabel through the out-pointer, and setConditionLabel below
    // needs that label.
    QuickFindBox = MakeConditionStrip(this, &ConditionLabel);
    // The record lists draw the strip as a styled panel.
    QuickFindBox->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(QuickFindBox);

    // The paging query and the model's formatting are both taken from the config; the model
    // belongs to the controller.
    PageQuery query;
    query.table = config_.table;
    query.fields = config_.fields;
    query.key = config_.key;
    query.pageSize = config_.pageSize;
    pager_ = new PagedListController(db_, query, this);
    PageModel *model = pager_->model();
    model->setColumns(config_.columns);
    model->setStatusList(config_.statusList);
    model->setFirstColumnBold(config_.firstColumnBold);
    model->setFooter(config_.footer);
    // Units are set one column key at a time.
    for (auto it = config_.units.cbegin(); it != config_.units.cend(); ++it)
        model->setUnit(it.key(), it.value());

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DataGrid"));
    // The grid gets its model and paging through the controller.
    pager_->setGrid(grid_);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &RecordListScreen::DataGridTitleClick);
    // Stretch factor 1 gives the grid all spare height.
    layout->addWidget(grid_, 1);
    layout->addWidget(pager_->footer());

    TurnPageBox = new PageBar(this);
    layout->addWidget(TurnPageBox);

    // This text stays shown until a query narrows the list.
    pager_->setConditionLabel(ConditionLabel, QStringLiteral("当前显示：全部记录"));
    pager_->setPageBar(TurnPageBox);
}

void RecordListScreen::buildToolBar()
{
    // The order of these calls decides the order of the buttons on the toolbar.
    ToolBar = MakeListToolBar(this);
    AddListToolButton(ToolBar, "SelectcolumnButton", QStringLiteral("设置输出列"),
                      ListToolIcon("document-properties", QStyle::SP_FileDialogDetailedView), this,
                      &RecordListScreen::SelectcolumnButtonClick);
    ToolBar->addSeparator();
    AddFindButtons(ToolBar, this);
    AddListToolButton(ToolBar, "PrintButton", QStringLiteral("数据打印"),
                      ListToolIcon("printer", QStyle::SP_FileDialogListView), this, &RecordListScreen::PrintButtonClick);
    AddExportAndQuit(ToolBar, this);
}

void RecordListScreen::TurnPageBoxResize() { TurnPageBox->align(); }

void RecordListScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent fires on every show, for example after a restore, so the flag limits loading to
    // the first one.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void RecordListScreen::FormShow()
{
    // Setting the flag here too stops a later first show from reloading after FormShow was called
    // directly.
    shownOnce_ = true;
    ShowAllButtonClick();
}

void RecordListScreen::ShowAllButtonClick() { pager_->showAll(); }
void RecordListScreen::FirstButtonClick() { pager_->first(); }
void RecordListScreen::PriorButtonClick() { pager_->prior(); }
void RecordListScreen::NextButtonClick() { pager_->next(); }
void RecordListScreen::LastButtonClick() { pager_->last(); }

QString RecordListScreen::runQueryBuilder(const QString &currentSql)
{
    // An installed runner takes the place of the interactive builder: it receives the current
    // statement and returns the new one.
    if (queryRunner_) return queryRunner_(currentSql);
    // The builder runs in mode 0 with the config's excluded fields as hidden columns, no preset,
    // and the current statement as its start.
    return RunQueryBuilder(db_, sink_, config_.table, config_.excludedFields, 0, currentSql, QString(), this);
}

// Cancelled (the statement handed back unchanged or empty): the list stays as it was, condition included.
void RecordListScreen::AFindButtonClick() { pager_->applyBuiltQuery(runQueryBuilder(pager_->currentSql())); }

// Returns the controller's result for the given statement.
bool RecordListScreen::ApplyQuery(const QString &sql) { return pager_->applyQuery(sql); }

void RecordListScreen::DataGridTitleClick(int column) { TBast::SortByTitle(grid_, column, config_.key); }

void RecordListScreen::SelectcolumnButtonClick() { ChooseGridColumns(grid_); }
// The page orientation comes from the config.
void RecordListScreen::PrintButtonClick() { PrintGrid(grid_, config_.landscape, config_.title); }
// The extension string chooses the export format, and the title is passed along.
void RecordListScreen::OutToExcelClick() { ExportGrid(grid_, config_.title, QStringLiteral("xls")); }
void RecordListScreen::OutToWordClick() { ExportGrid(grid_, config_.title, QStringLiteral("rtf")); }
void RecordListScreen::OutToTxtClick() { ExportGrid(grid_, config_.title, QStringLiteral("txt")); }
void RecordListScreen::OutToHtmClick() { ExportGrid(grid_, config_.title, QStringLiteral("htm")); }
void RecordListScreen::QuitButtonClick() { close(); }
