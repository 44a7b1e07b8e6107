/*
 * Five fixed status words, each returned as a QString literal so that every use spells the stored
 * value the same way.
 */
#pragma once
#include <QString>

// The words of 读者资料.状态.
namespace ReaderStatus {
inline QString normal() { return QStringLiteral("正常"); }
inline QString expired() { return QStringLiteral("过期"); }
inline QString lost() { return QStringLiteral("挂失"); }
inline QString cancelled() { return QStringLiteral("注销"); }
inline QString waiting() { return QStringLiteral("等待"); }
}
