#pragma once
#include "MessageSink.h"
#include "Publishers.h"
#include "RowListModel.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
struct GridSnapshot;

// A publisher picked in the publishers list: its name, place and ISBN prefix.
struct PublisherChoice {
    QString name;
    QString place;
    QString isbnPrefix;
};

// The publishers as the list shows them: ISBN prefix, name, place. Title clicks sort the rows
// through SortableModel; the publisher's ID is in Qt::UserRole.
class PublisherListModel : public RowListModel<Publisher> {
    Q_OBJECT
public:
    explicit PublisherListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool sortBy(const QString &field, Qt::SortOrder order) override;
};

// "出版社设置": the publishers list, for maintenance from the main window and as a chooser from the
// publisher button of the book and periodical editors. A keyword search narrows the list; the
// dialog TfrmAddOrEditBookConcern adds and edits one publisher.
class TfrmBookconcernSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBookconcernSet(QWidget *parent = nullptr);
    // The list on a database for the editor named callerName (empty from the main window).
    TfrmBookconcernSet(const Database &db, const QString &callerName, QWidget *parent = nullptr);

    // Maintenance from the main window.
    static void open(QWidget *parent);
    // The list as a chooser for the editor named callerName; the publisher chosen, or nullopt.
    // The add, edit, delete and print commands are there only for an operator who may use the
    // main window's 出版社信息设置.
    static std::optional<PublisherChoice> choose(QWidget *parent, const QString &callerName);

    QString callerName() const { return callerName_; }
    bool hasCaller() const { return !callerName_.trimmed().isEmpty(); }
    // Shows or hides the add, edit, delete and print commands.
    void setMaintenanceAllowed(bool allowed);

    PublisherListModel *listModel() const { return model_; }
    // The ID of the current publisher, 0 when the list is empty.
    int currentId() const;
    void selectPublisher(int id);
    // The footer under the first column ("合计:3个").
    QString footerText() const;
    // The keywords of the search in force (empty: every publisher is listed).
    QStringList condition() const { return condition_; }
    // The publisher picked, once 选择选中类别 (or a double click, or Enter) picked one.
    std::optional<PublisherChoice> choice() const { return choice_; }
    // What 打印当前数据表 prints.
    GridSnapshot printSnapshot() const;

    // Tests: choose() and open() hand the screen to this function instead of showing it modally.
    using ExecHook = std::function<int(TfrmBookconcernSet &screen)>;
    static void setExecHook(ExecHook hook);
    // Tests: the publisher dialog is handed to this function instead of being shown modally;
    // it returns the saved row's ID, 0 when nothing was saved.
    using DialogRunner = std::function<int(QDialog *dialog)>;
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }

public slots:
    void FormShow();
    void SpeedButton1Click();   // 添加出版社信息
    void SpeedButton2Click();   // 修改选中出版社
    void SpeedButton3Click();   // 删除选中出版社
    void SpeedButton4Click();   // 退出当前操作
    void SpeedButton5Click();   // 打印当前数据表
    void SpeedButton6Click();   // 开始检索
    void SpeedButton7Click();   // 显示全部
    void SpeedButton8Click();   // 选择选中类别 (pick)
    void DBGridEh1TitleClick(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void reload(int selectId);
    int runDialog(QDialog *dialog);

    const Database *db_ = nullptr;
    CurrentMessageSink sink_;
    std::optional<Publishers> publishers_;
    QString callerName_;
    QStringList condition_;
    std::optional<PublisherChoice> choice_;
    DialogRunner dialogRunner_;

    PublisherListModel *model_ = nullptr;
    QTableView *DBGridEh1 = nullptr;
    QLabel *Footer = nullptr;
    QGroupBox *RzGroupBox1 = nullptr;   // 操作项
    QGroupBox *RzGroupBox2 = nullptr;   // 数据检索
    QLineEdit *conditionsEdit = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QPushButton *SpeedButton3 = nullptr;
    QPushButton *SpeedButton4 = nullptr;
    QPushButton *SpeedButton5 = nullptr;
    QPushButton *SpeedButton6 = nullptr;
    QPushButton *SpeedButton7 = nullptr;
    QPushButton *SpeedButton8 = nullptr;
};
