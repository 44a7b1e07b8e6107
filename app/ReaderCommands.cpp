#include "SubsystemCommands.h"
#include "TfrmMain.h"

// 读者类型设置, 读者管理, 新增读者, 读者资料数据查询.
void wireReaderCommands(TfrmMain &) {}
