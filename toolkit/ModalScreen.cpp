/*
 * Looks up the run's shared connection and tells the user when there is none.
 */
#include "ModalScreen.h"

#include "Globals.h"
#include "MessageSink.h"

Database *SharedConnection()
{
    if (!G().db)
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
    return G().db;
}
