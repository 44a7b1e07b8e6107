/*
 * Gives the periodical form of the unreturned-copies list a class of its own.
 */
#pragma once
#include "TfrmUnbackBooksList.h"

// "未还期刊列表": a reader's unreturned periodicals.
class TfrmUnbackMagazinesList : public TfrmUnbackBooksList {
    Q_OBJECT
public:
    TfrmUnbackMagazinesList(const Database &db, const QString &readerNumber, QWidget *parent = nullptr);
};
