#pragma once
#include <QStringList>

// quillory-bench browse [--engine sqlite|postgres] [--copies N] [--data DIR] [--repeat R] [--page-size P]
// Times what the book browser runs on the copies: opening, a class filter with its next and last
// page, and substring searches of a title, an author and an ISBN fragment. One line per action:
//   ACTION ratio=R ours_ms=X floor_ms=Y
int runBrowseBench(const QStringList &args);
