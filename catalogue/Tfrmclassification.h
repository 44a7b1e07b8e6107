#pragma once
#include "Classification.h"
#include "MessageSink.h"

#include <QDialog>
#include <functional>

class Database;
class QGroupBox;
class QPushButton;
class QTreeWidget;

// 书籍类别设置: the classification tree over 书籍类别 with the commands that add a class beside
// or under the selected one, edit it and delete it with its subclasses. Closing the screen, in
// whatever way, writes the tree to the tree file (BFA.dat), which the chooser and the catalogue
// browsers read.
class Tfrmclassification : public QDialog {
    Q_OBJECT
public:
    // treeFile is where the tree is written on closing; callerName is "frmSelectClassification"
    // when the chooser opened the screen, empty from the main window.
    Tfrmclassification(const Database &db, const QString &treeFile, const QString &callerName = {},
                       QWidget *parent = nullptr);

    // From the main window: modal on the shared connection, freed when it closes.
    static void open(QWidget *parent);

    QTreeWidget *tree() const { return TreeView1; }
    QString callerName() const { return callerName_; }
    const Classification &rules() const { return rules_; }

    // The class dialog as the commands open it; tests set a function that fills and saves it
    // instead of showing it modally. Returns the dialog's result.
    using DialogRunner = std::function<int(QDialog *dialog)>;
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }

public slots:
    void FormShow();
    void SpeedButton1Click();   // 添加同级类别
    void SpeedButton2Click();   // 添加下级类别
    void SpeedButton3Click();   // 修改选中类别
    void SpeedButton4Click();   // 删除选中类别
    void SpeedButton5Click();   // 退出当前操作

    // Every way of closing ends here (the exit button, Esc, the close box): the tree file is
    // written once.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openDialog(const QString &caption, const TNodeInfo &node = {});

    CurrentMessageSink sink_;
    Classification rules_;
    QString treeFile_;
    QString callerName_;
    DialogRunner dialogRunner_;
    bool loaded_ = false;    // the tree shows the table (a failed read must not empty the file)
    bool closed_ = false;

    QGroupBox *RzGroupBox1 = nullptr;   // 操作项
    QGroupBox *RzGroupBox2 = nullptr;   // 书籍类别表
    QTreeWidget *TreeView1 = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QPushButton *SpeedButton3 = nullptr;
    QPushButton *SpeedButton4 = nullptr;
    QPushButton *SpeedButton5 = nullptr;
};
