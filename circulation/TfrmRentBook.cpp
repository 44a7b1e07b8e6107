#include "TfrmRentBook.h"

#include "Globals.h"
#include "MessageSink.h"

TfrmRentBook::TfrmRentBook(const Database &db, QWidget *parent)
    : LendingDesk(db, CirculationKind::books(), parent)
{
    setObjectName(QStringLiteral("frmRentBook"));
}

void TfrmRentBook::open(QWidget *parent)
{
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    TfrmRentBook screen(*G().db, parent);
    screen.exec();
}
