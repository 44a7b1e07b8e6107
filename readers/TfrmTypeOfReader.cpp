/*
 * Shows every reader type in a table with a two-row banded header, a first column that stays put
 * while the rest scroll, a totals footer and a row of command buttons. ReaderTypeListModel turns
 * each ReaderType into display text, raw sort values and alignment through the static column
 * table, whose row order must match valueOf's cases. BandedHeader draws adjacent columns that
 * share a band under one caption. The screen reads rows through ReaderTypes and reloads them after
 * each add, edit or delete, keeping a type selected where it can. It re-lays the frozen overlay
 * whenever the grid, its first column or the list changes.
 */
#include "TfrmTypeOfReader.h"
#include "CommandGroup.h"
#include "ModalScreen.h"

#include "Database.h"
#include "Globals.h"
#include "GridLook.h"
#include "GridPrinter.h"
#include "GridWriters.h"
#include "ListScreen.h"
#include "MessageSink.h"
#include "TBast.h"
#include "TfrmAddOrEditTypeOfReader.h"

#include <QCollator>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// How a column shows its value. Text is left-aligned and Centred is centred text. Count and Amount
// are right-aligned numbers with a unit, and Flag shows 是 or 否.
enum class Kind { Text, Centred, Count, Amount, Flag };

struct Column {
    const char *field;   // column of 读者类型
    const char *band;    // band over the column ("" none)
    const char *title;   // title under the band
    Kind kind;
    const char *unit;    // after counts and amounts
    int width;
};

// Row i of this table describes model column i and must follow valueOf's case numbers. Adjacent
// columns with the same band are drawn under one header cell, so each band's columns must stay
// next to each other.
const Column kColumns[] = {
    {"类型名称", "", "类型名称", Kind::Text, "", 124},
    {"办证押金", "", "办证押金", Kind::Amount, "", 96},
    {"图书可借数量", "图书借阅参数", "可借数量", Kind::Count, "本", 70},
    {"图书可借天数", "图书借阅参数", "可借天数", Kind::Count, "天", 70},
    {"图书每日租金", "图书借阅参数", "每日租金", Kind::Amount, "/本", 88},
    {"图书超期罚金", "图书借阅参数", "超期罚金", Kind::Amount, "/本/天", 104},
    {"期刊可借数量", "期刊借阅参数", "可借数量", Kind::Count, "本", 70},
    {"期刊可借天数", "期刊借阅参数", "可借天数", Kind::Count, "天", 70},
    {"期刊每日租金", "期刊借阅参数", "每日租金", Kind::Amount, "/本", 88},
    {"期刊超期罚金", "期刊借阅参数", "超期罚金", Kind::Amount, "/本/天", 104},
    {"期限限制", "借书证有效期限制", "限制", Kind::Centred, "", 60},
    {"有效期限", "借书证有效期限制", "有效期限", Kind::Count, "月", 72},
    {"包租", "包租模式", "包租", Kind::Flag, "", 52},
    {"包租金", "包租模式", "包租金", Kind::Amount, "", 90},
    {"包租量", "包租模式", "包租量", Kind::Count, "本", 64},
};
constexpr int kColumnCount = int(std::size(kColumns));
// The fall-back column of the title sort.
const QString kDefaultSortField = QStringLiteral("图书可借天数");

// The value of a column: int, Money units, text or flag.
QVariant valueOf(const ReaderType &t, int column)
{
    // Money columns return raw units, not formatted text. EditRole and sorting therefore compare
    // whole numbers.
    switch (column) {
    case 0: return t.name;
    case 1: return t.foregift.units();
    case 2: return t.bookQuota;
    case 3: return t.bookDays;
    case 4: return t.bookRent.units();
    case 5: return t.bookFine.units();
    case 6: return t.magazineQuota;
    case 7: return t.magazineDays;
    case 8: return t.magazineRent.units();
    case 9: return t.magazineFine.units();
    case 10: return t.limitFlag;
    case 11: return t.months;
    case 12: return t.fixedRent;
    case 13: return t.fixedRentFee.units();
    case 14: return t.fixedNum;
    // Any column past the table gives an empty variant.
    default: return {};
    }
}

QString displayOf(const ReaderType &t, int column)
{
    const Column &c = kColumns[column];
    const QString unit = QString::fromUtf8(c.unit);
    const QVariant v = valueOf(t, column);
    switch (c.kind) {
    // The units are turned back into Money for display, and the column's unit follows. A fine
    // shows its money text followed by /本/天.
    case Kind::Amount: return Money::fromUnits(v.toLongLong()).toDisplay() + unit;
    case Kind::Count: return QString::number(v.toInt()) + unit;
    // Only the 包租 column is a Flag.
    case Kind::Flag: return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    // Text and Centred columns show the value's own text, so 期限限制 shows limitFlag as it is stored.
    default: return v.toString();
    }
}

Qt::Alignment alignmentOf(int column)
{
    switch (kColumns[column].kind) {
    case Kind::Amount:
    case Kind::Count: return Qt::AlignRight | Qt::AlignVCenter;
    case Kind::Centred:
    case Kind::Flag: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The size of the command buttons.
const QSize kButtonSize(130, 34);

} // namespace

// ---- The list model ----

ReaderTypeListModel::ReaderTypeListModel(QObject *parent) : RowListModel(FieldsOf(kColumns), parent) {}

QVariant ReaderTypeListModel::data(const QModelIndex &index, int role) const
{
    // Rows are bounded by rows_ directly and columns by the table, so an index outside either
    // gives an empty variant for every role.
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= kColumnCount) return {};
    const ReaderType &t = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return displayOf(t, index.column());
    case Qt::EditRole: return valueOf(t, index.column());
    case Qt::TextAlignmentRole: return int(alignmentOf(index.column()));
    // UserRole gives the row's type ID, whatever the column.
    case Qt::UserRole: return t.id;
    // Only the name column is bold.
    case Qt::FontRole:
        if (index.column() == 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

QVariant ReaderTypeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the table fall back to QAbstractTableModel.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column &c = kColumns[section];
    switch (role) {
    case Qt::DisplayRole:
    // DisplayRole gives the field name, not the caption. BandedHeader paints a band column's lower
    // caption from SubTitleRole.
    case FieldNameRole: return QString::fromUtf8(c.field);
    case BandRole: return QString::fromUtf8(c.band);
    case SubTitleRole: return QString::fromUtf8(c.title);
    default: return {};
    }
}

bool ReaderTypeListModel::sortBy(const QString &field, Qt::SortOrder order)
{
    // An unknown field name returns false and leaves the order unchanged.
    const int column = columnOf(field);
    if (column < 0) return false;
    const QCollator collator = textCollator();
    // Centred holds 期限限制, which is compared as text with the collator. Every other kind compares
    // by integer value, so amounts sort by units: 150 comes before 1200, where text order would
    // put it after.
    const bool text = kColumns[column].kind == Kind::Text || kColumns[column].kind == Kind::Centred;
    sortRows(
        [&](const ReaderType &a, const ReaderType &b) -> int {
            const QVariant x = valueOf(a, column), y = valueOf(b, column);
            if (text) return collator.compare(x.toString(), y.toString());
            const qint64 p = x.toLongLong(), q = y.toLongLong();
            // The three-way result uses comparisons, not subtraction, so large unit values cannot
            // overflow.
            return p < q ? -1 : (q < p ? 1 : 0);
        },
        order);
    return true;
}

// ---- The two-row header ----

BandedHeader::BandedHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize BandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The height fits two text rows, each the font height plus 10 pixels. A 14-pixel font gives a
    // 48-pixel header.
    s.setHeight(2 * (fontMetrics().height() + 10));
    return s;
}

void BandedHeader::paintCell(QPainter *painter, const QRect &rect, int logicalIndex, const QString &text,
                             bool sortMark) const
{
    // Draws one header cell with the widget's style. It is always positioned as a middle section,
    // and no sort mark is drawn unless sortMark is set.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.orientation = Qt::Horizontal;
    opt.sortIndicator = QStyleOptionHeader::None;
    // Ascending order is drawn with SortDown and descending with SortUp.
    if (sortMark)
        opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                        : QStyleOptionHeader::SortUp;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
}

void BandedHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || !model()) return;
    const bool mark = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    auto bandOf = [this](int logical) {
        return model()->headerData(logical, Qt::Horizontal, ReaderTypeListModel::BandRole).toString();
    };
    // A column without a band fills the whole header height with its single title.
    const QString band = bandOf(logicalIndex);
    if (band.isEmpty()) {
        paintCell(painter, rect, logicalIndex, model()->headerData(logicalIndex, Qt::Horizontal).toString(), mark);
        return;
    }
    // Every column of the band paints its own slice of one band rectangle, so the band reads as
    // one cell over all of them.
    int first = logicalIndex, last = logicalIndex;
    while (first > 0 && bandOf(first - 1) == band) --first;
    while (last + 1 < count() && bandOf(last + 1) == band) ++last;
    // In a banded column, the top half holds the band and the bottom half holds the column's own
    // caption.
    const int half = rect.height() / 2;
    // The band's edges are taken in viewport coordinates, so the band rectangle moves with
    // horizontal scrolling.
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    painter->save();
    // Clipping to this section's top half stops the wide band rectangle from painting over
    // neighbouring sections. Each of those paints its own slice of the same rectangle.
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half), Qt::IntersectClip);
    // Section -1 ties the band cell to no single column, and the sort mark is never drawn on it.
    paintCell(painter, QRect(left, rect.top(), right - left, half), -1, band, false);
    painter->restore();
    // The lower half shows the column's caption and carries the sort mark, if any.
    paintCell(painter, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), logicalIndex,
              model()->headerData(logicalIndex, Qt::Horizontal, ReaderTypeListModel::SubTitleRole).toString(), mark);
}

// ---- The screen ----

TfrmTypeOfReader::TfrmTypeOfReader(const Database &db, QWidget *parent) : QDialog(parent), db_(db), types_(db, clock_, sink_)
{
    setObjectName(QStringLiteral("frmTypeOfReader"));
    setWindowTitle(QStringLiteral("读者类型设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The context-help button is removed and the maximise button is added.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    model_ = new ReaderTypeListModel(this);
    model_->setObjectName(QStringLiteral("Ado"));

    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeader(new BandedHeader(DBGridEh1));
    DBGridEh1->setModel(model_);
    SetUpSettingsGrid(DBGridEh1);
    DBGridEh1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    DBGridEh1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    DBGridEh1->setProperty("frozenColumns", 1);
    // Column widths come from the column table.
    for (int c = 0; c < kColumnCount; ++c) DBGridEh1->setColumnWidth(c, kColumns[c].width);

    // The first column stays in place while the others scroll: a second view over the grid's
    // left edge showing only that column, on the same model and selection.
    frozen_ = new QTableView(DBGridEh1);
    frozen_->setObjectName(QStringLiteral("FrozenColumn"));
    frozen_->setHorizontalHeader(new BandedHeader(frozen_));
    frozen_->setModel(model_);
    // Sharing the selection model keeps the current row and the highlight identical in both views.
    frozen_->setSelectionModel(DBGridEh1->selectionModel());
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
    GridLook::StyleGrid(frozen_);
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The overlay takes no focus, so keyboard navigation stays with the main grid.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    // The overlay's column cannot be resized. Its width follows the main grid's first column
    // through sectionResized.
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The overlay has no scroll bars of its own. Its vertical position is driven by the main
    // grid's bar.
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setStyleSheet(QStringLiteral("QTableView#FrozenColumn { border-right: 1px solid #a0a0a0; }"));
    // The main grid's viewport is stacked under the overlay so the frozen column draws on top of
    // it.
    DBGridEh1->viewport()->stackUnder(frozen_);
    // Each vertical bar follows the other. setValue with an unchanged value emits nothing, so the
    // pair does not loop.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, DBGridEh1->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(DBGridEh1->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Only section 0 matters here. Its new width is copied to the overlay, and the overlay is laid
    // out again.
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical == 0) {
            frozen_->setColumnWidth(0, size);
            layFrozenColumn();
        }
    });
    // Clicks on either header go to the same handler. On the frozen header, section 0 is the only
    // visible one.
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmTypeOfReader::DBGridEh1TitleClick);
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmTypeOfReader::DBGridEh1TitleClick);
    // Watches the main grid's resize and layout events; see eventFilter.
    DBGridEh1->installEventFilter(this);

    Footer = MakeTotalFooter(this);

    RzBitBtn1 = MakeCommandButton(this, "RzBitBtn1", QStringLiteral("添加读者类型(&A)"), kButtonSize);
    RzBitBtn2 = MakeCommandButton(this, "RzBitBtn2", QStringLiteral("修改选中类型(&E)"), kButtonSize);
    RzBitBtn3 = MakeCommandButton(this, "RzBitBtn3", QStringLiteral("删除选中类型(&D)"), kButtonSize);
    RzBitBtn4 = MakeCommandButton(this, "RzBitBtn4", QStringLiteral("打印当前列表(&P)"), kButtonSize);
    RzBitBtn5 = MakeCommandButton(this, "RzBitBtn5", QStringLiteral("退出当前操作(&Q)"), kButtonSize);
    // Buttons 1 to 4 go in the first list and the quit button in the second.
    RzGroupBox1 = MakeCommandGroup(this, "RzGroupBox1", QStringLiteral("操作方式"), Qt::Horizontal, QMargins(12, 8, 12, 8),
                                   {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4}, {RzBitBtn5});

    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmTypeOfReader::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmTypeOfReader::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TfrmTypeOfReader::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TfrmTypeOfReader::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TfrmTypeOfReader::RzBitBtn5Click);

    LayOutListScreen(this, nullptr, DBGridEh1, Footer, RzGroupBox1);

    resize(1270, 600);
    // The list is read here, so the screen has rows before it is shown. showEvent reads it again
    // only on later shows.
    FormShow();
}

void TfrmTypeOfReader::open(QWidget *parent)
{
    OpenModal<TfrmTypeOfReader>(parent);
}

void TfrmTypeOfReader::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is read anew each time the screen is shown (the constructor read it the first time).
    if (shownOnce_) FormShow();
    shownOnce_ = true;
    // The overlay is laid after the show, when the grid has its final geometry.
    layFrozenColumn();
}

void TfrmTypeOfReader::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layFrozenColumn();
}

bool TfrmTypeOfReader::eventFilter(QObject *watched, QEvent *event)
{
    // Both resize and layout requests can change the viewport or header height, so the overlay's
    // height is kept in step.
    if (watched == DBGridEh1 && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        layFrozenColumn();
    return QDialog::eventFilter(watched, event);
}

void TfrmTypeOfReader::layFrozenColumn()
{
    // Only column 0 stays visible in the overlay.
    for (int c = 1; c < kColumnCount; ++c) frozen_->setColumnHidden(c, true);
    const int width = DBGridEh1->columnWidth(0);
    frozen_->setColumnWidth(0, width);
    const int frame = DBGridEh1->frameWidth();
    // The overlay sits inside the grid's frame and is as tall as the header plus the viewport.
    // With frame 1, a first column of 124, a viewport of 400 and a header of 48, it is 124×448 at
    // (1,1).
    frozen_->setGeometry(frame, frame, width,
                         DBGridEh1->viewport()->height() + DBGridEh1->horizontalHeader()->height());
    // The footer's width is the frozen column's width plus both frame edges.
    Footer->setFixedWidth(width + 2 * frame);
}

// Passing currentId keeps the type that was current selected across the reload.
void TfrmTypeOfReader::FormShow() { reload(currentId()); }

int TfrmTypeOfReader::currentId() const { return model_->currentId(DBGridEh1); }

void TfrmTypeOfReader::selectType(int id) { model_->select(DBGridEh1, id); }

QString TfrmTypeOfReader::footerText() const { return Footer->text(); }

void TfrmTypeOfReader::reload(int selectId)
{
    QList<ReaderType> rows;
    // If the read fails, the error is reported and the model is shown with an empty list.
    try {
        rows = types_.list();
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
    }
    model_->show(rows, DBGridEh1, Footer, selectId);
    layFrozenColumn();
}

int TfrmTypeOfReader::runEditor(QDialog *editor)
{
    // The cast holds because both callers pass a TfrmAddOrEditTypeOfReader. A set test runner
    // stands in for running it.
    return RunRowEditor(editorRunner_, static_cast<TfrmAddOrEditTypeOfReader *>(editor));
}

void TfrmTypeOfReader::RzBitBtn1Click()
{
    // The editor lives on the stack, only for this call.
    TfrmAddOrEditTypeOfReader editor(db_, this);
    editor.appendRow();
    const int id = runEditor(&editor);
    // A positive result is the saved ID, and the list reloads on it. Otherwise nothing was saved,
    // and the list stays as it was.
    if (id > 0) reload(id);
}

void TfrmTypeOfReader::RzBitBtn2Click()
{
    // This checks the row count only. With rows present, currentId supplies the ID.
    if (model_->rowCount() == 0) {
        MessageSink::current().notify(QStringLiteral("当前读者类型数据为空,没有可以修改的对象!"), MsgKind::Warn);
        return;
    }
    const int id = currentId();
    std::optional<ReaderType> row;
    try {
        // The row is read fresh from the database, not from the grid, so the editor starts from
        // stored data.
        row = types_.find(id);
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return;
    }
    // If the type is gone since the list was read, a warning is shown and the list reloads with no
    // particular type asked for.
    if (!row) {
        MessageSink::current().notify(ReaderTypes::goneText(), MsgKind::Warn);
        reload(0);
        return;
    }
    TfrmAddOrEditTypeOfReader editor(db_, this);
    editor.editRow(*row);
    const int saved = runEditor(&editor);
    // Also when nothing was saved: the editor may have found the row changed or gone.
    reload(saved > 0 ? saved : id);
}

void TfrmTypeOfReader::RzBitBtn3Click()
{
    if (model_->rowCount() == 0) {
        MessageSink::current().notify(QStringLiteral("当前读者类型数据为空,没有可以删除的对象!"), MsgKind::Warn);
        return;
    }
    const int id = currentId();
    // The row position is kept so the selection can land near it after the delete.
    const int row = DBGridEh1->currentIndex().row();
    const QString name = model_->rows().at(row).name;
    // When mayDelete refuses, the list reloads on the same type and no question is asked.
    if (!types_.mayDelete(id)) {
        reload(id);
        return;
    }
    if (!MessageSink::current().ask(
            QStringLiteral("是否确定要删除当前选中的类型名称为:[") + name + QStringLiteral("]的读者类型数据?"),
            AskKind::YesNo))
        return;
    types_.remove(id);
    reload(0);
    // selectNear gets the deleted row's former position once the reload has run.
    model_->selectNear(DBGridEh1, row);
}

void TfrmTypeOfReader::RzBitBtn4Click()
{
    // The grid is captured as shown, under the title 读者类型表, and printed through a preview.
    const GridSnapshot shot = TakeGridSnapshot(DBGridEh1, QStringLiteral("读者类型表"));
    GridPrinter(shot, true).preview(this);
}

void TfrmTypeOfReader::RzBitBtn5Click() { close(); }

void TfrmTypeOfReader::DBGridEh1TitleClick(int column)
{
    // The clicked column and kDefaultSortField both go to the shared title sort, and the overlay's
    // mark is then matched to the result.
    TBast::SortByTitle(DBGridEh1, column, kDefaultSortField);
    syncSortMark();
}

void TfrmTypeOfReader::syncSortMark()
{
    // The frozen column's header shows the mark when the first column is the sorted one.
    QHeaderView *from = DBGridEh1->horizontalHeader();
    QHeaderView *to = frozen_->horizontalHeader();
    // Blocking the frozen header's signals keeps its setSortIndicator call from sending a change
    // back.
    const QSignalBlocker block(to);
    const bool first = from->isSortIndicatorShown() && from->sortIndicatorSection() == 0;
    to->setSortIndicatorShown(first);
    // Section -1 clears the overlay's mark when a column other than the first is sorted.
    to->setSortIndicator(first ? 0 : -1, from->sortIndicatorOrder());
    to->viewport()->update();
}
