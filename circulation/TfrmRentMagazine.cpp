/*
 * The lending desk set up for periodicals under its own object name, opened as a modal screen.
 */
#include "TfrmRentMagazine.h"
#include "ModalScreen.h"

#include "Globals.h"
#include "MessageSink.h"

TfrmRentMagazine::TfrmRentMagazine(const Database &db, QWidget *parent)
    : LendingDesk(db, CirculationKind::magazines(), parent)
{
    setObjectName(QStringLiteral("frmRentMagazine"));
}

void TfrmRentMagazine::open(QWidget *parent)
{
    OpenModal<TfrmRentMagazine>(parent);
}
