#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The HTTP GETs of one lookup. Every request carries the number of the search it belongs to;
// beginning a new search aborts the requests still running and drops any answer of an earlier
// search, so a late page never reaches the screen. Answers are capped in size and in time.
class PageFetcher : public QObject {
    Q_OBJECT
public:
    struct Answer {
        bool ok = false;
        QString error;          // why it failed, for the librarian
        QByteArray bytes;
        QByteArray charset;     // from the reply's Content-Type, when it names one
        QUrl url;               // the address finally answered (after redirects)
    };
    using Handler = std::function<void(const Answer &)>;

    static constexpr qint64 PageLimit = 4 * 1024 * 1024;
    static constexpr qint64 ImageLimit = 8 * 1024 * 1024;

    explicit PageFetcher(QObject *parent = nullptr);
    ~PageFetcher() override;

    QNetworkAccessManager *network() const { return nam_; }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    int timeoutMs() const { return timeoutMs_; }

    // Starts a new search; returns its number.
    quint64 newSearch();
    quint64 search() const { return search_; }
    // Drops the running search: its requests are aborted, its answers never delivered.
    void cancel() { newSearch(); }

    // GETs url for the current search; handler runs only if that search is still current.
    // tag names the request so that abort(tag) can stop it alone (the cover, for instance).
    void get(const QUrl &url, Handler handler, qint64 limit = PageLimit, const QString &tag = {});
    void abort(const QString &tag);
    bool running(const QString &tag = {}) const;

private:
    struct Pending {
        QPointer<QNetworkReply> reply;
        QString tag;
    };
    QNetworkAccessManager *nam_;
    quint64 search_ = 0;
    int timeoutMs_ = 30000;
    QList<Pending> pending_;
};
