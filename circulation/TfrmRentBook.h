#pragma once
#include "LendingDesk.h"

// "借阅图书": the lending desk for books.
class TfrmRentBook : public LendingDesk {
    Q_OBJECT
public:
    explicit TfrmRentBook(const Database &db, QWidget *parent = nullptr);

    // Opens the desk modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);
};
