#include "TfrmMain.h"

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent) {}
