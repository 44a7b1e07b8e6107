/*
 * The unreturned-copies list built over periodicals, with the issue column, under its own object
 * name.
 */
#include "TfrmUnbackMagazinesList.h"

TfrmUnbackMagazinesList::TfrmUnbackMagazinesList(const Database &db, const QString &readerNumber, QWidget *parent)
    : TfrmUnbackBooksList(db, CirculationKind::magazines(), readerNumber, parent)
{
    setObjectName(QStringLiteral("frmUnbackMagazinesList"));
}
