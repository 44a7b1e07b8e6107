/*
 * The return desk over periodicals: TfrmBackBook built over CirculationKind::magazines(), so its
 * list gains the issue column, under its own object name.
 */
#include "TfrmBackMagazine.h"
#include "ModalScreen.h"

#include "Globals.h"
#include "MessageSink.h"

TfrmBackMagazine::TfrmBackMagazine(const Database &db, QWidget *parent)
    : TfrmBackBook(db, CirculationKind::magazines(), parent)
{
    setObjectName(QStringLiteral("frmBackMagazine"));
}

void TfrmBackMagazine::open(QWidget *parent)
{
    OpenModal<TfrmBackMagazine>(parent);
}
