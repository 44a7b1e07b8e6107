/*
 * Runs a loopback HTTP server on the Qt event loop: each socket buffers bytes until a blank line
 * ends a request head, which is parsed, recorded in requests, and answered by the handler, the
 * routes or a 404. Each answer goes out at once or after a timer, then the connection closes.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which base() and port() read back.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = server_->nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // Dropping the buffer here keeps buffers_ from holding sockets that deleteLater
                // will free.
                buffers_.remove(s);
                s->deleteLater();
            });
        }
    });
}

LocalHttpServer::~LocalHttpServer() = default;

QString LocalHttpServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort()); }

quint16 LocalHttpServer::port() const { return server_->serverPort(); }

QList<QByteArray> LocalHttpServer::getTargets() const
{
    QList<QByteArray> out;
    for (const Request &r : requests)
        if (r.method == "GET") out << r.target;
    return out;
}

void LocalHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buf = buffers_[socket];
    buf += socket->readAll();
    // One read may carry several heads; each complete one is handled before waiting for more
    // bytes.
    for (;;) {
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buf.left(end);
        // Only the head and its blank line are consumed; anything after stays in the buffer.
        buf.remove(0, end + 4);
        const QByteArray line = head.left(head.indexOf("\r\n") < 0 ? head.size() : head.indexOf("\r\n"));
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2) continue;
        Request r;
        r.method = parts[0];
        r.target = parts[1];
        const qsizetype q = r.target.indexOf('?');
        r.path = q < 0 ? r.target : r.target.left(q);
        r.query = q < 0 ? QByteArray() : r.target.mid(q + 1);
        requests.append(r);
        Response resp;
        // Status 0 means no answer yet, so a handler returning it falls through to the routes.
        resp.status = 0;
        if (handler_) resp = handler_(r);
        if (resp.status == 0) {
            if (routes_.contains(r.path)) {
                resp = routes_.value(r.path);
            } else {
                resp = Response();
                resp.status = 404;
                resp.body = "<html><body>not found</body></html>";
            }
        }
        if (resp.delayMs > 0) {
            // The QPointer turns null if the socket is deleted during the delay, so the late
            // answer is skipped.
            QPointer<QTcpSocket> s(socket);
            QTimer::singleShot(resp.delayMs, this, [this, s, r, resp] {
                if (s) answer(s, r, resp);
            });
        } else {
            answer(socket, r, resp);
        }
    }
}

void LocalHttpServer::answer(QTcpSocket *socket, const Request &request, const Response &response)
{
    if (response.mode == Response::Mode::Hang) return;   // the socket stays open, silent
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " OK\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (request.method != "HEAD") {
        if (response.mode == Response::Mode::Cut)
            out += response.body.left(response.body.size() / 2);
        else
            out += response.body;
    }
    socket->write(out);
    socket->flush();
    socket->disconnectFromHost();
}
