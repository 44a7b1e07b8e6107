#include "SubsystemCommands.h"
#include "TfrmMain.h"

#include "OverdueListScreen.h"
#include "RecordLists.h"

// The record lists of 数据查询 and the two overdue lists (also offered at start-up).
void wireStatisticsCommands(TfrmMain &main)
{
    using RecordLists::List;
    const auto list = [&main](const char *item, List which) {
        main.setHandler(QString::fromUtf8(item), [&main, which] { RecordLists::open(&main, which); });
    };
    list("N_FindBookRentInfor", List::BookRent);
    list("N_FindMagazineRentInfor", List::MagazineRent);
    list("N_FindBookReletInfor", List::BookRelet);
    list("N_FindMagazineReletInfor", List::MagazineRelet);
    list("N_ActiveFixedRentInfor", List::ActiveFixedRent);
    list("N_FindReaderLostInfor", List::ReaderLose);
    list("N_FindReaderLogOutInfor", List::ReaderLogOut);

    main.setOverdueList(QStringLiteral("N_BookOut"), [&main](int mode) { OverdueListScreen::open(&main, false, mode); });
    main.setOverdueList(QStringLiteral("N_MagazineOut"),
                        [&main](int mode) { OverdueListScreen::open(&main, true, mode); });

}
