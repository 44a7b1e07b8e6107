#pragma once
#include <QMainWindow>

// The main window: menu, tool bars, F1-F10, status bar, background, permissions.
// Reads G() for the operator and the shared objects. Closing it asks the exit question, runs
// BackupOnExit and ends the program through Desktop::current().quitProgram().
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
};
