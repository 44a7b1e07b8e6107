/*
 * Sends user messages either to modal QMessageBox dialogs or to a recording sink for tests.
 * MessageSink::current returns the installed sink, or one static BoxMessageSink when none is set.
 * setCurrent only stores the pointer, so the caller keeps ownership and must keep the sink alive
 * while it is installed. BoxMessageSink blocks in exec until the user answers; ScriptedMessageSink
 * appends each call to log and answers questions from its queue.
 */
#include "MessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
BoxMessageSink boxSink;
MessageSink *installed = nullptr;

QWidget *boxParent()
{
    // Centre the box on the window the user is working in, when there is one.
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}
}

QString defaultCaption() { return QStringLiteral("系统提示"); }

QString kindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warn: return QStringLiteral("warn");
    case MsgKind::Error: return QStringLiteral("error");
    // Infor breaks out to the return after the switch, which also catches any value outside the
    // enum.
    case MsgKind::Infor: break;
    }
    return QStringLiteral("infor");
}

QString kindName(AskKind kind)
{
    return kind == AskKind::YesNo ? QStringLiteral("yes") : QStringLiteral("ok");
}

MessageSink &MessageSink::current() { return installed ? *installed : boxSink; }
void MessageSink::setCurrent(MessageSink *sink) { installed = sink; }

void BoxMessageSink::notify(const QString &text, MsgKind kind, const QString &caption)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MsgKind::Warn)
        icon = QMessageBox::Warning;
    else if (kind == MsgKind::Error)
        icon = QMessageBox::Critical;

    QMessageBox box(icon, caption, text, QMessageBox::NoButton, boxParent());
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // The one button is both default and escape, so Enter, Esc and closing the box all dismiss it
    // alike.
    box.setEscapeButton(ok);
    box.exec();
}

bool BoxMessageSink::ask(const QString &text, AskKind kind, AskIcon icon, const QString &caption)
{
    const bool yesNo = kind == AskKind::YesNo;
    QMessageBox::Icon boxIcon = QMessageBox::Question;
    if (icon == AskIcon::Information)
        boxIcon = QMessageBox::Information;
    else if (icon == AskIcon::Warning)
        boxIcon = QMessageBox::Warning;
    QMessageBox box(boxIcon, caption, text, QMessageBox::NoButton, boxParent());
    QPushButton *yes = box.addButton(yesNo ? QStringLiteral("是") : QStringLiteral("确定"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(yesNo ? QStringLiteral("否") : QStringLiteral("取消"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    // Esc and closing the box count as the negative answer.
    box.setEscapeButton(no);
    box.exec();
    // Any way of leaving the box other than the first button gives false.
    return box.clickedButton() == yes;
}

void ScriptedMessageSink::notify(const QString &text, MsgKind kind, const QString &caption)
{
    // notify takes no icon, so its entry holds Question with question false.
    log.append({text, kindName(kind), false, caption, AskIcon::Question});
}

bool ScriptedMessageSink::ask(const QString &text, AskKind kind, AskIcon icon, const QString &caption)
{
    log.append({text, kindName(kind), true, caption, icon});
    // Queued answers go first; once they run out, defaultAnswer (true unless a test changes it)
    // answers every further question.
    if (!answers.isEmpty())
        return answers.takeFirst();
    return defaultAnswer;
}

QStringList ScriptedMessageSink::texts() const
{
    QStringList out;
    for (const Entry &e : log)
        out << e.text;
    return out;
}
