#include "TfrmReletMagazine.h"

#include "Globals.h"
#include "MessageSink.h"

TfrmReletMagazine::TfrmReletMagazine(const Database &db, QWidget *parent)
    : TfrmReletBook(db, CirculationKind::magazines(), parent)
{
    setObjectName(QStringLiteral("frmReletMagazine"));
}

void TfrmReletMagazine::open(QWidget *parent)
{
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    TfrmReletMagazine desk(*G().db, parent);
    desk.exec();
}
