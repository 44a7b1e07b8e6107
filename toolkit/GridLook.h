#pragma once
#include <QColor>
#include <QList>
#include <QString>

class Clock;
class QLabel;
class QTableView;
class QWidget;

// The common look of the record lists: status colours, grid style, paging bar, clock label.
namespace GridLook {

// The colour of a status text by its place in a comma-separated list of four words: first
// green (0,128,0), second blue, third red, fourth maroon (128,0,0), anything else black.
// Blanks around the commas are ignored; "Null" holds a place and never matches.
QColor ColourByStatus(const QString &text, const QString &list);

// Alternating light rows RGB(238,251,244), rows as high as the font needs, no grid lines,
// whole-row selection, no tool tips. Does nothing without a view.
void StyleGrid(QTableView *view);

// Places the caption label 10 px from the panel's left edge and the buttons from the right:
// the first 10 px from the right edge, each next one 10 px left of the one before. For panels
// without a layout; call it again when the panel is resized.
void AlignButtonRow(QWidget *panel, QWidget *label, const QList<QWidget *> &buttons);

// The label shows the clock's time as "yyyy年MM月dd日 hh时mm分".
void ShowNowLabel(QLabel *label, const Clock &clock);

} // namespace GridLook
