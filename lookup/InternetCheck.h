#pragma once
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Whether an address can be reached, asked without holding up the window: 0 it answered (any
// HTTP answer counts), 1 it did not answer in time, 2 this machine has no network. A host on
// this machine (loopback, one of its own addresses) is never reported as offline, so tests and
// catalogues on the intranet server of a machine without other network still work.
class InternetCheck : public QObject {
    Q_OBJECT
public:
    enum Result { Online = 0, Unreachable = 1, Offline = 2 };

    InternetCheck(QNetworkAccessManager *nam, QObject *parent = nullptr);
    ~InternetCheck() override;

    void start(const QUrl &url, int timeoutMs);
    void cancel();

    static bool isLocalHost(const QUrl &url);
    static bool machineHasNetwork();

signals:
    void finished(int result);

private:
    QNetworkAccessManager *nam_;
    QPointer<QNetworkReply> reply_;
};
