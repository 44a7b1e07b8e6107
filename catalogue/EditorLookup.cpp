/*
 * Runs the online bibliographic lookup of a book or periodical editor and feeds what it finds back
 * through the side's callbacks. start() takes the typed text or the record's own ISBN, ISSN or
 * title, shows the busy panel, and hands the text to a web or Z39.50/SRU lookup object. Each
 * lookup object is created on first use and connected once. Each answer handler first checks
 * searching_ (and, for Z39.50, running_), while search_ numbers the searches so that answers and
 * choosers queued for an earlier one are dropped. One timer both animates the panel and counts
 * ticks toward the time-out, which cancels every lookup and offers to start again.
 */
#include "EditorLookup.h"

#include "Database.h"
#include "Globals.h"
#include "MagazineReference.h"
#include "RecordHelpers.h"
#include "TfrmBooksISR.h"
#include "TfrmChoMagForSch.h"
#include "WebBookLookup.h"
#include "WebMagazineLookup.h"
#include "Z3950Lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shown in the busy panel: build picks the first text by books_, and each start function passes it
// to showBusy again.
const QString kBookBusy = QStringLiteral("正在检索图书信息，请稍后……");
const QString kMagazineBusy = QStringLiteral("正在检索期刊信息，请稍后……");
}

// QObject(editor) makes the editor the parent, so the lookup is deleted with it; the side not
// given stays empty, and books_ decides which side every later call reads.
EditorLookup::EditorLookup(QWidget *editor, BookSide side)
    : QObject(editor), editor_(editor), books_(true), bookSide_(std::move(side))
{
    build();
}

EditorLookup::EditorLookup(QWidget *editor, MagazineSide side)
    : QObject(editor), editor_(editor), books_(false), magazineSide_(std::move(side))
{
    build();
}

EditorLookup::~EditorLookup() = default;

void EditorLookup::build()
{
    settings_ = LookupSettings::forWorkstation();
    // The editor's widgets are found by object name and held as QPointer; any of them may be
    // absent, and every later use checks for null.
    isbninput = editor_->findChild<QLineEdit *>(QStringLiteral("isbninput"));
    FindButton = editor_->findChild<QPushButton *>(QStringLiteral("FindButton"));
    ISBN_Check = editor_->findChild<QRadioButton *>(QStringLiteral("ISBN_Check"));
    EngFlag = editor_->findChild<QRadioButton *>(QStringLiteral("EngFlag"));

    // The second source sits in the search group, just before the search button.
    LookupSource = new QComboBox(editor_);
    LookupSource->setObjectName(QStringLiteral("LookupSource"));
    LookupSource->addItem(QStringLiteral("网页书目"), int(Source::Web));
    LookupSource->addItem(QStringLiteral("Z39.50/SRU"), int(Source::Z3950));
    LookupSource->setToolTip(QStringLiteral("检索来源：网页书目检索，或已设置的 Z39.50/SRU 服务器"));
    // Click focus only, so Tab moves between the editor's fields without stopping on the source
    // choice.
    LookupSource->setFocusPolicy(Qt::ClickFocus);
    if (auto *group = editor_->findChild<QGroupBox *>(QStringLiteral("LookupGroup"))) {
        if (auto *h = qobject_cast<QHBoxLayout *>(group->layout())) {
            // Inserted at the search button's index, which pushes the button right; without the
            // button it goes last, and without the group or a horizontal layout the box stays an
            // unplaced child of the editor.
            const int at = FindButton ? h->indexOf(FindButton) : -1;
            LookupSource->setParent(group);
            h->insertWidget(at < 0 ? h->count() : at, LookupSource);
        }
    }

    // The busy panel, centred over the editor while a search runs.
    inforshow = new QFrame(editor_);
    inforshow->setObjectName(QStringLiteral("inforshow"));
    inforshow->setFrameShape(QFrame::StyledPanel);
    inforshow->setAutoFillBackground(true);
    inforshow->setStyleSheet(QStringLiteral("#inforshow { background: #fffbe6; border: 1px solid #b8a360; border-radius: 4px; }"));
    auto *v = new QVBoxLayout(inforshow);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);
    searchshow = new QLabel(books_ ? kBookBusy : kMagazineBusy, inforshow);
    searchshow->setObjectName(QStringLiteral("searchshow"));
    ProgressBar = new QProgressBar(inforshow);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar counts in 400 parts: showBusy starts it at 100, and answers add to it up to the cap
    // in addProgress.
    ProgressBar->setRange(0, 400);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(14);
    ProgressBar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #8a8a8a; border-radius: 2px; background: white; }"
                                              "QProgressBar::chunk { background: #2e9e3e; }"));
    v->addWidget(searchshow);
    v->addWidget(ProgressBar);
    inforshow->setFixedSize(320, 72);
    inforshow->hide();
    // Watching the editor's own events lets placePanel re-centre the panel on every resize and
    // show.
    editor_->installEventFilter(this);

    timer_ = new QTimer(this);
    // Book searches tick once a second and periodical searches ten times a second, so both limits
    // come from seconds: 30 periodical seconds give 300 ticks of 100 ms.
    tickMs_ = books_ ? 1000 : 100;
    timeoutTicks_ = books_ ? settings_.bookTimeoutSeconds : settings_.magazineTimeoutSeconds * 10;
    timer_->setInterval(tickMs_);
    connect(timer_, &QTimer::timeout, this, &EditorLookup::tick);
}

EditorLookup::Source EditorLookup::source() const { return Source(LookupSource->currentData().toInt()); }

void EditorLookup::setSettings(const LookupSettings &settings)
{
    settings_ = settings;
    if (webBooks_) webBooks_->setSettings(settings);
    if (webMagazines_) webMagazines_->setSettings(settings);
    // Converts seconds into ticks of the current interval, so a tick set by setTiming stays in
    // use: 20 s at 1000 ms give 20 ticks; the derived request time-out then goes to the lookups
    // already made.
    timeoutTicks_ = books_ ? settings_.bookTimeoutSeconds * 1000 / tickMs_ : settings_.magazineTimeoutSeconds * 1000 / tickMs_;
    if (webBooks_) webBooks_->setTimeoutMs(requestTimeoutMs());
    if (webMagazines_) webMagazines_->setTimeoutMs(requestTimeoutMs());
}

// For 30 ticks of 1000 ms this gives 32000 ms.
int EditorLookup::requestTimeoutMs() const
{
    // A little longer than the search's own time-out, so that a silent server ends in the
    // time-out question rather than in an error message.
    return tickMs_ * timeoutTicks_ + 2000;
}

// Changes the tick and the limit together and passes the request time-out to lookups already made;
// lookups made later read it when they are created.
void EditorLookup::setTiming(int tickMs, int timeoutTicks)
{
    tickMs_ = tickMs;
    timeoutTicks_ = timeoutTicks;
    timer_->setInterval(tickMs);
    const int ms = requestTimeoutMs();
    if (webBooks_) webBooks_->setTimeoutMs(ms);
    if (webMagazines_) webMagazines_->setTimeoutMs(ms);
}

// Numbers the hits from 1 in record order; z3950Books relies on this when it takes
// records.at(position - 1) for the chosen hit.
QList<BookPages::Hit> EditorLookup::hitsOf(const QList<BookLookupRecord> &records)
{
    QList<BookPages::Hit> hits;
    for (int i = 0; i < records.size(); ++i) {
        BookPages::Hit h;
        h.position = i + 1;
        h.title = records[i].title;
        h.isbn = records[i].isbn;
        h.author = records[i].writer;
        h.publisher = records[i].publisher;
        h.year = records[i].year;
        hits << h;
    }
    return hits;
}

bool EditorLookup::eventFilter(QObject *watched, QEvent *event)
{
    // Only a resize or show of the editor moves the panel; the event always goes on to the base
    // filter, which lets it through.
    if (watched == editor_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placePanel();
    return QObject::eventFilter(watched, event);
}

void EditorLookup::placePanel()
{
    // Integer centring: an 800 x 600 editor puts the 320 x 72 panel at (240, 264).
    inforshow->move((editor_->width() - inforshow->width()) / 2, (editor_->height() - inforshow->height()) / 2);
}

void EditorLookup::notify(const QString &text, MsgKind kind) { sink_.notify(text, kind); }

void EditorLookup::focusInput()
{
    if (!isbninput) return;
    isbninput->setFocus();
    isbninput->selectAll();
}

void EditorLookup::showBusy(const QString &text)
{
    searchshow->setText(text);
    searchshow->setMinimumWidth(156);
    ProgressBar->setRange(0, 400);
    ProgressBar->setValue(100);
    placePanel();
    inforshow->show();
    inforshow->raise();
    // searching_ is set last; from here on every answer handler treats the search as live.
    ticks_ = 0;
    timer_->start();
    searching_ = true;
}

void EditorLookup::endBusy()
{
    // Cleared first, so any handler reached after this returns at once.
    searching_ = false;
    ticks_ = 0;
    timer_->stop();
    inforshow->hide();
    if (FindButton) FindButton->setEnabled(true);
}

// Adds parts of the 400 and stops at full: from showBusy's 100, a noHit's 300 fills the bar.
void EditorLookup::addProgress(int parts) { ProgressBar->setValue(qMin(400, ProgressBar->value() + parts)); }

void EditorLookup::tick()
{
    // The busy label breathes between 156 and 182 pixels while the search runs.
    const int w = searchshow->minimumWidth() + 4;
    // Grows by 4 each tick: 156, 160 … 180, and 184 would exceed 182, so it falls back to 156.
    searchshow->setMinimumWidth(w > 182 ? 156 : w);
    // Below the limit a tick only animates; the tick after timeoutTicks_ times out, so 30 ticks of
    // a second end on the 31st.
    if (++ticks_ <= timeoutTicks_) return;
    // Read before endBusy clears it, so the question is asked only when a search was live; bumping
    // search_ and cancelling turn every late answer into a stale one.
    const bool wasSearching = searching_;
    ++search_;
    if (webBooks_) webBooks_->cancel();
    if (webMagazines_) webMagazines_->cancel();
    if (z3950_) z3950_->cancel();
    endBusy();
    // A yes starts a fresh search from whatever the input holds now.
    if (wasSearching && sink_.ask(QStringLiteral("检索超时，是否重新开始检索？"), AskKind::YesNo)) start();
}

void EditorLookup::unreachable(int result)
{
    endBusy();
    // Result 2 from a lookup means no network; any other result is shown as a busy server.
    notify(result == 2 ? QStringLiteral("网络连接失败！请检查当前网络是否正常！")
                       : QStringLiteral("数据检索服务器忙，暂时无法提供服务！"));
}

void EditorLookup::start()
{
    // A new search: whatever the earlier one still has in flight is dropped.
    ++search_;
    if (webBooks_) webBooks_->cancel();
    if (webMagazines_) webMagazines_->cancel();
    if (z3950_) z3950_->cancel();
    // endBusy also stops the timer and hides the panel; ticks_ is reset even when no search was
    // running.
    if (searching_) endBusy();
    ticks_ = 0;
    if (books_)
        startBooks();
    else
        startMagazines();
}

void EditorLookup::startBooks()
{
    // Without the ISBN/title radio button the search is by ISBN.
    const bool byIsbn = !ISBN_Check || ISBN_Check->isChecked();
    const QString typed = isbninput ? isbninput->text().trimmed() : QString();
    QString text;
    if (byIsbn) {
        const QString own = bookSide_.isbn ? bookSide_.isbn().trimmed() : QString();
        if (typed.isEmpty() && own.isEmpty()) {
            notify(QStringLiteral("请输入图书的标准ISBN号！"));
            focusInput();
            return;
        }
        // Typed text wins over the record's own value; the record's ISBN and any title pass
        // through EscapeQuotes, while a typed ISBN is used as it is.
        text = typed.isEmpty() ? RecordHelpers::EscapeQuotes(own) : typed;
    } else {
        const QString own = bookSide_.title ? bookSide_.title().trimmed() : QString();
        if (typed.isEmpty() && own.isEmpty()) {
            notify(QStringLiteral("请输入图书名称！"));
            focusInput();
            return;
        }
        text = RecordHelpers::EscapeQuotes(typed.isEmpty() ? own : typed);
    }
    lastText_ = text;
    // The source is fixed for this search, so the Z39.50 handlers drop answers that arrive after a
    // later search switched to the web.
    running_ = source();
    showBusy(kBookBusy);

    if (running_ == Source::Z3950) {
        // Created and connected on the first Z39.50 search; later searches reuse the same object
        // and connections.
        if (!z3950_) {
            z3950_ = new Z3950Lookup(this);
            connect(z3950_, &Z3950Lookup::booksFound, this, [this](const QList<BookLookupRecord> &records, const QString &) {
                if (!searching_ || running_ != Source::Z3950) return;
                z3950Books(records);
            });
            connect(z3950_, &Z3950Lookup::failed, this, [this](const QString &message) {
                if (!searching_ || running_ != Source::Z3950) return;
                endBusy();
                notify(message);
                focusInput();
            });
        }
        z3950_->startBooks(byIsbn ? Z3950Lookup::By::Isbn : Z3950Lookup::By::Title, text);
        return;
    }

    // Built with the settings of this moment; later settings reach it only through setSettings.
    if (!webBooks_) {
        webBooks_ = new WebBookLookup(settings_, this);
        webBooks_->setTimeoutMs(requestTimeoutMs());
        // The lookup drops every answer of an earlier search itself (start() cancels it first);
        // here an answer after the search ended (time-out, list closed) is dropped as well.
        connect(webBooks_, &WebBookLookup::unreachable, this, [this](int r) {
            if (searching_) unreachable(r);
        });
        connect(webBooks_, &WebBookLookup::progressed, this, [this](int n) { addProgress(n); });
        connect(webBooks_, &WebBookLookup::noHit, this, [this] {
            if (!searching_) return;
            addProgress(300);
            endBusy();
            notify(QStringLiteral("没有检索到相匹配的书籍信息!"));
            focusInput();
        });
        connect(webBooks_, &WebBookLookup::hitList, this, [this](const QList<BookPages::Hit> &hits) {
            if (!searching_) return;
            // The time-out pauses while the hit list is open; the chooser opens from the event
            // loop after this handler returns, and the search number taken here tells bookHitList
            // whether it is still the same search.
            timer_->stop();
            const quint64 s = search_;
            QMetaObject::invokeMethod(this, [this, hits, s] { bookHitList(hits, s); }, Qt::QueuedConnection);
        });
        connect(webBooks_, &WebBookLookup::recordRead, this, [this](const BookLookupRecord &r, const QImage &cover) {
            if (!searching_) return;
            // The record and its cover go to the editor before the panel closes.
            if (bookSide_.apply) bookSide_.apply(r, cover);
            addProgress(100);
            endBusy();
            focusInput();
        });
        connect(webBooks_, &WebBookLookup::notABook, this, [this] {
            if (!searching_) return;
            endBusy();
            notify(QStringLiteral("检索到的记录是期刊或音像资料，不能录入为图书。"));
            focusInput();
        });
        connect(webBooks_, &WebBookLookup::failed, this, [this](const QString &message) {
            if (!searching_) return;
            endBusy();
            notify(message);
            focusInput();
        });
    }
    webBooks_->start(byIsbn ? CatalogueRequests::Find::Isbn : CatalogueRequests::Find::Title, text,
                     EngFlag && EngFlag->isChecked());
}

void EditorLookup::bookHitList(const QList<BookPages::Hit> &hits, quint64 search)
{
    // Dropped when the queued call belongs to an earlier search or the search has already ended.
    if (search != search_ || !searching_) return;
    const std::optional<BookPages::Hit> hit = TfrmBooksISR::choose(editor_, hits, sink_);
    if (search != search_ || !searching_) return;   // a new search began while the list was open
    if (!hit) {
        // Closed without a choice: the search ends, the record stays as it was.
        webBooks_->cancel();
        endBusy();
        focusInput();
        return;
    }
    // A choice restarts the time-out from zero while the chosen record is read; its answer arrives
    // as recordRead.
    ticks_ = 0;
    timer_->start();
    webBooks_->choose(*hit);
}

void EditorLookup::z3950Books(const QList<BookLookupRecord> &records)
{
    // Z39.50 records arrive complete: none ends with a message, one is applied at once without a
    // cover, and more than one go through the book chooser.
    if (records.isEmpty()) {
        endBusy();
        notify(QStringLiteral("没有检索到相匹配的书籍信息!"));
        focusInput();
        return;
    }
    if (records.size() == 1) {
        if (bookSide_.apply) bookSide_.apply(records.first(), QImage());
        endBusy();
        focusInput();
        return;
    }
    timer_->stop();
    const quint64 s = search_;
    // The records are captured by value; the chooser gets them as hits numbered from 1, and the
    // chosen position picks the record back out.
    QMetaObject::invokeMethod(this, [this, records, s] {
        if (s != search_ || !searching_) return;
        const std::optional<BookPages::Hit> hit = TfrmBooksISR::choose(editor_, hitsOf(records), sink_);
        if (s != search_ || !searching_) return;
        // The panel stays up behind the chooser and closes only after it; closing without a choice
        // leaves the record as it was.
        endBusy();
        if (hit && bookSide_.apply) bookSide_.apply(records.at(hit->position - 1), QImage());
        focusInput();
    }, Qt::QueuedConnection);
}

void EditorLookup::startMagazines()
{
    const QString typed = isbninput ? isbninput->text().trimmed() : QString();
    // Periodicals are searched by ISSN only, and that text is not escaped.
    const QString own = magazineSide_.issn ? magazineSide_.issn().trimmed() : QString();
    if (typed.isEmpty() && own.isEmpty()) {
        notify(QStringLiteral("请输入期刊的标准ISSN号！"));
        focusInput();
        return;
    }
    const QString text = typed.isEmpty() ? own : typed;
    lastText_ = text;
    running_ = source();
    showBusy(kMagazineBusy);

    if (running_ == Source::Z3950) {
        if (!z3950_) {
            z3950_ = new Z3950Lookup(this);
            connect(z3950_, &Z3950Lookup::magazinesFound, this,
                    [this](const QList<MagazineLookupRecord> &records, const QString &) {
                        if (!searching_ || running_ != Source::Z3950) return;
                        if (records.isEmpty()) {
                            endBusy();
                            notify(QStringLiteral("没有检索到到相匹配的书籍信息!"));
                            focusInput();
                            return;
                        }
                        if (records.size() == 1) {
                            if (magazineSide_.apply) magazineSide_.apply(records.first());
                            endBusy();
                            focusInput();
                            return;
                        }
                        timer_->stop();
                        const quint64 s = search_;
                        QMetaObject::invokeMethod(this, [this, records, s] { magazineChooser(records, s); },
                                                  Qt::QueuedConnection);
                    });
            connect(z3950_, &Z3950Lookup::failed, this, [this](const QString &message) {
                if (!searching_ || running_ != Source::Z3950) return;
                endBusy();
                notify(message);
                focusInput();
            });
        }
        z3950_->startMagazines(Z3950Lookup::By::Issn, text);
        return;
    }

    // The web path reads and stores through the database, so it needs G().db; the Z39.50 path
    // above does not.
    if (!G().db) {
        endBusy();
        notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    if (!webMagazines_) {
        webMagazines_ = new WebMagazineLookup(*G().db, settings_, this);
        webMagazines_->setTimeoutMs(requestTimeoutMs());
        connect(webMagazines_, &WebMagazineLookup::unreachable, this, [this](int r) {
            if (searching_) unreachable(r);
        });
        connect(webMagazines_, &WebMagazineLookup::progressed, this, [this](int n) { addProgress(n); });
        connect(webMagazines_, &WebMagazineLookup::noHit, this, [this] {
            if (!searching_) return;
            endBusy();
            notify(QStringLiteral("没有检索到到相匹配的书籍信息!"));
            focusInput();
        });
        // A failed store is reported but does not end the search.
        connect(webMagazines_, &WebMagazineLookup::storeFailed, this, [this](int count, const QString &message) {
            if (!searching_) return;
            notify(QStringLiteral("有 %1 条期刊记录未能存入期刊检索库：\n%2").arg(count).arg(message));
        });
        connect(webMagazines_, &WebMagazineLookup::recordRead, this, [this](const MagazineLookupRecord &r) {
            if (!searching_) return;
            if (magazineSide_.apply) magazineSide_.apply(r);
            addProgress(10);
            endBusy();
            focusInput();
        });
        // The rows for the chooser are read through MagazineReference; a database error ends the
        // search with its message.
        connect(webMagazines_, &WebMagazineLookup::chooseFromReference, this, [this](const QString &issn) {
            if (!searching_) return;
            timer_->stop();
            QList<MagazineLookupRecord> rows;
            try {
                rows = MagazineReference(*G().db).rows(issn);
            } catch (const DbError &e) {
                endBusy();
                notify(e.message(), MsgKind::Error);
                return;
            }
            const quint64 s = search_;
            QMetaObject::invokeMethod(this, [this, rows, s] { magazineChooser(rows, s); }, Qt::QueuedConnection);
        });
        connect(webMagazines_, &WebMagazineLookup::failed, this, [this](const QString &message) {
            if (!searching_) return;
            endBusy();
            notify(message);
            focusInput();
        });
    }
    webMagazines_->start(text);
}

void EditorLookup::magazineChooser(const QList<MagazineLookupRecord> &rows, quint64 search)
{
    if (search != search_ || !searching_) return;
    // The panel closes before this chooser opens, so searching_ is already false afterwards and
    // only the search number is checked again.
    endBusy();
    const std::optional<MagazineLookupRecord> r = TfrmChoMagForSch::choose(editor_, rows);
    if (search != search_) return;
    // A chooser closed without a choice changes nothing in the editor.
    if (r && magazineSide_.apply) magazineSide_.apply(*r);
    focusInput();
}
