/*
 * Presents one fetched page of SQL records as a read-only table model, plus a one-row footer that
 * summarises the page. setPage swaps in the statement's record layout and rows. rebuildColumns
 * then maps each shown column to its field index in those records, and data() reads through that
 * index. Column types come from ColumnTypes for the model's table, with the key field falling back
 * to Key; they drive formatting, alignment, sorting and footer sums. FooterModel mirrors the page
 * model's columns and re-reads footerText on resets and footerChanged. PageFooter shows it under
 * the grid and copies the grid header's order, widths and horizontal scroll position.
 */
#include "PageModel.h"

#include "GridLook.h"
#include "Money.h"
#include "SqlDate.h"

#include <QCollator>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Field names are compared without case, so "id" matches "ID".
bool sameField(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Number-like types are right-aligned, both in the page and in the footer.
bool isNumeric(ColumnType t) { return t == ColumnType::Key || t == ColumnType::Integer || t == ColumnType::Money; }

// The one-row model of the footer view: the footer texts of a PageModel.
class FooterModel : public QAbstractTableModel {
public:
    explicit FooterModel(PageModel *page) : QAbstractTableModel(page), page_(page)
    {
        // A new page may bring other columns; sums only change their texts.
        connect(page, &QAbstractItemModel::modelReset, this, [this] { beginResetModel(); endResetModel(); });
        connect(page, &PageModel::footerChanged, this, [this] {
            // Nothing is signalled when the page has no columns, since index(0, -1) would be
            // invalid.
            if (columnCount() > 0) emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        });
    }
    // There is always one row, even for an empty page, so the "0条记录" count can still show.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Footer column i is grid column i, because both counts come from the same page model.
        return parent.isValid() ? 0 : page_->columnCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid()) return {};
        const QString field = page_->fieldName(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return page_->footerText(index.column());
        case Qt::TextAlignmentRole:
            return int((isNumeric(page_->typeOf(field)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    // Enabled but never selectable.
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled; }

private:
    PageModel *page_;
};

} // namespace

PageModel::PageModel(const QString &table, QObject *parent) : QAbstractTableModel(parent), table_(table) {}

// A key change rebuilds the shown columns under a model reset, because the hidden key column may
// change.
void PageModel::setKeyField(const QString &key)
{
    key_ = key;
    beginResetModel();
    rebuildColumns();
    endResetModel();
}

void PageModel::setColumns(const QStringList &fields)
{
    wanted_ = fields;
    beginResetModel();
    rebuildColumns();
    endResetModel();
}

void PageModel::setStatusList(const QString &list)
{
    statusList_ = list;
    // Only column 0 is coloured, so only that column is reported as changed.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void PageModel::setFirstColumnBold(bool bold)
{
    firstBold_ = bold;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void PageModel::setUnit(const QString &field, const QString &unit)
{
    // Units are keyed by the lower-cased field name, the same way format and footerText look them
    // up; a second call for a field replaces its unit.
    units_.insert(field.toLower(), unit);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit footerChanged();
}

void PageModel::setFooter(const QList<FooterItem> &items)
{
    footer_ = items;
    emit footerChanged();
}

void PageModel::setPage(const QSqlRecord &columns, const QList<QSqlRecord> &rows)
{
    // The reset wraps both the layout and the rows, so views never see shown_ out of step with
    // rows_.
    beginResetModel();
    columns_ = columns;
    rows_ = rows;
    rebuildColumns();
    endResetModel();
}

void PageModel::clear()
{
    beginResetModel();
    // Only the rows go; columns_ and shown_ stay, so the grid keeps its titles with no rows under
    // them.
    rows_.clear();
    endResetModel();
}

// Without a wanted list, every record field except the key is shown in record order. With one, the
// wanted fields are shown in wanted order, and any the record lacks are skipped. For example,
// wanted {Name, Foo, ID} over record fields ID, Name gives shown {Name, ID} with record indices
// {1, 0}.
void PageModel::rebuildColumns()
{
    shown_.clear();
    recordIndex_.clear();
    // The key may be qualified, as in "T.ID"; only the part after the last dot names the field. A
    // key without a dot stays whole, since lastIndexOf gives -1.
    const QString bareKey = key_.mid(key_.lastIndexOf(QLatin1Char('.')) + 1);
    if (wanted_.isEmpty()) {
        for (int i = 0; i < columns_.count(); ++i) {
            if (sameField(columns_.fieldName(i), bareKey)) continue;
            shown_ << columns_.fieldName(i);
            recordIndex_ << i;
        }
        return;
    }
    for (const QString &f : wanted_) {
        const int i = columns_.indexOf(f);
        if (i < 0) continue;
        shown_ << f;
        recordIndex_ << i;
    }
}

ColumnType PageModel::typeOf(const QString &field) const
{
    bool found = false;
    // A type registered for this table wins. Otherwise the key field counts as Key and every other
    // field as Text.
    const ColumnType t = ColumnTypes::typeOf(table_, field, &found);
    if (found) return t;
    if (sameField(field, key_.mid(key_.lastIndexOf(QLatin1Char('.')) + 1))) return ColumnType::Key;
    return ColumnType::Text;
}

QVariant PageModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= rows_.size()) return {};
    return rows_.at(row).value(field);
}

QString PageModel::displayText(int row, const QString &field) const { return format(value(row, field), field); }

QString PageModel::format(const QVariant &v, const QString &field) const
{
    // Null and missing values show as empty text, whatever the column type.
    if (!v.isValid() || v.isNull()) return {};
    const QString unit = units_.value(field.toLower());
    switch (typeOf(field)) {
    case ColumnType::Money:
        // Money columns ignore any unit set for them.
        return Money::fromDb(v).toDisplay();
    case ColumnType::Date: {
        const QDateTime dt = SqlDate::toDateTime(v);
        // Values SqlDate cannot read are shown as stored.
        if (!dt.isValid()) return v.toString();
        // A time of exactly midnight shows the date alone; any other time adds HH:mm:ss.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case ColumnType::Boolean:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case ColumnType::Picture:
        return v.toByteArray().isEmpty() ? QString() : QStringLiteral("(图片)");
    case ColumnType::Key:
    case ColumnType::Integer:
        // Only Key and Integer columns get the unit: 5 with unit "本" shows "5本".
        return v.toString() + unit;
    default:
        return v.toString();
    }
}

Qt::Alignment PageModel::alignment(const QString &field) const
{
    return (isNumeric(typeOf(field)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

int PageModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PageModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant PageModel::data(const QModelIndex &index, int role) const
{
    // Indexes past the current rows or shown columns give an empty value.
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= shown_.size()) return {};
    const QSqlRecord &rec = rows_.at(index.row());
    const QString &field = shown_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // DisplayRole gives the formatted text, while EditRole gives the raw record value.
        return format(rec.value(recordIndex_.at(index.column())), field);
    case Qt::EditRole:
        return rec.value(recordIndex_.at(index.column()));
    case Qt::TextAlignmentRole:
        return int(alignment(field));
    case Qt::ForegroundRole:
        // The status is matched against the raw first shown value, not its formatted text.
        if (index.column() == 0 && !statusList_.isEmpty())
            return GridLook::ColourByStatus(rec.value(recordIndex_.at(0)).toString(), statusList_);
        return {};
    case Qt::FontRole:
        if (index.column() == 0 && firstBold_) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::UserRole:
        // The key is read by name from the whole record, so UserRole works even when the key
        // column is not shown.
        return rec.value(key_.mid(key_.lastIndexOf(QLatin1Char('.')) + 1));
    default:
        return {};
    }
}

QVariant PageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= shown_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    // The title is the field name itself; FieldNameRole returns the same text.
    if (role == Qt::DisplayRole || role == FieldNameRole) return shown_.at(section);
    return {};
}

Qt::ItemFlags PageModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString PageModel::fieldName(int column) const
{
    return column >= 0 && column < shown_.size() ? shown_.at(column) : QString();
}

bool PageModel::sortBy(const QString &field, Qt::SortOrder order)
{
    // A qualified name such as "T.Name" is cut to "Name" before the record lookup. An unknown
    // field returns false and leaves the row order alone.
    const int i = columns_.indexOf(field.mid(field.lastIndexOf(QLatin1Char('.')) + 1));
    if (i < 0) return false;
    const ColumnType type = typeOf(columns_.fieldName(i));
    // Text is compared by Chinese collation in numeric mode, so "A2" sorts before "A10".
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setNumericMode(true);
    // Negative, zero or positive like a three-way comparison; null values count as smallest.
    auto compare = [&](const QVariant &a, const QVariant &b) -> int {
        const bool na = a.isNull(), nb = b.isNull();
        // Null is below any value, so nulls come first ascending and last descending.
        if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
        switch (type) {
        case ColumnType::Money: {
            const Money x = Money::fromDb(a), y = Money::fromDb(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case ColumnType::Key:
        case ColumnType::Integer: {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case ColumnType::Date: {
            const QDateTime x = SqlDate::toDateTime(a), y = SqlDate::toDateTime(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case ColumnType::Boolean:
            // false sorts before true.
            return int(a.toBool()) - int(b.toBool());
        default:
            return collator.compare(a.toString(), b.toString());
        }
    };
    // Rows are rearranged in place, so views get a layout change instead of a reset.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // A stable sort keeps rows that compare equal in their fetched order. Descending order flips
    // the test, not the comparison.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const QSqlRecord &x, const QSqlRecord &y) {
        const int c = compare(x.value(i), y.value(i));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

QString PageModel::footerText(int column) const
{
    const QString field = fieldName(column);
    if (field.isEmpty()) return {};
    // Working on a copy lets the default items be added without touching footer_.
    QList<FooterItem> items = footer_;
    if (items.isEmpty()) {
        // The default summaries: the row count under the first column, money sums.
        if (column == 0) return QStringLiteral("%1条记录").arg(rows_.size());
        // Without setFooter items, money columns get a sum and every other column except the first
        // gets nothing.
        if (typeOf(field) == ColumnType::Money) items << FooterItem{field, FooterItem::Sum, QString()};
    }
    for (const FooterItem &item : items) {
        if (!sameField(item.field, field)) continue;
        switch (item.kind) {
        case FooterItem::Label:
            return item.text;
        case FooterItem::Count:
            return QString::number(rows_.size()) + item.text;
        case FooterItem::Sum: {
            // A shown field always has an index in columns_, because rebuildColumns took it from
            // there.
            const int i = columns_.indexOf(field);
            if (typeOf(field) == ColumnType::Money) {
                Money sum;
                for (const QSqlRecord &r : rows_) sum += Money::fromDb(r.value(i));
                // Money sums ignore both the column unit and the item text.
                return sum.toDisplay();
            }
            qint64 sum = 0;
            for (const QSqlRecord &r : rows_) sum += r.value(i).toLongLong();
            // Other sums add whole numbers, and the item's text replaces the column unit when
            // given: values 3 and 4 with unit "天" and no text give "7天".
            const QString unit = item.text.isEmpty() ? units_.value(field.toLower()) : item.text;
            return QString::number(sum) + unit;
        }
        }
    }
    // Once any items are set, a column without a matching item has an empty footer.
    return {};
}

// ---- Footer row ----

PageFooter::PageFooter(QTableView *grid, PageModel *model, QWidget *parent) : QTableView(parent), grid_(grid)
{
    // The footer is a bare one-row table, with no headers, no visible scroll bars, no selection
    // and no focus.
    setObjectName(QStringLiteral("PageFooter"));
    setModel(new FooterModel(model));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(true);
    setWordWrap(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(240, 240, 236));
    setPalette(pal);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // One bold text row plus 8 pixels; the fixed height also adds the frame on both sides.
    const int rowHeight = QFontMetrics(f).height() + 8;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    setFixedHeight(rowHeight + 2 * frameWidth());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    if (grid) {
        // Both views scroll per pixel, so the footer can take the grid's scroll value one for one.
        grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        QHeaderView *h = grid->horizontalHeader();
        // Any change to the grid's columns, whether width, order, count or header geometry,
        // re-syncs the footer.
        connect(h, &QHeaderView::sectionResized, this, [this] { sync(); });
        connect(h, &QHeaderView::sectionMoved, this, [this] { sync(); });
        connect(h, &QHeaderView::sectionCountChanged, this, [this] { sync(); });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { sync(); });
        // After the view has laid out the new columns of its own model.
        connect(this->model(), &QAbstractItemModel::modelReset, this, [this] { sync(); });
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int v) { horizontalScrollBar()->setValue(v); });
        connect(grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { sync(); });
        // Showing, hiding or resizing the grid or its vertical scroll bar changes the viewport
        // width, which the event filter picks up.
        grid->verticalScrollBar()->installEventFilter(this);
        grid->installEventFilter(this);
    }
    sync();
}

bool PageFooter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
        sync();
        break;
    default:
        break;
    }
    // The filter only watches; every event still passes on.
    return QTableView::eventFilter(watched, event);
}

void PageFooter::sync()
{
    // QPointer turns null once the grid is deleted, and then there is nothing left to copy.
    if (!grid_ || !model()) return;
    QHeaderView *from = grid_->horizontalHeader();
    QHeaderView *to = horizontalHeader();
    // Only columns that both headers hold are copied.
    const int n = std::min(from->count(), to->count());
    const QSignalBlocker block(to);
    for (int visual = 0; visual < n; ++visual) {
        const int logical = from->logicalIndex(visual);
        const int now = to->visualIndex(logical);
        // Visual order is copied place by place. The grid column at visual place v is moved to
        // place v in the footer, and places before v are already settled.
        if (now != visual) to->moveSection(now, visual);
    }
    for (int logical = 0; logical < n; ++logical) {
        // A grid column of zero width counts as hidden too.
        const bool hidden = from->isSectionHidden(logical) || from->sectionSize(logical) == 0;
        to->setSectionHidden(logical, hidden);
        if (!hidden) to->resizeSection(logical, from->sectionSize(logical));
    }
    // The same visible width as the grid's viewport, so both scroll over the same range.
    const int left = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
    const int right = grid_->verticalScrollBar()->isVisible() ? grid_->verticalScrollBar()->width() : 0;
    setViewportMargins(left, 0, right, 0);
    // The range is set before the value, so the value is not clamped to an old range.
    horizontalScrollBar()->setRange(grid_->horizontalScrollBar()->minimum(), grid_->horizontalScrollBar()->maximum());
    horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->value());
}
