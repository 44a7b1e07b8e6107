#include "TfrmRentMagazine.h"

#include "Globals.h"
#include "MessageSink.h"

TfrmRentMagazine::TfrmRentMagazine(const Database &db, QWidget *parent)
    : LendingDesk(db, CirculationKind::magazines(), parent)
{
    setObjectName(QStringLiteral("frmRentMagazine"));
}

void TfrmRentMagazine::open(QWidget *parent)
{
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    TfrmRentMagazine screen(*G().db, parent);
    screen.exec();
}
