#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class Database;
class QGroupBox;
class QPushButton;
class QTreeWidget;

// A class picked in the classification chooser: its code (分类号) and name.
struct ClassChoice {
    QString code;
    QString name;
};

// "选择籍类类别": the classification chooser opened from the class-code button of the book and
// periodical editors. It shows the tree as the maintenance screen last saved it (BFA.dat); before
// that file exists it shows the classes of the table.
class TfrmSelectClassification : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectClassification(QWidget *parent = nullptr);
    // The chooser on a database and tree file, for the editor named callerName.
    TfrmSelectClassification(const Database &db, const QString &treeFile, const QString &callerName,
                             QWidget *parent = nullptr);

    // Opens the chooser for the editor named callerName ("frmAddOrEditBookInfor" or
    // "frmAddOrEditMagazineInfor") and returns the class chosen, or nullopt when none was.
    static std::optional<ClassChoice> choose(QWidget *parent, const QString &callerName);

    QTreeWidget *tree() const { return TreeView1; }
    QString callerName() const { return callerName_; }
    // The class picked, once SpeedButton2 (or a double click, or Enter) picked one.
    std::optional<ClassChoice> choice() const { return choice_; }
    // Whether the operator may open the maintenance screen from here (书籍类别设置).
    void setMaintenanceAllowed(bool allowed);

    // Tests: choose() hands the chooser to this function instead of showing it modally.
    using ExecHook = std::function<int(TfrmSelectClassification &chooser)>;
    static void setExecHook(ExecHook hook);
    // Tests: the maintenance screen opened by SpeedButton1 is handed to this function instead of
    // being shown modally; it closes the screen when done.
    using ScreenRunner = std::function<void(QDialog *screen)>;
    void setScreenRunner(ScreenRunner runner) { screenRunner_ = std::move(runner); }

public slots:
    void FormShow();
    void SpeedButton1Click();   // 编辑书籍类别
    void SpeedButton2Click();   // 选择选中类别
    void SpeedButton3Click();   // 退出当前操作

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void loadTree();

    const Database *db_ = nullptr;
    QString treeFile_;
    QString callerName_;
    std::optional<ClassChoice> choice_;
    ScreenRunner screenRunner_;

    QGroupBox *RzGroupBox1 = nullptr;   // 操作项
    QGroupBox *RzGroupBox2 = nullptr;   // 书籍类别表
    QTreeWidget *TreeView1 = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QPushButton *SpeedButton3 = nullptr;
};
