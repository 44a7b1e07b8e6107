#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class MessageSink;

// What the importers report of one batch of rows, and the messages every import ends with.
namespace ImportBatch {

struct Failure {
    int row = 0;            // index into the batch
    QString reason;
};

struct Result {
    int imported = 0;
    QList<Failure> failures;
    // The batch as a whole could not be written (its rows are all in failures with this reason,
    // nothing of it is stored) and the import should stop; already shown.
    bool stopped = false;
    QStringList numbers;    // the numbers written, in row order
};

// The batch's transaction failed with reason: nothing of it is stored, every row is listed with
// the reason and the user is told the import stopped. Called after the rollback.
void stop(Result &result, qsizetype rows, const QString &reason, MessageSink &sink);

// The end-of-import message; failedListName says where the screen lists the rows that failed.
void reportEnd(MessageSink &sink, int imported, int failed, bool abandoned, const QString &failedListName);

} // namespace ImportBatch
