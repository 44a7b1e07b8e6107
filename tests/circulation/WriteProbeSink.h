#pragma once
// A message sink that plays a second workstation: whenever a message is shown it tries a short
// write on its own connection and records whether the write went through, and how deep the
// desk's own connection was in a transaction at that moment. A message shown while the desk
// still holds a write transaction makes that write wait and fail (SQLite: "database is locked").
#include "Database.h"
#include "MessageSink.h"

#include <functional>

class WriteProbeSink : public ScriptedMessageSink {
public:
    // desk: the connection of the desk under test; other: the second workstation's.
    WriteProbeSink(const Database &desk, const Database &other, const QString &readerNumber)
        : desk_(desk), other_(other), reader_(readerNumber)
    {
        // Give up quickly instead of waiting the ten seconds a desk would.
        if (other_.dialect().isPostgres())
            other_.run(QStringLiteral("set lock_timeout = '300ms'"));
        else
            other_.run(QStringLiteral("PRAGMA busy_timeout=300"));
    }

    // Runs when a question is asked, before it is answered (another desk acting meanwhile).
    std::function<void()> onAsk;

    QList<bool> writes;     // one per message: the second workstation's write went through
    QList<int> depths;      // one per message: the desk's transaction depth

    void notify(const QString &text, MsgKind kind, const QString &caption = defaultCaption()) override
    {
        depths << desk_.transactionDepth();
        bool written = true;
        try {
            other_.exec(QStringLiteral("update 读者资料 set 备注信息=? where 编号=?"),
                        {QStringLiteral("另一工作站"), reader_});
        } catch (const DbError &) {
            written = false;
        }
        writes << written;
        ScriptedMessageSink::notify(text, kind, caption);
    }

    bool ask(const QString &text, AskKind kind, AskIcon icon = AskIcon::Question,
             const QString &caption = defaultCaption()) override
    {
        if (onAsk) onAsk();
        return ScriptedMessageSink::ask(text, kind, icon, caption);
    }

private:
    const Database &desk_;
    const Database &other_;
    QString reader_;
};
