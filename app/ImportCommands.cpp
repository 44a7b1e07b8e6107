#include "SubsystemCommands.h"
#include "TfrmInputDataByMarc.h"
#include "TfrmMain.h"

// 导入图书Marc数据, 导入期刊Marc数据.
void wireImportCommands(TfrmMain &main)
{
    TfrmMain *window = &main;
    main.setHandler(QStringLiteral("N_MarcLoad"), [window] { TfrmInputDataByMarc::open(window, MarcKind::Book); });
    main.setHandler(QStringLiteral("N_MarcLoadForMag"), [window] { TfrmInputDataByMarc::open(window, MarcKind::Magazine); });
}
