/*
 * Drives the book and periodical lending desks, TfrmRentBook and TfrmRentMagazine, as an operator
 * would, on each database engine, through key presses, clicks and focus changes. Each test builds
 * a Fixture that seeds reader types, readers and copies, points G() and the current Clock at them,
 * and routes messages into a scripted sink. It then shows a desk as the active window so keyboard
 * focus behaves. Assertions read widgets by object name, the sink's recorded texts and kinds, and
 * row counts in the database. Modal dialogs the desk opens are driven from callbacks registered
 * with onNextModal before the action that opens them.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Globals.h"
#include "CirculationFixture.h"
#include "ScreenDriver.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "TestDb.h"
#include "TfrmBookChoseList.h"
#include "TfrmRentBook.h"
#include "TfrmRentMagazine.h"
#include "TfrmUnbackBooksList.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace LendingFixture;

namespace {

// A fixed time for every desk: the time label and the lending and due dates in these tests all
// derive from it.
const QDateTime kNow(QDate(2024, 3, 10), QTime(10, 30));

using ScreenDriver::child;
using ScreenDriver::onNextModal;
using ScreenDriver::typeText;

// Builds a small portrait-like picture, JPEG-encoded through PictureBox, so that R1 has a photo
// for the Pic checks.
QByteArray photo()
{
    QImage img(90, 120, QImage::Format_RGB32);
    img.fill(QColor(214, 228, 240));
    QPainter p(&img);
    p.setBrush(QColor(120, 144, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(45, 45), 22, 26);
    p.drawRoundedRect(12, 78, 66, 60, 24, 24);
    p.end();
    return PictureBox::encodeJpeg(img);
}

// A current database with a small library, G() on it, a scripted sink and a fixed clock.
struct Fixture {
    CurrentDb current;
    ScriptedMessageSink sink;
    // Members are built in declaration order, so sink exists before ScopedMessageSink installs it.
    // They are destroyed in reverse, so sink is still alive when scoped goes.
    ScopedMessageSink scoped{&sink};
    FixedClock clock{kNow};

    Fixture() : current(currentEngine())
    {
        // Starts from fresh globals so nothing from an earlier test leaks in; the showadmin label
        // reads OperatorName.
        G() = Globals();
        G().db = &db();
        G().OperatorName = QStringLiteral("超级用户");
        // Installs the fixed clock for code that asks Clock for the time; the destructor removes
        // it before clock is destroyed.
        Clock::setCurrent(&clock);
        const Database &d = db();
        readerType(d, QStringLiteral("学生"), 3, 30, 2, 15);
        readerType(d, QStringLiteral("包租"), 5, 20, 3, 15, true);
        reader(d, QStringLiteral("R1"), QStringLiteral("张小明"), QStringLiteral("学生"));
        reader(d, QStringLiteral("P1"), QStringLiteral("李包租"), QStringLiteral("包租"), QStringLiteral("正常"), true, 4);
        d.exec(QStringLiteral("update 读者资料 set 照片=? where 编号='R1'"), {photo()});
        // B001, B002 and B003 all have 三国 in their titles, which gives the chooser three hits.
        // B002 starts as 借出, and B004 is later found by its ISBN.
        book(d, QStringLiteral("B001"), QStringLiteral("三国演义"), QStringLiteral("在馆"), QStringLiteral("978-7-02-000868-1"));
        book(d, QStringLiteral("B002"), QStringLiteral("三国志"), QStringLiteral("借出"));
        book(d, QStringLiteral("B003"), QStringLiteral("三国演义（下）"), QStringLiteral("在馆"), QStringLiteral("978-7-02-000869-8"));
        book(d, QStringLiteral("B004"), QStringLiteral("围城"), QStringLiteral("在馆"), QStringLiteral("978-7-02-002410-0"));
        magazine(d, QStringLiteral("M001"), QStringLiteral("读者"), QStringLiteral("2024-05"), QStringLiteral("1000-0001"));
    }
    ~Fixture()
    {
        // The destructor body runs before the members are destroyed, so resetting here keeps
        // G().db from pointing at the destroyed database.
        Clock::setCurrent(nullptr);
        G() = Globals();
    }
    Database &db() { return current.db(); }
};

void showActive(QWidget &w)
{
    // Key clicks and QApplication::focusWidget depend on an active window, so each desk is shown
    // and the test waits until it is active.
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void grab(QWidget *w, const QString &name)
{
    // Screenshots are optional: a name.png is written only when QUILLORY_GRAB_DIR names a
    // directory.
    const QString dir = qEnvironmentVariable("QUILLORY_GRAB_DIR");
    if (dir.isEmpty()) return;
    // Lets pending layout and paint events run so the grab shows the current state.
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void enter(QLineEdit *edit, const QString &text)
{
    // Focus comes first so the field is the focused widget when the text and Return arrive, as
    // when an operator types.
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class tst_rentbookscreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    // Sets one CJK-capable application font before any desk is built.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10)); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void namesTextsAndKeys_data();
    void namesTextsAndKeys();
    void readerFieldLoadsOnce();
    void lendFlowAndDoubleCommit();
    void chooserAndUnreturnedList();
    void packageHolderAndListCommands();
    void deleteRemovesOnlyTheChosenRow_data();
    void deleteRemovesOnlyTheChosenRow();
};

void tst_rentbookscreen::namesTextsAndKeys_data()
{
    QTest::addColumn<bool>("magazines");
    QTest::newRow("books") << false;
    QTest::newRow("periodicals") << true;
}

void tst_rentbookscreen::namesTextsAndKeys()
{
    QFETCH(bool, magazines);
    Fixture f;
    std::unique_ptr<LendingDesk> desk;
    // Both desks derive from LendingDesk, so the same checks run on either.
    if (magazines)
        desk = std::make_unique<TfrmRentMagazine>(f.db());
    else
        desk = std::make_unique<TfrmRentBook>(f.db());
    LendingDesk &w = *desk;
    showActive(w);
    const QString noun = magazines ? QStringLiteral("期刊") : QStringLiteral("图书");
    QCOMPARE(w.windowTitle(), magazines ? QStringLiteral("借阅期刊") : QStringLiteral("借阅图书"));
    for (const char *name : {"Input_ReaderNum", "Input_BookNum", "Input_BookISBN", "Input_BookName"})
        QVERIFY(child<QLineEdit>(&w, QString::fromLatin1(name)));
    for (const char *name : {"R_Num", "R_Name", "R_Sex", "R_Type", "CountLimit", "DateLimit", "FixedNum", "RemainNum",
                             "FixedRentFlag", "showadmin", "showdatetime"})
        QVERIFY(child<QLabel>(&w, QString::fromLatin1(name)));
    QVERIFY(child<PictureBox>(&w, QStringLiteral("Pic")));
    QCOMPARE(child<QLabel>(&w, QStringLiteral("showadmin"))->text(), QStringLiteral("超级用户"));
    // Formatted from kNow through the fixed clock; the active showtime timer keeps the label
    // updating.
    QCOMPARE(child<QLabel>(&w, QStringLiteral("showdatetime"))->text(), QStringLiteral("2024年03月10日 10时30分"));
    // No reader is loaded yet, so the quota label shows 0.
    QCOMPARE(child<QLabel>(&w, QStringLiteral("CountLimit"))->text(), QStringLiteral("0"));
    QVERIFY(w.findChild<QTimer *>(QStringLiteral("showtime"))->isActive());
    grab(&w, magazines ? QStringLiteral("TfrmRentMagazine-empty") : QStringLiteral("TfrmRentBook-empty"));

    QStringList buttons;
    for (const char *name : {"SeeHistory", "DeleteButton", "ClearButton", "LendButton", "QuitButton"}) {
        auto *b = child<QPushButton>(&w, QString::fromLatin1(name));
        QVERIFY(b);
        // No button is autoDefault, so Return in a line edit reaches the field's own handler
        // instead of pressing a button.
        QVERIFY(!b->autoDefault());
        buttons << b->text();
    }
    QCOMPARE(buttons, (QStringList{QStringLiteral("查看当前读者未还的%1信息(&F)").arg(noun), QStringLiteral("删除列表中选中%1(&D)").arg(noun),
                                   QStringLiteral("清空列表中所有%1(&C)").arg(noun), QStringLiteral("借出列表中的%1(&S)").arg(noun),
                                   QStringLiteral("退出借阅%1操作(&Q)").arg(noun)}));
    // The unreturned list needs a reader, so it starts disabled.
    QVERIFY(!child<QPushButton>(&w, QStringLiteral("SeeHistory"))->isEnabled());
    QStringList captions;
    // Collects the labels that carry a function-key marker in findChildren order, so the
    // comparison also checks their order.
    for (QLabel *l : w.findChildren<QLabel *>())
        if (l->text().contains(QStringLiteral("【F"))) captions << l->text();
    QCOMPARE(captions, (QStringList{QStringLiteral("读者编号【F2】"),
                                    magazines ? QStringLiteral("期刊编号【F3】") : QStringLiteral("图书编号【F3】"),
                                    magazines ? QStringLiteral("标准ISSN【F4】") : QStringLiteral("标准ISBN【F4】"),
                                    magazines ? QStringLiteral("期刊名称【F5】") : QStringLiteral("图书名称【F5】")}));
    QCOMPARE(child<QGroupBox>(&w, QStringLiteral("SearchBox"))->title(),
             magazines ? QStringLiteral("输入期刊编号、标准ISNB或者期刊名称调出期刊信息")
                       : QStringLiteral("输入图书编号、标准ISBN或者图书名称调出图书信息"));
    // The periodical list has an extra 刊次 column: seven columns against six for books.
    auto *list = child<QTreeWidget>(&w, QStringLiteral("BookList"));
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c) headers << list->headerItem()->text(c);
    QCOMPARE(headers, magazines ? (QStringList{QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("刊次"),
                                               QStringLiteral("分类名"), QStringLiteral("借阅日期"), QStringLiteral("应还日期")})
                                : (QStringList{QStringLiteral("图书编号"), QStringLiteral("图书名称"), QStringLiteral("标准ISBN"),
                                               QStringLiteral("分类名"), QStringLiteral("借阅日期"), QStringLiteral("应还日期")}));

    // F2 to F5 go to their fields; F2 selects what the reader field holds.
    const QList<QPair<Qt::Key, QString>> keys{{Qt::Key_F3, QStringLiteral("Input_BookNum")}, {Qt::Key_F4, QStringLiteral("Input_BookISBN")},
                                              {Qt::Key_F5, QStringLiteral("Input_BookName")}, {Qt::Key_F2, QStringLiteral("Input_ReaderNum")}};
    // F2 comes last, so its effect can be checked against the R typed into the reader field.
    auto *readerInput = child<QLineEdit>(&w, QStringLiteral("Input_ReaderNum"));
    readerInput->setText(QStringLiteral("R"));
    for (const auto &[key, name] : keys) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    QCOMPARE(readerInput->selectedText(), QStringLiteral("R"));
    // processEvents lets any queued focus handling finish before the messages are counted.
    QApplication::processEvents();
    // Leaving the field for F3 called reader "R" up (he does not exist): one warning.
    QCOMPARE(f.sink.texts().size(), 1);

    // The periodical desk's card reader reports that no card could be read.
    auto *readCard = w.findChild<QPushButton *>(QStringLiteral("B_ReadCard"));
    // Only the periodical desk has a card-reader button.
    QCOMPARE(readCard != nullptr, magazines);
    if (readCard) {
        QCOMPARE(readCard->text(), QStringLiteral("读卡【F2】"));
        f.sink.clear();
        readCard->click();
        // No card is read here; the failure is reported once, with kind error.
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("读卡失败！")});
        QCOMPARE(f.sink.log.first().kind, QStringLiteral("error"));
    }
    // Esc closes the desk.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

// Enter calls the reader up once; the focus leaving the field afterwards does nothing more.
// Leaving the field with a number typed and no reader shown calls him up, once.
void tst_rentbookscreen::readerFieldLoadsOnce()
{
    Fixture f;
    TfrmRentBook w(f.db());
    showActive(w);
    auto *input = child<QLineEdit>(&w, QStringLiteral("Input_ReaderNum"));
    auto *bookNum = child<QLineEdit>(&w, QStringLiteral("Input_BookNum"));

    // An unknown number entered with Enter gives one not-found warning and empties the field. The
    // Tab and explicit focus move that follow must not look the reader up again, so the sink holds
    // that single text.
    enter(input, QStringLiteral("R999"));
    QTest::keyClick(input, Qt::Key_Tab);
    bookNum->setFocus();
    QApplication::processEvents();
    QCOMPARE(f.sink.texts(), QStringList{CirculationKind::books().readerNotFound});
    QCOMPARE(input->text(), QString());

    f.sink.clear();
    input->setFocus();
    // Typed key by key and left with Tab, without Enter: the focus-out lookup loads R1 without a
    // message, clears the field and moves focus to the book number. The two processEvents calls
    // let chained events settle.
    QTest::keyClicks(input, QStringLiteral("R1"));
    QTest::keyClick(input, Qt::Key_Tab);
    QApplication::processEvents();
    QApplication::processEvents();
    QVERIFY(f.sink.log.isEmpty());
    QCOMPARE(child<QLabel>(&w, QStringLiteral("R_Num"))->text(), QStringLiteral("R1"));
    QCOMPARE(child<QLabel>(&w, QStringLiteral("R_Name"))->text(), QStringLiteral("张小明"));
    // 3 copies and 30 days come from the 学生 type created in Fixture.
    QCOMPARE(child<QLabel>(&w, QStringLiteral("CountLimit"))->text(), QStringLiteral("3"));
    QCOMPARE(child<QLabel>(&w, QStringLiteral("DateLimit"))->text(), QStringLiteral("30"));
    QVERIFY(child<PictureBox>(&w, QStringLiteral("Pic"))->hasPicture());
    QVERIFY(child<QPushButton>(&w, QStringLiteral("SeeHistory"))->isEnabled());
    QCOMPARE(QApplication::focusWidget(), bookNum);
    QCOMPARE(input->text(), QString());

    // With a reader at the desk, Enter on the empty field gives his number back.
    enter(input, QString());
    QCOMPARE(input->text(), QStringLiteral("R1"));
    QVERIFY(f.sink.log.isEmpty());
    // A number typed over it and left without Enter changes nothing.
    input->setText(QStringLiteral("P1"));
    bookNum->setFocus();
    QApplication::processEvents();
    QCOMPARE(child<QLabel>(&w, QStringLiteral("R_Num"))->text(), QStringLiteral("R1"));
}

// Two copies scanned, the question answered: one lending, the desk empty again; a second
// command (the double Enter) writes nothing.
void tst_rentbookscreen::lendFlowAndDoubleCommit()
{
    Fixture f;
    TfrmRentBook w(f.db());
    showActive(w);
    auto *input = child<QLineEdit>(&w, QStringLiteral("Input_ReaderNum"));
    auto *bookNum = child<QLineEdit>(&w, QStringLiteral("Input_BookNum"));
    auto *isbn = child<QLineEdit>(&w, QStringLiteral("Input_BookISBN"));
    auto *list = child<QTreeWidget>(&w, QStringLiteral("BookList"));
    auto *lend = child<QPushButton>(&w, QStringLiteral("LendButton"));

    enter(input, QStringLiteral("R1"));
    // B001 is added by its number and B004 by its ISBN.
    enter(bookNum, QStringLiteral("B001"));
    enter(isbn, QStringLiteral("978-7-02-002410-0"));
    // B002 is 借出: one warning, the field cleared, and the list stays at two rows.
    enter(bookNum, QStringLiteral("B002"));
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("本书已借出！")});
    QCOMPARE(bookNum->text(), QString());
    QCOMPARE(list->topLevelItemCount(), 2);
    const QStringList row{list->topLevelItem(1)->text(0), list->topLevelItem(1)->text(1), list->topLevelItem(1)->text(2),
                          list->topLevelItem(1)->text(3), list->topLevelItem(1)->text(4), list->topLevelItem(1)->text(5)};
    // The lending date is kNow's day and the due date is 30 days later, the 学生 period.
    QCOMPARE(row, (QStringList{QStringLiteral("B004"), QStringLiteral("围城"), QStringLiteral("978-7-02-002410-0"),
                               QStringLiteral("文学"), QStringLiteral("2024-03-10"), QStringLiteral("2024-04-09")}));
    grab(&w, QStringLiteral("TfrmRentBook"));

    // "No": nothing written, the desk as it was.
    f.sink.clear();
    // The scripted sink answers the confirmation with false. The next click's question gets the
    // sink's default answer, which lets the lending go ahead.
    f.sink.answers = {false};
    lend->click();
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from 图书借阅信息")), 0);
    QCOMPARE(list->topLevelItemCount(), 2);

    f.sink.clear();
    lend->click();
    QCOMPARE(f.sink.texts(), (QStringList{QStringLiteral("是否确定将图书借阅列表中列举的图书借出？"), QStringLiteral("图书借出操作成功！")}));
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from 图书借阅信息 where 读者编号='R1'")), 2);
    // A successful lending clears the whole desk, including the list, reader labels, quota and
    // photo, and returns focus to the reader field.
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(child<QLabel>(&w, QStringLiteral("R_Num"))->text(), QString());
    QCOMPARE(child<QLabel>(&w, QStringLiteral("CountLimit"))->text(), QStringLiteral("0"));
    QVERIFY(!child<PictureBox>(&w, QStringLiteral("Pic"))->hasPicture());
    QCOMPARE(QApplication::focusWidget(), input);

    f.sink.clear();
    // The double commit is a second lend click plus Return in the now empty reader field. With no
    // reader at the desk, both only warn, and the row count and R1's 借阅次数 stay at 2.
    lend->click();
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(f.sink.texts(), (QStringList{QStringLiteral("请输入读者编号，调出读者信息！"), QStringLiteral("请输入读者编号！")}));
    QCOMPARE(count(f.db(), QStringLiteral("select count(*) from 图书借阅信息")), 2);
    QCOMPARE(count(f.db(), QStringLiteral("select 借阅次数 from 读者资料 where 编号='R1'")), 2);
}

// A title search with several hits opens the chooser: a lent copy is refused there and the
// chooser stays; another is taken and the chooser closes. Then the reader's unreturned books.
void tst_rentbookscreen::chooserAndUnreturnedList()
{
    Fixture f;
    // R1 already has X01 on loan, so his remaining quota shows 3 - 1 = 2.
    openBookLoan(f.db(), QStringLiteral("R1"), QStringLiteral("X01"));
    TfrmRentBook w(f.db());
    showActive(w);
    enter(child<QLineEdit>(&w, QStringLiteral("Input_ReaderNum")), QStringLiteral("R1"));
    QCOMPARE(child<QLabel>(&w, QStringLiteral("CountLimit"))->text(), QStringLiteral("2"));

    QString caption, grabbed;
    QStringList shown, afterLent;
    bool stayedOpen = false;
    // Runs once the chooser's modal loop starts. Results are copied out and compared after it
    // returns, because a failing QVERIFY inside the lambda only leaves the lambda.
    onNextModal([&](QWidget *m) {
        caption = m->windowTitle();
        auto *chooser = qobject_cast<TfrmBookChoseList *>(m);
        QVERIFY(chooser);
        auto *grid = child<QTableView>(m, QStringLiteral("DataGrid"));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << grid->model()->index(r, 1).data().toString() + ':' + grid->model()->index(r, 0).data().toString();
        QCOMPARE(child<QLabel>(m, QStringLiteral("FooterCount"))->text(), QStringLiteral("3本"));
        grab(m, QStringLiteral("TfrmBookChoseList"));
        // Pick the lent copy B002.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 1).data().toString() == QLatin1String("B002")) grid->setCurrentIndex(grid->model()->index(r, 0));
        // Selecting the lent copy only warns, and stayedOpen records that the chooser did not
        // close.
        child<QPushButton>(m, QStringLiteral("SelectButton"))->click();
        afterLent = f.sink.texts();
        stayedOpen = m->isVisible();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 1).data().toString() == QLatin1String("B003")) grid->setCurrentIndex(grid->model()->index(r, 0));
        QTest::keyClick(grid, Qt::Key_Return);   // the default button 选择
    });
    // The title is filled with typeText, not setText, before Return starts the search.
    typeText(child<QLineEdit>(&w, QStringLiteral("Input_BookName")), QStringLiteral("三国"));
    QTest::keyClick(child<QLineEdit>(&w, QStringLiteral("Input_BookName")), Qt::Key_Return);
    QCOMPARE(caption, QStringLiteral("当前检索条件下存在多本图书符合检索条件"));
    QCOMPARE(shown, (QStringList{QStringLiteral("B003:在馆"), QStringLiteral("B002:借出"), QStringLiteral("B001:在馆")}));
    QCOMPARE(afterLent, QStringList{QStringLiteral("本书已借出！")});
    QVERIFY(stayedOpen);
    auto *list = child<QTreeWidget>(&w, QStringLiteral("BookList"));
    // Only B003 was taken; the lent B002 never reached the list.
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("B003"));
    QCOMPARE(child<QLineEdit>(&w, QStringLiteral("Input_BookName"))->text(), QString());

    QStringList unreturned;
    QString listCaption, footer;
    onNextModal([&](QWidget *m) {
        listCaption = m->windowTitle();
        QVERIFY(qobject_cast<TfrmUnbackBooksList *>(m));
        auto *grid = child<QTableView>(m, QStringLiteral("DataGrid"));
        // Each entry pairs a column header with the first row's value, taken from R1's single
        // unreturned loan X01.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            unreturned << grid->model()->headerData(c, Qt::Horizontal).toString() + '=' + grid->model()->index(0, c).data().toString();
        footer = child<QLabel>(m, QStringLiteral("FooterCount"))->text();
        grab(m, QStringLiteral("TfrmUnbackBooksList"));
        child<QPushButton>(m, QStringLiteral("QuitButton"))->click();
    });
    child<QPushButton>(&w, QStringLiteral("SeeHistory"))->click();
    QCOMPARE(listCaption, QStringLiteral("未还图书列表"));
    QCOMPARE(footer, QStringLiteral("1本"));
    QCOMPARE(unreturned, (QStringList{QStringLiteral("图书编号=X01"), QStringLiteral("图书名称=题名X01"),
                                      QStringLiteral("分类名=文学"),
                                      QStringLiteral("借出日期=2023-12-01"), QStringLiteral("应还日期=2023-12-31")}));
    // A reader with nothing on loan gets a message instead of an empty list.
    f.sink.clear();
    // For P1, who has nothing on loan, the call returns false and no dialog opens.
    QVERIFY(!TfrmUnbackBooksList::showForReader(f.db(), CirculationKind::books(), QStringLiteral("P1"), &w));
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("当前读者没有未还的图书信息！")});
}

void tst_rentbookscreen::packageHolderAndListCommands()
{
    Fixture f;
    TfrmRentBook w(f.db());
    showActive(w);
    auto *input = child<QLineEdit>(&w, QStringLiteral("Input_ReaderNum"));
    auto *bookNum = child<QLineEdit>(&w, QStringLiteral("Input_BookNum"));
    auto *list = child<QTreeWidget>(&w, QStringLiteral("BookList"));
    enter(input, QStringLiteral("P1"));
    QVERIFY(w.fixedRentShown());
    QVERIFY(!child<QLabel>(&w, QStringLiteral("FixedRentFlag"))->isHidden());
    QCOMPARE(child<QLabel>(&w, QStringLiteral("FixedNum"))->text(), QStringLiteral("10"));
    QCOMPARE(child<QLabel>(&w, QStringLiteral("RemainNum"))->text(), QStringLiteral("4"));
    enter(bookNum, QStringLiteral("B001"));
    enter(bookNum, QStringLiteral("B004"));
    // Two listed copies against 4 remaining leave room for 2 more.
    QCOMPARE(child<QLabel>(&w, QStringLiteral("ListInfo"))->text(), QStringLiteral("列表中 2 本，还可添加 2 本"));

    f.sink.clear();
    // Delete with no row chosen only warns; with row 0 chosen, it removes B001 and leaves B004.
    child<QPushButton>(&w, QStringLiteral("DeleteButton"))->click();
    list->setCurrentItem(list->topLevelItem(0));
    child<QPushButton>(&w, QStringLiteral("DeleteButton"))->click();
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("B004"));
    child<QPushButton>(&w, QStringLiteral("ClearButton"))->click();
    // The first clear empties the list and the second finds it empty and warns, so the sink holds
    // exactly these two texts.
    child<QPushButton>(&w, QStringLiteral("ClearButton"))->click();
    QCOMPARE(f.sink.texts(), (QStringList{QStringLiteral("请在图书借阅列表中选中要删除的对象！"), QStringLiteral("当前图书借阅列表已经为空！")}));

    // A refused reader clears the desk, the package label with it.
    enter(input, QStringLiteral("nobody"));
    QVERIFY(!w.fixedRentShown());
    QVERIFY(child<QLabel>(&w, QStringLiteral("FixedRentFlag"))->isHidden());
    // Entering an unknown reader resets the remaining count along with the package label.
    QCOMPARE(child<QLabel>(&w, QStringLiteral("RemainNum"))->text(), QStringLiteral("0"));
}

void tst_rentbookscreen::deleteRemovesOnlyTheChosenRow_data()
{
    QTest::addColumn<bool>("magazines");
    QTest::newRow("books") << false;
    QTest::newRow("periodicals") << true;
}

// 删除 removes the row the operator clicked, and nothing when he clicked none: the list never
// chooses a row by itself, not when copies are added and not after a row was removed.
void tst_rentbookscreen::deleteRemovesOnlyTheChosenRow()
{
    QFETCH(bool, magazines);
    Fixture f;
    // Two more periodicals and a periodical quota of 3 for 学生 let three copies of either kind be
    // listed for R1.
    magazine(f.db(), QStringLiteral("M002"), QStringLiteral("读者文摘"), QStringLiteral("2024-06"));
    magazine(f.db(), QStringLiteral("M003"), QStringLiteral("故事会"), QStringLiteral("2024-07"));
    f.db().exec(QStringLiteral("update 读者类型 set 期刊可借数量=3 where 类型名称='学生'"));
    std::unique_ptr<QDialog> desk;
    if (magazines)
        desk = std::make_unique<TfrmRentMagazine>(f.db());
    else
        desk = std::make_unique<TfrmRentBook>(f.db());
    // Both desks are QDialogs, so one test body serves either kind.
    QDialog &w = *desk;
    showActive(w);
    const QString noun = magazines ? QStringLiteral("期刊") : QStringLiteral("图书");
    const QStringList copies = magazines ? QStringList{"M001", "M002", "M003"} : QStringList{"B001", "B003", "B004"};
    auto *bookNum = child<QLineEdit>(&w, QStringLiteral("Input_BookNum"));
    auto *list = child<QTreeWidget>(&w, QStringLiteral("BookList"));
    auto *deleteButton = child<QPushButton>(&w, QStringLiteral("DeleteButton"));
    auto listed = [&] {
        QStringList numbers;
        for (int r = 0; r < list->topLevelItemCount(); ++r) numbers << list->topLevelItem(r)->text(0);
        return numbers;
    };
    const QString nothingChosen = QStringLiteral("请在%1借阅列表中选中要删除的对象！").arg(noun);

    enter(child<QLineEdit>(&w, QStringLiteral("Input_ReaderNum")), QStringLiteral("R1"));
    enter(bookNum, copies[0]);
    enter(bookNum, copies[1]);
    f.sink.clear();
    // Two rows were added and none clicked; the desk chose no row by itself, so 删除 only warns.
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    QCOMPARE(f.sink.texts(), QStringList{nothingChosen});
    QCOMPARE(listed(), (QStringList{copies[0], copies[1]}));

    // The operator clicks the second row; a copy added afterwards leaves his choice as it was.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    enter(bookNum, copies[2]);
    QCOMPARE(listed(), (QStringList{copies[0], copies[1], copies[2]}));
    f.sink.clear();
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    // No warning, and copies[1] is gone: the clicked row was still the chosen one after the third
    // copy was added.
    QVERIFY(f.sink.log.isEmpty());
    QCOMPARE(listed(), (QStringList{copies[0], copies[2]}));

    // The chosen row is gone: a second 删除 removes nothing.
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    QCOMPARE(f.sink.texts(), QStringList{nothingChosen});
    QCOMPARE(listed(), (QStringList{copies[0], copies[2]}));
}

// QTEST_MAIN builds a full QApplication, which the windows, focus handling and modal dialogs here
// need.
QTEST_MAIN(tst_rentbookscreen)
#include "tst_rentbookscreen.moc"
