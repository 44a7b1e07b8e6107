#pragma once
#include "PageModel.h"
#include "Pager.h"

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
    int pageSize = 100;                             // rows per page; <= 0 means 100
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
    const PageState &pageState() const { return state_; }
    QString where() const { return where_; }
    QString groupBy() const { return groupBy_; }
    // The statement of the page shown ("" before the first page).
    QString currentSql() const { return currentSql_; }
    PageModel *pageModel() const { return model_; }
    QTableView *grid() const { return grid_; }

    // The query builder of 高级查询: takes the current statement, returns the statement built or
    // the same text when cancelled. Defaults to RunQueryBuilder; tests put a script in its place.
    using QueryRunner = std::function<QString(const QString &currentSql)>;
    void setQueryRunner(QueryRunner runner) { queryRunner_ = std::move(runner); }

public slots:
    void FormShow();
    void ShowAllButtonClick();
    void FirstButtonClick();
    void PriorButtonClick();
    void NextButtonClick();
    void LastButtonClick();
    void AFindButtonClick();
    void SelectcolumnButtonClick();
    void PrintButtonClick();
    void OutToExcelClick();
    void OutToWordClick();
    void OutToTxtClick();
    void OutToHtmClick();
    void QuitButtonClick();
    void TurnPageBoxResize();
    void DataGridTitleClick(int column);
    // The second half of 高级查询: pages by the condition of a select statement, counting anew.
    // The previous condition stays when the statement fails.
    bool ApplyQuery(const QString &sql);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar();
    void buildPageBar();
    PageResult::Status showPage(bool recount, int action, const QString &where, const QString &groupBy);
    void showCondition();
    QString runQueryBuilder(const QString &currentSql);

    const Database &db_;
    RecordListConfig config_;
    PageState state_;
    QString where_;
    QString groupBy_;
    QString currentSql_;
    bool shownOnce_ = false;
    bool widthsFitted_ = false;
    QueryRunner queryRunner_;

    QToolBar *ToolBar = nullptr;
    QToolButton *SelectcolumnButton = nullptr;
    QToolButton *AFindButton = nullptr;
    QToolButton *ShowAllButton = nullptr;
    QToolButton *PrintButton = nullptr;
    QToolButton *ExportButton = nullptr;
    QToolButton *QuitButton = nullptr;
    QMenu *ExportMenu = nullptr;
    QAction *OutToExcel = nullptr;
    QAction *OutToWord = nullptr;
    QAction *OutToTxt = nullptr;
    QAction *OutToHtm = nullptr;
    QFrame *QuickFindBox = nullptr;
    QLabel *ConditionLabel = nullptr;
    QTableView *grid_ = nullptr;
    PageModel *model_ = nullptr;
    PageFooter *footer_ = nullptr;
    PageBar *TurnPageBox = nullptr;
    // The label and buttons of the page bar, kept under their own names for the screen's code.
    QLabel *inforshow = nullptr;
    QPushButton *FirstButton = nullptr;
    QPushButton *PriorButton = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *LastButton = nullptr;
};
