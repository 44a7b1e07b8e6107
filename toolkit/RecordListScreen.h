#pragma once
#include "PageModel.h"
#include "PagedListController.h"

#include <QDialog>
#include <QHash>
#include <functional>

class Database;
class PageBar;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;

// What differs between the paged record lists.
struct RecordListConfig {
    QString table;                                  // the table listed
    QString title;                                  // window caption; export and print title
    QString statusList;                             // ColourByStatus list of the first column ("": none)
    bool landscape = true;                          // print orientation
    QString excludedFields = QStringLiteral("ID");  // columns the query builder does not offer
    int pageSize = 0;                               // rows per page; <= 0: the system parameters' PageSize
    QStringList columns;                            // grid columns in order; empty: every column but the key
    QList<FooterItem> footer;                       // page summaries; empty: row count and money sums
    QHash<QString, QString> units;                  // unit after the numbers of a column ("天", "本")
    bool firstColumnBold = true;
    QString key = QStringLiteral("ID");             // numeric, ever-increasing key the pages follow
    QString fields = QStringLiteral("*");           // select list
};

// A paged record list: a maximised window with a tool bar (设置输出列, 高级查询, 显示全部, 数据打印,
// 数据导出, 退出当前), the read-only grid of one page with its footer row, and the page bar
// TurnPageBox (首页, 上一页, 下一页, 尾页 and the page label inforshow). It opens on the first page
// of all rows. The screens of the circulation and reader records are this class with their own
// configuration; the catalogue and reader browsers reuse its parts.
class RecordListScreen : public QDialog {
    Q_OBJECT
public:
    RecordListScreen(const Database &db, const RecordListConfig &config, QWidget *parent = nullptr);

    const RecordListConfig &config() const { return config_; }
    PagedListController *pager() const { return pager_; }
    const PageState &pageState() const { return pager_->state(); }
    QString where() const { return pager_->where(); }
    QString groupBy() const { return pager_->groupBy(); }
    // The statement of the page shown ("" before the first page).
    QString currentSql() const { return pager_->currentSql(); }
    PageModel *pageModel() const { return pager_->model(); }
    QTableView *grid() const { return grid_; }

    // The query builder of 高级查询: takes the current statement, returns the statement built or
    // the same text when cancelled. Defaults to RunQueryBuilder; tests put a script in its place.
    using QueryRunner = std::function<QString(const QString &currentSql)>;
    void setQueryRunner(QueryRunner runner) { queryRunner_ = std::move(runner); }

public slots:
    void FormShow();
    void ShowAllButtonClick();          // 显示全部
    void FirstButtonClick();            // 首页
    void PriorButtonClick();            // 上一页
    void NextButtonClick();             // 下一页
    void LastButtonClick();             // 尾页
    void AFindButtonClick();            // 高级查询
    void SelectcolumnButtonClick();     // 设置输出列
    void PrintButtonClick();            // 数据打印
    void OutToExcelClick();             // 导出为Excel文件(*.xlsx)
    void OutToWordClick();              // 导出为Word文件(*.rtf)
    void OutToTxtClick();               // 导出为文本文件(*.txt)
    void OutToHtmClick();               // 导出为网页文件(*.htm)
    void QuitButtonClick();             // 退出当前
    void TurnPageBoxResize();
    void DataGridTitleClick(int column);
    // The second half of 高级查询: pages by the condition of a select statement, counting anew.
    // The previous condition stays when the statement fails.
    bool ApplyQuery(const QString &sql);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar();
    QString runQueryBuilder(const QString &currentSql);

    const Database &db_;
    CurrentMessageSink sink_;
    RecordListConfig config_;
    bool shownOnce_ = false;
    QueryRunner queryRunner_;

    QToolBar *ToolBar = nullptr;
    QFrame *QuickFindBox = nullptr;
    QLabel *ConditionLabel = nullptr;
    QTableView *grid_ = nullptr;
    PagedListController *pager_ = nullptr;
    PageBar *TurnPageBox = nullptr;
};
