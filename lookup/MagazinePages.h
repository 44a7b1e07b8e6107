#pragma once
#include "LookupRecord.h"

#include <QString>

// Reading the web catalogue's periodical record pages (the labelled display): the record
// counter and the values of one record. The labels are the catalogue's contract.
namespace MagazinePages {

// The labelled display has been shown (the record text carries its labels).
bool isLabelled(const QString &text);

// Hit total and current hit of a record page, the total held between 1 and 20.
struct Position {
    int total = 1;
    int current = 1;
};
Position position(const QString &text);

// One record read from the labelled text. The text is consumed from the front: each label is
// looked for only after the point the previous one reached. Apostrophes in the title and the
// editors become ’; a record without "CNY" has price "0".
MagazineLookupRecord record(const QString &text);

} // namespace MagazinePages
