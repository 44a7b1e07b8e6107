#include "Desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {
RealDesktop realDesktop;
Desktop *installed = nullptr;
}

Desktop &Desktop::current() { return installed ? *installed : realDesktop; }
void Desktop::setCurrent(Desktop *desktop) { installed = desktop; }

QString RealDesktop::openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString RealDesktop::saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    // The callers ask their own replace question (with the extension they append), so the
    // dialog must not ask a second time.
    return QFileDialog::getSaveFileName(parent, caption, path, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString RealDesktop::chooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

bool RealDesktop::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

void RealDesktop::restartProgram()
{
    // The caller has closed the database; the new instance starts with the same arguments.
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
    quitProgram();
}

void RealDesktop::quitProgram()
{
    // Inside the event loop (or a modal dialog's) exit() ends every loop. Before the main loop
    // has started (set-up wizard at start) the exit is queued so that exec() returns at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    else
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}
