#pragma once
#include "MessageSink.h"
#include "SysParameterScreens.h"

#include <QDialog>

class Database;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// 借书证打印相关信息设置: the title and the back text printed on reader cards.
class TfrmRentCardPrintInforSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRentCardPrintInforSet(const Database &db, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

public slots:
    void FormShow();
    void RzBitBtn1Click();   // 保存退出
    void RzBitBtn2Click();   // 取消退出

private:
    CurrentMessageSink sink_;
    SysParameterScreens screens_;
    bool opened_ = false;

    QLineEdit *TitleEdit = nullptr;
    QPlainTextEdit *BackInforEdit = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
};
