#pragma once
#include "TfrmReletBook.h"

// 续借期刊: the renewal desk over periodicals (the list adds 刊次).
class TfrmReletMagazine : public TfrmReletBook {
    Q_OBJECT
public:
    explicit TfrmReletMagazine(const Database &db, QWidget *parent = nullptr);

    // Opens the desk modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);
};
