#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests that talk to web services: it serves prepared
// answers by path, records every request exactly as it arrived, and can misbehave on purpose
// (never answer, answer late, cut the answer in half).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;   // GET, HEAD, ...
        QByteArray target;   // the request target exactly as sent: path and query
        QByteArray path;     // the target before "?"
        QByteArray query;    // the target after "?"
    };
    struct Response {
        enum class Mode { Normal, Hang, Cut };
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        int delayMs = 0;     // answer after this long
        Mode mode = Mode::Normal;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port>"
    QString base() const;
    quint16 port() const;

    // The answer for a path (the target before "?"); a handler, when set, is asked first and
    // its answer taken unless it returns status 0. Unknown paths get 404.
    void serve(const QByteArray &path, const Response &response) { routes_.insert(path, response); }
    void setHandler(Handler h) { handler_ = std::move(h); }

    QList<Request> requests;   // every request, in order of arrival
    // The GET targets received, in order (HEAD requests of reachability checks left out).
    QList<QByteArray> getTargets() const;

    static Response html(const QByteArray &body, int delayMs = 0)
    {
        Response r;
        r.body = body;
        r.delayMs = delayMs;
        return r;
    }

private:
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request, const Response &response);

    QTcpServer *server_;
    QHash<QByteArray, Response> routes_;
    Handler handler_;
    QHash<QTcpSocket *, QByteArray> buffers_;
};
