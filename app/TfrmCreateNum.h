#pragma once
#include "MessageSink.h"
#include "SysParameterScreens.h"

#include <QDialog>
#include <functional>

class Database;
class QCheckBox;
class QPushButton;
class QSpinBox;

// 自动编号规则设置: the numbering rules, opened from the book and periodical editors. Lengths
// are kept within 1 to 10. When the screen closes (after saving or not) the opener is called
// back so that a new, unsaved record can take a number of the current length.
class TfrmCreateNum : public QDialog {
    Q_OBJECT
public:
    // openerName: "frmAddOrEditBookInfor" or "frmAddOrEditMagazineInfor".
    TfrmCreateNum(const Database &db, const QString &openerName, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection; onClosed runs after it closed.
    static void open(QWidget *parent, const QString &openerName, std::function<void()> onClosed = {});

    QString openerName() const { return opener_; }
    // Called once when the screen closes, after SysParam was reloaded by a save.
    void setOnClosed(std::function<void()> f) { onClosed_ = std::move(f); }

public slots:
    void FormShow();
    void RzBitBtn1Click();   // 保存退出
    void RzBitBtn2Click();   // 取消退出

    // Every way of closing the screen (buttons, Esc, the window's close box) ends here.
    void done(int result) override;

private:
    CurrentMessageSink sink_;
    SysParameterScreens screens_;
    QString opener_;
    std::function<void()> onClosed_;
    bool opened_ = false;
    bool closedOnce_ = false;

    QCheckBox *R_Auto = nullptr;
    QSpinBox *R_Length = nullptr;
    QCheckBox *B_Auto = nullptr;
    QSpinBox *B_Length = nullptr;
    QCheckBox *M_Auto = nullptr;
    QSpinBox *M_Length = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
};
