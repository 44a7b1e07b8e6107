#pragma once
#include "Database.h"
#include "MessageSink.h"

// A message sink for checking that no message is shown while a write transaction is open: when
// a message or question arrives it first tries a write on a second connection (another
// workstation) that waits only briefly for locks, and records whether the write got through.
// A message shown inside the transaction leaves that write waiting for the box to close; on
// SQLite it then fails with "database is locked".
class WriteProbeSink : public ScriptedMessageSink {
public:
    WriteProbeSink(const Database &other, QString sql, QVariantList binds)
        : other_(other), sql_(std::move(sql)), binds_(std::move(binds))
    {
        if (other_.kind() == TDBObject::pSQLite)
            other_.run(QStringLiteral("PRAGMA busy_timeout=200"));
        else
            other_.run(QStringLiteral("set lock_timeout='200ms'"));
    }

    void notify(const QString &text, MsgKind kind, const QString &caption = defaultCaption()) override
    {
        probe();
        ScriptedMessageSink::notify(text, kind, caption);
    }
    bool ask(const QString &text, AskKind kind, AskIcon icon = AskIcon::Question,
             const QString &caption = defaultCaption()) override
    {
        probe();
        return ScriptedMessageSink::ask(text, kind, icon, caption);
    }

    // One entry per message: empty when the write got through, else the database's error.
    QStringList probes;

private:
    void probe()
    {
        try {
            other_.run(sql_, binds_);
            probes << QString();
        } catch (const DbError &e) {
            probes << (e.message().isEmpty() ? QStringLiteral("failed") : e.message());
        }
    }

    const Database &other_;
    QString sql_;
    QVariantList binds_;
};
