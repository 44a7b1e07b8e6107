#pragma once
#include <QIcon>
#include <QObject>
#include <QStyle>
#include <QToolButton>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QWidget;

// The pieces the paged list screens build their tool bar and condition strip from, so that
// every list looks and behaves the same.

// A tool-bar picture from the program's icons, or the style's own when they are not linked in.
QIcon ListToolIcon(const char *name, QStyle::StandardPixmap fallback);

// The tool bar "ToolBar" of a list screen: fixed in place, big icons with the caption under them.
QToolBar *MakeListToolBar(QWidget *parent);

// Adds a tool button with that object name, caption and icon to the bar. When place is given it
// receives the bar's action of the button (hiding that action hides the button).
QToolButton *AddListToolButton(QToolBar *bar, const char *name, const QString &caption, const QIcon &icon,
                               QAction **place = nullptr);

// The same, with the button's click connected to a slot of the screen.
template <class Screen>
QToolButton *AddListToolButton(QToolBar *bar, const char *name, const QString &caption, const QIcon &icon,
                               Screen *screen, void (Screen::*slot)(), QAction **place = nullptr)
{
    QToolButton *b = AddListToolButton(bar, name, caption, icon, place);
    QObject::connect(b, &QToolButton::clicked, screen, slot);
    return b;
}

// The menu "ExportMenu" of the button 数据导出 with its four items: OutToExcel, OutToWord,
// OutToTxt and OutToHtm. The menu opens as soon as the button is pressed.
struct ExportMenuItems {
    QMenu *menu = nullptr;
    QAction *excel = nullptr;
    QAction *word = nullptr;
    QAction *txt = nullptr;
    QAction *htm = nullptr;
};
ExportMenuItems AddExportMenu(QToolButton *button);

// The same, with each item connected to a slot of the screen.
template <class Screen>
ExportMenuItems AddExportMenu(QToolButton *button, Screen *screen, void (Screen::*excel)(), void (Screen::*word)(),
                              void (Screen::*txt)(), void (Screen::*htm)())
{
    const ExportMenuItems items = AddExportMenu(button);
    QObject::connect(items.excel, &QAction::triggered, screen, excel);
    QObject::connect(items.word, &QAction::triggered, screen, word);
    QObject::connect(items.txt, &QAction::triggered, screen, txt);
    QObject::connect(items.htm, &QAction::triggered, screen, htm);
    return items;
}

// The strip "QuickFindBox" under the tool bar: the bold caption 快速查询 and the label
// "ConditionLabel" that shows the list's current condition (returned through conditionLabel).
QFrame *MakeConditionStrip(QWidget *parent, QLabel **conditionLabel);

class PageModel;
class QTableView;

// Sets up the grid of a paged list on its model: read-only, whole rows selected, several at a
// time, no row numbers, centred clickable titles that sort only the page shown.
void SetUpListGrid(QTableView *grid, PageModel *model);

// Sorts a newly fetched page the way the user last chose by a title click, so that the sort
// stays on the pages that follow. Does nothing when no title was clicked.
void KeepTitleSort(QTableView *grid, PageModel *model);

// Widens the grid's columns to their contents and to the footer's summaries under them, each
// between minWidth and maxWidth pixels.
void FitListColumns(QTableView *grid, PageModel *model, const QWidget *footer, int minWidth, int maxWidth);
