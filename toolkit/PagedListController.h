#pragma once
#include "MessageSink.h"
#include "Pager.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Database;
class PageBar;
class PageFooter;
class PageModel;
class QLabel;
class QTableView;

// The paging part of a list screen: it keeps the query (table, key, condition, grouping, page
// size) and the page state, fills the grid's PageModel with the page fetched, keeps the footer
// row under the grid, writes the page label and the condition strip, and turns the pages when the
// page bar's buttons are clicked. The screen lays the widgets out and keeps its one-line handlers;
// the paging itself happens here, the same way on every list. Create it, set up its model(), then
// give it the grid (setGrid) before the first command.
class PagedListController : public QObject {
    Q_OBJECT
public:
    // A new PageModel of query.table with key query.key. A query without a page size (<= 0) takes
    // the page size of the system parameters (G().SysParam; 0 there means 100 rows). Nothing is
    // fetched until the first command.
    PagedListController(const Database &db, const PageQuery &query, QObject *parent = nullptr);

    // Sets grid up on the model (SetUpListGrid) and makes the footer row for it, parented like the
    // grid; the screen places footer() under the grid. Once, before the first command.
    void setGrid(QTableView *grid);

    PageModel *model() const { return model_; }
    PageFooter *footer() const { return footer_; }
    QTableView *grid() const { return grid_; }

    // The page bar whose buttons turn the pages and whose label shows the page.
    void setPageBar(PageBar *bar);
    // The label of the condition strip: "当前条件：" + condition, or allText without one.
    void setConditionLabel(QLabel *label, const QString &allText);
    // The bounds, in pixels, of the widths fitted to the first page with rows (60 to 320 unless set).
    void setColumnWidthLimits(int minWidth, int maxWidth);
    // Whether a newly fetched page puts the grid on its first row (off unless set).
    void setSelectsFirstRow(bool on) { selectsFirstRow_ = on; }

    const PageQuery &query() const { return query_; }
    const PageState &state() const { return state_; }
    QString where() const { return query_.where; }
    QString groupBy() const { return query_.groupBy; }
    // The statement of the page shown ("" before the first page).
    QString currentSql() const { return currentSql_; }
    QString label() const { return PageLabel(state_); }

    // Pages under a condition and grouping: action, counting anew when asked. The condition and
    // grouping become the list's only when the page was fetched; otherwise the list, its state
    // and its condition stay as they were.
    PageResult::Status showPage(bool recount, PageAction action, const QString &where, const QString &groupBy);
    // The same under the current condition.
    PageResult::Status showPage(bool recount, PageAction action);

    // 显示全部: every row, counted anew, the first page.
    PageResult::Status showAll();
    PageResult::Status first();
    PageResult::Status prior();
    PageResult::Status next();
    PageResult::Status last();
    // A new condition (and grouping): counted anew, its first page.
    PageResult::Status showWhere(const QString &where, const QString &groupBy = QString());
    // Pages by the condition and grouping of a select statement (as the query builder writes it),
    // counting anew. The previous condition stays when the statement fails.
    bool applyQuery(const QString &sql);
    // What the query builder handed back: an empty text or the statement of the page shown means it
    // was cancelled and nothing changes (false); any other statement is applied.
    bool applyBuiltQuery(const QString &built);

    // Fetches the page shown again (after rows were changed or deleted) and puts the grid on the
    // row of keepKey when it is still there, else on the first row. When the page has no row left,
    // or nothing was shown yet, the first page is fetched anew with a recount.
    bool refresh(qint64 keepKey = 0);
    // Puts the grid on the row of that key; false when it is not on the page.
    bool selectKey(qint64 key);

signals:
    // A page was fetched or refreshed and is in the model.
    void pageShown();

private:
    void fill(const QSqlRecord &columns, const QList<QSqlRecord> &rows);
    void showCondition();

    const Database &db_;
    CurrentMessageSink sink_;
    PageQuery query_;
    PageState state_;
    QString currentSql_;
    QTableView *grid_ = nullptr;
    PageModel *model_ = nullptr;
    PageFooter *footer_ = nullptr;
    QPointer<PageBar> bar_;
    QPointer<QLabel> conditionLabel_;
    QString allText_;
    int minWidth_ = 60;
    int maxWidth_ = 320;
    bool widthsFitted_ = false;
    bool selectsFirstRow_ = false;
};
