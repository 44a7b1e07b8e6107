#include "CatalogueBrowser.h"

#include "Classification.h"
#include "ClassTreeCache.h"
#include "Database.h"
#include "FrozenColumns.h"
#include "Globals.h"
#include "GridExport.h"
#include "ListScreenParts.h"
#include "PageBar.h"
#include "QueryBuilder.h"
#include "TBast.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Every copy, newest first; the page size of the system parameters.
PageQuery copyQuery(const CopyKind &kind)
{
    PageQuery q;
    q.table = kind.table;
    q.fields = kind.fields;
    q.key = QStringLiteral("ID");
    q.pageSize = 0;
    return q;
}

} // namespace

CatalogueBrowser::CatalogueBrowser(const Database &db, const CopyKind &kind, QWidget *parent)
    : QDialog(parent), db_(db), kind_(kind), pager_(new PagedListController(db, copyQuery(kind), this))
{
    setWindowTitle(kind_.screenTitle);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    setMinimumSize(900, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(ToolBar);
    buildBody();
    layout->addWidget(QuickFindBox);
    layout->addWidget(Splitter, 1);
    buildPageBar();
    layout->addWidget(TurnPageBox);

    pager_->setConditionLabel(ConditionLabel, QStringLiteral("当前显示：全部") + kind_.noun);
    pager_->setPageBar(TurnPageBox);
    connect(pager_, &PagedListController::pageShown, this, &CatalogueBrowser::describeCondition);
}

CatalogueBrowser::~CatalogueBrowser() = default;

void CatalogueBrowser::buildToolBar()
{
    ToolBar = MakeListToolBar(this);
    ShowTreeButton = AddListToolButton(ToolBar, "ShowTreeButton", QStringLiteral("隐藏类型树"),
                                       ListToolIcon("folder", QStyle::SP_DirIcon), this,
                                       &CatalogueBrowser::ShowTreeButtonClick);
    SelectcolumnButton = AddListToolButton(ToolBar, "SelectcolumnButton", QStringLiteral("设置输出列"),
                                           ListToolIcon("preferences-system", QStyle::SP_FileDialogDetailedView),
                                           this, &CatalogueBrowser::SelectcolumnButtonClick);
    EditSeparator = ToolBar->addSeparator();
    EditSeparator->setObjectName(QStringLiteral("EditSeparator"));
    AddButton = AddListToolButton(ToolBar, "AddButton", QStringLiteral("添加(&A)"),
                                  ListToolIcon("list-add", QStyle::SP_FileDialogNewFolder), this,
                                  &CatalogueBrowser::AddButtonClick, &AddAction);
    EditButton = AddListToolButton(ToolBar, "EditButton", QStringLiteral("修改(&E)"),
                                   ListToolIcon(kind_.isMagazine() ? "internet-news-reader" : "x-office-address-book",
                                                QStyle::SP_FileDialogInfoView),
                                   this, &CatalogueBrowser::EditButtonClick, &EditAction);
    DelButton = AddListToolButton(ToolBar, "DelButton", QStringLiteral("删除(&D)"),
                                  ListToolIcon("edit-delete", QStyle::SP_TrashIcon), this,
                                  &CatalogueBrowser::DelButtonClick, &DelAction);
    ToolBar->addSeparator();
    AFindButton = AddListToolButton(ToolBar, "AFindButton", QStringLiteral("高级查询"),
                                    ListToolIcon("system-search", QStyle::SP_FileDialogContentsView), this,
                                    &CatalogueBrowser::AFindButtonClick);
    ShowAllButton = AddListToolButton(ToolBar, "ShowAllButton", QStringLiteral("显示全部"),
                                      ListToolIcon("view-refresh", QStyle::SP_BrowserReload), this,
                                      &CatalogueBrowser::ShowAllButtonClick);
    ToolBar->addSeparator();

    PrintButton = AddListToolButton(ToolBar, "PrintButton", QStringLiteral("数据打印"),
                                    ListToolIcon("printer", QStyle::SP_FileDialogListView));
    PrintMenu = new QMenu(PrintButton);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    Print_Data = PrintMenu->addAction(QStringLiteral("打印数据报表"));
    Print_Data->setObjectName(QStringLiteral("Print_Data"));
    connect(Print_Data, &QAction::triggered, this, &CatalogueBrowser::Print_DataClick);
    Print_Codes = PrintMenu->addAction(QStringLiteral("打印条形码"));
    Print_Codes->setObjectName(QStringLiteral("Print_Codes"));
    Print_Mark = PrintMenu->addAction(QStringLiteral("打印书标"));
    Print_Mark->setObjectName(QStringLiteral("Print_Mark"));
    PrintButton->setMenu(PrintMenu);
    PrintButton->setPopupMode(QToolButton::InstantPopup);

    ExportButton = AddListToolButton(ToolBar, "ExportButton", QStringLiteral("数据导出"),
                                     ListToolIcon("x-office-spreadsheet", QStyle::SP_DialogSaveButton));
    const ExportMenuItems exports =
        AddExportMenu(ExportButton, this, &CatalogueBrowser::OutToExcelClick, &CatalogueBrowser::OutToWordClick,
                      &CatalogueBrowser::OutToTxtClick, &CatalogueBrowser::OutToHtmClick);
    ExportMenu = exports.menu;
    OutToExcel = exports.excel;
    OutToWord = exports.word;
    OutToTxt = exports.txt;
    OutToHtm = exports.htm;
    ToolBar->addSeparator();
    QuitButton = AddListToolButton(ToolBar, "QuitButton", QStringLiteral("退出当前"),
                                   ListToolIcon("system-log-out", QStyle::SP_DialogCloseButton), this,
                                   &CatalogueBrowser::QuitButtonClick);
}

void CatalogueBrowser::buildBody()
{
    // The strip: the condition shown, then the fragment search.
    QuickFindBox = MakeConditionStrip(this, &ConditionLabel);
    auto *strip = static_cast<QHBoxLayout *>(QuickFindBox->layout());
    FindField = new QComboBox(QuickFindBox);
    FindField->setObjectName(QStringLiteral("FindField"));
    if (kind_.isMagazine())
        FindField->addItems({QStringLiteral("期刊名称"), QStringLiteral("主编信息"), QStringLiteral("ISSN")});
    else
        FindField->addItems({QStringLiteral("图书名称"), QStringLiteral("作者信息"), QStringLiteral("ISBN")});
    FindText = new QLineEdit(QuickFindBox);
    FindText->setObjectName(QStringLiteral("FindText"));
    FindText->setClearButtonEnabled(true);
    FindText->setPlaceholderText(QStringLiteral("输入所含的文字或数字"));
    FindText->setMinimumWidth(220);
    QuickFindButton = new QPushButton(QStringLiteral("查询"), QuickFindBox);
    QuickFindButton->setObjectName(QStringLiteral("QuickFindButton"));
    QuickFindButton->setAutoDefault(false);
    connect(QuickFindButton, &QPushButton::clicked, this, &CatalogueBrowser::QuickFindButtonClick);
    connect(FindText, &QLineEdit::returnPressed, this, &CatalogueBrowser::QuickFindButtonClick);
    strip->addWidget(FindField);
    strip->addWidget(FindText);
    strip->addWidget(QuickFindButton);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);

    // Left: the classification tree.
    TreePanel = new QFrame(Splitter);
    TreePanel->setObjectName(QStringLiteral("TreePanel"));
    auto *left = new QVBoxLayout(TreePanel);
    left->setContentsMargins(6, 6, 4, 6);
    Tree = new QTreeWidget(TreePanel);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderLabel(QStringLiteral("书籍类别"));
    Tree->setMinimumWidth(200);
    // A press that selects another node fires both the change and the click; the list is
    // fetched once. A click on the node already selected fetches its first page again.
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] {
        treeChangedByPress_ = treePressed_;
        TreeChange();
    });
    connect(Tree, &QTreeWidget::itemClicked, this, [this] {
        if (!treeChangedByPress_) TreeChange();
        treeChangedByPress_ = false;
    });
    Tree->viewport()->installEventFilter(this);
    left->addWidget(Tree, 1);

    // Right: the grid of the page and its footer row.
    auto *right = new QWidget(Splitter);
    right->setObjectName(QStringLiteral("GridPanel"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    model_ = pager_->model();
    model_->setColumns(kind_.columns);
    model_->setStatusList(CopyBrowser::statusList());
    model_->setFirstColumnBold(true);
    model_->setFooter({{QStringLiteral("状态"), FooterItem::Label, QStringLiteral("本页汇总:")},
                       {kind_.number, FooterItem::Count, QStringLiteral("本")},
                       {QStringLiteral("定价"), FooterItem::Sum, QString()}});

    DataGrid = new QTableView(right);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    pager_->setGrid(DataGrid);
    pager_->setColumnWidthLimits(56, 280);
    pager_->setSelectsFirstRow(true);
    connect(DataGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &CatalogueBrowser::DataGridTitleClick);
    connect(DataGrid, &QTableView::doubleClicked, this, [this] { DataGridDblClick(); });
    rightLayout->addWidget(DataGrid, 1);
    if (kind_.frozenColumns > 0) {
        // The column chooser keeps the frozen columns and one more visible.
        DataGrid->setProperty("frozenColumns", kind_.frozenColumns);
        frozen_ = new FrozenColumns(DataGrid, kind_.frozenColumns);
        connect(frozen_->view()->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &CatalogueBrowser::DataGridTitleClick);
        connect(frozen_->view(), &QTableView::doubleClicked, this, [this] { DataGridDblClick(); });
    }
    rightLayout->addWidget(pager_->footer());

    Splitter->addWidget(TreePanel);
    Splitter->addWidget(right);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({230, 1000});
}

void CatalogueBrowser::buildPageBar()
{
    TurnPageBox = new PageBar(this);
    inforshow = TurnPageBox->label();
    FirstButton = TurnPageBox->firstButton();
    PriorButton = TurnPageBox->priorButton();
    NextButton = TurnPageBox->nextButton();
    LastButton = TurnPageBox->lastButton();
}

bool CatalogueBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (Tree && watched == Tree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            treePressed_ = true;
            treeChangedByPress_ = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            treePressed_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CatalogueBrowser::TurnPageBoxResize() { TurnPageBox->align(); }

void CatalogueBrowser::setQueryMode(bool on)
{
    queryMode_ = on;
    EditSeparator->setVisible(!on);
    AddAction->setVisible(!on);
    EditAction->setVisible(!on);
    DelAction->setVisible(!on);
}

void CatalogueBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shownOnce_) FormShow();
}

void CatalogueBrowser::FormShow()
{
    shownOnce_ = true;
    loadTree();
    ShowAllButtonClick();
}

void CatalogueBrowser::loadTree()
{
    // Filling the tree changes its current node; the list is fetched once, by the caller.
    const QSignalBlocker block(Tree);
    // The tree as the classification screen last left it; until it has written the file, the table.
    const QString path = G().TreeCachePath;
    if (!path.isEmpty() && ClassTreeCache::LoadClassTree(Tree, path)) {
        Tree->setCurrentItem(nullptr);
        return;
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Tree->clear();
        Classification(db_, sink_).load(Tree);
    }
    Tree->setCurrentItem(nullptr);
}

// ---------------------------------------------------------------- the conditions

CopyBrowser::Field CatalogueBrowser::findField() const
{
    switch (FindField->currentIndex()) {
    case 1: return CopyBrowser::Field::Author;
    case 2: return CopyBrowser::Field::Isbn;
    default: return CopyBrowser::Field::Title;
    }
}

void CatalogueBrowser::showFiltered()
{
    const QString code = ClassTreeCache::SelectedNodeCode(Tree);
    const QString term = FindText->text().trimmed();
    ownWhere_ = rules().condition(code, findField(), term);
    QStringList words;
    if (!code.isEmpty()) words << QStringLiteral("分类号为%1及其下级类别").arg(code);
    if (!term.isEmpty()) words << QStringLiteral("%1含“%2”").arg(FindField->currentText(), term);
    ownText_ = words.isEmpty() ? QString() : QStringLiteral("当前条件：") + words.join(QStringLiteral("，"));
    pager_->showWhere(ownWhere_);
}

void CatalogueBrowser::describeCondition()
{
    if (!ownWhere_.isEmpty() && pager_->where() == ownWhere_) ConditionLabel->setText(ownText_);
}

void CatalogueBrowser::TreeChange() { showFiltered(); }

void CatalogueBrowser::QuickFindButtonClick() { showFiltered(); }

// ---------------------------------------------------------------- paging

void CatalogueBrowser::ShowAllButtonClick()
{
    // Every copy: no class, no fragment.
    {
        const QSignalBlocker block(Tree);
        Tree->setCurrentItem(nullptr);
        Tree->clearSelection();
    }
    FindText->clear();
    ownWhere_.clear();
    pager_->showAll();
}

void CatalogueBrowser::FirstButtonClick() { pager_->first(); }
void CatalogueBrowser::PriorButtonClick() { pager_->prior(); }
void CatalogueBrowser::NextButtonClick() { pager_->next(); }
void CatalogueBrowser::LastButtonClick() { pager_->last(); }

void CatalogueBrowser::AFindButtonClick()
{
    const QString before = pager_->currentSql();
    const QString built = queryRunner_ ? queryRunner_(before)
                                       : RunQueryBuilder(db_, sink_, kind_.table, kind_.queryFields, kind_.queryMode, before,
                                                         QString(), this);
    // Cancelled (the statement handed back unchanged or empty): the list stays as it was.
    if (pager_->applyBuiltQuery(built)) {
        // The builder's condition replaces the class and the fragment.
        const QSignalBlocker block(Tree);
        Tree->setCurrentItem(nullptr);
        Tree->clearSelection();
        FindText->clear();
        ownWhere_.clear();
    }
}

bool CatalogueBrowser::ApplyQuery(const QString &sql) { return pager_->applyQuery(sql); }

// ---------------------------------------------------------------- the current copy

qint64 CatalogueBrowser::currentId() const
{
    const QModelIndex i = DataGrid->currentIndex();
    const int row = i.isValid() ? i.row() : 0;
    if (row >= model_->rowCount()) return 0;
    return model_->value(row, QStringLiteral("ID")).toLongLong();
}

bool CatalogueBrowser::selectCopy(qint64 id) { return pager_->selectKey(id); }

// ---------------------------------------------------------------- commands

void CatalogueBrowser::ShowTreeButtonClick()
{
    treeShown_ = !treeShown_;
    TreePanel->setVisible(treeShown_);
    ShowTreeButton->setText(treeShown_ ? QStringLiteral("隐藏类型树") : QStringLiteral("显示类型树"));
}

void CatalogueBrowser::AddButtonClick()
{
    const bool saved = editorRunner_ ? editorRunner_(this, 0) : openEditor(0);
    // The newest copy on top, selected.
    if (saved) pager_->showPage(true, FirstPage);
}

void CatalogueBrowser::EditButtonClick()
{
    if (model_->rowCount() == 0) {
        sink_.notify(QStringLiteral("当前%1信息数据为空,没有可以修改的对象!").arg(kind_.noun), MsgKind::Warn);
        return;
    }
    const qint64 id = currentId();
    const bool saved = editorRunner_ ? editorRunner_(this, id) : openEditor(id);
    if (saved) pager_->refresh(id);
}

void CatalogueBrowser::DelButtonClick()
{
    if (model_->rowCount() == 0) {
        sink_.notify(QStringLiteral("当前%1资料息数据为空,没有可以删除的对象!").arg(kind_.noun), MsgKind::Warn);
        return;
    }
    const qint64 id = currentId();
    const QModelIndex i = DataGrid->currentIndex();
    const QString title = model_->value(i.isValid() ? i.row() : 0, kind_.title).toString();
    const CopyBrowser browser = rules();
    if (!sink_.ask(browser.deleteQuestion(title), AskKind::YesNo)) return;
    if (browser.deleteCopy(id)) pager_->refresh(0);
}

void CatalogueBrowser::DataGridDblClick()
{
    if (queryMode_ || !EditButton->isEnabled()) return;
    EditButtonClick();
}

void CatalogueBrowser::DataGridTitleClick(int column)
{
    TBast::SortByTitle(DataGrid, column, QStringLiteral("ID"));
    if (frozen_) frozen_->syncSortMark();
}

void CatalogueBrowser::SelectcolumnButtonClick()
{
    ChooseGridColumns(DataGrid);
    if (frozen_) frozen_->sync();
}

void CatalogueBrowser::Print_DataClick() { PrintGrid(DataGrid, true, kind_.table); }
void CatalogueBrowser::OutToExcelClick() { ExportGrid(DataGrid, kind_.table, QStringLiteral("xls")); }
void CatalogueBrowser::OutToWordClick() { ExportGrid(DataGrid, kind_.table, QStringLiteral("rtf")); }
void CatalogueBrowser::OutToTxtClick() { ExportGrid(DataGrid, kind_.table, QStringLiteral("txt")); }
void CatalogueBrowser::OutToHtmClick() { ExportGrid(DataGrid, kind_.table, QStringLiteral("htm")); }
void CatalogueBrowser::QuitButtonClick() { close(); }
