#pragma once
#include "BookPages.h"
#include "CatalogueRequests.h"
#include "LookupSettings.h"

#include <QImage>
#include <QObject>

class InternetCheck;
class PageFetcher;

// The book lookup in the web catalogue with the cover search beside it. It asks, reads the
// pages and reports; the editor's controller shows what it reports. Starting a search cancels
// the one running: nothing of the earlier search is reported after that.
class WebBookLookup : public QObject {
    Q_OBJECT
public:
    explicit WebBookLookup(const LookupSettings &settings, QObject *parent = nullptr);
    ~WebBookLookup() override;

    void setSettings(const LookupSettings &settings);
    // Time allowed for each answer; the default is the settings' book time-out.
    void setTimeoutMs(int ms);

    void start(CatalogueRequests::Find find, const QString &text, bool foreign);
    // The librarian picked a hit of the list: its full record (and its cover) is read.
    void choose(const BookPages::Hit &hit);
    void cancel();
    bool running() const { return running_; }
    quint64 search() const;

signals:
    // CheckInternet's answer for the catalogue when it was not 0: 1 unreachable, 2 offline.
    void unreachable(int checkResult);
    void noHit();
    void hitList(const QList<BookPages::Hit> &hits);
    // A book record was read; cover is null when no cover was found or it could not be read.
    void recordRead(const BookLookupRecord &record, const QImage &cover);
    // The record found is a periodical or a recording: nothing is taken over.
    void notABook();
    // A page could not be fetched or was not a catalogue page.
    void failed(const QString &message);
    void progressed(int parts);

private:
    void catalogueAnswered(const QByteArray &bytes, const QUrl &url, const QByteArray &charset);
    void startCover(const QString &text);
    void finishWith(const BookLookupRecord &record);

    LookupSettings settings_;
    PageFetcher *fetcher_;
    InternetCheck *check_;
    InternetCheck *coverCheck_;
    bool running_ = false;
    bool foreign_ = false;
    bool chosen_ = false;        // the librarian picked a hit: no jump back to the list
    bool jumpedBack_ = false;
    QString sessionId_, setNumber_;
    QString coverAddress_;
    bool coverSettled_ = false;  // the cover search answered (with or without a cover)
};
