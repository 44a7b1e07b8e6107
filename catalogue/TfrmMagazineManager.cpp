/*
 * Specializes CatalogueBrowser for periodical copies: it hides the two label print commands, opens
 * modally with a query-mode flag, and hands record editing to the periodical editor.
 */
#include "TfrmMagazineManager.h"

#include "ModalScreen.h"
#include "TfrmAddOrEditMagazineInfor.h"

#include <QAction>

TfrmMagazineManager::TfrmMagazineManager(const Database &db, QWidget *parent)
    : CatalogueBrowser(db, CopyKind::magazines(), parent)
{
    setObjectName(QStringLiteral("frmMagazineManager"));
    Print_Codes->setVisible(false);
    Print_Mark->setVisible(false);
}

void TfrmMagazineManager::open(QWidget *parent, bool queryMode)
{
    OpenModalWith<TfrmMagazineManager>(parent, [queryMode](TfrmMagazineManager &s) { s.setQueryMode(queryMode); });
}

// Returns whatever TfrmAddOrEditMagazineInfor::open returns for that record id.
bool TfrmMagazineManager::openEditor(qint64 id) { return TfrmAddOrEditMagazineInfor::open(this, id); }
