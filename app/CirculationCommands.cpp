#include "SubsystemCommands.h"
#include "TfrmMain.h"

#include "TfrmActiveFixedRent.h"
#include "TfrmBackBook.h"
#include "TfrmBackMagazine.h"
#include "TfrmLogOut.h"
#include "TfrmLostOrUnLost.h"
#include "TfrmReletBook.h"
#include "TfrmReletMagazine.h"
#include "TfrmRentBook.h"
#include "TfrmRentMagazine.h"

// The desks: 图书/期刊 借阅, 续借, 归还; 挂失解挂, 读者注销, 包租充值. F1-F6 and F10 reach them
// through the left tool bar, which runs these menu items.
void wireCirculationCommands(TfrmMain &main)
{
    const auto desk = [&main](const char *item, void (*open)(QWidget *)) {
        main.setHandler(QString::fromUtf8(item), [&main, open] { open(&main); });
    };
    desk("N_RentBook", &TfrmRentBook::open);
    desk("N_ReletBook", &TfrmReletBook::open);
    desk("N_BackBook", &TfrmBackBook::open);
    desk("N_RentMagazine", &TfrmRentMagazine::open);
    desk("N_ReletMagazine", &TfrmReletMagazine::open);
    desk("N_BackMagazine", &TfrmBackMagazine::open);
    desk("N_LostControl", &TfrmLostOrUnLost::open);
    desk("N_LogOut", &TfrmLogOut::open);
    desk("N_ActiveFixedRent", &TfrmActiveFixedRent::open);
}
