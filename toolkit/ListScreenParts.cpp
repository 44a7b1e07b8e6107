/*
 * Builds the shared pieces of list screens: a styled toolbar with text-under-icon buttons, export
 * and print menus, tree-list editing buttons, a quick-find strip, and grid setup with column
 * fitting. Buttons are added to the bar as widgets. The QAction that addWidget returns is kept
 * where callers must show or hide a button, since visibility goes through that action.
 * SetUpListGrid turns view sorting off, and KeepTitleSort hands the header's sort indicator to the
 * PageModel instead.
 */
#include "ListScreenParts.h"

#include "GridLook.h"
#include "PageModel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

QIcon ListToolIcon(const char *name, QStyle::StandardPixmap fallback)
{
    const QString path = QStringLiteral(":/icons/32/") + QLatin1String(name) + QStringLiteral(".png");
    // Uses the 32 px resource icon when it exists, otherwise the style's standard pixmap.
    if (QFile::exists(path)) return QIcon(path);
    return QApplication::style()->standardIcon(fallback);
}

QToolBar *MakeListToolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The style sheet is scoped by the object name ToolBar, so it reaches only this bar and its
    // tool buttons.
    bar->setStyleSheet(QStringLiteral(
        "QToolBar#ToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfd, stop:1 #e9eef2);"
        " border: none; spacing: 2px; padding: 2px 6px; }"
        "QToolBar#ToolBar QToolButton { min-width: 66px; padding: 3px 6px; border: 1px solid transparent;"
        " border-radius: 3px; }"
        "QToolBar#ToolBar QToolButton:hover { background: #dde8f2; border-color: #b6c8d8; }"
        "QToolBar#ToolBar QToolButton:pressed { background: #c9daea; }"));
    return bar;
}

QToolButton *AddListToolButton(QToolBar *bar, const char *name, const QString &caption, const QIcon &icon,
                               QAction **place)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(icon);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // addWidget returns the action standing for the button in the bar. place receives it when
    // given, and that action's visibility shows or hides the button.
    QAction *placed = bar->addWidget(b);
    if (place) *place = placed;
    return b;
}

ExportMenuItems AddExportMenu(QToolButton *button)
{
    ExportMenuItems items;
    items.menu = new QMenu(button);
    items.menu->setObjectName(QStringLiteral("ExportMenu"));
    // Each item is an action carrying an object name, so it can be looked up by name. The menu is
    // parented to button.
    auto item = [&items](const char *name, const QString &caption) { return AddMenuItem(items.menu, name, caption); };
    items.excel = item("OutToExcel", QStringLiteral("导出为Excel文件(*.xlsx)"));
    items.word = item("OutToWord", QStringLiteral("导出为Word文件(*.rtf)"));
    items.txt = item("OutToTxt", QStringLiteral("导出为文本文件(*.txt)"));
    items.htm = item("OutToHtm", QStringLiteral("导出为网页文件(*.htm)"));
    button->setMenu(items.menu);
    // InstantPopup opens the menu on any press, so the button triggers no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    return items;
}

TreeListButtons AddTreeListButtons(QToolBar *bar, const char *addIcon, const char *editIcon)
{
    TreeListButtons b;
    b.showTree = AddListToolButton(bar, "ShowTreeButton", QStringLiteral("隐藏类型树"),
                                   ListToolIcon("folder", QStyle::SP_DirIcon));
    b.selectColumns = AddListToolButton(bar, "SelectcolumnButton", QStringLiteral("设置输出列"),
                                        ListToolIcon("preferences-system", QStyle::SP_FileDialogDetailedView));
    // The edit separator and the places of add, edit and delete are kept so setEditing can toggle
    // them together. The closing separator is not kept and stays visible.
    b.editSeparator = bar->addSeparator();
    b.editSeparator->setObjectName(QStringLiteral("EditSeparator"));
    b.add = AddListToolButton(bar, "AddButton", QStringLiteral("添加(&A)"),
                              ListToolIcon(addIcon, QStyle::SP_FileDialogNewFolder), &b.addPlace);
    b.edit = AddListToolButton(bar, "EditButton", QStringLiteral("修改(&E)"),
                               ListToolIcon(editIcon, QStyle::SP_FileDialogInfoView), &b.editPlace);
    b.del = AddListToolButton(bar, "DelButton", QStringLiteral("删除(&D)"),
                              ListToolIcon("edit-delete", QStyle::SP_TrashIcon), &b.delPlace);
    bar->addSeparator();
    return b;
}

void TreeListButtons::setEditing(bool on) const
{
    // All four actions must be non-null, as AddTreeListButtons leaves them.
    for (QAction *a : {editSeparator, addPlace, editPlace, delPlace}) a->setVisible(on);
}

PrintMenuButton AddPrintMenuButton(QToolBar *bar)
{
    PrintMenuButton p;
    p.button = AddListToolButton(bar, "PrintButton", QStringLiteral("数据打印"),
                                 ListToolIcon("printer", QStyle::SP_FileDialogListView));
    // The print menu starts empty for callers to fill; InstantPopup makes the button open it on
    // press.
    p.menu = new QMenu(p.button);
    p.menu->setObjectName(QStringLiteral("PrintMenu"));
    p.button->setMenu(p.menu);
    p.button->setPopupMode(QToolButton::InstantPopup);
    return p;
}

QAction *AddMenuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

QFrame *MakeConditionStrip(QWidget *parent, QLabel **conditionLabel)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("QuickFindBox"));
    box->setStyleSheet(QStringLiteral("QFrame#QuickFindBox { background: #eef3f7; border: none;"
                                      " border-top: 1px solid #c8d3dc; border-bottom: 1px solid #c8d3dc; }"));
    auto *strip = new QHBoxLayout(box);
    strip->setContentsMargins(10, 5, 10, 5);
    auto *caption = new QLabel(QStringLiteral("快速查询"), box);
    caption->setObjectName(QStringLiteral("QuickFindCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto *label = new QLabel(box);
    label->setObjectName(QStringLiteral("ConditionLabel"));
    // PlainText makes any markup in the condition text show literally.
    label->setTextFormat(Qt::PlainText);
    strip->addWidget(caption);
    strip->addSpacing(16);
    strip->addWidget(label, 1);
    if (conditionLabel) *conditionLabel = label;
    return box;
}

void SetUpListGrid(QTableView *grid, PageModel *model)
{
    grid->setModel(model);
    GridLook::StyleGrid(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // View sorting is off while header clicks stay enabled, so ordering is left to the model
    // through KeepTitleSort.
    grid->setSortingEnabled(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(false);
}

void KeepTitleSort(QTableView *grid, PageModel *model)
{
    QHeaderView *h = grid->horizontalHeader();
    // Nothing happens when the header shows no indicator. Otherwise the indicated column is mapped
    // to its field name, and the model sorts by it in the shown order.
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0)
        model->sortBy(model->fieldName(h->sortIndicatorSection()), h->sortIndicatorOrder());
}

void FitListColumns(QTableView *grid, PageModel *model, const QWidget *footer, int minWidth, int maxWidth)
{
    grid->resizeColumnsToContents();
    // footer must be non-null, and the model's columns are taken to match the grid's.
    const QFontMetrics footerFont(footer->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        // A column takes the larger of its content plus 16 px and its footer text (with "00"
        // appended) plus 12 px, then is clamped. Example: content 80 gives 96, and a footer
        // measuring 100 gives 112. With bounds 40..300, the column becomes 112.
        const int footerWidth = footerFont.horizontalAdvance(model->footerText(c) + QStringLiteral("00")) + 12;
        const int w = std::max(grid->columnWidth(c) + 16, footerWidth);
        grid->setColumnWidth(c, std::clamp(w, minWidth, maxWidth));
    }
}
