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

MessageSink &MessageSink::current() { return installed ? *installed : boxSink; }
void MessageSink::setCurrent(MessageSink *sink) { installed = sink; }

void BoxMessageSink::notify(const QString &text, const QString &kind)
{
    // Kinds are compared exactly: "Error" is not "error" and gets the information icon.
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == QLatin1String("warn"))
        icon = QMessageBox::Warning;
    else if (kind == QLatin1String("error"))
        icon = QMessageBox::Critical;

    QMessageBox box(icon, QStringLiteral("系统提示"), text, QMessageBox::NoButton, boxParent());
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool BoxMessageSink::ask(const QString &text, const QString &kind)
{
    QString yesText, noText;
    if (kind == QLatin1String("ok")) {
        yesText = QStringLiteral("确定");
        noText = QStringLiteral("取消");
    } else if (kind == QLatin1String("yes")) {
        yesText = QStringLiteral("是");
        noText = QStringLiteral("否");
    } else {
        return false;   // an unknown kind shows nothing
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("系统提示"), text, QMessageBox::NoButton, boxParent());
    QPushButton *yes = box.addButton(yesText, QMessageBox::YesRole);
    QPushButton *no = box.addButton(noText, QMessageBox::NoRole);
    box.setDefaultButton(yes);
    // Esc and closing the box count as the negative answer.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void ScriptedMessageSink::notify(const QString &text, const QString &kind)
{
    log.append({text, kind, false});
}

bool ScriptedMessageSink::ask(const QString &text, const QString &kind)
{
    log.append({text, kind, true});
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
