#pragma once
#include <QPointer>
#include <QString>

class QProgressBar;
class QWidget;

// State of the busy window of a long loop, kept by the caller between steps. Start from a
// default-constructed state; TBast::ProgressStep / TBast::ProgressStepCaption advance it.
//
//   ProgressState busy;
//   for (...) { work(); TBast::ProgressStep(total, busy, true); }
//
// The window is a small always-on-top tool window that is application-modal while shown: the
// interface keeps painting (events are processed at each step) but the user cannot start other
// work. It closes itself when the maximum is reached; destroying the state closes it too (a
// loop left by an exception).
struct ProgressState {
    ProgressState() = default;
    ~ProgressState();
    ProgressState(const ProgressState &) = delete;
    ProgressState &operator=(const ProgressState &) = delete;

    int position = 0;               // ProgressStep: steps done
    int count = 0;                  // ProgressStepCaption: steps done
    QPointer<QWidget> window;       // empty when no window is shown
    QPointer<QProgressBar> bar;

    bool isShown() const { return !window.isNull(); }
    void close();                   // closes and frees the window
};

namespace ProgressWindow {
// Caption of the window by kind of work.
inline QString processingCaption() { return QStringLiteral("正在处理数据，请稍候......"); }
inline QString readingCaption() { return QStringLiteral("正在读取数据，请稍候......"); }
}
