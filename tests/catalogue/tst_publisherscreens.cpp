/*
 * Drives the publisher list screen and its add/edit dialog for every engine row without showing
 * any window. Fixture builds on AppDb for the database and the sink, sets the operator to 超级用户,
 * and adds four rows through Publishers. Modal runs are replaced: setExecHook stands in for the
 * screen's run when it is opened with open() or choose(), and setDialogRunner stands in for the
 * dialog's run. Each hook clicks what the test needs and returns a result. Checks read the
 * screen's list model, its footer, the sink log and the table itself, so what the screen shows is
 * compared with what was stored. cleanup() clears the static hook so it cannot carry into the next
 * test.
 */
#include "AppDb.h"
#include "CurrentDb.h"
#include "Database.h"
#include "Globals.h"
#include "GridWriters.h"
#include "MessageSink.h"
#include "Publishers.h"
#include "ScreenDriver.h"
#include "TestDb.h"
#include "TfrmAddOrEditBookConcern.h"
#include "TfrmBookconcernSet.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// The publishers screen and its dialog: maintenance from the main window, the chooser of the
// record editors, the keyword search, and what bad input leaves behind.
class tst_publisherscreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    // Sets the application font before any widget is built, so layouts and grabbed images do not
    // depend on the machine's default font.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10)); }
    void init() { SKIP_UNLESS_ENGINE(); }
    // The exec hook is static, so it is reset after every test.
    void cleanup() { TfrmBookconcernSet::setExecHook({}); }

    void namesAndCaptions();
    void mainWindowShowsNoPick();
    void editorWithoutRightHidesMaintenance();
    void search();
    void addEditAndBadInput_data();
    void addEditAndBadInput();
    void addShowsRowTheSearchMisses();
    void emptyListWarnings();
    void deleteAsks();
    void chooseHandsNamePlaceAndPrefix_data();
    void chooseHandsNamePlaceAndPrefix();
    void titleClickSorts();
    void printsTheList();
    void screenshots();
};

namespace {

using ScreenDriver::child;
using ScreenDriver::grab;

using ScreenDriver::retype;

// fill() adds four rows. In prefix order (7-02, 7-5086, 7-5327, 7-5600) the list reads 人民文学,
// CITIC, 上海译文, 50%_, which is the order later tests expect.
struct Fixture : AppDb {
    Publishers publishers{current.db(), sink};

    Fixture() { G().OperatorName = QStringLiteral("超级用户"); }
    void fill()
    {
        publishers.add({QStringLiteral("人民文学出版社"), QStringLiteral("7-02"), QStringLiteral("北京")});
        publishers.add({QStringLiteral("上海译文出版社"), QStringLiteral("7-5327"), QStringLiteral("上海")});
        publishers.add({QStringLiteral("CITIC 中信出版社"), QStringLiteral("7-5086"), QStringLiteral("北京")});
        publishers.add({QStringLiteral("50%_出版社"), QStringLiteral("7-5600"), QStringLiteral("天津")});
    }
    int count() { return db().scalar(QStringLiteral("select count(*) from 出版社")).toInt(); }
};

// Reads the model's rows in their current display order, so the comparisons follow both search and
// sorting.
QStringList names(const TfrmBookconcernSet &screen)
{
    QStringList out;
    for (const Publisher &p : screen.listModel()->rows()) out << p.name;
    return out;
}

// Uses isHidden rather than isVisible, because the screen is never shown and isVisible would be
// false for every button. Names come back in this fixed order, which the expected lists follow.
QStringList shownButtons(QWidget *screen)
{
    QStringList out;
    for (const char *name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton5", "SpeedButton8",
                             "SpeedButton4", "SpeedButton6", "SpeedButton7"})
        if (!child<QPushButton>(screen, name)->isHidden()) out << QString::fromLatin1(name);
    return out;
}

// Selects each row with a matching name, so with duplicates the last one wins. A name not in the
// list selects nothing.
void selectName(TfrmBookconcernSet &screen, const QString &name)
{
    for (const Publisher &p : screen.listModel()->rows())
        if (p.name == name) screen.selectPublisher(p.id);
}

} // namespace

// Captions, labels and column titles are compared as literal text; the footer counts the four
// filled rows. A newly built dialog carries the add caption.
void tst_publisherscreens::namesAndCaptions()
{
    Fixture f;
    f.fill();
    // An empty caller name opens the screen as plain maintenance, with no chooser.
    TfrmBookconcernSet screen(f.db(), QString());
    QCOMPARE(screen.windowTitle(), QStringLiteral("出版社设置"));
    QCOMPARE(child<QGroupBox>(&screen, "RzGroupBox2")->title(),
             QStringLiteral("数据检索(可输入与ISBN号、出版社名称、所在地等字段相关的检索关键词进行检索,多个关键词可用空格隔开。)"));
    QVERIFY(child<QLineEdit>(&screen, "conditionsEdit"));
    bool labelled = false;
    for (QLabel *l : screen.findChildren<QLabel *>()) labelled |= l->text() == QStringLiteral("检索关键词：");
    QVERIFY(labelled);
    const char *buttons[][2] = {{"SpeedButton1", "添加出版社信息(&A)"}, {"SpeedButton2", "修改选中出版社(&E)"},
                                {"SpeedButton3", "删除选中出版社(&D)"}, {"SpeedButton5", "打印当前数据表(&P)"},
                                {"SpeedButton8", "选择选中类别(&S)"},   {"SpeedButton6", "开始检索(&F)"},
                                {"SpeedButton7", "显示全部(&R)"},       {"SpeedButton4", "退出当前操作(&Q)"}};
    for (const auto &b : buttons) QCOMPARE(child<QPushButton>(&screen, b[0])->text(), QString::fromUtf8(b[1]));
    auto *grid = child<QTableView>(&screen, "DBGridEh1");
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c) titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"出版社ISBN号", "出版社名称", "所在地"}));
    QCOMPARE(names(screen), QStringList({"人民文学出版社", "CITIC 中信出版社", "上海译文出版社", "50%_出版社"}));
    QCOMPARE(screen.footerText(), QStringLiteral("合计:4个"));

    TfrmAddOrEditBookConcern dialog(f.db());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("添加出版社信息"));
    QCOMPARE(child<QGroupBox>(&dialog, "RzGroupBox1")->title(), QStringLiteral("出版社基本信息"));
    QStringList labels;
    for (QLabel *l : dialog.findChildren<QLabel *>()) labels << l->text();
    QCOMPARE(labels, QStringList({"出版社名称", "出版社ISBN号", "出版社所在地"}));
    for (const char *field : {"ConcernName", "ConcernISBN", "ConcernCity"}) QVERIFY(child<QLineEdit>(&dialog, field));
    QCOMPARE(child<QPushButton>(&dialog, "RzBitBtn1")->text(), QStringLiteral("保存数据(&S)"));
    QCOMPARE(child<QPushButton>(&dialog, "RzBitBtn2")->text(), QStringLiteral("取消返回(&C)"));
    QVERIFY(f.sink.log.isEmpty());
}

// open(nullptr) has no caller. The pick button stays hidden, and neither a double click nor Return
// picks a row or sets a result.
void tst_publisherscreens::mainWindowShowsNoPick()
{
    Fixture f;
    f.fill();
    QStringList shown;
    bool picked = true;
    int result = -1;
    TfrmBookconcernSet::setExecHook([&](TfrmBookconcernSet &screen) {
        shown = shownButtons(&screen);
        // Double click and Enter pick nothing without a caller.
        auto *grid = child<QTableView>(&screen, "DBGridEh1");
        emit grid->doubleClicked(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        picked = screen.choice().has_value();
        result = screen.result();
        return 0;
    });
    TfrmBookconcernSet::open(nullptr);
    QVERIFY(!picked);
    QCOMPARE(result, 0);
    QCOMPARE(shown, QStringList({"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton5", "SpeedButton4",
                                 "SpeedButton6", "SpeedButton7"}));
}

// When called from an editor, the superuser sees all eight buttons, including pick. 张三, whose
// 出版社信息设置 flag is false, keeps only pick, quit, search and show-all.
void tst_publisherscreens::editorWithoutRightHidesMaintenance()
{
    Fixture f;
    f.db().exec(QStringLiteral("insert into 用户管理 (用户名,密码,出版社信息设置) values (?,?,?)"),
                {QStringLiteral("张三"), QStringLiteral("x"), false});
    QStringList shown;
    TfrmBookconcernSet::setExecHook([&](TfrmBookconcernSet &screen) {
        shown = shownButtons(&screen);
        return 0;
    });
    TfrmBookconcernSet::choose(nullptr, QStringLiteral("frmAddOrEditBookInfor"));
    QCOMPARE(shown, QStringList({"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton5", "SpeedButton8",
                                 "SpeedButton4", "SpeedButton6", "SpeedButton7"}));
    G().OperatorName = QStringLiteral("张三");
    TfrmBookconcernSet::choose(nullptr, QStringLiteral("frmAddOrEditMagazineInfor"));
    QCOMPARE(shown, QStringList({"SpeedButton8", "SpeedButton4", "SpeedButton6", "SpeedButton7"}));
}

// Blanks only, including U+3000, raise a warning and leave all four rows listed. "citic 上海" ORs
// two keywords into two rows. "%_" matches literally. "7-50" matches only 7-5086, because 7-5600
// does not contain that text.
void tst_publisherscreens::search()
{
    Fixture f;
    f.fill();
    TfrmBookconcernSet screen(f.db(), QString());
    auto *box = child<QLineEdit>(&screen, "conditionsEdit");
    retype(box, QStringLiteral("  \u3000 "));
    child<QPushButton>(&screen, "SpeedButton6")->click();
    QCOMPARE(f.sink.texts(), QStringList{"请输入检索关键词!"});
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("warn"));
    QCOMPARE(names(screen).size(), 4);

    f.sink.clear();
    retype(box, QStringLiteral("citic 上海"));
    QTest::keyClick(box, Qt::Key_Return);   // Enter in the box searches too
    QCOMPARE(names(screen), QStringList({"CITIC 中信出版社", "上海译文出版社"}));
    QCOMPARE(screen.footerText(), QStringLiteral("合计:2个"));
    retype(box, QStringLiteral("%_"));
    child<QPushButton>(&screen, "SpeedButton6")->click();
    QCOMPARE(names(screen), QStringList({"50%_出版社"}));
    retype(box, QStringLiteral("7-50"));
    child<QPushButton>(&screen, "SpeedButton6")->click();
    QCOMPARE(names(screen), QStringList({"CITIC 中信出版社"}));

    QStringList many;
    // The numbers are distinct because keywords() drops repeats; distinct values make sure
    // MaxKeywords + 1 keywords reach the limit check.
    for (int i = 0; i <= Publishers::MaxKeywords; ++i) many << QString::number(i);
    retype(box, many.join(' '));
    child<QPushButton>(&screen, "SpeedButton6")->click();
    QCOMPARE(f.sink.texts(), QStringList{"检索关键词不能超过100个,请减少关键词后再检索!"});
    QCOMPARE(names(screen), QStringList({"CITIC 中信出版社"}));   // the search before stays

    child<QPushButton>(&screen, "SpeedButton7")->click();
    QCOMPARE(names(screen).size(), 4);
    QCOMPARE(f.count(), 4);
}

// An empty message means the input must be saved as typed. Rows that edit always change 上海译文出版社.
void tst_publisherscreens::addEditAndBadInput_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("isbn");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("message");
    const QString longText(10000, QChar(0x5B57));
    QTest::newRow("add, no name") << false << " " << "7-01" << "北京" << "出版社名称不能为空值!";
    QTest::newRow("add, 10000 characters") << false << longText << "7-01" << "北京" << "出版社名称不能超过50个字符!";
    QTest::newRow("add, long place") << false << "出版社" << "7-01" << longText << "出版社所在地不能超过50个字符!";
    QTest::newRow("edit, no name") << true << "" << "7-01" << "北京" << "出版社名称不能为空值!";
    QTest::newRow("edit, long prefix") << true << "出版社" << longText << "北京" << "出版社ISBN号不能超过50个字符!";
    QTest::newRow("add, quotes and statement words") << false << "O'Reilly \"出版社\"; drop table 出版社;--"
                                                     << "7-%_'" << "' or '1'='1" << "";
    QTest::newRow("edit, quotes and statement words") << true << "'); delete from 出版社; --" << "_%\\" << "\"北京\"" << "";
}

// The runner records the caption and the preloaded name, pastes all three fields and clicks save.
// When the dialog accepts, it returns the saved id. On a refusal the dialog stays Rejected with
// the typed text still in it, and every stored row is compared field by field with the list taken
// before.
void tst_publisherscreens::addEditAndBadInput()
{
    QFETCH(bool, editing);
    QFETCH(QString, name);
    QFETCH(QString, isbn);
    QFETCH(QString, place);
    QFETCH(QString, message);
    Fixture f;
    f.fill();
    TfrmBookconcernSet screen(f.db(), QString());
    selectName(screen, QStringLiteral("上海译文出版社"));
    const int editedId = screen.currentId();
    const QList<Publisher> before = f.publishers.list();
    QString caption, shownName;
    PublisherInput left;
    int result = -1;
    screen.setDialogRunner([&](QDialog *d) {
        auto *dialog = static_cast<TfrmAddOrEditBookConcern *>(d);
        caption = d->windowTitle();
        shownName = child<QLineEdit>(d, "ConcernName")->text();
        child<QLineEdit>(d, "ConcernName")->setText(name);   // pasted
        child<QLineEdit>(d, "ConcernISBN")->setText(isbn);
        child<QLineEdit>(d, "ConcernCity")->setText(place);
        child<QPushButton>(d, "RzBitBtn1")->click();
        result = d->result();
        left = dialog->input();
        // The id handed back lets the screen select the saved row; 0 tells it nothing was saved.
        return result == QDialog::Accepted ? dialog->savedId() : 0;
    });
    child<QPushButton>(&screen, editing ? "SpeedButton2" : "SpeedButton1")->click();
    QCOMPARE(caption, editing ? QStringLiteral("修改当前选中的出版社信息") : QStringLiteral("添加出版社信息"));
    QCOMPARE(shownName, editing ? QStringLiteral("上海译文出版社") : QString());
    if (!message.isEmpty()) {
        QCOMPARE(f.sink.texts(), QStringList{message});
        QCOMPARE(result, int(QDialog::Rejected));   // still open, with what was typed
        QCOMPARE(left.name, name);
        QCOMPARE(left.isbn, isbn);
        QCOMPARE(left.place, place);
        const QList<Publisher> after = f.publishers.list();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(after.at(i).name, before.at(i).name);
            QCOMPARE(after.at(i).isbn, before.at(i).isbn);
            QCOMPARE(after.at(i).place, before.at(i).place);
        }
        return;
    }
    QVERIFY(f.sink.log.isEmpty());
    QCOMPARE(result, int(QDialog::Accepted));
    // An edit keeps the four rows, while an add makes five. The footer must follow the new count.
    QCOMPARE(f.count(), editing ? 4 : 5);
    const int id = screen.currentId();
    if (editing) QCOMPARE(id, editedId);
    const std::optional<Publisher> stored = f.publishers.find(id);
    QVERIFY(stored.has_value());
    QCOMPARE(stored->name, name);
    QCOMPARE(stored->isbn, isbn);
    QCOMPARE(stored->place, place);
    QCOMPARE(screen.footerText(), QStringLiteral("合计:%1个").arg(f.count()));
}

// The list is first narrowed by a 北京 search to two rows. After adding a publisher in 桂林, which
// that search would miss, the screen lists all five rows and selects the new one.
void tst_publisherscreens::addShowsRowTheSearchMisses()
{
    Fixture f;
    f.fill();
    TfrmBookconcernSet screen(f.db(), QString());
    retype(child<QLineEdit>(&screen, "conditionsEdit"), QStringLiteral("北京"));
    child<QPushButton>(&screen, "SpeedButton6")->click();
    QCOMPARE(names(screen).size(), 2);
    screen.setDialogRunner([&](QDialog *d) {
        retype(child<QLineEdit>(d, "ConcernName"), QStringLiteral("广西师范大学出版社"));
        retype(child<QLineEdit>(d, "ConcernISBN"), QStringLiteral("7-5633"));
        retype(child<QLineEdit>(d, "ConcernCity"), QStringLiteral("桂林"));
        child<QPushButton>(d, "RzBitBtn1")->click();
        return static_cast<TfrmAddOrEditBookConcern *>(d)->savedId();
    });
    child<QPushButton>(&screen, "SpeedButton1")->click();
    QCOMPARE(names(screen).size(), 5);
    QCOMPARE(screen.listModel()->rows().at(screen.listModel()->rowOf(screen.currentId())).name,
             QStringLiteral("广西师范大学出版社"));
    QVERIFY(f.sink.log.isEmpty());
}

// No fill, so the table is empty. Edit, delete and pick each post their own warning, in click
// order, and no dialog opens and no choice is made.
void tst_publisherscreens::emptyListWarnings()
{
    Fixture f;
    TfrmBookconcernSet screen(f.db(), QStringLiteral("frmAddOrEditBookInfor"));
    bool opened = false;
    screen.setDialogRunner([&](QDialog *) { opened = true; return 0; });
    child<QPushButton>(&screen, "SpeedButton2")->click();
    child<QPushButton>(&screen, "SpeedButton3")->click();
    child<QPushButton>(&screen, "SpeedButton8")->click();
    QCOMPARE(f.sink.texts(), QStringList({"当前出版社数据为空,没有可以修改的对象!", "当前出版社数据为空,没有可以删除的对象!",
                                          "当前出版社数据为空,没有可以选择的对象!"}));
    QVERIFY(!opened);
    QVERIFY(!screen.choice().has_value());
    QCOMPARE(screen.footerText(), QStringLiteral("合计:0个"));
}

// The scripted answers reply to the confirm question. "No" records a "yes"-kind question and keeps
// the row. "Yes" deletes it and refreshes the list and the footer to three.
void tst_publisherscreens::deleteAsks()
{
    Fixture f;
    f.fill();
    TfrmBookconcernSet screen(f.db(), QString());
    selectName(screen, QStringLiteral("50%_出版社"));
    f.sink.answers = {false};
    child<QPushButton>(&screen, "SpeedButton3")->click();
    QCOMPARE(f.sink.texts(), QStringList{"是否确定要删除当前选中的出版社名为:[50%_出版社]的数据?"});
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("yes"));
    QCOMPARE(f.count(), 4);
    f.sink.answers = {true};
    child<QPushButton>(&screen, "SpeedButton3")->click();
    QCOMPARE(f.count(), 3);
    QVERIFY(!names(screen).contains(QStringLiteral("50%_出版社")));
    QCOMPARE(screen.footerText(), QStringLiteral("合计:3个"));
}

// The three ways a pick can be made on the chooser.
void tst_publisherscreens::chooseHandsNamePlaceAndPrefix_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("double click") << "double click";
    QTest::newRow("Enter") << "Enter";
}

// Acceptance: the editors get name, place and ISBN prefix of the publisher picked.
void tst_publisherscreens::chooseHandsNamePlaceAndPrefix()
{
    // A search for 译文 leaves only 上海译文出版社. Each way then picks the grid's current row. The hook
    // returns screen.result(), so choose() receives whatever result the pick left. Here Key_Enter
    // is used, whereas the main-window test used Key_Return.
    QFETCH(QString, how);
    Fixture f;
    f.fill();
    QString caller;
    TfrmBookconcernSet::setExecHook([&](TfrmBookconcernSet &screen) {
        caller = screen.callerName();
        retype(child<QLineEdit>(&screen, "conditionsEdit"), QStringLiteral("译文"));
        child<QPushButton>(&screen, "SpeedButton6")->click();
        auto *grid = child<QTableView>(&screen, "DBGridEh1");
        if (how == QLatin1String("button"))
            child<QPushButton>(&screen, "SpeedButton8")->click();
        else if (how == QLatin1String("double click"))
            emit grid->doubleClicked(grid->currentIndex());
        else
            QTest::keyClick(grid, Qt::Key_Enter);
        return screen.result();
    });
    const std::optional<PublisherChoice> choice =
        TfrmBookconcernSet::choose(nullptr, QStringLiteral("frmAddOrEditBookInfor"));
    QCOMPARE(caller, QStringLiteral("frmAddOrEditBookInfor"));
    QVERIFY(choice.has_value());
    QCOMPARE(choice->name, QStringLiteral("上海译文出版社"));
    QCOMPARE(choice->place, QStringLiteral("上海"));
    QCOMPARE(choice->isbnPrefix, QStringLiteral("7-5327"));
    QVERIFY(f.sink.log.isEmpty());

    // The quit button leaves no choice behind, so choose() returns nullopt.
    TfrmBookconcernSet::setExecHook([&](TfrmBookconcernSet &screen) {
        child<QPushButton>(&screen, "SpeedButton4")->click();
        return screen.result();
    });
    QVERIFY(!TfrmBookconcernSet::choose(nullptr, QStringLiteral("frmAddOrEditBookInfor")).has_value());
}

// Clicking the place header cycles through ascending, descending and back to prefix order.
void tst_publisherscreens::titleClickSorts()
{
    Fixture f;
    f.fill();
    TfrmBookconcernSet screen(f.db(), QString());
    auto *header = child<QTableView>(&screen, "DBGridEh1")->horizontalHeader();
    selectName(screen, QStringLiteral("上海译文出版社"));
    emit header->sectionClicked(2);   // 所在地, ascending
    QCOMPARE(names(screen).first(), QStringLiteral("人民文学出版社"));   // 北京
    QCOMPARE(names(screen).last(), QStringLiteral("50%_出版社"));       // 天津
    // After re-sorting, the current index still points at the record selected before the sort.
    QCOMPARE(screen.listModel()->rows().at(child<QTableView>(&screen, "DBGridEh1")->currentIndex().row()).name,
             QStringLiteral("上海译文出版社"));
    emit header->sectionClicked(2);   // descending
    QCOMPARE(names(screen).first(), QStringLiteral("50%_出版社"));
    emit header->sectionClicked(2);   // back to the prefix order
    QCOMPARE(names(screen), QStringList({"人民文学出版社", "CITIC 中信出版社", "上海译文出版社", "50%_出版社"}));
}

// The print snapshot carries the grid's column titles and its rows in prefix order; row 0, column
// 1 holds the first name.
void tst_publisherscreens::printsTheList()
{
    Fixture f;
    f.fill();
    TfrmBookconcernSet screen(f.db(), QString());
    const GridSnapshot shot = screen.printSnapshot();
    QCOMPARE(shot.title, QStringLiteral("出版社信息表"));
    QCOMPARE(shot.columns, QStringList({"出版社ISBN号", "出版社名称", "所在地"}));
    QCOMPARE(shot.rows.size(), 4);
    QCOMPARE(shot.rows.first().at(1).text, QStringLiteral("人民文学出版社"));
}

void tst_publisherscreens::screenshots()
{
    // Screenshots are taken only when a grab directory is named in the environment.
    if (qEnvironmentVariableIsEmpty("QUILLORY_GRAB_DIR")) QSKIP("QUILLORY_GRAB_DIR is not set");
    Fixture f;
    f.fill();
    // Opening with a caller shows the pick button in the image, and the dialog is grabbed with the
    // first row loaded through editRow().
    TfrmBookconcernSet screen(f.db(), QStringLiteral("frmAddOrEditBookInfor"));
    grab(&screen, QStringLiteral("bookconcernset"));
    TfrmAddOrEditBookConcern dialog(f.db());
    dialog.editRow(f.publishers.list().first());
    grab(&dialog, QStringLiteral("addoreditbookconcern"));
}

QTEST_MAIN(tst_publisherscreens)
#include "tst_publisherscreens.moc"
