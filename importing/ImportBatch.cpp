/*
 * Shared importer endings: stop() discards a batch's counts and numbers, fails every row with one
 * reason and shows an error; reportEnd() warns instead of informing once any row failed.
 */
#include "ImportBatch.h"

#include "MessageSink.h"

namespace ImportBatch {

void stop(Result &result, qsizetype rows, const QString &reason, MessageSink &sink)
{
    result.imported = 0;
    result.numbers.clear();
    result.failures.clear();
    // Failure rows are indices 0 to rows-1 within the batch.
    for (int i = 0; i < rows; ++i) result.failures.append({i, reason});
    result.stopped = true;
    sink.notify(QStringLiteral("数据导入时发生错误，导入已停止，此前导入的数据已保存！\n") + reason, MsgKind::Error);
}

void reportEnd(MessageSink &sink, int imported, int failed, bool abandoned, const QString &failedListName)
{
    QString text = abandoned ? QStringLiteral("数据导入已中止！") : QStringLiteral("数据导入完毕！");
    text += QStringLiteral("\n成功导入%1条").arg(imported);
    if (failed > 0) text += QStringLiteral("，导入失败%1条，失败的数据及原因列在%2中").arg(failed).arg(failedListName);
    text += QStringLiteral("。");
    sink.notify(text, failed > 0 ? MsgKind::Warn : MsgKind::Infor);
}

} // namespace ImportBatch
