#pragma once
#include <QStringList>

// quillory-bench stats [--engine sqlite|postgres] [--copies N] [--data DIR] [--repeat R]
// Times today's figures, the money statistics over a year, the collection analysis by each
// attribute, the reader analysis, the class and batch statistics and the rankings, each against
// the bare GROUP BY it needs, one line per action:
//   ACTION ratio=R ours_ms=X floor_ms=Y
int runStatsBench(const QStringList &args);
