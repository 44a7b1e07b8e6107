#pragma once
#include "ChoiceListTable.h"

#include <QDialog>
#include <QStringList>

class Database;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// The lookup-list editor "编辑<table>信息": one value per line; 保存(&S) rewrites the table and
// hands the caller the saved values followed by "编辑".
class TfrmEditDataForChoice : public QDialog {
    Q_OBJECT
public:
    TfrmEditDataForChoice(const Database &db, const QString &table, const QString &field, QWidget *parent = nullptr);

    // After a save: the saved values followed by "编辑".
    QStringList savedList() const { return saved_; }

public slots:
    void BitBtn1Click();   // 保存(&S)
    void BitBtn2Click();   // 取消(&C)

private:
    const Database &db_;
    QString table_;
    QString field_;
    QStringList saved_;
    bool loaded_ = false;

    QPlainTextEdit *DataList = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
};
