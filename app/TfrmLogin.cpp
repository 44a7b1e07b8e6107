/*
 * Builds and runs the login dialog that starts the program. FormCreate builds a Startup on the
 * global state, the clock and the message sink, and FormShow runs Startup::show with a progress
 * window, then fills the user list and the prefilled name and password from the returned view. 登录
 * hands the typed name and password to LoginCheck; on success this dialog hides and the main
 * window, created once and held in a QPointer, is shown. Closing goes through the exit question
 * and the exit backup, and the frameless window paints its own border and is moved by dragging.
 */
#include "TfrmLogin.h"

#include "BackupOnExit.h"
#include "Desktop.h"
#include "Globals.h"
#include "LoginCheck.h"
#include "MessageSink.h"
#include "ProgressStep.h"
#include "TBast.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QColor BannerTop(0x1f, 0x4e, 0x79);
const QColor BannerBottom(0x2e, 0x75, 0xb6);
const QString ProgressCaption = QStringLiteral("正在升级数据库，请稍后......");
}

// Draws in a 48-unit square scaled to size and multiplied by the screen's pixel ratio; for size 52
// on a ratio-2 screen the pixmap is 104×104 device pixels at a scale of 52/48.
QPixmap TfrmLogin::bannerPicture(int size)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pix(QSize(size, size) * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);

    // Two pages of an open book, bent down towards the spine.
    const QColor ink(0x1f, 0x4e, 0x79);
    QPainterPath left;
    left.moveTo(24, 14);
    left.cubicTo(18, 9, 9, 9, 4, 11);
    left.lineTo(4, 38);
    left.cubicTo(9, 36, 18, 36, 24, 41);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(24, 14);
    right.cubicTo(30, 9, 39, 9, 44, 11);
    right.lineTo(44, 38);
    right.cubicTo(39, 36, 30, 36, 24, 41);
    right.closeSubpath();

    // The translucent shadow is drawn first, shifted by (1, 2), so the pages painted next cover
    // all of it except a rim below and to the right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawPath(left.translated(1, 2));
    p.drawPath(right.translated(1, 2));
    QLinearGradient paper(0, 10, 0, 40);
    paper.setColorAt(0, QColor(0xff, 0xff, 0xff));
    paper.setColorAt(1, QColor(0xe6, 0xee, 0xf6));
    p.setBrush(paper);
    p.setPen(QPen(ink, 1.4));
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(QPointF(24, 14), QPointF(24, 41));

    // Lines of text on the pages.
    p.setPen(QPen(QColor(0x8a, 0xa8, 0xc8), 1.2, Qt::SolidLine, Qt::RoundCap));
    // Four rows at y = 17, 22, 27 and 32; each stroke tilts down towards the spine, the left one
    // from x 8 to 20 and the mirrored one from 28 to 40.
    for (int i = 0; i < 4; ++i) {
        const qreal y = 17 + i * 5;
        p.drawLine(QPointF(8, y - 1.2), QPointF(20, y + 0.6));
        p.drawLine(QPointF(28, y + 0.6), QPointF(40, y - 1.2));
    }
    // A bookmark ribbon.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x4a, 0x3a));
    QPainterPath ribbon;
    ribbon.moveTo(34, 11);
    ribbon.lineTo(38, 10.6);
    ribbon.lineTo(38, 22);
    ribbon.lineTo(36, 20);
    ribbon.lineTo(34, 22);
    ribbon.closeSubpath();
    p.drawPath(ribbon);
    return pix;
}

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("Quillory图书管理系统"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(380, 230);

    // The 1-pixel margin keeps the children off the outline that paintEvent draws round the
    // frameless window.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    // Banner.
    RzGroupBox1 = new QGroupBox(this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzGroupBox1->setFixedHeight(72);
    // The %1 and %2 in the style are replaced by the banner's two colours as #rrggbb names.
    RzGroupBox1->setStyleSheet(QStringLiteral(
        "QGroupBox#RzGroupBox1 { border: none; margin: 0; padding: 0;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
        .arg(BannerTop.name(), BannerBottom.name()));
    auto *banner = new QHBoxLayout(RzGroupBox1);
    banner->setContentsMargins(16, 8, 16, 8);
    banner->setSpacing(6);
    Image1 = new QLabel(RzGroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(bannerPicture(52));
    Image1->setFixedSize(52, 52);
    bannerCaption_ = new QLabel(QStringLiteral("  Quillory图书馆管理系统"), RzGroupBox1);
    bannerCaption_->setObjectName(QStringLiteral("RzGroupBox1Caption"));
    QFont bannerFont = bannerCaption_->font();
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.55);
    bannerFont.setBold(true);
    bannerCaption_->setFont(bannerFont);
    bannerCaption_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    banner->addWidget(Image1);
    banner->addWidget(bannerCaption_, 1);
    outer->addWidget(RzGroupBox1);

    // User name and password.
    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(40, 14, 40, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(9);
    auto *nameLabel = new QLabel(QStringLiteral("用户名："), body);
    auto *pasLabel = new QLabel(QStringLiteral("密　码："), body);
    UserNameList = new QComboBox(body);
    UserNameList->setObjectName(QStringLiteral("UserNameList"));
    UserNameList->setEditable(true);
    // With NoInsert, a name typed into the editable box is never added to the list of users.
    UserNameList->setInsertPolicy(QComboBox::NoInsert);
    UserNameList->setMinimumContentsLength(12);
    PasEdit = new QLineEdit(body);
    PasEdit->setObjectName(QStringLiteral("PasEdit"));
    PasEdit->setEchoMode(QLineEdit::Password);
    PasEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // "*"
    nameLabel->setBuddy(UserNameList);
    pasLabel->setBuddy(PasEdit);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(UserNameList, 0, 1);
    grid->addWidget(pasLabel, 1, 0);
    grid->addWidget(PasEdit, 1, 1);
    grid->setColumnStretch(1, 1);
    outer->addWidget(body);
    outer->addStretch(1);

    // Default-user hint and the two buttons.
    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(16, 0, 14, 12);
    IniLoginInfor = new QLabel(QStringLiteral("缺省用户：超级用户\n缺省密码：62938"), this);
    IniLoginInfor->setObjectName(QStringLiteral("IniLoginInfor"));
    IniLoginInfor->setStyleSheet(QStringLiteral("color: #6a6a6a;"));
    QFont hintFont = IniLoginInfor->font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 0.9);
    IniLoginInfor->setFont(hintFont);
    // Hidden until FormShow decides from the start-up view whether the hint is shown.
    IniLoginInfor->hide();
    RzDialogButtons1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    RzDialogButtons1->setObjectName(QStringLiteral("RzDialogButtons1"));
    RzDialogButtons1->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    RzDialogButtons1->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("退出"));
    RzDialogButtons1->button(QDialogButtonBox::Ok)->setDefault(true);
    foot->addWidget(IniLoginInfor, 0, Qt::AlignBottom);
    foot->addStretch(1);
    foot->addWidget(RzDialogButtons1, 0, Qt::AlignBottom);
    outer->addLayout(foot);

    connect(RzDialogButtons1, &QDialogButtonBox::accepted, this, &TfrmLogin::RzDialogButtons1ClickOk);
    connect(RzDialogButtons1, &QDialogButtonBox::rejected, this, &TfrmLogin::RzDialogButtons1ClickCancel);

    // Centres the window on the primary screen's free area; on a 1920×1040 area the centre is
    // (959, 519), the dialog's rect centre is (189, 114), so the window goes to (770, 405).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmLogin::~TfrmLogin()
{
    // The main window may still hold queries on the shared connection: it goes first.
    delete main_.data();
}

Startup::Created TfrmLogin::FormCreate(const QString &appDir)
{
    // FormShow, startup() and the 登录 button all need the object made here, so FormCreate has to
    // run first; without it FormShow returns false and 登录 does nothing.
    startup_ = std::make_unique<Startup>(G(), clock_, sink_);
    return startup_->create(appDir);
}

bool TfrmLogin::FormShow()
{
    if (!startup_) return false;
    Startup::LoginView view;
    {
        ProgressState busy;
        // Steps the progress window while busy.count is below both the reported step and the
        // total, so a report that skips steps catches up at once; it closes the window when the
        // last step is reported and ignores reports with no total.
        const auto progress = [this, &busy](int done, int total) {
            if (total <= 0) return;
            while (busy.count < done && busy.count < total)
                TBast::ProgressStepCaption(this, total, busy, ProgressCaption);
            if (done >= total) busy.close();
        };
        // The block scope ends busy's life before the fields are filled, whether show succeeds or
        // not.
        if (!startup_->show(view, progress)) return false;
    }

    UserNameList->clear();
    UserNameList->addItems(view.users);
    // Index -1 selects no list entry, so the edit text set next may be a name that is not in the
    // list.
    UserNameList->setCurrentIndex(-1);
    UserNameList->setEditText(view.userName);
    PasEdit->setText(view.password);
    defaultHintShown_ = view.showDefaultHint;
    IniLoginInfor->setVisible(defaultHintShown_);
    UserNameList->setFocus();
    // Selecting the prefilled name lets the operator type over it at once.
    UserNameList->lineEdit()->selectAll();
    return true;
}

void TfrmLogin::RzDialogButtons1ClickOk()
{
    if (!startup_ || !startup_->db().isOpen()) return;
    LoginCheck check(startup_->db(), G(), sink_);
    LoginCheck::Outcome outcome;
    // A database error during the check is reported and leaves the dialog open with its fields
    // unchanged.
    try {
        outcome = check.login(UserNameList->currentText(), PasEdit->text());
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return;
    }
    // Each refusal puts the focus on the field to correct; a wrong name or password is also
    // selected so that typing replaces it.
    switch (outcome) {
    case LoginCheck::Outcome::NoName:
        UserNameList->setFocus();
        break;
    case LoginCheck::Outcome::NoPassword:
        PasEdit->setFocus();
        break;
    case LoginCheck::Outcome::UnknownUser:
        UserNameList->setFocus();
        UserNameList->lineEdit()->selectAll();
        break;
    case LoginCheck::Outcome::WrongPassword:
        PasEdit->setFocus();
        PasEdit->selectAll();
        break;
    case LoginCheck::Outcome::Ok:
        openMainWindow();
        break;
    }
}

void TfrmLogin::openMainWindow()
{
    hide();
    if (!main_) {
        // Created only on the first login, or again after the previous main window deleted itself
        // on close; mainFactory_, when set, takes the place of TfrmMain.
        main_ = mainFactory_ ? mainFactory_() : new TfrmMain;
        main_->setAttribute(Qt::WA_DeleteOnClose);
    }
    main_->showMaximized();
}

bool TfrmLogin::FormCloseQuery()
{
    if (!MessageSink::current().ask(QStringLiteral("确定要退出系统么?"), AskKind::OkCancel))
        return false;
    // The backup runs only after the question was answered with OK; a cancelled question returns
    // false with nothing saved.
    BackupOnExit(G(), clock_, sink_);
    return true;
}

void TfrmLogin::endProgram()
{
    // Set before quitting, so a close event that arrives afterwards is accepted without asking the
    // question a second time.
    ending_ = true;
    Desktop::current().quitProgram();
}

void TfrmLogin::RzDialogButtons1ClickCancel()
{
    // 退出 ends the program whatever the answer; only a confirmed exit makes the backup.
    FormCloseQuery();
    endProgram();
}

void TfrmLogin::reject()
{
    // Esc therefore goes through the same question and always ends the program, instead of just
    // hiding the dialog.
    RzDialogButtons1ClickCancel();
}

void TfrmLogin::closeEvent(QCloseEvent *event)
{
    if (ending_) {
        event->accept();
        return;
    }
    // A refused question ignores the event, so the login window stays open; a confirmed one ends
    // the whole program, not only this window.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}

void TfrmLogin::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // A thin frame in the banner's colour stands in for the missing window border.
    QPainter p(this);
    p.setPen(QPen(BannerTop, 1));
    p.setBrush(Qt::NoBrush);
    // Shrinking the rect by one keeps the 1-pixel pen inside the widget: on the 380×230 window the
    // outline covers columns 0 and 379 and rows 0 and 229.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmLogin::mousePressEvent(QMouseEvent *event)
{
    // Without a title bar the window is moved by dragging it anywhere outside the fields.
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // The offset from the frame's corner to the pointer is kept so that the window later
        // follows the pointer without jumping; pressing at (800, 420) with the window at (770,
        // 405) stores (30, 15).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TfrmLogin::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        // With the offset (30, 15), moving the pointer to (900, 500) places the window at (870,
        // 485).
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    // A move without the left button ends the drag, so a later move can't shift the window until
    // the next press.
    dragging_ = false;
    QDialog::mouseMoveEvent(event);
}
