/*
 * Answers an ISSN either from the Magazine reference table or by walking the web catalogue. start
 * asks the table first. For an unknown ISSN, an InternetCheck on the catalogue base must answer
 * Online before beginWalk runs. get fetches a page and hands it to pageAnswered, which reads the
 * result page as step 1 and record pages as step 2. pageAnswered stores each record through keep
 * until end or the single-hit path reports. running_ is cleared with every final signal.
 */
#include "WebMagazineLookup.h"

#include "BookPages.h"
#include "CatalogueRequests.h"
#include "Database.h"
#include "InternetCheck.h"
#include "MagazinePages.h"
#include "MagazineReference.h"
#include "PageFetcher.h"
#include "WebPage.h"

namespace {
// Record pages one walk may ask for: twenty hits, each perhaps shown once without labels.
constexpr int kPageLimit = 45;
}

WebMagazineLookup::WebMagazineLookup(const Database &db, const LookupSettings &settings, QObject *parent)
    : QObject(parent), db_(db), settings_(settings), fetcher_(new PageFetcher(this)),
      check_(new InternetCheck(fetcher_->network(), this))
{
    fetcher_->setTimeoutMs(settings.magazineTimeoutSeconds * 1000);
}

WebMagazineLookup::~WebMagazineLookup() = default;

void WebMagazineLookup::setSettings(const LookupSettings &settings)
{
    settings_ = settings;
    fetcher_->setTimeoutMs(settings.magazineTimeoutSeconds * 1000);
}

void WebMagazineLookup::setTimeoutMs(int ms) { fetcher_->setTimeoutMs(ms); }

void WebMagazineLookup::cancel()
{
    fetcher_->cancel();
    check_->cancel();
    // Drops the pending finished handler of an earlier start, so its check answer can no longer
    // begin a walk.
    check_->disconnect(this);
    running_ = false;
}

void WebMagazineLookup::start(const QString &issn)
{
    cancel();
    issn_ = issn;
    retries_ = 0;
    running_ = true;
    fetcher_->newSearch();
    bool known = false;
    try {
        known = MagazineReference(db_).exists(issn_);
    } catch (const DbError &e) {
        const QString message = e.message();
        QMetaObject::invokeMethod(this, [this, message] {
            running_ = false;
            emit failed(message);
        }, Qt::QueuedConnection);
        return;
    }
    if (known) {
        // Known already: no network traffic at all.
        const quint64 search = fetcher_->search();
        QMetaObject::invokeMethod(this, [this, search] {
            // When the fetcher's search number has changed meanwhile, nothing is reported.
            if (search != fetcher_->search()) return;
            running_ = false;
            emit progressed(300);
            emit chooseFromReference(issn_);
        }, Qt::QueuedConnection);
        return;
    }
    const quint64 search = fetcher_->search();
    connect(check_, &InternetCheck::finished, this, [this, search](int result) {
        // Disconnected first so the handler runs once and a later start's connect does not stack
        // on it.
        check_->disconnect(this);
        if (search != fetcher_->search()) return;
        if (result != InternetCheck::Online) {
            running_ = false;
            emit unreachable(result);
            return;
        }
        beginWalk();
    });
    check_->start(QUrl(settings_.catalogueBase), fetcher_->timeoutMs());
}

void WebMagazineLookup::beginWalk()
{
    // Counters and session are reset on every walk, the repeat for a title-less single hit
    // included; retries_ is reset only in start.
    pages_ = 0;
    stored_ = 0;
    storeFailures_ = 0;
    storeError_.clear();
    sessionId_.clear();
    setNumber_.clear();
    get(CatalogueRequests::search(settings_.catalogueBase, CatalogueRequests::Find::Issn, issn_), 1);
}

void WebMagazineLookup::get(const QUrl &url, int step)
{
    fetcher_->get(url, [this, step](const PageFetcher::Answer &a) {
        if (!a.ok) {
            running_ = false;
            emit failed(a.error);
            return;
        }
        pageAnswered(WebPage::read(a.bytes, a.url, a.charset), step);
    });
}

void WebMagazineLookup::pageAnswered(const WebPage &page, int step)
{
    emit progressed(100);
    const BookPages::SessionAndSet s = BookPages::sessionAndSet(page.html, settings_.catalogueBase);
    // Kept from whichever page carries them, so a record page without them still uses those of the
    // result page.
    if (!s.sessionId.isEmpty()) sessionId_ = s.sessionId;
    if (!s.setNumber.isEmpty()) setNumber_ = s.setNumber;
    const QUrl labelled = page.linkNamed(QStringLiteral("字段名格式"));

    if (step == 1) {
        if (BookPages::isNoHit(page.text)) {
            running_ = false;
            emit noHit();
            return;
        }
        // The result page: on to the first record in the labelled display.
        QUrl next = labelled;
        // Without a link to the labelled display, the first full record is asked for from the
        // session and set number, and both must be known.
        if (next.isEmpty() && !sessionId_.isEmpty() && !setNumber_.isEmpty())
            next = CatalogueRequests::fullRecord(settings_.catalogueBase, sessionId_, setNumber_, 1,
                                                 QStringLiteral("001"));
        if (next.isEmpty()) {
            running_ = false;
            emit failed(QStringLiteral("检索结果页面无法识别，未读到期刊记录。"));
            return;
        }
        get(next, 2);
        return;
    }

    ++pages_;
    const QString text = page.text.trimmed();
    const MagazinePages::Position at = MagazinePages::position(text);
    if (at.total == 1) {
        const MagazineLookupRecord r = MagazinePages::record(text);
        if (r.title.isEmpty()) {
            // A single hit without a title: asked once more, then given up as no hit.
            if (retries_ < 1) {
                ++retries_;
                beginWalk();
                return;
            }
            running_ = false;
            emit noHit();
            return;
        }
        keep(r);
        running_ = false;
        if (storeFailures_ > 0) emit storeFailed(storeFailures_, storeError_);
        emit recordRead(r);
        return;
    }
    if (!MagazinePages::isLabelled(text)) {
        // A record page without labels is asked for again through the labelled link, which counts
        // against kPageLimit; without the link or at the limit the walk ends with what was stored.
        if (!labelled.isEmpty() && pages_ < kPageLimit) {
            get(labelled, 2);
            return;
        }
        end();
        return;
    }
    keep(MagazinePages::record(text));
    // Example: with total 3 the walk stops after keeping the record at current 3; it also stops
    // once 45 record pages were asked for.
    if (at.current >= at.total || pages_ >= kPageLimit) {
        end();
        return;
    }
    const QUrl next = page.linkNamed(QStringLiteral("下一条记录 >"));
    if (next.isEmpty()) {
        end();
        return;
    }
    get(next, 2);
}

void WebMagazineLookup::keep(const MagazineLookupRecord &record)
{
    // Only Added and Failed are counted; any other result leaves the counters as they are, and
    // only the first failure's message is kept.
    const MagazineReference::StoreResult r = MagazineReference(db_).store(record);
    if (r.stored == MagazineReference::Stored::Added) {
        ++stored_;
    } else if (r.stored == MagazineReference::Stored::Failed) {
        ++storeFailures_;
        if (storeError_.isEmpty()) storeError_ = r.error;
    }
}

void WebMagazineLookup::end()
{
    running_ = false;
    if (storeFailures_ > 0) emit storeFailed(storeFailures_, storeError_);
    bool known = false;
    try {
        // The table decides: rows for the ISSN open the chooser, none gives noHit. A database
        // error here counts as unknown and so gives noHit.
        known = MagazineReference(db_).exists(issn_);
    } catch (const DbError &) {
    }
    if (known)
        emit chooseFromReference(issn_);
    else
        emit noHit();
}
