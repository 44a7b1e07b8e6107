#pragma once
#include <QString>

// The words of 图书借阅信息.状态 and 期刊借阅信息.状态.
namespace LoanStatus {
inline QString open() { return QStringLiteral("未还"); }       // lent, not yet back
inline QString returned() { return QStringLiteral("已还"); }
}
