#pragma once
#include <QtGlobal>

class Database;
class QString;

// The share columns of the analyses: a part of the collection in percent of the whole, computed
// in floating point (the part of an integer division would be 0), 0 for an empty collection.
namespace CollectionShare {

inline double percent(qint64 part, qint64 whole)
{
    return whole > 0 ? 100.0 * double(part) / double(whole) : 0.0;
}

// The number of rows of a copies table (N of the share columns); 0 when it cannot be read.
qint64 total(const Database &db, const QString &table);

} // namespace CollectionShare
