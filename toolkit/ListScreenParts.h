#pragma once
#include <QIcon>
#include <QObject>
#include <QStyle>
#include <QToolBar>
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

// 高级查询 (AFindButton) and 显示全部 (ShowAllButton) followed by a separator, connected to the
// screen's AFindButtonClick and ShowAllButtonClick.
struct FindButtons {
    QToolButton *find = nullptr;
    QToolButton *showAll = nullptr;
};
template <class Screen>
FindButtons AddFindButtons(QToolBar *bar, Screen *screen)
{
    FindButtons b;
    b.find = AddListToolButton(bar, "AFindButton", QStringLiteral("高级查询"),
                               ListToolIcon("system-search", QStyle::SP_FileDialogContentsView), screen,
                               &Screen::AFindButtonClick);
    b.showAll = AddListToolButton(bar, "ShowAllButton", QStringLiteral("显示全部"),
                                  ListToolIcon("view-refresh", QStyle::SP_BrowserReload), screen,
                                  &Screen::ShowAllButtonClick);
    bar->addSeparator();
    return b;
}

// The end of a list's tool bar: 数据导出 (ExportButton) with its menu, a separator and 退出当前
// (QuitButton), connected to the screen's OutToExcelClick, OutToWordClick, OutToTxtClick,
// OutToHtmClick and QuitButtonClick.
struct ExportAndQuitButtons {
    QToolButton *exportButton = nullptr;
    ExportMenuItems exports;
    QToolButton *quit = nullptr;
};
template <class Screen>
ExportAndQuitButtons AddExportAndQuit(QToolBar *bar, Screen *screen)
{
    ExportAndQuitButtons b;
    b.exportButton = AddListToolButton(bar, "ExportButton", QStringLiteral("数据导出"),
                                       ListToolIcon("x-office-spreadsheet", QStyle::SP_DialogSaveButton));
    b.exports = AddExportMenu(b.exportButton, screen, &Screen::OutToExcelClick, &Screen::OutToWordClick,
                              &Screen::OutToTxtClick, &Screen::OutToHtmClick);
    bar->addSeparator();
    b.quit = AddListToolButton(bar, "QuitButton", QStringLiteral("退出当前"),
                               ListToolIcon("system-log-out", QStyle::SP_DialogCloseButton), screen,
                               &Screen::QuitButtonClick);
    return b;
}

// The start of the tool bar of a list with a tree: 隐藏类型树 (ShowTreeButton), 设置输出列
// (SelectcolumnButton), the separator EditSeparator, then 添加, 修改 and 删除 (AddButton,
// EditButton, DelButton) and a separator, connected to the screen's slots of those names.
// setEditing(false) hides the separator and the three commands for looking up only.
struct TreeListButtons {
    QToolButton *showTree = nullptr;
    QToolButton *selectColumns = nullptr;
    QAction *editSeparator = nullptr;
    QToolButton *add = nullptr;
    QToolButton *edit = nullptr;
    QToolButton *del = nullptr;
    QAction *addPlace = nullptr;        // the tool-bar places of the three buttons
    QAction *editPlace = nullptr;
    QAction *delPlace = nullptr;

    void setEditing(bool on) const;
};
TreeListButtons AddTreeListButtons(QToolBar *bar, const char *addIcon, const char *editIcon);
template <class Screen>
TreeListButtons AddTreeListButtons(QToolBar *bar, Screen *screen, const char *addIcon, const char *editIcon)
{
    const TreeListButtons b = AddTreeListButtons(bar, addIcon, editIcon);
    QObject::connect(b.showTree, &QToolButton::clicked, screen, &Screen::ShowTreeButtonClick);
    QObject::connect(b.selectColumns, &QToolButton::clicked, screen, &Screen::SelectcolumnButtonClick);
    QObject::connect(b.add, &QToolButton::clicked, screen, &Screen::AddButtonClick);
    QObject::connect(b.edit, &QToolButton::clicked, screen, &Screen::EditButtonClick);
    QObject::connect(b.del, &QToolButton::clicked, screen, &Screen::DelButtonClick);
    return b;
}

// 数据打印 (PrintButton) with its menu PrintMenu, opening as soon as the button is pressed; the
// screen adds the items (AddMenuItem).
struct PrintMenuButton {
    QToolButton *button = nullptr;
    QMenu *menu = nullptr;
};
PrintMenuButton AddPrintMenuButton(QToolBar *bar);
QAction *AddMenuItem(QMenu *menu, const char *name, const QString &caption);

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
