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

    QuickFindBox = MakeConditionStrip(this, &ConditionLabel);
    // The record lists draw the strip as a styled panel.
    QuickFindBox->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(QuickFindBox);

    model_ = new PageModel(config_.table, this);
    model_->setKeyField(config_.key);
    model_->setColumns(config_.columns);
    model_->setStatusList(config_.statusList);
    model_->setFirstColumnBold(config_.firstColumnBold);
    model_->setFooter(config_.footer);
    for (auto it = config_.units.cbegin(); it != config_.units.cend(); ++it)
        model_->setUnit(it.key(), it.value());

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DataGrid"));
    SetUpListGrid(grid_, model_);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &RecordListScreen::DataGridTitleClick);
    layout->addWidget(grid_, 1);

    footer_ = new PageFooter(grid_, model_, this);
    layout->addWidget(footer_);

    buildPageBar();
    layout->addWidget(TurnPageBox);

    showCondition();
    TurnPageBox->setText(PageLabel(state_));
}

void RecordListScreen::buildToolBar()
{
    ToolBar = MakeListToolBar(this);
    SelectcolumnButton = AddListToolButton(ToolBar, "SelectcolumnButton", QStringLiteral("设置输出列"),
                                           ListToolIcon("document-properties", QStyle::SP_FileDialogDetailedView),
                                           this, &RecordListScreen::SelectcolumnButtonClick);
    ToolBar->addSeparator();
    AFindButton = AddListToolButton(ToolBar, "AFindButton", QStringLiteral("高级查询"),
                                    ListToolIcon("system-search", QStyle::SP_FileDialogContentsView), this,
                                    &RecordListScreen::AFindButtonClick);
    ShowAllButton = AddListToolButton(ToolBar, "ShowAllButton", QStringLiteral("显示全部"),
                                      ListToolIcon("view-refresh", QStyle::SP_BrowserReload), this,
                                      &RecordListScreen::ShowAllButtonClick);
    ToolBar->addSeparator();
    PrintButton = AddListToolButton(ToolBar, "PrintButton", QStringLiteral("数据打印"),
                                    ListToolIcon("printer", QStyle::SP_FileDialogListView), this,
                                    &RecordListScreen::PrintButtonClick);
    ExportButton = AddListToolButton(ToolBar, "ExportButton", QStringLiteral("数据导出"),
                                     ListToolIcon("x-office-spreadsheet", QStyle::SP_DialogSaveButton));
    const ExportMenuItems exports =
        AddExportMenu(ExportButton, this, &RecordListScreen::OutToExcelClick, &RecordListScreen::OutToWordClick,
                      &RecordListScreen::OutToTxtClick, &RecordListScreen::OutToHtmClick);
    ExportMenu = exports.menu;
    OutToExcel = exports.excel;
    OutToWord = exports.word;
    OutToTxt = exports.txt;
    OutToHtm = exports.htm;
    ToolBar->addSeparator();
    QuitButton = AddListToolButton(ToolBar, "QuitButton", QStringLiteral("退出当前"),
                                   ListToolIcon("system-log-out", QStyle::SP_DialogCloseButton), this,
                                   &RecordListScreen::QuitButtonClick);
}

void RecordListScreen::buildPageBar()
{
    TurnPageBox = new PageBar(this);
    inforshow = TurnPageBox->label();
    FirstButton = TurnPageBox->firstButton();
    PriorButton = TurnPageBox->priorButton();
    NextButton = TurnPageBox->nextButton();
    LastButton = TurnPageBox->lastButton();
    connect(TurnPageBox, &PageBar::firstClicked, this, &RecordListScreen::FirstButtonClick);
    connect(TurnPageBox, &PageBar::priorClicked, this, &RecordListScreen::PriorButtonClick);
    connect(TurnPageBox, &PageBar::nextClicked, this, &RecordListScreen::NextButtonClick);
    connect(TurnPageBox, &PageBar::lastClicked, this, &RecordListScreen::LastButtonClick);
}

void RecordListScreen::TurnPageBoxResize() { TurnPageBox->align(); }

void RecordListScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void RecordListScreen::FormShow()
{
    shownOnce_ = true;
    ShowAllButtonClick();
}

PageResult::Status RecordListScreen::showPage(bool recount, int action, const QString &where, const QString &groupBy)
{
    const PageResult r = ShowPage(db_, recount, action, config_.table, config_.fields, config_.key, where, groupBy,
                                  state_, config_.pageSize);
    if (r.shown()) {
        where_ = where;
        groupBy_ = groupBy;
        currentSql_ = r.sql;
        model_->setPage(r.columns, r.rows);
        KeepTitleSort(grid_, model_);
        // The widths are fitted once, on the first page with rows; the user's widths stay after that.
        if (!widthsFitted_ && !r.rows.isEmpty()) {
            widthsFitted_ = true;
            FitListColumns(grid_, model_, footer_, 60, 320);
        }
        showCondition();
    }
    TurnPageBox->setText(r.label);
    return r.status;
}

void RecordListScreen::showCondition()
{
    const QString condition = BareCondition(where_);
    ConditionLabel->setText(condition.isEmpty() ? QStringLiteral("当前显示：全部记录")
                                                : QStringLiteral("当前条件：") + condition);
}

void RecordListScreen::ShowAllButtonClick() { showPage(true, FirstPage, QString(), QString()); }
void RecordListScreen::FirstButtonClick() { showPage(false, FirstPage, where_, groupBy_); }
void RecordListScreen::PriorButtonClick() { showPage(false, PriorPage, where_, groupBy_); }
void RecordListScreen::NextButtonClick() { showPage(false, NextPage, where_, groupBy_); }
void RecordListScreen::LastButtonClick() { showPage(false, LastPage, where_, groupBy_); }

QString RecordListScreen::runQueryBuilder(const QString &currentSql)
{
    if (queryRunner_) return queryRunner_(currentSql);
    return RunQueryBuilder(db_, config_.table, config_.excludedFields, 0, currentSql, QString(), this);
}

void RecordListScreen::AFindButtonClick()
{
    const QString before = currentSql_;
    const QString built = runQueryBuilder(before);
    // Cancelled: the list stays as it was, condition included.
    if (built.trimmed().isEmpty() || built == before) return;
    ApplyQuery(built);
}

bool RecordListScreen::ApplyQuery(const QString &sql)
{
    QString where, groupBy;
    ExtractWhereAndGroupBy(sql, where, groupBy);
    return showPage(true, FirstPage, where, groupBy) == PageResult::Shown;
}

void RecordListScreen::DataGridTitleClick(int column) { TBast::SortByTitle(grid_, column, config_.key); }

void RecordListScreen::SelectcolumnButtonClick() { ChooseGridColumns(grid_); }
void RecordListScreen::PrintButtonClick() { PrintGrid(grid_, config_.landscape, config_.title); }
void RecordListScreen::OutToExcelClick() { ExportGrid(grid_, config_.title, QStringLiteral("xls")); }
void RecordListScreen::OutToWordClick() { ExportGrid(grid_, config_.title, QStringLiteral("rtf")); }
void RecordListScreen::OutToTxtClick() { ExportGrid(grid_, config_.title, QStringLiteral("txt")); }
void RecordListScreen::OutToHtmClick() { ExportGrid(grid_, config_.title, QStringLiteral("htm")); }
void RecordListScreen::QuitButtonClick() { close(); }
