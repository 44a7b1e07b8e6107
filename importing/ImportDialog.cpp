#include "ImportDialog.h"

#include "MessageSink.h"

#include <QCloseEvent>
#include <QCoreApplication>

void ImportDialog::setRunning(bool running)
{
    running_ = running;
    stopAsked_ = false;
}

bool ImportDialog::stepAndAskToStop(const QString &question)
{
    QCoreApplication::processEvents();
    if (!stopAsked_) return false;
    stopAsked_ = false;
    CurrentMessageSink sink;
    return sink.ask(question, AskKind::OkCancel);
}

void ImportDialog::reject()
{
    if (running_) {
        stopAsked_ = true;
        return;
    }
    QDialog::reject();
}

void ImportDialog::closeEvent(QCloseEvent *event)
{
    if (running_) {
        stopAsked_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
