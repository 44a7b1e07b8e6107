/*
 * A modal dialog that edits the ordered list of Z39.50/SRU servers held in servers_. The list is
 * loaded from set.ini when the dialog is built and is written back only by Save. The tree shows
 * one row per server. Selecting a row copies that server into the edit fields (showServer), and
 * each edit is copied straight back into the server (takeFields) and redrawn in its row. loading_
 * stops the change signals raised while the fields are filled by code from writing back. Add,
 * delete and move change servers_ and rebuild the whole tree through fillList. Test runs a probe
 * on a worker thread while a local event loop keeps the window painted.
 */
#include "TfrmZ3950Servers.h"

#include "Globals.h"
#include "TIniIo.h"
#include "Z3950Search.h"
#include "Z3950ServerList.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <libxml/parser.h>

#include <memory>

namespace {

// A combo box with preset items; an editable one also lets the librarian type a value that is not
// in the list.
QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, pressing Enter in a field does not trigger one of these buttons.
    b->setAutoDefault(false);
    b->setMinimumSize(96, 30);
    return b;
}

} // namespace

TfrmZ3950Servers::TfrmZ3950Servers(TIniIo &ini, QWidget *parent) : QDialog(parent), ini_(ini)
{
    xmlInitParser();   // an SRU test reads its answer with libxml2 on another thread
    setObjectName(QStringLiteral("TfrmZ3950Servers"));
    setWindowTitle(QStringLiteral("Z39.50/SRU 服务器"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ServerList = new QTreeWidget(this);
    ServerList->setObjectName(QStringLiteral("ServerList"));
    ServerList->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("主机"), QStringLiteral("端口"),
                                 QStringLiteral("数据库"), QStringLiteral("记录格式"), QStringLiteral("字符集"),
                                 QStringLiteral("协议")});
    ServerList->setRootIsDecorated(false);
    ServerList->setUniformRowHeights(true);
    ServerList->setAllColumnsShowFocus(true);
    ServerList->setMinimumSize(640, 200);
    ServerList->header()->setStretchLastSection(false);
    // A width of 0 leaves the column alone; the host column (2) is set to stretch below.
    const int widths[] = {48, 160, 0, 64, 96, 84, 72, 68};
    for (int c = 0; c < 8; ++c) {
        if (widths[c]) ServerList->setColumnWidth(c, widths[c]);
    }
    ServerList->header()->setSectionResizeMode(2, QHeaderView::Stretch);

    EditGroup = new QGroupBox(QStringLiteral("服务器设置"), this);
    EditGroup->setObjectName(QStringLiteral("EditGroup"));
    ServerName = new QLineEdit(EditGroup);
    ServerName->setObjectName(QStringLiteral("ServerName"));
    ServerHost = new QLineEdit(EditGroup);
    ServerHost->setObjectName(QStringLiteral("ServerHost"));
    ServerPort = new QSpinBox(EditGroup);
    ServerPort->setObjectName(QStringLiteral("ServerPort"));
    ServerPort->setRange(1, 65535);
    ServerDatabase = new QLineEdit(EditGroup);
    ServerDatabase->setObjectName(QStringLiteral("ServerDatabase"));
    ServerSyntax = choice(EditGroup, "ServerSyntax", {QStringLiteral("UNIMARC"), QStringLiteral("CNMARC"), QStringLiteral("USMARC")}, false);
    ServerCharset = choice(EditGroup, "ServerCharset", {QStringLiteral("GBK"), QStringLiteral("UTF-8"), QStringLiteral("MARC-8")}, true);
    ServerProtocol = choice(EditGroup, "ServerProtocol", {QStringLiteral("Z39.50"), QStringLiteral("SRU")}, false);
    // Parented to the dialog rather than EditGroup, so the time limit stays editable when no
    // server is selected and EditGroup is disabled.
    TimeoutSeconds = new QSpinBox(this);
    TimeoutSeconds->setObjectName(QStringLiteral("TimeoutSeconds"));
    // The time limit is saved with the list and applies to each server.
    TimeoutSeconds->setRange(1, 300);
    TimeoutSeconds->setSuffix(QStringLiteral(" 秒"));

    auto *left = new QFormLayout;
    left->setHorizontalSpacing(10);
    left->setVerticalSpacing(8);
    left->addRow(QStringLiteral("名称："), ServerName);
    left->addRow(QStringLiteral("主机："), ServerHost);
    left->addRow(QStringLiteral("端口："), ServerPort);
    left->addRow(QStringLiteral("数据库："), ServerDatabase);
    auto *right = new QFormLayout;
    right->setHorizontalSpacing(10);
    right->setVerticalSpacing(8);
    right->addRow(QStringLiteral("记录格式："), ServerSyntax);
    right->addRow(QStringLiteral("字符集："), ServerCharset);
    right->addRow(QStringLiteral("协议："), ServerProtocol);
    auto *fields = new QHBoxLayout(EditGroup);
    fields->setSpacing(24);
    fields->addLayout(left, 3);
    fields->addLayout(right, 2);

    AddBtn = button(this, "AddBtn", QStringLiteral("添加(&A)"));
    DeleteBtn = button(this, "DeleteBtn", QStringLiteral("删除(&D)"));
    UpBtn = button(this, "UpBtn", QStringLiteral("上移(&U)"));
    DownBtn = button(this, "DownBtn", QStringLiteral("下移(&N)"));
    TestBtn = button(this, "TestBtn", QStringLiteral("测试连接"));
    SaveBtn = button(this, "SaveBtn", QStringLiteral("保存(&S)"));
    QuitBtn = button(this, "QuitBtn", QStringLiteral("返回(&Q)"));
    connect(AddBtn, &QPushButton::clicked, this, &TfrmZ3950Servers::AddBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfrmZ3950Servers::DeleteBtnClick);
    connect(UpBtn, &QPushButton::clicked, this, &TfrmZ3950Servers::UpBtnClick);
    connect(DownBtn, &QPushButton::clicked, this, &TfrmZ3950Servers::DownBtnClick);
    connect(TestBtn, &QPushButton::clicked, this, &TfrmZ3950Servers::TestBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TfrmZ3950Servers::SaveBtnClick);
    connect(QuitBtn, &QPushButton::clicked, this, &TfrmZ3950Servers::QuitBtnClick);

    auto *listButtons = new QVBoxLayout;
    for (QPushButton *b : {AddBtn, DeleteBtn, UpBtn, DownBtn, TestBtn}) listButtons->addWidget(b);
    listButtons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(ServerList, 1);
    top->addLayout(listButtons);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("每个服务器的连接和应答时限："), this));
    bottom->addWidget(TimeoutSeconds);
    bottom->addStretch(1);
    bottom->addWidget(SaveBtn);
    bottom->addWidget(QuitBtn);

    auto *hint = new QLabel(QStringLiteral("检索时按列表顺序依次连接各服务器，第一个应答的服务器给出结果。"), this);
    hint->setObjectName(QStringLiteral("HintLabel"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(10);
    root->addWidget(hint);
    root->addLayout(top, 1);
    root->addWidget(EditGroup);
    root->addLayout(bottom);

    // Every change of a field is kept in the selected server at once.
    connect(ServerList, &QTreeWidget::currentItemChanged, this, [this] { showServer(currentRow()); });
    // textEdited fires only on typing, not on setText. The spin box and combo signals below also
    // fire on changes made by code, which loading_ filters out.
    for (QLineEdit *e : {ServerName, ServerHost, ServerDatabase})
        connect(e, &QLineEdit::textEdited, this, [this] { takeFields(); });
    connect(ServerPort, &QSpinBox::valueChanged, this, [this] { takeFields(); });
    for (QComboBox *c : {ServerSyntax, ServerCharset, ServerProtocol})
        connect(c, &QComboBox::currentTextChanged, this, [this] { takeFields(); });

    // The servers and the time limit are read from the ini; the first server is selected when
    // there is one.
    servers_ = Z3950ServerList::load(ini_);
    TimeoutSeconds->setValue(Z3950ServerList::timeout(ini_));
    fillList(servers_.isEmpty() ? -1 : 0);
    resize(860, 520);
}

void TfrmZ3950Servers::open(QWidget *parent)
{
    TIniIo *ini = G().ini;
    // Without a usable ini the screen does not open and an error is shown instead.
    if (!ini || !ini->IniFileExists()) {
        MessageSink::current().notify(QStringLiteral("INI文件不存在,请先指定要访问的INI文件"), MsgKind::Error);
        return;
    }
    // The dialog lives on the stack for the duration of exec(); edits that were not saved are lost
    // when it closes.
    TfrmZ3950Servers screen(*ini, parent);
    screen.exec();
}

int TfrmZ3950Servers::currentRow() const
{
    const QTreeWidgetItem *item = ServerList->currentItem();
    // const_cast only because indexOfTopLevelItem takes a non-const item pointer.
    return item ? ServerList->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

void TfrmZ3950Servers::refreshRow(int row)
{
    // A row with no tree item is ignored; servers_[row] is read only after that check, which
    // relies on the tree having one item per server.
    QTreeWidgetItem *item = ServerList->topLevelItem(row);
    if (!item) return;
    const Z3950Server &s = servers_[row];
    // The number column is 1-based.
    item->setText(0, QString::number(row + 1));
    item->setText(1, s.name);
    item->setText(2, s.host);
    item->setText(3, QString::number(s.port));
    item->setText(4, s.database);
    item->setText(5, s.syntax);
    item->setText(6, s.charset);
    item->setText(7, Z3950ServerList::protocolText(s.protocol));
}

void TfrmZ3950Servers::fillList(int select)
{
    // The tree is rebuilt from servers_ with loading_ set.
    loading_ = true;
    ServerList->clear();
    for (int i = 0; i < servers_.size(); ++i) {
        ServerList->addTopLevelItem(new QTreeWidgetItem);
        refreshRow(i);
    }
    loading_ = false;
    // A select outside the list, such as -1 after the last server is deleted, leaves nothing
    // selected; showServer then updates the fields and buttons either way.
    if (select >= 0 && select < servers_.size())
        ServerList->setCurrentItem(ServerList->topLevelItem(select));
    showServer(currentRow());
}

void TfrmZ3950Servers::showServer(int row)
{
    // Without a valid row the fields are emptied, and the group and the delete, test and move
    // buttons are disabled.
    const bool has = row >= 0 && row < servers_.size();
    EditGroup->setEnabled(has);
    for (QPushButton *b : {DeleteBtn, TestBtn}) b->setEnabled(has);
    // With 3 servers: row 0 has Up off and Down on, row 2 has Down off, row 1 has both on.
    UpBtn->setEnabled(has && row > 0);
    DownBtn->setEnabled(has && row + 1 < servers_.size());
    // Set while the fields are filled so the change signals of the spin box and combos do not copy
    // half-filled fields into the server.
    loading_ = true;
    // With no row, a default-constructed server supplies the port, syntax, charset and protocol
    // shown.
    const Z3950Server s = has ? servers_[row] : Z3950Server{};
    ServerName->setText(has ? s.name : QString());
    ServerHost->setText(has ? s.host : QString());
    ServerPort->setValue(s.port);
    ServerDatabase->setText(has ? s.database : QString());
    // A syntax not among the items first selects index 0. A non-empty one is then added as an item
    // and selected, so a saved value outside the three presets is kept. Items added this way stay
    // in the combo for later servers.
    ServerSyntax->setCurrentIndex(qMax(0, ServerSyntax->findText(s.syntax, Qt::MatchFixedString)));
    if (ServerSyntax->findText(s.syntax, Qt::MatchFixedString) < 0 && !s.syntax.isEmpty()) {
        ServerSyntax->addItem(s.syntax);
        ServerSyntax->setCurrentText(s.syntax);
    }
    // The charset combo is editable, so any saved charset is shown even when it is not among the
    // items.
    ServerCharset->setCurrentText(s.charset);
    // Every protocol other than Sru is shown as Z39.50.
    ServerProtocol->setCurrentIndex(s.protocol == Z3950Server::Protocol::Sru ? 1 : 0);
    loading_ = false;
}

void TfrmZ3950Servers::takeFields()
{
    const int row = currentRow();
    // Ignored while fields are being filled by code or when no server is selected.
    if (loading_ || row < 0 || row >= servers_.size()) return;
    Z3950Server &s = servers_[row];
    s.name = ServerName->text();
    // Host and database are trimmed; the name is kept exactly as typed.
    s.host = ServerHost->text().trimmed();
    s.port = ServerPort->value();
    s.database = ServerDatabase->text().trimmed();
    s.syntax = ServerSyntax->currentText();
    s.charset = ServerCharset->currentText().trimmed();
    s.protocol = Z3950ServerList::protocolOf(ServerProtocol->currentText());
    // Only this row is redrawn; the tree is not rebuilt, so the selection and the focus stay where
    // they are.
    refreshRow(row);
}

void TfrmZ3950Servers::AddBtnClick()
{
    Z3950Server s;
    s.name = QStringLiteral("新服务器");
    servers_ << s;
    // The new server is appended at the end and selected; apart from its name it carries default
    // values.
    fillList(int(servers_.size()) - 1);
    ServerHost->setFocus();
}

void TfrmZ3950Servers::DeleteBtnClick()
{
    const int row = currentRow();
    if (row < 0) return;
    // The confirmation names the server by its host when it has no name.
    const QString name = servers_[row].name.isEmpty() ? servers_[row].host : servers_[row].name;
    if (!sink_.ask(QStringLiteral("确定要删除服务器“%1”么?").arg(name), AskKind::YesNo)) return;
    servers_.removeAt(row);
    // The same position is selected, or the new last row. Deleting row 2 of 3 selects row 1, and
    // deleting the only server selects nothing (-1).
    fillList(qMin(row, int(servers_.size()) - 1));
}

void TfrmZ3950Servers::UpBtnClick()
{
    const int row = currentRow();
    if (row <= 0) return;
    // Swapped, then the tree is rebuilt with the moved server still selected.
    servers_.swapItemsAt(row, row - 1);
    fillList(row - 1);
}

void TfrmZ3950Servers::DownBtnClick()
{
    const int row = currentRow();
    if (row < 0 || row + 1 >= servers_.size()) return;
    servers_.swapItemsAt(row, row + 1);
    fillList(row + 1);
}

void TfrmZ3950Servers::TestBtnClick()
{
    const int row = currentRow();
    if (row < 0) {
        sink_.notify(QStringLiteral("请在列表中选中要测试的服务器！"), MsgKind::Warn);
        return;
    }
    // A copy, so the worker thread does not touch servers_.
    const Z3950Server server = servers_[row];
    if (server.host.isEmpty()) {
        sink_.notify(QStringLiteral("请输入服务器的主机地址！"), MsgKind::Warn);
        ServerHost->setFocus();
        return;
    }
    // The search blocks until the server answers or the time-out ends it; the window stays
    // drawn meanwhile and the buttons that could start another test are off.
    auto ok = std::make_shared<bool>(false);
    auto text = std::make_shared<QString>();
    const int timeout = TimeoutSeconds->value();
    QThread *thread = QThread::create([server, timeout, ok, text] { *text = Z3950TestServer(server, timeout, ok.get()); });
    QEventLoop wait;
    // Connected before start so a quick finish is not missed; the signal comes from the worker
    // thread and quits the local loop.
    connect(thread, &QThread::finished, &wait, &QEventLoop::quit);
    // Disabling the dialog disables every child widget, the save and return buttons included.
    setEnabled(false);
    TestBtn->setText(QStringLiteral("正在测试……"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    thread->start();
    // The local loop keeps the window painted and returns when the thread's finished signal
    // arrives.
    wait.exec();
    // Waits until the thread has fully ended before it is deleted.
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
    TestBtn->setText(QStringLiteral("测试连接"));
    setEnabled(true);
    // The probe's text is shown as information on success and as a warning otherwise.
    sink_.notify(*text, *ok ? MsgKind::Infor : MsgKind::Warn);
}

void TfrmZ3950Servers::SaveBtnClick()
{
    // Every server needs a host: the first one without a host is selected, the host field gets
    // focus, and nothing is saved.
    for (int i = 0; i < servers_.size(); ++i) {
        if (!servers_[i].host.trimmed().isEmpty()) continue;
        ServerList->setCurrentItem(ServerList->topLevelItem(i));
        sink_.notify(QStringLiteral("请输入服务器的主机地址！"), MsgKind::Warn);
        ServerHost->setFocus();
        return;
    }
    try {
        // The list and the time limit are written together; an IniError is shown, and the success
        // message is skipped.
        Z3950ServerList::save(ini_, servers_, TimeoutSeconds->value());
    } catch (const IniError &e) {
        sink_.notify(e.message(), MsgKind::Error);
        return;
    }
    sink_.notify(QStringLiteral("数据保存成功！"), MsgKind::Infor);
}

// Closing ends exec() without saving anything.
void TfrmZ3950Servers::QuitBtnClick() { close(); }
