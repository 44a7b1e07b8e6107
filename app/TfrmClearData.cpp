/*
 * Builds the 数据清理 dialog: one checkbox per DataClearing item, laid out in two columns, and a begin
 * and an end date. The confirm button runs DataClearing with the ticked items and dates, showing
 * progress. An empty date is the edit's minimum date shown blank; dateOf() turns it into an
 * invalid QDate and setDate() turns one back. initialiseData() runs separately on the shared
 * connection: it asks, wipes through DataClearing::InitialiseData and restarts the program.
 */
#include "TfrmClearData.h"
#include "ButtonPair.h"
#include "ModalScreen.h"

#include "Database.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "ProgressStep.h"
#include "TBast.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The date fields have no empty state of their own: their minimum date, shown blank, stands for
// "no date".
const QDate kEmptyDate(1900, 1, 1);

// With the minimum date as a special value shown as " ", starting at the minimum shows an empty
// field.
QDateEdit *makeDateEdit(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumDate(kEmptyDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kEmptyDate);
    d->setMinimumWidth(140);
    return d;
}

} // namespace

// clearing_ reports through the dialog's own sink_.
TfrmClearData::TfrmClearData(const Database &db, QWidget *parent) : QDialog(parent), clearing_(db, sink_)
{
    setObjectName(QStringLiteral("frmClearData"));
    setWindowTitle(QStringLiteral("数据清理"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *items = new QGroupBox(QStringLiteral("数据清理项目"), this);
    items->setObjectName(QStringLiteral("ItemGroup"));
    auto *grid = new QGridLayout(items);
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(10);
    int n = 0;
    for (const DataClearing::ItemInfo &info : DataClearing::items()) {
        auto *box = new QCheckBox(info.caption, items);
        box->setObjectName(QString::fromLatin1(info.checkName));
        // boxes_ is keyed by item, so tickedItems() can find each box. Position n fills two per
        // row: n=0 goes to (0,0), 1 to (0,1), 2 to (1,0).
        boxes_.insert(info.item, box);
        grid->addWidget(box, n / 2, n % 2);
        ++n;
    }

    auto *range = new QGroupBox(QStringLiteral("所要清理数据的日期区间"), this);
    range->setObjectName(QStringLiteral("DateGroup"));
    BeginDate = makeDateEdit(range, "BeginDate");
    EndDate = makeDateEdit(range, "EndDate");
    auto *dates = new QHBoxLayout(range);
    auto *beginForm = new QFormLayout;
    beginForm->addRow(QStringLiteral("起始日期："), BeginDate);
    auto *endForm = new QFormLayout;
    endForm->addRow(QStringLiteral("结束日期："), EndDate);
    dates->addLayout(beginForm);
    dates->addSpacing(16);
    dates->addLayout(endForm);
    dates->addStretch(1);
    // The filter on each calendar lets eventFilter() see it being shown.
    for (QDateEdit *d : {BeginDate, EndDate}) d->calendarWidget()->installEventFilter(this);

    const ButtonPair pair = MakeButtonPair(this, QStringLiteral("确定清理(&D)"), QStringLiteral("取消退出(&Q)"),
                                           &TfrmClearData::RzBitBtn1Click, &TfrmClearData::RzBitBtn2Click);
    RzBitBtn1 = pair.first;
    RzBitBtn2 = pair.second;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);
    root->addWidget(items);
    root->addWidget(range);
    root->addLayout(pair.row);
}

void TfrmClearData::open(QWidget *parent)
{
    OpenModal<TfrmClearData>(parent);
}

QDate TfrmClearData::dateOf(const QDateEdit *edit)
{
    // 1900-01-01 comes back as QDate(), which is invalid.
    return edit->date() == edit->minimumDate() ? QDate() : edit->date();
}

void TfrmClearData::setDate(QDateEdit *edit, const QDate &date)
{
    // An invalid date sets the minimum, i.e. an empty field.
    edit->setDate(date.isValid() ? date : edit->minimumDate());
}

QList<DataClearing::Item> TfrmClearData::tickedItems() const
{
    QList<DataClearing::Item> ticked;
    for (const DataClearing::ItemInfo &info : DataClearing::items())
        if (boxes_.value(info.item)->isChecked()) ticked << info.item;
    return ticked;
}

bool TfrmClearData::eventFilter(QObject *watched, QEvent *event)
{
    // An empty field opens its calendar on the current month, not on its blank minimum date.
    if (event->type() == QEvent::Show) {
        for (QDateEdit *d : {BeginDate, EndDate}) {
            if (watched == d->calendarWidget() && !dateOf(d).isValid()) {
                const QDate today = QDate::currentDate();
                // Only the page shown changes; the field stays empty.
                d->calendarWidget()->setCurrentPage(today.year(), today.month());
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmClearData::RzBitBtn1Click()
{
    // Two progress steps per ticked item: three ticked items give a total of 6.
    const int steps = 2 * int(tickedItems().size());
    ProgressState busy;
    DataClearing::Refusal refusal = DataClearing::Refusal::None;
    // Both buttons stay disabled while clearing runs, so it can neither start twice nor be closed
    // midway.
    RzBitBtn1->setEnabled(false);
    RzBitBtn2->setEnabled(false);
    clearing_.run(tickedItems(), dateOf(BeginDate), dateOf(EndDate), &refusal,
                  [&busy, steps] { TBast::ProgressStep(steps, busy, true); });
    busy.close();
    RzBitBtn1->setEnabled(true);
    RzBitBtn2->setEnabled(true);
    // For a missing or reversed date range, the focus goes to the begin date.
    if (refusal == DataClearing::Refusal::NoDate || refusal == DataClearing::Refusal::DatesReversed)
        BeginDate->setFocus();
}

void TfrmClearData::RzBitBtn2Click() { close(); }

void TfrmClearData::initialiseData(QWidget *parent)
{
    Q_UNUSED(parent);
    // Without a shared connection nothing is asked or run.
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    if (!MessageSink::current().ask(DataClearing::initialiseQuestion(), AskKind::OkCancel)) return;
    try {
        ProgressState busy;
        DataClearing(*G().db, MessageSink::current()).InitialiseData([&busy](int, int total) {
            TBast::ProgressStep(total, busy, true);
        });
    } catch (const DbError &e) {
        MessageSink::current().notify(QStringLiteral("数据初始化失败，所有数据保持不变。\n") + e.message(),
                                      MsgKind::Error);
        return;
    }
    MessageSink::current().notify(QStringLiteral("数据初始化完毕,系统将重新启动!"), MsgKind::Infor);
    // The shared connection is closed before the program restarts.
    G().db->close();
    Desktop::current().restartProgram();
}
