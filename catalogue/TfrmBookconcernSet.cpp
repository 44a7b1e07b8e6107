/*
 * Lists publishers in a sortable grid and lets the operator search, add, edit, delete, print or,
 * when opened for a calling editor, pick one. Each change ends in reload(), which asks Publishers
 * for every row or for the rows matching the keywords in condition_, and hands them to the model
 * with an ID to reselect and the footer to refresh. The parent-only constructor builds the widgets
 * with no database, so db_ stays null and the commands that need it return at once. open() and
 * choose() build the screen on the stack and show it modally unless a test hook takes it.
 */
#include "TfrmBookconcernSet.h"

#include "CommandGroup.h"
#include "Database.h"
#include "Globals.h"
#include "GridLook.h"
#include "GridPrinter.h"
#include "GridWriters.h"
#include "ListScreen.h"
#include "MessageSink.h"
#include "OperatorRights.h"
#include "TBast.h"
#include "TfrmAddOrEditBookConcern.h"

#include <QCollator>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// One grid column: field name, header text and starting width in pixels. The array order fixes the
// indexes that valueOf() switches on.
struct Column {
    const char *field;   // column of 出版社
    const char *title;
    int width;
};
const Column kColumns[] = {
    {"ISBN", "出版社ISBN号", 150},
    {"出版社名称", "出版社名称", 330},
    {"所在地", "所在地", 160},
};
constexpr int kColumnCount = int(std::size(kColumns));
// The key of the list's own order, to which the third title click returns.
const QString kDefaultSortField = QStringLiteral("ISBN");

// Column 0 is the ISBN prefix, 1 the name and 2 the place, matching kColumns; any other index
// gives an empty string.
QString valueOf(const Publisher &p, int column)
{
    switch (column) {
    case 0: return p.isbn;
    case 1: return p.name;
    case 2: return p.place;
    default: return {};
    }
}

// The size of the command buttons.
const QSize kButtonSize(118, 34);

// A function-local static, created on first use and shared by every screen; it is empty until
// setExecHook() sets it, and while set, open() and choose() call it instead of exec().
TfrmBookconcernSet::ExecHook &execHook()
{
    static TfrmBookconcernSet::ExecHook hook;
    return hook;
}

} // namespace

// ---- The list model ----

PublisherListModel::PublisherListModel(QObject *parent) : RowListModel(FieldsOf(kColumns), parent) {}

QVariant PublisherListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the list and columns past kColumnCount give an empty value rather than reading out
    // of range.
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= kColumnCount) return {};
    const Publisher &p = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return valueOf(p, index.column());
    // The publisher ID is kept under Qt::UserRole so that a row can be matched by ID and not by
    // its text.
    case Qt::UserRole: return p.id;
    default: return {};
    }
}

QVariant PublisherListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns fall back to the default header data.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return QString::fromUtf8(kColumns[section].title);
    // FieldNameRole gives the column's field name, the key by which sortBy() finds the column.
    case FieldNameRole: return QString::fromUtf8(kColumns[section].field);
    default: return {};
    }
}

bool PublisherListModel::sortBy(const QString &field, Qt::SortOrder order)
{
    const int column = columnOf(field);
    // A field that is no column returns false and leaves the row order untouched.
    if (column < 0) return false;
    const QCollator collator = textCollator();
    // The collator compares the text of the chosen column; the comparison result and the order are
    // passed to sortRows.
    sortRows([&](const Publisher &a, const Publisher &b) { return collator.compare(valueOf(a, column), valueOf(b, column)); },
             order);
    return true;
}

// ---- The screen ----

TfrmBookconcernSet::TfrmBookconcernSet(QWidget *parent) : QDialog(parent)
{
    build();
}

TfrmBookconcernSet::TfrmBookconcernSet(const Database &db, const QString &callerName, QWidget *parent)
    : QDialog(parent), db_(&db), callerName_(callerName)
{
    // publishers_ must exist before FormShow() below, whose reload() reads from it; the
    // parent-only constructor never creates it, so its list stays empty.
    publishers_.emplace(db, sink_);
    build();
    FormShow();
}

void TfrmBookconcernSet::build()
{
    setObjectName(QStringLiteral("frmBookconcernSet"));
    setWindowTitle(QStringLiteral("出版社设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    RzGroupBox2 = new QGroupBox(
        QStringLiteral("数据检索(可输入与ISBN号、出版社名称、所在地等字段相关的检索关键词进行检索,多个关键词可用空格隔开。)"),
        this);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    auto *keywordLabel = new QLabel(QStringLiteral("检索关键词："), RzGroupBox2);
    conditionsEdit = new QLineEdit(RzGroupBox2);
    conditionsEdit->setObjectName(QStringLiteral("conditionsEdit"));
    conditionsEdit->setClearButtonEnabled(true);
    keywordLabel->setBuddy(conditionsEdit);
    SpeedButton6 = MakeCommandButton(RzGroupBox2, "SpeedButton6", QStringLiteral("开始检索(&F)"), kButtonSize);
    SpeedButton7 = MakeCommandButton(RzGroupBox2, "SpeedButton7", QStringLiteral("显示全部(&R)"), kButtonSize);
    auto *searchRow = new QHBoxLayout(RzGroupBox2);
    searchRow->setContentsMargins(12, 12, 12, 10);
    searchRow->setSpacing(10);
    searchRow->addWidget(keywordLabel);
    searchRow->addWidget(conditionsEdit, 1);
    searchRow->addWidget(SpeedButton6);
    searchRow->addWidget(SpeedButton7);

    model_ = new PublisherListModel(this);
    model_->setObjectName(QStringLiteral("Ado"));
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    SetUpSettingsGrid(DBGridEh1);
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    DBGridEh1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    // Widths are set by index, so kColumns order and the model's column order must agree.
    for (int c = 0; c < kColumnCount; ++c) DBGridEh1->setColumnWidth(c, kColumns[c].width);
    // The filter lets Enter on the grid pick the current publisher; see eventFilter().
    DBGridEh1->installEventFilter(this);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmBookconcernSet::DBGridEh1TitleClick);
    // A double click picks only when the screen serves a calling editor; opened from the main
    // window it does nothing.
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] {
        if (hasCaller()) SpeedButton8Click();
    });

    Footer = MakeTotalFooter(this, QStringLiteral("合计:0个"));
    // The footer is as wide as the first column plus both frame edges, e.g. 150 + 2 × 1 = 152
    // pixels with a one-pixel frame.
    Footer->setFixedWidth(kColumns[0].width + 2 * DBGridEh1->frameWidth());

    SpeedButton1 = MakeCommandButton(this, "SpeedButton1", QStringLiteral("添加出版社信息(&A)"), kButtonSize);
    SpeedButton2 = MakeCommandButton(this, "SpeedButton2", QStringLiteral("修改选中出版社(&E)"), kButtonSize);
    SpeedButton3 = MakeCommandButton(this, "SpeedButton3", QStringLiteral("删除选中出版社(&D)"), kButtonSize);
    SpeedButton5 = MakeCommandButton(this, "SpeedButton5", QStringLiteral("打印当前数据表(&P)"), kButtonSize);
    SpeedButton8 = MakeCommandButton(this, "SpeedButton8", QStringLiteral("选择选中类别(&S)"), kButtonSize);
    SpeedButton4 = MakeCommandButton(this, "SpeedButton4", QStringLiteral("退出当前操作(&Q)"), kButtonSize);
    RzGroupBox1 = MakeCommandGroup(this, "RzGroupBox1", QStringLiteral("操作项"), Qt::Horizontal, QMargins(12, 10, 12, 10),
                                   {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton5}, {SpeedButton8, SpeedButton4});

    LayOutListScreen(this, RzGroupBox2, DBGridEh1, Footer, RzGroupBox1);
    resize(960, 600);

    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmBookconcernSet::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmBookconcernSet::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TfrmBookconcernSet::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TfrmBookconcernSet::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TfrmBookconcernSet::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TfrmBookconcernSet::SpeedButton6Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TfrmBookconcernSet::SpeedButton7Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TfrmBookconcernSet::SpeedButton8Click);
    // Enter in the keyword box runs the same search as 开始检索.
    connect(conditionsEdit, &QLineEdit::returnPressed, this, &TfrmBookconcernSet::SpeedButton6Click);

    // callerName_ is already set by the constructor's initialiser when build() runs, so the pick
    // command shows only for a calling editor.
    SpeedButton8->setVisible(hasCaller());
}

void TfrmBookconcernSet::setExecHook(ExecHook hook) { execHook() = std::move(hook); }

void TfrmBookconcernSet::open(QWidget *parent)
{
    // Without the shared connection the screen is not built at all.
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    // An empty caller name keeps the pick command hidden and stops double click and Enter from
    // picking.
    TfrmBookconcernSet screen(*G().db, QString(), parent);
    if (execHook())
        execHook()(screen);
    else
        screen.exec();
}

std::optional<PublisherChoice> TfrmBookconcernSet::choose(QWidget *parent, const QString &callerName)
{
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return std::nullopt;
    }
    TfrmBookconcernSet screen(*G().db, callerName, parent);
    // allowed stays false when the rights check throws, so a failed check hides the maintenance
    // commands.
    bool allowed = false;
    try {
        allowed = OperatorRights::mayUse(*G().db, G().OperatorName, QStringLiteral("出版社信息设置"));
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
    }
    screen.setMaintenanceAllowed(allowed);
    if (execHook())
        execHook()(screen);
    else
        screen.exec();
    // choice_ is set only by SpeedButton8Click just before accept(); leaving any other way returns
    // nullopt.
    return screen.choice();
}

void TfrmBookconcernSet::setMaintenanceAllowed(bool allowed)
{
    // SpeedButton8 and SpeedButton4 are not touched, so picking and leaving stay available to
    // every operator.
    for (QPushButton *b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton5}) b->setVisible(allowed);
}

void TfrmBookconcernSet::FormShow()
{
    SpeedButton8->setVisible(hasCaller());
    // Clearing condition_ before reload() lists every publisher; 0 is passed as the ID to
    // reselect.
    condition_.clear();
    reload(0);
    conditionsEdit->clear();
    conditionsEdit->setFocus();
}

int TfrmBookconcernSet::currentId() const { return model_->currentId(DBGridEh1); }

void TfrmBookconcernSet::selectPublisher(int id) { model_->select(DBGridEh1, id); }

QString TfrmBookconcernSet::footerText() const { return Footer->text(); }

GridSnapshot TfrmBookconcernSet::printSnapshot() const
{
    return TakeGridSnapshot(DBGridEh1, QStringLiteral("出版社信息表"));
}

void TfrmBookconcernSet::reload(int selectId)
{
    QList<Publisher> rows;
    if (publishers_) {
        try {
            // An empty condition_ lists every publisher; otherwise only the rows matching the
            // keywords are read.
            rows = condition_.isEmpty() ? publishers_->list() : publishers_->search(condition_);
        } catch (const DbError &e) {
            // On a database error rows stays empty, yet the model is still shown below, so the
            // grid and the footer agree with an empty list.
            MessageSink::current().notify(e.message(), MsgKind::Error);
        }
    }
    model_->show(rows, DBGridEh1, Footer, selectId);
}

int TfrmBookconcernSet::runDialog(QDialog *dialog)
{
    // Both callers pass a TfrmAddOrEditBookConcern, which the cast relies on; dialogRunner_ is
    // handed on so a test can stand in for showing the dialog.
    return RunRowEditor(dialogRunner_, static_cast<TfrmAddOrEditBookConcern *>(dialog));
}

void TfrmBookconcernSet::SpeedButton1Click()
{
    if (!db_) return;
    TfrmAddOrEditBookConcern dialog(*db_, this);
    dialog.appendRow();
    // id is the saved row's ID; 0 or less means nothing was saved and the list is left as it was.
    const int id = runDialog(&dialog);
    if (id <= 0) return;
    reload(id);
    // A new publisher the search in force does not find is shown all the same: the whole list.
    if (model_->rowOf(id) < 0) {
        condition_.clear();
        reload(id);
    }
}

void TfrmBookconcernSet::SpeedButton2Click()
{
    if (!db_) return;
    if (model_->rowCount() == 0) {
        MessageSink::current().notify(QStringLiteral("当前出版社数据为空,没有可以修改的对象!"), MsgKind::Warn);
        return;
    }
    const int id = currentId();
    std::optional<Publisher> row;
    try {
        // The row is read again from the database rather than taken from the grid, so the edit
        // starts from the stored values.
        row = publishers_->find(id);
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return;
    }
    // The row was deleted meanwhile: warn, then refresh the list without reselecting.
    if (!row) {
        MessageSink::current().notify(Publishers::goneText(), MsgKind::Warn);
        reload(0);
        return;
    }
    TfrmAddOrEditBookConcern dialog(*db_, this);
    dialog.editRow(*row);
    const int saved = runDialog(&dialog);
    // Also when nothing was saved: the dialog may have found the row gone.
    reload(saved > 0 ? saved : id);
}

void TfrmBookconcernSet::SpeedButton3Click()
{
    if (!db_) return;
    if (model_->rowCount() == 0) {
        MessageSink::current().notify(QStringLiteral("当前出版社数据为空,没有可以删除的对象!"), MsgKind::Warn);
        return;
    }
    // With no current index row() is -1, and max() turns it into the first row.
    const int row = std::max(0, DBGridEh1->currentIndex().row());
    // p is copied because reload() below replaces the model's rows.
    const Publisher p = model_->rows().at(row);
    if (!MessageSink::current().ask(
            QStringLiteral("是否确定要删除当前选中的出版社名为:[") + p.name + QStringLiteral("]的数据?"),
            AskKind::YesNo))
        return;
    publishers_->remove(p.id);
    reload(0);
    // The deleted ID is gone, so the selection goes by the old row position instead.
    model_->selectNear(DBGridEh1, row);
}

void TfrmBookconcernSet::SpeedButton4Click() { reject(); }

void TfrmBookconcernSet::SpeedButton5Click() { GridPrinter(printSnapshot(), false).preview(this); }

void TfrmBookconcernSet::SpeedButton6Click()
{
    const QString text = conditionsEdit->text().trimmed();
    if (text.isEmpty()) {
        conditionsEdit->setFocus();
        MessageSink::current().notify(QStringLiteral("请输入检索关键词!"), MsgKind::Warn);
        return;
    }
    // More than MaxKeywords words refuse the search and keep the previous condition_.
    const QStringList words = Publishers::keywords(text);
    if (words.size() > Publishers::MaxKeywords) {
        conditionsEdit->setFocus();
        MessageSink::current().notify(
            QStringLiteral("检索关键词不能超过%1个,请减少关键词后再检索!").arg(Publishers::MaxKeywords), MsgKind::Warn);
        return;
    }
    // condition_ changes only once the text has passed both checks.
    condition_ = words;
    reload(0);
}

void TfrmBookconcernSet::SpeedButton7Click()
{
    condition_.clear();
    // Passing the current ID keeps the same publisher selected across the switch to the full list.
    reload(currentId());
}

void TfrmBookconcernSet::SpeedButton8Click()
{
    if (model_->rowCount() == 0) {
        MessageSink::current().notify(QStringLiteral("当前出版社数据为空,没有可以选择的对象!"), MsgKind::Warn);
        return;
    }
    // As in delete, no current index falls back to the first row.
    const int row = std::max(0, DBGridEh1->currentIndex().row());
    const Publisher &p = model_->rows().at(row);
    // choice_ is set before accept() so that choice() can read it after exec() returns.
    choice_ = PublisherChoice{p.name, p.place, p.isbn};
    accept();
}

void TfrmBookconcernSet::DBGridEh1TitleClick(int column)
{
    TBast::SortByTitleDefault(DBGridEh1, column, kDefaultSortField, true);
}

bool TfrmBookconcernSet::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter or Return on the grid of a screen with a caller is taken; every other event goes
    // on to QDialog.
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress && hasCaller()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton8Click();
            // Returning true consumes the key so the grid does not handle it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
