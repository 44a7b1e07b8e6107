#pragma once
#include "MessageSink.h"
#include "UserAccounts.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>

class Database;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

// 用户设置: users are added, edited and deleted and their permissions ticked. The permission
// pages and their check boxes are made from the one table of Permissions.h. The screen has two
// states: browse (list and 添加/修改/删除 enabled) and editing (name, passwords and permissions
// enabled, 保存/取消 enabled). Nothing is written before 保存数据; closing discards an unsaved edit.
class TfrmUserSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserSet(const Database &db, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

    enum class Mode { Browse, Adding, Editing };
    Mode mode() const { return mode_; }
    // The ID of the user selected in the list (0 when the list is empty).
    int currentId() const;
    // The permission columns ticked on the pages.
    QSet<QString> tickedPermissions() const;
    // The check box of a permission column.
    QCheckBox *permissionBox(const QString &column) const { return boxes_.value(column); }
    // Selects the list row of that user.
    void selectUser(int id);

public slots:
    void FormShow();
    void AddButtonClick();
    void EditButtonClick();
    void DelButtonClick();
    void PostButtonClick();
    void CancelButtonClick();
    void RzBitBtn1Click();   // 退出当前操作

private:
    void reload(int selectId);
    void showCurrent();
    void enterState(Mode mode);
    void tick(const QSet<QString> &granted);
    void focusField(UserAccounts::Field f);

    CurrentMessageSink sink_;
    UserAccounts accounts_;
    Mode mode_ = Mode::Browse;
    QList<UserEntry> users_;
    QHash<QString, QCheckBox *> boxes_;

    QGroupBox *UserGroup = nullptr;
    QLineEdit *UserName = nullptr;
    QLineEdit *UserPas = nullptr;
    QLineEdit *PasOK = nullptr;
    QGroupBox *PowerGroup = nullptr;
    QTabWidget *PageControl = nullptr;
    QGroupBox *ListGroup = nullptr;
    QTableView *UserList = nullptr;
    QStandardItemModel *model_ = nullptr;
    QGroupBox *ButtonGroup = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *EditButton = nullptr;
    QPushButton *DelButton = nullptr;
    QPushButton *PostButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
};
