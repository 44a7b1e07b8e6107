#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// A page of the web catalogue or the cover site as the lookups read it: its HTML as text, its
// body text laid out the way a browser shows it (a line break after each block element and
// <br>, a tab between table cells, runs of blanks as one blank, <pre> kept as written; scripts
// and styles left out), and its links with their texts.
struct WebPage {
    struct Link {
        QString text;   // trimmed, blanks collapsed
        QUrl url;       // resolved against the page's address
    };
    QString html;
    QString text;
    QList<Link> links;

    // Reads bytes with libxml2's HTML parser. charset is the reply's charset when it named one;
    // otherwise the page's own <meta> decides, and UTF-8 is assumed.
    static WebPage read(const QByteArray &bytes, const QUrl &address = {}, const QByteArray &charset = {});

    // The first link whose trimmed text is exactly text (empty URL when there is none).
    QUrl linkNamed(const QString &text) const;
};
