#pragma once
#include "CatalogueBrowser.h"

// 期刊资料管理: the periodical copies, page by page, with the classification tree and the
// record editor. Periodicals get no spine or barcode labels here: those two print commands
// are not offered.
class TfrmMagazineManager : public CatalogueBrowser {
    Q_OBJECT
public:
    explicit TfrmMagazineManager(const Database &db, QWidget *parent = nullptr);

    static void open(QWidget *parent, bool queryMode = false);

protected:
    bool openEditor(qint64 id) override;
};
