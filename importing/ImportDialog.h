#pragma once
#include <QDialog>

class CurrentClock;
class CurrentMessageSink;
class QCloseEvent;
class QLabel;

// An import window whose long run (reading a file, writing rows) goes on in the window's own
// thread, handing events on between steps. While it runs, closing the window (the close box,
// Esc or 退出) only asks the run to stop; the run puts the question at its next step.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Elapsed time as the counters show it: 00时01分05秒.
    static QString elapsedText(qint64 seconds);
    // A count of rows: 12条.
    static QString countText(qsizetype n);
    // A counter's value label, wide enough for an elapsed time, named for the tests.
    static QLabel *counterValue(QWidget *parent, const char *name, const QString &initial);

protected:
    // A run starts or ends; any earlier wish to stop is forgotten.
    void setRunning(bool running);
    bool running() const { return running_; }
    // Between two steps of a run: hands pending events on, and when closing was asked for
    // meanwhile, asks question (OK/Cancel) and says whether the user chose to stop.
    bool stepAndAskToStop(const QString &question);

    // The clock and the message sink the screen's rules work with: whatever is current.
    static CurrentClock &screenClock();
    static CurrentMessageSink &screenSink();

    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool running_ = false;
    bool stopAsked_ = false;
};
