#pragma once
// A message sink that plays a second workstation, for checking that no message is shown while a
// write transaction is open: whenever a message arrives it first tries a short write on its own
// connection and records whether the write got through, and (when it watches the connection of
// the code under test) how deep that connection was in a transaction at that moment. A message
// shown inside the transaction leaves that write waiting for the box to close; on SQLite it then
// fails with "database is locked".
#include "Database.h"
#include "MessageSink.h"

#include <functional>

class WriteProbeSink : public ScriptedMessageSink {
public:
    // other: the second workstation's connection; sql and binds: the write it tries.
    // watched: the connection under test, whose transaction depth is recorded per message.
    WriteProbeSink(const Database &other, QString sql, QVariantList binds, const Database *watched = nullptr)
        : other_(other), watched_(watched), sql_(std::move(sql)), binds_(std::move(binds))
    {
        // Give up quickly instead of waiting the ten seconds a desk would.
        if (other_.dialect().isPostgres())
            other_.run(QStringLiteral("set lock_timeout = '300ms'"));
        else
            other_.run(QStringLiteral("PRAGMA busy_timeout=300"));
    }

    // Whether questions are probed as well as messages (they are by default).
    bool probeQuestions = true;
    // Runs when a question is asked, before it is answered (another desk acting meanwhile).
    std::function<void()> onAsk;

    // One entry per probe: empty when the write got through, else the database's error.
    QStringList probes;
    // One entry per probe when a connection is watched: its transaction depth.
    QList<int> depths;

    void notify(const QString &text, MsgKind kind, const QString &caption = defaultCaption()) override
    {
        probe();
        ScriptedMessageSink::notify(text, kind, caption);
    }
    bool ask(const QString &text, AskKind kind, AskIcon icon = AskIcon::Question,
             const QString &caption = defaultCaption()) override
    {
        if (probeQuestions) probe();
        if (onAsk) onAsk();
        return ScriptedMessageSink::ask(text, kind, icon, caption);
    }

private:
    void probe()
    {
        if (watched_) depths << watched_->transactionDepth();
        try {
            other_.run(sql_, binds_);
            probes << QString();
        } catch (const DbError &e) {
            probes << (e.message().isEmpty() ? QStringLiteral("failed") : e.message());
        }
    }

    const Database &other_;
    const Database *watched_;
    QString sql_;
    QVariantList binds_;
};
