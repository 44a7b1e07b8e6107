#pragma once
#include "LookupRecord.h"
#include "WebPage.h"

#include <QList>
#include <QString>

// Reading the web catalogue's book pages: what kind of page came back, the session and result
// set it names, the hits of a hit list and the values of a full record. The marker texts are
// the catalogue's contract and are matched exactly.
namespace BookPages {

enum class Kind { NoHit, HitList, FullRecord };
Kind kindOf(const WebPage &page);
// True when the text holds one of the catalogue's no-hit texts.
bool isNoHit(const QString &text);

struct SessionAndSet {
    QString sessionId;   // empty when the page names none
    QString setNumber;   // empty when the page names none
};
// catalogueBase tells the host the session id follows (host + ":80/F/" in the page's links).
SessionAndSet sessionAndSet(const QString &html, const QString &catalogueBase);

struct Hit {
    int position = 0;    // 1 to 10, its place on the page
    QString title;
    QString isbn;
    QString author;
    QString publisher;
    QString year;
};
// The hits of a hit list page (at most ten), those without a title left out.
QList<Hit> hits(const WebPage &page);

// A full record page whose result set has a second hit, so the hit list should be shown.
bool namesSecondHit(const WebPage &page);

struct FullRecord {
    bool taken = false;      // false: the record is a periodical or a recording (ISSN:, ISRC:)
    BookLookupRecord record;
};
FullRecord fullRecord(const WebPage &page, bool foreign);
// The same from the two texts the record is read from: block (from "FMT:" to "DOC-NUMBER:")
// and text (the labelled record).
FullRecord fullRecord(const QString &block, const QString &text, bool foreign);

// The cover site's answer: the address of the cover picture, empty when the site found none.
QString coverAddress(const WebPage &page, const QString &coverImageBase);

} // namespace BookPages
