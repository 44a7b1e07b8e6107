/*
 * Tests the reader editor dialog in add and edit mode by setting its widgets directly and calling
 * its click and exit handlers. Results are checked through ReaderRecords, direct SQL on the reader
 * table, and the messages logged by a scripted sink. Fixture gives each test a fresh database for
 * the current engine and puts it on G(), together with reader types, one department, a fixed clock
 * and a scripted desktop whose nextFile answers the file chooser. Each slot builds its Fixture
 * before the dialog, because the dialog reads G() and the installed sink, desktop and clock when
 * it opens. The destructor uninstalls the desktop and clock and resets G(), so each slot starts
 * from nothing.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "ScreenDriver.h"
#include "ReaderRecords.h"
#include "SqlDate.h"
#include "TfrmAddOrEditReaderInfor.h"
#include "TfrmTakePhotoFromVideo.h"
#include "VideoCapture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

using ScreenDriver::child;
using ScreenDriver::typeText;

// A current database on G(), reader types and departments, a fixed day, and scripted sink and desktop.
struct Fixture {
    // Declared first so the database exists before the constructor body inserts into it. Members
    // are built in declaration order, which also puts sink before scoped, which points at it.
    CurrentDb current;
    ScriptedMessageSink sink;
    // Makes sink the current message sink for the fixture's lifetime.
    ScopedMessageSink scoped{&sink};
    ScriptedDesktop desktop;
    // Every "today" the dialog uses is 2024-06-15, which the issue-date and end-date checks depend
    // on.
    FixedClock clock{QDateTime(QDate(2024, 6, 15), QTime(9, 0))};

    // autoNumbers sets AutoCreateReaderNum. With R_Length 4 on an empty table, the first number
    // offered is "0001".
    explicit Fixture(bool autoNumbers = true) : current(currentEngine())
    {
        // Cleared first so no setting from an earlier slot leaks into this one.
        G() = Globals();
        G().db = &db();
        G().AppDir = current.folder() + QLatin1Char('/');
        G().SysParam.AutoCreateReaderNum = autoNumbers;
        G().SysParam.R_Length = 4;
        Desktop::setCurrent(&desktop);
        Clock::setCurrent(&clock);
        // The engine's literal for false is spliced into the SQL text rather than bound, because
        // each engine spells it differently.
        const QString F = db().dialect().falseValue();
        // 学生 has a deposit of 20, the limit flag 有 and a 12-month term. The 教师 row below has no
        // deposit, 无, and a term of 0.
        db().exec(QStringLiteral("insert into 读者类型 (类型名称,办证押金,期限限制,有效期限,包租) values (?,?,?,?,%1)").arg(F),
                  {QStringLiteral("学生"), QStringLiteral("20"), QStringLiteral("有"), 12});
        db().exec(QStringLiteral("insert into 读者类型 (类型名称,办证押金,期限限制,有效期限,包租) values (?,?,?,?,%1)").arg(F),
                  {QStringLiteral("教师"), QStringLiteral("0"), QStringLiteral("无"), 0});
        db().exec(QStringLiteral("insert into 单位部门 (名称) values (?)"), {QStringLiteral("计算机系")});
    }
    ~Fixture()
    {
        // Restores the globals in reverse of the constructor, after which G() is reset.
        Clock::setCurrent(nullptr);
        Desktop::setCurrent(nullptr);
        G() = Globals();
    }
    Database &db() { return current.db(); }
    int readers() { return db().scalar(QStringLiteral("select count(*) from 读者资料")).toInt(); }
    // A file that cannot be written stops the run, since the photo tests would otherwise check a
    // missing file.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(current.folder()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The default 300 x 400 size is unlike the stored 100 x 125, so a loaded photo must be scaled.
    QString pictureFile(const QString &name, const char *format, QSize size = QSize(300, 400))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(40, 90, 160));
        // One yellow pixel per row at x = (y * 3) mod width keeps the picture from being one flat
        // colour.
        for (int y = 0; y < size.height(); ++y) img.setPixel((y * 3) % size.width(), y, qRgb(255, 220, 0));
        const QString path = QDir(current.folder()).filePath(name);
        if (!img.save(path, format))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

} // namespace

// The reader editor: its fields, the add flow, photos and card reading.
class TestReaderEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void fieldsAndCaptions();
    void addFlow();
    void termsFollowIssueDate();
    void editFlow();
    void photoFromFile_data();
    void photoFromFile();
    void photoCommands();
    void departmentEditEntry();
    void openRefusals();
    void look();
};

void TestReaderEditor::fieldsAndCaptions()
{
    Fixture fx;
    // No reader number means add mode.
    TfrmAddOrEditReaderInfor add(nullptr);
    QCOMPARE(add.windowTitle(), QStringLiteral("添加读者信息"));
    QVERIFY(add.isAddMode());
    for (const char *name : {"R_NO", "R_Name", "R_foregift", "R_LimitFlag", "R_Tel", "R_Email", "R_adr"})
        QVERIFY2(add.findChild<QLineEdit *>(QString::fromLatin1(name)), name);
    for (const char *name : {"R_sex", "R_Type", "R_Part"})
        QVERIFY2(add.findChild<QComboBox *>(QString::fromLatin1(name)), name);
    for (const char *name : {"R_BirthDay", "R_CreateDay", "R_EndDay"})
        QVERIFY2(add.findChild<QDateEdit *>(QString::fromLatin1(name)), name);
    QVERIFY(add.findChild<QPlainTextEdit *>(QStringLiteral("R_Memo")));
    QVERIFY(add.findChild<PictureBox *>(QStringLiteral("Pic")));
    const QStringList captions = {"选择照片", "清除照片", "视频拍照", "写卡(&R)", "保存继续(&A)", "保存退出(&S)",
                                  "取消退出(&Q)", "读卡(&R)"};
    const char *buttons[] = {"pic_add", "pic_del", "takephoto", "WriteCard", "SaveAndContinu", "SaveAndClose",
                             "CancelAndClose", "RzBitBtn1"};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(child<QPushButton>(&add, buttons[i])->text(), captions[i]);
    // The card-read button exists but is hidden. photoCommands calls its handler directly.
    QVERIFY(child<QPushButton>(&add, "RzBitBtn1")->isHidden());
    QVERIFY(!child<QPushButton>(&add, "SaveAndContinu")->isHidden());
    QCOMPARE(add.findChild<QGroupBox *>()->title(), QStringLiteral("读者基本信息(注：蓝色编辑框为必填项目)"));

    // The drop-downs and the values of a new reader.
    auto *type = child<QComboBox>(&add, "R_Type");
    // The two reader types inserted by Fixture, in the order 学生 then 教师.
    QCOMPARE(type->count(), 2);
    QCOMPARE(type->itemText(0), QStringLiteral("学生"));
    auto *part = child<QComboBox>(&add, "R_Part");
    QCOMPARE(part->count(), 2);
    // Item 1 is the "编辑" entry that opens the value-list editor, as departmentEditEntry shows. No
    // department is selected yet.
    QCOMPARE(part->itemText(1), QStringLiteral("编辑"));
    QCOMPARE(part->currentText(), QString());
    QCOMPARE(child<QLineEdit>(&add, "R_NO")->text(), QStringLiteral("0001"));
    // The issue date comes from the fixed clock.
    QCOMPARE(child<QDateEdit>(&add, "R_CreateDay")->date(), QDate(2024, 6, 15));
    QVERIFY(fx.sink.log.isEmpty());

    // Edit mode: another caption, one save button.
    ReaderRecord r;
    r.number = QStringLiteral("0100");
    r.name = QStringLiteral("王五");
    r.sex = QStringLiteral("女");
    r.type = QStringLiteral("教师");
    r.department = QStringLiteral("计算机系");
    r.tel = QStringLiteral("139");
    // An empty old number makes save() insert a new reader rather than update one.
    QVERIFY(ReaderRecords(fx.db(), fx.clock, fx.sink).save(r, {}));
    TfrmAddOrEditReaderInfor edit(nullptr, QStringLiteral("0100"));
    QCOMPARE(edit.windowTitle(), QStringLiteral("修改当前选中的读者信息"));
    QVERIFY(!edit.isAddMode());
    QVERIFY(child<QPushButton>(&edit, "SaveAndContinu")->isHidden());
    // The edit-mode caption has no "(&S)" accelerator.
    QCOMPARE(child<QPushButton>(&edit, "SaveAndClose")->text(), QStringLiteral("保存退出"));
    QCOMPARE(child<QLineEdit>(&edit, "R_Name")->text(), QStringLiteral("王五"));
    QCOMPARE(child<QComboBox>(&edit, "R_sex")->currentText(), QStringLiteral("女"));
    QCOMPARE(child<QComboBox>(&edit, "R_Type")->currentText(), QStringLiteral("教师"));
    QCOMPARE(child<QComboBox>(&edit, "R_Part")->currentText(), QStringLiteral("计算机系"));
    QCOMPARE(child<QLineEdit>(&edit, "R_Tel")->text(), QStringLiteral("139"));
}

void TestReaderEditor::addFlow()
{
    Fixture fx;
    TfrmAddOrEditReaderInfor ed(nullptr);
    auto *number = child<QLineEdit>(&ed, "R_NO");
    auto *name = child<QLineEdit>(&ed, "R_Name");
    auto *type = child<QComboBox>(&ed, "R_Type");

    // An emptied number comes back on leaving the field.
    number->clear();
    // The exit handlers are called directly instead of by moving focus.
    ed.R_NOExit();
    QCOMPARE(number->text(), QStringLiteral("0001"));

    typeText(name, QStringLiteral("赵六"));
    typeText(type->lineEdit(), QStringLiteral("学生"));
    // Leaving the type fills the deposit with two decimals, the limit flag, and the end date.
    ed.R_TypeExit();
    QCOMPARE(child<QLineEdit>(&ed, "R_foregift")->text(), QStringLiteral("20.00"));
    QCOMPARE(child<QLineEdit>(&ed, "R_LimitFlag")->text(), QStringLiteral("有"));
    // The term is 12 months from 2024-06-15, and the expected end adds one more day, giving
    // 2025-06-16.
    QCOMPARE(child<QDateEdit>(&ed, "R_EndDay")->date(), QDate(2025, 6, 16));

    // An empty log shows the save raised no message of any kind, not even a confirmation.
    ed.SaveAndContinuClick();
    QVERIFY2(fx.sink.log.isEmpty(), qPrintable(fx.sink.last()));
    QVERIFY(ed.savedAny());
    QCOMPARE(ed.lastSavedNumber(), QStringLiteral("0001"));
    QSqlQuery q = fx.db().run(QStringLiteral("select 姓名,类型,状态,押金,截止日期,有效期限制 from 读者资料 where 编号='0001'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("赵六"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("学生"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("正常"));
    // Money::fromDb reads the deposit however the engine stored it.
    QCOMPARE(Money::fromDb(q.value(3)), Money::fromYuan(20));
    QCOMPARE(SqlDate::toDate(q.value(4)), QDate(2025, 6, 16));
    QCOMPARE(q.value(5).toString(), QStringLiteral("有"));

    // The screen is ready for the next reader.
    QCOMPARE(number->text(), QStringLiteral("0002"));
    QCOMPARE(name->text(), QString());
    QCOMPARE(type->currentText(), QString());
    QCOMPARE(child<QDateEdit>(&ed, "R_CreateDay")->date(), QDate(2024, 6, 15));

    // A refused save stores nothing and keeps the screen open.
    typeText(type->lineEdit(), QStringLiteral("学生"));
    ed.SaveAndCloseClick();
    QCOMPARE(fx.sink.texts(), QStringList{QStringLiteral("读者姓名不能为空值!")});
    // Rejected shows the refusal left the dialog open rather than accepting it.
    QCOMPARE(ed.result(), int(QDialog::Rejected));
    typeText(name, QStringLiteral("钱七"));
    // 0001 is already stored, so the save is refused as a duplicate and the count stays at 1.
    number->setText(QStringLiteral("0001"));
    ed.SaveAndCloseClick();
    QCOMPARE(fx.sink.last(), ReaderRecords::duplicateNumberText(QStringLiteral("0001")));
    QCOMPARE(fx.readers(), 1);

    number->setText(QStringLiteral("0002"));
    // A real click, so the button's connection to the save handler is covered too.
    QTest::mouseClick(child<QPushButton>(&ed, "SaveAndClose"), Qt::LeftButton);
    QCOMPARE(ed.result(), int(QDialog::Accepted));
    QCOMPARE(fx.readers(), 2);
}

void TestReaderEditor::termsFollowIssueDate()
{
    // Numbering off, so the number field starts empty.
    Fixture fx(false);
    TfrmAddOrEditReaderInfor ed(nullptr);
    QCOMPARE(child<QLineEdit>(&ed, "R_NO")->text(), QString());   // numbering off
    auto *create = child<QDateEdit>(&ed, "R_CreateDay");
    auto *end = child<QDateEdit>(&ed, "R_EndDay");
    typeText(child<QComboBox>(&ed, "R_Type")->lineEdit(), QStringLiteral("学生"));

    // Leaving the issue date at today recomputes nothing; another date does.
    ed.R_CreateDayExit();
    // Unchanged, the end date still shows the field's minimum date.
    QCOMPARE(end->date(), end->minimumDate());
    create->setDate(QDate(2008, 2, 29));
    ed.R_CreateDayExit();
    // Consistent with 12 months from 2008-02-29 landing on 2009-02-28, and one day added.
    QCOMPARE(end->date(), QDate(2009, 3, 1));
    QCOMPARE(child<QLineEdit>(&ed, "R_LimitFlag")->text(), QStringLiteral("有"));
}

void TestReaderEditor::editFlow()
{
    Fixture fx;
    ReaderRecords rr(fx.db(), fx.clock, fx.sink);
    ReaderRecord r;
    r.number = QStringLiteral("0100");
    r.name = QStringLiteral("王五");
    r.type = QStringLiteral("教师");
    r.limitFlag = QStringLiteral("无");
    QImage face(100, 125, QImage::Format_RGB32);
    face.fill(Qt::darkGreen);
    r.photo = PictureBox::encodeJpeg(face);
    QVERIFY(rr.save(r, {}));

    r.limitFlag = QStringLiteral("有");
    r.createDay = QDate(2020, 3, 1);
    r.endDay = QDate(2024, 12, 31);   // a package end set by the recharge desk
    // Passing the old number "0100" makes this second save update the reader stored by the first.
    QVERIFY(rr.save(r, QStringLiteral("0100")));

    TfrmAddOrEditReaderInfor ed(nullptr, QStringLiteral("0100"));
    // The stored photo is loaded byte for byte.
    QCOMPARE(ed.photoBytes(), r.photo);
    // Passing through the type and the issue date without changing them keeps the terms.
    ed.R_TypeExit();
    ed.R_CreateDayExit();
    QCOMPARE(child<QDateEdit>(&ed, "R_EndDay")->date(), QDate(2024, 12, 31));
    QCOMPARE(child<QLineEdit>(&ed, "R_LimitFlag")->text(), QStringLiteral("有"));
    auto *tel = child<QLineEdit>(&ed, "R_Tel");
    tel->setText(QStringLiteral("010-88886666"));
    // Changing the number in edit mode renames the reader. The id stays the same and the count
    // stays at 1.
    child<QLineEdit>(&ed, "R_NO")->setText(QStringLiteral("0200"));
    ed.SaveAndCloseClick();
    QVERIFY2(fx.sink.log.isEmpty(), qPrintable(fx.sink.last()));
    QCOMPARE(ed.result(), int(QDialog::Accepted));
    const auto back = rr.load(QStringLiteral("0200"));
    QVERIFY(back);
    QCOMPARE(back->id, r.id);
    QCOMPARE(back->tel, QStringLiteral("010-88886666"));
    QCOMPARE(back->photo, r.photo);
    QCOMPARE(back->endDay, QDate(2024, 12, 31));
    QCOMPARE(fx.readers(), 1);
}

// The extension decides whether a file is taken, and its case does not matter ("photo.JPG"). A
// real PNG is ignored without a message, while junk named .jpg gives an error.
void TestReaderEditor::photoFromFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("kind");       // "jpg", "bmp", "junk", "png"
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");
    QTest::newRow("jpeg file") << "photo.JPG" << "jpg" << "" << true;
    QTest::newRow("bitmap file") << "photo.bmp" << "bmp" << "" << true;
    QTest::newRow("not a picture") << "notes.jpg" << "junk" << "图片格式无法识别！" << false;
    QTest::newRow("other extension ignored") << "photo.png" << "png" << "" << false;
}

void TestReaderEditor::photoFromFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    Fixture fx;
    ReaderRecords rr(fx.db(), fx.clock, fx.sink);
    QImage old(100, 125, QImage::Format_RGB32);
    old.fill(Qt::darkRed);
    ReaderRecord r;
    r.number = QStringLiteral("0100");
    r.name = QStringLiteral("王五");
    r.type = QStringLiteral("教师");
    r.photo = PictureBox::encodeJpeg(old);
    QVERIFY(rr.save(r, {}));

    // nextFile is the path the scripted desktop gives as the chosen file.
    if (kind == QLatin1String("junk"))
        fx.desktop.nextFile = fx.file(fileName, "this is a letter, not a photo");
    else
        fx.desktop.nextFile = fx.pictureFile(fileName, kind == QLatin1String("jpg") ? "JPG" : kind.toUpper().toLatin1().constData());

    TfrmAddOrEditReaderInfor ed(nullptr, QStringLiteral("0100"));
    ed.pic_addClick();
    // For rows with no message this compares against an empty string, so last() must be empty when
    // nothing was logged.
    QCOMPARE(fx.sink.last(), message);
    if (!message.isEmpty())
        QCOMPARE(fx.sink.log.last().kind, QStringLiteral("error"));
    QCOMPARE(ed.photoBytes() != r.photo, changed);
    if (changed) {
        // Stretched to 100 x 125 and kept as JPEG.
        QVERIFY(ed.photoBytes().startsWith("\xFF\xD8"));
        QCOMPARE(QImage::fromData(ed.photoBytes()).size(), QSize(100, 125));
    }
    // Nothing stored changed until the save; the save stores what is shown, byte for byte.
    QCOMPARE(rr.load(QStringLiteral("0100"))->photo, r.photo);
    // Only the save writes the photo. It stores photoBytes exactly, whether or not the file
    // changed it.
    ed.SaveAndCloseClick();
    QCOMPARE(rr.load(QStringLiteral("0100"))->photo, ed.photoBytes());
}

void TestReaderEditor::photoCommands()
{
    Fixture fx;
    TfrmAddOrEditReaderInfor ed(nullptr);
    // Clearing an empty photo warns instead of doing nothing silently.
    ed.pic_delClick();
    QCOMPARE(fx.sink.last(), QStringLiteral("当前照片已经为已经为空！"));
    QCOMPARE(fx.sink.log.last().kind, QStringLiteral("warn"));

    fx.desktop.nextFile = fx.pictureFile(QStringLiteral("p.jpg"), "JPG");
    ed.pic_addClick();
    QVERIFY(!ed.photoBytes().isEmpty());
    ed.pic_delClick();
    QVERIFY(ed.photoBytes().isEmpty());

    // The hidden card-read command: no device, so it fails.
    ed.RzBitBtn1Click();
    QCOMPARE(fx.sink.last(), QStringLiteral("读卡失败！"));
    QCOMPARE(fx.sink.log.last().kind, QStringLiteral("error"));
    // The failed read leaves the automatic number as it was.
    QCOMPARE(child<QLineEdit>(&ed, "R_NO")->text(), QStringLiteral("0001"));

    // The camera: without one the capture layer says so and the photo stays as it was.
    if (VideoCapture::hasCamera())
        QSKIP("a camera is attached");
    ed.pic_addClick();
    const QByteArray before = ed.photoBytes();
    // Cleared so that the camera's message is the only one checked.
    fx.sink.clear();
    ed.takephotoClick();
    QCOMPARE(fx.sink.texts(), QStringList{QStringLiteral("没有检测到可用的摄像头，请连接摄像头后重试！")});
    QCOMPARE(ed.photoBytes(), before);
}

void TestReaderEditor::departmentEditEntry()
{
    Fixture fx;
    TfrmAddOrEditReaderInfor ed(nullptr);
    auto *part = child<QComboBox>(&ed, "R_Part");
    QString caption;
    // The value-list editor opens; leaving it without saving keeps the list.
    ScreenDriver::closeNextModal(&caption);
    part->setCurrentIndex(1);
    ed.R_PartChange(1);
    QVERIFY(!caption.isEmpty());
    // After the editor closes, the selection goes back to empty and the list keeps its two items.
    QCOMPARE(part->currentText(), QString());
    QCOMPARE(part->count(), 2);
    QCOMPARE(part->itemText(1), QStringLiteral("编辑"));
}

void TestReaderEditor::openRefusals()
{
    {
        // The inner block destroys this fixture, which resets G(), before the second case runs.
        Fixture fx;
        QVERIFY(!TfrmAddOrEditReaderInfor::open(nullptr, QStringLiteral("9999")));
        QCOMPARE(fx.sink.texts(), QStringList{QStringLiteral("没有找到读者编号为[9999]的读者信息！")});
    }
    ScriptedMessageSink sink;
    ScopedMessageSink scope(&sink);
    // With G() reset there is no database, so open() refuses with "没有找到数据源！".
    G() = Globals();
    QVERIFY(!TfrmAddOrEditReaderInfor::open(nullptr));
    QCOMPARE(sink.texts(), QStringList{QStringLiteral("没有找到数据源！")});
}

// Writes the editor with a photo to $QUILLORY_SHOTS/reader-editor.png when that folder is set.
void TestReaderEditor::look()
{
    const QString dir = qEnvironmentVariable("QUILLORY_SHOTS");
    if (dir.isEmpty())
        QSKIP("QUILLORY_SHOTS is not set");
    Fixture fx;
    TfrmAddOrEditReaderInfor ed(nullptr);
    typeText(child<QLineEdit>(&ed, "R_Name"), QStringLiteral("欧阳明月"));
    typeText(child<QComboBox>(&ed, "R_Type")->lineEdit(), QStringLiteral("学生"));
    ed.R_TypeExit();
    child<QComboBox>(&ed, "R_Part")->setEditText(QStringLiteral("计算机系"));
    child<QLineEdit>(&ed, "R_Tel")->setText(QStringLiteral("010-88886666"));
    child<QLineEdit>(&ed, "R_Email")->setText(QStringLiteral("reader@example.org"));
    child<QLineEdit>(&ed, "R_adr")->setText(QStringLiteral("北京市海淀区学院路38号"));
    child<QPlainTextEdit>(&ed, "R_Memo")->setPlainText(QStringLiteral("新生入学办证"));
    child<QDateEdit>(&ed, "R_BirthDay")->setDate(QDate(2005, 9, 1));
    // A 200 x 250 picture, scaled by pic_addClick like any other photo.
    fx.desktop.nextFile = fx.pictureFile(QStringLiteral("face.jpg"), "JPG", QSize(200, 250));
    ed.pic_addClick();
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    QVERIFY(ed.grab().save(QDir(dir).filePath(QStringLiteral("reader-editor.png"))));
    // The camera dialog is only shown and grabbed here, with no capture checked.
    TfrmTakePhotoFromVideo camera(&ed);
    camera.show();
    QVERIFY(QTest::qWaitForWindowExposed(&camera));
    QVERIFY(camera.grab().save(QDir(dir).filePath(QStringLiteral("take-photo.png"))));
}

QTEST_MAIN(TestReaderEditor)
#include "tst_readereditor.moc"
