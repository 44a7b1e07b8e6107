/*
 * Reads one periodical record out of the catalogue's labelled text display, using a reading point
 * that only moves forward. Reader holds the text and that point. record() looks for each label in
 * a fixed order, starting from where the previous label left the point, and takes the value that
 * follows the label. Because the point never goes back, a label that appears before an earlier
 * label's value is not found, so the order of the find calls decides what can be read. position()
 * turns the counter parsed by RecordHelpers into a clamped hit total and current hit.
 */
#include "MagazinePages.h"

#include "RecordHelpers.h"

#include <QStringList>

namespace MagazinePages {

namespace {

// Only space, tab and newline count as blanks, so a carriage return before a newline stays part of
// a word.
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); }

class Reader {
public:
    explicit Reader(const QString &text) : t_(text) {}

    // Moves past label; false (nothing moved) when the rest holds no such label.
    bool find(const QString &label)
    {
        // The search starts at the reading point, so a label earlier in the text is not seen; on a
        // miss the point stays where it was.
        const qsizetype at = t_.indexOf(label, pos_);
        if (at < 0) return false;
        // The point lands just after the label, so line() and word() read the value that follows
        // it.
        pos_ = at + label.size();
        return true;
    }
    // The rest of the current line; the reading point moves to the line's end when move is set.
    QString line(bool move = true)
    {
        // With no newline left, the line runs to the end of the text. With move false the point
        // stays put, and later finds still search this line.
        qsizetype e = t_.indexOf(QLatin1Char('\n'), pos_);
        if (e < 0) e = t_.size();
        const QString s = t_.mid(pos_, e - pos_);
        if (move) pos_ = e;
        return s;
    }
    // The word after the reading point (leading blanks skipped); the point moves to its end.
    QString word()
    {
        while (pos_ < t_.size() && isBlank(t_.at(pos_))) ++pos_;
        // If only blanks remain, s equals the text's size and an empty word is returned.
        const qsizetype s = pos_;
        while (pos_ < t_.size() && !isBlank(t_.at(pos_))) ++pos_;
        return t_.mid(s, pos_ - s);
    }
    qsizetype lastIndexOf(const QString &s) const
    {
        // The text is searched from its end, but a match before the reading point counts as
        // absent, so the forward-only rule holds here too.
        const qsizetype at = t_.lastIndexOf(s);
        return at >= pos_ ? at : -1;
    }
    void moveTo(qsizetype p) { pos_ = p; }

private:
    QString t_;
    qsizetype pos_ = 0;
};

// Everything before the first mark, or the whole text when there is none: "1234-5678 (x)" with '('
// gives "1234-5678 ".
QString cutBefore(const QString &text, QChar mark)
{
    const qsizetype i = text.indexOf(mark);
    return i < 0 ? text : text.left(i);
}

} // namespace

bool isLabelled(const QString &text) { return text.contains(QStringLiteral("题名责任者项")); }

Position position(const QString &text)
{
    const RecordHelpers::RecordCounter c = RecordHelpers::ParseRecordCounter(text);
    Position p;
    // The total is held to 1..20 (35 gives 20, 0 gives 1); current is only raised to at least 1,
    // so it can be larger than total.
    p.total = qBound(1, c.total, 20);
    p.current = qMax(1, c.current);
    return p;
}

MagazineLookupRecord record(const QString &text)
{
    MagazineLookupRecord r;
    Reader in(text);
    if (in.find(QStringLiteral("ISSN/价格"))) {
        // The line is read without moving, so the "CNY" lookup below and the labels after it still
        // search this line.
        const QString rest = in.line(false);
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        // Example: " 1234-5678 (x) : CNY12" is cut at the colon to "1234-5678 (x)", then at '('
        // and trimmed to "1234-5678".
        r.issn = cutBefore((colon < 0 ? rest : rest.left(colon)).trimmed(), QLatin1Char('(')).trimmed();
    }
    // The last "CNY" after the point is used, and the point then moves past it, so every later
    // label is looked for only after the price's line.
    const qsizetype cny = in.lastIndexOf(QStringLiteral("CNY"));
    if (cny >= 0) {
        in.moveTo(cny + 3);
        // "15.00 (each)" gives "15.00"; text that does not parse as a number, such as "15 yuan",
        // is stored as "0".
        const QString price = cutBefore(in.line().trimmed(), QLatin1Char('(')).trimmed();
        bool ok = false;
        price.toDouble(&ok);
        r.price = ok ? price : QStringLiteral("0");
    }
    if (in.find(QStringLiteral("作品语种"))) r.language = in.line().trimmed();
    // Only the first blank-delimited word after the label becomes the title.
    if (in.find(QStringLiteral("题名责任者项"))) r.title = RecordHelpers::EscapeApostrophe(in.word().trimmed());
    if (in.find(QStringLiteral("出版发行项"))) {
        // The city is the first word. The rest of the line is read without moving; when it starts
        // with ':' the publisher is taken up to the first comma ("Beijing : Press, 2001" gives
        // "Press").
        r.city = in.word().trimmed();
        const QString rest = in.line(false);
        const QString afterPlace = rest.trimmed();
        if (afterPlace.startsWith(QLatin1Char(':'))) {
            const QString pub = afterPlace.mid(1);
            r.publisher = cutBefore(pub, QLatin1Char(',')).trimmed();
        }
        // Moves the point to the end of the imprint line so the next label is looked for after it.
        in.line();
    }
    if (in.find(QStringLiteral("载体形态项"))) {
        // The size is the text after the first ';', up to and including "cm": "120 p. ; 26cm x"
        // gives "26cm". Without a ';' no size is set.
        const QString rest = in.line();
        const qsizetype semi = rest.indexOf(QLatin1Char(';'));
        if (semi >= 0) {
            const QString after = rest.mid(semi + 1);
            const qsizetype cm = after.indexOf(QStringLiteral("cm"));
            r.size = (cm < 0 ? after : after.left(cm + 2)).trimmed();
        }
    }
    if (in.find(QStringLiteral("出版频率附注"))) {
        const QString rest = in.line().trimmed();
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        // The first blank-delimited word becomes the frequency, or the whole trimmed rest of the
        // line when it has no blank.
        r.frequency = blank <= 0 ? rest : rest.left(blank);
    }
    if (in.find(QStringLiteral("非控主题词"))) r.className = in.line().trimmed();
    if (in.find(QStringLiteral("中图分类号"))) r.classCode = in.line().trimmed();
    QStringList editors;
    // Each further occurrence of the label adds one editor line, and the editors are joined with
    // '/', e.g. "A/B"; with none the field is empty.
    while (in.find(QStringLiteral("个人名称等同")))
        editors << RecordHelpers::EscapeApostrophe(in.line().trimmed());
    r.editors = editors.join(QLatin1Char('/'));
    return r;
}

} // namespace MagazinePages
