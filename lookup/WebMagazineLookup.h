#pragma once
#include "LookupRecord.h"
#include "LookupSettings.h"

#include <QObject>
#include <QUrl>

class Database;
class InternetCheck;
class PageFetcher;
class WebPage;

// The periodical lookup by ISSN. An ISSN the reference table Magazine already knows is answered
// from there. Otherwise the catalogue is searched, its labelled display is read hit by hit (at
// most 20) and every record read is stored in Magazine. Starting a search cancels the one
// running: nothing of the earlier search is reported after that.
class WebMagazineLookup : public QObject {
    Q_OBJECT
public:
    WebMagazineLookup(const Database &db, const LookupSettings &settings, QObject *parent = nullptr);
    ~WebMagazineLookup() override;

    void setSettings(const LookupSettings &settings);
    void setTimeoutMs(int ms);

    void start(const QString &issn);
    void cancel();
    bool running() const { return running_; }

signals:
    void unreachable(int checkResult);
    void noHit();
    // One hit was read: it fills the editor (it is stored in Magazine as well).
    void recordRead(const MagazineLookupRecord &record);
    // Several hits were stored, or the ISSN was known already: the reference chooser opens on
    // the rows of this ISSN.
    void chooseFromReference(const QString &issn);
    // Some records read could not be stored in Magazine (count, the database's message).
    void storeFailed(int count, const QString &message);
    void failed(const QString &message);
    void progressed(int parts);

private:
    void beginWalk();
    void get(const QUrl &url, int step);
    void pageAnswered(const WebPage &page, int step);
    void keep(const MagazineLookupRecord &record);
    void end();

    const Database &db_;
    LookupSettings settings_;
    PageFetcher *fetcher_;
    InternetCheck *check_;
    bool running_ = false;
    QString issn_;
    int retries_ = 0;        // searches started again for a single hit without a title
    int pages_ = 0;          // record pages asked for in this walk
    int stored_ = 0;
    int storeFailures_ = 0;
    QString storeError_;
    QString sessionId_, setNumber_;
};
