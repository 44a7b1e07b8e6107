#include "BackupOnExit.h"
#include "Globals.h"

void BackupOnExit(const Globals &) {}
