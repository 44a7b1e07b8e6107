#pragma once
#include <QString>

// The words of 包租充值.状态: a package in force, and one ended (its holder's card expired).
namespace PackageStatus {
inline QString valid() { return QStringLiteral("有效"); }
inline QString ended() { return QStringLiteral("失效"); }
}
