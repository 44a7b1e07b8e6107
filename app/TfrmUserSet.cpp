/*
 * Runs the user-account screen: a list of users, the selected user's name and permission check
 * boxes, and a browse/add/edit state that decides which controls are enabled. reload fills users_
 * from accounts_ and rebuilds the one-column model, each row carrying the user ID under
 * Qt::UserRole. showCurrent fills the fields and ticks boxes_ for the selected ID. AddButtonClick
 * and EditButtonClick enter the editing states. PostButtonClick writes through addUser or
 * updateUser, then returns to browse and reloads with the saved user selected. Database errors
 * reach the operator through the current MessageSink.
 */
#include "TfrmUserSet.h"
#include "CommandGroup.h"
#include "ModalScreen.h"

#include "Database.h"
#include "Globals.h"
#include "GridLook.h"
#include "MessageSink.h"
#include "Permissions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The command buttons are 30 pixels high at least.
const QSize kButtonSize(0, 30);

// masked switches the field to password echo, so typed characters are hidden.
QLineEdit *makeEdit(QWidget *parent, const char *name, bool masked)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

// accounts_ is given sink_, which the class declares before it and so is already constructed.
TfrmUserSet::TfrmUserSet(const Database &db, QWidget *parent) : QDialog(parent), accounts_(db, sink_)
{
    setObjectName(QStringLiteral("frmUserSet"));
    setWindowTitle(QStringLiteral("用户设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // User name and password.
    UserGroup = new QGroupBox(QStringLiteral("用户信息"), this);
    UserGroup->setObjectName(QStringLiteral("UserGroup"));
    UserName = makeEdit(UserGroup, "UserName", false);
    UserName->setMaxLength(50);
    UserPas = makeEdit(UserGroup, "UserPas", true);
    PasOK = makeEdit(UserGroup, "PasOK", true);
    auto *userGrid = new QGridLayout(UserGroup);
    userGrid->setHorizontalSpacing(10);
    userGrid->setVerticalSpacing(8);
    userGrid->addWidget(new QLabel(QStringLiteral("用户名："), UserGroup), 0, 0);
    userGrid->addWidget(UserName, 0, 1, 1, 3);
    userGrid->addWidget(new QLabel(QStringLiteral("登录密码："), UserGroup), 1, 0);
    userGrid->addWidget(UserPas, 1, 1);
    userGrid->addWidget(new QLabel(QStringLiteral("确认密码："), UserGroup), 1, 2);
    userGrid->addWidget(PasOK, 1, 3);
    userGrid->setColumnStretch(1, 1);
    userGrid->setColumnStretch(3, 1);

    // Permissions: one page per menu, check boxes in two columns, made from the permission table.
    PowerGroup = new QGroupBox(QStringLiteral("用户权限"), this);
    PowerGroup->setObjectName(QStringLiteral("PowerGroup"));
    PageControl = new QTabWidget(PowerGroup);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setUsesScrollButtons(false);
    // Each page scans the whole PermissionFunctions table and keeps the entries whose page
    // matches, so the table order decides the order of the boxes.
    const QStringList pages = PermissionPages();
    for (int p = 0; p < pages.size(); ++p) {
        auto *page = new QWidget(PageControl);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(p + 1));
        auto *grid = new QGridLayout(page);
        grid->setContentsMargins(16, 14, 16, 14);
        grid->setHorizontalSpacing(28);
        grid->setVerticalSpacing(10);
        int n = 0;
        for (const PermissionFunction &f : PermissionFunctions()) {
            if (f.page != pages[p]) continue;
            auto *box = new QCheckBox(f.caption, page);
            box->setObjectName(f.column);
            // Each box is keyed by its permission column, and tick and tickedPermissions reach
            // boxes only through these keys.
            boxes_.insert(f.column, box);
            // Boxes fill columns of six from top to bottom. For example, n = 8 lands at row 8 % 6
            // = 2 of column 8 / 6 = 1.
            grid->addWidget(box, n % 6, n / 6);
            ++n;
        }
        // The stretch in row 6 and column 2 pushes the boxes into the top-left corner instead of
        // spreading them over the page.
        grid->setRowStretch(6, 1);
        grid->setColumnStretch(2, 1);
        PageControl->addTab(page, pages[p]);
    }
    auto *powerLayout = new QVBoxLayout(PowerGroup);
    powerLayout->addWidget(PageControl);

    // The list of users.
    ListGroup = new QGroupBox(QStringLiteral("用户列表"), this);
    ListGroup->setObjectName(QStringLiteral("ListGroup"));
    UserList = new QTableView(ListGroup);
    UserList->setObjectName(QStringLiteral("UserList"));
    // One column holds the names, and the user ID rides along as item data. The model is owned by
    // the dialog.
    model_ = new QStandardItemModel(0, 1, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("用户名")});
    UserList->setModel(model_);
    // Rows cannot be edited in place, and only one user can be selected at a time, which is what
    // currentId reads.
    UserList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UserList->setSelectionMode(QAbstractItemView::SingleSelection);
    GridLook::StyleGrid(UserList);
    UserList->horizontalHeader()->setStretchLastSection(true);
    UserList->verticalHeader()->hide();
    auto *listLayout = new QVBoxLayout(ListGroup);
    listLayout->addWidget(UserList);
    // Every change of row refreshes the fields. showCurrent ignores the change unless the screen
    // is in browse mode.
    connect(UserList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrent(); });

    // Commands.
    ButtonGroup = new QGroupBox(QStringLiteral("操作方式"), this);
    ButtonGroup->setObjectName(QStringLiteral("ButtonGroup"));
    AddButton = MakeCommandButton(ButtonGroup, "AddButton", QStringLiteral("添加用户(&A)"), kButtonSize);
    EditButton = MakeCommandButton(ButtonGroup, "EditButton", QStringLiteral("修改选中(&E)"), kButtonSize);
    DelButton = MakeCommandButton(ButtonGroup, "DelButton", QStringLiteral("删除选中(&D)"), kButtonSize);
    PostButton = MakeCommandButton(ButtonGroup, "PostButton", QStringLiteral("保存数据(&S)"), kButtonSize);
    CancelButton = MakeCommandButton(ButtonGroup, "CancelButton", QStringLiteral("取消操作(&C)"), kButtonSize);
    auto *buttonLayout = new QVBoxLayout(ButtonGroup);
    buttonLayout->setSpacing(8);
    for (QPushButton *b : {AddButton, EditButton, DelButton, PostButton, CancelButton}) buttonLayout->addWidget(b);
    // The exit button is outside ButtonGroup and is never touched by enterState, so it stays
    // usable in every state.
    RzBitBtn1 = MakeCommandButton(this, "RzBitBtn1", QStringLiteral("退出当前操作(&Q)"), kButtonSize);

    connect(AddButton, &QPushButton::clicked, this, &TfrmUserSet::AddButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TfrmUserSet::EditButtonClick);
    connect(DelButton, &QPushButton::clicked, this, &TfrmUserSet::DelButtonClick);
    connect(PostButton, &QPushButton::clicked, this, &TfrmUserSet::PostButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TfrmUserSet::CancelButtonClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmUserSet::RzBitBtn1Click);

    auto *left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(UserGroup);
    left->addWidget(PowerGroup, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(ListGroup, 1);
    right->addWidget(ButtonGroup);
    right->addWidget(RzBitBtn1);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);
    root->addLayout(left, 1);
    root->addLayout(right);
    ListGroup->setMinimumWidth(200);

    resize(780, 480);
    FormShow();
}

void TfrmUserSet::open(QWidget *parent)
{
    OpenModal<TfrmUserSet>(parent);
}

// Loads the list with the first user selected, then enters browse mode. mode_ already starts as
// Browse, so the showCurrent inside reload fills the fields.
void TfrmUserSet::FormShow()
{
    reload(0);
    enterState(Mode::Browse);
}

// Returns 0 when nothing is current. Otherwise it returns the ID stored under Qt::UserRole on the
// current row.
int TfrmUserSet::currentId() const
{
    const QModelIndex i = UserList->currentIndex();
    if (!i.isValid()) return 0;
    return model_->item(i.row(), 0)->data(Qt::UserRole).toInt();
}

// A linear scan over the rows. An ID that is not listed leaves the current row unchanged.
void TfrmUserSet::selectUser(int id)
{
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (model_->item(r, 0)->data(Qt::UserRole).toInt() == id) {
            UserList->setCurrentIndex(model_->index(r, 0));
            return;
        }
    }
}

// Collects the column name of every checked box. The result is empty when nothing is ticked.
QSet<QString> TfrmUserSet::tickedPermissions() const
{
    QSet<QString> ticked;
    for (auto it = boxes_.constBegin(); it != boxes_.constEnd(); ++it)
        if (it.value()->isChecked()) ticked.insert(it.key());
    return ticked;
}

// Checks exactly the boxes whose columns are in granted and unchecks all the others. Names in
// granted that have no box are ignored.
void TfrmUserSet::tick(const QSet<QString> &granted)
{
    for (auto it = boxes_.constBegin(); it != boxes_.constEnd(); ++it)
        it.value()->setChecked(granted.contains(it.key()));
}

// On DbError the list is emptied and the message shown, so the screen still opens with no users.
void TfrmUserSet::reload(int selectId)
{
    try {
        users_ = accounts_.users();
    } catch (const DbError &e) {
        users_.clear();
        MessageSink::current().notify(e.message(), MsgKind::Error);
    }
    {
        // Signals are blocked while the rows are removed and rebuilt, so showCurrent never runs
        // against a half-built model.
        const QSignalBlocker block(UserList->selectionModel());
        model_->removeRows(0, model_->rowCount());
        for (const UserEntry &u : users_) {
            auto *item = new QStandardItem(u.name);
            item->setData(u.id, Qt::UserRole);
            model_->appendRow(item);
        }
    }
    // Row 0 is selected first, so the first user stays selected when selectId is 0 or not found.
    if (model_->rowCount() > 0) {
        UserList->setCurrentIndex(model_->index(0, 0));
        if (selectId > 0) selectUser(selectId);
    }
    // Called explicitly because an empty list raises no row change, and the fields must still be
    // cleared.
    showCurrent();
}

// With no user selected (ID 0), the name is empty and no permissions are read, so every box ends
// unchecked. A DbError while reading permissions also leaves all boxes unchecked.
void TfrmUserSet::showCurrent()
{
    // While a user is being added or edited the fields belong to that user.
    if (mode_ != Mode::Browse) return;
    const int id = currentId();
    QString name;
    for (const UserEntry &u : users_)
        if (u.id == id) name = u.name;
    UserName->setText(name);
    UserPas->clear();
    PasOK->clear();
    QSet<QString> granted;
    if (id > 0) {
        try {
            granted = accounts_.permissionsOf(id);
        } catch (const DbError &e) {
            MessageSink::current().notify(e.message(), MsgKind::Error);
        }
    }
    tick(granted);
}

// Browse enables the list and the add, edit and delete buttons. Adding enables the name, both
// passwords and the permissions. Editing enables the name and permissions but not the passwords.
// Every state returns to the first permission page.
void TfrmUserSet::enterState(Mode mode)
{
    mode_ = mode;
    const bool editing = mode != Mode::Browse;
    UserName->setEnabled(editing);
    // The password of an existing user changes only through the password screen.
    UserPas->setEnabled(mode == Mode::Adding);
    PasOK->setEnabled(mode == Mode::Adding);
    PowerGroup->setEnabled(editing);
    ListGroup->setEnabled(!editing);
    AddButton->setEnabled(!editing);
    EditButton->setEnabled(!editing);
    DelButton->setEnabled(!editing);
    PostButton->setEnabled(editing);
    CancelButton->setEnabled(editing);
    PageControl->setCurrentIndex(0);
}

// Moves the focus to the field that accounts_ named as wrong. The user name is also selected so it
// can be retyped. None or any other value leaves the focus alone.
void TfrmUserSet::focusField(UserAccounts::Field f)
{
    switch (f) {
    case UserAccounts::Field::UserName: UserName->setFocus(); UserName->selectAll(); break;
    case UserAccounts::Field::UserPas: UserPas->setFocus(); break;
    case UserAccounts::Field::PasOK: PasOK->setFocus(); break;
    default: break;
    }
}

void TfrmUserSet::AddButtonClick()
{
    // The state changes before the fields are cleared, so a later showCurrent cannot refill them
    // while the new user is typed.
    enterState(Mode::Adding);
    UserName->clear();
    UserPas->clear();
    PasOK->clear();
    // A new user may do everything until boxes are cleared.
    tick(UserAccounts::allPermissions());
    UserName->setFocus();
}

// showCurrent must run before enterState because it only works in browse mode. This reloads the
// saved name and permissions before editing starts.
void TfrmUserSet::EditButtonClick()
{
    if (currentId() <= 0) {
        MessageSink::current().notify(QStringLiteral("当前数据为空，没有可以修改的对象！"), MsgKind::Infor);
        return;
    }
    showCurrent();
    enterState(Mode::Editing);
    UserName->setFocus();
}

void TfrmUserSet::DelButtonClick()
{
    const int id = currentId();
    try {
        // mayDelete decides first. When it returns false the method stops silently, and a DbError
        // is shown and also stops it.
        if (!accounts_.mayDelete(id)) return;
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return;
    }
    if (!MessageSink::current().ask(QStringLiteral("是否确定要删除当前选中的用户信息？"), AskKind::YesNo))
        return;
    // The row is remembered before deleting, so the selection can stay at the same position
    // afterwards.
    const int row = UserList->currentIndex().row();
    if (accounts_.deleteUser(id)) {
        // After the reload the same row index is reselected, capped at the last row. For example,
        // deleting row 3 of four rows leaves three rows, and qMin(3, 2) selects row 2. A failed
        // delete changes nothing.
        reload(0);
        if (model_->rowCount() > 0)
            UserList->setCurrentIndex(model_->index(qMin(row, model_->rowCount() - 1), 0));
    }
}

// savedId above 0 means success. addUser returns the new ID, and a true result from updateUser
// reuses the current ID. Otherwise the field reported in focus gets the focus and the edit stays
// open.
void TfrmUserSet::PostButtonClick()
{
    UserAccounts::Field focus = UserAccounts::Field::None;
    int savedId = 0;
    if (mode_ == Mode::Adding) {
        savedId = accounts_.addUser(UserName->text(), UserPas->text(), PasOK->text(), tickedPermissions(), &focus);
    } else if (mode_ == Mode::Editing) {
        const int id = currentId();
        if (accounts_.updateUser(id, UserName->text(), tickedPermissions(), &focus)) savedId = id;
    } else {
        return;
    }
    if (savedId <= 0) {
        focusField(focus);
        return;
    }
    // Browse mode is entered before reload, because the showCurrent inside reload does nothing
    // while a user is being edited.
    enterState(Mode::Browse);
    reload(savedId);
}

// enterState runs first so that showCurrent is allowed to restore the saved values of the selected
// user.
void TfrmUserSet::CancelButtonClick()
{
    enterState(Mode::Browse);
    showCurrent();
}

// Closes the screen. Unsaved typing in the add or edit state is dropped, because nothing was
// written.
void TfrmUserSet::RzBitBtn1Click() { close(); }
