/*
 * Drives a paged record list. It holds the query, the paging state and a PageModel, and it fills
 * the grid, footer, page bar and condition label from each page that ShowPage returns. Every
 * paging call goes through showPage, which takes over the new condition and rows only when
 * ShowPage reports them shown. refresh instead reruns the current page's statement to update it in
 * place. setGrid must come before any page is shown, because filling and selecting use the grid.
 */
#include "PagedListController.h"

#include "Database.h"
#include "Globals.h"
#include "ListScreenParts.h"
#include "MessageSink.h"
#include "PageBar.h"
#include "PageModel.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>

namespace {

// The key column's name in the rows fetched ("读者资料.ID" -> "ID").
QString bareKey(const QString &key)
{
    const int dot = key.lastIndexOf(QLatin1Char('.'));
    // A key without a dot is only trimmed.
    return dot < 0 ? key.trimmed() : key.mid(dot + 1).trimmed();
}

} // namespace

PagedListController::PagedListController(const Database &db, const PageQuery &query, QObject *parent)
    : QObject(parent), db_(db), query_(query)
{
    // A page size of zero or less takes the system's page size.
    if (query_.pageSize <= 0) query_.pageSize = G().SysParam.PageSize;
    model_ = new PageModel(query_.table, this);
    model_->setKeyField(bareKey(query_.key));
}

void PagedListController::setGrid(QTableView *grid)
{
    // Only one grid per controller; its footer is placed in the grid's parent widget.
    Q_ASSERT(grid && !grid_);
    grid_ = grid;
    SetUpListGrid(grid_, model_);
    footer_ = new PageFooter(grid_, model_, grid_->parentWidget());
}

void PagedListController::setPageBar(PageBar *bar)
{
    // Connections from the previous bar to this controller are dropped, so its clicks no longer
    // page this list.
    if (bar_) bar_->disconnect(this);
    bar_ = bar;
    if (!bar) return;
    connect(bar, &PageBar::firstClicked, this, &PagedListController::first);
    connect(bar, &PageBar::priorClicked, this, &PagedListController::prior);
    connect(bar, &PageBar::nextClicked, this, &PagedListController::next);
    connect(bar, &PageBar::lastClicked, this, &PagedListController::last);
    bar->setText(label());
}

void PagedListController::setConditionLabel(QLabel *label, const QString &allText)
{
    conditionLabel_ = label;
    allText_ = allText;
    showCondition();
}

void PagedListController::setColumnWidthLimits(int minWidth, int maxWidth)
{
    minWidth_ = minWidth;
    maxWidth_ = maxWidth;
}

PageResult::Status PagedListController::showPage(bool recount, PageAction action, const QString &where,
                                                 const QString &groupBy)
{
    // Copied first: where and groupBy may be the list's own condition.
    PageQuery wanted = query_;
    wanted.where = where;
    wanted.groupBy = groupBy;
    // state_ is handed to ShowPage on every call, so the paging position carries over from one
    // page to the next.
    const PageResult r = ShowPage(db_, sink_, wanted, action, state_, recount);
    // When nothing is shown, the previous query, SQL and rows stay as they were.
    if (r.shown()) {
        query_ = wanted;
        currentSql_ = r.sql;
        fill(r.columns, r.rows);
        if (selectsFirstRow_ && model_->rowCount() > 0) grid_->selectRow(0);
        showCondition();
    }
    // The bar's text is updated whatever the status.
    if (bar_) bar_->setText(r.label);
    if (r.shown()) emit pageShown();
    return r.status;
}

PageResult::Status PagedListController::showPage(bool recount, PageAction action)
{
    return showPage(recount, action, query_.where, query_.groupBy);
}

// Drops both the condition and the grouping, then recounts from the first page.
PageResult::Status PagedListController::showAll() { return showPage(true, FirstPage, QString(), QString()); }
// Button paging keeps the current condition and passes recount as false.
PageResult::Status PagedListController::first() { return showPage(false, FirstPage); }
PageResult::Status PagedListController::prior() { return showPage(false, PriorPage); }
PageResult::Status PagedListController::next() { return showPage(false, NextPage); }
PageResult::Status PagedListController::last() { return showPage(false, LastPage); }

PageResult::Status PagedListController::showWhere(const QString &where, const QString &groupBy)
{
    return showPage(true, FirstPage, where, groupBy);
}

bool PagedListController::applyQuery(const QString &sql)
{
    QString where, groupBy;
    ExtractWhereAndGroupBy(sql, where, groupBy);
    // Only a Shown result counts as success.
    return showWhere(where, groupBy) == PageResult::Shown;
}

bool PagedListController::applyBuiltQuery(const QString &built)
{
    // A blank query, or one equal to the SQL already shown, does nothing and returns false.
    if (built.trimmed().isEmpty() || built == currentSql_) return false;
    return applyQuery(built);
}

bool PagedListController::refresh(qint64 keepKey)
{
    // Before any page has been shown there is no statement to rerun, so the first page is fetched
    // instead.
    if (currentSql_.isEmpty()) return showPage(true, FirstPage) == PageResult::Shown;
    const QString key = bareKey(query_.key);
    QList<QSqlRecord> rows;
    QSqlRecord columns;
    try {
        // Reruns the statement of the current page to pick up changed and deleted rows.
        QSqlQuery q = db_.run(currentSql_);
        columns = q.record();
        while (q.next()) rows << q.record();
    } catch (const DbError &e) {
        sink_.notify(e.message(), MsgKind::Error);
        return false;
    }
    // The page's last row is gone: start again from the first page.
    if (rows.isEmpty()) return showPage(true, FirstPage) == PageResult::Shown;

    // Pages fetched from below come back oldest first; the list shows newest first.
    std::sort(rows.begin(), rows.end(), [&key](const QSqlRecord &a, const QSqlRecord &b) {
        // Largest key first: keys 7, 8, 9 as fetched become 9, 8, 7.
        return a.value(key).toLongLong() > b.value(key).toLongLong();
    });
    // The next and previous pages follow on from the rows shown now, so that a row that moved onto
    // this page after a delete is not shown again on its neighbour.
    if (columns.indexOf(key) >= 0) {
        // After the sort, firstKey is the page's largest key and lastKey its smallest.
        state_.firstKey = rows.first().value(key).toLongLong();
        state_.lastKey = rows.last().value(key).toLongLong();
    }
    fill(columns, rows);
    // The row that was current is selected again, or row 0 when it is gone or keepKey is 0.
    if (!selectKey(keepKey)) grid_->selectRow(0);
    emit pageShown();
    return true;
}

bool PagedListController::selectKey(qint64 key)
{
    // Keys of zero or less never match, so 0 means there is no row to select.
    if (key <= 0) return false;
    const QString field = bareKey(query_.key);
    for (int row = 0; row < model_->rowCount(); ++row) {
        // A linear search over the page's rows; the first row with the key wins.
        if (model_->value(row, field).toLongLong() == key) {
            grid_->selectRow(row);
            grid_->scrollTo(model_->index(row, 0));
            return true;
        }
    }
    return false;
}

void PagedListController::fill(const QSqlRecord &columns, const QList<QSqlRecord> &rows)
{
    model_->setPage(columns, rows);
    KeepTitleSort(grid_, model_);
    // The widths are fitted once, on the first page with rows; the user's widths stay after that.
    if (!widthsFitted_ && !rows.isEmpty()) {
        // The flag is set before fitting, so later pages, even empty ones, never refit.
        widthsFitted_ = true;
        FitListColumns(grid_, model_, footer_, minWidth_, maxWidth_);
    }
}

void PagedListController::showCondition()
{
    if (!conditionLabel_) return;
    const QString condition = BareCondition(query_.where);
    // An empty condition shows allText; anything else is prefixed with "当前条件：".
    conditionLabel_->setText(condition.isEmpty() ? allText_ : QStringLiteral("当前条件：") + condition);
}
