/*
 * The renewal desk built over periodicals, so its list adds the issue column, under its own object
 * name.
 */
#include "TfrmReletMagazine.h"
#include "ModalScreen.h"

#include "Globals.h"
#include "MessageSink.h"

TfrmReletMagazine::TfrmReletMagazine(const Database &db, QWidget *parent)
    : TfrmReletBook(db, CirculationKind::magazines(), parent)
{
    setObjectName(QStringLiteral("frmReletMagazine"));
}

void TfrmReletMagazine::open(QWidget *parent)
{
    OpenModal<TfrmReletMagazine>(parent);
}
