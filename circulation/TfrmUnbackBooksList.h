#pragma once
#include "CirculationKind.h"
#include "LendingGridDialog.h"

class Database;
class QPushButton;

// "未还图书列表": the copies a reader has not brought back, with their lending and due dates (a
// date already past shown in red). It serves both kinds; TfrmUnbackMagazinesList is the
// periodical desks' name for it.
class TfrmUnbackBooksList : public LendingGridDialog {
    Q_OBJECT
public:
    TfrmUnbackBooksList(const Database &db, const QString &readerNumber, QWidget *parent = nullptr);

    // The list of the reader's unreturned copies of this kind, shown modally; when he has none
    // only "当前读者没有未还的图书信息！" (or 期刊) is shown. False when nothing was listed.
    static bool showForReader(const Database &db, const CirculationKind &kind, const QString &readerNumber,
                              QWidget *parent);

public slots:
    void QuitButtonClick();     // 返回(&Q)

protected:
    TfrmUnbackBooksList(const Database &db, const CirculationKind &kind, const QString &readerNumber, QWidget *parent);

private:
    QPushButton *QuitButton = nullptr;
};
