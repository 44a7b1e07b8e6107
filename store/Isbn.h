#pragma once
#include <QString>

// An ISBN written with hyphens as 13 digits with the check digit recomputed
// (7-111-07663-3 -> 9787111076636); anything else trimmed and otherwise unchanged.
QString ToIsbn13(const QString &isbn);
