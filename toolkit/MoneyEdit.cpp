/*
 * Switches an amount field between two texts: the formatted amount with its unit while it does not
 * have the focus, and the plain number while it is edited. Each focus change reparses the current
 * text and rewrites it only when it parses and has nothing beyond cents.
 */
#include "MoneyEdit.h"

#include <QFocusEvent>
#include <QTimer>

MoneyEdit::MoneyEdit(const QString &unit, QWidget *parent) : QLineEdit(parent), unit_(unit)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(24);
    setValue(Money());
}

void MoneyEdit::setValue(const Money &m)
{
    setText(m.toPlain());
    // While the field has the focus the plain text stays, and focusOutEvent formats it later.
    if (!hasFocus()) showFormatted();
}

QString MoneyEdit::amountText() const
{
    QString t = text().trimmed();
    // The unit is cut only as a suffix: "12天" with unit "天" gives "12".
    if (!unit_.isEmpty() && t.endsWith(unit_)) t.chop(unit_.size());
    return t.trimmed();
}

void MoneyEdit::showFormatted()
{
    bool ok = false;
    const Money m = Money::parse(amountText(), &ok);
    // Only amounts the display shows exactly are reformatted; anything else stays for saving to
    // point at.
    if (ok && m.roundedToCents() == m) setText(m.toDisplay() + unit_);
}

void MoneyEdit::focusInEvent(QFocusEvent *event)
{
    bool ok = false;
    const Money m = Money::parse(amountText(), &ok);
    if (ok && m.roundedToCents() == m) setText(m.toPlain());
    QLineEdit::focusInEvent(event);
    // The selection is made on the next event-loop turn, after the focus change has been handled,
    // and is skipped if the focus has already left.
    QTimer::singleShot(0, this, [this] { if (hasFocus()) selectAll(); });
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The base handling runs first, so the field has lost the focus before the text is
    // reformatted.
    showFormatted();
}
