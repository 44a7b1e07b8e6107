#pragma once
#include "ImportDialog.h"
#include "MarcExtractor.h"
#include "MarcImporter.h"

#include <QDateTime>
#include <QDialog>

class Database;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

// 图书Marc数据导入 / 期刊Marc数据导入: one screen for both kinds. Opens a MARC file, lists one
// checked row per record, and writes the checked rows into the catalogue; rows that cannot be
// written are listed in red below with their reason. Extraction and import run in steps that
// keep the window answering; 退出操作 during either asks whether to give up, and giving up keeps
// every row read or committed so far.
class TfrmInputDataByMarc : public ImportDialog {
    Q_OBJECT
public:
    TfrmInputDataByMarc(const Database &db, MarcKind kind, QWidget *parent = nullptr);

    // The main window's commands 导入图书Marc数据 and 导入期刊Marc数据.
    static void open(QWidget *parent, MarcKind kind);

    // Extracts the records of a file into the list (the work behind 打开Marc数据包).
    void extractFile(const QString &path);
    // Imports the checked rows (the work behind 导入选中的数据).
    void importChecked();

    int selectedCount() const { return selected_; }
    MarcCharset charset() const;
    // The character set this workstation chose last (set.ini), Auto when none.
    static MarcCharset rememberedCharset();

public slots:
    void OpenButtonClick();     // 打开Marc数据包
    void InputButtonClick();    // 导入选中的数据
    void ASButtonClick();       // 全部选中
    void BSButtonClick();       // 反向选中
    void ACButtonClick();       // 全部取消
    void QuitButtonClick();     // 退出操作
    void Timer1Timer();

private:
    enum class Timing { Extraction, Import };
    void buildUi();
    QTreeWidget *makeList(const char *name, bool withReason);
    void showSelection();
    void setBusy(bool busy);
    // Between steps: let the window paint and answer; true when the user gave up.

    const Database &db_;
    MarcKind kind_;
    QDateTime startedAt_;
    Timing timing_ = Timing::Extraction;
    int selected_ = 0;

    QPushButton *OpenButton = nullptr;
    QPushButton *InputButton = nullptr;
    QPushButton *ASButton = nullptr;
    QPushButton *BSButton = nullptr;
    QPushButton *ACButton = nullptr;
    QPushButton *QuitButton = nullptr;
    QComboBox *CharsetBox = nullptr;
    QLabel *LoadCostTimeShow = nullptr;
    QLabel *LoadNumShow = nullptr;
    QLabel *MarcDataCountShow = nullptr;
    QLabel *LoadPercentShow = nullptr;
    QLabel *InPutCostTimeShow = nullptr;
    QLabel *InPutNumShow = nullptr;
    QLabel *ErrorCountShow = nullptr;
    QLabel *InputPercentShow = nullptr;
    QLabel *SelectedCountShow = nullptr;
    QLabel *SuccessPercentShow = nullptr;
    QTreeWidget *DataList = nullptr;
    QTreeWidget *ErrorList = nullptr;
    QGroupBox *ErrorGroup = nullptr;
    QTimer *Timer1 = nullptr;
};
