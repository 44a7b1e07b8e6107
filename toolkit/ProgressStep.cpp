/*
 * Opens, advances and closes the modal progress window kept in a ProgressState. The window is
 * created on the first step of a loop and destroyed once the step count reaches the maximum.
 * Events are processed at every step so it paints.
 */
#include "ProgressStep.h"
#include "TBast.h"

#include <QApplication>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

ProgressState::~ProgressState() { close(); }

void ProgressState::close()
{
    // The window is deleted here because openWindow turns delete-on-close off; the QPointers are
    // then cleared.
    if (window) {
        window->close();
        delete window.data();
    }
    window.clear();
    bar.clear();
}

namespace {
// A 300x50 tool window, centred on the screen, on top, application-modal, with a bar at
// (5, 5) as wide as the window less 16 and 15 high.
void openWindow(ProgressState &state, QWidget *owner, const QString &caption, int maximum)
{
    // Parented to the owner's top-level window when an owner is given; ProgressStep passes none.
    auto *w = new QWidget(owner ? owner->window() : nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    w->setObjectName(QStringLiteral("ProgressWindow"));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowTitle(caption);
    w->setWindowModality(Qt::ApplicationModal);
    w->setFixedSize(300, 50);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
    auto *bar = new QProgressBar(w);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setGeometry(5, 5, w->width() - 16, 15);
    bar->setTextVisible(false);
    bar->setRange(0, qMax(0, maximum));
    bar->setValue(0);
    w->show();
    // Painted at once, since the caller's loop may not return to the event loop before its next
    // step.
    w->repaint();
    state.window = w;
    state.bar = bar;
}
}

void TBast::ProgressStep(int maximum, ProgressState &state, bool processing)
{
    if (!state.window) {
        openWindow(state, nullptr,
                   processing ? ProgressWindow::processingCaption() : ProgressWindow::readingCaption(), maximum);
        state.position = 0;
    }
    // Counting after opening makes the first call show 1: with maximum 3 the bar shows 1, 2, 3 and
    // the third call closes the window.
    ++state.position;
    // When the bar has gone, the window is closed and the state cleared.
    if (state.bar)
        state.bar->setValue(state.position);
    else
        state.close();
    QCoreApplication::processEvents();
    // ">=" so that a maximum the loop overshoots (or 0) cannot leave a modal window behind.
    if (state.position >= maximum)
        state.close();
}

void TBast::ProgressStepCaption(QWidget *owner, int maximum, ProgressState &state, const QString &caption)
{
    if (!state.window) {
        openWindow(state, owner, caption, maximum);
        state.count = 0;
    }
    // Unlike ProgressStep the value is set before counting: with maximum 3 the bar shows 0, 1, 2
    // and the third call closes the window.
    if (state.bar)
        state.bar->setValue(state.count);
    else
        state.close();
    ++state.count;
    QCoreApplication::processEvents();
    if (state.count >= maximum)
        state.close();
}
