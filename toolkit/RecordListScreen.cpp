#include "RecordListScreen.h"

#include "Database.h"
#include "GridExport.h"
#include "GridLook.h"
#include "QueryBuilder.h"
#include "TBast.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A tool-bar picture from the program's icons, or the style's own when they are not linked in.
QIcon toolIcon(const char *name, QStyle::StandardPixmap fallback)
{
    const QString path = QStringLiteral(":/icons/32/") + QLatin1String(name) + QStringLiteral(".png");
    if (QFile::exists(path)) return QIcon(path);
    return QApplication::style()->standardIcon(fallback);
}

const int PageBarHeight = 46;

} // namespace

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

    QuickFindBox = new QFrame(this);
    QuickFindBox->setObjectName(QStringLiteral("QuickFindBox"));
    QuickFindBox->setFrameShape(QFrame::StyledPanel);
    QuickFindBox->setStyleSheet(QStringLiteral("QFrame#QuickFindBox { background: #eef3f7; border: none;"
                                               " border-top: 1px solid #c8d3dc; border-bottom: 1px solid #c8d3dc; }"));
    auto *strip = new QHBoxLayout(QuickFindBox);
    strip->setContentsMargins(10, 5, 10, 5);
    auto *caption = new QLabel(QStringLiteral("快速查询"), QuickFindBox);
    caption->setObjectName(QStringLiteral("QuickFindCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    ConditionLabel = new QLabel(QuickFindBox);
    ConditionLabel->setObjectName(QStringLiteral("ConditionLabel"));
    ConditionLabel->setTextFormat(Qt::PlainText);
    strip->addWidget(caption);
    strip->addSpacing(16);
    strip->addWidget(ConditionLabel, 1);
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
    grid_->setModel(model_);
    GridLook::StyleGrid(grid_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setSortingEnabled(false);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->horizontalHeader()->setStretchLastSection(false);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &RecordListScreen::DataGridTitleClick);
    layout->addWidget(grid_, 1);

    footer_ = new PageFooter(grid_, model_, this);
    layout->addWidget(footer_);

    buildPageBar();
    layout->addWidget(TurnPageBox);

    showCondition();
    inforshow->setText(PageLabel(state_));
}

void RecordListScreen::buildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar->setStyleSheet(QStringLiteral(
        "QToolBar#ToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfd, stop:1 #e9eef2);"
        " border: none; spacing: 2px; padding: 2px 6px; }"
        "QToolBar#ToolBar QToolButton { min-width: 66px; padding: 3px 6px; border: 1px solid transparent;"
        " border-radius: 3px; }"
        "QToolBar#ToolBar QToolButton:hover { background: #dde8f2; border-color: #b6c8d8; }"
        "QToolBar#ToolBar QToolButton:pressed { background: #c9daea; }"));

    auto add = [this](const char *name, const QString &caption, const QIcon &icon, void (RecordListScreen::*slot)()) {
        auto *b = new QToolButton(ToolBar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        if (slot) connect(b, &QToolButton::clicked, this, slot);
        ToolBar->addWidget(b);
        return b;
    };
    SelectcolumnButton = add("SelectcolumnButton", QStringLiteral("设置输出列"),
                             toolIcon("document-properties", QStyle::SP_FileDialogDetailedView),
                             &RecordListScreen::SelectcolumnButtonClick);
    ToolBar->addSeparator();
    AFindButton = add("AFindButton", QStringLiteral("高级查询"), toolIcon("system-search", QStyle::SP_FileDialogContentsView),
                      &RecordListScreen::AFindButtonClick);
    ShowAllButton = add("ShowAllButton", QStringLiteral("显示全部"), toolIcon("view-refresh", QStyle::SP_BrowserReload),
                        &RecordListScreen::ShowAllButtonClick);
    ToolBar->addSeparator();
    PrintButton = add("PrintButton", QStringLiteral("数据打印"), toolIcon("printer", QStyle::SP_FileDialogListView),
                      &RecordListScreen::PrintButtonClick);
    ExportButton = add("ExportButton", QStringLiteral("数据导出"),
                       toolIcon("x-office-spreadsheet", QStyle::SP_DialogSaveButton), nullptr);
    ExportMenu = new QMenu(ExportButton);
    ExportMenu->setObjectName(QStringLiteral("ExportMenu"));
    auto item = [this](const char *name, const QString &caption, void (RecordListScreen::*slot)()) {
        QAction *a = ExportMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    OutToExcel = item("OutToExcel", QStringLiteral("导出为Excel文件(*.xlsx)"), &RecordListScreen::OutToExcelClick);
    OutToWord = item("OutToWord", QStringLiteral("导出为Word文件(*.rtf)"), &RecordListScreen::OutToWordClick);
    OutToTxt = item("OutToTxt", QStringLiteral("导出为文本文件(*.txt)"), &RecordListScreen::OutToTxtClick);
    OutToHtm = item("OutToHtm", QStringLiteral("导出为网页文件(*.htm)"), &RecordListScreen::OutToHtmClick);
    ExportButton->setMenu(ExportMenu);
    ExportButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addSeparator();
    QuitButton = add("QuitButton", QStringLiteral("退出当前"), toolIcon("system-log-out", QStyle::SP_DialogCloseButton),
                     &RecordListScreen::QuitButtonClick);
}

void RecordListScreen::buildPageBar()
{
    TurnPageBox = new QFrame(this);
    TurnPageBox->setObjectName(QStringLiteral("TurnPageBox"));
    TurnPageBox->setFixedHeight(PageBarHeight);
    TurnPageBox->setStyleSheet(QStringLiteral("QFrame#TurnPageBox { background: #eef3f7; border-top: 1px solid #c8d3dc; }"));
    inforshow = new QLabel(TurnPageBox);
    inforshow->setObjectName(QStringLiteral("inforshow"));
    QFont bold = inforshow->font();
    bold.setBold(true);
    inforshow->setFont(bold);
    inforshow->setTextFormat(Qt::PlainText);
    // Room for large page numbers without resizing on every page.
    inforshow->setFixedSize(QFontMetrics(bold).horizontalAdvance(QStringLiteral("页数:第0000000页/共0000000页")) + 8,
                            QFontMetrics(bold).height() + 6);

    auto button = [this](const char *name, const QString &caption, void (RecordListScreen::*slot)()) {
        auto *b = new QPushButton(caption, TurnPageBox);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setDefault(false);
        const int w = std::max(80, b->fontMetrics().horizontalAdvance(caption) + 36);
        b->setFixedSize(w, std::max(30, b->sizeHint().height()));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    FirstButton = button("FirstButton", QStringLiteral("首页"), &RecordListScreen::FirstButtonClick);
    PriorButton = button("PriorButton", QStringLiteral("上一页"), &RecordListScreen::PriorButtonClick);
    NextButton = button("NextButton", QStringLiteral("下一页"), &RecordListScreen::NextButtonClick);
    LastButton = button("LastButton", QStringLiteral("尾页"), &RecordListScreen::LastButtonClick);
    TurnPageBox->installEventFilter(this);
}

bool RecordListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TurnPageBox && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        TurnPageBoxResize();
    return QDialog::eventFilter(watched, event);
}

void RecordListScreen::TurnPageBoxResize()
{
    GridLook::AlignButtonRow(TurnPageBox, inforshow, {LastButton, NextButton, PriorButton, FirstButton});
}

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
        // A sort the user chose by a title click stays on the pages that follow.
        QHeaderView *h = grid_->horizontalHeader();
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0)
            model_->sortBy(model_->fieldName(h->sortIndicatorSection()), h->sortIndicatorOrder());
        if (!widthsFitted_ && !r.rows.isEmpty()) {
            widthsFitted_ = true;
            grid_->resizeColumnsToContents();
            // Room for the footer's summaries too ("100条记录" under a narrow status column).
            const QFontMetrics footerFont(footer_->font());
            for (int c = 0; c < model_->columnCount(); ++c) {
                const int footerWidth = footerFont.horizontalAdvance(model_->footerText(c) + QStringLiteral("00")) + 12;
                const int w = std::max(grid_->columnWidth(c) + 16, footerWidth);
                grid_->setColumnWidth(c, std::clamp(w, 60, 320));
            }
        }
        showCondition();
    }
    inforshow->setText(r.label);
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
