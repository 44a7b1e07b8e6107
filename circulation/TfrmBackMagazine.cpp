#include "TfrmBackMagazine.h"

#include "Globals.h"
#include "MessageSink.h"

TfrmBackMagazine::TfrmBackMagazine(const Database &db, QWidget *parent)
    : TfrmBackBook(db, CirculationKind::magazines(), parent)
{
    setObjectName(QStringLiteral("frmBackMagazine"));
}

void TfrmBackMagazine::open(QWidget *parent)
{
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    TfrmBackMagazine desk(*G().db, parent);
    desk.exec();
}
