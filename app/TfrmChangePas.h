#pragma once
#include <QDialog>

class Database;
class QLineEdit;
class QPushButton;

// 修改当前登录用户的密码: the operator who is logged in changes his own password. The old one is
// compared with the password given at login; the new one is stored hashed and becomes the
// password of the run.
class TfrmChangePas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePas(const Database &db, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

public slots:
    void RzBitBtn1Click();   // 确定修改
    void RzBitBtn2Click();   // 取消退出

private:
    const Database &db_;
    QLineEdit *inipas = nullptr;
    QLineEdit *newpas = nullptr;
    QLineEdit *repas = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
};
