/*
 * Import windows keep a stop request in stopAsked_: while running_ is set, reject() and
 * closeEvent() only set it, and stepAndAskToStop(), called between steps, hands events on and
 * consumes it with a question.
 */
#include "ImportDialog.h"

#include "CurrentClock.h"
#include "MessageSink.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

QString ImportDialog::elapsedText(qint64 seconds)
{
    // Hours do not wrap at 24: 90061 seconds gives 25时01分01秒.
    return QStringLiteral("%1时%2分%3秒")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ImportDialog::countText(qsizetype n) { return QString::number(n) + QStringLiteral("条"); }

CurrentClock &ImportDialog::screenClock()
{
    static CurrentClock c;
    return c;
}

CurrentMessageSink &ImportDialog::screenSink()
{
    static CurrentMessageSink s;
    return s;
}

QLabel *ImportDialog::counterValue(QWidget *parent, const char *name, const QString &initial)
{
    auto *v = new QLabel(initial, parent);
    v->setObjectName(QString::fromLatin1(name));
    // At least as wide as an elapsed time plus a margin, so the label does not widen as the clock
    // counts.
    v->setMinimumWidth(QFontMetrics(v->font()).horizontalAdvance(QStringLiteral("00时00分00秒")) + 8);
    v->setStyleSheet(QStringLiteral("QLabel { color: #00007f; }"));
    return v;
}

void ImportDialog::setRunning(bool running)
{
    running_ = running;
    stopAsked_ = false;
}

bool ImportDialog::stepAndAskToStop(const QString &question)
{
    QCoreApplication::processEvents();
    if (!stopAsked_) return false;
    // Cleared before asking, so after Cancel the run goes on until closing is asked again.
    stopAsked_ = false;
    return screenSink().ask(question, AskKind::OkCancel);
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
