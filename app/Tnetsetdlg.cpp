/*
 * Runs a three-page database setup wizard on a stacked widget. Page 0 chooses SQLite or
 * PostgreSQL, page 1 takes and tests the PostgreSQL server and login, and page 2 picks the single,
 * server or client role and finishes. Each step goes to setup_: chooseSQLite or choosePostgres on
 * page 0, testServer on page 1, finish on page 2, and cancel on the ways out. ending_ records how
 * the wizard ended. Once it is set, the test, finish and cancel handlers do nothing, and reject
 * and closeEvent send an unfinished wizard through cancel. An IniError from setup_ is shown and
 * ends the wizard as cancelled.
 */
#include "Tnetsetdlg.h"

#include "MessageSink.h"
#include "TIniIo.h"
#include "TfrmLogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// These initial status texts are kept so Button2Click can restore Label4 after a failed server
// test.
const QString Label4Initial = QStringLiteral("PostgreSQL服务器设置");
const QString Label5Initial = QStringLiteral("单机/网络设置");
const QString ConfiguredText = QStringLiteral("配制成功，请您重新启动软件！");

// Every message in this file goes through the current MessageSink.
void notify(const QString &text, MsgKind kind) { MessageSink::current().notify(text, kind); }

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    // Grey explanation text, indented 24 pixels so it sits under its radio button.
    l->setStyleSheet(QStringLiteral("color: #666666;"));
    l->setContentsMargins(24, 0, 0, 6);
    return l;
}

QLabel *statusLine(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: #1f4e79;"));
    return l;
}

// Buttons are right-aligned and at least 92 pixels wide each.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *b : buttons) {
        b->setMinimumWidth(92);
        row->addWidget(b);
    }
    return row;
}

// The layout of a wizard page, with the group box captioned caption filling the page above its
// foot (the group is returned through group).
QVBoxLayout *pageLayout(QWidget *page, const QString &caption, QGroupBox *&group)
{
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(18, 14, 18, 14);
    group = new QGroupBox(caption, page);
    v->addWidget(group, 1);
    return v;
}

// The column of choices in a page's group.
QVBoxLayout *choiceColumn(QGroupBox *group)
{
    auto *g = new QVBoxLayout(group);
    g->setContentsMargins(16, 14, 16, 12);
    g->setSpacing(4);
    return g;
}

QRadioButton *choice(const QString &caption, const char *name, QWidget *parent)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

// The foot of a page: its status line when it has one, then the row of its buttons.
void addFoot(QVBoxLayout *v, QLabel *status, std::initializer_list<QPushButton *> buttons)
{
    // The status line is optional. With one, 6 pixels separate it from the buttons; without one,
    // 10 pixels.
    if (status) v->addWidget(status);
    v->addSpacing(status ? 6 : 10);
    v->addLayout(buttonRow(buttons));
}

// A button of a page's foot row, named and connected to its handler.
QPushButton *pageButton(QWidget *page, const char *name, const QString &caption, Tnetsetdlg *dialog,
                        void (Tnetsetdlg::*handler)())
{
    // The button belongs to the page, but its click runs handler on the dialog.
    auto *b = new QPushButton(caption, page);
    b->setObjectName(QLatin1String(name));
    QObject::connect(b, &QPushButton::clicked, dialog, handler);
    return b;
}
}

// setup_ is built from the ini and the database name, and all configuration work goes through it.
Tnetsetdlg::Tnetsetdlg(TIniIo &ini, QWidget *parent, const QString &database)
    : QDialog(parent), setup_(ini, database)
{
    setObjectName(QStringLiteral("Tnetsetdlg"));
    setWindowTitle(QStringLiteral("数据库配制："));
    // Only a title and a close button. The close button ends up in closeEvent and so in cancel.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Banner.
    auto *banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("WizardBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setFixedHeight(60);
    // The object-name selector limits the gradient to the banner itself, while its labels get
    // white text on a transparent background.
    banner->setStyleSheet(QStringLiteral(
        "QWidget#WizardBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1f4e79, stop:1 #2e75b6); }"
        "QLabel { color: white; background: transparent; }"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(14, 6, 14, 6);
    auto *picture = new QLabel(banner);
    picture->setPixmap(TfrmLogin::bannerPicture(44));
    auto *title = new QLabel(QStringLiteral("Quillory图书管理系统 — 数据库配制"), banner);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    f.setBold(true);
    title->setFont(f);
    bannerRow->addWidget(picture);
    bannerRow->addSpacing(6);
    bannerRow->addWidget(title, 1);
    outer->addWidget(banner);

    // The insertion order fixes the page indexes 0, 1 and 2 that showPage and the handlers use.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildPage1());
    pages_->addWidget(buildPage2());
    pages_->addWidget(buildPage3());
    outer->addWidget(pages_, 1);

    setFixedSize(500, 350);
    showPage(0);
    // Centers the dialog on the primary screen's available area. It stays in place if there is no
    // primary screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget *Tnetsetdlg::buildPage1()
{
    auto *page = new QWidget;
    QGroupBox *group = nullptr;
    QVBoxLayout *v = pageLayout(page, QStringLiteral("选择后台数据库："), group);
    QVBoxLayout *g = choiceColumn(group);
    RadioButton1 = choice(QStringLiteral("SQLite-----单机版"), "RadioButton1", group);
    RadioButton2 = choice(QStringLiteral("PostgreSQL------单机版/网络版"), "RadioButton2", group);
    // Checked before the toggled connections exist, so BitBtn1 keeps its initial caption, which
    // matches SQLite.
    RadioButton1->setChecked(true);
    g->addWidget(RadioButton1);
    g->addWidget(note(QStringLiteral("数据保存在本机的数据文件中，只供这一台电脑使用。"), group));
    g->addSpacing(6);
    g->addWidget(RadioButton2);
    g->addWidget(note(QStringLiteral("数据保存在PostgreSQL数据库服务器上，可供多台电脑同时使用。"), group));
    g->addStretch(1);

    BitBtn1 = pageButton(page, "BitBtn1", QStringLiteral("完成(&F)"), this, &Tnetsetdlg::BitBtn1Click);
    BitBtn2 = pageButton(page, "BitBtn2", QStringLiteral("取消(&C)"), this, &Tnetsetdlg::BitBtn2Click);
    addFoot(v, nullptr, {BitBtn1, BitBtn2});

    // toggled fires for the button turned off as well as the one turned on, so each lambda acts
    // only on the one being turned on.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton2Click(); });
    return page;
}

QWidget *Tnetsetdlg::buildPage2()
{
    auto *page = new QWidget;
    QGroupBox *group = nullptr;
    QVBoxLayout *v = pageLayout(page, QStringLiteral("PostgreSQL服务器设置："), group);
    auto *form = new QFormLayout(group);
    form->setContentsMargins(16, 14, 16, 12);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text becomes the current text without being added to the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItem(QStringLiteral("localhost"));
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setToolTip(QStringLiteral("服务器名或地址，可写成 地址:端口"));
    RadioButton6 = choice(QStringLiteral("系统集成安全设置"), "RadioButton6", group);
    RadioButton7 = choice(QStringLiteral("使用用户名与密码"), "RadioButton7", group);
    // Username and password login is the default, so Edit5 and Edit6 start enabled as
    // securityChanged would leave them.
    RadioButton7->setChecked(true);
    auto *security = new QHBoxLayout;
    security->addWidget(RadioButton6);
    security->addSpacing(16);
    security->addWidget(RadioButton7);
    security->addStretch(1);
    Edit5 = new QLineEdit(QStringLiteral("postgres"), group);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit6 = new QLineEdit(group);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk shown for each password character.
    Edit6->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // "*"
    form->addRow(QStringLiteral("服务器名："), ComboBox1);
    form->addRow(QStringLiteral("登录方式："), security);
    form->addRow(QStringLiteral("用 户 名："), Edit5);
    form->addRow(QStringLiteral("密    码："), Edit6);
    // The status line is parented to the page, not the group, because it sits in the page's foot.
    Label4 = statusLine(Label4Initial, QStringLiteral("Label4"), page);

    Button1 = pageButton(page, "Button1", QStringLiteral("上一步(&P)"), this, &Tnetsetdlg::Button1Click);
    BitBtn7 = pageButton(page, "BitBtn7", QStringLiteral("下一步(&N)"), this, &Tnetsetdlg::BitBtn7Click);
    BitBtn8 = pageButton(page, "BitBtn8", QStringLiteral("取消(&C)"), this, &Tnetsetdlg::BitBtn8Click);
    addFoot(v, Label4, {Button1, BitBtn7, BitBtn8});

    // clicked reacts only to operator clicks. The setChecked above does not clear the password.
    connect(RadioButton6, &QRadioButton::clicked, this, &Tnetsetdlg::RadioButton6Click);
    connect(RadioButton7, &QRadioButton::clicked, this, &Tnetsetdlg::RadioButton7Click);
    return page;
}

QWidget *Tnetsetdlg::buildPage3()
{
    auto *page = new QWidget;
    QGroupBox *group = nullptr;
    QVBoxLayout *v = pageLayout(page, QStringLiteral("版本选择："), group);
    QVBoxLayout *g = choiceColumn(group);
    RadioButton3 = choice(QStringLiteral("单机版"), "RadioButton3", group);
    RadioButton4 = choice(QStringLiteral("网络版(服务器端)"), "RadioButton4", group);
    RadioButton5 = choice(QStringLiteral("网络版(客户端)"), "RadioButton5", group);
    RadioButton3->setChecked(true);
    g->addWidget(RadioButton3);
    g->addWidget(RadioButton4);
    g->addWidget(note(QStringLiteral("单机版与服务器端在服务器上建立数据库（已有的数据库保持不变）。"), group));
    g->addWidget(RadioButton5);
    g->addWidget(note(QStringLiteral("客户端使用服务器端已经建立的数据库。"), group));
    g->addStretch(1);
    Label5 = statusLine(Label5Initial, QStringLiteral("Label5"), page);

    Button2 = pageButton(page, "Button2", QStringLiteral("上一步(&P)"), this, &Tnetsetdlg::Button2Click);
    BitBtn5 = pageButton(page, "BitBtn5", QStringLiteral("完成(&F)"), this, &Tnetsetdlg::BitBtn5Click);
    BitBtn6 = pageButton(page, "BitBtn6", QStringLiteral("取消(&C)"), this, &Tnetsetdlg::BitBtn6Click);
    addFoot(v, Label5, {Button2, BitBtn5, BitBtn6});

    return page;
}

int Tnetsetdlg::currentPage() const { return pages_->currentIndex(); }

// Index 0, 1 and 2 make BitBtn1, BitBtn7 and BitBtn5 the default button in turn, so Enter runs the
// forward action of the page being shown.
void Tnetsetdlg::showPage(int index)
{
    pages_->setCurrentIndex(index);
    QPushButton *defaults[] = {BitBtn1, BitBtn7, BitBtn5};
    for (int i = 0; i < 3; ++i) {
        defaults[i]->setAutoDefault(i == index);
        defaults[i]->setDefault(i == index);
    }
    // On the server page the focus goes to the server name.
    if (index == 1) ComboBox1->setFocus();
}

// ending_ is set before done, so a later reject or close sees the wizard as ended and does not
// cancel it. Only Configured accepts the dialog.
void Tnetsetdlg::end(Ending how)
{
    ending_ = how;
    done(how == Ending::Configured ? QDialog::Accepted : QDialog::Rejected);
}

// Disables the buttons of pages 1 and 2 and shows a wait cursor. Every setBusy(true) here is
// followed by setBusy(false) on both the success and the IniError paths, so the override cursor is
// always restored.
void Tnetsetdlg::setBusy(bool busy)
{
    for (QPushButton *b : {Button1, BitBtn7, BitBtn8, Button2, BitBtn5, BitBtn6})
        b->setEnabled(!busy);
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

// SQLite finishes on page 0, so the button reads 完成. PostgreSQL needs more pages, so it reads 下一步.
void Tnetsetdlg::RadioButton1Click() { BitBtn1->setText(QStringLiteral("完成(&F)")); }
void Tnetsetdlg::RadioButton2Click() { BitBtn1->setText(QStringLiteral("下一步(&N)")); }

// SQLite is configured at once and ends the wizard as Configured. PostgreSQL records the choice
// and moves on to the server page.
void Tnetsetdlg::BitBtn1Click()
{
    try {
        if (RadioButton1->isChecked()) {
            setup_.chooseSQLite();
            // The wizard is hidden before the confirmation, so the message is not shown over it.
            hide();
            notify(ConfiguredText, MsgKind::Infor);
            end(Ending::Configured);
            return;
        }
        setup_.choosePostgres();
        showPage(1);
    } catch (const IniError &e) {
        notify(e.message(), MsgKind::Error);
        end(Ending::Cancelled);
    }
}

void Tnetsetdlg::BitBtn2Click() { cancel(); }

// Integrated security disables the user name and password. The password is cleared on every
// switch, in either direction.
void Tnetsetdlg::securityChanged()
{
    const bool withPassword = RadioButton7->isChecked();
    Edit5->setEnabled(withPassword);
    Edit6->setEnabled(withPassword);
    Edit6->clear();
}

void Tnetsetdlg::RadioButton6Click() { securityChanged(); }
void Tnetsetdlg::RadioButton7Click() { securityChanged(); }

void Tnetsetdlg::Button1Click() { showPage(0); }

// Tests the server with the typed name, user, password and security choice. Success moves to page
// 2. On failure the operator stays on page 1 with the server text selected for retyping.
void Tnetsetdlg::BitBtn7Click()
{
    if (ending_ != Ending::None) return;
    Label4->setText(QStringLiteral("正在检查服务器，请您稍候......"));
    // The repaint puts the waiting text on screen before testServer blocks the GUI thread.
    Label4->repaint();
    setBusy(true);
    bool ok = false;
    try {
        QString reason;
        ok = setup_.testServer(ComboBox1->currentText(), Edit5->text(), Edit6->text(), RadioButton6->isChecked(), &reason);
    } catch (const IniError &e) {
        setBusy(false);
        notify(e.message(), MsgKind::Error);
        end(Ending::Cancelled);
        return;
    }
    setBusy(false);
    if (ok) {
        showPage(2);
        return;
    }
    Label4->setText(QStringLiteral("您的输入有误，请您重新输入！"));
    notify(QStringLiteral("您输入的PostgreSQL服务器信息信息有误！请您重新输入！"), MsgKind::Error);
    ComboBox1->setFocus();
    ComboBox1->lineEdit()->selectAll();
}

void Tnetsetdlg::BitBtn8Click() { cancel(); }

// Restores Label4 so an earlier failure message does not remain on the server page.
void Tnetsetdlg::Button2Click()
{
    Label4->setText(Label4Initial);
    showPage(1);
}

// Runs the final setup for the chosen role. On failure the dialog stays on page 2, so the operator
// can go back or cancel.
void Tnetsetdlg::BitBtn5Click()
{
    if (ending_ != Ending::None) return;
    Label5->setText(QStringLiteral("正在进行网络设置，请您稍候......"));
    Label5->repaint();
    // Server when RadioButton4 is checked, Client when RadioButton5 is, and Single otherwise.
    const NetSetup::Role role = RadioButton4->isChecked() ? NetSetup::Role::Server
                              : RadioButton5->isChecked() ? NetSetup::Role::Client
                                                          : NetSetup::Role::Single;
    setBusy(true);
    bool ok = false;
    QString reason;
    try {
        ok = setup_.finish(role, &reason);
    } catch (const IniError &e) {
        setBusy(false);
        notify(e.message(), MsgKind::Error);
        end(Ending::Cancelled);
        return;
    }
    setBusy(false);
    if (ok) {
        notify(ConfiguredText, MsgKind::Infor);
        end(Ending::Configured);
        return;
    }
    // The database could not be laid out: say so and let the operator go back or cancel.
    Label5->setText(QStringLiteral("数据库设置失败，请您检查后重试！"));
    QString text = QStringLiteral("数据库设置失败，配制没有完成！");
    // The trimmed reason is added on a new line only when it is not blank.
    if (!reason.trimmed().isEmpty()) text += '\n' + reason.trimmed();
    notify(text, MsgKind::Error);
}

void Tnetsetdlg::BitBtn6Click() { cancel(); }

// Runs at most once: the operator is told first, then setup_.cancel runs. An IniError from it is
// shown, but the wizard still ends as Cancelled.
void Tnetsetdlg::cancel()
{
    if (ending_ != Ending::None) return;
    notify(QStringLiteral("即将退出系统，请您重新登陆软件！"), MsgKind::Infor);
    try {
        setup_.cancel();
    } catch (const IniError &e) {
        notify(e.message(), MsgKind::Error);
    }
    end(Ending::Cancelled);
}

// Escape and other rejects come here.
void Tnetsetdlg::reject()
{
    // Leaving the wizard any other way than through 完成 is a cancel: the next start asks again.
    if (ending_ == Ending::None) cancel();
    else QDialog::reject();
}

// An unfinished wizard is cancelled before the window is allowed to close. An ended one simply
// closes.
void Tnetsetdlg::closeEvent(QCloseEvent *event)
{
    if (ending_ == Ending::None) cancel();
    event->accept();
}
