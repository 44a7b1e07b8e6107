/*
 * Builds the program's main window: a menu bar, a top tool bar, a left bar of circulation buttons
 * with F1–F10 keys, a background picture area and a three-panel status bar. Every menu item is
 * registered by object name in items_ and runs RunCommand, which looks the name up in handlers_,
 * filled by wireCommands and the wire*Commands functions. Tool buttons tied to an item, popup
 * entries and keys all go through ClickMenuItem, so an item disabled by the permissions also
 * blocks its buttons. Each non-spontaneous show reapplies the permissions and refreshes the status
 * bar and the background; activation offers the overdue lists once, and closing asks, backs up and
 * quits.
 */
#include "TfrmMain.h"
#include "CurrentClock.h"
#include "SubsystemCommands.h"

#include "BackupOnExit.h"
#include "BackupRestore.h"
#include "BuildInfo.h"
#include "Clock.h"
#include "Commands.h"
#include "Database.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Permissions.h"
#include "TIniIo.h"
#include "TfrmChangePas.h"
#include "TfrmClearData.h"
#include "TfrmRentCardPrintInforSet.h"
#include "TfrmSysParameterSet.h"
#include "TfrmZ3950Servers.h"
#include "TfrmUserSet.h"
#include "Tfrmabout.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral(QUILLORY_TITLE);
// The built-in background drawing, used whenever no operator picture has been loaded.
const QString kDefaultPicture = QStringLiteral(":/pictures/MainBack.svg");
// Blank pixels between a left-bar picture and its caption.
constexpr int kCaptionGap = 8;

// One line of a menu: an item's object name, caption and icon ("" none), or a separator.
struct MenuLine {
    // A line written as {} leaves name null, which addItems turns into a separator; with the
    // defaults, a two-field line such as {"N_IniBackImage", "默认背景"} becomes an item without an
    // icon.
    const char *name = nullptr;
    const char *caption = "";
    const char *icon = "";
};

// Builds a resource path from an icon name; png("printer") gives ":/icons/32/printer.png" and
// svg("printer") the same name under ":/icons/scalable/" with ".svg".
QString png(const char *name) { return QStringLiteral(":/icons/32/") + QLatin1String(name) + QStringLiteral(".png"); }
QString svg(const char *name) { return QStringLiteral(":/icons/scalable/") + QLatin1String(name) + QStringLiteral(".svg"); }

void drawPicture(QPainter &p, const QString &file, const QRectF &rect)
{
    // The choice is made by extension alone: .svg files are rendered as vectors into rect, and any
    // other file is loaded as an image and drawn stretched into rect.
    if (file.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer r(file);
        r.render(&p, rect);
    } else {
        p.drawImage(rect, QImage(file));
    }
}

// A tool-bar picture: a Tango icon, optionally with a smaller one (arrow, plus, magnifier) in
// its lower right corner, drawn for normal and double-density screens. `gap` leaves blank
// pixels right of the picture, to separate it from a caption beside it.
QIcon toolIcon(const QString &base, const QString &badge, int size, int gap = 0)
{
    QIcon icon;
    // One pixmap per density; for size 50 and gap 8 each is 58×50 logical pixels, which is 116×100
    // device pixels at ratio 2, and the picture keeps the left 50×50.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pm(QSize(size + gap, size) * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (badge.isEmpty()) {
            drawPicture(p, base, QRectF(0, 0, size, size));
        } else {
            // The base shrinks to 86% of the square at the top left and the badge takes 54% from
            // 46% in, so with size 50 the badge spans 23..50 and reaches the corner, overlapping
            // the base.
            drawPicture(p, base, QRectF(0, 0, size * 0.86, size * 0.86));
            drawPicture(p, badge, QRectF(size * 0.46, size * 0.46, size * 0.54, size * 0.54));
        }
        // Painting must be finished before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

// The background picture: the operator's picture stretched over the whole area, or the
// built-in drawing scaled to cover the area without distortion.
class MainBackView : public QWidget {
public:
    // The SVG is parsed once here; paintEvent renders it again only when the cache has to be
    // rebuilt.
    explicit MainBackView(QWidget *parent) : QWidget(parent), svg_(kDefaultPicture)
    {
        setObjectName(QStringLiteral("MainBack"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The cached pixmap covers the whole widget, so Qt need not clear the background before
        // each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setPicture(const QImage &image, const QString &file)
    {
        image_ = image;
        file_ = file;
        // Emptying the cache forces paintEvent to rebuild it with the new picture.
        cache_ = QPixmap();
        update();
    }
    QString file() const { return file_; }
    bool hasPicture() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = size() * ratio;
        // The cache is rebuilt only when the size in device pixels changes or after setPicture
        // emptied it; other repaints just copy the pixmap.
        if (cache_.size() != pixels) {
            cache_ = QPixmap(pixels);
            cache_.setDevicePixelRatio(ratio);
            // The fill colour shows wherever neither the operator's picture nor the drawing is
            // painted.
            cache_.fill(QColor(0xee, 0xf2, 0xef));
            QPainter cp(&cache_);
            cp.setRenderHint(QPainter::SmoothPixmapTransform);
            cp.setRenderHint(QPainter::Antialiasing);
            if (!image_.isNull()) {
                // The operator's picture is stretched to the widget's size without keeping its
                // aspect ratio.
                cp.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), image_);
            } else if (svg_.isValid()) {
                const QSizeF natural = svg_.defaultSize();
                // The larger of the two factors makes the drawing cover the area; for an 800×600
                // drawing in a 1000×600 area the scale is 1.25, giving 1000×750.
                const qreal scale = std::max(width() / natural.width(), height() / natural.height());
                const QSizeF drawn = natural * scale;
                // Keep the floor in view: crop from the top rather than the bottom.
                const QRectF target((width() - drawn.width()) / 2, height() - drawn.height(), drawn.width(), drawn.height());
                svg_.render(&cp, target);
            }
        }
        p.drawPixmap(0, 0, cache_);
    }

private:
    QSvgRenderer svg_;
    QImage image_;
    QString file_;
    QPixmap cache_;
};

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kTitle);
    {
        QIcon logo;
        QSvgRenderer r(QStringLiteral(":/pictures/Logo.svg"));
        // Each size is a full render of the logo SVG into a transparent square, so the platform
        // can choose a sharp icon for each place it is shown.
        for (int s : {16, 32, 48, 64, 128}) {
            QPixmap pm(s, s);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            r.render(&p);
            p.end();
            logo.addPixmap(pm);
        }
        setWindowIcon(logo);
    }
    resize(1200, 760);
    setMinimumSize(900, 600);

    // The order matters: buildShortcuts looks up the left-bar buttons made by buildCentralArea,
    // and FormShow later writes into the labels made by buildStatusBar.
    buildMenu();
    buildTopToolBar();
    buildCentralArea();
    buildStatusBar();
    buildShortcuts();
    wireCommands();
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmMain::~TfrmMain() = default;

// ---------------------------------------------------------------- building the window

QMenu *TfrmMain::addMenu(QMenu *parent, const char *name, const QString &caption, const QString &icon)
{
    // A null parent makes a top-level menu on the menu bar; otherwise a submenu is added to
    // parent.
    QMenu *m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    if (!icon.isEmpty())
        m->setIcon(QIcon(icon));
    return m;
}

QAction *TfrmMain::addItem(QMenu *menu, const char *name, const QString &caption, const QString &icon)
{
    const QString n = QString::fromLatin1(name);
    auto *a = new QAction(caption, this);
    a->setObjectName(n);
    if (!icon.isEmpty())
        a->setIcon(QIcon(icon));
    menu->addAction(a);
    // The action is found by its object name through items_; a second item with the same name
    // would replace the first in the hash.
    items_.insert(n, a);
    // The handler is looked up by name only when the item is triggered, so handlers added after
    // the menu is built still work.
    connect(a, &QAction::triggered, this, [this, n] { RunCommand(n); });
    return a;
}

void TfrmMain::buildMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // Adds the lines of a menu: items by object name, caption and icon, separators where the
    // name is missing.
    auto addItems = [this](QMenu *menu, std::initializer_list<MenuLine> lines) {
        for (const MenuLine &l : lines) {
            if (!l.name)
                menu->addSeparator();
            else
                addItem(menu, l.name, QString::fromUtf8(l.caption), *l.icon ? png(l.icon) : QString());
        }
    };

    QMenu *m = addMenu(nullptr, "N_SystemSet", QStringLiteral("系统设置"));
    addItems(m, {
        {"N_admin", "用户设置", "system-users"},
        {"N_Sysparameter", "系统参数设置", "preferences-system"},
        {"N_BookType", "书籍类别设置", "folder"},
        {"N_ReaderType", "读者类型设置", "contact-new"},
        {"N_BookConcern", "出版社信息设置", "applications-office"},
        {"N_CardInforSet", "借书证打印设置", "printer"},
        {"N_Z3950Servers", "Z39.50/SRU 服务器设置", "internet-web-browser"},
    });
    m->addSeparator();
    QMenu *back = addMenu(m, "N_BackGroup", QStringLiteral("背景设置"), png("preferences-desktop-wallpaper"));
    addItems(back, {
        {"N_IniBackImage", "默认背景"},
        {"N_DIYBackImage", "自选背景", "image-x-generic"},
    });
    m->addSeparator();
    addItems(m, {
        {"N_IniData", "数据初始化", "edit-clear"},
        {"N_DataSet", "网络版设置", "network-server"},
        {},
        {"N_Quit", "退出本系统", "system-log-out"},
    });

    m = addMenu(nullptr, "N_DateManager", QStringLiteral("数据管理"));
    addItems(m, {
        {"N_BookManager", "图书管理", "x-office-address-book"},
        {"N_MagazineManager", "期刊管理", "internet-news-reader"},
        {"N_ReaderManager", "读者管理", "system-users"},
    });
    m->addSeparator()->setObjectName(QStringLiteral("N_LoadSeparator"));
    QMenu *marc = addMenu(m, "N_Marc", QStringLiteral("导入Marc数据"), png("document-open"));
    addItems(marc, {
        {"N_MarcLoad", "导入图书Marc数据"},
        {"N_MarcLoadForMag", "导入期刊Marc数据"},
    });
    QMenu *excel = addMenu(m, "N_ExcelLoad", QStringLiteral("导入Excl数据"), png("x-office-spreadsheet"));
    addItems(excel, {
        {"ExcelFromBook", "导入图书Excel数据"},
        {"ExcelFromMagazine", "导入期刊Excel数据"},
        {"ExcelFromReader", "导入读者Excel数据"},
    });

    m = addMenu(nullptr, "N_BaseControl", QStringLiteral("基本操作"));
    addItems(m, {
        {"N_RentBook", "图书借阅", "go-next"},
        {"N_ReletBook", "图书续借", "view-refresh"},
        {"N_BackBook", "图书归还", "go-previous"},
        {},
        {"N_RentMagazine", "期刊借阅", "go-next"},
        {"N_ReletMagazine", "期刊续借", "view-refresh"},
        {"N_BackMagazine", "期刊归还", "go-previous"},
        {},
        {"N_AddBook", "新增图书", "x-office-address-book"},
        {"N_AddMagazine", "新增期刊", "internet-news-reader"},
        {"N_AddReader", "新增读者", "contact-new"},
        {},
        {"N_ActiveFixedRent", "包租充值", "package-x-generic"},
        {"N_LostControl", "挂失解挂", "system-lock-screen"},
        {"N_LogOut", "读者注销", "process-stop"},
        {},
        {"N17", "制作条码", "printer"},
    });

    m = addMenu(nullptr, "N_DataFind", QStringLiteral("数据查询"));
    addItems(m, {
        {"N_FindBookInfor", "图书资料数据查询", "edit-find"},
        {"N_FindMagazineInfor", "期刊资料数据查询", "edit-find"},
        {"N_FindReaderInfor", "读者资料数据查询", "edit-find"},
        {},
        {"N_FindBookRentInfor", "图书借阅数据查询", "system-search"},
        {"N_FindMagazineRentInfor", "期刊借阅数据查询", "system-search"},
        {"N_FindBookReletInfor", "图书续借记录查询"},
        {"N_FindMagazineReletInfor", "期刊续借记录查询"},
        {"N_ActiveFixedRentInfor", "读者包租充值查询"},
        {"N_FindReaderLostInfor", "读者挂失解挂查询"},
        {"N_FindReaderLogOutInfor", "读者注销记录查询"},
        {},
        {"N_BookOut", "图书到期未还数据", "dialog-warning"},
        {"N_MagazineOut", "期刊到期未还数据", "dialog-warning"},
    });

    m = addMenu(nullptr, "N_DataCount", QStringLiteral("数据分析"));
    addItems(m, {
        {"N_BookDataAnalys", "图书数据统计分析", "x-office-spreadsheet"},
        {"N_BookKindAnalys", "图书分类统计分析"},
        {"N_BookInputAnaly", "图书录入批次统计"},
        {"N_MagazineDataAnalys", "期刊数据统计分析"},
        {"N_ReaderDataAnalys", "读者数据统计分析"},
        {},
        {"N_DaysDataAnalys", "今日数据统计分析", "office-calendar"},
        {"N_MoneyDataAnalys", "资金数据统计分析", "accessories-calculator"},
        {},
        {"N_BookRentDataTaxis", "图书借阅排名分析"},
        {"N_MagazineRentDataTaxis", "期刊借阅排名分析"},
        {"N_ReaderRentDataTaxis", "读者借阅排名分析"},
    });

    m = addMenu(nullptr, "N_DateOptions", QStringLiteral("系统维护"));
    addItems(m, {
        {"N_BackupData", "数据备份", "document-save"},
        {"N_ReBackData", "数据还原", "edit-undo"},
        {"N_CompactData", "数据压缩", "drive-harddisk"},
        {"N_ClearData", "数据清理", "edit-delete"},
        {},
        {"N_ChangePas", "修改登录密码", "system-lock-screen"},
    });

    m = addMenu(nullptr, "N_HelpInfor", QStringLiteral("帮助"));
    addItems(m, {
        {"N_IntroduceOfUse", "使用帮助", "help-browser"},
        {"N_VisitUs", "访问我们", "internet-web-browser"},
        {"N_Update", "在线升级", "system-software-update"},
        {},
        {"N_About", "版本说明", "dialog-information"},
    });
}

QToolButton *TfrmMain::addToolButton(QToolBar *bar, const char *name, const QString &caption, const QIcon &icon,
                                     const QString &menuName)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(icon);
    // Icon size and button style are copied from the bar when the button is created, because the
    // button is added as a widget and not built from an action.
    b->setIconSize(bar->iconSize());
    b->setToolButtonStyle(bar->toolButtonStyle());
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Going through ClickMenuItem makes the button follow the enabled state of its menu item; with
    // an empty menuName nothing is connected and the caller wires the button.
    if (!menuName.isEmpty())
        connect(b, &QToolButton::clicked, this, [this, menuName] { ClickMenuItem(menuName); });
    bar->addWidget(b);
    return b;
}

QMenu *TfrmMain::addPopup(const char *name, const QList<std::pair<const char *, const char *>> &entries,
                          const QStringList &captions)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < entries.size(); ++i) {
        // Captions are matched to entries by index; captions.value returns an empty caption when
        // there are fewer captions than entries.
        auto *a = menu->addAction(captions.value(i));
        a->setObjectName(QString::fromLatin1(entries[i].first));
        const QString target = QString::fromLatin1(entries[i].second);
        connect(a, &QAction::triggered, this, [this, target] { ClickMenuItem(target); });
    }
    return menu;
}

void TfrmMain::buildTopToolBar()
{
    TopToolBar = new QToolBar(QStringLiteral("工具栏"), this);
    TopToolBar->setObjectName(QStringLiteral("TopToolBar"));
    TopToolBar->setMovable(false);
    TopToolBar->setFloatable(false);
    TopToolBar->setIconSize(QSize(32, 32));
    TopToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TopToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    TopToolBar->setStyleSheet(QStringLiteral(
        "QToolBar#TopToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfd, stop:1 #e9eef2);"
        " border-bottom: 1px solid #c9d2da; padding: 2px 6px; spacing: 2px; }"
        "QToolBar#TopToolBar QToolButton { min-width: 66px; padding: 3px 4px; border: 1px solid transparent;"
        " border-radius: 4px; color: #23323f; }"
        "QToolBar#TopToolBar QToolButton:hover { background: #dde8f2; border-color: #b6c8d8; }"
        "QToolBar#TopToolBar QToolButton:pressed { background: #c9daea; }"
        "QToolBar#TopToolBar QToolButton::menu-indicator { image: none; width: 0px; }"));
    addToolBar(Qt::TopToolBarArea, TopToolBar);

    QToolBar *t = TopToolBar;
    addToolButton(t, "TB_BookManager", QStringLiteral("图书管理"), QIcon(png("x-office-address-book")), QStringLiteral("N_BookManager"));
    addToolButton(t, "TB_MagazineManager", QStringLiteral("期刊管理"), QIcon(png("internet-news-reader")), QStringLiteral("N_MagazineManager"));
    addToolButton(t, "TB_ReaderManager", QStringLiteral("读者管理"), QIcon(png("system-users")), QStringLiteral("N_ReaderManager"));
    t->addSeparator();

    QToolButton *b = addToolButton(t, "TB_FindBookInfor", QStringLiteral("书籍查询"), QIcon(png("edit-find")), {});
    b->setMenu(addPopup("BookFindMenu", {{"N5", "N_FindBookInfor"}, {"N15", "N_FindMagazineInfor"}},
                        {QStringLiteral("图书资料数据查询"), QStringLiteral("期刊资料数据查询")}));
    // InstantPopup opens the menu on any press of the button, since these buttons have no command
    // of their own.
    b->setPopupMode(QToolButton::InstantPopup);
    b = addToolButton(t, "TB_FindMagazineInfor", QStringLiteral("借阅查询"), QIcon(png("system-search")), {});
    b->setMenu(addPopup("RentInforMenu", {{"N18", "N_FindBookRentInfor"}, {"N19", "N_FindMagazineRentInfor"}},
                        {QStringLiteral("图书借阅信息查询"), QStringLiteral("期刊借阅信息查询")}));
    b->setPopupMode(QToolButton::InstantPopup);
    addToolButton(t, "TB_FindReaderInfor", QStringLiteral("读者查询"),
                  toolIcon(svg("system-users"), svg("system-search"), 32), QStringLiteral("N_FindReaderInfor"));
    t->addSeparator();

    addToolButton(t, "TB_LostControl", QStringLiteral("挂失解挂"), QIcon(png("system-lock-screen")), QStringLiteral("N_LostControl"));
    addToolButton(t, "TB_LogOut", QStringLiteral("读者注销"), QIcon(png("process-stop")), QStringLiteral("N_LogOut"));
    t->addSeparator();

    addToolButton(t, "TB_DaysDataCount", QStringLiteral("今日数据"), QIcon(png("office-calendar")), QStringLiteral("N_DaysDataAnalys"));
    addToolButton(t, "TB_MoneyCount", QStringLiteral("资金统计"), QIcon(png("accessories-calculator")), QStringLiteral("N_MoneyDataAnalys"));
    b = addToolButton(t, "TB_TaxisAboutRent", QStringLiteral("借阅排名"), QIcon(png("x-office-spreadsheet")), {});
    b->setMenu(addPopup("TaxisCountMenu",
                        {{"N20", "N_BookRentDataTaxis"}, {"N21", "N_MagazineRentDataTaxis"}, {"N22", "N_ReaderRentDataTaxis"}},
                        {QStringLiteral("图书借阅排名"), QStringLiteral("期刊借阅排名"), QStringLiteral("读者借阅排名")}));
    b->setPopupMode(QToolButton::InstantPopup);
    t->addSeparator();

    // Kept for the layout of the tool bar; it has no command.
    QToolButton *mulct = addToolButton(t, "TB_MulctOfLost", QStringLiteral("丢失罚款"), QIcon(png("dialog-warning")), {});
    // The last action of the bar is the widget action holding the button just added; hiding it and
    // the button removes the button's place from the bar.
    t->actions().constLast()->setVisible(false);
    mulct->setVisible(false);

    b = addToolButton(t, "TB_QuitSys", QStringLiteral("退出系统"), QIcon(png("system-log-out")), {});
    // The quit button calls N_QuitClick directly instead of going through ClickMenuItem, so it
    // works whatever the permissions of N_Quit.
    connect(b, &QToolButton::clicked, this, &TfrmMain::N_QuitClick);
}

void TfrmMain::buildCentralArea()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainArea"));
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    LeftCoolBar = new QWidget(central);
    LeftCoolBar->setObjectName(QStringLiteral("LeftCoolBar"));
    LeftCoolBar->setAttribute(Qt::WA_StyledBackground);
    LeftCoolBar->setStyleSheet(QStringLiteral(
        "QWidget#LeftCoolBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #e8eef3, stop:1 #dbe4eb);"
        " border-right: 1px solid #c2cdd6; }"
        "QToolBar#LeftToolBar { background: transparent; border: none; spacing: 2px; }"
        "QToolBar#LeftToolBar QToolButton { padding: 2px 6px 2px 2px; border: 1px solid transparent; border-radius: 5px;"
        " color: #1f2d3a; }"
        "QToolBar#LeftToolBar QToolButton:hover { background: #f4f8fb; border-color: #aebfce; }"
        "QToolBar#LeftToolBar QToolButton:pressed { background: #c9daea; }"));
    auto *col = new QVBoxLayout(LeftCoolBar);
    col->setContentsMargins(6, 6, 6, 6);
    col->setSpacing(0);

    LeftToolBar = new QToolBar(QStringLiteral("流通操作"), LeftCoolBar);
    LeftToolBar->setObjectName(QStringLiteral("LeftToolBar"));
    LeftToolBar->setOrientation(Qt::Vertical);
    LeftToolBar->setMovable(false);
    LeftToolBar->setFloatable(false);
    // The width of 50 plus kCaptionGap matches the pixmaps toolIcon makes below, so the blank gap
    // is kept between picture and caption.
    LeftToolBar->setIconSize(QSize(50 + kCaptionGap, 50));
    // Picture and caption side by side: ten 50-pixel buttons fit a window of 768 pixels.
    LeftToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    LeftToolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The tool bar fills its cool bar from top to bottom, whatever the window's height.
    col->addWidget(LeftToolBar, 1);

    struct Left { const char *name; const char *caption; QString base; QString badge; const char *item; };
    const QString book = svg("x-office-address-book"), paper = svg("internet-news-reader");
    const QList<Left> left = {
        {"TB_RentBook", "借阅图书【F1】", book, svg("go-next"), "N_RentBook"},
        {"TB_ReletBook", "续借图书【F2】", book, svg("view-refresh"), "N_ReletBook"},
        {"TB_BackBook", "归还图书【F3】", book, svg("go-previous"), "N_BackBook"},
        {"TB_RentMagazine", "借阅期刊【F4】", paper, svg("go-next"), "N_RentMagazine"},
        {"TB_ReletMagazine", "续借期刊【F5】", paper, svg("view-refresh"), "N_ReletMagazine"},
        {"TB_BackMagazine", "归还期刊【F6】", paper, svg("go-previous"), "N_BackMagazine"},
        {"TB_AddBook", "新增图书【F7】", book, svg("list-add"), "N_AddBook"},
        {"TB_AddMagazine", "新增期刊【F8】", paper, svg("list-add"), "N_AddMagazine"},
        {"TB_AddReader", "新增读者【F9】", svg("system-users"), svg("list-add"), "N_AddReader"},
        {"TB_ActiveFixedRent", "包租充值【F10】", svg("package-x-generic"), svg("list-add"), "N_ActiveFixedRent"},
    };
    int widest = 0;
    QList<QToolButton *> buttons;
    for (const Left &l : left) {
        QToolButton *b = addToolButton(LeftToolBar, l.name, QString::fromUtf8(l.caption), toolIcon(l.base, l.badge, 50, kCaptionGap),
                                       QString::fromLatin1(l.item));
        widest = std::max(widest, b->sizeHint().width());
        buttons << b;
        // Separators after the third, sixth and ninth buttons split the bar into book circulation,
        // periodical circulation, additions and the last button on its own.
        if (buttons.size() == 3 || buttons.size() == 6 || buttons.size() == 9)
            LeftToolBar->addSeparator();
    }
    // All buttons get the widest natural width plus 8, so they line up; if the widest hint is 160,
    // every button is 168 pixels wide.
    for (QToolButton *b : buttons)
        b->setFixedWidth(widest + 8);

    MainBack = new MainBackView(central);
    row->addWidget(LeftCoolBar);
    row->addWidget(MainBack, 1);
    setCentralWidget(central);
}

void TfrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("BottomShow"));
    bar->setSizeGripEnabled(false);
    // The operator panel is an ordinary status-bar widget on the left; the database and date
    // panels are permanent widgets on the right.
    operatorPanel_ = new QLabel(bar);
    operatorPanel_->setObjectName(QStringLiteral("OperatorPanel"));
    operatorPanel_->setContentsMargins(6, 0, 12, 0);
    bar->addWidget(operatorPanel_);
    databasePanel_ = new QLabel(bar);
    databasePanel_->setObjectName(QStringLiteral("DatabasePanel"));
    databasePanel_->setContentsMargins(12, 0, 12, 0);
    bar->addPermanentWidget(databasePanel_);
    datePanel_ = new QLabel(bar);
    datePanel_->setObjectName(QStringLiteral("DatePanel"));
    datePanel_->setContentsMargins(12, 0, 6, 0);
    bar->addPermanentWidget(datePanel_);
}

void TfrmMain::buildShortcuts()
{
    // The order follows the captions 【F1】 to 【F10】 given in buildCentralArea, so entry i goes with
    // key F(i+1).
    static const char *const keyButtons[] = {"TB_RentBook", "TB_ReletBook", "TB_BackBook", "TB_RentMagazine",
                                             "TB_ReletMagazine", "TB_BackMagazine", "TB_AddBook", "TB_AddMagazine",
                                             "TB_AddReader", "TB_ActiveFixedRent"};
    for (int i = 0; i < 10; ++i) {
        // Qt::Key_F1 to Key_F10 are consecutive codes, so Key_F1 + i gives F1 for i = 0 and F10
        // for i = 9.
        auto *key = new QShortcut(QKeySequence(Qt::Key_F1 + i), this);
        key->setObjectName(QStringLiteral("F%1").arg(i + 1));
        key->setContext(Qt::WindowShortcut);
        QToolButton *button = LeftToolBar->findChild<QToolButton *>(QString::fromLatin1(keyButtons[i]));
        // A key clicks its left-bar button, so it passes the same permission check in
        // ClickMenuItem as a mouse click.
        connect(key, &QShortcut::activated, button, &QToolButton::click);
    }
}

// The commands that work today. Screens of later versions are added here, one entry each;
// every other menu item says that its function is not available yet.
void TfrmMain::wireCommands()
{
    handlers_.insert(QStringLiteral("N_IniBackImage"), [this] { N_IniBackImageClick(); });
    handlers_.insert(QStringLiteral("N_DIYBackImage"), [this] { N_DIYBackImageClick(); });
    handlers_.insert(QStringLiteral("N_DataSet"), [this] { N_DataSetClick(); });
    handlers_.insert(QStringLiteral("N_Quit"), [this] { N_QuitClick(); });
    handlers_.insert(QStringLiteral("N_IntroduceOfUse"), [this] { N_IntroduceOfUseClick(); });
    handlers_.insert(QStringLiteral("N_VisitUs"), [this] { N_VisitUsClick(); });
    handlers_.insert(QStringLiteral("N_Update"), [this] { N_UpdateClick(); });
    handlers_.insert(QStringLiteral("N_About"), [this] { N_AboutClick(); });
    // Users, parameters, clearing and initialisation.
    handlers_.insert(QStringLiteral("N_admin"), [this] { TfrmUserSet::open(this); });
    handlers_.insert(QStringLiteral("N_ChangePas"), [this] { TfrmChangePas::open(this); });
    handlers_.insert(QStringLiteral("N_Sysparameter"), [this] { TfrmSysParameterSet::open(this); });
    handlers_.insert(QStringLiteral("N_CardInforSet"), [this] { TfrmRentCardPrintInforSet::open(this); });
    handlers_.insert(QStringLiteral("N_Z3950Servers"), [this] { TfrmZ3950Servers::open(this); });
    handlers_.insert(QStringLiteral("N_ClearData"), [this] { TfrmClearData::open(this); });
    handlers_.insert(QStringLiteral("N_IniData"), [this] { TfrmClearData::initialiseData(this); });
    // Backup, restore and compaction choose by the engine of the open database.
    auto backupRestore = [this](const std::function<void(BackupRestore &)> &run) {
        // Each run checks the connection again and builds a new BackupRestore on the current
        // connection, its settings and G().BackupPath.
        if (!G().db) {
            MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
            return;
        }
        CurrentClock clock;
        BackupRestore tool(*G().db, G().db->config(), clock, MessageSink::current(), Desktop::current(), G().BackupPath,
                           this);
        run(tool);
    };
    handlers_.insert(QStringLiteral("N_BackupData"), [backupRestore] { backupRestore([](BackupRestore &t) { t.backup(); }); });
    handlers_.insert(QStringLiteral("N_ReBackData"), [backupRestore] { backupRestore([](BackupRestore &t) { t.restore(); }); });
    handlers_.insert(QStringLiteral("N_CompactData"), [backupRestore] { backupRestore([](BackupRestore &t) { t.compact(); }); });
    // The overdue lists are opened from the menu in mode 1 once they exist.
    for (const QString &name : {QStringLiteral("N_BookOut"), QStringLiteral("N_MagazineOut")}) {
        handlers_.insert(name, [this, name] {
            // overdueLists_ is looked up when the item is triggered; the menu passes 1 and
            // FormActivate passes 0.
            if (overdueLists_.contains(name))
                overdueLists_.value(name)(1);
            else
                MessageSink::current().notify(Commands::NotAvailableText(menuItem(name)->text()), MsgKind::Infor);
        });
    }
    wireReaderCommands(*this);
    wireCirculationCommands(*this);
    wireCatalogueCommands(*this);
    wireImportCommands(*this);
    wireStatisticsCommands(*this);
}

// ---------------------------------------------------------------- commands and permissions

QAction *TfrmMain::menuItem(const QString &name) const { return items_.value(name); }

void TfrmMain::RunCommand(const QString &name)
{
    try {
        const auto it = handlers_.constFind(name);
        // A name whose handler is missing or empty falls through to the not-available message,
        // using the item's caption when the item exists and the bare name otherwise.
        if (it != handlers_.constEnd() && *it) {
            (*it)();
            return;
        }
        QAction *item = menuItem(name);
        MessageSink::current().notify(Commands::NotAvailableText(item ? item->text() : name), MsgKind::Infor);
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
    } catch (const IniError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
    }
}

void TfrmMain::ClickMenuItem(const QString &name)
{
    QAction *item = menuItem(name);
    // An unknown name gets the same permission warning as a disabled item.
    if (!item || !item->isEnabled()) {
        MessageSink::current().notify(QStringLiteral("当前用户无此操作权限！"), MsgKind::Warn);
        return;
    }
    // trigger() emits the action's signal and so reaches RunCommand.
    item->trigger();
}

void TfrmMain::ApplyPermissions()
{
    // With no connection or a failed read the set stays empty and every item listed in
    // PermissionFunctions is disabled; items not in that list keep their state.
    QSet<QString> granted;
    if (G().db) {
        try {
            granted = LoadPermissions(*G().db, G().OperatorName);
        } catch (const DbError &e) {
            // Without the operator's row nothing is granted; say why.
            MessageSink::current().notify(QStringLiteral("读取当前用户的操作权限失败：") + e.message(), MsgKind::Error);
        }
    }
    for (const PermissionFunction &f : PermissionFunctions())
        if (QAction *item = menuItem(f.menuItem))
            item->setEnabled(granted.contains(f.column));
    // The catalogue servers are a system setting: whoever may set the parameters may set them.
    if (QAction *item = menuItem(QStringLiteral("N_Z3950Servers")))
        item->setEnabled(granted.contains(QStringLiteral("系统参数设置")));
}

// ---------------------------------------------------------------- show, activate, close

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, for example a restore from minimised; only
    // shows made by the program, such as each showMaximized after a login, reread permissions and
    // panels.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::FormShow()
{
    ApplyPermissions();
    operatorPanel_->setText(QStringLiteral("当前操作员：") + G().OperatorName);
    if (G().db) {
        const DbConfig &c = G().db->config();
        // An empty server name is shown as 本机.
        databasePanel_->setText(c.kind == TDBObject::pSQLite
                                    ? QStringLiteral("数据库：SQLite 单机版")
                                    : QStringLiteral("数据库：PostgreSQL（%1）").arg(c.server.isEmpty() ? QStringLiteral("本机") : c.server));
    } else {
        databasePanel_->clear();
    }
    const QDate today = Clock::current().today();
    // The date as yyyy-MM-dd followed by the Chinese name of the weekday, taken from the program's
    // clock.
    datePanel_->setText(today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                        + QLocale(QLocale::Chinese, QLocale::China).dayName(today.dayOfWeek()));
    loadStartBackground();
    setWindowTitle(kTitle);
}

void TfrmMain::loadStartBackground()
{
    if (!G().ini)
        return;
    QString path;
    try {
        path = G().ini->ReadStringKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("PICPATH")).trimmed();
    } catch (const IniError &) {
        return;
    }
    // An empty value or NULL in any letter case means the built-in drawing; an INI read error
    // above also keeps it.
    if (path.isEmpty() || path.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return;
    // A missing or unreadable picture leaves the built-in one in place.
    LoadBackground(path);
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Runs on every activation; the flags in FormActivate keep each list from being shown more
    // than once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMain::FormActivate()
{
    // Each flag is cleared before its list is shown, so each list is offered once per run.
    if (G().ShowBookOverdueOnStart) {
        G().ShowBookOverdueOnStart = false;
        if (overdueLists_.contains(QStringLiteral("N_BookOut")))
            overdueLists_.value(QStringLiteral("N_BookOut"))(0);
    }
    if (G().ShowMagazineOverdueOnStart) {
        G().ShowMagazineOverdueOnStart = false;
        if (overdueLists_.contains(QStringLiteral("N_MagazineOut")))
            overdueLists_.value(QStringLiteral("N_MagazineOut"))(0);
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // closeConfirmed_ lets a later close, such as one caused by quitting or a restart, pass
    // without asking again.
    if (closeConfirmed_ || FormCloseQuery()) {
        event->accept();
        return;
    }
    event->ignore();
}

bool TfrmMain::FormCloseQuery()
{
    if (!MessageSink::current().ask(QStringLiteral("确定要退出系统么?"), AskKind::OkCancel))
        return false;
    // Set before the backup and the quit, so the close events these cause are accepted straight
    // away.
    closeConfirmed_ = true;
    try {
        CurrentClock clock;
        CurrentMessageSink sink;
        BackupOnExit(G(), clock, sink);
    } catch (...) {
        // The program ends anyway; the exit backup reports its own failures.
    }
    Desktop::current().quitProgram();
    return true;
}

void TfrmMain::N_QuitClick() { close(); }

// ---------------------------------------------------------------- background

QString TfrmMain::backgroundFile() const { return MainBack->file(); }

bool TfrmMain::LoadBackground(const QString &path, QString *error)
{
    QImageReader reader(path);
    // Auto-transform applies the rotation stored in the image file, so photographs appear upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = QFileInfo::exists(path) ? QStringLiteral("该文件不是可以读取的图片") : QStringLiteral("文件不存在");
        return false;
    }
    // A very large photograph is kept at screen size; it is stretched over the area anyway.
    if (image.width() > 3840 || image.height() > 2160)
        image = image.scaled(3840, 2160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The absolute path is kept so that it can be written to the INI file and used as the start
    // folder of the next choice.
    MainBack->setPicture(image, QFileInfo(path).absoluteFilePath());
    return true;
}

void TfrmMain::N_IniBackImageClick()
{
    if (!G().ini) {
        MessageSink::current().notify(QStringLiteral("INI文件不存在,请先指定要访问的INI文件"), MsgKind::Error);
        return;
    }
    // An empty PICPATH means the built-in drawing at the next start; the picture now on screen
    // stays until then.
    G().ini->WriteStringKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("PICPATH"), QString());
    MessageSink::current().notify(QStringLiteral("设置完成，该设置在下次启动软件时生效！"), MsgKind::Infor);
}

void TfrmMain::N_DIYBackImageClick()
{
    // The file dialog starts in the folder of the current picture, or with no folder when none is
    // loaded.
    const QString start = backgroundFile().isEmpty() ? QString() : QFileInfo(backgroundFile()).absolutePath();
    const QString path = Desktop::current().openFileName(
        this, QStringLiteral("选择背景图片"), start,
        QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif *.svg);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    QString why;
    // The picture is loaded before anything is written, so a failed choice leaves both the screen
    // and the INI setting unchanged.
    if (!LoadBackground(path, &why)) {
        MessageSink::current().notify(QStringLiteral("无法使用所选的图片作为背景：%1\n%2\n背景设置没有改变。").arg(why, path),
                                      MsgKind::Error);
        return;
    }
    if (G().ini)
        G().ini->WriteStringKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("PICPATH"), backgroundFile());
}

// ---------------------------------------------------------------- reconfiguration, help

void TfrmMain::N_DataSetClick()
{
    if (!MessageSink::current().ask(QStringLiteral("您确定要重新配制数据库么？这样软件将启动数据库\r配置界面！"
                                                   "确定请按【是】,退出请按【否】！"),
                                    AskKind::YesNo))
        return;
    if (!G().ini) {
        MessageSink::current().notify(QStringLiteral("INI文件不存在,请先指定要访问的INI文件"), MsgKind::Error);
        return;
    }
    G().ini->WriteBoolKey(QStringLiteral("KP"), QStringLiteral("ISFIRSTRUN"), true);
    // The set-up wizard runs at the next start; no exit question and no exit backup.
    closeConfirmed_ = true;
    // The connection is closed before the restart, and closeConfirmed_ above lets the window close
    // without the exit question.
    if (G().db)
        G().db->close();
    Desktop::current().restartProgram();
}

void TfrmMain::N_IntroduceOfUseClick() { Commands::OpenManualPage(QStringLiteral("index.html"), MessageSink::current(), Desktop::current()); }

void TfrmMain::N_VisitUsClick() { Commands::OpenManualPage(QStringLiteral("about.html"), MessageSink::current(), Desktop::current()); }

void TfrmMain::N_UpdateClick() { MessageSink::current().notify(Commands::UpdateNoticeText(), MsgKind::Infor); }

void TfrmMain::N_AboutClick()
{
    // The QPointer becomes null if the box deletes itself; WA_DeleteOnClose frees it once exec
    // returns after it closes.
    QPointer<Tfrmabout> box = new Tfrmabout(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->exec();
}
