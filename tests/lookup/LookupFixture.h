#pragma once
// The hand-written catalogue and cover pages of tests/lookup/pages, served by a LocalHttpServer
// that stands in for the catalogue, the cover site and its image server at once.
#include "LocalHttpServer.h"
#include "LookupSettings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace LookupFixture {

inline QByteArray page(const QString &name, const LocalHttpServer &server)
{
    QFile f(QStringLiteral(LOOKUP_PAGES "/") + name);
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing page %s", qPrintable(name));
    QByteArray b = f.readAll();
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    b.replace("{{HOST}}", host);
    b.replace("{{IMG}}", host);
    return b;
}

inline LocalHttpServer::Response served(const QString &name, const LocalHttpServer &server, int delayMs = 0)
{
    return LocalHttpServer::html(page(name, server), delayMs);
}

inline LookupSettings settingsFor(const LocalHttpServer &server)
{
    LookupSettings s;
    s.catalogueBase = server.base() + QStringLiteral("/F");
    s.coverSearchPage = server.base() + QStringLiteral("/subject_search");
    s.coverImageBase = server.base() + QStringLiteral("/view/subject/l/public");
    return s;
}

inline QByteArray jpeg()
{
    QImage img(24, 30, QImage::Format_RGB32);
    img.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

// The catalogue's "/F" (its reachability check), the cover site with a cover and the picture.
inline void serveBasics(LocalHttpServer &server)
{
    server.serve("/F", LocalHttpServer::html("<html><body>OPAC</body></html>"));
    server.serve("/subject_search", served(QStringLiteral("cover_found.html"), server));
    LocalHttpServer::Response img;
    img.contentType = "image/jpeg";
    img.body = jpeg();
    server.serve("/view/subject/l/public/s1234567.jpg", img);
}

} // namespace LookupFixture
