/*
 * Drives the three reader-card screens (loss and release, cancellation, fixed-rent recharge) the
 * way a user would, through typed text, Enter, clicks and focus changes. Each test then checks
 * what the screen shows, which texts reach the scripted message sink and what lands in the
 * database. A Fixture seeds reader types, readers and photos, fills the globals and fixes the
 * clock, and puts the globals and clock back when it is destroyed. The helpers find controls by
 * object name, type through input-method commits, and close a modal window from a timer while the
 * click that opened it is still blocked.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "Seed.h"
#include "SqlDate.h"
#include "TestDb.h"
#include "TfrmActiveFixedRent.h"
#include "TfrmLogOut.h"
#include "TfrmLostOrUnLost.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

// A miss is logged by name before the null pointer goes back, so a crash in the caller can be
// traced to the missing control.
template <typename T = QWidget> T *child(QObject *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromUtf8(name));
    if (!c) qWarning("missing child %s", name);
    return c;
}

QString text(QObject *w, const char *name) { return child<QLineEdit>(w, name)->text(); }

// Types text the way an input method delivers it (keyClicks cannot type Chinese).
void typeText(QWidget *edit, const QString &s)
{
    // Focus moves to the field first, as it would for a user. The commit string is then inserted
    // as input the input method has already confirmed.
    edit->setFocus();
    QInputMethodEvent e;
    e.setCommitString(s);
    QCoreApplication::sendEvent(edit, &e);
}

// Types into a field and presses Enter there.
void enter(QWidget *screen, const char *field, const QString &s)
{
    auto *e = child<QLineEdit>(screen, field);
    // Clearing first keeps earlier text from prefixing the new entry; with an empty s the field is
    // left empty and Enter is still pressed.
    e->clear();
    typeText(e, s);
    QTest::keyClick(e, Qt::Key_Return);
}

void showActive(QWidget *w)
{
    // Focus events and hasFocus only take effect in the active window, so the focus-driven checks
    // need the screen activated and the wait to succeed.
    w->show();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
}

// Pictures of the screens for looking at them, when QUILLORY_GRAB_DIR names a folder.
void grab(QWidget *w, const QString &name)
{
    // With the variable unset or empty nothing is grabbed, so normal runs write no files.
    const QString dir = qEnvironmentVariable("QUILLORY_GRAB_DIR");
    if (dir.isEmpty()) return;
    // Pending layout and paint events run first so the picture shows the screen's current state.
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Closes the next modal window once it is up and hands back its caption.
void closeNextModal(QString *caption)
{
    // click() blocks inside the modal's own event loop, so the window is closed from a timer that
    // fires in that loop every 20 ms. The timer has no parent and deletes itself once a modal is
    // found.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The timer is the connection context, so the lambda lives exactly as long as the timer.
    // caption must stay alive until the modal appears; the tests pass a local that outlives the
    // click.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, caption] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            *caption = w->windowTitle();
            w->close();
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// The members are built in order: a connection for the current engine, the sink, its global
// installation through ScopedMessageSink, then a clock fixed at 2024-03-15 10:00.
struct Fixture {
    CurrentDb current{currentEngine()};
    Database &db = current.db();
    ScriptedMessageSink sink;
    ScopedMessageSink scoped{&sink};
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};

    Fixture()
    {
        // Resetting Globals first keeps one test's state out of the next. The operator name shows
        // up in the showadmin label and is written as 操作员.
        G() = Globals();
        G().db = &db;
        G().OperatorName = QStringLiteral("超级用户");
        // With the clock fixed, the date fields reset to 2024-03-15 and the time label reads
        // 2024年03月15日 10时00分.
        Clock::setCurrent(&clock);
        // The fixed-rent type's fee, book count and months appear on the recharge screen as
        // ￥300.00, 50本 and 12月.
        Seed::add(db, Seed::ReaderType{.name = QStringLiteral("包租年卡"), .fixedRent = true, .fixedNum = 50,
                                       .fixedRentFee = QStringLiteral("300.00"), .validMonths = 12});
        // Every reader gets this photo, so Pic has a picture after any successful look-up.
        QImage photo(60, 80, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        struct R { const char *number, *name, *type, *state, *deposit; };
        // Each reader covers one case: R001 is normal with a 123.45 deposit that cancellation
        // refunds, R003 is expired and refused by the loss screen, F001 is an expired fixed-rent
        // card that may be recharged, and F004 is lost and refused by the recharge screen.
        const R readers[] = {
            {"R001", "张三", "普通读者", "正常", "123.45"},
            {"R003", "王五", "学生", "过期", "0"},
            {"F001", "孙一", "包租年卡", "过期", "0"},
            {"F004", "郑四", "包租年卡", "挂失", "0"},
        };
        for (const R &r : readers)
            Seed::add(db, Seed::Reader{.number = r.number, .name = QString::fromUtf8(r.name), .sex = QStringLiteral("男"),
                                       .type = QString::fromUtf8(r.type), .status = QString::fromUtf8(r.state),
                                       .deposit = r.deposit, .photo = PictureBox::encodeJpeg(photo)});
    }
    ~Fixture()
    {
        // The clock pointer is cleared before the clock member it points at is destroyed.
        Clock::setCurrent(nullptr);
        G() = Globals();
    }
    QString stateOf(const QString &number) { return db.scalar("select 状态 from 读者资料 where 编号=?", {number}).toString(); }
};

} // namespace

class TestCardScreens : public QObject {
    Q_OBJECT
private slots:
    // The global data rows run every test function once per engine row.
    void initTestCase_data() { addEngineRows(); }
    // A CJK font lets the Chinese captions render in the grabbed pictures.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10)); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void controlsCarryTheirNames();
    void lossScreen();
    void lookUpRunsOncePerEntry();
    void cancellationScreen();
    void rechargeScreen();
    void rechargeScreenRefusesLostCard();
};

// The other tests reach every control only by object name, so each required name is checked on all
// three screens here.
void TestCardScreens::controlsCarryTheirNames()
{
    Fixture f;
    const QStringList common{"Input_ReaderNum", "R_Num", "R_Name", "R_Sex", "R_Type", "R_State", "Pic", "QuitButton"};
    TfrmLostOrUnLost loss(f.db);
    TfrmLogOut cancel(f.db);
    TfrmActiveFixedRent recharge(f.db);
    QCOMPARE(loss.windowTitle(), QStringLiteral("读者借书证挂失与解除挂失操作"));
    QCOMPARE(cancel.windowTitle(), QStringLiteral("读者借书证注销操作"));
    QCOMPARE(recharge.windowTitle(), QStringLiteral("包租充值"));
    const QList<std::pair<QWidget *, QStringList>> screens{
        {&loss, common + QStringList{"Input_ReaderName", "Control_date", "ConfirmButton", "LostCheck", "UnLostCheck"}},
        {&cancel, common + QStringList{"Input_ReaderName", "Control_date", "ConfirmButton", "BackForegift", "LogOutMemo"}},
        {&recharge, common + QStringList{"FixRent", "FixedNum", "FixedTime", "ActiveDate", "LoseDate", "CusPay", "Memo",
                                         "showadmin", "showdatetime", "SeeHistory", "ClearButton", "RechargeButton"}},
    };
    for (const auto &[screen, names] : screens) {
        for (const QString &name : names)
            QVERIFY2(screen->findChild<QWidget *>(name), qPrintable(screen->windowTitle() + ": " + name));
        // The look-up trigger is a QAction, not a widget, so it is looked up separately.
        QVERIFY(screen->findChild<QAction *>("Input_ReaderNumButton"));
        // No default button: Enter in a look-up field runs the look-up only.
        for (QPushButton *b : screen->findChildren<QPushButton *>())
            QVERIFY(!b->autoDefault() && !b->isDefault());
    }
    // The & marks the Alt mnemonic letter.
    QCOMPARE(child<QPushButton>(&loss, "ConfirmButton")->text(), QStringLiteral("确定(&S)"));
    QCOMPARE(child<QPushButton>(&loss, "QuitButton")->text(), QStringLiteral("取消(&Q)"));
    QCOMPARE(child<QPushButton>(&recharge, "RechargeButton")->text(), QStringLiteral("确定充值操作(&S)"));
    QCOMPARE(child<QLabel>(&recharge, "showadmin")->text(), QStringLiteral("操作员：超级用户"));
    QCOMPARE(child<QLabel>(&recharge, "showdatetime")->text(), QStringLiteral("2024年03月15日 10时00分"));
}

void TestCardScreens::lossScreen()
{
    Fixture f;
    TfrmLostOrUnLost s(f.db);
    showActive(&s);
    auto *lost = child<QRadioButton>(&s, "LostCheck");
    auto *unlost = child<QRadioButton>(&s, "UnLostCheck");
    // Neither choice is offered until a reader is loaded.
    QVERIFY(!lost->isChecked() && !unlost->isChecked());

    enter(&s, "Input_ReaderNum", "R001");
    QCOMPARE(text(&s, "R_Num"), QStringLiteral("R001"));
    QCOMPARE(text(&s, "R_Name"), QStringLiteral("张三"));
    QCOMPARE(text(&s, "R_State"), QStringLiteral("正常"));
    QVERIFY(child<PictureBox>(&s, "Pic")->hasPicture());
    // Loading a normal card preselects the loss action, and the look-up itself stays silent.
    QVERIFY(lost->isChecked() && !unlost->isChecked());
    QVERIFY(f.sink.log.isEmpty());
    grab(&s, "lostorunlost");

    // A normal card can only be reported lost: choosing the release switches back.
    QTest::mouseClick(unlost, Qt::LeftButton);
    QCOMPARE(f.sink.texts(), QStringList{"当前读者借书证处于[正常]状态，只能进行挂失操作！"});
    QVERIFY(lost->isChecked() && !unlost->isChecked());

    f.sink.clear();
    // The operation date comes from Control_date, not the clock: 2024-03-10 is recorded, then
    // after success the field resets to the clock's 2024-03-15.
    child<QDateEdit>(&s, "Control_date")->setDate(QDate(2024, 3, 10));
    child<QPushButton>(&s, "ConfirmButton")->click();
    // The question and the success notice both pass through the sink; the success that follows
    // shows the question was answered yes.
    QCOMPARE(f.sink.texts(), (QStringList{"是否确定对编号为[R001]的读者进行借书证挂失操作？", "借书证挂失操作成功！"}));
    QCOMPARE(f.stateOf("R001"), QStringLiteral("挂失"));
    QCOMPARE(SqlDate::toDate(f.db.scalar("select 操作日期 from 读者挂失记录")), QDate(2024, 3, 10));
    // After success the screen is emptied: no reader, no choice, no picture.
    QCOMPARE(text(&s, "R_Num"), QString());
    QVERIFY(!lost->isChecked() && !unlost->isChecked());
    QVERIFY(!child<PictureBox>(&s, "Pic")->hasPicture());
    QCOMPARE(child<QDateEdit>(&s, "Control_date")->date(), QDate(2024, 3, 15));

    // A second press after the reset writes nothing.
    f.sink.clear();
    child<QPushButton>(&s, "ConfirmButton")->click();
    QCOMPARE(f.sink.texts(), QStringList{"请先输入读者编号或者读者姓名，调出读者信息！"});

    // The lost card now offers only its release.
    enter(&s, "Input_ReaderNum", "R001");
    QVERIFY(!lost->isChecked() && unlost->isChecked());
    // Only one loss record exists, so neither the second press nor the new look-up wrote anything.
    QCOMPARE(f.db.scalar("select count(*) from 读者挂失记录").toInt(), 1);
}

// Enter looks a reader up; leaving the field afterwards does not look him up again, and a
// number typed and left without Enter is looked up once.
void TestCardScreens::lookUpRunsOncePerEntry()
{
    Fixture f;
    TfrmLostOrUnLost s(f.db);
    showActive(&s);
    auto *number = child<QLineEdit>(&s, "Input_ReaderNum");
    auto *name = child<QLineEdit>(&s, "Input_ReaderName");

    // Unknown R999 gives one message; the focus round trips after it do not repeat the look-up.
    enter(&s, "Input_ReaderNum", "R999");
    name->setFocus();
    number->setFocus();
    name->setFocus();
    QCOMPARE(f.sink.texts(), QStringList{"未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！"});

    f.sink.clear();
    // An expired card may be neither reported lost nor released, and leaving the field after Enter
    // stays silent.
    enter(&s, "Input_ReaderNum", "R003");
    name->setFocus();
    QCOMPARE(f.sink.texts(),
             QStringList{"当前编号为[R003]的读者的借书证处于[过期]状态，不能进行挂失或者解除挂失的操作！"});

    f.sink.clear();
    // The number is typed without Enter, so the look-up happens on leaving the field and runs
    // once.
    typeText(number, "R001");
    name->setFocus();                   // leaving the field looks him up
    QCOMPARE(text(&s, "R_Num"), QStringLiteral("R001"));
    number->setFocus();
    name->setFocus();
    QVERIFY(f.sink.log.isEmpty());

    // By name, in the name field.
    enter(&s, "Input_ReaderName", "三");
    QCOMPARE(text(&s, "R_Num"), QStringLiteral("R001"));
    QVERIFY(f.sink.log.isEmpty());
}

void TestCardScreens::cancellationScreen()
{
    Fixture f;
    TfrmLogOut s(f.db);
    showActive(&s);
    // Before any reader is loaded the refund shows as zero yuan.
    QCOMPARE(text(&s, "BackForegift"), QStringLiteral("￥0.00"));
    enter(&s, "Input_ReaderName", "张三");
    QCOMPARE(text(&s, "R_Num"), QStringLiteral("R001"));
    QCOMPARE(text(&s, "BackForegift"), QStringLiteral("￥123.45"));
    // The memo is stored trimmed, as 本人退卡.
    typeText(child<QLineEdit>(&s, "LogOutMemo"), QStringLiteral("  本人退卡 "));
    grab(&s, "logout");

    // Declined: nothing changes on screen or in the database.
    f.sink.answers = {false};
    child<QPushButton>(&s, "ConfirmButton")->click();
    QCOMPARE(text(&s, "R_Num"), QStringLiteral("R001"));
    QCOMPARE(f.stateOf("R001"), QStringLiteral("正常"));

    f.sink.clear();
    child<QPushButton>(&s, "ConfirmButton")->click();
    QCOMPARE(f.sink.texts(), (QStringList{"是否确定对编号为[R001]的读者进行借书证注销操作？", "借书证注销操作成功！"}));
    QCOMPARE(f.stateOf("R001"), QStringLiteral("注销"));
    QSqlQuery q = f.db.run("select 注销日期,退还押金,备注,操作员 from 读者注销记录");
    QVERIFY(q.next());
    // The cancellation date comes from the fixed clock.
    QCOMPARE(SqlDate::toDate(q.value(0)), QDate(2024, 3, 15));
    QCOMPARE(Money::fromDb(q.value(1)), Money::fromYuan(123, 45));
    QCOMPARE(q.value(2).toString(), QStringLiteral("本人退卡"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("超级用户"));
    // After success the refund and the memo reset for the next reader.
    QCOMPARE(text(&s, "BackForegift"), QStringLiteral("￥0.00"));
    QCOMPARE(text(&s, "LogOutMemo"), QString());

    f.sink.clear();
    enter(&s, "Input_ReaderNum", "R001");
    // A cancelled card cannot be cancelled again, and the message says so on look-up.
    QCOMPARE(f.sink.texts(),
             QStringList{"当前编号为[R001]的读者的借书证处于[注销]状态，不能再次进行注销的操作！"});
}

void TestCardScreens::rechargeScreen()
{
    Fixture f;
    TfrmActiveFixedRent s(f.db);
    showActive(&s);
    auto *cusPay = child<QLineEdit>(&s, "CusPay");
    auto *active = child<QDateEdit>(&s, "ActiveDate");
    auto *lose = child<QDateEdit>(&s, "LoseDate");
    // The amount, start date and history controls stay disabled until a reader is loaded.
    QVERIFY(!cusPay->isEnabled() && !active->isEnabled() && !child(&s, "SeeHistory")->isEnabled());
    QCOMPARE(cusPay->text(), QStringLiteral("0"));

    // Without a reader the recharge writes nothing and says nothing.
    child<QPushButton>(&s, "RechargeButton")->click();
    QVERIFY(f.sink.log.isEmpty());

    enter(&s, "Input_ReaderNum", "F001");
    QVERIFY(f.sink.log.isEmpty());
    // The look-up field is emptied once its reader is shown.
    QCOMPARE(text(&s, "Input_ReaderNum"), QString());
    QCOMPARE(text(&s, "R_Num"), QStringLiteral("F001"));
    QCOMPARE(text(&s, "R_State"), QStringLiteral("过期"));
    QCOMPARE(text(&s, "R_Type"), QStringLiteral("包租年卡"));
    QCOMPARE(text(&s, "FixRent"), QStringLiteral("￥300.00"));
    QCOMPARE(text(&s, "FixedNum"), QStringLiteral("50本"));
    QCOMPARE(text(&s, "FixedTime"), QStringLiteral("12月"));
    QCOMPARE(cusPay->text(), QStringLiteral("300.00"));
    QCOMPARE(active->date(), QDate(2024, 3, 15));
    // The end date lies one day past twelve months: 2024-03-15 gives 2025-03-16.
    QCOMPARE(lose->date(), QDate(2025, 3, 16));
    // Focus moves to the amount, ready for the cashier, and the amount is prefilled with the fee.
    QVERIFY(cusPay->isEnabled() && cusPay->hasFocus());
    QVERIFY(child<PictureBox>(&s, "Pic")->hasPicture());
    grab(&s, "activefixedrent");

    // An empty number while he is shown brings his number back.
    enter(&s, "Input_ReaderNum", "");
    QCOMPARE(text(&s, "Input_ReaderNum"), QStringLiteral("F001"));
    QVERIFY(f.sink.log.isEmpty());

    // His unreturned books: none yet; then one, in the lending desk's list.
    child<QPushButton>(&s, "SeeHistory")->click();
    QCOMPARE(f.sink.texts(), QStringList{"当前读者没有未还的图书信息！"});
    f.sink.clear();
    Seed::add(f.db, Seed::Loan{.reader = QStringLiteral("F001"), .copy = QStringLiteral("B1"),
                               .title = QStringLiteral("书一")});
    QString listed;
    // The closer must start before the click, which does not return until the list window is
    // closed.
    closeNextModal(&listed);
    child<QPushButton>(&s, "SeeHistory")->click();
    QCOMPARE(listed, QStringLiteral("未还图书列表"));
    QVERIFY(f.sink.log.isEmpty());
    // The list window took activation, so the screen is activated again before the focus-driven
    // steps.
    showActive(&s);     // back from the list

    // Leaving 生效日期 moves 失效日期 along.
    active->setDate(QDate(2024, 4, 30));
    // Focus goes into the start date and then leaves it, and leaving recomputes the end date:
    // 2024-04-30 gives 2025-05-01.
    active->setFocus();
    cusPay->setFocus();
    QCOMPARE(lose->date(), QDate(2025, 5, 1));

    f.sink.clear();
    cusPay->clear();
    typeText(cusPay, QStringLiteral("二百"));
    child<QPushButton>(&s, "RechargeButton")->click();
    QCOMPARE(f.sink.texts(), QStringList{"实收金额输入有误，请输入数字金额！"});
    // After a non-numeric amount, focus returns to the amount field.
    QVERIFY(cusPay->hasFocus());

    f.sink.clear();
    cusPay->setText(QStringLiteral("250"));
    // The scripted true answers the continue question with yes, so the screen stays open and
    // resets.
    f.sink.answers = {true};    // 继续进行充值操作
    child<QPushButton>(&s, "RechargeButton")->click();
    QCOMPARE(f.sink.texts(), QStringList{"充值成功！是否继续进行充值操作？"});
    // The recharge turns the expired card back to 正常.
    QCOMPARE(f.stateOf("F001"), QStringLiteral("正常"));
    QSqlQuery p = f.db.run("select 充值金额,生效日期,失效日期,操作员 from 包租充值");
    QVERIFY(p.next());
    QCOMPARE(Money::fromDb(p.value(0)), Money::fromYuan(250));
    QCOMPARE(SqlDate::toDate(p.value(1)), QDate(2024, 4, 30));
    QCOMPARE(SqlDate::toDate(p.value(2)), QDate(2025, 5, 1));
    QCOMPARE(p.value(3).toString(), QStringLiteral("超级用户"));
    // Exactly one row: this fixture seeds no earlier package.
    QVERIFY(!p.next());
    // Ready for the next reader.
    QCOMPARE(text(&s, "R_Num"), QString());
    QCOMPARE(cusPay->text(), QStringLiteral("0"));
    // With no reader shown, the amount falls back to 0 and is disabled again.
    QVERIFY(!cusPay->isEnabled());
    QVERIFY(s.isVisible());

    // A second press finds nobody: nothing written twice.
    f.sink.clear();
    child<QPushButton>(&s, "RechargeButton")->click();
    QVERIFY(f.sink.log.isEmpty());
    // The package count is still one, so the second press wrote nothing.
    QCOMPARE(f.db.scalar("select count(*) from 包租充值").toInt(), 1);
}

void TestCardScreens::rechargeScreenRefusesLostCard()
{
    Fixture f;
    TfrmActiveFixedRent s(f.db);
    showActive(&s);
    enter(&s, "Input_ReaderNum", "F004");
    // A lost card is refused on look-up, and both the shown reader and the typed number are
    // cleared.
    QCOMPARE(f.sink.texts(), QStringList{"当前编号为[F004]的读者的借书证处于[挂失]状态，不能充值！"});
    QCOMPARE(text(&s, "R_Num"), QString());
    QCOMPARE(text(&s, "Input_ReaderNum"), QString());
    child<QPushButton>(&s, "RechargeButton")->click();
    // With no reader loaded, the button writes nothing and the lost state stays as it was.
    QCOMPARE(f.db.scalar("select count(*) from 包租充值").toInt(), 0);
    QCOMPARE(f.stateOf("F004"), QStringLiteral("挂失"));

    // After a successful recharge, 否 closes the screen.
    enter(&s, "Input_ReaderNum", "F001");
    // F001 loads with the fee prefilled, so the recharge succeeds; false then declines to
    // continue.
    f.sink.answers = {false};
    child<QPushButton>(&s, "RechargeButton")->click();
    QVERIFY(!s.isVisible());
    // Declining to continue closes the dialog as accepted.
    QCOMPARE(s.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestCardScreens)
#include "tst_cardscreens.moc"
