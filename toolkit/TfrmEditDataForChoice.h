#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>

class Database;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// A one-column lookup table (存放位置/位置, 密级/密级名称 ...) as a list of lines.
class ChoiceListTable {
public:
    // The word that opens the editor from a drop-down; it may not be stored as a value.
    static QString keyword() { return QStringLiteral("编辑"); }

    // The field's values in row order (a null value reads as "").
    static QStringList load(const Database &db, const QString &table, const QString &field);
    // True when a line reads "编辑" once trimmed.
    static bool containsKeyword(const QStringList &lines);
    // The lines as they are stored: trimmed, empty ones left out.
    static QStringList cleaned(const QStringList &lines);
    // Rewrites the table with the cleaned lines in one transaction (values bound) and returns
    // them. Refuses (false, nothing changed) when a line is the keyword. A failing statement
    // throws DbError and leaves the old rows in place. progress(done) is called after each line.
    static bool save(const Database &db, const QString &table, const QString &field, const QStringList &lines,
                     QStringList *saved = nullptr, const std::function<void(int)> &progress = {});
};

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
