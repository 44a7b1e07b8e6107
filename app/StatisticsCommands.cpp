/*
 * Registers the main window's handlers for the record lists, the two overdue lists and the
 * statistics screens. Two local helpers bind a menu item name to an opener. list fixes which
 * RecordLists list opens; screen passes the main window as the parent. The overdue lists go
 * through setOverdueList instead, with an int mode supplied by whoever opens them.
 */
#include "SubsystemCommands.h"
#include "TfrmMain.h"

#include "OverdueListScreen.h"
#include "RecordLists.h"
#include "TFrmBookInputlist.h"
#include "TFrmBookKindAnaly.h"
#include "TfrmAnalysOfReaderData.h"
#include "TfrmDataAnalyse.h"
#include "TfrmDayData.h"
#include "TfrmMoneyCount.h"
#include "TfrmTaxisCount.h"

// The record lists of 数据查询, the two overdue lists (also offered at start-up) and the
// statistics and analyses of 数据分析.
void wireStatisticsCommands(TfrmMain &main)
{
    using RecordLists::List;
    // The handlers keep a reference to main, so they must not run after the main window is gone.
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

    // The bool picks the kind: false for the book list, true for the magazine list; mode is passed
    // through unchanged.
    main.setOverdueList(QStringLiteral("N_BookOut"), [&main](int mode) { OverdueListScreen::open(&main, false, mode); });
    main.setOverdueList(QStringLiteral("N_MagazineOut"),
                        [&main](int mode) { OverdueListScreen::open(&main, true, mode); });

    // std::function accepts both plain openers and lambdas that fix a Kind, such as the three 排行
    // items below that share one screen.
    const auto screen = [&main](const char *item, std::function<void(QWidget *)> open) {
        main.setHandler(QString::fromUtf8(item), [&main, open] { open(&main); });
    };
    screen("N_DaysDataAnalys", &TfrmDayData::open);
    screen("N_MoneyDataAnalys", &TfrmMoneyCount::open);
    screen("N_BookRentDataTaxis", [](QWidget *p) { TfrmTaxisCount::open(p, Rankings::Kind::Books); });
    screen("N_MagazineRentDataTaxis", [](QWidget *p) { TfrmTaxisCount::open(p, Rankings::Kind::Magazines); });
    screen("N_ReaderRentDataTaxis", [](QWidget *p) { TfrmTaxisCount::open(p, Rankings::Kind::Readers); });
    screen("N_BookDataAnalys", [](QWidget *p) { TfrmDataAnalyse::open(p, CollectionAnalysis::Kind::Books); });
    screen("N_MagazineDataAnalys", [](QWidget *p) { TfrmDataAnalyse::open(p, CollectionAnalysis::Kind::Magazines); });
    screen("N_ReaderDataAnalys", &TfrmAnalysOfReaderData::open);
    screen("N_BookKindAnalys", &TFrmBookKindAnaly::open);
    screen("N_BookInputAnaly", &TFrmBookInputlist::open);
}
