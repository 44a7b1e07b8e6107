#pragma once
#include "MessageSink.h"
#include "Publishers.h"

#include <QDialog>

class Database;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The publisher dialog: name, ISBN prefix and place of one publisher. It works on a copy of the
// row and writes it through Publishers on 保存数据; closing it any other way writes nothing.
// A refusal keeps it open with the text as typed.
class TfrmAddOrEditBookConcern : public QDialog {
    Q_OBJECT
public:
    static QString addCaption() { return QStringLiteral("添加出版社信息"); }
    static QString editCaption() { return QStringLiteral("修改当前选中的出版社信息"); }

    explicit TfrmAddOrEditBookConcern(const Database &db, QWidget *parent = nullptr);

    // A new publisher, or the given one.
    void appendRow();
    void editRow(const Publisher &row);
    bool isNewRow() const { return id_ == 0; }
    // The ID written by the last successful save (0 before).
    int savedId() const { return savedId_; }
    PublisherInput input() const;

public slots:
    void RzBitBtn1Click();   // 保存数据
    void RzBitBtn2Click();   // 取消返回

private:
    void load(const Publisher &row);
    void focusField(Publishers::Field field);

    CurrentMessageSink sink_;
    Publishers publishers_;
    int id_ = 0;
    int savedId_ = 0;

    QGroupBox *RzGroupBox1 = nullptr;
    QLineEdit *ConcernName = nullptr;
    QLineEdit *ConcernISBN = nullptr;
    QLineEdit *ConcernCity = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
};
