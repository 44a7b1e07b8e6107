#pragma once
#include "QueryConditions.h"

#include <QDialog>
#include <QString>

class Database;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

// The condition query builder "数据查询": fields on the left, condition lines on the right, each
// line edited in place (relation, comparison and value editors by the field's kind). 查询(&F)
// builds the statement and closes; the statement is not run here.
class Tfrmsearches : public QDialog {
    Q_OBJECT
public:
    Tfrmsearches(const Database &db, const QueryConditions &conditions, QWidget *parent = nullptr);

    const QueryConditions &conditions() const { return conditions_; }
    // The statement built by 查询(&F); empty until then.
    QString statement() const { return statement_; }

    // Grid columns.
    enum Column { ColNumber, ColRelation, ColField, ColComparison, ColValue, ColumnCount };

    // Writes an edited cell back into the lines (value: trimmed, also empty; other cells: only
    // non-blank text) and refreshes the grid.
    void cellEdited(int row, int column, const QString &text);
    // Opens the value picker for the line's field; true with *value set when a value was chosen
    // (取消 leaves the editor as it was).
    bool PickValue(int row, QString *value);

public slots:
    void SpeedButton1Click();   // >  add the selected fields (none selected: the first)
    void SpeedButton3Click();   // >> add every field
    void SpeedButton2Click();   // <  remove the current line
    void SpeedButton4Click();   // << remove every line
    void ListBox1DblClick();    // double click in 查询项目: add that field
    void GridDblClick();
    void BitBtn1Click();        // 查询(&F)
    void BitBtn2Click();        // 取消(&C)

private:
    void refreshGrid(int currentRow);
    void closeEditor();

    const Database &db_;
    QueryConditions conditions_;
    QString statement_;

    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QTableWidget *Grid = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
};
