/*
 * Tells whether an address can be reached with one HEAD request through a shared
 * QNetworkAccessManager, reporting by the finished signal. One check runs at a time: start cancels
 * the previous one, and reply_ marks the current reply, so a late finished from an aborted reply
 * is ignored. Results that need no request are emitted through a zero-delay timer, so finished
 * arrives after start returns.
 */
#include "InternetCheck.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

InternetCheck::InternetCheck(QNetworkAccessManager *nam, QObject *parent) : QObject(parent), nam_(nam) {}

InternetCheck::~InternetCheck() { cancel(); }

bool InternetCheck::isLocalHost(const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    // Names under .localhost count as local. Any other name that is not a literal address is never
    // local, because no lookup is done.
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) return true;
    const QHostAddress address(host);
    if (address.isNull()) return false;
    if (address.isLoopback()) return true;
    const auto own = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : own)
        if (a.isEqual(address, QHostAddress::TolerantConversion)) return true;
    return false;
}

bool InternetCheck::machineHasNetwork()
{
    const auto ifaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : ifaces) {
        const auto f = i.flags();
        // Only interfaces that are up, running and not loopback, with at least one address, count
        // as network.
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
            continue;
        if (!i.addressEntries().isEmpty()) return true;
    }
    return false;
}

void InternetCheck::start(const QUrl &url, int timeoutMs)
{
    cancel();
    // The offline test comes first, so an invalid URL on a machine without network reports
    // Offline, not Unreachable.
    if (!isLocalHost(url) && !machineHasNetwork()) {
        QTimer::singleShot(0, this, [this] { emit finished(Offline); });
        return;
    }
    if (!url.isValid() || url.host().isEmpty()) {
        QTimer::singleShot(0, this, [this] { emit finished(Unreachable); });
        return;
    }
    QNetworkRequest request(url);
    // If no data moves for timeoutMs, the reply is aborted, finishes without an HTTP status and
    // gives Unreachable.
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = nam_->head(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply_ != reply) return;   // cancelled
        reply_ = nullptr;
        // Any HTTP answer, even an error page, means the host was reached.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                              || reply->error() == QNetworkReply::NoError;
        emit finished(answered ? Online : Unreachable);
    });
}

void InternetCheck::cancel()
{
    if (QNetworkReply *r = reply_) {
        // reply_ is cleared before abort, so the finished handler, whenever it runs, sees the
        // reply as cancelled and emits nothing.
        reply_ = nullptr;
        r->abort();
    }
}
