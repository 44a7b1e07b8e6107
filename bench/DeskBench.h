#pragma once
#include <QStringList>

// quillory-bench desk [--engine sqlite|postgres] [--copies N] [--data DIR] [--repeat R]
//   [--prepare-floor-each-time]
// Times the book circulation desk's commands through their engines (Lending, Renewal,
// Returning; no widgets) and prints one line per command:
//   ACTION ratio=R ours_ms=X floor_ms=Y
int runDeskBench(const QStringList &args);
