/*
 * Binds the five import menu items to the Marc and Excel import screens, passing the kind of
 * record each one loads; the main window runs a handler when its item is chosen.
 */
#include "SubsystemCommands.h"
#include "TfrmInputDataByExcel.h"
#include "TfrmInputDataByMarc.h"
#include "TfrmMain.h"

// 导入图书Marc数据, 导入期刊Marc数据, 导入图书Excel数据, 导入期刊Excel数据, 导入读者Excel数据.
void wireImportCommands(TfrmMain &main)
{
    // The handlers capture this pointer, so the window must outlive them.
    TfrmMain *window = &main;
    main.setHandler(QStringLiteral("N_MarcLoad"), [window] { TfrmInputDataByMarc::open(window, MarcKind::Book); });
    main.setHandler(QStringLiteral("N_MarcLoadForMag"), [window] { TfrmInputDataByMarc::open(window, MarcKind::Magazine); });
    main.setHandler(QStringLiteral("ExcelFromBook"), [window] { TfrmInputDataByExcel::open(window, ExcelTarget::Book); });
    main.setHandler(QStringLiteral("ExcelFromMagazine"), [window] { TfrmInputDataByExcel::open(window, ExcelTarget::Magazine); });
    main.setHandler(QStringLiteral("ExcelFromReader"), [window] { TfrmInputDataByExcel::open(window, ExcelTarget::Reader); });
}
