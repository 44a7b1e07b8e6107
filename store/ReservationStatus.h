#pragma once
#include <QString>

// The words of 预定记录.状态: open, fulfilled by a loan, and lapsed after the days it is kept.
namespace ReservationStatus {
inline QString open() { return QStringLiteral("有效"); }
inline QString fulfilled() { return QStringLiteral("生效"); }
inline QString lapsed() { return QStringLiteral("失效"); }
}
