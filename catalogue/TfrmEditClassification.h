#pragma once
#include "CategoryTree.h"
#include "Classification.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The dialog that adds a class beside or under the selected one, or edits the selected one, on
// the maintenance screen's tree. Its caption says which. It closes only when the class was
// stored; a refusal keeps it open with the text as typed.
class TfrmEditClassification : public QDialog {
    Q_OBJECT
public:
    static QString addSiblingCaption() { return QStringLiteral("添加同级类别"); }
    static QString addChildCaption() { return QStringLiteral("添加下级类别"); }
    static QString editCaption() { return QStringLiteral("修改当前选中的书籍类别"); }

    TfrmEditClassification(const Classification &rules, QTreeWidget *tree, QWidget *parent = nullptr);

    // Sets the caption (one of the three above) and, for editing, the class shown; then FormShow.
    void setMode(const QString &caption, const TNodeInfo &node = {});

    QString codeText() const;
    QString nameText() const;

public slots:
    void FormShow();
    void RzBitBtn1Click();   // 保存
    void RzBitBtn2Click();   // 取消

private:
    const Classification &rules_;
    QTreeWidget *tree_;
    TNodeInfo node_;

    QGroupBox *RzGroupBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
};
