#pragma once
// A yaz-ztest server on a free loopback port for the length of one test program. It serves
// YAZ's built-in MARC 21 records over Z39.50 and SRU; database "Default" answers at once,
// "Slow" after about three seconds, any other name with diagnostic 109.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

class ZtestServer {
public:
    bool start()
    {
        port_ = freePort();
        if (!port_) return false;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(YAZ_ZTEST),
                       {QStringLiteral("-l"), dir_.filePath(QStringLiteral("ztest.log")),
                        QStringLiteral("tcp:127.0.0.1:%1").arg(port_)});
        if (!process_.waitForStarted(5000)) return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), port_);
            if (s.waitForConnected(200)) return true;
            QTest::qWait(50);
        }
        return false;
    }
    ~ZtestServer()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }
    quint16 port() const { return port_; }

    // A port nobody listens on.
    static quint16 freePort()
    {
        QTcpServer s;
        if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
        return s.serverPort();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};
