#include "SubsystemCommands.h"
#include "TfrmAddOrEditReaderInfor.h"
#include "TfrmMain.h"
#include "TfrmReaderManager.h"
#include "TfrmTypeOfReader.h"

// 读者类型设置, 读者管理, 新增读者, 读者资料数据查询.
void wireReaderCommands(TfrmMain &main)
{
    TfrmMain *window = &main;
    main.setHandler(QStringLiteral("N_ReaderType"), [window] { TfrmTypeOfReader::open(window); });
    main.setHandler(QStringLiteral("N_ReaderManager"), [window] { TfrmReaderManager::open(window); });
    // A new reader straight from the main window: the editor in add mode.
    main.setHandler(QStringLiteral("N_AddReader"), [window] { TfrmAddOrEditReaderInfor::open(window); });
    // Looking readers up only: the manager without the commands that change readers.
    main.setHandler(QStringLiteral("N_FindReaderInfor"), [window] { TfrmReaderManager::open(window, true); });
}
