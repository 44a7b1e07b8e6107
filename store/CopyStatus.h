#pragma once
#include <QString>

// The words of 图书资料.状态 and 期刊资料.状态.
namespace CopyStatus {
inline QString onShelf() { return QStringLiteral("在馆"); }
inline QString lent() { return QStringLiteral("借出"); }
inline QString reserved() { return QStringLiteral("预定"); }
}
