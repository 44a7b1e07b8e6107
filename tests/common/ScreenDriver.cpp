/*
 * Helpers that drive widgets from tests through events and the running event loop, the way a user
 * or an input method would.
 */
#include "ScreenDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTimer>

namespace ScreenDriver {

QObject *findNamed(QObject *w, const QString &name, const QMetaObject &type)
{
    // findChildren searches recursively; the first match whose type inherits the requested one
    // wins.
    for (QObject *o : w->findChildren<QObject *>(name))
        if (o->metaObject()->inherits(&type))
            return o;
    qWarning("missing child %s (%s)", qPrintable(name), type.className());
    return nullptr;
}

void typeText(QWidget *edit, const QString &text)
{
    edit->setFocus();
    // A commit string inserts the text at the cursor as if an input method had composed it.
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(edit, &e);
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // Selecting first makes the commit replace the old text.
    edit->selectAll();
    typeText(edit, text);
}

void onNextModal(std::function<void(QWidget *)> action)
{
    // The parentless timer polls every 10 ms until a modal is active, then deletes itself; it only
    // fires while an event loop runs, such as the modal's own.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

void closeNextModal(QString *caption, QString *className)
{
    onNextModal([caption, className](QWidget *w) {
        if (caption) *caption = w->windowTitle();
        if (className) *className = QString::fromLatin1(w->metaObject()->className());
        w->close();
    });
}

void grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUILLORY_GRAB_DIR");
    if (dir.isEmpty()) return;
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace ScreenDriver
