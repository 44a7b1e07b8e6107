#pragma once
#include "ExcelImporter.h"
#include "ImportDialog.h"
#include "SheetData.h"

#include <QDateTime>
#include <QDialog>

class Database;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QTreeWidget;

// 图书资料Excel数据导入 / 期刊资料Excel数据导入 / 读者资料Excel数据导入: one screen for the three
// tables. Lists the table's columns beside the titles of the opened worksheet so the operator
// can check that they correspond one to one, then writes one row per worksheet data row; rows
// written are listed under 导入成功, rows refused under 导入失败 with their reason. The import runs
// in batches that keep the window answering; 取消返回 during it asks whether to give up, and
// giving up keeps every batch committed so far.
class TfrmInputDataByExcel : public ImportDialog {
    Q_OBJECT
public:
    TfrmInputDataByExcel(const Database &db, ExcelTarget target, QWidget *parent = nullptr);

    // The main window's commands 导入图书Excel数据, 导入期刊Excel数据, 导入读者Excel数据.
    static void open(QWidget *parent, ExcelTarget target);

    // Reads a workbook and lists its titles (the work behind 打开Excel文件).
    bool openWorkbook(const QString &path);
    // Imports the data rows (the work behind 开始导入数据).
    void importRows();

    int titleRow() const { return titleRow_; }
    int dataRow() const { return dataRow_; }
    // The worksheet data row count shown in 数据总量.
    int dataCount() const { return dataCount_; }

    // get_fields: the first n offered columns, n the number of worksheet titles read.
    QStringList get_fields() const;

public slots:
    void OpenButtonClick();     // 打开Excel文件
    void InputButtonClick();    // 开始导入数据
    void QuitButtonClick();     // 取消返回
    void Timer1Timer();

private:
    void buildUi();
    void addtitle();
    void adddata(QTreeWidget *list, const QStringList &cells, const QString &reason);
    void setBusy(bool busy);

    const Database &db_;
    ExcelTarget target_;
    QList<ColumnDef> offered_;
    SheetData sheet_;
    bool sheetOpen_ = false;
    int titleRow_ = 1;
    int dataRow_ = 2;
    int dataCount_ = 0;
    QDateTime startedAt_;

    QListWidget *ListBox1 = nullptr;
    QListWidget *ListBox2 = nullptr;
    QLineEdit *TitleFlag = nullptr;
    QLineEdit *DataFlag = nullptr;
    QPushButton *OpenButton = nullptr;
    QPushButton *InputButton = nullptr;
    QPushButton *QuitButton = nullptr;
    QLabel *InPutCostTimeShow = nullptr;
    QLabel *MarcDataCountShow = nullptr;
    QLabel *InputPercentShow = nullptr;
    QLabel *Label5 = nullptr;
    QGroupBox *SuccessGroup = nullptr;
    QGroupBox *FailureGroup = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QTreeWidget *ListView2 = nullptr;
    QTimer *Timer1 = nullptr;
};
