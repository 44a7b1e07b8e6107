/*
 * Tests for the classification tree: the maintenance screen (Tfrmclassification), its add and edit
 * dialog (TfrmEditClassification) and the chooser (TfrmSelectClassification), run once for each
 * engine row on a fresh database. Each test builds a Fixture that points the global tree path at a
 * file in the current database's folder. It drives the screens by clicking buttons found by object
 * name, and replaces each modal run with a runner or exec hook that fills the fields and presses
 * buttons. Checks read three places: the 书籍类别 table, outlines of the tree widgets, and the tree
 * file that only the maintenance screen writes, on closing. Messages go to the fixture's sink,
 * which the tests read and whose scripted answers decide confirmations.
 */
#include "AppDb.h"
#include "CategoryTree.h"
#include "Classification.h"
#include "CurrentDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "ScreenDriver.h"
#include "TestDb.h"
#include "TfrmEditClassification.h"
#include "TfrmSelectClassification.h"
#include "Tfrmclassification.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// The classification tree: the maintenance screen and its class dialog over 书籍类别, the tree
// file it writes on closing, and the chooser that reads that file for the record editors.
class tst_classification : public QObject {
    Q_OBJECT
private slots:
    // Every test function runs once per engine row that addEngineRows adds, and init calls
    // SKIP_UNLESS_ENGINE before each one.
    void initTestCase_data() { addEngineRows(); }
    // Set once for the whole run, so every screen, including the grabbed screenshots, draws its
    // CJK captions in this font.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10)); }
    void init() { SKIP_UNLESS_ENGINE(); }
    // The exec hook is static and outlives the chooser it was set for, so chooseHandsCodeAndName's
    // hooks are cleared here before any later test calls choose.
    void cleanup() { TfrmSelectClassification::setExecHook({}); }

    void namesAndCaptions();
    void badInputKeepsDialogOpen_data();
    void badInputKeepsDialogOpen();
    void quotesAndStatementWordsStoredAsTyped();
    void editShowsAndChangesSelectedClass();
    void deleteAsksAndRemovesSubtree();
    void threeLevelsSurviveCloseFileAndChooser();
    void anyNameRoundTrips_data();
    void anyNameRoundTrips();
    void chooserRefusals();
    void captionWithoutDashGivesEmptyParts();
    void olderFileInGbkIsRead();
    void chooserWithoutFileShowsTable();
    void chooserSeesNewClassesOnlyAfterClose();
    void chooseHandsCodeAndName();
    void failedReadKeepsTreeFile();
    void screenshots();
};

namespace {

using ScreenDriver::child;
using ScreenDriver::grab;

using ScreenDriver::retype;

// Per-test database plus global settings. Tests pass the same path to the constructors that
// G().TreeCachePath holds here, so the screens and the static choose see one file.
struct Fixture : AppDb {
    Fixture()
    {
        G().TreeCachePath = treeFile();
        // The operator the screens check rights for; the second half of chooseHandsCodeAndName
        // swaps in an operator without the 书籍类别设置 right.
        G().OperatorName = QStringLiteral("超级用户");
    }
    // The file lives in the current database's folder, so each fixture starts with no tree file,
    // which threeLevelsSurviveCloseFileAndChooser relies on.
    QString treeFile() const { return QDir(current.folder()).filePath(QStringLiteral("BFA.dat")); }
    int rows() { return db().scalar(QStringLiteral("select count(*) from 书籍类别")).toInt(); }
    QString treeFileText()
    {
        QFile f(treeFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }
};

// Captions depth first, children indented by "  ".
QStringList outline(const QTreeWidget *tree)
{
    QStringList out;
    // QTreeWidgetItemIterator walks pre-order, depth first, so each item comes right after its
    // parent. The const_cast is there because its constructor takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        int depth = 0;
        for (auto *p = (*it)->parent(); p; p = p->parent()) ++depth;
        out << QString(depth * 2, ' ') + (*it)->text(0);
    }
    return out;
}

QTreeWidgetItem *node(const QTreeWidget *tree, const QString &caption)
{
    // Returns the first match in pre-order; the tests use captions that occur once in the tree.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if ((*it)->text(0) == caption) return *it;
    return nullptr;
}

void select(QTreeWidget *tree, const QString &caption)
{
    QTreeWidgetItem *item = node(tree, caption);
    // QVERIFY2 only returns from this helper, but it still fails the test, with the missing
    // caption as the message.
    QVERIFY2(item, qPrintable(caption));
    tree->setCurrentItem(item);
}

// What a dialog run left behind: its result, the texts in its fields.
struct DialogRun {
    // -1 marks a runner that never recorded a result, since QDialog results are 0 or 1.
    int result = -1;
    QString caption, code, name;
};

// A runner that types code and name into the class dialog and presses 保存, as a user would.
Tfrmclassification::DialogRunner typing(const QString &code, const QString &name, DialogRun *run = nullptr)
{
    // Captures by value, so the returned runner can be stored on the screen after the arguments
    // are gone. The run pointer is optional and must outlive the click.
    return [code, name, run](QDialog *d) {
        retype(child<QLineEdit>(d, "Edit1"), code);
        retype(child<QLineEdit>(d, "Edit2"), name);
        // Reads the result after clicking 保存: Accepted when the dialog took the input, and
        // Rejected while it stays open on a warning. That result is also what the runner returns
        // to the screen.
        child<QPushButton>(d, "RzBitBtn1")->click();
        if (run) {
            run->result = d->result();
            run->caption = d->windowTitle();
            run->code = child<QLineEdit>(d, "Edit1")->text();
            run->name = child<QLineEdit>(d, "Edit2")->text();
        }
        return d->result();
    };
}

// n copies of a single character, so length in characters equals n, which the 50 and 225 limits
// count.
QString longText(int n) { return QString(n, QChar(0x5B57)); }

} // namespace

void tst_classification::namesAndCaptions()
{
    Fixture f;
    Tfrmclassification screen(f.db(), f.treeFile());
    QCOMPARE(screen.windowTitle(), QStringLiteral("书籍类别设置"));
    QCOMPARE(child<QGroupBox>(&screen, "RzGroupBox1")->title(), QStringLiteral("操作项"));
    QCOMPARE(child<QGroupBox>(&screen, "RzGroupBox2")->title(), QStringLiteral("书籍类别表"));
    const char *buttons[][2] = {{"SpeedButton1", "添加同级类别(&A)"}, {"SpeedButton2", "添加下级类别(&N)"},
                                {"SpeedButton3", "修改选中类别(&E)"}, {"SpeedButton4", "删除选中类别(&D)"},
                                {"SpeedButton5", "退出当前操作(&Q)"}};
    // Each pair is an object name and its expected caption; child locates the button by that name.
    for (const auto &b : buttons) QCOMPARE(child<QPushButton>(&screen, b[0])->text(), QString::fromUtf8(b[1]));
    // The 22 top classes of a new installation, ordered by code.
    QCOMPARE(screen.tree()->topLevelItemCount(), 22);
    QCOMPARE(screen.tree()->topLevelItem(8)->text(0), QStringLiteral("I-文学"));

    const Classification rules(f.db(), f.sink);
    // Built directly with its own Classification rules, so the dialog's captions are read without
    // any screen opening it.
    TfrmEditClassification dialog(rules, screen.tree());
    QCOMPARE(child<QGroupBox>(&dialog, "RzGroupBox1")->title(), QStringLiteral("书籍类别信息"));
    QCOMPARE(child<QPushButton>(&dialog, "RzBitBtn1")->text(), QStringLiteral("保存(&S)"));
    QCOMPARE(child<QPushButton>(&dialog, "RzBitBtn2")->text(), QStringLiteral("取消(&Q)"));
    QStringList labels;
    // Label texts come in findChildren order, so the comparison also pins that the code label
    // precedes the name label.
    for (QLabel *l : dialog.findChildren<QLabel *>()) labels << l->text();
    QCOMPARE(labels, QStringList({"类型号:", "类型名:"}));

    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditBookInfor"));
    QCOMPARE(chooser.windowTitle(), QStringLiteral("选择籍类类别"));
    QCOMPARE(child<QGroupBox>(&chooser, "RzGroupBox2")->title(), QStringLiteral("书籍类别表"));
    QCOMPARE(child<QPushButton>(&chooser, "SpeedButton1")->text(), QStringLiteral("编辑书籍类别(&E)"));
    QCOMPARE(child<QPushButton>(&chooser, "SpeedButton2")->text(), QStringLiteral("选择选中类别(&S)"));
    QCOMPARE(child<QPushButton>(&chooser, "SpeedButton3")->text(), QStringLiteral("退出当前操作(&Q)"));
    // Building all three screens must raise no message.
    QVERIFY(f.sink.log.isEmpty());
}

void tst_classification::badInputKeepsDialogOpen_data()
{
    // Each row: the screen button that opens the dialog, the pasted code and name, and the one
    // warning expected.
    QTest::addColumn<QString>("command");   // the screen's button
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no code") << "SpeedButton2" << "" << "中国文学" << "分类号不能为空值!";
    // Spaces only count as no code, so the check trims before testing for empty.
    QTest::newRow("blank code") << "SpeedButton1" << "   " << "中国文学" << "分类号不能为空值!";
    QTest::newRow("no name") << "SpeedButton2" << "I2" << " " << "分类名不能为空值!";
    // SpeedButton3 edits the selected I, so the rows with it check that editing applies the same
    // rules as adding.
    QTest::newRow("editing to no name") << "SpeedButton3" << "I" << "" << "分类名不能为空值!";
    QTest::newRow("10000 characters of code") << "SpeedButton2" << longText(10000) << "中国文学"
                                              << "分类号不能超过50个字符!";
    QTest::newRow("10000 characters of name") << "SpeedButton2" << "I2" << longText(10000)
                                              << "分类名不能超过225个字符!";
    QTest::newRow("editing to 10000 characters") << "SpeedButton3" << "I" << longText(10000)
                                                 << "分类名不能超过225个字符!";
    const QString wildcard =
        QStringLiteral("分类号中不能含有%或_字符!查找图书时这两个字符会被当作通配符,匹配到其他类别的图书。");
    QTest::newRow("percent in code") << "SpeedButton2" << "I2%" << "中国文学" << wildcard;
    QTest::newRow("underscore in code") << "SpeedButton1" << "I_2" << "中国文学" << wildcard;
    QTest::newRow("editing to underscore") << "SpeedButton3" << "_" << "文学" << wildcard;
    QTest::newRow("line break in name") << "SpeedButton2" << "I2" << "中国\n文学"
                                        << "分类名中不能含有换行符、制表符等控制字符!";
    // A lone low surrogate, half of a UTF-16 pair, which the name check rejects as unreadable.
    QTest::newRow("half a character") << "SpeedButton2" << "I2" << QString("文学") + QChar(0xDC00)
                                      << "分类名中含有无法识别的字符,请重新输入!";
}

void tst_classification::badInputKeepsDialogOpen()
{
    QFETCH(QString, command);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Fixture f;
    Tfrmclassification screen(f.db(), f.treeFile());
    select(screen.tree(), QStringLiteral("I-文学"));
    const QStringList before = outline(screen.tree());
    const int rows = f.rows();
    DialogRun run;
    screen.setDialogRunner([&](QDialog *d) {
        auto *e1 = child<QLineEdit>(d, "Edit1");
        auto *e2 = child<QLineEdit>(d, "Edit2");
        // Pasted text: line breaks and all, as setText would not type them.
        e1->setText(code);
        e2->setText(name);
        child<QPushButton>(d, "RzBitBtn1")->click();
        run.result = d->result();
        run.code = e1->text();
        run.name = e2->text();
        return d->result();
    });
    child<QPushButton>(&screen, qPrintable(command))->click();
    // Exactly one message, the expected one, and as a warning rather than an error.
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("warn"));
    QCOMPARE(run.result, int(QDialog::Rejected));   // not accepted: still open
    // The fields keep the text as pasted, so the user can correct it in place.
    QCOMPARE(run.code, code);
    QCOMPARE(run.name, name);
    QCOMPARE(f.rows(), rows);
    QCOMPARE(outline(screen.tree()), before);
    QCOMPARE(f.db().scalar(QStringLiteral("select 分类名 from 书籍类别 where 分类号='I'")).toString(),
             QStringLiteral("文学"));
}

void tst_classification::quotesAndStatementWordsStoredAsTyped()
{
    Fixture f;
    Tfrmclassification screen(f.db(), f.treeFile());
    select(screen.tree(), QStringLiteral("I-文学"));
    // The code holds both quote kinds and the name reads like SQL; both must land in the table
    // verbatim.
    const QString code = QStringLiteral("I'2\"");
    const QString name = QStringLiteral("'); drop table 书籍类别; -- \"小说\" or 1=1");
    DialogRun run;
    // The code is typed with blanks around it; the lookup below uses it without blanks, so a match
    // shows the code was stored trimmed.
    screen.setDialogRunner(typing(QStringLiteral("  ") + code + QStringLiteral(" "), name, &run));
    child<QPushButton>(&screen, "SpeedButton2")->click();
    QCOMPARE(run.result, int(QDialog::Accepted));
    QCOMPARE(run.caption, QStringLiteral("添加下级类别"));
    QVERIFY(f.sink.log.isEmpty());
    // Bound as a parameter so the test's own query takes the quotes literally.
    QCOMPARE(f.db().scalar(QStringLiteral("select 分类名 from 书籍类别 where 分类号=?"), {code}).toString(), name);
    // 22 classes of a new installation plus the one added.
    QCOMPARE(f.rows(), 23);
    QTreeWidgetItem *added = screen.tree()->currentItem();
    QCOMPARE(added->text(0), code + QLatin1Char('-') + name);
    QCOMPARE(added->parent()->text(0), QStringLiteral("I-文学"));
}

void tst_classification::editShowsAndChangesSelectedClass()
{
    Fixture f;
    Tfrmclassification screen(f.db(), f.treeFile());
    // Nothing selected: the service's warning, no dialog.
    screen.tree()->setCurrentItem(nullptr);
    screen.tree()->clearSelection();
    bool opened = false;
    // The runner only records that a dialog was run; the warning must come before any dialog.
    screen.setDialogRunner([&](QDialog *) { opened = true; return 0; });
    child<QPushButton>(&screen, "SpeedButton3")->click();
    QVERIFY(!opened);
    QCOMPARE(f.sink.texts(), QStringList{"请选中所要修改的类别!"});

    f.sink.clear();
    select(screen.tree(), QStringLiteral("J-艺术"));
    DialogRun shown;
    QString selected;
    // Records what the dialog shows on opening, then types the new code and name and saves.
    screen.setDialogRunner([&](QDialog *d) {
        shown.caption = d->windowTitle();
        shown.code = child<QLineEdit>(d, "Edit1")->text();
        shown.name = child<QLineEdit>(d, "Edit2")->text();
        selected = child<QLineEdit>(d, "Edit1")->selectedText();
        return typing(QStringLiteral("J0"), QStringLiteral("艺术总论"))(d);
    });
    child<QPushButton>(&screen, "SpeedButton3")->click();
    QCOMPARE(shown.caption, QStringLiteral("修改当前选中的书籍类别"));
    QCOMPARE(shown.code, QStringLiteral("J"));
    QCOMPARE(shown.name, QStringLiteral("艺术"));
    // The whole code is preselected, so typing replaces it.
    QCOMPARE(selected, QStringLiteral("J"));
    QVERIFY(f.sink.log.isEmpty());
    QVERIFY(node(screen.tree(), QStringLiteral("J0-艺术总论")));
    // J0 stays top level (父类 0) and the count stays 22, so editing updated the row in place rather
    // than adding one.
    QCOMPARE(f.db().scalar(QStringLiteral("select 分类名 from 书籍类别 where 分类号='J0' and 父类=0")).toString(),
             QStringLiteral("艺术总论"));
    QCOMPARE(f.rows(), 22);
}

void tst_classification::deleteAsksAndRemovesSubtree()
{
    Fixture f;
    Tfrmclassification screen(f.db(), f.treeFile());
    select(screen.tree(), QStringLiteral("T-工业技术"));
    // After each add the new class is current, so the second SpeedButton2 puts TP3 under TP: T,
    // TP, TP3, 24 rows.
    screen.setDialogRunner(typing(QStringLiteral("TP"), QStringLiteral("自动化技术、计算机技术")));
    child<QPushButton>(&screen, "SpeedButton2")->click();
    screen.setDialogRunner(typing(QStringLiteral("TP3"), QStringLiteral("计算技术、计算机技术")));
    child<QPushButton>(&screen, "SpeedButton2")->click();
    QCOMPARE(f.rows(), 24);

    select(screen.tree(), QStringLiteral("TP-自动化技术、计算机技术"));
    // The sink answers the confirmation with no; the question names the class and warns that its
    // children go too.
    f.sink.answers = {false};
    child<QPushButton>(&screen, "SpeedButton4")->click();
    QCOMPARE(f.sink.texts(),
             QStringList{"删除[TP-自动化技术、计算机技术]这个类别将会连同删除其子类,是否确定要进行删除操作?"});
    QCOMPARE(f.rows(), 24);
    // Answered yes, TP and its child TP3 both go: 24 rows back to 22.
    f.sink.answers = {true};
    child<QPushButton>(&screen, "SpeedButton4")->click();
    QCOMPARE(f.rows(), 22);
    QVERIFY(!node(screen.tree(), QStringLiteral("TP3-计算技术、计算机技术")));
    // Closing writes the file; T stays a top-level line with no leading tab and no TP line is
    // left.
    child<QPushButton>(&screen, "SpeedButton5")->click();
    QVERIFY(!f.treeFileText().contains(QStringLiteral("TP")));
    QVERIFY(f.treeFileText().contains(QStringLiteral("T-工业技术\n")));
}

// Acceptance: classes built three levels deep in the maintenance screen reach the chooser
// through the tree file, and the chooser hands the picked class's code and name.
void tst_classification::threeLevelsSurviveCloseFileAndChooser()
{
    Fixture f;
    // No file before, so everything the chooser reads below came from closing the screen.
    QVERIFY(!QFile::exists(f.treeFile()));
    {
        Tfrmclassification screen(f.db(), f.treeFile());
        select(screen.tree(), QStringLiteral("I-文学"));
        // Each add leaves the new class current: I2 under I, then I24 under I2, then SpeedButton1
        // puts I25 beside I24 under I2.
        screen.setDialogRunner(typing(QStringLiteral("I2"), QStringLiteral("中国文学")));
        child<QPushButton>(&screen, "SpeedButton2")->click();
        screen.setDialogRunner(typing(QStringLiteral("I24"), QStringLiteral("小说")));
        child<QPushButton>(&screen, "SpeedButton2")->click();
        screen.setDialogRunner(typing(QStringLiteral("I25"), QStringLiteral("报告文学")));
        child<QPushButton>(&screen, "SpeedButton1")->click();   // beside 小说
        screen.setDialogRunner(typing(QStringLiteral("I247"), QStringLiteral("中国小说-长篇")));
        // Reselected so I247 goes under I24, giving the third level.
        select(screen.tree(), QStringLiteral("I24-小说"));
        child<QPushButton>(&screen, "SpeedButton2")->click();
        QVERIFY(f.sink.log.isEmpty());
        QVERIFY(!QFile::exists(f.treeFile()));   // written on closing only
        child<QPushButton>(&screen, "SpeedButton5")->click();
    }
    const QString text = f.treeFileText();
    // One tab per level below the top. I247 follows its parent I24 and comes before I24's sibling
    // I25, and lines end in a bare newline.
    QVERIFY(text.contains(QStringLiteral("H-语言、文字\nI-文学\n\tI2-中国文学\n\t\tI24-小说\n\t\t\tI247-中国小说-长篇\n"
                                         "\t\tI25-报告文学\nJ-艺术\n")));

    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditBookInfor"));
    QTreeWidgetItem *i24 = node(chooser.tree(), QStringLiteral("I24-小说"));
    QVERIFY(i24);
    QCOMPARE(i24->parent()->text(0), QStringLiteral("I2-中国文学"));
    QCOMPARE(i24->parent()->parent()->text(0), QStringLiteral("I-文学"));
    QCOMPARE(i24->child(0)->text(0), QStringLiteral("I247-中国小说-长篇"));
    QCOMPARE(i24->parent()->child(1)->text(0), QStringLiteral("I25-报告文学"));
    // Still 22 top-level classes: the new ones only nest under I.
    QCOMPARE(chooser.tree()->topLevelItemCount(), 22);

    // The name keeps its own "-": the code ends at the first one.
    chooser.tree()->setCurrentItem(i24->child(0));
    child<QPushButton>(&chooser, "SpeedButton2")->click();
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QVERIFY(chooser.choice().has_value());
    QCOMPARE(chooser.choice()->code, QStringLiteral("I247"));
    QCOMPARE(chooser.choice()->name, QStringLiteral("中国小说-长篇"));
    QVERIFY(f.sink.log.isEmpty());
}

void tst_classification::anyNameRoundTrips_data()
{
    QTest::addColumn<QString>("code");
    // Rows cover characters that could trouble SQL, LIKE, the tree file's encoding or the dash
    // split; none holds a dash in its code.
    QTest::addColumn<QString>("name");   // as typed; stored and handed back trimmed
    QTest::newRow("quotes") << "K'1" << "\"引号\"与'撇号'";
    QTest::newRow("statement words") << "K2" << "'; drop table 书籍类别; --";
    QTest::newRow("dashes") << "K3" << "中-外-历史";
    QTest::newRow("wildcards and backslash in the name") << "K4" << "100%_\\全";
    QTest::newRow("outside the basic plane") << "K5" << "𠀀𠀁 📚";
    // Characters GBK cannot encode, so the file must keep them in a wider encoding for the chooser
    // to show them.
    QTest::newRow("not in GBK") << "K6" << "€ Ω é ü ß ☃ 한국어 عربي";
    QTest::newRow("combining mark") << "K7" << "e\u0301cole";
    // Full-width letters in the code, and a full-width space inside the name.
    QTest::newRow("full width") << "Ｋ８" << "ＡＢＣ　全角";
    // Leading and trailing blanks, including the ideographic space, are trimmed, while inner ones,
    // in the next row, remain.
    QTest::newRow("blanks around") << "K9" << "  \u3000两边有空格 \u3000 ";
    QTest::newRow("inner blanks") << "K10" << "中  间 \u3000 空";
    // Exactly 225 is accepted; the limit message in badInputKeepsDialogOpen applies past it.
    QTest::newRow("225 characters") << "K11" << longText(225);
}

void tst_classification::anyNameRoundTrips()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    Fixture f;
    {
        Tfrmclassification screen(f.db(), f.treeFile());
        select(screen.tree(), QStringLiteral("K-历史、地理"));
        screen.setDialogRunner(typing(code, name));
        child<QPushButton>(&screen, "SpeedButton2")->click();
        // On failure the last message text is printed.
        QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
        screen.done(QDialog::Rejected);   // where Esc and the window's close box end
    }
    QCOMPARE(f.db().scalar(QStringLiteral("select 分类名 from 书籍类别 where 分类号=?"), {code}).toString(),
             name.trimmed());
    // A different caller name than the book tests, with the same tree.
    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditMagazineInfor"));
    QTreeWidgetItem *k = node(chooser.tree(), QStringLiteral("K-历史、地理"));
    QVERIFY(k);
    // K had no children before, so its one child is the class just added.
    QCOMPARE(k->childCount(), 1);
    chooser.tree()->setCurrentItem(k->child(0));
    QTest::keyClick(chooser.tree(), Qt::Key_Return);   // Enter in the tree picks
    QVERIFY(chooser.choice().has_value());
    QCOMPARE(chooser.choice()->code, code);
    QCOMPARE(chooser.choice()->name, name.trimmed());
}

// An empty file, unlike a missing one, gives an empty tree: there is no fall back to the table.
void tst_classification::chooserRefusals()
{
    Fixture f;
    QFile empty(f.treeFile());
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditBookInfor"));
    QCOMPARE(chooser.tree()->topLevelItemCount(), 0);
    // Choosing with no classes warns and leaves the dialog open.
    child<QPushButton>(&chooser, "SpeedButton2")->click();
    QCOMPARE(f.sink.texts(), QStringList{"当前书籍类别信息为空，没有可选对象！"});

    f.sink.clear();
    QFile file(f.treeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("A-甲\n\tA1-乙\n");
    file.close();
    // FormShow reloads the tree from the file rewritten above.
    chooser.FormShow();
    QCOMPARE(outline(chooser.tree()), QStringList({"A-甲", "  A1-乙"}));
    // A double click with no item warns and picks nothing; result 0 shows the dialog did not
    // finish.
    emit chooser.tree()->itemDoubleClicked(nullptr, 0);   // a double click beside the nodes
    QCOMPARE(f.sink.texts(), QStringList{"请选中所要添加的书籍类别！"});
    QVERIFY(!chooser.choice().has_value());
    QCOMPARE(chooser.result(), 0);

    f.sink.clear();
    // The quit button rejects quietly, with no message and no choice.
    child<QPushButton>(&chooser, "SpeedButton3")->click();
    QCOMPARE(chooser.result(), int(QDialog::Rejected));
    QVERIFY(!chooser.choice().has_value());
    QVERIFY(f.sink.log.isEmpty());
}

void tst_classification::captionWithoutDashGivesEmptyParts()
{
    Fixture f;
    QFile file(f.treeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("没有横线的类别\n");
    file.close();
    // A caption with no dash still gives a choice, but with code and name both empty rather than
    // the whole caption as code.
    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditBookInfor"));
    chooser.tree()->setCurrentItem(chooser.tree()->topLevelItem(0));
    emit chooser.tree()->itemDoubleClicked(chooser.tree()->topLevelItem(0), 0);
    QVERIFY(chooser.choice().has_value());
    QCOMPARE(chooser.choice()->code, QString());
    QCOMPARE(chooser.choice()->name, QString());
}

void tst_classification::olderFileInGbkIsRead()
{
    Fixture f;
    // GB18030 is the encoder here, with CRLF line ends; the outline shows captions come back
    // without the trailing CR and with levels taken from the tabs.
    QStringEncoder gbk("GB18030");
    QVERIFY(gbk.isValid());
    QFile file(f.treeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gbk.encode(QStringLiteral("I-文学\r\n\tI2-中国文学\r\n\t\tI24-小说\r\n")));
    file.close();
    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditBookInfor"));
    QCOMPARE(outline(chooser.tree()), QStringList({"I-文学", "  I2-中国文学", "    I24-小说"}));
    select(chooser.tree(), QStringLiteral("I24-小说"));
    child<QPushButton>(&chooser, "SpeedButton2")->click();
    QCOMPARE(chooser.choice()->code, QStringLiteral("I24"));
    QCOMPARE(chooser.choice()->name, QStringLiteral("小说"));
}

void tst_classification::chooserWithoutFileShowsTable()
{
    Fixture f;
    // With no file the chooser builds the tree from 书籍类别, and creating the chooser does not write
    // a file.
    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditBookInfor"));
    QCOMPARE(chooser.tree()->topLevelItemCount(), 22);
    QCOMPARE(chooser.tree()->topLevelItem(0)->text(0), QStringLiteral("A-马克思主义、列宁主义、毛泽东思想、邓小平理论"));
    QVERIFY(!QFile::exists(f.treeFile()));   // only the maintenance screen writes it
}

void tst_classification::chooserSeesNewClassesOnlyAfterClose()
{
    Fixture f;
    // A screen closed straight away writes the file the chooser then loads.
    Tfrmclassification(f.db(), f.treeFile()).done(QDialog::Rejected);   // the file as a start
    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditBookInfor"));
    QStringList seenInside;
    QString caller;
    chooser.setScreenRunner([&](QDialog *d) {
        // The runner receives the maintenance screen the chooser opens from its edit button.
        auto *screen = static_cast<Tfrmclassification *>(d);
        caller = screen->callerName();
        select(screen->tree(), QStringLiteral("Z-综合性图书"));
        screen->setDialogRunner(typing(QStringLiteral("Z1"), QStringLiteral("丛书")));
        child<QPushButton>(screen, "SpeedButton2")->click();
        // Read while the screen is still open: the chooser tree does not have Z1 yet.
        seenInside = outline(chooser.tree());
        child<QPushButton>(screen, "SpeedButton5")->click();
    });
    child<QPushButton>(&chooser, "SpeedButton1")->click();
    QCOMPARE(caller, QStringLiteral("frmSelectClassification"));
    QVERIFY(!seenInside.contains(QStringLiteral("  Z1-丛书")));
    // Once the screen closes, the chooser reloads and Z1 is last, under Z, the last top class.
    QCOMPARE(outline(chooser.tree()).last(), QStringLiteral("  Z1-丛书"));
    QVERIFY(f.sink.log.isEmpty());
}

void tst_classification::chooseHandsCodeAndName()
{
    Fixture f;
    {
        Tfrmclassification screen(f.db(), f.treeFile());
        select(screen.tree(), QStringLiteral("I-文学"));
        screen.setDialogRunner(typing(QStringLiteral("I2"), QStringLiteral("中国文学")));
        child<QPushButton>(&screen, "SpeedButton2")->click();
        // Closing writes the file with I2 for the static choose to read.
        child<QPushButton>(&screen, "SpeedButton5")->click();
    }
    bool editVisible = false;
    QString caller;
    // The hook stands in for exec: it sees the chooser choose built, picks I2 and returns the
    // dialog's result.
    TfrmSelectClassification::setExecHook([&](TfrmSelectClassification &chooser) {
        caller = chooser.callerName();
        editVisible = !child<QPushButton>(&chooser, "SpeedButton1")->isHidden();
        select(chooser.tree(), QStringLiteral("I2-中国文学"));
        child<QPushButton>(&chooser, "SpeedButton2")->click();
        return chooser.result();
    });
    const std::optional<ClassChoice> choice =
        TfrmSelectClassification::choose(nullptr, QStringLiteral("frmAddOrEditBookInfor"));
    QVERIFY(choice.has_value());
    QCOMPARE(choice->code, QStringLiteral("I2"));
    QCOMPARE(choice->name, QStringLiteral("中国文学"));
    QCOMPARE(caller, QStringLiteral("frmAddOrEditBookInfor"));
    QVERIFY(editVisible);

    // Closed without a pick: nothing. An operator without 书籍类别设置 cannot edit from here.
    f.db().exec(QStringLiteral("insert into 用户管理 (用户名,密码,书籍类别设置) values (?,?,?)"),
                {QStringLiteral("张三"), QStringLiteral("x"), false});
    G().OperatorName = QStringLiteral("张三");
    TfrmSelectClassification::setExecHook([&](TfrmSelectClassification &chooser) {
        editVisible = !child<QPushButton>(&chooser, "SpeedButton1")->isHidden();
        child<QPushButton>(&chooser, "SpeedButton3")->click();
        return chooser.result();
    });
    // Closed with the quit button, choose returns no value.
    QVERIFY(!TfrmSelectClassification::choose(nullptr, QStringLiteral("frmAddOrEditMagazineInfor")).has_value());
    QVERIFY(!editVisible);
    QVERIFY(f.sink.log.isEmpty());
}

void tst_classification::failedReadKeepsTreeFile()
{
    Fixture f;
    QFile file(f.treeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("A-甲\n");
    file.close();
    // The tree file exists and the table is gone, so reading classes fails.
    f.db().exec(QStringLiteral("drop table 书籍类别"));
    {
        Tfrmclassification screen(f.db(), f.treeFile());
        // The failed read is reported once, as an error.
        QCOMPARE(f.sink.log.size(), 1);
        QCOMPARE(f.sink.log.first().kind, QStringLiteral("error"));
        child<QPushButton>(&screen, "SpeedButton5")->click();
    }
    // Closing after the failed read leaves the earlier file byte for byte.
    QCOMPARE(f.treeFileText(), QStringLiteral("A-甲\n"));
}

void tst_classification::screenshots()
{
    // Runs only when a grab folder is given.
    if (qEnvironmentVariableIsEmpty("QUILLORY_GRAB_DIR")) QSKIP("QUILLORY_GRAB_DIR is not set");
    Fixture f;
    Tfrmclassification screen(f.db(), f.treeFile());
    select(screen.tree(), QStringLiteral("I-文学"));
    screen.setDialogRunner(typing(QStringLiteral("I2"), QStringLiteral("中国文学")));
    child<QPushButton>(&screen, "SpeedButton2")->click();
    screen.tree()->expandAll();
    grab(&screen, QStringLiteral("classification"));
    const Classification rules(f.db(), f.sink);
    TfrmEditClassification dialog(rules, screen.tree());
    // The dialog is shown in edit mode on the current item, which is I2 after the add above.
    dialog.setMode(TfrmEditClassification::editCaption(), CategoryTree::nodeInfo(screen.tree()->currentItem()));
    grab(&dialog, QStringLiteral("editclassification"));
    // Closed before the chooser so the chooser reads the file holding I2.
    screen.done(QDialog::Rejected);
    TfrmSelectClassification chooser(f.db(), f.treeFile(), QStringLiteral("frmAddOrEditBookInfor"));
    chooser.tree()->expandAll();
    grab(&chooser, QStringLiteral("selectclassification"));
}

QTEST_MAIN(tst_classification)
#include "tst_classification.moc"
