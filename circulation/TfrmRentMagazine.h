#pragma once
#include "LendingDesk.h"

// "借阅期刊": the lending desk for periodicals, with the card-reader button 读卡【F2】.
class TfrmRentMagazine : public LendingDesk {
    Q_OBJECT
public:
    explicit TfrmRentMagazine(const Database &db, QWidget *parent = nullptr);

    // Opens the desk modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);
};
