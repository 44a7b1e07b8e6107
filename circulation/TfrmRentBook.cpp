/*
 * The lending desk set up for books under its own object name, opened as a modal screen.
 */
#include "TfrmRentBook.h"
#include "ModalScreen.h"

#include "Globals.h"
#include "MessageSink.h"

TfrmRentBook::TfrmRentBook(const Database &db, QWidget *parent)
    : LendingDesk(db, CirculationKind::books(), parent)
{
    setObjectName(QStringLiteral("frmRentBook"));
}

void TfrmRentBook::open(QWidget *parent)
{
    OpenModal<TfrmRentBook>(parent);
}
