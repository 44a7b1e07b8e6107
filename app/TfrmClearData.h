#pragma once
#include "DataClearing.h"
#include "MessageSink.h"

#include <QDate>
#include <QDialog>
#include <QHash>

class Database;
class QCheckBox;
class QDateEdit;
class QPushButton;

// 数据清理: deletes old circulation history between two dates. The dates start empty.
class TfrmClearData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClearData(const Database &db, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);
    // The command 数据初始化 of the main window: the question, InitialiseData with the busy
    // window, then the message and a restart. A failure is reported and changes nothing.
    static void initialiseData(QWidget *parent);

    // The items ticked, in clearing order.
    QList<DataClearing::Item> tickedItems() const;
    QCheckBox *itemBox(DataClearing::Item item) const { return boxes_.value(item); }
    // A date field's date; invalid while it is empty.
    static QDate dateOf(const QDateEdit *edit);
    static void setDate(QDateEdit *edit, const QDate &date);   // an invalid date empties it

public slots:
    void RzBitBtn1Click();   // 确定清理
    void RzBitBtn2Click();   // 取消退出

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CurrentMessageSink sink_;
    DataClearing clearing_;
    QHash<int, QCheckBox *> boxes_;
    QDateEdit *BeginDate = nullptr;
    QDateEdit *EndDate = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
};
