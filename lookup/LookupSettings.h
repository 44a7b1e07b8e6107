#pragma once
#include <QString>

class TIniIo;

// Where the web lookups go and how long they wait, kept per workstation in set.ini, section
// [LOOKUP]: CATALOGUEBASE (the catalogue's address ending in "/F", no trailing slash),
// COVERSEARCH (the cover site's search page), COVERIMAGEBASE (where its pictures live),
// BOOKTIMEOUT and MAGAZINETIMEOUT (seconds). A key missing or unreadable takes its default.
struct LookupSettings {
    QString catalogueBase = QStringLiteral("http://opac.example.org/F");
    QString coverSearchPage = QStringLiteral("https://book.example.org/subject_search");
    QString coverImageBase = QStringLiteral("https://img.example.org/view/subject/l/public");
    int bookTimeoutSeconds = 30;
    int magazineTimeoutSeconds = 60;

    static LookupSettings load(const TIniIo &ini);
    void save(TIniIo &ini) const;
    // The settings of this workstation (defaults when set.ini cannot be read).
    static LookupSettings forWorkstation();
};
