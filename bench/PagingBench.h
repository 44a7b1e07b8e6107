#pragma once
#include <QStringList>

// quillory-bench paging [--engine sqlite|postgres] [--copies N] [--data DIR] [--repeat R] [--page-size P]
// Times the page commands of the book loan list and prints one line per command:
//   ACTION ratio=R ours_ms=X floor_ms=Y
int runPagingBench(const QStringList &args);
