#pragma once
#include "BarcodeSheet.h"
#include "MessageSink.h"

#include <QDialog>
#include <functional>

class Database;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "自制条码": ranges of self-made barcodes printed onto a label sheet, from a chosen row and
// column so that a partly used sheet can be fed again. The rules are in BarcodeSheet. The screen
// is made once and hidden when closed, so its list of ranges stays until the program ends.
class Tfrmtiaoma : public QDialog {
    Q_OBJECT
public:
    Tfrmtiaoma(const Database &db, QWidget *parent = nullptr);

    // The main window's 制作条码: shows the one screen of the run, making it on first use.
    static void open(QWidget *parent);
    // The screen open() shows (nullptr before its first use).
    static Tfrmtiaoma *instance();
    // Tests: open() hands the screen to this function instead of showing it modally.
    using ExecHook = std::function<void(Tfrmtiaoma &screen)>;
    static void setExecHook(ExecHook hook);

    const BarcodeSheet &sheet() const { return sheet_; }

public slots:
    void FormShow();
    void BitBtn1Click();   // 添加条码信息
    void BitBtn2Click();   // 清除选中信息
    void BitBtn3Click();   // 清除全部信息
    void BitBtn4Click();   // 打印
    void BitBtn5Click();   // 退出
    void BitBtn6Click();   // 标签纸设置

private:
    void build();
    void fillList();
    void clearInputs();
    void fillPositions();
    QLineEdit *field(BarcodeSheet::Field f) const;

    CurrentMessageSink sink_;
    BarcodeSheet sheet_;

    QLineEdit *Edit1 = nullptr;   // 商品名称
    QLineEdit *Edit3 = nullptr;   // 条码前缀
    QLineEdit *Edit4 = nullptr;   // 条码后缀
    QLineEdit *Edit5 = nullptr;   // 条码 (start)
    QLineEdit *Edit6 = nullptr;   // 至 (end)
    QComboBox *ComboBox1 = nullptr;   // 行位置
    QComboBox *ComboBox2 = nullptr;   // 列位置
    QLabel *SheetInfo = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn6 = nullptr;
};
