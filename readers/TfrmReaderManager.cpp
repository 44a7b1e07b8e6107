/*
 * Builds the reader register screen: a tool bar, a reader-type tree beside a paged grid, the
 * current reader's photo under the tree, and a lower panel that stays hidden. A
 * PagedListController owns the query, the page state, the model and the page bar. The paging,
 * filter and query commands hand off to it, and the screen reads the current row back from the
 * model by column name. The first show fills the type tree with its signals blocked and then lists
 * every reader once. Add, edit and delete run the editor or the register's rules and then fetch a
 * page again. Set runners can take the place of the editor, the query builder and the card
 * printer.
 */
#include "TfrmReaderManager.h"
#include "ModalScreen.h"

#include "CategoryTree.h"
#include "ClassTreeCache.h"
#include "Database.h"
#include "Globals.h"
#include "GridExport.h"
#include "GridLook.h"
#include "ListScreenParts.h"
#include "MessageSink.h"
#include "PageBar.h"
#include "PictureBox.h"
#include "QueryBuilder.h"
#include "ReaderRecords.h"
#include "ReaderStatus.h"
#include "TBast.h"
#include "TfrmAddOrEditReaderInfor.h"
#include "TreeGridBody.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The table the list reads and its key column. The key re-selects a reader after a refresh, is
// passed to the title sort and is the value currentId returns.
const QString Table = QStringLiteral("读者资料");
const QString Key = QStringLiteral("ID");
const QString Title = QStringLiteral("读者信息管理");
const QString RootCaption = QStringLiteral("全部类型");
// The leading grid columns that stay in place during horizontal scrolling. With GridColumns these
// are 状态, 编号 and 姓名.
const int FrozenCount = 3;

// Every reader, newest first; no page size of its own: the system parameters' is used.
PageQuery readerQuery()
{
    PageQuery q;
    q.table = Table;
    q.key = Key;
    // Only the table, the key and the page size are set here, so the condition and grouping start
    // as PageQuery leaves them.
    q.pageSize = 0;
    return q;
}

// Headers in display order. The model and the lookups in this file find cells by these names, so
// 编号, 押金 and the three 当前 columns used below must match exactly.
const QStringList GridColumns{
    QStringLiteral("状态"), QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
    QStringLiteral("类型"), QStringLiteral("押金"), QStringLiteral("有效期限制"), QStringLiteral("截止日期"),
    QStringLiteral("单位部门"), QStringLiteral("出生日期"), QStringLiteral("办证日期"), QStringLiteral("联系电话"),
    QStringLiteral("电子邮箱"), QStringLiteral("联系地址"), QStringLiteral("借阅次数"), QStringLiteral("包租"),
    QStringLiteral("当前包租量"), QStringLiteral("当前可用量"), QStringLiteral("当前已用量"), QStringLiteral("备注信息")};

} // namespace

// where_ and groupBy_ are references to the controller's query strings, so they always hold the
// condition in force. AddButtonClick therefore re-pages under whatever filter the tree or the
// builder last set.
TfrmReaderManager::TfrmReaderManager(const Database &db, QWidget *parent)
    : QDialog(parent),
      db_(db),
      pager_(new PagedListController(db, readerQuery(), this)),
      where_(pager_->query().where),
      groupBy_(pager_->query().groupBy)
{
    setObjectName(QStringLiteral("frmReaderManager"));
    setWindowTitle(Title);
    // The tool bar and the body must exist before LayOutTreeListScreen arranges them. buildBody
    // also creates ConditionLabel, which is handed to the pager below.
    buildToolBar();
    buildBody();
    // The lower panel of the screen holds nothing and is never shown.
    OtherInforBox = new QFrame(this);
    OtherInforBox->setObjectName(QStringLiteral("OtherInforBox"));
    OtherInforBox->hide();
    // The layout call creates the page bar and returns it. The pager then drives it.
    TurnPageBox = LayOutTreeListScreen(this, ToolBar, QuickFindBox, body_, OtherInforBox);

    // The condition strip's label goes to the pager along with the caption for the unfiltered
    // list.
    pager_->setConditionLabel(ConditionLabel, QStringLiteral("当前显示：全部读者"));
    pager_->setPageBar(TurnPageBox);
}

TfrmReaderManager::~TfrmReaderManager() = default;

void TfrmReaderManager::open(QWidget *parent, bool queryMode)
{
    // The lambda receives the new screen, so query mode is set on that instance before control
    // returns.
    OpenModalWith<TfrmReaderManager>(parent, [queryMode](TfrmReaderManager &screen) { screen.setQueryMode(queryMode); });
}

void TfrmReaderManager::buildToolBar()
{
    ToolBar = MakeListToolBar(this);
    // buttons_ keeps the tree-list buttons. setQueryMode, ShowTreeButtonClick and the double-click
    // handler use it later.
    buttons_ = AddTreeListButtons(ToolBar, this, "contact-new", "x-office-address-book");
    AddFindButtons(ToolBar, this);
    const PrintMenuButton print = AddPrintMenuButton(ToolBar);
    PrintMenu = print.menu;
    PrintListItem = AddMenuItem(PrintMenu, "PrintListItem", QStringLiteral("打印数据报表"));
    connect(PrintListItem, &QAction::triggered, this, &TfrmReaderManager::PrintListItemClick);
    PrintCardItem = AddMenuItem(PrintMenu, "PrintCardItem", QStringLiteral("打印借书证"));
    connect(PrintCardItem, &QAction::triggered, this, &TfrmReaderManager::PrintCardItemClick);
    AddExportAndQuit(ToolBar, this);
}

void TfrmReaderManager::buildBody()
{
    QuickFindBox = MakeConditionStrip(this, &ConditionLabel);

    model_ = pager_->model();
    model_->setColumns(GridColumns);
    // The four reader states are handed to the model as one comma-joined string, in this order.
    model_->setStatusList(QStringList{ReaderStatus::normal(), ReaderStatus::expired(), ReaderStatus::lost(),
                                      ReaderStatus::cancelled()}
                              .join(QLatin1Char(',')));
    model_->setFirstColumnBold(true);
    // The three current-count columns show 本 after their values.
    for (const char *f : {"当前包租量", "当前可用量", "当前已用量"}) model_->setUnit(QString::fromUtf8(f), QStringLiteral("本"));
    // The footer row shows a caption under 状态, the page's row count under 编号 with 人, and the sum
    // of 押金 for the page only.
    model_->setFooter({{QStringLiteral("状态"), FooterItem::Label, QStringLiteral("本页汇总:")},
                       {QStringLiteral("编号"), FooterItem::Count, QStringLiteral("人")},
                       {QStringLiteral("押金"), FooterItem::Sum, QString()}});

    // Left the type tree, right the grid of the page and its footer row.
    TreeGridBody::Look look;
    look.treeCaption = QStringLiteral("读者类型");
    look.treeMinWidth = 170;
    look.treeWidth = 200;
    look.gridName = QStringLiteral("ReaderDataList");
    look.frozenColumns = FrozenCount;
    // The body is built on the pager, so its grid shows the pager's model. Tree and ReaderDataList
    // are the body's widgets and are not owned here.
    body_ = new TreeGridBody(this, pager_, look);
    Tree = body_->tree();
    Tree->setRootIsDecorated(false);
    ReaderDataList = body_->grid();
    // The body's signals drive three things: filtering by type, sorting by column title and
    // editing on double click.
    connect(body_, &TreeGridBody::nodeChosen, this, &TfrmReaderManager::TreeChange);
    connect(body_, &TreeGridBody::titleClicked, this, &TfrmReaderManager::ReaderDataListTitleClick);
    connect(body_, &TreeGridBody::rowDoubleClicked, this, &TfrmReaderManager::ReaderDataListDblClick);

    // Under the tree, the selected reader's photo. Every page, and every page fetched again,
    // opens on a reader whose photo is shown.
    body_->treeLayout()->setSpacing(6);
    PhotoBox = new QGroupBox(QStringLiteral("读者照片"), body_->treePanel());
    PhotoBox->setObjectName(QStringLiteral("PhotoBox"));
    auto *photoLayout = new QHBoxLayout(PhotoBox);
    photoLayout->setContentsMargins(6, 6, 6, 6);
    ReaderPhoto = new PictureBox(PhotoBox);
    ReaderPhoto->setObjectName(QStringLiteral("ReaderPhoto"));
    ReaderPhoto->setFixedSize(120, 150);
    ReaderPhoto->setFrameShape(QFrame::StyledPanel);
    ReaderPhoto->setStyleSheet(QStringLiteral("background: #f4f6f8;"));
    photoLayout->addStretch(1);
    photoLayout->addWidget(ReaderPhoto);
    photoLayout->addStretch(1);
    body_->treeLayout()->addWidget(PhotoBox);
    // Neither lambda uses the signal arguments. showCurrentPhoto reads the grid's current index
    // itself.
    connect(pager_, &PagedListController::pageShown, this, [this] { showCurrentPhoto(); });
    connect(ReaderDataList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentPhoto(); });
}

void TfrmReaderManager::TurnPageBoxResize() { TurnPageBox->align(); }

void TfrmReaderManager::setQueryMode(bool on)
{
    queryMode_ = on;
    // Query mode switches the editing buttons off through buttons_. The lower panel is hidden in
    // both modes.
    buttons_.setEditing(!on);
    OtherInforBox->hide();
}

void TfrmReaderManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show loads the tree and the list. Later shows keep the page, filter and
    // selection as they were.
    if (!shownOnce_) FormShow();
}

void TfrmReaderManager::FormShow()
{
    shownOnce_ = true;
    {
        // Filling the tree changes its current node; the list is shown once, below.
        const QSignalBlocker block(Tree);
        // A database failure while filling the tree is reported, and the screen still goes on to
        // list all readers.
        try {
            CategoryTree(db_, sink_).LoadValueTree(Tree, QStringLiteral("读者类型"), QStringLiteral("类型名称"), RootCaption);
        } catch (const DbError &e) {
            MessageSink::current().notify(e.message(), MsgKind::Error);
        }
        // No node is current, so the list opens unfiltered. TreeChange only runs after the user
        // picks a node.
        Tree->setCurrentItem(nullptr);
    }
    // This runs after the blocker is released. It is the single fetch of the first show.
    ShowAllButtonClick();
}

// ---------------------------------------------------------------- paging

PageResult::Status TfrmReaderManager::showPage(bool recount, PageAction action, const QString &where,
                                               const QString &groupBy)
{
    return pager_->showPage(recount, action, where, groupBy);
}

void TfrmReaderManager::refreshPage(qint64 keepId) { pager_->refresh(keepId); }

void TfrmReaderManager::ShowAllButtonClick() { pager_->showAll(); }
void TfrmReaderManager::FirstButtonClick() { pager_->first(); }
void TfrmReaderManager::PriorButtonClick() { pager_->prior(); }
void TfrmReaderManager::NextButtonClick() { pager_->next(); }
void TfrmReaderManager::LastButtonClick() { pager_->last(); }

void TfrmReaderManager::TreeChange()
{
    // The root node is recognised by its caption. For it, typeCondition gets an empty type instead
    // of the caption.
    const QString type = ClassTreeCache::SelectedNodeCode(Tree);
    pager_->showWhere(records().typeCondition(type == RootCaption ? QString() : type));
}

void TfrmReaderManager::AFindButtonClick()
{
    // The builder starts from the statement behind the list shown now, so the user edits the
    // current condition instead of starting blank.
    const QString before = pager_->currentSql();
    // When a test runner is set, it receives the same statement and nothing opens.
    const QString built = queryRunner_ ? queryRunner_(before)
                                       : RunQueryBuilder(db_, sink_, Table, QStringLiteral("ID,密码,照片"), 0, before, QString(), this);
    // Cancelled (the statement handed back unchanged or empty): the list stays as it was.
    pager_->applyBuiltQuery(built);
}

bool TfrmReaderManager::ApplyQuery(const QString &sql) { return pager_->applyQuery(sql); }

// ---------------------------------------------------------------- the current reader

QString TfrmReaderManager::currentNumber() const
{
    const QModelIndex i = ReaderDataList->currentIndex();
    // With no current row, row 0 is used, as in currentId. An empty model gives an empty number.
    if (!i.isValid()) return model_->rowCount() > 0 ? model_->value(0, QStringLiteral("编号")).toString() : QString();
    return model_->value(i.row(), QStringLiteral("编号")).toString();
}

qint64 TfrmReaderManager::currentId() const
{
    const QModelIndex i = ReaderDataList->currentIndex();
    // Row 0 of an empty model fails the bound check below, so an empty list gives 0.
    const int row = i.isValid() ? i.row() : 0;
    if (row >= model_->rowCount()) return 0;
    return model_->value(row, Key).toLongLong();
}

bool TfrmReaderManager::selectReader(qint64 id) { return pager_->selectKey(id); }

QList<ReaderCardData> TfrmReaderManager::pageCards() const
{
    // One card per reader of the page shown, in list order.
    QList<ReaderCardData> cards;
    // Every row of the model goes in, selected or not. A page of 20 readers gives 20 cards.
    for (const auto &row : model_->rows()) cards << ReaderCard::fromRecord(row);
    return cards;
}

void TfrmReaderManager::showCurrentPhoto()
{
    const QModelIndex i = ReaderDataList->currentIndex();
    // The picture is cleared when there is no current row or when the index lies past the model's
    // rows.
    if (!i.isValid() || i.row() >= model_->rowCount()) {
        ReaderPhoto->clearPicture();
        return;
    }
    // A field that does not load as a JPEG also clears the picture, so the previous reader's photo
    // never stays shown.
    if (!TBast::LoadJpegField(ReaderPhoto, model_->value(i.row(), QStringLiteral("照片")))) ReaderPhoto->clearPicture();
}

// ---------------------------------------------------------------- commands

void TfrmReaderManager::ShowTreeButtonClick()
{ body_->toggleTree(buttons_.showTree); }

void TfrmReaderManager::AddButtonClick()
{
    // An empty number makes the editor add a reader. The test runner gets the same empty number.
    const bool saved = editorRunner_ ? editorRunner_(this, QString()) : TfrmAddOrEditReaderInfor::open(this, QString());
    // The newest reader on top.
    if (saved) showPage(true, FirstPage, where_, groupBy_);
}

void TfrmReaderManager::EditButtonClick()
{
    // This checks the model, not the selection. With rows but no current one, currentId and
    // currentNumber use row 0.
    if (model_->rowCount() == 0) {
        MessageSink::current().notify(QStringLiteral("当前读者信息数据为空,没有可以修改的对象!"), MsgKind::Warn);
        return;
    }
    const qint64 id = currentId();
    const QString number = currentNumber();
    // The row chosen, by its key: old data may hold two rows with one number.
    const bool saved = editorRunner_ ? editorRunner_(this, number) : TfrmAddOrEditReaderInfor::open(this, id, number);
    // keepId re-selects the edited reader if it is still on the refreshed page.
    if (saved) refreshPage(id);
}

void TfrmReaderManager::DelButtonClick()
{
    if (model_->rowCount() == 0) {
        MessageSink::current().notify(QStringLiteral("当前读者信息数据为空,没有可以删除的对象!"), MsgKind::Warn);
        return;
    }
    const QString number = currentNumber();
    const qint64 id = currentId();
    if (!MessageSink::current().ask(
            QStringLiteral("是否确定要删除当前选中的读者编号为:[") + number + QStringLiteral("]的读者信息?"),
            AskKind::YesNo))
        return;
    bool deleted = false;
    try {
        // deleteReader gets both the number and the key. When it returns false, the list is left
        // untouched.
        deleted = records().deleteReader(number, id);
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return;
    }
    // With keepId 0, no reader is asked for, so the refreshed page opens on its first row.
    if (deleted) refreshPage(0);
}

void TfrmReaderManager::ReaderDataListDblClick()
{
    // A double click edits only outside query mode and only while the 修改 button is enabled.
    if (queryMode_ || !buttons_.edit->isEnabled()) return;
    EditButtonClick();
}

void TfrmReaderManager::ReaderDataListTitleClick(int column)
{ body_->sortByTitle(column, Key); }

void TfrmReaderManager::SelectcolumnButtonClick()
{ body_->chooseColumns(); }

void TfrmReaderManager::PrintListItemClick() { PrintGrid(ReaderDataList, true, QStringLiteral("读者资料")); }

void TfrmReaderManager::PrintCardItemClick()
{
    const QList<ReaderCardData> cards = pageCards();
    if (cards.isEmpty()) {
        MessageSink::current().notify(QStringLiteral("当前读者信息数据为空,没有可以打印的借书证!"), MsgKind::Warn);
        return;
    }
    // When a test printer is set, it replaces the preview. Its bool result is not used here.
    if (cardPrinter_)
        cardPrinter_(this, cards);
    else
        ReaderCard::PrintReaderCards(this, cards, sink_);
}

// The four exports share the base name 读者信息 and differ only in file extension.
void TfrmReaderManager::OutToExcelClick() { ExportGrid(ReaderDataList, QStringLiteral("读者信息"), QStringLiteral("xls")); }
void TfrmReaderManager::OutToWordClick() { ExportGrid(ReaderDataList, QStringLiteral("读者信息"), QStringLiteral("rtf")); }
void TfrmReaderManager::OutToTxtClick() { ExportGrid(ReaderDataList, QStringLiteral("读者信息"), QStringLiteral("txt")); }
void TfrmReaderManager::OutToHtmClick() { ExportGrid(ReaderDataList, QStringLiteral("读者信息"), QStringLiteral("htm")); }
void TfrmReaderManager::QuitButtonClick() { close(); }
