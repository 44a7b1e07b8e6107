/*
 * Edits a lookup list kept in a database table as plain text, one value per line. The constructor
 * loads the list through ChoiceListTable::load. If that throws DbError it shows the message,
 * disables saving and leaves loaded_ false. BitBtn1Click rejects text that contains the keyword,
 * then calls ChoiceListTable::save while a progress panel shows. It restores the buttons whether
 * or not the save succeeded. After a successful save it keeps the saved values plus the keyword in
 * saved_ and accepts.
 */
#include "TfrmEditDataForChoice.h"
#include "Database.h"
#include "MessageSink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditDataForChoice::TfrmEditDataForChoice(const Database &db, const QString &table, const QString &field,
                                             QWidget *parent)
    : QDialog(parent), db_(db), table_(table), field_(field)
{
    setObjectName(QStringLiteral("TfrmEditDataForChoice"));
    setWindowTitle(QStringLiteral("编辑") + table + QStringLiteral("信息"));
    setModal(true);

    auto *hint = new QLabel(QStringLiteral("每行填写一项："), this);
    DataList = new QPlainTextEdit(this);
    DataList->setObjectName(QStringLiteral("DataList"));
    // Without wrapping, a long value stays on one visible line and is not mistaken for several
    // entries.
    DataList->setLineWrapMode(QPlainTextEdit::NoWrap);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QStringLiteral("正在处理数据，请稍后……"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(ProgressBar1);
    // The progress panel stays hidden until a save is running.
    Panel1->hide();

    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        // The width comes from the caption text plus 32 pixels, so both buttons fit the longer
        // caption at any font size.
        b->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("保存(S)")) + 32);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(DataList, 1);
    layout->addWidget(Panel1);
    layout->addLayout(buttons);
    resize(320, 380);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmEditDataForChoice::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmEditDataForChoice::BitBtn2Click);

    try {
        DataList->setPlainText(ChoiceListTable::load(db_, table_, field_).join('\n'));
        // loaded_ is set only after the load succeeded, and it is what BitBtn1Click checks.
        loaded_ = true;
    } catch (const DbError &e) {
        // Without the old list a save would wipe values the user never saw.
        MessageSink::current().notify(e.message(), MsgKind::Error);
        BitBtn1->setEnabled(false);
    }
}

void TfrmEditDataForChoice::BitBtn1Click()
{
    // This guard holds even when the slot is called directly while the button is disabled.
    if (!loaded_)
        return;
    // Splitting on '\n' keeps blank lines. The raw lines go to the keyword check and to save, and
    // cleaning is left to ChoiceListTable::cleaned.
    const QStringList lines = DataList->toPlainText().split('\n');
    if (ChoiceListTable::containsKeyword(lines)) {
        MessageSink::current().notify(QStringLiteral("[编辑]一词在当前操作下为系统关键词，不可使用！"), MsgKind::Warn);
        return;
    }
    const QStringList values = ChoiceListTable::cleaned(lines);
    // The range is at least 0..1. A range of 0..0 would turn the bar into a busy indicator when
    // every line is cleaned away.
    ProgressBar1->setRange(0, qMax(1, int(values.size())));
    ProgressBar1->setValue(0);
    Panel1->show();
    // Both buttons stay off during the save, so it cannot be started twice and the dialog cannot
    // be cancelled halfway.
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    QStringList saved;
    try {
        // The callback moves the bar to the count that save reports as done, and saved receives
        // the values that save wrote.
        ChoiceListTable::save(db_, table_, field_, lines, &saved, [this](int done) { ProgressBar1->setValue(done); });
    } catch (const DbError &e) {
        // On failure the panel and buttons are restored and the dialog stays open for another try.
        // saved_ keeps its earlier value.
        Panel1->hide();
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(true);
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return;
    }
    Panel1->hide();
    BitBtn1->setEnabled(true);
    BitBtn2->setEnabled(true);
    // saved_ changes only after a successful save, and the keyword is appended last, as savedList
    // promises.
    saved_ = saved;
    saved_ << ChoiceListTable::keyword();
    accept();
}

void TfrmEditDataForChoice::BitBtn2Click() { reject(); }
