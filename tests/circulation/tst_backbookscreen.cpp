/*
 * Exercises the four circulation desks (return and renew, books and periodicals) through their
 * widgets. Desk builds a library on a fixed day, 2024-03-11, with two students and three book
 * loans, and points G() at it. The tests scan numbers into the input fields, tick rows, click
 * buttons and read labels. They then check the messages the scripted sink collected and the rows
 * the database now holds. The local helpers find children by object name, read either line edits
 * or labels, and optionally save screenshots of the desks.
 */
#include "Globals.h"
#include "CirculationFixture.h"
#include "PictureBox.h"
#include "TestDb.h"
#include "TfrmBackBook.h"
#include "TfrmBackMagazine.h"
#include "TfrmReletBook.h"
#include "TfrmReletMagazine.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

// Logs a warning naming the missing child and returns null; most callers dereference the result
// straight away.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromUtf8(name));
    if (!c) qWarning("missing child %s", name);
    return c;
}

// Tries a QLineEdit first and then a QLabel of that name. If neither exists, the returned marker
// text makes the failing QCOMPARE show which name was missing.
QString text(QWidget *w, const char *name)
{
    if (auto *e = w->findChild<QLineEdit *>(QString::fromUtf8(name))) return e->text();
    if (auto *l = w->findChild<QLabel *>(QString::fromUtf8(name))) return l->text();
    return QStringLiteral("<missing %1>").arg(QString::fromUtf8(name));
}

// A number typed and Enter pressed, as a scanner delivers it.
void scan(QLineEdit *edit, const QString &number)
{
    edit->setFocus();
    // Clearing first keeps a number left over from an earlier scan from being prefixed to this
    // one.
    edit->clear();
    QTest::keyClicks(edit, number);
    QTest::keyClick(edit, Qt::Key_Return);
}

QStringList rowTexts(QTreeWidget *list, int row)
{
    QStringList cells;
    const QTreeWidgetItem *item = list->topLevelItem(row);
    // A row past the end gives an empty list instead of dereferencing null.
    for (int c = 0; item && c < list->columnCount(); ++c) cells << item->text(c);
    return cells;
}

QList<int> ticked(QTreeWidget *list)
{
    QList<int> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (list->topLevelItem(r)->checkState(0) == Qt::Checked) rows << r;
    return rows;
}

// Pictures of the screens for looking at them, when QUILLORY_GRAB_DIR names a folder.
void grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUILLORY_GRAB_DIR");
    if (dir.isEmpty()) return;
    // Pending events are processed first, so the grabbed picture shows the latest updates.
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// A drawn JPEG gives R001 a photo, so the tests can check that the desk shows it and drops it
// again; R002 gets none.
QByteArray samplePhoto()
{
    QImage img(96, 120, QImage::Format_RGB32);
    img.fill(QColor(210, 225, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 110, 140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(30, 22, 36, 40));
    p.drawRoundedRect(QRect(16, 70, 64, 60), 24, 24);
    p.end();
    return PictureBox::encodeJpeg(img);
}

// R001 (学生: 0.10 a day, 0.50 a day overdue) holds C001 lent ten days ago and C002, three
// days overdue; R002 holds C003.
struct Desk {
    LoanLibrary lib;
    Desk()
    {
        // Globals are reset both here and in the destructor, so values set by one test never reach
        // the next.
        G() = Globals();
        G().db = &lib.db;
        G().OperatorName = QStringLiteral("还书员");
        lib.addStudents({QStringLiteral("R001"), QStringLiteral("R002")});
        lib.db.exec(QStringLiteral("update 读者资料 set 照片=? where 编号='R001'"), {samplePhoto()});
        const QDate t = lib.today();
        // C001 has been out for 10 days at 0.10 a day and is not overdue, so its rent is 1.00 and
        // its fine 0.
        lib.lend(CirculationKind::books(), QStringLiteral("R001"), QStringLiteral("C001"), t.addDays(-10), t.addDays(20),
                 QStringLiteral("学生"));
        // C002 has been out for 33 days and is 3 days overdue: rent 33×0.10 = 3.30, fine 3×0.50 =
        // 1.50.
        lib.lend(CirculationKind::books(), QStringLiteral("R001"), QStringLiteral("C002"), t.addDays(-33), t.addDays(-3),
                 QStringLiteral("学生"));
        lib.lend(CirculationKind::books(), QStringLiteral("R002"), QStringLiteral("C003"), t.addDays(-1), t.addDays(29),
                 QStringLiteral("学生"));
    }
    ~Desk() { G() = Globals(); }
};

void showActive(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class TestBackBookScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void controls_data()
    {
        QTest::addColumn<int>("desk");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("own");       // the desk's own fields
        QTest::addColumn<QStringList>("buttons");   // 归还… / 续借…, 退出…
        QTest::addColumn<QStringList>("columns");
        const QStringList returning{"R_Rent", "R_Mulct", "T_Rent", "T_Mulct", "T_Sum"};
        const QStringList renewing{"CountLimit", "DateLimit"};
        QTest::newRow("TfrmBackBook") << 0 << "归还图书" << returning
                                      << QStringList{"归还列表中打钩的图书(&S)", "退出当前归还图书操作(&Q)"}
                                      << QStringList{"图书编号", "图书名称", "借阅日期", "应还日期", "天数", "租金", "超期", "罚金"};
        QTest::newRow("TfrmBackMagazine") << 1 << "归还期刊" << returning
                                          << QStringList{"归还列表中打钩的期刊(&S)", "退出当前归还期刊操作(&Q)"}
                                          << QStringList{"期刊编号", "期刊名称", "刊次", "借阅日期", "应还日期", "天数", "租金",
                                                         "超期", "罚金"};
        QTest::newRow("TfrmReletBook") << 2 << "续借图书" << renewing
                                       << QStringList{"续借列表中打钩的图书(&S)", "退出当前续借图书操作(&Q)"}
                                       << QStringList{"图书编号", "图书名称", "标准ISBN", "分类名", "借阅日期", "应还日期"};
        QTest::newRow("TfrmReletMagazine") << 3 << "续借期刊" << renewing
                                           << QStringList{"续借列表中打钩的期刊(&S)", "退出当前续借期刊操作(&Q)"}
                                           << QStringList{"期刊编号", "期刊名称", "标准ISSN", "刊次", "分类名", "借阅日期",
                                                          "应还日期"};
    }
    void controls()
    {
        QFETCH(int, desk);
        QFETCH(QString, caption);
        QFETCH(QStringList, own);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, columns);
        Desk d;
        // All four desks are handled as QDialog, so one body checks them all.
        std::unique_ptr<QDialog> w;
        switch (desk) {
        case 0: w = std::make_unique<TfrmBackBook>(d.lib.db); break;
        case 1: w = std::make_unique<TfrmBackMagazine>(d.lib.db); break;
        case 2: w = std::make_unique<TfrmReletBook>(d.lib.db); break;
        default: w = std::make_unique<TfrmReletMagazine>(d.lib.db); break;
        }
        QCOMPARE(w->windowTitle(), caption);
        for (const char *name : {"Input_ReaderNum", "Input_BookNum", "R_Num", "R_Name", "R_Sex", "R_Type"})
            QVERIFY2(child<QLineEdit>(w.get(), name), name);
        for (const QString &name : own) QVERIFY2(w->findChild<QWidget *>(name), qPrintable(name));
        QVERIFY(child<PictureBox>(w.get(), "Pic"));
        QCOMPARE(text(w.get(), "showadmin"), QStringLiteral("还书员"));
        // The time shown comes from the fixture's fixed clock, not from the system time.
        QCOMPARE(text(w.get(), "showdatetime"), QStringLiteral("2024年03月11日 10时00分"));
        QCOMPARE(child<QPushButton>(w.get(), "B_Commit")->text(), buttons[0]);
        QCOMPARE(child<QPushButton>(w.get(), "B_Quit")->text(), buttons[1]);
        QCOMPARE(child<QPushButton>(w.get(), "B_CheckAll")->text(), QStringLiteral("选中全部(&A)"));
        QCOMPARE(child<QPushButton>(w.get(), "B_UncheckAll")->text(), QStringLiteral("取消选中(&Z)"));
        QCOMPARE(child<QPushButton>(w.get(), "B_ReSet")->text(), QStringLiteral("清空信息(&C)"));
        QTreeWidget *list = child<QTreeWidget>(w.get(), "BookList");
        QStringList headers;
        for (int c = 0; c < list->columnCount(); ++c) headers << list->headerItem()->text(c);
        QCOMPARE(headers, columns);
        // The return desks show money fields and the renewal desks show limits; the own list tells
        // which kind this row is.
        if (own.contains(QStringLiteral("T_Sum"))) {
            QCOMPARE(text(w.get(), "T_Sum"), QStringLiteral("￥0.00"));
            QCOMPARE(text(w.get(), "R_Rent"), QStringLiteral("￥0.00/本"));
            QCOMPARE(text(w.get(), "R_Mulct"), QStringLiteral("￥0.00/本/天"));
        } else {
            QCOMPARE(text(w.get(), "CountLimit"), QStringLiteral("0本"));
            QCOMPARE(text(w.get(), "DateLimit"), QStringLiteral("0天"));
        }
    }

    // Load by reader, tick, load by copy (that copy ticked), totals, commit.
    void loadTickReturn()
    {
        Desk d;
        TfrmBackBook w(d.lib.db);
        showActive(&w);
        QTreeWidget *list = child<QTreeWidget>(&w, "BookList");
        QLineEdit *reader = child<QLineEdit>(&w, "Input_ReaderNum");
        QLineEdit *copy = child<QLineEdit>(&w, "Input_BookNum");

        // Loading by reader fills R001's two loans and empties the reader field again.
        scan(reader, QStringLiteral("R001"));
        QVERIFY(d.lib.sink.log.isEmpty());
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(text(&w, "R_Num"), QStringLiteral("R001"));
        QCOMPARE(text(&w, "R_Name"), QStringLiteral("张三"));
        QCOMPARE(text(&w, "R_Sex"), QStringLiteral("男"));
        QCOMPARE(text(&w, "R_Type"), QStringLiteral("学生"));
        QCOMPARE(text(&w, "R_Rent"), QStringLiteral("￥0.10/本"));
        QCOMPARE(text(&w, "R_Mulct"), QStringLiteral("￥0.50/本/天"));
        QVERIFY(child<PictureBox>(&w, "Pic")->hasPicture());
        QCOMPARE(reader->text(), QString());
        QCOMPARE(rowTexts(list, 0), (QStringList{"C001", "题名C001", "2024-03-01", "2024-03-31", "10", "1.00", "0", "0"}));
        QCOMPARE(rowTexts(list, 1), (QStringList{"C002", "题名C002", "2024-02-07", "2024-03-08", "33", "3.30", "3", "1.50"}));
        // Each row keeps its loan id in UserRole, in the same order as w.loans().
        QCOMPARE(list->topLevelItem(0)->data(0, Qt::UserRole).toLongLong(), w.loans().at(0).id);
        QCOMPARE(ticked(list), QList<int>());
        QCOMPARE(text(&w, "T_Sum"), QStringLiteral("￥0.00"));

        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        // Ticking a row updates the totals at once: 3.30 + 1.50 = 4.80.
        QCOMPARE(text(&w, "T_Rent"), QStringLiteral("￥3.30"));
        QCOMPARE(text(&w, "T_Mulct"), QStringLiteral("￥1.50"));
        QCOMPARE(text(&w, "T_Sum"), QStringLiteral("￥4.80"));

        // A scanned copy calls up its reader with that copy ticked, and only that one.
        scan(copy, QStringLiteral("C001"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(ticked(list), QList<int>{0});
        // Only C001 is ticked, so the total is its 1.00 rent.
        QCOMPARE(text(&w, "T_Sum"), QStringLiteral("￥1.00"));
        grab(&w, QStringLiteral("TfrmBackBook"));

        child<QPushButton>(&w, "B_CheckAll")->click();
        QCOMPARE(ticked(list), (QList<int>{0, 1}));
        // Both rows ticked: 1.00 + 0 + 3.30 + 1.50 = 5.80.
        QCOMPARE(text(&w, "T_Sum"), QStringLiteral("￥5.80"));
        child<QPushButton>(&w, "B_Commit")->click();
        // The confirmation question comes first; since the success message follows, the sink
        // answered it yes.
        QCOMPARE(d.lib.sink.texts(),
                 (QStringList{"是否确定归还图书借阅列表中已经打钩选中的2本图书？", "图书归还操作成功！"}));
        QCOMPARE(d.lib.db.scalar(QStringLiteral("select count(*) from 图书借阅信息 where 状态='已还'")).toInt(), 2);
        // The rent and fine written for the two returns add up to the 5.80 shown before commit.
        QCOMPARE(Money::fromDb(d.lib.db.scalar(QStringLiteral("select sum(借阅租金)+sum(超期罚金) from 图书借阅信息"))),
                 Money::parse(QStringLiteral("5.80")));
        // A successful return clears the list, the reader fields, the totals and the photo.
        QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(text(&w, "R_Num"), QString());
        QCOMPARE(text(&w, "T_Sum"), QStringLiteral("￥0.00"));
        QVERIFY(!child<PictureBox>(&w, "Pic")->hasPicture());

        // A second click finds nothing to return.
        d.lib.sink.clear();
        child<QPushButton>(&w, "B_Commit")->click();
        QCOMPARE(d.lib.sink.log.size(), 1);
        // With nothing loaded, the second commit produces one message, of kind warn.
        QCOMPARE(d.lib.sink.log.first().kind, QStringLiteral("warn"));
    }

    // Leaving a number field looks it up once; its message box does not start a second look-up.
    void leavingAFieldLoadsOnce()
    {
        Desk d;
        TfrmBackBook w(d.lib.db);
        showActive(&w);
        QTreeWidget *list = child<QTreeWidget>(&w, "BookList");
        QLineEdit *reader = child<QLineEdit>(&w, "Input_ReaderNum");
        QLineEdit *copy = child<QLineEdit>(&w, "Input_BookNum");

        reader->setFocus();
        QTest::keyClicks(reader, QStringLiteral("R404"));
        QTest::keyClick(reader, Qt::Key_Return);
        copy->setFocus(Qt::TabFocusReason);
        // Return followed by leaving the field yields a single message, so R404 was looked up only
        // once.
        QCOMPARE(d.lib.sink.texts(), QStringList{"未检索到拥有此编号的读者的借阅信息，请检查读者编号输入是否正确！"});

        d.lib.sink.clear();
        QTest::keyClicks(copy, QStringLiteral("C404"));
        reader->setFocus(Qt::TabFocusReason);
        // Leaving the copy field with C404 typed, without pressing Return, is enough to trigger
        // the look-up.
        QCOMPARE(d.lib.sink.texts(), QStringList{"未检索到拥有此编号的图书的借出信息，请检查图书编号输入是否正确！"});

        d.lib.sink.clear();
        reader->setFocus();
        QTest::keyClicks(reader, QStringLiteral("R002"));
        copy->setFocus(Qt::TabFocusReason);
        QVERIFY(d.lib.sink.log.isEmpty());
        // R002 holds only C003.
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(text(&w, "R_Num"), QStringLiteral("R002"));
        // R002 has no photo: the desk never keeps another reader's.
        QVERIFY(!child<PictureBox>(&w, "Pic")->hasPicture());

        // With a reader shown, leaving a field does nothing; Enter on a blank reader field puts
        // the reader's number back.
        QTest::keyClicks(copy, QStringLiteral("C001"));
        reader->setFocus(Qt::TabFocusReason);
        // A reader is already shown, so leaving the field with C001 typed does not load it, and
        // R_Num stays R002.
        QCOMPARE(text(&w, "R_Num"), QStringLiteral("R002"));
        QTest::keyClick(reader, Qt::Key_Return);
        QCOMPARE(reader->text(), QStringLiteral("R002"));
        QVERIFY(d.lib.sink.log.isEmpty());

        // The list empty: the commands say so.
        child<QPushButton>(&w, "B_ReSet")->click();
        child<QPushButton>(&w, "B_CheckAll")->click();
        // After B_ReSet the list is empty, and B_CheckAll only reports that fact.
        QCOMPARE(d.lib.sink.texts(), QStringList{"当前图书借阅列表为空，没有可以操作的对象！"});

        // Closing the desk with a number typed looks nothing up.
        d.lib.sink.clear();
        reader->setFocus();
        QTest::keyClicks(reader, QStringLiteral("R404"));
        QTest::keyClick(reader, Qt::Key_Escape);
        // Escape closes the desk; the R404 still typed in the field produces no look-up and no
        // message.
        QVERIFY(!w.isVisible());
        QVERIFY(d.lib.sink.log.isEmpty());
    }

    // A loan whose reader type no longer exists costs nothing; the desk says why, on its row and
    // under the list.
    void loanWithoutTypeIsMarked()
    {
        Desk d;
        // The loan was lent 40 days ago (2024-01-31) and was due 10 days ago (2024-03-01), under
        // the type 旧类型, which does not exist.
        d.lib.lend(CirculationKind::books(), QStringLiteral("R001"), QStringLiteral("C004"), d.lib.today().addDays(-40),
                   d.lib.today().addDays(-10), QStringLiteral("旧类型"));
        TfrmBackBook w(d.lib.db);
        showActive(&w);
        QTreeWidget *list = child<QTreeWidget>(&w, "BookList");
        QLabel *note = child<QLabel>(&w, "TypeNote");
        QVERIFY(note);
        QVERIFY(note->isHidden());
        scan(child<QLineEdit>(&w, "Input_ReaderNum"), QStringLiteral("R001"));
        QCOMPARE(list->topLevelItemCount(), 3);
        // The row shows 40 days and 10 overdue, but rent 0 and fine 0, because the type cannot be
        // found.
        QCOMPARE(rowTexts(list, 2), (QStringList{"C004", "题名C004", "2024-01-31", "2024-03-01", "40", "0", "10", "0"}));
        const QString why = QStringLiteral("编号为[C004]的图书借阅时的读者类型[旧类型]已不存在，租金和罚金按0计算。");
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), why);
        // Every column of that row carries the explanation as its tooltip, while the normal rows
        // carry none.
        for (int c = 0; c < list->columnCount(); ++c) QCOMPARE(list->topLevelItem(2)->toolTip(c), why);
        QCOMPARE(list->topLevelItem(0)->toolTip(0), QString());
        QVERIFY(list->topLevelItem(2)->foreground(0) != list->topLevelItem(0)->foreground(0));
        grab(&w, QStringLiteral("TfrmBackBook-without-type"));

        // Another reader without such loans: the note goes.
        scan(child<QLineEdit>(&w, "Input_ReaderNum"), QStringLiteral("R002"));
        // R002 has no loan without a type, so loading R002 hides the note again.
        QVERIFY(note->isHidden());
        QCOMPARE(list->topLevelItem(0)->toolTip(0), QString());
    }

    // The renewal desk: a copy renewed today cannot be ticked, 选中全部 passes it over, and a
    // load by its number leaves it unticked.
    void renewalDeskTicks()
    {
        Desk d;
        TfrmReletBook w(d.lib.db);
        showActive(&w);
        QTreeWidget *list = child<QTreeWidget>(&w, "BookList");
        // Scanning C002 loads R001 with C002's row, row 1, ticked.
        scan(child<QLineEdit>(&w, "Input_BookNum"), QStringLiteral("C002"));
        QCOMPARE(ticked(list), QList<int>{1});
        QCOMPARE(text(&w, "CountLimit"), QStringLiteral("3本"));
        QCOMPARE(text(&w, "DateLimit"), QStringLiteral("30天"));
        QCOMPARE(rowTexts(list, 1), (QStringList{"C002", "题名C002", "978-7-111-07663-0", "文学", "2024-02-07", "2024-03-08"}));
        grab(&w, QStringLiteral("TfrmReletBook"));
        child<QPushButton>(&w, "B_Commit")->click();
        QCOMPARE(d.lib.sink.last(), QStringLiteral("图书续借操作成功！"));
        // The new due date is today plus the type's 30 days (2024-03-11 → 2024-04-10), not the old
        // due date plus 30, which would be 2024-04-07.
        QCOMPARE(SqlDate::toDate(d.lib.db.scalar(QStringLiteral("select 应还日期 from 图书借阅信息 where 图书编号='C002'"))),
                 QDate(2024, 4, 10));

        d.lib.sink.clear();
        scan(child<QLineEdit>(&w, "Input_BookNum"), QStringLiteral("C002"));
        // C002 was renewed today, so a load by its number leaves it unticked.
        QCOMPARE(ticked(list), QList<int>());
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        // A manual tick is undone, and the one message explains why.
        QCOMPARE(ticked(list), QList<int>());
        QCOMPARE(d.lib.sink.texts(), QStringList{"编号为[C002]的图书今日已经被进行过一次续借操作！"});
        child<QPushButton>(&w, "B_CheckAll")->click();
        // 选中全部 ticks C001 and skips C002, and it adds no message: the log still holds only one.
        QCOMPARE(ticked(list), QList<int>{0});
        QCOMPARE(d.lib.sink.log.size(), 1);
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestBackBookScreen)
#include "tst_backbookscreen.moc"
