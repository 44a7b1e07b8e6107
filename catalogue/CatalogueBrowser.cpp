/*
 * Shows the copies of one catalogue table a page at a time through a PagedListController, with a
 * classification tree and a fragment strip that narrow the list. The tree or the strip builds a
 * condition with CopyBrowser::condition, remembers it in ownWhere_ and its words in ownText_, and
 * hands it to the pager. After each page is shown, describeCondition puts those words on the label
 * only while the pager still pages by that same condition. The builder query and 显示全部 clear the
 * tree and the strip, so the pager's own text stays. The tree and the first page are loaded once,
 * on the first show.
 */
#include "CatalogueBrowser.h"

#include "Classification.h"
#include "ClassTreeCache.h"
#include "Database.h"
#include "Globals.h"
#include "GridExport.h"
#include "ListScreenParts.h"
#include "PageBar.h"
#include "QueryBuilder.h"
#include "TreeGridBody.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Every copy, newest first; the page size of the system parameters.
PageQuery copyQuery(const CopyKind &kind)
{
    // The query covers the whole table of the kind, keyed by ID, with only the kind's fields; the
    // class and fragment conditions are added later through showWhere.
    PageQuery q;
    q.table = kind.table;
    q.fields = kind.fields;
    q.key = QStringLiteral("ID");
    q.pageSize = 0;
    return q;
}

} // namespace

// The order matters: the tool bar and the body must exist before LayOutTreeListScreen places them,
// and ConditionLabel is made in buildBody before the pager is given it.
CatalogueBrowser::CatalogueBrowser(const Database &db, const CopyKind &kind, QWidget *parent)
    : QDialog(parent), db_(db), kind_(kind), pager_(new PagedListController(db, copyQuery(kind), this))
{
    setWindowTitle(kind_.screenTitle);
    buildToolBar();
    buildBody();
    TurnPageBox = LayOutTreeListScreen(this, ToolBar, QuickFindBox, body_);

    pager_->setConditionLabel(ConditionLabel, QStringLiteral("当前显示：全部") + kind_.noun);
    pager_->setPageBar(TurnPageBox);
    // Each page shown may replace the pager's condition text with the operator's words.
    connect(pager_, &PagedListController::pageShown, this, &CatalogueBrowser::describeCondition);
}

CatalogueBrowser::~CatalogueBrowser() = default;

void CatalogueBrowser::buildToolBar()
{
    ToolBar = MakeListToolBar(this);
    buttons_ = AddTreeListButtons(ToolBar, this, "list-add",
                                  kind_.isMagazine() ? "internet-news-reader" : "x-office-address-book");
    AddFindButtons(ToolBar, this);
    const PrintMenuButton print = AddPrintMenuButton(ToolBar);
    PrintMenu = print.menu;
    Print_Data = AddMenuItem(PrintMenu, "Print_Data", QStringLiteral("打印数据报表"));
    connect(Print_Data, &QAction::triggered, this, &CatalogueBrowser::Print_DataClick);
    Print_Codes = AddMenuItem(PrintMenu, "Print_Codes", QStringLiteral("打印条形码"));
    Print_Mark = AddMenuItem(PrintMenu, "Print_Mark", QStringLiteral("打印书标"));
    AddExportAndQuit(ToolBar, this);
}

void CatalogueBrowser::buildBody()
{
    // The strip: the condition shown, then the fragment search.
    QuickFindBox = MakeConditionStrip(this, &ConditionLabel);
    // MakeConditionStrip is taken to lay its frame out with a horizontal box; the find controls
    // are appended after the condition label.
    auto *strip = static_cast<QHBoxLayout *>(QuickFindBox->layout());
    FindField = new QComboBox(QuickFindBox);
    FindField->setObjectName(QStringLiteral("FindField"));
    // The item order must match findField: index 1 is the author, index 2 the ISBN/ISSN, anything
    // else the title.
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

    model_ = pager_->model();
    model_->setColumns(kind_.columns);
    model_->setStatusList(CopyBrowser::statusList());
    model_->setFirstColumnBold(true);
    // The footer labels the status column, counts the number column in 本 and sums 定价 over the rows
    // of the page.
    model_->setFooter({{QStringLiteral("状态"), FooterItem::Label, QStringLiteral("本页汇总:")},
                       {kind_.number, FooterItem::Count, QStringLiteral("本")},
                       {QStringLiteral("定价"), FooterItem::Sum, QString()}});

    // Left the classification tree, right the grid of the page and its footer row.
    TreeGridBody::Look look;
    look.treeCaption = QStringLiteral("书籍类别");
    look.treeMinWidth = 200;
    look.treeWidth = 230;
    look.frozenColumns = kind_.frozenColumns;
    body_ = new TreeGridBody(this, pager_, look);
    Tree = body_->tree();
    DataGrid = body_->grid();
    connect(body_, &TreeGridBody::nodeChosen, this, &CatalogueBrowser::TreeChange);
    connect(body_, &TreeGridBody::titleClicked, this, &CatalogueBrowser::DataGridTitleClick);
    connect(body_, &TreeGridBody::rowDoubleClicked, this, &CatalogueBrowser::DataGridDblClick);
}

void CatalogueBrowser::TurnPageBoxResize() { TurnPageBox->align(); }

void CatalogueBrowser::setQueryMode(bool on)
{
    queryMode_ = on;
    buttons_.setEditing(!on);
}

void CatalogueBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show loads the tree and the list; later shows, such as after a minimised
    // window is restored, keep the page as it was.
    if (!shownOnce_) FormShow();
}

void CatalogueBrowser::FormShow()
{
    // Set before loading, so a direct call followed by a show does not load twice.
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
    // When the cache file exists but could not be read, the tree keeps what LoadClassTree left in
    // it and is not refilled from the table.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Tree->clear();
        Classification(db_, sink_).load(Tree);
    }
    Tree->setCurrentItem(nullptr);
}

// ---------------------------------------------------------------- the conditions

CopyBrowser::Field CatalogueBrowser::findField() const
{
    // Any index other than 1 or 2, including -1 for an empty box, searches the title.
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
    // An empty code or empty term leaves that part out of the condition. Example: class I24 and
    // "红楼" under 图书名称 give "当前条件：分类号为I24及其下级类别，图书名称含“红楼”".
    ownWhere_ = rules().condition(code, findField(), term);
    QStringList words;
    if (!code.isEmpty()) words << QStringLiteral("分类号为%1及其下级类别").arg(code);
    if (!term.isEmpty()) words << QStringLiteral("%1含“%2”").arg(FindField->currentText(), term);
    ownText_ = words.isEmpty() ? QString() : QStringLiteral("当前条件：") + words.join(QStringLiteral("，"));
    pager_->showWhere(ownWhere_);
}

void CatalogueBrowser::describeCondition()
{
    // After 显示全部 or a builder query ownWhere_ is empty, so the label keeps whatever the pager set;
    // it is likewise kept when the pager's condition no longer equals the one made here.
    if (!ownWhere_.isEmpty() && pager_->where() == ownWhere_) ConditionLabel->setText(ownText_);
}

void CatalogueBrowser::TreeChange() { showFiltered(); }

void CatalogueBrowser::QuickFindButtonClick() { showFiltered(); }

// ---------------------------------------------------------------- paging

void CatalogueBrowser::ShowAllButtonClick()
{
    // Every copy: no class, no fragment.
    {
        // The tree's signals are held so clearing its node is not taken as a class choice; showAll
        // fetches the list once.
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
    // The current statement is handed to the builder so it opens on what the list shows now.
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
    // With no current index the first row is used; on an empty page row 0 is not below rowCount,
    // so 0 comes back.
    const int row = i.isValid() ? i.row() : 0;
    if (row >= model_->rowCount()) return 0;
    return model_->value(row, QStringLiteral("ID")).toLongLong();
}

bool CatalogueBrowser::selectCopy(qint64 id) { return pager_->selectKey(id); }

// ---------------------------------------------------------------- commands

void CatalogueBrowser::ShowTreeButtonClick()
{ body_->toggleTree(buttons_.showTree); }

void CatalogueBrowser::AddButtonClick()
{
    const bool saved = editorRunner_ ? editorRunner_(this, 0) : openEditor(0);
    // The newest copy on top, selected.
    if (saved) pager_->showPage(true, FirstPage);
}

void CatalogueBrowser::EditButtonClick()
{
    // An empty page warns instead of opening the editor, because ID 0 would make the editor add a
    // copy.
    if (model_->rowCount() == 0) {
        sink_.notify(QStringLiteral("当前%1信息数据为空,没有可以修改的对象!").arg(kind_.noun), MsgKind::Warn);
        return;
    }
    const qint64 id = currentId();
    const bool saved = editorRunner_ ? editorRunner_(this, id) : openEditor(id);
    // Only a save reloads the page; a cancelled editor leaves the list untouched.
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
    // The title asked about is read from the same row that currentId used, row 0 when nothing is
    // current.
    const QString title = model_->value(i.isValid() ? i.row() : 0, kind_.title).toString();
    const CopyBrowser browser = rules();
    if (!sink_.ask(browser.deleteQuestion(title), AskKind::YesNo)) return;
    // refresh(0) reloads after the delete; it is skipped when the delete is refused.
    if (browser.deleteCopy(id)) pager_->refresh(0);
}

void CatalogueBrowser::DataGridDblClick()
{
    // In query mode, or while 修改 is disabled, a double click opens nothing.
    if (queryMode_ || !buttons_.edit->isEnabled()) return;
    EditButtonClick();
}

void CatalogueBrowser::DataGridTitleClick(int column)
{ body_->sortByTitle(column, QStringLiteral("ID")); }

void CatalogueBrowser::SelectcolumnButtonClick()
{ body_->chooseColumns(); }

void CatalogueBrowser::Print_DataClick() { PrintGrid(DataGrid, true, kind_.table); }
void CatalogueBrowser::OutToExcelClick() { ExportGrid(DataGrid, kind_.table, QStringLiteral("xls")); }
void CatalogueBrowser::OutToWordClick() { ExportGrid(DataGrid, kind_.table, QStringLiteral("rtf")); }
void CatalogueBrowser::OutToTxtClick() { ExportGrid(DataGrid, kind_.table, QStringLiteral("txt")); }
void CatalogueBrowser::OutToHtmClick() { ExportGrid(DataGrid, kind_.table, QStringLiteral("htm")); }
void CatalogueBrowser::QuitButtonClick() { close(); }
