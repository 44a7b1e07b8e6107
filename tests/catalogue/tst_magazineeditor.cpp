// The periodical record editor: fields, numbers, the ISSN and title recalls, the multi-issue
// settings and their save, the previous-record copy, refusals, 修改 mode and how it looks.
#include "CatalogueEditorBase.h"
#include "EditorFixture.h"
#include "MagazineRecords.h"
#include "MoneyEdit.h"
#include "PictureBox.h"
#include "SqlDate.h"
#include "TfrmAddOrEditMagazineInfor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace EditorFixture;

namespace {

// Finds a QLineEdit by object name through the fixture's child helper.
QLineEdit *edit(QWidget *w, const char *name) { return child<QLineEdit>(w, name); }

void storeIssue(Fixture &f, const QString &number, const QString &issn, const QString &title)
{
    // Stores one complete issue directly through MagazineRecords. recalls and look then read its
    // editor, its in-date, its running issue 203 and its picture back into the editor.
    MagazineRecords rules(f.db(), f.clock, f.sink);
    MagazineRecord r;
    r.number = number;
    r.issn = issn;
    r.title = title;
    r.pubType = QStringLiteral("月刊");
    r.issue = QStringLiteral("3");
    r.runningIssue = QStringLiteral("203");
    r.editor = QStringLiteral("主编甲");
    r.priceText = QStringLiteral("6");
    r.pubDate = QDate(2024, 3, 1);
    r.inDate = QDate(2024, 3, 10);
    QImage img(20, 25, QImage::Format_RGB32);
    img.fill(Qt::blue);
    r.picture = PictureBox::encodeJpeg(img);
    // qFatal stops the whole run, because the tests that follow depend on this record being
    // present.
    if (!rules.save(r)) qFatal("cannot store: %s", qPrintable(f.sink.last()));
    // Clearing the sink means each test starts with an empty message log.
    f.sink.clear();
}

} // namespace

class TestMagazineEditor : public QObject {
    Q_OBJECT
private slots:
    // Each row added here is a database engine, and Qt Test runs every test function once per row.
    // init then applies SKIP_UNLESS_ENGINE before each run.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void fieldsAndCaptions();
    void saveAndReopenInEditMode();
    void recalls();
    void issueSettings();
    void yearOfIssuesFromScreen();
    void refusals();
    void keyboard();
    void look();
};

void TestMagazineEditor::fieldsAndCaptions()
{
    Fixture f;
    // With no record id the editor opens in add mode.
    TfrmAddOrEditMagazineInfor ed(nullptr);
    QCOMPARE(ed.windowTitle(), QStringLiteral("添加期刊信息"));
    // QVERIFY2 reports the object name that is missing, so a renamed widget is easy to find.
    for (const char *name : {"Magazine_NO", "Magazine_Name", "Magazine_ISBN", "Magazine_TypeNO", "Magazine_TypeName",
                             "Magazine_PubIndex", "Magazine_IniPubIndex", "Magazine_Editor", "Magazine_Public",
                             "Magazine_City", "Magazine_pagecount", "Magazine_size", "Magazine_language",
                             "Magazine_accessory", "Book_PrintType", "isbninput"})
        QVERIFY2(ed.findChild<QLineEdit *>(QString::fromLatin1(name)), name);
    QVERIFY(ed.findChild<MoneyEdit *>(QStringLiteral("Magazine_Price")));
    for (const char *name : {"Magazine_PubType", "Magazine_s", "Magazine_Pos", "YearEdit"})
        QVERIFY2(ed.findChild<QComboBox *>(QString::fromLatin1(name)), name);
    for (const char *name : {"Magazine_PubDate", "Magazine_InDate"})
        QVERIFY2(ed.findChild<QDateEdit *>(QString::fromLatin1(name)), name);
    QVERIFY(ed.findChild<QPlainTextEdit *>(QStringLiteral("Magazine_Memo")));
    QCOMPARE(child<QCheckBox>(&ed, "CheckMany")->text(), QStringLiteral("自动生成"));
    QCOMPARE(child<QCheckBox>(&ed, "CheckBox3")->text(), QStringLiteral("存在相同ISSN时弹出提示"));
    QCOMPARE(child<QGroupBox>(&ed, "IssueGroup")->title(), QStringLiteral("期刊多刊生成设置"));
    QCOMPARE(child<QGroupBox>(&ed, "LookupGroup")->title(),
             QStringLiteral("输入标准ISSN号通过互联网检索期刊信息并自动为期刊编目[F2]"));
    QCOMPARE(child<QPushButton>(&ed, "FindButton")->text(), QStringLiteral("开始从互联网检索图书信息  "));
    // The two required fields are the ones marked with the sky-blue style.
    QVERIFY(edit(&ed, "Magazine_NO")->styleSheet().contains(QStringLiteral("#87ceeb")));
    QVERIFY(edit(&ed, "Magazine_Name")->styleSheet().contains(QStringLiteral("#87ceeb")));
    // The year list: this year and the ten before it, newest first.
    auto *year = child<QComboBox>(&ed, "YearEdit");
    // The years follow the fixture clock, whose date the in-date default shows as 2024-06-15: 2024
    // first and 2014 at index 10.
    QCOMPARE(year->count(), 11);
    QCOMPARE(year->itemText(0), QStringLiteral("2024"));
    QCOMPARE(year->itemText(10), QStringLiteral("2014"));
    // On an empty table the first automatic number is 00001.
    QCOMPARE(edit(&ed, "Magazine_NO")->text(), QStringLiteral("00001"));
    QCOMPARE(child<QDateEdit>(&ed, "Magazine_InDate")->date(), QDate(2024, 6, 15));
}

void TestMagazineEditor::saveAndReopenInEditMode()
{
    Fixture f;
    {
        TfrmAddOrEditMagazineInfor ed(nullptr);
        edit(&ed, "Magazine_Name")->setText(QStringLiteral("科学'美国人\""));
        edit(&ed, "Magazine_ISBN")->setText(QStringLiteral("1002-1234"));
        child<QComboBox>(&ed, "Magazine_PubType")->setEditText(QStringLiteral("月刊"));
        edit(&ed, "Magazine_PubIndex")->setText(QStringLiteral("2024年第6期"));
        child<MoneyEdit>(&ed, "Magazine_Price")->setText(QStringLiteral("15"));
        child<QDateEdit>(&ed, "Magazine_PubDate")->setDate(QDate(2024, 6, 1));
        // Clicking SaveAndClose saves and accepts the dialog. An empty sink confirms that nothing
        // was refused or warned about.
        child<QPushButton>(&ed, "SaveAndClose")->click();
        QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
        QCOMPARE(ed.result(), int(QDialog::Accepted));
    }
    // Only one row exists, so the scalar query gives its ID for reopening it.
    const qint64 id = f.db().scalar(QStringLiteral("select ID from 期刊资料")).toLongLong();
    QSqlQuery q = f.db().run(QStringLiteral("select 期刊名称,标准ISBN,ISSN,刊期类别,刊次,定价,出版日期,状态,借出次数 from 期刊资料"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("科学'美国人\""));
    QCOMPARE(q.value(1).toString(), QStringLiteral("1002-1234"));
    // The ISSN is kept as typed in 标准ISBN and without the hyphen in ISSN.
    QCOMPARE(q.value(2).toString(), QStringLiteral("10021234"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("月刊"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("2024年第6期"));
    QCOMPARE(Money::fromDb(q.value(5)), Money::fromYuan(15));
    QCOMPARE(SqlDate::toDate(q.value(6)), QDate(2024, 6, 1));
    // The status and a loan count of 0 are set by the save, not typed.
    QCOMPARE(q.value(7).toString(), QStringLiteral("在馆"));
    QCOMPARE(q.value(8).toInt(), 0);

    // Passing an id opens edit mode. The multi-issue settings and the save-and-continue button are
    // hidden, and the record is loaded into the fields.
    TfrmAddOrEditMagazineInfor ed(nullptr, id);
    QCOMPARE(ed.windowTitle(), QStringLiteral("修改当前选中的期刊信息"));
    QVERIFY(child<QGroupBox>(&ed, "IssueGroup")->isHidden());
    QVERIFY(child<QPushButton>(&ed, "SaveAndContinu")->isHidden());
    QCOMPARE(child<QPushButton>(&ed, "SaveAndClose")->text(), QStringLiteral("保存退出"));
    QCOMPARE(edit(&ed, "Magazine_Name")->text(), QStringLiteral("科学'美国人\""));
    edit(&ed, "Magazine_PubIndex")->setText(QStringLiteral("2024年第7期"));
    child<QDateEdit>(&ed, "Magazine_PubDate")->setDate(QDate(2024, 7, 1));
    child<QPushButton>(&ed, "SaveAndClose")->click();
    QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
    // The save updated the loaded row instead of adding a second one.
    QCOMPARE(f.magazines(), 1);
    QCOMPARE(f.db().scalar(QStringLiteral("select 刊次 from 期刊资料")).toString(), QStringLiteral("2024年第7期"));
}

void TestMagazineEditor::recalls()
{
    Fixture f;
    storeIssue(f, QStringLiteral("00009"), QStringLiteral("1671-2005"), QStringLiteral("读书"));
    TfrmAddOrEditMagazineInfor ed(nullptr);
    // The scripted answer true accepts the recall question, so the stored record's fields are
    // copied in, its picture included.
    f.sink.answers = {true};
    edit(&ed, "Magazine_ISBN")->setText(QStringLiteral("1671-2005"));
    // The handler for leaving the ISSN field is called directly, with no focus change needed.
    ed.Magazine_ISBNExit();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("从库中检索到拥有相同ISBN号的期刊资料，是否调用其相关信息？")});
    QCOMPARE(edit(&ed, "Magazine_Name")->text(), QStringLiteral("读书"));
    QCOMPARE(edit(&ed, "Magazine_Editor")->text(), QStringLiteral("主编甲"));
    QCOMPARE(child<QDateEdit>(&ed, "Magazine_InDate")->date(), QDate(2024, 3, 10));
    QVERIFY(child<PictureBox>(&ed, "Pic")->hasPicture());
    // The same ISSN again does nothing; the recalled title asks nothing.
    f.sink.clear();
    // Leaving the field again with the same ISSN asks nothing.
    ed.Magazine_ISBNExit();
    ed.Magazine_NameExit();
    QVERIFY(f.sink.log.isEmpty());
    // Save-and-continue stores the recalled record and empties the form, picture included, ready
    // for the next one.
    child<QPushButton>(&ed, "SaveAndContinu")->click();
    QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
    // 复制上本图书信息 copies the saved record, without its picture.
    QVERIFY(!child<PictureBox>(&ed, "Pic")->hasPicture());
    // The copied record's running issue 203 lands in Magazine_IniPubIndex.
    child<QPushButton>(&ed, "CopyPrior")->click();
    QCOMPARE(edit(&ed, "Magazine_Name")->text(), QStringLiteral("读书"));
    QCOMPARE(edit(&ed, "Magazine_IniPubIndex")->text(), QStringLiteral("203"));
    QVERIFY(!child<PictureBox>(&ed, "Pic")->hasPicture());
    // After the stored 00009 and the record just saved, the number field offers 00011.
    QCOMPARE(edit(&ed, "Magazine_NO")->text(), QStringLiteral("00011"));

    // Title recall, and 存在相同ISSN时弹出提示 off turns the ISSN recall off.
    TfrmAddOrEditMagazineInfor other(nullptr);
    // Answering false still asks the title question but copies nothing, so the ISSN stays empty.
    f.sink.answers = {false};
    edit(&other, "Magazine_Name")->setText(QStringLiteral("读书"));
    other.Magazine_NameExit();
    QCOMPARE(f.sink.last(), QStringLiteral("从库中检索到拥有相同名称的期刊资料，是否调用其相关信息？"));
    QCOMPARE(edit(&other, "Magazine_ISBN")->text(), QString());
    f.sink.clear();
    // With CheckBox3 off, a matching ISSN no longer brings up the question.
    child<QCheckBox>(&other, "CheckBox3")->setChecked(false);
    edit(&other, "Magazine_ISBN")->setText(QStringLiteral("1671-2005"));
    other.Magazine_ISBNExit();
    QVERIFY(f.sink.log.isEmpty());
}

void TestMagazineEditor::issueSettings()
{
    Fixture f;
    TfrmAddOrEditMagazineInfor ed(nullptr);
    auto *many = child<QCheckBox>(&ed, "CheckMany");
    auto *year = child<QComboBox>(&ed, "YearEdit");
    auto *b = child<QSpinBox>(&ed, "BNum");
    auto *e = child<QSpinBox>(&ed, "ENum");
    auto *run = child<QSpinBox>(&ed, "overall_index");
    // The issue spin boxes stay disabled until CheckMany is ticked.
    QVERIFY(!b->isEnabled());
    many->setChecked(true);
    QVERIFY(b->isEnabled() && e->isEnabled() && run->isEnabled() && year->isEnabled());
    // The spin boxes clamp to their ranges: at least 1 for the last issue, at most 99 for the
    // first, and 0 to 99999 for the running number. These are the limits that MagazineRecords
    // enforces for a plan.
    e->setValue(0);
    QCOMPARE(e->value(), 1);
    b->setValue(100);
    QCOMPARE(b->value(), 99);
    run->setValue(100000);
    QCOMPARE(run->value(), 99999);
    run->setValue(-1);
    QCOMPARE(run->value(), 0);
    year->setCurrentIndex(3);
    // Unticking resets the year to the first entry (this year), the issues to 1 and 2, and the
    // running number to 1, and plan() then reports no run of issues.
    many->setChecked(false);
    QCOMPARE(year->currentText(), QStringLiteral("2024"));
    QCOMPARE(b->value(), 1);
    QCOMPARE(e->value(), 2);
    QCOMPARE(run->value(), 1);
    QVERIFY(!b->isEnabled());
    QVERIFY(!ed.plan().many);
}

void TestMagazineEditor::yearOfIssuesFromScreen()
{
    Fixture f;
    TfrmAddOrEditMagazineInfor ed(nullptr);
    // Both required fields are filled so that only the plan can cause a refusal.
    edit(&ed, "Magazine_NO")->setText(QStringLiteral("Q0100"));
    edit(&ed, "Magazine_Name")->setText(QStringLiteral("半月谈"));
    child<QCheckBox>(&ed, "CheckMany")->setChecked(true);
    child<QSpinBox>(&ed, "BNum")->setValue(1);
    child<QSpinBox>(&ed, "ENum")->setValue(12);
    child<QSpinBox>(&ed, "overall_index")->setValue(100);
    // A last issue below the first is refused first.
    child<QSpinBox>(&ed, "BNum")->setValue(13);
    // The order check on the plan comes before anything is stored, so no row exists afterwards.
    child<QPushButton>(&ed, "SaveAndContinu")->click();
    QVERIFY(f.sink.last().startsWith(QStringLiteral("结束的期数（第12期）不能小于起始的期数（第13期）")));
    QCOMPARE(f.magazines(), 0);
    f.sink.clear();
    child<QSpinBox>(&ed, "BNum")->setValue(1);
    // Twelve issues from Q0100 with running number 100: the numbers count up to Q0111, and the
    // last issue gets running number 100 + 11 = 111 and the text 2024年第12期 from the chosen year.
    child<QPushButton>(&ed, "SaveAndContinu")->click();
    QVERIFY2(f.sink.log.isEmpty(), qPrintable(f.sink.last()));
    QCOMPARE(f.magazines(), 12);
    QCOMPARE(ed.lastSavedNumbers().last(), QStringLiteral("Q0111"));
    QCOMPARE(f.count(QStringLiteral("select count(*) from 期刊资料 where 期刊编号='Q0111' and 总刊次='111' and 刊次='2024年第12期'")), 1);
    // The label sums up the run by count and first and last number, and CheckMany is cleared once
    // the run is saved.
    QCOMPARE(child<QLabel>(&ed, "SaveInfor")->text(), QStringLiteral("已保存12期：Q0100～Q0111"));
    QVERIFY(!child<QCheckBox>(&ed, "CheckMany")->isChecked());
}

void TestMagazineEditor::refusals()
{
    Fixture f;
    TfrmAddOrEditMagazineInfor ed(nullptr);
    edit(&ed, "Magazine_NO")->clear();
    edit(&ed, "Magazine_Name")->setText(QStringLiteral("无编号"));
    child<QPushButton>(&ed, "SaveAndClose")->click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("期刊编号不能为空值！")});
    // A refused save leaves the dialog open, so result() stays 0.
    QCOMPARE(ed.result(), 0);
    f.sink.clear();
    ed.Magazine_NOExit();   // automatic numbers: the number comes back
    QCOMPARE(edit(&ed, "Magazine_NO")->text(), QStringLiteral("00001"));
    // Deleting when there is no picture gives a message rather than doing nothing silently.
    child<QPushButton>(&ed, "pic_del")->click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("当前图片已经为已经为空！")});
    f.sink.clear();
    child<QPushButton>(&ed, "FindButton")->click();   // nothing to search for
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("warn"));
    QCOMPARE(f.sink.last(), QStringLiteral("请输入期刊的标准ISSN号！"));
    QCOMPARE(f.magazines(), 0);
    // open() returns false for an id that does not exist and tells the operator the record may
    // have been deleted.
    QVERIFY(!TfrmAddOrEditMagazineInfor::open(nullptr, 99));
    QCOMPARE(f.sink.last(), QStringLiteral("没有找到要修改的期刊信息，它可能已被删除！"));
}

void TestMagazineEditor::keyboard()
{
    Fixture f;
    TfrmAddOrEditMagazineInfor ed(nullptr);
    // The window must be shown and active for focusWidget() to be set and for key clicks to reach
    // it.
    ed.show();
    QApplication::setActiveWindow(&ed);
    QVERIFY(QTest::qWaitForWindowActive(&ed));
    // With automatic numbers the focus starts in 期刊名称.
    QCOMPARE(QApplication::focusWidget(), edit(&ed, "Magazine_Name"));
    const QStringList order = {"Magazine_Name", "Magazine_ISBN", "Magazine_PubType", "Magazine_Price",
                               "Magazine_PubIndex", "Magazine_IniPubIndex", "Magazine_PubDate", "Magazine_TypeNO",
                               "Magazine_TypeName", "Magazine_Editor", "Magazine_Public", "Magazine_City",
                               "Magazine_s", "Magazine_Pos", "Magazine_pagecount", "Magazine_size",
                               "Magazine_language", "Magazine_accessory", "Book_PrintType", "Magazine_InDate",
                               "Magazine_Memo"};
    // order[0] already has the focus, so each Return is expected to move it to the next name in
    // the list, through to Magazine_Memo.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
    }
}

void TestMagazineEditor::look()
{
    const QString dir = qEnvironmentVariable("QUILLORY_SHOTS");
    // Without a folder for screenshots the test is skipped.
    if (dir.isEmpty()) QSKIP("QUILLORY_SHOTS is not set");
    Fixture f;
    storeIssue(f, QStringLiteral("00001"), QStringLiteral("1671-2005"), QStringLiteral("读书"));
    TfrmAddOrEditMagazineInfor ed(nullptr);
    // Recalling a stored issue and ticking CheckMany makes the screenshot show filled fields and
    // the enabled issue settings.
    edit(&ed, "Magazine_ISBN")->setText(QStringLiteral("1671-2005"));
    ed.Magazine_ISBNExit();
    child<QCheckBox>(&ed, "CheckMany")->setChecked(true);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    QVERIFY(ed.grab().save(QDir(dir).filePath(QStringLiteral("magazine-editor.png"))));
}

QTEST_MAIN(TestMagazineEditor)
#include "tst_magazineeditor.moc"
