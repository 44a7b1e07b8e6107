#pragma once
#include "Clock.h"
#include "CurrentClock.h"
#include "ListScreenParts.h"
#include "MessageSink.h"
#include "PageModel.h"
#include "PagedListController.h"
#include "ReaderCard.h"
#include "ReaderRecords.h"

#include <QDialog>
#include <QList>
#include <functional>

class Database;
class PageBar;
class PictureBox;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TreeGridBody;

// 读者信息管理: the register of readers, one page at a time, newest first. A tree of the reader
// types at the left filters the list by type; the selected reader's photo is shown under it.
// The tool bar adds, edits and deletes readers, runs the condition query builder, prints the list
// or the selected readers' cards and exports the list. In query mode (读者资料数据查询) the
// commands that change readers are hidden and the screen serves for looking up only.
class TfrmReaderManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReaderManager(const Database &db, QWidget *parent = nullptr);
    ~TfrmReaderManager() override;

    // Opens the screen maximised and modally on the shared connection, in query mode when asked,
    // and frees it when it closes.
    static void open(QWidget *parent, bool queryMode = false);

    // Hides (true) or shows the separator after 设置输出列, 添加, 修改, 删除 and the lower panel.
    void setQueryMode(bool on);
    bool queryMode() const { return queryMode_; }

    PagedListController *pager() const { return pager_; }
    const PageState &pageState() const { return pager_->state(); }
    QString where() const { return pager_->where(); }
    QString groupBy() const { return pager_->groupBy(); }
    QString currentSql() const { return pager_->currentSql(); }
    PageModel *pageModel() const { return model_; }
    QTableView *grid() const { return ReaderDataList; }
    QTreeWidget *tree() const { return Tree; }
    PictureBox *photo() const { return ReaderPhoto; }

    // The reader of the grid's current row: its number and ID (empty / 0 when the list is empty).
    QString currentNumber() const;
    qint64 currentId() const;
    // Puts the grid on the row of that reader ID; false when it is not on the page.
    bool selectReader(qint64 id);
    // The cards of the selected readers (the current one when none is selected), in grid order.
    QList<ReaderCardData> pageCards() const;

    // What the commands open. They default to the query builder, the reader editor
    // (true when it saved a reader; an empty number adds) and the card print preview; tests put
    // scripts in their place.
    using QueryRunner = std::function<QString(const QString &currentSql)>;
    using EditorRunner = std::function<bool(QWidget *parent, const QString &readerNumber)>;
    using CardPrinter = std::function<bool(QWidget *parent, const QList<ReaderCardData> &readers)>;
    void setQueryRunner(QueryRunner runner) { queryRunner_ = std::move(runner); }
    void setEditorRunner(EditorRunner runner) { editorRunner_ = std::move(runner); }
    void setCardPrinter(CardPrinter printer) { cardPrinter_ = std::move(printer); }

public slots:
    void FormShow();
    void ShowTreeButtonClick();     // 隐藏类型树 / 显示类型树
    void SelectcolumnButtonClick();
    void AddButtonClick();
    void EditButtonClick();
    void DelButtonClick();
    void AFindButtonClick();        // 高级查询
    void ShowAllButtonClick();      // 显示全部
    void PrintListItemClick();      // 打印数据报表
    void PrintCardItemClick();      // 打印借书证
    void OutToExcelClick();         // 导出为Excel文件(*.xlsx)
    void OutToWordClick();          // 导出为Word文件(*.rtf)
    void OutToTxtClick();           // 导出为文本文件(*.txt)
    void OutToHtmClick();           // 导出为网页文件(*.htm)
    void QuitButtonClick();         // 退出当前
    void FirstButtonClick();        // 首页
    void PriorButtonClick();        // 上一页
    void NextButtonClick();         // 下一页
    void LastButtonClick();         // 尾页
    void TurnPageBoxResize();
    // Selecting a node of the type tree: the readers of that type, or all under 全部类型.
    void TreeChange();
    void ReaderDataListTitleClick(int column);
    void ReaderDataListDblClick();
    // The second half of 高级查询: pages by the condition of a select statement, counting anew.
    bool ApplyQuery(const QString &sql);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar();
    void buildBody();
    // A page under a condition and grouping, through the list's controller.
    PageResult::Status showPage(bool recount, PageAction action, const QString &where, const QString &groupBy);
    // Runs the statement of the page shown again (after an edit or a delete) and selects the row
    // of keepId when it is still there, else the first row.
    void refreshPage(qint64 keepId);
    void showCurrentPhoto();

    // The rules of the register over the shared connection, the current clock and messages.
    ReaderRecords records() const { return ReaderRecords(db_, clock_, sink_); }

    const Database &db_;
    CurrentClock clock_;
    mutable CurrentMessageSink sink_;
    // The paging of the list: query, page state, model, footer and page bar. Made first, so that
    // the condition below can refer to it.
    PagedListController *pager_;
    // The list's current condition and grouping, as the controller keeps them.
    const QString &where_;
    const QString &groupBy_;
    bool shownOnce_ = false;
    bool queryMode_ = false;
    QueryRunner queryRunner_;
    EditorRunner editorRunner_;
    CardPrinter cardPrinter_;

    QToolBar *ToolBar = nullptr;
    TreeListButtons buttons_;
    QMenu *PrintMenu = nullptr;
    QAction *PrintListItem = nullptr;
    QAction *PrintCardItem = nullptr;
    QFrame *QuickFindBox = nullptr;
    QLabel *ConditionLabel = nullptr;
    TreeGridBody *body_ = nullptr;
    QTreeWidget *Tree = nullptr;            // the body's
    QTableView *ReaderDataList = nullptr;   // the body's
    QGroupBox *PhotoBox = nullptr;
    PictureBox *ReaderPhoto = nullptr;
    PageModel *model_ = nullptr;            // the controller's
    QFrame *OtherInforBox = nullptr;
    PageBar *TurnPageBox = nullptr;
};
