#pragma once
#include "MessageSink.h"
#include "Z3950Lookup.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TIniIo;

// Z39.50/SRU 服务器: the servers the catalogue editors search, in the order they are tried.
// The librarian adds, edits, removes and orders them, tests one, and saves the list into
// set.ini (Z3950ServerList).
class TfrmZ3950Servers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZ3950Servers(TIniIo &ini, QWidget *parent = nullptr);

    // Opens the screen modally on the program's set.ini.
    static void open(QWidget *parent);

    QList<Z3950Server> editedServers() const { return servers_; }

public slots:
    void AddBtnClick();      // 添加
    void DeleteBtnClick();   // 删除
    void UpBtnClick();       // 上移
    void DownBtnClick();     // 下移
    void TestBtnClick();     // 测试连接
    void SaveBtnClick();     // 保存
    void QuitBtnClick();     // 返回

private:
    void fillList(int select);
    void showServer(int row);
    void takeFields();        // the fields into the selected server
    void refreshRow(int row);
    int currentRow() const;

    TIniIo &ini_;
    CurrentMessageSink sink_;
    QList<Z3950Server> servers_;
    bool loading_ = false;

    QTreeWidget *ServerList = nullptr;
    QGroupBox *EditGroup = nullptr;
    QLineEdit *ServerName = nullptr;
    QLineEdit *ServerHost = nullptr;
    QSpinBox *ServerPort = nullptr;
    QLineEdit *ServerDatabase = nullptr;
    QComboBox *ServerSyntax = nullptr;
    QComboBox *ServerCharset = nullptr;
    QComboBox *ServerProtocol = nullptr;
    QSpinBox *TimeoutSeconds = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QPushButton *UpBtn = nullptr;
    QPushButton *DownBtn = nullptr;
    QPushButton *TestBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *QuitBtn = nullptr;
};
