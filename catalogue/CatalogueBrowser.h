#pragma once
#include "Clock.h"
#include "CopyBrowser.h"
#include "CurrentClock.h"
#include "LabelSheet.h"
#include "ListScreenParts.h"
#include "MessageSink.h"
#include "PageModel.h"
#include "PagedListController.h"

#include <QDialog>
#include <functional>

class Database;
class PageBar;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;
class QTreeWidget;
class TreeGridBody;

// A catalogue browser: the copies of one table (books or periodicals), one page at a time,
// newest first. The classification tree at the left narrows the list to a class and its
// subclasses; the strip over the grid finds copies by a fragment of title, author or ISBN
// within that class. The tool bar adds, edits and deletes copies through the record editors,
// runs the condition query builder, prints and exports the page. In query mode (the 数据查询
// commands) the commands that change copies are hidden. TfrmBookInforManager and
// TfrmMagazineManager are this screen over their CopyKind.
class CatalogueBrowser : public QDialog {
    Q_OBJECT
public:
    ~CatalogueBrowser() override;

    const CopyKind &kind() const { return kind_; }

    // Hides (true) or shows the separator in front of 添加, 修改, 删除 and the three commands.
    void setQueryMode(bool on);
    bool queryMode() const { return queryMode_; }

    PagedListController *pager() const { return pager_; }
    const PageState &pageState() const { return pager_->state(); }
    QString where() const { return pager_->where(); }
    QString currentSql() const { return pager_->currentSql(); }
    PageModel *pageModel() const { return model_; }
    QTableView *grid() const { return DataGrid; }
    QTreeWidget *tree() const { return Tree; }

    // The ID of the grid's current row (0 when the page is empty).
    qint64 currentId() const;
    // Puts the grid on the row of that ID; false when it is not on the page.
    bool selectCopy(qint64 id);

    // What the commands open. They default to the query builder and the record editor (true
    // when it saved; ID 0 adds); tests put scripts in their place.
    using QueryRunner = std::function<QString(const QString &currentSql)>;
    using EditorRunner = std::function<bool(QWidget *parent, qint64 id)>;
    void setQueryRunner(QueryRunner runner) { queryRunner_ = std::move(runner); }
    void setEditorRunner(EditorRunner runner) { editorRunner_ = std::move(runner); }

public slots:
    void FormShow();
    void ShowTreeButtonClick();     // 隐藏类型树 / 显示类型树
    void SelectcolumnButtonClick(); // 设置输出列
    void AddButtonClick();          // 添加(&A)
    void EditButtonClick();         // 修改(&E)
    void DelButtonClick();          // 删除(&D)
    void AFindButtonClick();        // 高级查询
    void ShowAllButtonClick();      // 显示全部
    void Print_DataClick();         // 打印数据报表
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
    // Selecting a node of the classification tree: that class and its subclasses.
    void TreeChange();
    // 查询 in the strip: the fragment typed, within the class selected.
    void QuickFindButtonClick();
    void DataGridTitleClick(int column);
    void DataGridDblClick();
    // The second half of 高级查询: pages by the condition of a select statement, counting anew.
    bool ApplyQuery(const QString &sql);

protected:
    CatalogueBrowser(const Database &db, const CopyKind &kind, QWidget *parent);

    void showEvent(QShowEvent *event) override;

    // The rules over the shared connection, the current clock and messages.
    CopyBrowser rules() const { return CopyBrowser(db_, kind_, clock_, sink_); }
    // The record editor of the kind (ID 0 adds); true when it saved.
    virtual bool openEditor(qint64 id) = 0;

    QMenu *PrintMenu = nullptr;
    QAction *Print_Data = nullptr;
    QAction *Print_Codes = nullptr;
    QAction *Print_Mark = nullptr;

private:
    void buildToolBar();
    void buildBody();
    void loadTree();
    // Pages by the class selected and the fragment typed, counting anew.
    void showFiltered();
    // Writes the condition the operator chose in words over the SQL text the pager shows.
    void describeCondition();
    CopyBrowser::Field findField() const;

    const Database &db_;
    const CopyKind &kind_;
    CurrentClock clock_;
    mutable CurrentMessageSink sink_;
    PagedListController *pager_;
    bool shownOnce_ = false;
    bool queryMode_ = false;
    QString ownWhere_;                  // the condition the tree and the strip made last
    QString ownText_;                   // the same in words
    QueryRunner queryRunner_;
    EditorRunner editorRunner_;

    QToolBar *ToolBar = nullptr;
    TreeListButtons buttons_;
    QFrame *QuickFindBox = nullptr;
    QLabel *ConditionLabel = nullptr;
    QComboBox *FindField = nullptr;
    QLineEdit *FindText = nullptr;
    QPushButton *QuickFindButton = nullptr;
    TreeGridBody *body_ = nullptr;
    QTreeWidget *Tree = nullptr;            // the body's
    QTableView *DataGrid = nullptr;         // the body's
    PageModel *model_ = nullptr;            // the controller's
    PageBar *TurnPageBox = nullptr;
};
