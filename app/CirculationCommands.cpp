#include "SubsystemCommands.h"
#include "TfrmMain.h"

// The desks: 图书/期刊 借阅, 续借, 归还; 挂失解挂, 读者注销, 包租充值.
void wireCirculationCommands(TfrmMain &) {}
