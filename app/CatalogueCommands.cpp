#include "SubsystemCommands.h"
#include "TfrmMain.h"

// 书籍类别设置, 出版社设置, 新增图书, 新增期刊.
void wireCatalogueCommands(TfrmMain &main)
{
    (void)main;
}
