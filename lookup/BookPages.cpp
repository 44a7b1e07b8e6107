/*
 * Parses the catalogue's and the cover site's pages by finding fixed marker strings and slicing
 * between them. kindOf sorts a page into no hit, hit list or full record. sessionAndSet pulls the
 * ids that follow-up requests need, and hits walks the doclist entries of a list page. fullRecord
 * combines a bracketed field block (readBlock) with a labelled text (readChineseText or
 * readForeignText) into a BookLookupRecord. The helpers return empty strings rather than failing
 * when a marker is absent, so a field the page lacks mostly stays empty.
 */
#include "BookPages.h"

#include <QUrl>

namespace BookPages {

namespace {

// The text between from and to (to excluded); empty when from is missing. A missing to takes
// the rest of the text.
QString between(const QString &text, const QString &from, const QString &to, bool needTo = false)
{
    // Example: between("a[xb", "[", "]") gives "xb", or an empty string with needTo.
    // between("a[x]b", "[", "]") gives "x".
    const qsizetype a = text.indexOf(from);
    if (a < 0) return {};
    const qsizetype s = a + from.size();
    // The search for to starts after from, so a to that occurs only earlier counts as missing.
    const qsizetype b = text.indexOf(to, s);
    if (b < 0) return needTo ? QString() : text.mid(s);
    return text.mid(s, b - s);
}

QString cutBefore(const QString &text, const QString &mark)
{
    // Returns the whole text when mark is absent, so chained cuts can only shorten it.
    const qsizetype i = text.indexOf(mark);
    return i < 0 ? text : text.left(i);
}

QString afterFirst(const QString &text, const QString &mark)
{
    // Unlike cutBefore, an absent mark gives an empty string, not the whole text.
    const qsizetype i = text.indexOf(mark);
    return i < 0 ? QString() : text.mid(i + mark.size());
}

// The rest of the line after label (trimmed); nothing when no line feed follows the label.
QString restOfLine(const QString &text, const QString &label, qsizetype skip = 0, bool toEndWhenNoBreak = false)
{
    const qsizetype a = text.indexOf(label);
    if (a < 0) return {};
    // skip passes over characters after the label; readForeignText uses 1 after its title label.
    const qsizetype s = a + label.size() + skip;
    const qsizetype e = text.indexOf(QLatin1Char('\n'), s);
    if (e < 0) return toEndWhenNoBreak ? text.mid(s).trimmed() : QString();
    return text.mid(s, e - s).trimmed();
}

bool isNumber(const QString &text)
{
    // Used so a parsed price is kept only when it reads as a number; otherwise the "0" stays.
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// The title and the author of a "title / author" text.
void splitTitle(const QString &line, BookLookupRecord &r)
{
    // Splits at the first slash only: "A / B / C" gives title "A" and writer "B / C". Without a
    // slash, writer keeps its earlier value.
    const qsizetype slash = line.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        r.title = line.trimmed();
        return;
    }
    r.title = line.left(slash).trimmed();
    r.writer = line.mid(slash + 1).trimmed();
}

// Reads the FMT block: the ISBN, the price, and the TITLE:, AUTHOR:, IMPRINT: and CALL-NO: fields.
void readBlock(const QString &b, BookLookupRecord &r)
{
    // The price marker: CNY, or ￥ before it (or without it), or $ before those.
    QString marker;
    qsizetype at = -1;
    const qsizetype cny = b.indexOf(QStringLiteral("CNY"));
    const qsizetype yuan = b.indexOf(QStringLiteral("￥"));
    const qsizetype dollar = b.indexOf(QLatin1Char('$'));
    // Taken together, the three tests pick whichever of CNY, ￥ and $ occurs first. In "$5 CNY30",
    // CNY is taken first, then $ at 0 replaces it because it comes before.
    if (cny >= 0) { marker = QStringLiteral("CNY"); at = cny; }
    bool yuanTaken = false;
    if (yuan >= 0 && (cny < 0 || yuan < cny)) { marker = QStringLiteral("￥"); at = yuan; yuanTaken = true; }
    if (dollar >= 0 && (!yuanTaken || dollar < yuan) && (at < 0 || dollar < at)) { marker = QStringLiteral("$"); at = dollar; }

    const qsizetype isbnAt = b.indexOf(QStringLiteral("ISBN: "));
    if (isbnAt >= 0) {
        // 6 is the length of "ISBN: ".
        const qsizetype s = isbnAt + 6;
        // The ISBN runs up to the price marker when that follows it, else to the end. "978-7-1
        // (pbk.) CNY30" is cut at "(" to "978-7-1 ", trimmed, then cut at the first blank, giving
        // "978-7-1".
        QString isbn = (at >= s) ? b.mid(s, at - s) : b.mid(s);
        isbn = cutBefore(isbn, QStringLiteral("("));
        isbn = cutBefore(isbn, QStringLiteral("TITLE:"));
        isbn = isbn.trimmed();
        // Trimming before this cut matters: with a leading blank, the cut would leave nothing.
        isbn = cutBefore(isbn, QStringLiteral(" "));
        isbn = cutBefore(isbn, QStringLiteral("\n"));
        r.isbn = isbn.trimmed();
    }
    r.price = QStringLiteral("0");
    if (at >= 0) {
        // The price runs from after the marker to "TITLE:" or the end. "CNY28.00 (pbk.)TITLE:"
        // gives "28.00 (pbk.)", cut at "(" and "," to "28.00".
        QString price = between(b.mid(at), marker, QStringLiteral("TITLE:"));
        price = cutBefore(cutBefore(price, QStringLiteral("(")), QStringLiteral(",")).trimmed();
        if (isNumber(price)) r.price = price;
    }
    // With needTo, a field whose closing label appears only before it becomes empty rather than
    // running to the block's end.
    auto labelled = [&b](const char *from, const char *to) {
        return between(b, QLatin1String(from), QLatin1String(to), true).trimmed();
    };
    if (b.contains(QLatin1String("TITLE:")) && b.contains(QLatin1String("AUTHOR:"))) r.title = labelled("TITLE:", "AUTHOR:");
    if (b.contains(QLatin1String("AUTHOR:")) && b.contains(QLatin1String("IMPRINT:"))) r.writer = labelled("AUTHOR:", "IMPRINT:");
    if (b.contains(QLatin1String("IMPRINT:")) && b.contains(QLatin1String("CALL-NO:"))) r.publisher = labelled("IMPRINT:", "CALL-NO:");
    // CALL-NO: is read to the block's end, so the class code is everything after the first one.
    if (b.contains(QLatin1String("CALL-NO:"))) r.classCode = afterFirst(b, QStringLiteral("CALL-NO:")).trimmed();
}

// Reads "city : publisher, year)". "Beijing : Some Press, 2010)" gives the city "Beijing", the
// publisher "Some Press" and the year "2010". Without a colon nothing is set; without a comma
// after it, only the city is set.
void readPlace(const QString &line, BookLookupRecord &r, bool publisherBeforeComma)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) return;
    r.city = line.left(colon).trimmed();
    const QString rest = line.mid(colon + 1);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0) return;
    Q_UNUSED(publisherBeforeComma);
    r.publisher = rest.left(comma).trimmed();
    r.year = cutBefore(rest.mid(comma + 1), QStringLiteral(")")).trimmed();
}

// Runs after readBlock, so a title or publisher found here replaces the block's. Edition, series,
// language, memo and class name are overwritten even when their label is missing, which leaves
// them empty.
void readChineseText(const QString &t, BookLookupRecord &r)
{
    const QString title = restOfLine(t, QStringLiteral("题名与责任"));
    if (!title.isEmpty()) splitTitle(title, r);
    r.edition = restOfLine(t, QStringLiteral("版本项"));
    readPlace(restOfLine(t, QStringLiteral("出版项")), r, true);
    const QString carrier = restOfLine(t, QStringLiteral("载体形态项"));
    if (!carrier.isEmpty()) {
        r.carrier = carrier;
        const qsizetype semi = carrier.indexOf(QLatin1Char(';'));
        // "350 : ill. ; 26 cm + 1 CD" gives the print type "ill.", pages "350", size "26 cm" and
        // accessory "1 CD".
        QString pages = semi < 0 ? carrier : carrier.left(semi);
        const qsizetype colon = pages.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            r.printType = pages.mid(colon + 1).trimmed();
            pages = pages.left(colon);
        }
        r.pages = pages.trimmed();
        // Without a semicolon, size is read from the whole carrier text, cut at "+".
        const QString after = semi < 0 ? carrier : carrier.mid(semi + 1);
        r.size = cutBefore(after, QStringLiteral("+")).trimmed();
        r.accessory = afterFirst(after, QStringLiteral("+")).trimmed();
    }
    r.series = restOfLine(t, QStringLiteral("丛编项"));
    r.language = restOfLine(t, QStringLiteral("语言"));
    r.memo = restOfLine(t, QStringLiteral("一般附注"));
    const qsizetype s = t.indexOf(QStringLiteral("内容提要"));
    // s + 4 skips the four-character label. The summary is only the first line after it, leading
    // blanks and line feeds skipped.
    if (s >= 0) r.summary = t.mid(s + 4).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    r.className = restOfLine(t, QStringLiteral("主题"));
}

// Same scheme as readChineseText with the labels of foreign records. Some labels are matched
// together with their surrounding blanks.
void readForeignText(const QString &t, BookLookupRecord &r)
{
    const QString cls = restOfLine(t, QStringLiteral("中图分类号"));
    if (!cls.isEmpty()) r.classCode = cls;
    const QString title = restOfLine(t, QStringLiteral("题名"), 1);
    if (!title.isEmpty()) splitTitle(title, r);
    r.edition = restOfLine(t, QStringLiteral(" 版本 "));
    readPlace(restOfLine(t, QStringLiteral("出版")), r, true);
    const QString carrier = restOfLine(t, QStringLiteral("描述"));
    if (!carrier.isEmpty()) {
        r.carrier = carrier;
        const qsizetype semi = carrier.indexOf(QLatin1Char(';'));
        if (semi < 0) {
            r.pages = carrier;
        } else {
            QString pages = carrier.left(semi).trimmed();
            // cutAt takes the print type from after the first colon and keeps pages up to the end
            // of keep inside word. With " p.", "xii, 350 p. : ill." gives print type "ill." and
            // pages "xii, 350 p".
            auto cutAt = [&](const QString &word, const QString &keep) {
                const qsizetype w = pages.indexOf(word);
                if (w < 0) return false;
                const qsizetype colon = pages.indexOf(QLatin1Char(':'));
                if (colon >= 0) r.printType = pages.mid(colon + 1).trimmed();
                pages = pages.left(w + word.indexOf(keep) + keep.size()).trimmed();
                return true;
            };
            // The "pages " form is tried only when " p." is absent. If neither is found, pages
            // stays the whole text before the semicolon.
            if (!cutAt(QStringLiteral(" p."), QStringLiteral("p"))) cutAt(QStringLiteral("pages "), QStringLiteral("pages"));
            r.pages = pages;
            const QString after = carrier.mid(semi + 1);
            r.size = cutBefore(after, QStringLiteral("+")).trimmed();
            r.accessory = afterFirst(after, QStringLiteral("+")).trimmed();
        }
    }
    // Unlike the other fields, the series runs to the text's end when no line feed follows its
    // label.
    r.series = restOfLine(t, QStringLiteral(" 丛编 "), 0, true);
    r.language = restOfLine(t, QStringLiteral("语言"));
    r.memo = restOfLine(t, QStringLiteral("一般附注"));
    const qsizetype s = t.indexOf(QStringLiteral("文摘"));
    // s + 2 skips the two-character label.
    if (s >= 0) r.summary = t.mid(s + 2).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    r.className = restOfLine(t, QStringLiteral(" 主题 "));
}

} // namespace

bool isNoHit(const QString &text)
{
    static const char *const texts[] = {"没有找到任何匹配记录", "Your search did not find any matching documents",
                                        "没有搜索到任何匹配的记录", "数据库里没有这条请求记录", "检索限制:"};
    // A page counts as no hit when it contains any of these texts anywhere.
    for (const char *t : texts)
        if (text.contains(QString::fromUtf8(t))) return true;
    return false;
}

Kind kindOf(const WebPage &page)
{
    // Checked in this order: a no-hit text wins over the hit list marker, and every other page is
    // taken as a full record.
    if (isNoHit(page.text) || page.text.contains(QStringLiteral("轮排检索"))) return Kind::NoHit;
    if (page.text.contains(QStringLiteral("记录 1 -"))) return Kind::HitList;
    return Kind::FullRecord;
}

SessionAndSet sessionAndSet(const QString &html, const QString &catalogueBase)
{
    SessionAndSet s;
    const qsizetype at = html.indexOf(QStringLiteral("setno="));
    if (at >= 0) {
        // rest starts one character past "setno=". The set number ends one character before the
        // first "==". Failing that, it ends one character before the first colon after skipping
        // seven more characters.
        QString rest = html.mid(at + 6 + 1);
        const qsizetype eq = rest.indexOf(QStringLiteral("=="));
        if (eq > 0) s.setNumber = rest.left(eq - 1).trimmed();
        if (s.setNumber.isEmpty()) {
            rest = rest.mid(7);
            const qsizetype colon = rest.indexOf(QLatin1Char(':'));
            if (colon > 0) s.setNumber = rest.left(colon - 1).trimmed();
        }
    }
    const QUrl base(catalogueBase.trimmed());
    const QString path = base.path().isEmpty() ? QStringLiteral("/F") : base.path();
    // A base with host h and no path gives "h:80/F/". The session id is the page text after this
    // marker up to the first "-".
    const QString marker = base.host() + QLatin1Char(':') + QString::number(base.port(80)) + path + QLatin1Char('/');
    // Pages name the catalogue host with its port (":80" when it runs on the standard one).
    const qsizetype m = html.indexOf(marker);
    // Without a host the marker would shrink to ":80/F/" and match unrelated text, so no session
    // id is taken.
    if (!base.host().isEmpty() && m >= 0) {
        const QString rest = html.mid(m + marker.size());
        const qsizetype dash = rest.indexOf(QLatin1Char('-'));
        if (dash >= 0) s.sessionId = rest.left(dash).trimmed();
    }
    return s;
}

QList<Hit> hits(const WebPage &page)
{
    QList<Hit> out;
    const QString doclist = QStringLiteral("doclist[\"");
    // Limits the walk to the part from the first "doclist[" to the reader-info link.
    QString t = between(page.text.trimmed(), QStringLiteral("doclist["), QStringLiteral("读者信息 >>"));
    // between drops the opening marker, so it is put back for the first indexOf to find.
    t.prepend(QStringLiteral("doclist["));
    int position = 0;
    qsizetype at = t.indexOf(doclist);
    while (at >= 0 && position < 10) {
        ++position;
        t = t.mid(at);
        const qsizetype eol = t.indexOf(QLatin1Char('\n'));
        // An entry's text starts on the line after its doclist line. With no line feed nothing is
        // left, the title is empty and the hit is dropped.
        t = eol < 0 ? QString() : t.mid(eol + 1);
        Hit h;
        h.position = position;
        const QString issnMark = QStringLiteral("fmt_issn(\"");
        const qsizetype f = t.indexOf(issnMark);
        // The title line is what precedes fmt_issn(", split at the first " / " into title and
        // author.
        QString title = (f < 0 ? t : t.left(f)).trimmed();
        const qsizetype sl = title.indexOf(QStringLiteral(" / "));
        if (sl >= 0) {
            h.author = title.mid(sl + 3).trimmed();
            title = title.left(sl).trimmed();
        }
        h.title = title;
        if (f >= 0) {
            t = t.mid(f + issnMark.size());
            // The ISBN is the text up to the closing ") of fmt_issn, first word only.
            h.isbn = cutBefore(cutBefore(t, QStringLiteral("\")")).trimmed(), QStringLiteral(" "));
        }
        h.publisher = between(t, QStringLiteral("出版社："), QStringLiteral("年份："), true).trimmed();
        h.year = between(t, QStringLiteral("年份："), QStringLiteral("格式："), true).trimmed();
        const qsizetype copies = t.indexOf(QStringLiteral("馆藏复本:"));
        // An entry without the copies label is kept if titled and ends the walk.
        if (copies < 0) {
            if (!h.title.isEmpty()) out.append(h);
            break;
        }
        // copies + 5 is the label's length. The next entry is searched for after the first blank
        // that follows it.
        const qsizetype blank = t.indexOf(QLatin1Char(' '), copies + 5);
        t = blank < 0 ? t.mid(copies + 5) : t.mid(blank + 1);
        if (!h.title.isEmpty()) out.append(h);
        at = t.indexOf(doclist);
    }
    return out;
}

bool namesSecondHit(const WebPage &page)
{
    const QString mark = QStringLiteral("set_entry=000002");
    // The entry number may be in the visible text or only in the markup, so both are searched.
    return page.text.contains(mark) || page.html.contains(mark);
}

FullRecord fullRecord(const QString &block, const QString &text, bool foreign)
{
    FullRecord out;
    // Periodicals and recordings give taken false and an empty record.
    if (block.contains(QLatin1String("ISRC:")) || block.contains(QLatin1String("ISSN:"))) return out;
    out.taken = true;
    readBlock(block, out.record);
    if (foreign)
        readForeignText(text, out.record);
    else
        readChineseText(text, out.record);
    return out;
}

FullRecord fullRecord(const WebPage &page, bool foreign)
{
    const QString t = page.text;
    QString block;
    // The block runs from "FMT:" to "DOC-NUMBER:", or to the end without it.
    const qsizetype fmt = t.indexOf(QStringLiteral("FMT:"));
    if (fmt >= 0) {
        const qsizetype end = t.indexOf(QStringLiteral("DOC-NUMBER:"), fmt);
        block = end < 0 ? t.mid(fmt) : t.mid(fmt, end - fmt);
    }
    // Chinese and foreign records are bounded by different labels; a missing end label takes the
    // rest of the page.
    const QString from = foreign ? QStringLiteral("电子馆藏") : QStringLiteral("题名与责任");
    const QString to = foreign ? QStringLiteral(" 格式 ") : QStringLiteral("所有单册");
    QString text;
    const qsizetype a = t.indexOf(from);
    if (a >= 0) {
        const qsizetype b = t.indexOf(to, a);
        text = b < 0 ? t.mid(a) : t.mid(a, b - a);
    }
    // A page with neither part gives taken false.
    if (block.isEmpty() && text.isEmpty()) return {};
    return fullRecord(block, text, foreign);
}

QString coverAddress(const WebPage &page, const QString &coverImageBase)
{
    // The cover site's not-found text means no cover.
    if (page.text.contains(QStringLiteral("没有找到关于 “"))) return {};
    const QUrl imageBase(coverImageBase.trimmed());
    if (imageBase.host().isEmpty()) return {};
    const QString marker = imageBase.authority() + QStringLiteral("/view/subject/l/public/");
    QString base = coverImageBase.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // The file name runs to the "jpg" that closes the picture's link: jpg"></a>.
    for (qsizetype at = page.html.indexOf(marker); at >= 0; at = page.html.indexOf(marker, at + 1)) {
        const QString rest = page.html.mid(at + marker.size());
        const qsizetype end = rest.indexOf(QStringLiteral("jpg\"></a>"));
        // When no closing jpg link follows this marker, none follows a later one either, so the
        // search stops.
        if (end < 0) return {};
        // end + 3 is the quote right after "jpg". If an earlier quote ends this link, it points
        // elsewhere and the next marker is tried.
        if (rest.indexOf(QLatin1Char('"')) != end + 3) continue;
        const QString file = rest.left(end + 3);
        // A name holding "<" or a blank spans more than the link, so it is skipped.
        if (file.contains(QLatin1Char('<')) || file.contains(QLatin1Char(' '))) continue;
        // The file name is joined to the configured image base with its trailing slashes removed,
        // not to the host found in the page.
        return base + QLatin1Char('/') + file;
    }
    return {};
}

} // namespace BookPages
