/*
 * Turns fetched bytes into a WebPage. libxml2 parses the bytes with recovery, the tree is dumped
 * back as HTML text, and TextWalker walks the body to build browser-like text and collect anchors.
 * isBlock picks the elements that break lines. lineBreak and addText together keep the text free
 * of doubled blanks, blanks at a line's start or end, and doubled breaks between blocks.
 */
#include "WebPage.h"

#include <QSet>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

namespace {

bool isBlock(const QByteArray &name)
{
    // Names are compared lower-cased; body and html are listed so a walk started from the root
    // still breaks lines around them.
    static const QSet<QByteArray> blocks = {
        "p", "div", "tr", "li", "ul", "ol", "dl", "dt", "dd", "table", "tbody", "thead", "tfoot", "h1", "h2",
        "h3", "h4", "h5", "h6", "pre", "form", "blockquote", "hr", "section", "article", "header", "footer",
        "center", "address", "fieldset", "caption", "nav", "main", "aside", "body", "html", "noscript"};
    return blocks.contains(name);
}

class TextWalker {
public:
    QString text;
    QList<WebPage::Link> links;
    QUrl base;

    void walk(xmlNode *node, bool pre)
    {
        for (xmlNode *n = node; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                addText(QString::fromUtf8(reinterpret_cast<const char *>(n->content)), pre);
                continue;
            }
            if (n->type != XML_ELEMENT_NODE) continue;
            const QByteArray name = QByteArray(reinterpret_cast<const char *>(n->name)).toLower();
            if (name == "script" || name == "style" || name == "head" || name == "title") continue;
            if (name == "br") {
                // br adds a break even right after one, so two in a row leave an empty line,
                // unlike block boundaries.
                lineBreak(true);
                continue;
            }
            const bool block = isBlock(name);
            const bool cell = name == "td" || name == "th";
            if (block) lineBreak(false);
            // A tab goes before a cell only when the line already has text, so a row's first cell
            // starts flush.
            if (cell && !text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\t');
            const qsizetype start = text.size();
            walk(n->children, pre || name == "pre");
            if (name == "a") addLink(n, start);
            if (block) lineBreak(false);
        }
    }

private:
    void lineBreak(bool always)
    {
        while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        if (always || (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))) text += QLatin1Char('\n');
    }

    void addText(QString s, bool pre)
    {
        // A no-break space becomes a plain blank and, outside pre, is collapsed like any other.
        s.replace(QChar(0x00A0), QLatin1Char(' '));
        if (pre) {
            s.remove(QLatin1Char('\r'));
            text += s;
            return;
        }
        QString collapsed;
        collapsed.reserve(s.size());
        bool blank = false;
        for (const QChar c : s) {
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                blank = true;
                continue;
            }
            if (blank) {
                // A run of blanks becomes one blank, dropped at a line's start. Example: after
                // text "a", the node "  b  c " adds " b c "; a following node " d" then adds only
                // "d", as the text already ends in a blank.
                const bool atLineStart = text.isEmpty() && collapsed.isEmpty()
                    ? true
                    : (collapsed.isEmpty() && (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\t'))
                                               || text.endsWith(QLatin1Char(' '))));
                if (!atLineStart) collapsed += QLatin1Char(' ');
                blank = false;
            }
            collapsed += c;
        }
        // A node of blanks only adds one blank, and only after text ending in none of break, tab
        // or blank.
        if (blank && !(collapsed.isEmpty() && (text.isEmpty() || text.endsWith(QLatin1Char('\n'))
                                               || text.endsWith(QLatin1Char('\t')) || text.endsWith(QLatin1Char(' ')))))
            collapsed += QLatin1Char(' ');
        text += collapsed;
    }

    void addLink(xmlNode *n, qsizetype start)
    {
        xmlChar *href = xmlGetProp(n, reinterpret_cast<const xmlChar *>("href"));
        // Anchors without href give no link; the href is resolved only when the page's address is
        // valid and kept as written otherwise.
        if (!href) return;
        const QString target = QString::fromUtf8(reinterpret_cast<const char *>(href)).trimmed();
        xmlFree(href);
        const QString caption = text.mid(start).simplified();
        const QUrl u = QUrl(target, QUrl::TolerantMode);
        links.append({caption, base.isValid() ? base.resolved(u) : u});
    }
};

} // namespace

WebPage WebPage::read(const QByteArray &bytes, const QUrl &address, const QByteArray &charset)
{
    WebPage page;
    if (bytes.isEmpty()) return page;
    // Broken HTML is parsed anyway, errors and warnings are muted and no network access is made; a
    // null encoding leaves the choice to the parser.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr,
                                    charset.isEmpty() ? nullptr : charset.constData(), options);
    if (!doc) return page;

    // The HTML as text (libxml2 keeps the tree in UTF-8 whatever the page was written in).
    if (xmlNode *root = xmlDocGetRootElement(doc)) {
        xmlBufferPtr buf = xmlBufferCreate();
        if (htmlNodeDump(buf, doc, root) >= 0)
            page.html = QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buf)));
        xmlBufferFree(buf);
    }

    TextWalker walker;
    walker.base = address;
    xmlNode *root = xmlDocGetRootElement(doc);
    xmlNode *body = nullptr;
    // When several body elements are root children the last one is walked; without any, the whole
    // root is walked, with head skipped by the walker.
    for (xmlNode *n = root ? root->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar *>("body")) == 0)
            body = n;
    if (body)
        walker.walk(body->children, false);
    else if (root)
        walker.walk(root, false);
    xmlFreeDoc(doc);

    // Trailing blanks of each line go, as a browser's text of the body shows none.
    QStringList lines = walker.text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        while (l.endsWith(QLatin1Char(' '))) l.chop(1);
    page.text = lines.join(QLatin1Char('\n')).trimmed();
    page.links = walker.links;
    return page;
}

QUrl WebPage::linkNamed(const QString &text) const
{
    for (const Link &l : links)
        if (l.text == text) return l.url;
    return {};
}
