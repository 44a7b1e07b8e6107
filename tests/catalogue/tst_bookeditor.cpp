// The book record editor as a cataloguer uses it: fields, automatic numbers, recalls, call
// numbers, the previous-record copy, multi-volume choices, pictures, pick lists, refusals that
// keep the screen open, 修改 mode, the keyboard, and how the screen looks.
#include "BookRecords.h"
#include "CatalogueEditorBase.h"
#include "CatalogueRules.h"
#include "EditorLookup.h"
#include "EditorFixture.h"
#include "MoneyEdit.h"
#include "PictureBox.h"
#include "SqlDate.h"
#include "TfrmAddOrEditBookInfor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace EditorFixture;

namespace {

// Shorthand for a named QLineEdit; like child, a missing name ends the run.
QLineEdit *edit(QWidget *w, const char *name) { return child<QLineEdit>(w, name); }

// A copy stored before, to be recalled.
void storeCopy(Fixture &f, const QString &number, const QString &isbn, const QString &title)
{
    // Saved through BookRecords, so the stored row has all a recall reads; the tests below compare
    // against the call number this save gives class I247, such as I247/1 for the first copy.
    BookRecords rules(f.db(), f.clock, f.sink);
    BookRecord r;
    r.number = number;
    r.isbn = isbn;
    r.title = title;
    r.classCode = QStringLiteral("I247");
    r.className = QStringLiteral("中国小说");
    r.writer = QStringLiteral("曹雪芹");
    r.priceText = QStringLiteral("59.70");
    r.publisher = QStringLiteral("人民文学出版社");
    r.position = QStringLiteral("A架");
    r.inDate = QDate(2020, 3, 4);
    r.carrier = QStringLiteral("3册");
    // A refused save ends the run with the sink's last message; clearing the sink then leaves each
    // test only its own messages.
    if (!rules.save(r)) qFatal("cannot store: %s", qPrintable(f.sink.last()));
    f.sink.clear();
}

} // namespace

class TestBookEditor : public QObject {
    Q_OBJECT
private slots:
    // Every test runs once per engine row given by addEngineRows.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void fieldsAndCaptions();
    void newRecord();
    void saveAndReopenInEditMode();
    void isbnRecall_data();
    void isbnRecall();
    void titleRecallAndMemories();
    void sameIsbnCopiesPrevious();
    void callNumberSteps();
    void volumeChoices();
    void multiCopySave();
    void refusalsKeepTheScreen();
    void pictures();
    void choosersAndCamera();
    void pickListEdit();
    void numberRules();
    void lookupNotYet();
    void keyboard();
    void cancelAsksNothing();
    void openRefusals();
    void look();
};

void TestBookEditor::fieldsAndCaptions()
{
    Fixture f;
    TfrmAddOrEditBookInfor ed(nullptr);
    // Built without an id, so the editor opens for adding.
    QCOMPARE(ed.windowTitle(), QStringLiteral("添加图书信息"));
    QVERIFY(ed.isAddMode());
    // Each name must exist as a QLineEdit; QVERIFY2 reports which one is missing.
    for (const char *name : {"Book_NO", "Book_ISBN", "Book_Name", "Book_TypeNO", "Book_TypeName", "Book_TypeIndex",
                             "Book_Index", "Book_Writer", "Book_Public", "Book_City", "Book_Year", "Book_pubcount",
                             "Book_pagecount", "Book_size", "Book_accessory", "Book_subjection", "Book_language",
                             "Book_PrintType", "inputindex", "isbninput"})
        QVERIFY2(ed.findChild<QLineEdit *>(QString::fromLatin1(name)), name);
    QVERIFY(ed.findChild<MoneyEdit *>(QStringLiteral("Book_Price")));
    for (const char *name : {"Book_s", "Book_Pos", "book_area", "book_theme", "book_age"})
        QVERIFY2(ed.findChild<QComboBox *>(QString::fromLatin1(name)), name);
    for (const char *name : {"Book_Summary", "Book_Memo"})
        QVERIFY2(ed.findChild<QPlainTextEdit *>(QString::fromLatin1(name)), name);
    QVERIFY(ed.findChild<QDateEdit *>(QStringLiteral("Book_InDate")));
    QVERIFY(ed.findChild<PictureBox *>(QStringLiteral("Pic")));
    const char *buttons[][2] = {{"SaveAndContinu", "保存继续(&A)"}, {"SaveAndClose", "保存退出(&S)"},
                                {"CancelAndClose", "取消退出(&Q)"}, {"pic_add", "选择图片"}, {"takephoto", "视频拍照"},
                                {"pic_del", "清除图片"}, {"Pic_show", "查看大图"}, {"CopyPrior", "复制上本图书信息(&C)"},
                                {"SpeedButton1", "设置图书编号规则(&N)"}, {"FindButton", "从互联网检索图书信息  "}};
    // child stops the run on a missing name, so a renamed button fails loudly instead of silently.
    for (const auto &b : buttons) QCOMPARE(child<QPushButton>(&ed, b[0])->text(), QString::fromUtf8(b[1]));
    const char *checks[][2] = {{"CheckTwo", "本书分上、下卷"}, {"CheckThree", "本书分上、中、下卷"}, {"CheckNum", "本书分"},
                               {"CheckSames", "本书有"}, {"CheckBox2", "存在同名图书时弹出提示"},
                               {"CheckBox3", "存在相同ISBN时直接调用"}};
    for (const auto &c : checks) QCOMPARE(child<QCheckBox>(&ed, c[0])->text(), QString::fromUtf8(c[1]));
    // Both settings start checked, which the recall tests rely on.
    QVERIFY(child<QCheckBox>(&ed, "CheckBox2")->isChecked());
    QVERIFY(child<QCheckBox>(&ed, "CheckBox3")->isChecked());
    QCOMPARE(child<QSpinBox>(&ed, "NumSet")->toolTip(), QStringLiteral("输入数值的范围限制在2～99之间"));
    QCOMPARE(child<QGroupBox>(&ed, "VolumeGroup")->title(), QStringLiteral("图书多卷生成设置"));
    QCOMPARE(child<QGroupBox>(&ed, "SettingsGroup")->title(), QStringLiteral("图书录入参数设置"));
    QCOMPARE(child<QGroupBox>(&ed, "LookupGroup")->title(),
             QStringLiteral("输入图书ISBN号或者书名，从互联网检索该书信息并编目[F2]"));
    QCOMPARE(child<QLabel>(&ed, "RequiredNote")->text(), QStringLiteral("(注：蓝色编辑框为必填项目)"));
    QCOMPARE(child<QTabWidget>(&ed, "PageControl")->tabText(0), QStringLiteral("图书基本信息"));
    // Required fields in sky blue, and only those.
    QVERIFY(edit(&ed, "Book_NO")->styleSheet().contains(QStringLiteral("#87ceeb")));
    QVERIFY(edit(&ed, "Book_Name")->styleSheet().contains(QStringLiteral("#87ceeb")));
    QVERIFY(!edit(&ed, "Book_ISBN")->styleSheet().contains(QStringLiteral("#87ceeb")));
    // The call number cannot be typed; it is built from class and 种次号.
    QVERIFY(edit(&ed, "Book_Index")->isReadOnly());
    // Pick lists end with 编辑.
    auto *pos = child<QComboBox>(&ed, "Book_Pos");
    QCOMPARE(pos->itemText(pos->count() - 1), QStringLiteral("编辑"));
}

void TestBookEditor::newRecord()
{
    Fixture f;
    // With 00041 stored and a length of 5, the next automatic number is 00042.
    storeCopy(f, QStringLiteral("00041"), QStringLiteral("7-1"), QStringLiteral("已有"));
    TfrmAddOrEditBookInfor ed(nullptr);
    QCOMPARE(edit(&ed, "Book_NO")->text(), QStringLiteral("00042"));
    // The entry date comes from the fixture's fixed clock, and inputindex is its year and month,
    // 202406.
    QCOMPARE(child<QDateEdit>(&ed, "Book_InDate")->date(), QDate(2024, 6, 15));
    QCOMPARE(edit(&ed, "inputindex")->text(), QStringLiteral("202406"));
    // With no class yet, 种次号 shows 0.
    QCOMPARE(edit(&ed, "Book_TypeIndex")->text(), QStringLiteral("0"));
    // Emptying the number and leaving it gives the next number back; a typed one stays.
    edit(&ed, "Book_NO")->setText(QStringLiteral("  "));
    // Calling the exit slot directly does what leaving the field would.
    ed.Book_NOExit();
    QCOMPARE(edit(&ed, "Book_NO")->text(), QStringLiteral("00042"));
    edit(&ed, "Book_NO")->setText(QStringLiteral("X9"));
    ed.Book_NOExit();
    QCOMPARE(edit(&ed, "Book_NO")->text(), QStringLiteral("X9"));

    // Without automatic numbers the number starts empty.
    G().SysParam.AutoCreateBookNum = false;
    TfrmAddOrEditBookInfor manual(nullptr);
    QCOMPARE(edit(&manual, "Book_NO")->text(), QString());
    manual.Book_NOExit();
    QCOMPARE(edit(&manual, "Book_NO")->text(), QString());
}

// Fill the screen, save, reopen the row in 修改, change it, save: the row holds what was typed.
void TestBookEditor::saveAndReopenInEditMode()
{
    Fixture f;
    qint64 id = 0;
    {
        TfrmAddOrEditBookInfor ed(nullptr);
        edit(&ed, "Book_ISBN")->setText(QStringLiteral("978-7-02-000220-1"));
        edit(&ed, "Book_Name")->setText(QStringLiteral("红楼梦'\"test"));
        edit(&ed, "Book_TypeNO")->setText(QStringLiteral("I242"));
        // I242 has no copies yet, so 种次号 is 1 and the call number I242/1.
        ed.Book_TypeNOExit();
        QCOMPARE(edit(&ed, "Book_TypeIndex")->text(), QStringLiteral("1"));
        QCOMPARE(edit(&ed, "Book_Index")->text(), QStringLiteral("I242/1"));
        edit(&ed, "Book_TypeName")->setText(QStringLiteral("古典小说"));
        edit(&ed, "Book_Writer")->setText(QStringLiteral("曹雪芹"));
        // Typed as 45.5, stored and shown as 45.50.
        child<MoneyEdit>(&ed, "Book_Price")->setText(QStringLiteral("45.5"));
        child<QComboBox>(&ed, "Book_Pos")->setEditText(QStringLiteral("B架2层"));
        child<QComboBox>(&ed, "book_age")->setEditText(QStringLiteral("12岁以上"));
        child<QPlainTextEdit>(&ed, "Book_Summary")->setPlainText(QStringLiteral("简介\n两行"));
        child<QDateEdit>(&ed, "Book_InDate")->setDate(QDate(2024, 6, 1));
        child<QPushButton>(&ed, "SaveAndClose")->click();
        // On failure QVERIFY2 prints the message that stopped the save.
        QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
        QCOMPARE(ed.result(), int(QDialog::Accepted));
        // The first automatic number in an empty table is 00001.
        QCOMPARE(ed.lastSavedNumbers(), QStringList{QStringLiteral("00001")});
        id = f.db().scalar(QStringLiteral("select ID from 图书资料 where 图书编号='00001'")).toLongLong();
    }
    // The row is read back directly to see what the save wrote, not what the editor shows.
    QSqlQuery q = f.db().run(QStringLiteral("select 图书名称,标准ISBN,ISBN,索书号,定价,存放位置,适读年龄,内容简介,入库时间,批次,状态 "
                                            "from 图书资料 where ID=?"), {id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("红楼梦'\"test"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("978-7-02-000220-1"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("9787020002207"));   // check digit recomputed
    QCOMPARE(q.value(3).toString(), QStringLiteral("I242/1"));
    QCOMPARE(Money::fromDb(q.value(4)), Money::fromYuan(45, 50));
    QCOMPARE(q.value(5).toString(), QStringLiteral("B架2层"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("12岁以上"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("简介\n两行"));
    QCOMPARE(SqlDate::toDate(q.value(8)), QDate(2024, 6, 1));
    // 批次 keeps the 202406 shown in inputindex even though the entry date was changed to
    // 2024-06-01.
    QCOMPARE(q.value(9).toString(), QStringLiteral("202406"));
    QCOMPARE(q.value(10).toString(), QStringLiteral("在馆"));

    // Passing an id opens the stored row in 修改 mode.
    TfrmAddOrEditBookInfor ed(nullptr, id);
    QCOMPARE(ed.windowTitle(), QStringLiteral("修改当前选中的图书信息"));
    QVERIFY(!ed.isAddMode());
    // Volume and settings groups and 保存继续 are hidden in 修改 mode.
    QVERIFY(child<QGroupBox>(&ed, "VolumeGroup")->isHidden());
    QVERIFY(child<QGroupBox>(&ed, "SettingsGroup")->isHidden());
    QVERIFY(child<QPushButton>(&ed, "SaveAndContinu")->isHidden());
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("红楼梦'\"test"));
    QCOMPARE(Money::parseTyped(child<MoneyEdit>(&ed, "Book_Price")->amountText()), Money::fromYuan(45, 50));
    // The price is shown formatted with the currency sign and 元, two decimals.
    QCOMPARE(child<MoneyEdit>(&ed, "Book_Price")->text(), QStringLiteral("￥45.50元"));
    QCOMPARE(child<QComboBox>(&ed, "Book_Pos")->currentText(), QStringLiteral("B架2层"));
    // Leaving an unchanged class puts the stored 种次号 back; recalls do not run in 修改.
    edit(&ed, "Book_TypeIndex")->setText(QStringLiteral("9"));
    ed.Book_TypeNOExit();
    // The stored 种次号 1 replaces the typed 9.
    QCOMPARE(edit(&ed, "Book_TypeIndex")->text(), QStringLiteral("1"));
    edit(&ed, "Book_Name")->setText(QStringLiteral("红楼梦（校注本）"));
    // In 修改 the number itself may be changed.
    edit(&ed, "Book_NO")->setText(QStringLiteral("HL-001"));
    child<QComboBox>(&ed, "Book_Pos")->setEditText(QStringLiteral("C架"));
    child<QPushButton>(&ed, "SaveAndClose")->click();
    QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
    // Still one row: the save updated the record rather than inserting a copy.
    QCOMPARE(f.books(), 1);
    QSqlQuery e = f.db().run(QStringLiteral("select 图书编号,图书名称,存放位置,索书号 from 图书资料 where ID=?"), {id});
    QVERIFY(e.next());
    QCOMPARE(e.value(0).toString(), QStringLiteral("HL-001"));
    QCOMPARE(e.value(1).toString(), QStringLiteral("红楼梦（校注本）"));
    QCOMPARE(e.value(2).toString(), QStringLiteral("C架"));
    // The call number is unchanged because the class and 种次号 were.
    QCOMPARE(e.value(3).toString(), QStringLiteral("I242/1"));
}

void TestBookEditor::isbnRecall_data()
{
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("copied");
    // direct sets 存在相同ISBN时直接调用; answer is the scripted reply; asked is whether a question
    // appears; copied is whether the stored copy's fields arrive.
    QTest::newRow("直接调用") << true << false << false << true;
    QTest::newRow("ask, yes") << false << true << true << true;
    QTest::newRow("ask, no") << false << false << true << false;
}

void TestBookEditor::isbnRecall()
{
    QFETCH(bool, direct);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, copied);
    Fixture f;
    // With 00007 stored the editor numbers the new copy 00008, and a recall leaves that number
    // alone.
    storeCopy(f, QStringLiteral("00007"), QStringLiteral("7-02-000220-X"), QStringLiteral("红楼梦"));
    TfrmAddOrEditBookInfor ed(nullptr);
    child<QCheckBox>(&ed, "CheckBox3")->setChecked(direct);
    // The reply is used only if the editor asks; with direct recall it is ignored.
    f.sink.answers = {answer};
    edit(&ed, "Book_ISBN")->setText(QStringLiteral("7-02-000220-X"));
    ed.Book_ISBNExit();
    QCOMPARE(!f.sink.log.isEmpty(), asked);
    if (asked) QCOMPARE(f.sink.last(), QStringLiteral("从库中检索到拥有相同ISBN号的图书资料，是否调用其相关信息？"));
    QCOMPARE(edit(&ed, "Book_Name")->text(), copied ? QStringLiteral("红楼梦") : QString());
    QCOMPARE(edit(&ed, "Book_Writer")->text(), copied ? QStringLiteral("曹雪芹") : QString());
    QCOMPARE(child<QComboBox>(&ed, "Book_Pos")->currentText(), copied ? QStringLiteral("A架") : QString());
    // The recalled copy's date replaces today's; its call number is shared.
    QCOMPARE(child<QDateEdit>(&ed, "Book_InDate")->date(), copied ? QDate(2020, 3, 4) : QDate(2024, 6, 15));
    QCOMPARE(edit(&ed, "Book_Index")->text(), copied ? QStringLiteral("I247/1") : QString());
    QCOMPARE(edit(&ed, "Book_NO")->text(), QStringLiteral("00008"));
    // Leaving the field again with the same text asks nothing more.
    f.sink.clear();
    // Leaving the ISBN and batch fields again with unchanged text must raise nothing.
    ed.Book_ISBNExit();
    ed.inputindexExit();
    QVERIFY(f.sink.log.isEmpty());
}

// After an ISBN recall, leaving the title asks nothing (the recalled title is remembered), and
// the other way round; with 存在同名图书时弹出提示 off, titles are not looked up.
void TestBookEditor::titleRecallAndMemories()
{
    Fixture f;
    storeCopy(f, QStringLiteral("00007"), QStringLiteral("7-5063"), QStringLiteral("活着"));
    {
        // After an ISBN recall the title is filled from the stored copy; leaving the title then
        // asks nothing.
        TfrmAddOrEditBookInfor ed(nullptr);
        edit(&ed, "Book_ISBN")->setText(QStringLiteral("7-5063"));
        ed.Book_ISBNExit();
        ed.Book_NameExit();
        QVERIFY(f.sink.log.isEmpty());
    }
    {
        TfrmAddOrEditBookInfor ed(nullptr);
        // Answer Yes to the title question, so the stored copy's ISBN and call number are copied
        // in.
        f.sink.answers = {true};
        edit(&ed, "Book_Name")->setText(QStringLiteral("活着"));
        ed.Book_NameExit();
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("从库中检索到拥有相同名称的图书资料，是否调用其相关信息？")});
        QCOMPARE(edit(&ed, "Book_ISBN")->text(), QStringLiteral("7-5063"));
        QCOMPARE(edit(&ed, "Book_Index")->text(), QStringLiteral("I247/1"));
        f.sink.clear();
        ed.Book_ISBNExit();   // the recalled ISBN is remembered: no question
        ed.Book_NameExit();
        QVERIFY(f.sink.log.isEmpty());
    }
    {
        TfrmAddOrEditBookInfor ed(nullptr);
        // With 存在同名图书时弹出提示 off the title is not looked up, so no question and no ISBN.
        child<QCheckBox>(&ed, "CheckBox2")->setChecked(false);
        edit(&ed, "Book_Name")->setText(QStringLiteral("活着"));
        ed.Book_NameExit();
        QVERIFY(f.sink.log.isEmpty());
        QCOMPARE(edit(&ed, "Book_ISBN")->text(), QString());
    }
}

// Saving and continuing, then typing the ISBN recalled last copies the previous record without
// asking the database again; 复制上本图书信息 does the same.
void TestBookEditor::sameIsbnCopiesPrevious()
{
    Fixture f;
    storeCopy(f, QStringLiteral("00007"), QStringLiteral("7-02"), QStringLiteral("红楼梦"));
    TfrmAddOrEditBookInfor ed(nullptr);
    edit(&ed, "Book_ISBN")->setText(QStringLiteral("7-02"));
    // 直接调用 is on by default, so the recall fills from 00007 without asking.
    ed.Book_ISBNExit();
    // Changed before saving, so the next recall can show it copies the saved record rather than
    // the database row.
    edit(&ed, "Book_Writer")->setText(QStringLiteral("曹雪芹 高鹗"));
    child<QPushButton>(&ed, "SaveAndContinu")->click();
    QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
    QCOMPARE(ed.result(), 0);   // still open
    // The saved copy took 00008, so the next number is 00009 and the fields are cleared.
    QCOMPARE(edit(&ed, "Book_NO")->text(), QStringLiteral("00009"));
    QCOMPARE(edit(&ed, "Book_Name")->text(), QString());
    // Another copy meanwhile changed the newest row: the memory, not the database, is copied.
    f.db().exec(QStringLiteral("update 图书资料 set 作者信息='别的' where 图书编号='00007'"));
    edit(&ed, "Book_ISBN")->setText(QStringLiteral("7-02"));
    ed.Book_ISBNExit();
    QVERIFY(f.sink.log.isEmpty());
    // Neither the database's 别的 nor the stored 曹雪芹: the writer saved on screen comes back.
    QCOMPARE(edit(&ed, "Book_Writer")->text(), QStringLiteral("曹雪芹 高鹗"));
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("红楼梦"));
    QCOMPARE(edit(&ed, "Book_Index")->text(), QStringLiteral("I247/1"));

    child<QPushButton>(&ed, "SaveAndContinu")->click();
    // One stored copy plus two saves from this screen.
    QCOMPARE(f.books(), 3);
    child<QPushButton>(&ed, "CopyPrior")->click();
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("红楼梦"));
    // 复制上本图书信息 copies the fields but keeps the next free number, 00010.
    QCOMPARE(edit(&ed, "Book_NO")->text(), QStringLiteral("00010"));
    // The 2020-03-04 date came with the recall and was saved, so copying brings it again.
    QCOMPARE(child<QDateEdit>(&ed, "Book_InDate")->date(), QDate(2020, 3, 4));
    // Every copy shares the recalled call number.
    QCOMPARE(f.count(QStringLiteral("select count(distinct 索书号) from 图书资料")), 1);
}

void TestBookEditor::callNumberSteps()
{
    Fixture f;
    // One I247 copy stored, so the next I247 copy gets 种次号 2.
    storeCopy(f, QStringLiteral("00001"), QStringLiteral("1"), QStringLiteral("甲"));
    TfrmAddOrEditBookInfor ed(nullptr);
    // An empty class gives 种次号 0 and no call number.
    edit(&ed, "Book_TypeNO")->setText(QStringLiteral("  "));
    ed.Book_TypeNOExit();
    QCOMPARE(edit(&ed, "Book_TypeIndex")->text(), QStringLiteral("0"));
    QCOMPARE(edit(&ed, "Book_Index")->text(), QString());
    edit(&ed, "Book_Name")->setText(QStringLiteral("乙"));
    edit(&ed, "Book_TypeNO")->setText(QStringLiteral("I247"));
    ed.Book_TypeNOExit();
    QCOMPARE(edit(&ed, "Book_Index")->text(), QStringLiteral("I247/2"));
    // A 种次号 typed by hand makes the call number, and passing the class again keeps it.
    QTest::keyClicks(edit(&ed, "Book_TypeIndex"), QStringLiteral("7"));
    // The text is set after the keystroke, so the field holds 17, not 7 appended.
    edit(&ed, "Book_TypeIndex")->setText(QStringLiteral("17"));
    ed.Book_TypeIndexExit();
    QCOMPARE(edit(&ed, "Book_Index")->text(), QStringLiteral("I247/17"));
    ed.Book_TypeNOExit();
    // Passing the class again keeps the 17 instead of allocating anew.
    QCOMPARE(edit(&ed, "Book_TypeIndex")->text(), QStringLiteral("17"));
    child<QPushButton>(&ed, "SaveAndContinu")->click();
    // The typed 17 is what gets saved.
    QCOMPARE(f.count(QStringLiteral("select 种次号 from 图书资料 where 图书名称='乙'")), 17);
    // The class chooser's answer allocates at once.
    ed.setClassChooser([](QWidget *, const QString &) { return std::optional<ClassChoice>(ClassChoice{"K2", "中国史"}); });
    edit(&ed, "Book_Name")->setText(QStringLiteral("丙"));
    child<QPushButton>(&ed, "Book_TypeNOButton")->click();
    QCOMPARE(edit(&ed, "Book_TypeNO")->text(), QStringLiteral("K2"));
    QCOMPARE(edit(&ed, "Book_TypeName")->text(), QStringLiteral("中国史"));
    // K2 has no copies, so the chooser's answer gives K2/1 at once.
    QCOMPARE(edit(&ed, "Book_Index")->text(), QStringLiteral("K2/1"));
}

void TestBookEditor::volumeChoices()
{
    Fixture f;
    TfrmAddOrEditBookInfor ed(nullptr);
    auto *two = child<QCheckBox>(&ed, "CheckTwo");
    auto *three = child<QCheckBox>(&ed, "CheckThree");
    auto *num = child<QCheckBox>(&ed, "CheckNum");
    auto *sames = child<QCheckBox>(&ed, "CheckSames");
    auto *numSet = child<QSpinBox>(&ed, "NumSet");
    auto *samesSet = child<QSpinBox>(&ed, "SamesSet");
    // The volume count stays disabled until 本书分 is checked.
    QVERIFY(!numSet->isEnabled());
    two->setChecked(true);
    QCOMPARE(ed.plan().volumes, 2);
    three->setChecked(true);
    // The volume choices exclude each other: checking one unchecks the previous.
    QVERIFY(!two->isChecked());
    QCOMPARE(ed.plan().volumes, 3);
    num->setChecked(true);
    QVERIFY(!three->isChecked());
    QVERIFY(numSet->isEnabled());
    // The count is held to 2..99: 1 becomes 2 and 100 becomes 99.
    numSet->setValue(1);
    QCOMPARE(numSet->value(), 2);
    numSet->setValue(100);
    QCOMPARE(numSet->value(), 99);
    QCOMPARE(ed.plan().volumes, 99);
    sames->setChecked(true);
    QVERIFY(!num->isChecked());
    // Leaving 本书分 resets its count to 2 and disables it again.
    QCOMPARE(numSet->value(), 2);
    QVERIFY(!numSet->isEnabled());
    samesSet->setValue(5);
    // 本书有 5 means one volume in five copies.
    QCOMPARE(ed.plan().volumes, 1);
    QCOMPARE(ed.plan().copies, 5);
    sames->setChecked(false);
    QCOMPARE(samesSet->value(), 2);
    // With nothing checked the plan is a single row.
    QCOMPARE(ed.plan().rows(), 1);
}

void TestBookEditor::multiCopySave()
{
    Fixture f;
    TfrmAddOrEditBookInfor ed(nullptr);
    edit(&ed, "Book_Name")->setText(QStringLiteral("三国演义"));
    edit(&ed, "Book_TypeNO")->setText(QStringLiteral("I242"));
    child<QCheckBox>(&ed, "CheckThree")->setChecked(true);
    child<QPushButton>(&ed, "SaveAndContinu")->click();
    QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
    // Three volumes save three rows with consecutive numbers.
    QCOMPARE(ed.lastSavedNumbers(), (QStringList{"00001", "00002", "00003"}));
    QCOMPARE(child<QLabel>(&ed, "SaveInfor")->text(), QStringLiteral("已保存3本：00001～00003"));
    // The middle volume's title carries （中） and the middle number.
    QCOMPARE(f.count(QStringLiteral("select count(*) from 图书资料 where 图书名称='三国演义（中）' and 图书编号='00002'")), 1);
    // The next entry starts after the last number, with the choices cleared.
    QCOMPARE(edit(&ed, "Book_NO")->text(), QStringLiteral("00004"));
    // The choice is cleared after saving so the next entry is a single copy again.
    QVERIFY(!child<QCheckBox>(&ed, "CheckThree")->isChecked());
}

// Bad input: the message, the field focused, nothing stored, the editor open with what was typed.
void TestBookEditor::refusalsKeepTheScreen()
{
    Fixture f;
    // Number 00003 is taken by the stored copy.
    storeCopy(f, QStringLiteral("00003"), QString(), QStringLiteral("占号"));
    TfrmAddOrEditBookInfor ed(nullptr);
    edit(&ed, "Book_NO")->setText(QStringLiteral("00003"));
    // A quote and SQL-like text in the title must come back unchanged on screen.
    edit(&ed, "Book_Name")->setText(QStringLiteral("新书 ' or 1=1"));
    child<MoneyEdit>(&ed, "Book_Price")->setText(QStringLiteral("二十元"));
    child<QPushButton>(&ed, "SaveAndClose")->click();
    // The bad price is refused before the duplicate number is checked, and the typed price stays.
    QCOMPARE(f.sink.texts(), QStringList{CatalogueRules::badPriceText()});
    QCOMPARE(child<MoneyEdit>(&ed, "Book_Price")->text(), QStringLiteral("二十元"));
    QCOMPARE(ed.result(), 0);
    child<MoneyEdit>(&ed, "Book_Price")->setText(QStringLiteral("20"));
    f.sink.clear();
    child<QPushButton>(&ed, "SaveAndClose")->click();
    // With the price fixed, the taken number is the next refusal.
    QCOMPARE(f.sink.texts(), QStringList{BookRecords::duplicateNumberText(QStringLiteral("00003"))});
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("新书 ' or 1=1"));
    f.sink.clear();
    edit(&ed, "Book_Name")->setText(QString());
    child<QPushButton>(&ed, "SaveAndContinu")->click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("图书名称不能为空值！")});
    // Only the stored copy exists: no refusal wrote a row.
    QCOMPARE(f.books(), 1);
    QCOMPARE(ed.result(), 0);
    QVERIFY(!ed.savedAny());
    // The field caps keep pasted text to what the column holds.
    edit(&ed, "Book_Name")->setText(QString(10000, QChar(u'书')));
    // 225 is the title limit; longer pasted text is cut to it.
    QCOMPARE(edit(&ed, "Book_Name")->text().size(), 225);
}

void TestBookEditor::pictures()
{
    Fixture f;
    TfrmAddOrEditBookInfor ed(nullptr);
    auto *pic = child<PictureBox>(&ed, "Pic");
    // Clearing an empty picture says so.
    child<QPushButton>(&ed, "pic_del")->click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("当前图片已经为已经为空！")});
    f.sink.clear();
    // A file picture is scaled to 240 x 300 and kept as JPEG.
    f.desktop.nextFile = f.pictureFile(QStringLiteral("cover.bmp"), "BMP");
    child<QPushButton>(&ed, "pic_add")->click();
    QVERIFY(pic->hasPicture());
    QCOMPARE(pic->image().size(), QSize(240, 300));
    // FF D8 opens every JPEG, so the picture is stored as JPEG whatever the source format.
    QVERIFY(ed.pictureBytes().startsWith("\xFF\xD8"));
    // Kept to show a failed load leaves the picture and that the save writes these bytes.
    const QByteArray before = ed.pictureBytes();
    // A file that is no picture leaves the old one.
    f.desktop.nextFile = f.file(QStringLiteral("fake.jpg"), "this is not a picture");
    child<QPushButton>(&ed, "pic_add")->click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("图片格式无法识别！")});
    QCOMPARE(ed.pictureBytes(), before);
    f.sink.clear();
    // A plain text file is refused with the same message.
    f.desktop.nextFile = f.file(QStringLiteral("notes.txt"), "text");
    child<QPushButton>(&ed, "pic_add")->click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("图片格式无法识别！")});
    // The enlarged view: shown by the command, hidden by its close glyph or Esc (which then
    // does not close the editor).
    child<QPushButton>(&ed, "Pic_show")->click();
    QVERIFY(ed.bigPictureShown());
    QCOMPARE(child<QLabel>(&ed, "BigPicCaption")->text(), QStringLiteral("图书图片"));
    // Esc hides the enlarged view; result 0 shows the editor itself stayed open.
    QTest::keyClick(&ed, Qt::Key_Escape);
    QVERIFY(!ed.bigPictureShown());
    QCOMPARE(ed.result(), 0);
    QVERIFY(!child<QWidget>(&ed, "BigPicPanel")->isVisibleTo(&ed));
    child<QPushButton>(&ed, "Pic_show")->click();
    child<QPushButton>(&ed, "B_CloseBigPic")->click();
    QVERIFY(!ed.bigPictureShown());
    // Saved with the copy.
    edit(&ed, "Book_Name")->setText(QStringLiteral("有封面"));
    child<QPushButton>(&ed, "SaveAndClose")->click();
    // The picture column holds exactly the JPEG bytes built from the file.
    QCOMPARE(f.db().scalar(QStringLiteral("select 图片 from 图书资料")).toByteArray(), before);
    // Clearing it, then no enlarged view.
    TfrmAddOrEditBookInfor again(nullptr);
    child<QPushButton>(&again, "Pic_show")->click();
    // A new editor has no picture, so the enlarged view does not open.
    QVERIFY(!again.bigPictureShown());
}

void TestBookEditor::choosersAndCamera()
{
    Fixture f;
    TfrmAddOrEditBookInfor ed(nullptr);
    QString callers;
    // Replaces the chooser and records the caller name each call passes.
    ed.setPublisherChooser([&callers](QWidget *, const QString &caller) {
        callers += caller + QLatin1Char(';');
        return std::optional<PublisherChoice>(PublisherChoice{"中华书局", "北京", "7-101"});
    });
    ed.setPhotoTaker([&callers](QWidget *, const QString &caller) {
        callers += caller + QLatin1Char(';');
        QImage img(240, 300, QImage::Format_RGB32);
        img.fill(Qt::green);
        return std::optional<QByteArray>(PictureBox::encodeJpeg(img));
    });
    child<QPushButton>(&ed, "Book_PublicButton")->click();
    QCOMPARE(edit(&ed, "Book_Public")->text(), QStringLiteral("中华书局"));
    QCOMPARE(edit(&ed, "Book_City")->text(), QStringLiteral("北京"));
    QCOMPARE(edit(&ed, "Book_ISBN")->text(), QStringLiteral("7-101"));   // an empty ISBN gets the prefix
    edit(&ed, "Book_ISBN")->setText(QStringLiteral("978-7-5"));
    child<QPushButton>(&ed, "Book_PublicButton")->click();
    // An ISBN already typed is not replaced by the publisher's prefix.
    QCOMPARE(edit(&ed, "Book_ISBN")->text(), QStringLiteral("978-7-5"));
    child<QPushButton>(&ed, "takephoto")->click();
    QVERIFY(child<PictureBox>(&ed, "Pic")->hasPicture());
    // Three calls, two publisher choices and one photo, each passing the editor's object name.
    QCOMPARE(callers, QStringLiteral("frmAddOrEditBookInfor;frmAddOrEditBookInfor;frmAddOrEditBookInfor;"));
    // Nothing chosen: nothing changes.
    ed.setClassChooser([](QWidget *, const QString &) { return std::optional<ClassChoice>(); });
    edit(&ed, "Book_TypeNO")->setText(QStringLiteral("Z"));
    child<QPushButton>(&ed, "Book_TypeNOButton")->click();
    QCOMPARE(edit(&ed, "Book_TypeNO")->text(), QStringLiteral("Z"));
}

void TestBookEditor::pickListEdit()
{
    Fixture f;
    // One 馆藏地 row, so the list holds it and the closing 编辑 entry.
    f.db().exec(QStringLiteral("insert into 馆藏地 (名称) values ('分馆')"));
    TfrmAddOrEditBookInfor ed(nullptr);
    auto *area = child<QComboBox>(&ed, "book_area");
    QCOMPARE(area->count(), 2);
    // The value-list editor opens modally; it is closed unsaved as soon as it shows.
    QString caption;
    // The value-list editor runs modally and blocks until closed, so a timer finds and closes it
    // from inside its event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&caption] {
        // The editor itself is modal too; its object name keeps it from being closed.
        if (QWidget *w = QApplication::activeModalWidget(); w && w->objectName() != QStringLiteral("frmAddOrEditBookInfor")) {
            caption = w->windowTitle();
            w->close();
        }
    });
    poll.start(20);
    area->setCurrentIndex(1);
    // activated normally comes only from a user's choice, so it is emitted here by hand.
    emit area->activated(1);
    QCOMPARE(caption, QStringLiteral("编辑馆藏地信息"));
    // Leaving the value-list editor unsaved empties the field rather than keeping 编辑.
    QCOMPARE(area->currentText(), QString());
    QCOMPARE(area->itemText(1), QStringLiteral("编辑"));
    // "编辑" is never stored as a value.
    area->setEditText(QStringLiteral("编辑"));
    edit(&ed, "Book_Name")->setText(QStringLiteral("书"));
    caption.clear();
    child<QPushButton>(&ed, "SaveAndClose")->click();
    poll.stop();
    QCOMPARE(caption, QString());   // no editor opened by saving
    QCOMPARE(f.db().scalar(QStringLiteral("select coalesce(馆藏地,'') from 图书资料")).toString(), QString());
}

void TestBookEditor::numberRules()
{
    Fixture f;
    TfrmAddOrEditBookInfor ed(nullptr);
    QString caller;
    // The opener stands in for the rules window: it sets eight-digit numbers, then reports the
    // window closed.
    CatalogueEditorBase::setNumberRulesOpener([&caller](QWidget *, const QString &name, std::function<void()> closed) {
        caller = name;
        G().SysParam.B_Length = 8;
        closed();
    });
    child<QPushButton>(&ed, "SpeedButton1")->click();
    // Reset so the replaced opener reaches no other test.
    CatalogueEditorBase::setNumberRulesOpener({});
    QCOMPARE(caller, QStringLiteral("frmAddOrEditBookInfor"));
    // After the rules window closes the number is made again at the new length of 8.
    QCOMPARE(edit(&ed, "Book_NO")->text(), QStringLiteral("00000001"));
}

// The online lookup with nothing to search for: it says so and changes nothing.
void TestBookEditor::lookupNotYet()
{
    Fixture f;
    TfrmAddOrEditBookInfor ed(nullptr);
    child<QPushButton>(&ed, "FindButton")->click();
    // One warning, nothing filled in, nothing saved.
    QCOMPARE(f.sink.log.size(), 1);
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("warn"));
    QCOMPARE(f.sink.last(), QStringLiteral("请输入图书的标准ISBN号！"));
    QCOMPARE(edit(&ed, "Book_ISBN")->text(), QString());
    QCOMPARE(f.books(), 0);
    // The lookup starts set to ISBN and Chinese.
    QVERIFY(child<QRadioButton>(&ed, "ISBN_Check")->isChecked());
    QVERIFY(child<QRadioButton>(&ed, "ChiFlag")->isChecked());
}

// Enter moves through the fields in reading order and ends on 保存继续; F2 reaches the lookup.
void TestBookEditor::keyboard()
{
    Fixture f;
    storeCopy(f, QStringLiteral("00001"), QStringLiteral("7-1"), QStringLiteral("旧书"));
    TfrmAddOrEditBookInfor ed(nullptr);
    // Keyboard focus only moves in an active window, so the editor is shown and activated first.
    ed.show();
    QApplication::setActiveWindow(&ed);
    QVERIFY(QTest::qWaitForWindowActive(&ed));
    QCOMPARE(QApplication::focusWidget(), edit(&ed, "Book_ISBN"));   // automatic number: ISBN first
    const QStringList order = {"Book_ISBN", "Book_Price", "Book_Name", "Book_Writer", "Book_TypeNO", "Book_TypeName",
                               "Book_TypeIndex", "Book_Public", "Book_City", "Book_Year", "Book_pubcount",
                               "Book_pagecount", "Book_size", "Book_language", "Book_PrintType", "Book_subjection",
                               "Book_accessory", "Book_s", "Book_Pos", "book_area", "book_theme", "book_age",
                               "Book_InDate", "inputindex", "Book_Memo"};
    // Starts at 1 because focus already sits on the first field.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
    }
    // The memo takes Enter as a new line; Tab leaves it for the save command.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SaveAndContinu"));
    // Leaving the ISBN field by Enter runs the recall (直接调用 is on).
    edit(&ed, "Book_ISBN")->setFocus();
    // Focus changes arrive through the event loop, so QTRY waits for them.
    QTRY_COMPARE(QApplication::focusWidget(), edit(&ed, "Book_ISBN"));
    edit(&ed, "Book_ISBN")->setText(QStringLiteral("7-1"));
    QTest::keyClick(edit(&ed, "Book_ISBN"), Qt::Key_Return);
    QCOMPARE(edit(&ed, "Book_Name")->text(), QStringLiteral("旧书"));
    // After a recall by Enter focus goes to the number field.
    QCOMPARE(QApplication::focusWidget(), edit(&ed, "Book_NO"));
    QTest::keyClick(&ed, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), edit(&ed, "isbninput"));
    // Enter starts the lookup (here towards a catalogue on this machine that is not there).
    LookupSettings nowhere;
    nowhere.catalogueBase = nowhere.coverSearchPage = QStringLiteral("http://127.0.0.1:9/F");
    ed.findChild<EditorLookup *>()->setSettings(nowhere);
    QTest::keyClick(edit(&ed, "isbninput"), Qt::Key_Return);
    // The lookup is still searching; Esc then closes the editor and nothing is saved.
    QVERIFY(ed.findChild<EditorLookup *>()->searching());
    QVERIFY(ed.isVisible());
    QTest::keyClick(&ed, Qt::Key_Escape);
    QVERIFY(!ed.isVisible());
    QCOMPARE(f.books(), 1);
}

// Going from a typed ISBN straight to 取消退出 closes without a recall question.
void TestBookEditor::cancelAsksNothing()
{
    Fixture f;
    storeCopy(f, QStringLiteral("00001"), QStringLiteral("7-1"), QStringLiteral("旧书"));
    TfrmAddOrEditBookInfor ed(nullptr);
    child<QCheckBox>(&ed, "CheckBox3")->setChecked(false);   // the recall would ask
    ed.show();
    QApplication::setActiveWindow(&ed);
    QVERIFY(QTest::qWaitForWindowActive(&ed));
    edit(&ed, "Book_ISBN")->setText(QStringLiteral("7-1"));
    // A real mouse click, so focus leaves the ISBN field as a user's would; no recall question may
    // follow.
    QTest::mouseClick(child<QPushButton>(&ed, "CancelAndClose"), Qt::LeftButton);
    QVERIFY(f.sink.log.isEmpty());
    QVERIFY(!ed.isVisible());
    // Cancel closes the dialog as rejected.
    QCOMPARE(ed.result(), int(QDialog::Rejected));
}

void TestBookEditor::openRefusals()
{
    {
        Fixture f;
        // The table is empty, so id 4711 is not found and the open is refused with a message.
        QVERIFY(!TfrmAddOrEditBookInfor::open(nullptr, 4711));
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("没有找到要修改的图书信息，它可能已被删除！")});
    }
    // No fixture here, so the test installs its own sink and default globals, which have no
    // database.
    ScriptedMessageSink sink;
    ScopedMessageSink scope(&sink);
    G() = Globals();
    QVERIFY(!TfrmAddOrEditBookInfor::open(nullptr));
    QCOMPARE(sink.texts(), QStringList{QStringLiteral("没有找到数据源！")});
}

// Writes the editor, filled, to $QUILLORY_SHOTS/book-editor.png when that folder is set.
void TestBookEditor::look()
{
    const QString dir = qEnvironmentVariable("QUILLORY_SHOTS");
    if (dir.isEmpty()) QSKIP("QUILLORY_SHOTS is not set");
    Fixture f;
    storeCopy(f, QStringLiteral("00001"), QStringLiteral("7-02-000220-X"), QStringLiteral("红楼梦"));
    TfrmAddOrEditBookInfor ed(nullptr);
    edit(&ed, "Book_ISBN")->setText(QStringLiteral("7-02-000220-X"));
    ed.Book_ISBNExit();
    f.desktop.nextFile = f.pictureFile(QStringLiteral("c.jpg"), "JPG");
    child<QPushButton>(&ed, "pic_add")->click();
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    QVERIFY(ed.grab().save(QDir(dir).filePath(QStringLiteral("book-editor.png"))));
    child<QPushButton>(&ed, "Pic_show")->click();
    QVERIFY(ed.grab().save(QDir(dir).filePath(QStringLiteral("book-editor-bigpic.png"))));
    // The newest row reopened in 修改 mode for the third picture.
    TfrmAddOrEditBookInfor changing(nullptr, f.db().scalar(QStringLiteral("select max(ID) from 图书资料")).toLongLong());
    changing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&changing));
    QVERIFY(changing.grab().save(QDir(dir).filePath(QStringLiteral("book-editor-edit.png"))));
}

QTEST_MAIN(TestBookEditor)
#include "tst_bookeditor.moc"
