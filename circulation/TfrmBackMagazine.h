#pragma once
#include "TfrmBackBook.h"

// 归还期刊: the return desk over periodicals (the list adds 刊次).
class TfrmBackMagazine : public TfrmBackBook {
    Q_OBJECT
public:
    explicit TfrmBackMagazine(const Database &db, QWidget *parent = nullptr);

    // Opens the desk modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);
};
