#pragma once
#include "MessageSink.h"
#include "SysParameterScreens.h"

#include <QDialog>

class Database;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// 系统参数设置: automatic numbering of readers, books and periodicals, the overdue lists offered
// at start, the page size of the lists, and the backup at exit (kept in set.ini).
class TfrmSysParameterSet : public QDialog {
    Q_OBJECT
public:
    TfrmSysParameterSet(const Database &db, TIniIo &ini, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

    // The explanation of the numbering rule, shared with the numbering screen.
    static QString numberingExplanation();

public slots:
    void FormShow();
    void BackUpOnExitCheckClick();
    void BackupPathButtonClick();   // the button of the path field
    void RzBitBtn1Click();          // 保存退出
    void RzBitBtn2Click();          // 取消退出

private:
    CurrentMessageSink sink_;
    SysParameterScreens screens_;
    TIniIo &ini_;
    bool opened_ = false;

    QCheckBox *R_Auto = nullptr;
    QSpinBox *R_Length = nullptr;
    QCheckBox *B_Auto = nullptr;
    QSpinBox *B_Length = nullptr;
    QCheckBox *M_Auto = nullptr;
    QSpinBox *M_Length = nullptr;
    QCheckBox *AutoBookOutTimeWarn = nullptr;
    QCheckBox *AutoMagazineOutTimeWarn = nullptr;
    QSpinBox *Pagesize = nullptr;
    QCheckBox *BackUpOnExitCheck = nullptr;
    QLineEdit *BackupPath = nullptr;
    QToolButton *BackupPathButton = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
};
