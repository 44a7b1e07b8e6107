#pragma once
#include <QList>
#include <QString>

// What a message is: its icon (and, for a question, its buttons) follow from the kind.
enum class MsgKind { Infor, Warn, Error };
// The buttons of a question: 确定/取消 or 是/否.
enum class AskKind { OkCancel, YesNo };
// The icon of a question box; a question shows the question mark unless its caller says otherwise
// (the export and backup questions ask with the warning or information icon).
enum class AskIcon { Question, Information, Warning };

// The caption every box carries unless its caller names another.
QString defaultCaption();
// "infor", "warn", "error", "ok", "yes": the names tests and logs use for the kinds.
QString kindName(MsgKind kind);
QString kindName(AskKind kind);

// Where every user message goes. The program shows message boxes; tests install a
// ScriptedMessageSink that records each message and answers each question.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void notify(const QString &text, MsgKind kind, const QString &caption = defaultCaption()) = 0;
    virtual bool ask(const QString &text, AskKind kind, AskIcon icon = AskIcon::Question,
                     const QString &caption = defaultCaption()) = 0;

    // The sink of the running program (message boxes unless a test installed another).
    static MessageSink &current();
    static void setCurrent(MessageSink *sink);   // nullptr restores the message boxes
};

// Shows QMessageBox with the caption, the kind's icon and Chinese button texts.
class BoxMessageSink : public MessageSink {
public:
    void notify(const QString &text, MsgKind kind, const QString &caption = defaultCaption()) override;
    bool ask(const QString &text, AskKind kind, AskIcon icon = AskIcon::Question,
             const QString &caption = defaultCaption()) override;
};

// Passes each message to whatever sink is current at that moment, so a screen made before a
// test installs its sink still reaches the installed one. Screens hand this to their rules classes.
class CurrentMessageSink : public MessageSink {
public:
    void notify(const QString &text, MsgKind kind, const QString &caption = defaultCaption()) override
    {
        MessageSink::current().notify(text, kind, caption);
    }
    bool ask(const QString &text, AskKind kind, AskIcon icon = AskIcon::Question,
             const QString &caption = defaultCaption()) override
    {
        return MessageSink::current().ask(text, kind, icon, caption);
    }
};

// Records every message; answers questions from a queue, then with defaultAnswer.
class ScriptedMessageSink : public MessageSink {
public:
    struct Entry {
        QString text;
        QString kind;        // kindName() of the message or question kind
        bool question = false;
        QString caption;
        AskIcon icon = AskIcon::Question;   // questions only
    };
    void notify(const QString &text, MsgKind kind, const QString &caption = defaultCaption()) override;
    bool ask(const QString &text, AskKind kind, AskIcon icon = AskIcon::Question,
             const QString &caption = defaultCaption()) override;

    QList<Entry> log;
    QList<bool> answers;        // consumed front first
    bool defaultAnswer = true;

    QStringList texts() const;
    QString last() const { return log.isEmpty() ? QString() : log.last().text; }
    void clear() { log.clear(); }
};

// Installs a sink for the lifetime of a scope (tests).
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink *sink) { MessageSink::setCurrent(sink); }
    ~ScopedMessageSink() { MessageSink::setCurrent(nullptr); }
};
