/*
 * Drives one web book lookup as a chain of asynchronous steps on a PageFetcher: a reachability
 * check of the catalogue, the search page, possibly a hit list that waits for choose(), the full
 * record, and finally the cover picture. Alongside, a cover search on the cover site runs under
 * the tag "cover" and leaves only coverAddress_ behind. finishWith() fetches the picture at the
 * end when an address is known. Each callback first checks that its search number is still
 * current, so cancel() or a new start() silences every step still in flight. Apart from cancel(),
 * each ending path here clears running_ and emits recordRead, noHit, notABook, failed or
 * unreachable.
 */
#include "WebBookLookup.h"

#include "InternetCheck.h"
#include "Isbn.h"
#include "PageFetcher.h"

namespace {
// The cover search page and the cover picture share this tag, so abort(kCover) stops whichever of
// them is running.
const QString kCover = QStringLiteral("cover");
}

WebBookLookup::WebBookLookup(const LookupSettings &settings, QObject *parent)
    : QObject(parent), settings_(settings), fetcher_(new PageFetcher(this)),
      check_(new InternetCheck(fetcher_->network(), this)), coverCheck_(new InternetCheck(fetcher_->network(), this))
{
    // Seconds to milliseconds: the default 30 gives 30000.
    fetcher_->setTimeoutMs(settings.bookTimeoutSeconds * 1000);
}

WebBookLookup::~WebBookLookup() = default;

void WebBookLookup::setSettings(const LookupSettings &settings)
{
    settings_ = settings;
    fetcher_->setTimeoutMs(settings.bookTimeoutSeconds * 1000);
}

void WebBookLookup::setTimeoutMs(int ms) { fetcher_->setTimeoutMs(ms); }

quint64 WebBookLookup::search() const { return fetcher_->search(); }

void WebBookLookup::cancel()
{
    // The fetcher's new search drops every late answer. The checks are cancelled and disconnected
    // so a late finished signal cannot run a lambda of the old search.
    fetcher_->cancel();
    check_->cancel();
    coverCheck_->cancel();
    check_->disconnect(this);
    coverCheck_->disconnect(this);
    running_ = false;
}

void WebBookLookup::start(CatalogueRequests::Find find, const QString &text, bool foreign)
{
    cancel();
    const quint64 search = fetcher_->newSearch();
    running_ = true;
    foreign_ = foreign;
    chosen_ = false;
    jumpedBack_ = false;
    // Cleared so that choose() uses only the session and set read from this search's pages.
    sessionId_.clear();
    setNumber_.clear();
    const QUrl searchUrl = CatalogueRequests::search(settings_.catalogueBase, find, text,
                                                     foreign ? CatalogueRequests::Base::Foreign
                                                             : CatalogueRequests::Base::Chinese);
    connect(check_, &InternetCheck::finished, this, [this, search, searchUrl](int result) {
        // Disconnected at once, because each search connects a new lambda to the same check
        // object.
        check_->disconnect(this);
        if (search != fetcher_->search()) return;
        if (result != InternetCheck::Online) {
            running_ = false;
            // No record will follow, so the cover search is stopped as well.
            fetcher_->abort(kCover);
            emit unreachable(result);
            return;
        }
        fetcher_->get(searchUrl, [this](const PageFetcher::Answer &a) {
            if (!a.ok) {
                running_ = false;
                emit failed(a.error);
                return;
            }
            catalogueAnswered(a.bytes, a.url, a.charset);
        });
    });
    // The catalogue check and the cover search start in parallel; the search page is requested
    // only once the check reports Online.
    check_->start(QUrl(settings_.catalogueBase), fetcher_->timeoutMs());
    startCover(text);
}

void WebBookLookup::startCover(const QString &text)
{
    // Any earlier cover search, page or check, is stopped and its address forgotten before the new
    // one starts.
    fetcher_->abort(kCover);
    coverCheck_->cancel();
    coverCheck_->disconnect(this);
    coverAddress_.clear();
    coverSettled_ = false;
    const quint64 search = fetcher_->search();
    const QUrl url = CatalogueRequests::coverSearch(settings_.coverSearchPage, text);
    connect(coverCheck_, &InternetCheck::finished, this, [this, search, url](int result) {
        coverCheck_->disconnect(this);
        if (search != fetcher_->search()) return;
        // The cover site not answering costs the picture, nothing else.
        if (result != InternetCheck::Online) {
            coverSettled_ = true;
            return;
        }
        fetcher_->get(url, [this](const PageFetcher::Answer &a) {
            coverSettled_ = true;
            if (!a.ok) return;
            const WebPage page = WebPage::read(a.bytes, a.url, a.charset);
            // Only the address is kept; finishWith fetches the picture from it.
            coverAddress_ = BookPages::coverAddress(page, settings_.coverImageBase);
        }, PageFetcher::PageLimit, kCover);
    });
    coverCheck_->start(QUrl(settings_.coverSearchPage), fetcher_->timeoutMs());
}

void WebBookLookup::choose(const BookPages::Hit &hit)
{
    // Ignored when no lookup is running.
    if (!running_) return;
    chosen_ = true;
    // The cover of the chosen hit: by its ISBN, or by its title when the ISBN is too short.
    if (hit.isbn.size() < 10) {
        QString title = hit.title;
        const qsizetype mark = title.indexOf(QStringLiteral("[专著]"));
        if (mark >= 0) title = title.left(mark);
        startCover(title.trimmed());
    } else {
        startCover(ToIsbn13(hit.isbn));
    }
    // The full record is addressed by the hit list's session and set number plus the hit's
    // position.
    const QUrl url = CatalogueRequests::fullRecord(settings_.catalogueBase, sessionId_, setNumber_, hit.position);
    fetcher_->get(url, [this](const PageFetcher::Answer &a) {
        if (!a.ok) {
            running_ = false;
            emit failed(a.error);
            return;
        }
        catalogueAnswered(a.bytes, a.url, a.charset);
    });
}

void WebBookLookup::catalogueAnswered(const QByteArray &bytes, const QUrl &url, const QByteArray &charset)
{
    const WebPage page = WebPage::read(bytes, url, charset);
    emit progressed(100);
    switch (BookPages::kindOf(page)) {
    case BookPages::Kind::NoHit:
        running_ = false;
        fetcher_->abort(kCover);
        emit noHit();
        return;
    case BookPages::Kind::HitList: {
        // The session and set are kept for choose(); running_ stays true while the librarian picks
        // a hit.
        const BookPages::SessionAndSet s = BookPages::sessionAndSet(page.html, settings_.catalogueBase);
        sessionId_ = s.sessionId;
        setNumber_ = s.setNumber;
        const QList<BookPages::Hit> found = BookPages::hits(page);
        if (found.isEmpty()) {
            running_ = false;
            fetcher_->abort(kCover);
            emit failed(QStringLiteral("检索结果页面无法识别，未读到任何书目。"));
            return;
        }
        emit hitList(found);
        return;
    }
    case BookPages::Kind::FullRecord:
        break;
    }
    const BookPages::SessionAndSet s = BookPages::sessionAndSet(page.html, settings_.catalogueBase);
    // Only non-empty values replace those already held from the hit list.
    if (!s.sessionId.isEmpty()) sessionId_ = s.sessionId;
    if (!s.setNumber.isEmpty()) setNumber_ = s.setNumber;
    // A full record reached straight from the search that names a second hit sends the lookup back
    // to the hit list. jumpedBack_ allows this once per search, so a back page that leads to a
    // full record again cannot loop.
    if (BookPages::namesSecondHit(page) && !s.setNumber.isEmpty() && !chosen_ && !jumpedBack_) {
        jumpedBack_ = true;
        fetcher_->get(CatalogueRequests::backToHitList(settings_.catalogueBase, sessionId_),
                      [this](const PageFetcher::Answer &a) {
                          if (!a.ok) {
                              running_ = false;
                              emit failed(a.error);
                              return;
                          }
                          catalogueAnswered(a.bytes, a.url, a.charset);
                      });
        return;
    }
    // Reset so that a later full record is treated as reached directly again.
    chosen_ = false;
    const BookPages::FullRecord full = BookPages::fullRecord(page, foreign_);
    if (!full.taken) {
        running_ = false;
        fetcher_->abort(kCover);
        // A page that was not taken but shows an ISSN or ISRC is treated as other material rather
        // than an unreadable page.
        if (page.text.contains(QLatin1String("ISSN:")) || page.text.contains(QLatin1String("ISRC:")))
            emit notABook();
        else
            emit failed(QStringLiteral("检索结果页面无法识别，未读到书目信息。"));
        return;
    }
    emit progressed(100);
    finishWith(full.record);
}

void WebBookLookup::finishWith(const BookLookupRecord &record)
{
    // A cover search still running now is stopped: the record goes without a picture.
    fetcher_->abort(kCover);
    // The cover check is stopped too, so a late result cannot start a new cover search.
    coverCheck_->cancel();
    coverCheck_->disconnect(this);
    // With no cover address the record is emitted at once with a null image.
    if (coverAddress_.isEmpty()) {
        running_ = false;
        emit recordRead(record, QImage());
        return;
    }
    // The picture is fetched under kCover with the 8 MiB ImageLimit; running_ stays true until it
    // ends, and the record is captured into the lambda.
    fetcher_->get(QUrl(coverAddress_), [this, record](const PageFetcher::Answer &a) {
        running_ = false;
        // A picture that cannot be fetched or read: no picture, no message.
        emit recordRead(record, a.ok ? QImage::fromData(a.bytes) : QImage());
    }, PageFetcher::ImageLimit, kCover);
}
