#pragma once
#include <QStringList>

// quillory-bench marc-import [--records N] [--engine sqlite|postgres|both] [--data DIR]
// Generates N CNMARC book records in GBK, then prints:
//   parse records_per_s=X yaz_records_per_s=Y ratio=X/Y
//   import engine=E records_per_s=Z (parse and import together, into a fresh database)
int runMarcBench(const QStringList &args);
