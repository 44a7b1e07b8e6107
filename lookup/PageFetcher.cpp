/*
 * Runs the HTTP GETs of a lookup on one QNetworkAccessManager and hands each answer to its handler
 * only while it still belongs to the current search. pending_ lists the running replies with their
 * tags. newSearch() raises search_ and aborts every pending reply, and abort(tag) stops only the
 * replies with that tag. When a reply finishes, its handler removes the reply from the list and
 * drops the answer if the reply had already been removed or the search number has changed. Each
 * reply is bounded by a transfer timeout and by a byte limit checked as data arrives.
 */
#include "PageFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

PageFetcher::PageFetcher(QObject *parent) : QObject(parent), nam_(new QNetworkAccessManager(this)) {}

PageFetcher::~PageFetcher() { cancel(); }

quint64 PageFetcher::newSearch()
{
    ++search_;
    // The list is copied and cleared before aborting, so a finished handler run for these replies
    // no longer finds them in pending_ and drops their answers.
    const QList<Pending> running = pending_;
    pending_.clear();
    for (const Pending &p : running)
        if (p.reply) p.reply->abort();
    return search_;
}

void PageFetcher::abort(const QString &tag)
{
    // Walks backwards so that removeAt does not shift the entries still to be visited. Each entry
    // is removed before it is aborted, as in newSearch.
    for (qsizetype i = pending_.size() - 1; i >= 0; --i) {
        if (pending_[i].tag != tag) continue;
        const QPointer<QNetworkReply> r = pending_[i].reply;
        pending_.removeAt(i);
        if (r) r->abort();
    }
}

bool PageFetcher::running(const QString &tag) const
{
    // A reply already destroyed (null QPointer) does not count; an empty tag matches any request.
    for (const Pending &p : pending_)
        if (p.reply && (tag.isEmpty() || p.tag == tag)) return true;
    return false;
}

void PageFetcher::get(const QUrl &url, Handler handler, qint64 limit, const QString &tag)
{
    QNetworkRequest request(url);
    // The finished handler below reports a timeout or a cancel error as no answer, and a cancel on
    // purpose has already left pending_.
    request.setTransferTimeout(timeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = nam_->get(request);
    pending_.append({reply, tag});
    // The search number is captured now and compared with search_ when the reply ends.
    const quint64 search = search_;
    // Shared so the progress handler can tell the finished handler that the abort was caused by
    // the size limit.
    auto tooBig = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit, tooBig](qint64 received, qint64 total) {
        // total is -1 when the size is not announced, so then only the bytes received count. An
        // announced size over the limit (PageLimit is 4194304 bytes) aborts before the body is
        // read.
        if (received > limit || total > limit) {
            *tooBig = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, search, handler, tooBig] {
        // deleteLater, because the reply is still emitting its signal; it is deleted once control
        // returns to the event loop.
        reply->deleteLater();
        bool mine = false;
        for (qsizetype i = 0; i < pending_.size(); ++i)
            if (pending_[i].reply == reply) {
                pending_.removeAt(i);
                mine = true;
                break;
            }
        // An answer of an earlier search, or of a request stopped on purpose: dropped.
        if (!mine || search != search_) return;
        Answer a;
        a.url = reply->url();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Checked first, because a size abort also shows up as a cancel error.
        if (*tooBig) {
            a.error = QStringLiteral("检索服务器返回的页面过大，已停止读取。");
        } else if (reply->error() == QNetworkReply::OperationCanceledError
                   || reply->error() == QNetworkReply::TimeoutError) {
            a.error = QStringLiteral("检索服务器长时间没有应答。");
        } else if (reply->error() != QNetworkReply::NoError || status >= 400) {
            // When there is an HTTP status of 400 or more, the message names it; otherwise the
            // network error text is shown.
            a.error = status >= 400 ? QStringLiteral("检索服务器返回错误（HTTP %1）。").arg(status)
                                    : QStringLiteral("检索服务器的应答不完整或连接中断：%1").arg(reply->errorString());
        } else {
            a.ok = true;
            a.bytes = reply->readAll();
            // For a Content-Type such as text/html; charset="GBK" this captures GBK; without a
            // charset the answer's charset stays empty.
            static const QRegularExpression cs(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_\\-]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
            const auto m = cs.match(reply->header(QNetworkRequest::ContentTypeHeader).toString());
            if (m.hasMatch()) a.charset = m.captured(1).toLatin1();
        }
        // An empty handler is allowed; the answer is then dropped.
        if (handler) handler(a);
    });
}
