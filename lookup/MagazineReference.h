#pragma once
#include "LookupRecord.h"

#include <QList>
#include <QString>

class Database;

// The reference table Magazine: every periodical record the web lookup reads is kept there, so a
// later search for the same ISSN is answered without the catalogue.
class MagazineReference {
public:
    explicit MagazineReference(const Database &db) : db_(db) {}

    // A row with this ISSN (as 标准ISSN or as ISSN) and, when title is not empty, this title.
    bool exists(const QString &issn, const QString &title = {}) const;

    enum class Stored { Added, AlreadyKnown, NoTitle, Failed };
    struct StoreResult {
        Stored stored = Stored::Failed;
        QString error;   // the database's message when the insert failed
    };
    // Keeps a record read from the catalogue unless the table already has its ISSN and title or
    // it has no title. A price that is not a number is stored as 0. A failing insert is
    // reported back, never thrown.
    StoreResult store(const MagazineLookupRecord &record) const;

    // The rows for this ISSN (as 标准ISSN or ISSN), oldest first, for the reference chooser.
    QList<MagazineLookupRecord> rows(const QString &issn) const;

private:
    const Database &db_;
};
