#pragma once
#include <QList>
#include <QString>

// Where every user message goes. The program shows message boxes; tests install a
// ScriptedMessageSink that records each message and answers each question.
// Kinds: Notify "infor" | "warn" | "error" (anything else: information);
//        Ask "ok" (OK/取消) | "yes" (是/否) (anything else: no box, false).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void notify(const QString &text, const QString &kind) = 0;
    virtual bool ask(const QString &text, const QString &kind) = 0;

    // The sink of the running program (message boxes unless a test installed another).
    static MessageSink &current();
    static void setCurrent(MessageSink *sink);   // nullptr restores the message boxes
};

// Shows QMessageBox with caption "系统提示", the kind's icon and Chinese button texts.
class BoxMessageSink : public MessageSink {
public:
    void notify(const QString &text, const QString &kind) override;
    bool ask(const QString &text, const QString &kind) override;
};

// Records every message; answers questions from a queue, then with defaultAnswer.
class ScriptedMessageSink : public MessageSink {
public:
    struct Entry {
        QString text;
        QString kind;
        bool question = false;
    };
    void notify(const QString &text, const QString &kind) override;
    bool ask(const QString &text, const QString &kind) override;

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
