#include "SubsystemCommands.h"
#include "TfrmMain.h"

#include "TfrmBookconcernSet.h"
#include "Tfrmclassification.h"

// 书籍类别设置, 出版社设置, 新增图书, 新增期刊.
void wireCatalogueCommands(TfrmMain &main)
{
    (void)main;

    // The classification tree and the publishers, for maintenance.
    TfrmMain *window = &main;
    main.setHandler(QStringLiteral("N_BookType"), [window] { Tfrmclassification::open(window); });
    main.setHandler(QStringLiteral("N_BookConcern"), [window] { TfrmBookconcernSet::open(window); });
}
