/*
 * Checks the message sinks. BoxMessageSink shows real QMessageBox dialogs. whenBoxShows finds each
 * box by polling for the active modal widget, records it into a SeenBox and answers it by clicking
 * a button, pressing Escape or closing it. The notify tests expect caption 系统提示, the icon of each
 * MsgKind and a single 确定 button. The ask tests map each way of dismissing the box to true or
 * false. ScriptedMessageSink shows nothing, logs each call and replies from a queue of answers.
 * ScopedMessageSink installs a sink as MessageSink::current while it lives, which is how TBast's
 * Notify and Ask calls are observed.
 */
#include "MessageSink.h"
#include "TBast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

// These declarations let QTest data columns and QFETCH carry the enum types.
Q_DECLARE_METATYPE(QMessageBox::Icon)
Q_DECLARE_METATYPE(MsgKind)
Q_DECLARE_METATYPE(AskKind)
Q_DECLARE_METATYPE(AskIcon)

// The message boxes of the program, driven for real (offscreen).
class TestMessageSink : public QObject {
    Q_OBJECT
private slots:
    void notifyShowsBox_data();
    void notifyShowsBox();
    void askAnswers_data();
    void askAnswers();
    void callerNamesCaptionAndIcon();
    void tbastGoesThroughCurrentSink();
};

namespace {
// Holds what one dialog showed; it is filled from the timer callback. seen stays false when no box
// appeared, and each test checks it before the other fields.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool seen = false;
};

// Waits for the next message box, records it and acts on it.
void whenBoxShows(SeenBox &seen, std::function<void(QMessageBox *)> act)
{
    // The timer must be started before notify or ask is called. The tests read the record right
    // after those calls return, so the box is handled while the call is still running, and only a
    // queued timer can act then. It has no parent, so it frees itself with deleteLater.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // seen is captured by reference, so the caller's SeenBox must outlive the box. That holds
    // because each test reads the record in the same function.
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks before the box is visible, or while some other modal widget is active, are ignored
        // and the timer keeps polling.
        if (!box || !box->isVisible())
            return;
        // Stopping first keeps a later tick from recording the same box again and appending its
        // buttons a second time.
        timer->stop();
        timer->deleteLater();
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        // Sorting makes the comparison independent of the order in which the box lays out its
        // buttons; the expected lists are written already sorted.
        seen.buttons.sort();
        act(box);
    });
    timer->start();
}

void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text) {
            b->click();
            return;
        }
    // QFAIL records the failure and returns from this helper only, not from the calling test.
    QFAIL("button not found");
}
}

void TestMessageSink::notifyShowsBox_data()
{
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("infor") << MsgKind::Infor << QMessageBox::Information;
    QTest::newRow("warn") << MsgKind::Warn << QMessageBox::Warning;
    QTest::newRow("error") << MsgKind::Error << QMessageBox::Critical;
}

void TestMessageSink::notifyShowsBox()
{
    QFETCH(MsgKind, kind);
    QFETCH(QMessageBox::Icon, icon);
    BoxMessageSink sink;
    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox *box) { clickButton(box, QStringLiteral("确定")); });
    sink.notify(QStringLiteral("图书借出操作成功！"), kind);
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("系统提示"));
    QCOMPARE(seen.text, QStringLiteral("图书借出操作成功！"));
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, QStringList{"确定"});
}

void TestMessageSink::askAnswers_data()
{
    QTest::addColumn<AskKind>("kind");
    QTest::addColumn<QString>("action");   // a button text, "esc" or "close"
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("answer");
    const QStringList okCancel = QStringList({"取消", "确定"});
    const QStringList yesNo = QStringList({"否", "是"});
    // Only the accepting button gives true. Escape and closing the window both count as declining.
    QTest::newRow("ok: 确定") << AskKind::OkCancel << "确定" << okCancel << true;
    QTest::newRow("ok: 取消") << AskKind::OkCancel << "取消" << okCancel << false;
    QTest::newRow("ok: Esc") << AskKind::OkCancel << "esc" << okCancel << false;
    QTest::newRow("ok: closed") << AskKind::OkCancel << "close" << okCancel << false;
    QTest::newRow("yes: 是") << AskKind::YesNo << "是" << yesNo << true;
    QTest::newRow("yes: 否") << AskKind::YesNo << "否" << yesNo << false;
    QTest::newRow("yes: Esc") << AskKind::YesNo << "esc" << yesNo << false;
}

void TestMessageSink::askAnswers()
{
    QFETCH(AskKind, kind);
    QFETCH(QString, action);
    QFETCH(QStringList, buttons);
    QFETCH(bool, answer);
    BoxMessageSink sink;
    SeenBox seen;
    whenBoxShows(seen, [action](QMessageBox *box) {
        if (action == "esc")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == "close")
            box->close();
        else
            clickButton(box, action);
    });
    // With no icon or caption passed, the expected icon is Question and the caption is the default
    // 系统提示.
    QCOMPARE(sink.ask(QStringLiteral("确定要退出系统么?"), kind), answer);
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("系统提示"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, buttons);
}

// The export and backup questions carry their own caption and icon.
void TestMessageSink::callerNamesCaptionAndIcon()
{
    BoxMessageSink sink;
    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox *box) { clickButton(box, QStringLiteral("是")); });
    // The optional icon and caption replace the defaults for both ask and notify.
    QVERIFY(sink.ask(QStringLiteral("是否替换原有备份文件？"), AskKind::YesNo, AskIcon::Warning,
                     QStringLiteral("操作确认")));
    QCOMPARE(seen.title, QStringLiteral("操作确认"));
    QCOMPARE(seen.icon, QMessageBox::Warning);

    // A fresh record is needed because whenBoxShows appends to buttons, so reusing seen would mix
    // in the first box's buttons.
    SeenBox shown;
    whenBoxShows(shown, [](QMessageBox *box) { clickButton(box, QStringLiteral("确定")); });
    sink.notify(QStringLiteral("数据备份成功！"), MsgKind::Infor, QStringLiteral("操作确认"));
    QCOMPARE(shown.title, QStringLiteral("操作确认"));
    QCOMPARE(shown.icon, QMessageBox::Information);

    ScriptedMessageSink scripted;
    // The scripted log stores the caption, the icon and a short kind word, here 'ok' for OkCancel.
    scripted.ask(QStringLiteral("问"), AskKind::OkCancel, AskIcon::Information, QStringLiteral("操作确认"));
    QCOMPARE(scripted.log.last().caption, QStringLiteral("操作确认"));
    QCOMPARE(scripted.log.last().kind, QStringLiteral("ok"));
    QVERIFY(scripted.log.last().icon == AskIcon::Information);
}

void TestMessageSink::tbastGoesThroughCurrentSink()
{
    ScriptedMessageSink scripted;
    // Answers are used in order. 问1 gets false and 问2 gets true. 问3 finds the queue empty and gets
    // the default, which the assertion expects to be true.
    scripted.answers = {false, true};
    {
        // While scope lives, calls made through TBast reach scripted instead of opening boxes.
        ScopedMessageSink scope(&scripted);
        TBast bast;
        bast.Notify(QStringLiteral("数据保存成功！"), MsgKind::Infor);
        QVERIFY(!bast.Ask(QStringLiteral("问1"), AskKind::YesNo));
        QVERIFY(bast.Ask(QStringLiteral("问2"), AskKind::OkCancel));
        QVERIFY(bast.Ask(QStringLiteral("问3"), AskKind::OkCancel));   // queue used up: default answer
    }
    QCOMPARE(scripted.texts(), QStringList({"数据保存成功！", "问1", "问2", "问3"}));
    // Entry 0 is the Notify call, logged as not a question and with the default caption.
    QVERIFY(!scripted.log[0].question);
    QCOMPARE(scripted.log[0].caption, QStringLiteral("系统提示"));
    QVERIFY(scripted.log[1].question);
    // Once the scope has ended, current must again be a BoxMessageSink.
    QVERIFY(dynamic_cast<BoxMessageSink *>(&MessageSink::current()));   // restored after the scope
}

QTEST_MAIN(TestMessageSink)
#include "tst_messagesink.moc"
