/*
 * Builds and runs the system-parameter dialog: numbering rules for readers, books and periodicals,
 * reminders of overdue loans at start, the page size of lists, and the backup at exit. The
 * constructor lays out every widget and then calls FormShow. FormShow loads the stored parameters
 * through screens_ and the backup setting from ini_. The save button is enabled only when that
 * parameter load succeeded. Saving gathers all widgets into one TSysParameter and passes it, with
 * the backup choice and path, to screens_.saveParameters. A refused save keeps the dialog open
 * with the focus on the backup path.
 */
#include "TfrmSysParameterSet.h"
#include "ButtonPair.h"
#include "ModalScreen.h"

#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "TBast.h"
#include "TIniIo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a named spin box limited to [low, high]. QSpinBox clamps any value set outside that
// range to the nearest bound, so a stored length above 50 shows as 50.
QSpinBox *makeSpin(QWidget *parent, const char *name, int low, int high)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setMinimumWidth(70);
    return s;
}

// One numbering rule: a group with the check box and the length spin on one line.
QGroupBox *numberingGroup(QWidget *parent, const char *name, const QString &title, QCheckBox *&check,
                          const char *checkName, const QString &checkText, QSpinBox *&spin, const char *spinName,
                          int low, int high)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    // check and spin are references to the caller's member pointers. After this call R_Auto,
    // R_Length and the other pairs point at these widgets, and FormShow and RzBitBtn1Click rely on
    // that.
    check = new QCheckBox(checkText, g);
    check->setObjectName(QString::fromLatin1(checkName));
    spin = makeSpin(g, spinName, low, high);
    spin->setToolTip(QStringLiteral("输入数值的范围限制在1～10之间"));
    // Creating the row on g makes it g's layout, so the check box and spin sit side by side inside
    // the group.
    auto *row = new QHBoxLayout(g);
    row->addWidget(check);
    row->addWidget(spin);
    row->addStretch(1);
    return g;
}

} // namespace

// Returns a fixed plain-text note: with a length of 5, the numbers run 00001, 00002, 00003. It is
// static, so another screen can show the same text without building this dialog.
QString TfrmSysParameterSet::numberingExplanation()
{
    return QStringLiteral("说明：\n    系统自动编号规则是根据用户设置的编号长度顺序编号。\n"
                          "例如:编号长度设置为：5，则系统降根据数据录入的次序，依\n"
                          "次为数据编号为：00001、00002、00003……");
}

// screens_ is given sink_, which the class declares before it, so sink_ is already constructed.
// ini_ is only a reference, so the TIniIo passed in must outlive the dialog.
TfrmSysParameterSet::TfrmSysParameterSet(const Database &db, TIniIo &ini, QWidget *parent)
    : QDialog(parent), screens_(db, sink_), ini_(ini)
{
    setObjectName(QStringLiteral("frmSysParameterSet"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *numbering = new QGroupBox(QStringLiteral("数据自动编号设置"), this);
    numbering->setObjectName(QStringLiteral("NumGroup"));
    auto *numLayout = new QVBoxLayout(numbering);
    numLayout->setSpacing(8);
    // The three numbering groups all accept lengths from 0 to 50.
    numLayout->addWidget(numberingGroup(numbering, "ReaderNumGroup", QStringLiteral("读者编号规则设置"), R_Auto, "R_Auto",
                                        QStringLiteral("启用系统自动编号规则为新添读者编号  编号长度："), R_Length,
                                        "R_Length", 0, 50));
    numLayout->addWidget(numberingGroup(numbering, "BookNumGroup", QStringLiteral("图书编号规则设置"), B_Auto, "B_Auto",
                                        QStringLiteral("启用系统自动编号规则为新添图书编号  编号长度："), B_Length,
                                        "B_Length", 0, 50));
    numLayout->addWidget(numberingGroup(numbering, "MagazineNumGroup", QStringLiteral("期刊编号规则设置"), M_Auto,
                                        "M_Auto", QStringLiteral("启用系统自动编号规则为新添期刊编号  编号长度："),
                                        M_Length, "M_Length", 0, 50));
    // Plain-text format keeps the explanation from being parsed as rich text.
    auto *explain = new QLabel(numberingExplanation(), numbering);
    explain->setObjectName(QStringLiteral("ExplainLabel"));
    explain->setTextFormat(Qt::PlainText);
    numLayout->addWidget(explain);
    numLayout->addStretch(1);

    auto *warn = new QGroupBox(QStringLiteral("数据提醒设置"), this);
    warn->setObjectName(QStringLiteral("WarnGroup"));
    AutoBookOutTimeWarn = new QCheckBox(QStringLiteral("软件启动时自动打开图书借阅到期未还的信息"), warn);
    AutoBookOutTimeWarn->setObjectName(QStringLiteral("AutoBookOutTimeWarn"));
    AutoMagazineOutTimeWarn = new QCheckBox(QStringLiteral("软件启动时自动打开期刊借阅到期未还的信息"), warn);
    AutoMagazineOutTimeWarn->setObjectName(QStringLiteral("AutoMagazineOutTimeWarn"));
    auto *warnLayout = new QVBoxLayout(warn);
    warnLayout->addWidget(AutoBookOutTimeWarn);
    warnLayout->addWidget(AutoMagazineOutTimeWarn);

    auto *page = new QGroupBox(QStringLiteral("数据页面大小设置"), this);
    page->setObjectName(QStringLiteral("PageGroup"));
    // The page size accepts 0 to 1000000, so any stored value in that range is shown unchanged.
    Pagesize = makeSpin(page, "Pagesize", 0, 1000000);
    Pagesize->setMinimumWidth(90);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(new QLabel(QStringLiteral("系统中显示数据的列表每页显示数据量："), page));
    pageLayout->addWidget(Pagesize);
    pageLayout->addStretch(1);

    auto *backup = new QGroupBox(QStringLiteral("数据自动备份设置"), this);
    backup->setObjectName(QStringLiteral("BackupGroup"));
    BackUpOnExitCheck = new QCheckBox(QStringLiteral("退出系统时自动备份数据"), backup);
    BackUpOnExitCheck->setObjectName(QStringLiteral("BackUpOnExitCheck"));
    BackupPath = new QLineEdit(backup);
    BackupPath->setObjectName(QStringLiteral("BackupPath"));
    // The path can only change through BackupPathButtonClick's folder browser or through a value
    // loaded in FormShow, not by typing.
    BackupPath->setReadOnly(true);
    BackupPath->setMinimumWidth(260);
    BackupPathButton = new QToolButton(backup);
    BackupPathButton->setObjectName(QStringLiteral("BackupPathButton"));
    BackupPathButton->setText(QStringLiteral("…"));
    BackupPathButton->setToolTip(QStringLiteral("选择备份文件夹"));
    auto *backupLayout = new QGridLayout(backup);
    backupLayout->addWidget(BackUpOnExitCheck, 0, 0, 1, 3);
    backupLayout->addWidget(new QLabel(QStringLiteral("自定义备份路径："), backup), 1, 0);
    backupLayout->addWidget(BackupPath, 1, 1);
    backupLayout->addWidget(BackupPathButton, 1, 2);
    backupLayout->setColumnStretch(1, 1);

    // MakeButtonPair receives the two slots and returns the save and cancel buttons plus their
    // row, which is placed at the bottom of root.
    const ButtonPair pair = MakeButtonPair(this, QStringLiteral("保存退出(&S)"), QStringLiteral("取消退出(&Q)"),
                                           &TfrmSysParameterSet::RzBitBtn1Click, &TfrmSysParameterSet::RzBitBtn2Click);
    RzBitBtn1 = pair.first;
    RzBitBtn2 = pair.second;

    // clicked fires only on operator clicks, not on setChecked. That is why FormShow calls
    // BackUpOnExitCheckClick itself once the check box is loaded.
    connect(BackUpOnExitCheck, &QCheckBox::clicked, this, &TfrmSysParameterSet::BackUpOnExitCheckClick);
    connect(BackupPathButton, &QToolButton::clicked, this, &TfrmSysParameterSet::BackupPathButtonClick);

    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(warn);
    right->addWidget(page);
    right->addWidget(backup);
    right->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addWidget(numbering);
    columns->addLayout(right);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);
    root->addLayout(columns);
    root->addLayout(pair.row);

    // FormShow must run last, because it dereferences every widget pointer created above.
    FormShow();
}

// Shows an error and opens nothing when no shared ini object exists. Otherwise *G().ini becomes
// the dialog's ini_.
void TfrmSysParameterSet::open(QWidget *parent)
{
    if (!G().ini) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    OpenModal<TfrmSysParameterSet>(parent, *G().ini);
}

// Fills the widgets from storage. The created flag reported by screens_.open is passed on to
// backupSetting.
void TfrmSysParameterSet::FormShow()
{
    TSysParameter p;
    bool created = false;
    opened_ = screens_.open(SysParameterScreens::Screen::Parameters, &p, &created);
    // When the parameters cannot be opened, the widgets keep their initial values and the save
    // button stays disabled.
    RzBitBtn1->setEnabled(opened_);
    if (opened_) {
        R_Auto->setChecked(p.AutoCreateReaderNum);
        R_Length->setValue(p.R_Length);
        B_Auto->setChecked(p.AutoCreateBookNum);
        B_Length->setValue(p.B_Length);
        M_Auto->setChecked(p.AutoCreateMagazineNum);
        M_Length->setValue(p.M_Length);
        AutoBookOutTimeWarn->setChecked(p.AutoBookOutTimeWarn);
        AutoMagazineOutTimeWarn->setChecked(p.AutoMagazineOutTimeWarn);
        Pagesize->setValue(p.PageSize);
    }
    // The backup setting is read even if the parameter load failed. On IniError the message is
    // shown, and the path falls back to G().BackupPath while the check box keeps its state.
    try {
        const SysParameterScreens::Backup b = SysParameterScreens::backupSetting(ini_, created, G().BackupPath);
        BackUpOnExitCheck->setChecked(b.onExit);
        BackupPath->setText(b.path);
    } catch (const IniError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        BackupPath->setText(G().BackupPath);
    }
    // Brings the enabled state of the path field and button in line with the loaded check box.
    BackUpOnExitCheckClick();
}

// The path field and its browse button are enabled only while the backup check box is on. Turning
// it on also moves the focus to the path.
void TfrmSysParameterSet::BackUpOnExitCheckClick()
{
    const bool on = BackUpOnExitCheck->isChecked();
    BackupPath->setEnabled(on);
    BackupPathButton->setEnabled(on);
    if (on) BackupPath->setFocus();
}

void TfrmSysParameterSet::BackupPathButtonClick()
{
    QString path = G().BackupPath;
    // Browsing always starts from G().BackupPath, not from the field's text. The field changes
    // only when BrowseForFolder returns true.
    if (TBast::BrowseForFolder(this, QStringLiteral("请选择存储数据备份的文件夹："), path))
        BackupPath->setText(path);
}

void TfrmSysParameterSet::RzBitBtn1Click()
{
    // The save button is already disabled when the load failed; this guard also covers a direct
    // call of the public slot.
    if (!opened_) return;
    TSysParameter v;
    v.AutoCreateReaderNum = R_Auto->isChecked();
    v.R_Length = R_Length->value();
    v.AutoCreateBookNum = B_Auto->isChecked();
    v.B_Length = B_Length->value();
    v.AutoCreateMagazineNum = M_Auto->isChecked();
    v.M_Length = M_Length->value();
    v.AutoBookOutTimeWarn = AutoBookOutTimeWarn->isChecked();
    v.AutoMagazineOutTimeWarn = AutoMagazineOutTimeWarn->isChecked();
    v.PageSize = Pagesize->value();
    // All nine widget values go into v, and the backup choice and path travel alongside to
    // saveParameters.
    const auto result = screens_.saveParameters(v, BackUpOnExitCheck->isChecked(), BackupPath->text(), ini_, G());
    // Only Refused keeps the dialog open. Any other result closes it.
    if (result == SysParameterScreens::Saved::Refused) {
        BackupPath->setFocus();
        return;
    }
    close();
}

// Closes without writing anything.
void TfrmSysParameterSet::RzBitBtn2Click() { close(); }
