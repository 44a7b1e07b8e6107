#include "MessageSink.h"
#include "TBast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

Q_DECLARE_METATYPE(QMessageBox::Icon)

// The message boxes of the program, driven for real (offscreen).
class TestMessageSink : public QObject {
    Q_OBJECT
private slots:
    void notifyShowsBox_data();
    void notifyShowsBox();
    void askAnswers_data();
    void askAnswers();
    void askWithUnknownKindShowsNothing();
    void tbastGoesThroughCurrentSink();
};

namespace {
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool seen = false;
};

// Waits for the next message box, records it and acts on it.
void whenBoxShows(SeenBox &seen, std::function<void(QMessageBox *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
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
    QFAIL("button not found");
}
}

void TestMessageSink::notifyShowsBox_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("infor") << "infor" << QMessageBox::Information;
    QTest::newRow("warn") << "warn" << QMessageBox::Warning;
    QTest::newRow("error") << "error" << QMessageBox::Critical;
    QTest::newRow("Error is not error") << "Error" << QMessageBox::Information;
    QTest::newRow("empty kind") << "" << QMessageBox::Information;
}

void TestMessageSink::notifyShowsBox()
{
    QFETCH(QString, kind);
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
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");   // a button text, "esc" or "close"
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("answer");
    const QStringList okCancel = QStringList({"取消", "确定"});
    const QStringList yesNo = QStringList({"否", "是"});
    QTest::newRow("ok: 确定") << "ok" << "确定" << okCancel << true;
    QTest::newRow("ok: 取消") << "ok" << "取消" << okCancel << false;
    QTest::newRow("ok: Esc") << "ok" << "esc" << okCancel << false;
    QTest::newRow("ok: closed") << "ok" << "close" << okCancel << false;
    QTest::newRow("yes: 是") << "yes" << "是" << yesNo << true;
    QTest::newRow("yes: 否") << "yes" << "否" << yesNo << false;
    QTest::newRow("yes: Esc") << "yes" << "esc" << yesNo << false;
}

void TestMessageSink::askAnswers()
{
    QFETCH(QString, kind);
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
    QCOMPARE(sink.ask(QStringLiteral("确定要退出系统么?"), kind), answer);
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("系统提示"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, buttons);
}

void TestMessageSink::askWithUnknownKindShowsNothing()
{
    BoxMessageSink sink;
    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox *box) { box->close(); });
    QVERIFY(!sink.ask(QStringLiteral("继续吗?"), QStringLiteral("OK")));
    QVERIFY(!sink.ask(QStringLiteral("继续吗?"), QString()));
    QTest::qWait(50);   // a box would have been found by now
    QVERIFY(!seen.seen);
}

void TestMessageSink::tbastGoesThroughCurrentSink()
{
    ScriptedMessageSink scripted;
    scripted.answers = {false, true};
    {
        ScopedMessageSink scope(&scripted);
        TBast bast;
        bast.Notify(QStringLiteral("数据保存成功！"), QStringLiteral("infor"));
        QVERIFY(!bast.Ask(QStringLiteral("问1"), QStringLiteral("yes")));
        QVERIFY(bast.Ask(QStringLiteral("问2"), QStringLiteral("ok")));
        QVERIFY(bast.Ask(QStringLiteral("问3"), QStringLiteral("ok")));   // queue used up: default answer
    }
    QCOMPARE(scripted.texts(), QStringList({"数据保存成功！", "问1", "问2", "问3"}));
    QVERIFY(!scripted.log[0].question);
    QVERIFY(scripted.log[1].question);
    QVERIFY(dynamic_cast<BoxMessageSink *>(&MessageSink::current()));   // restored after the scope
}

QTEST_MAIN(TestMessageSink)
#include "tst_messagesink.moc"
