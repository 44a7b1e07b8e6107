/*
 * Shared helpers that colour status text, style grids, place buttons on panels without a layout
 * and show the time; the widget helpers return at once on a null widget.
 */
#include "GridLook.h"

#include "Clock.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTableView>

namespace GridLook {

QColor ColourByStatus(const QString &text, const QString &list)
{
    static const QColor colours[4] = {QColor(0, 128, 0), QColor(0, 0, 255), QColor(255, 0, 0), QColor(128, 0, 0)};
    const QString value = text.trimmed();
    const QStringList words = list.split(QLatin1Char(','));
    // Only the first four words count, and a word's position picks its colour. Example: with list
    // "out, in ,Null,lost", text " in" gives blue (0,0,255), while "Null" matches nothing and
    // gives black.
    for (int i = 0; i < words.size() && i < 4; ++i) {
        const QString w = words.at(i).trimmed();
        // An empty word also holds its place without matching, so ",in" makes "in" blue.
        if (w.isEmpty() || w == QLatin1String("Null")) continue;
        if (w == value) return colours[i];
    }
    return QColor(0, 0, 0);
}

void StyleGrid(QTableView *view)
{
    if (!view) return;
    view->setAlternatingRowColors(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::AlternateBase, QColor(238, 251, 244));
    view->setPalette(pal);
    view->setShowGrid(false);
    view->setFrameShape(QFrame::StyledPanel);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setToolTipDuration(0);
    // Rows fit the font (Chinese glyphs need more than a fixed 16 px) with a little air.
    const int rowHeight = QFontMetrics(view->font()).height() + 6;
    QHeaderView *rows = view->verticalHeader();
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
}

void AlignButtonRow(QWidget *panel, QWidget *label, const QList<QWidget *> &buttons)
{
    if (!panel) return;
    const int h = panel->height();
    // The label is centred vertically, with its top held at 0 when it is taller than the panel.
    if (label) label->move(10, std::max(0, (h - label->height()) / 2));
    int right = panel->width() - 10;
    for (QWidget *b : buttons) {
        if (!b) continue;
        // Example: a panel 400 px wide with 80 px buttons puts the first at x 310 and the second
        // at 220.
        b->move(right - b->width(), std::max(0, (h - b->height()) / 2));
        right -= b->width() + 10;
    }
}

void ShowNowLabel(QLabel *label, const Clock &clock)
{
    if (!label) return;
    label->setText(clock.now().toString(QStringLiteral("yyyy年MM月dd日 hh时mm分")));
}

} // namespace GridLook
