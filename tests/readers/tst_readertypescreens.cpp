/*
 * Drives the reader-type list screen TfrmTypeOfReader and its editor dialog
 * TfrmAddOrEditTypeOfReader on each engine. The cases cover widget names and captions, modal
 * opening, adding and editing through the editor, deleting with its in-use refusal and question,
 * header-click sorting, and optional screenshots. Fixture resets the global Globals, points its db
 * at the test database for screens that read G(), and resets Globals again on destruction. Modal
 * dialogs are scripted through ScreenDriver hooks or the list's editor runner, which run the
 * test's steps inside the dialog. Results are read through the list model with names and cell, and
 * messages through the scripted sink.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "ReaderTypes.h"
#include "ScreenDriver.h"
#include "Seed.h"
#include "TestDb.h"
#include "TfrmAddOrEditTypeOfReader.h"
#include "TfrmTypeOfReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using ScreenDriver::child;
using ScreenDriver::grab;
using ScreenDriver::typeText;

// A valid input whose name, book quota, book days and deposit vary per case; the package fields
// keep their defaults.
ReaderTypeInput typeInput(const QString &name, int bookQuota, int bookDays, const QString &foregift)
{
    ReaderTypeInput in;
    in.name = name;
    in.foregift = foregift;
    in.bookQuota = QString::number(bookQuota);
    in.bookDays = QString::number(bookDays);
    in.bookRent = QStringLiteral("0.10");
    in.bookFine = QStringLiteral("0.05");
    in.magazineQuota = QStringLiteral("2");
    in.magazineDays = QStringLiteral("7");
    in.magazineRent = QStringLiteral("0.20");
    in.magazineFine = QStringLiteral("0.10");
    in.limitFlag = QStringLiteral("有");
    in.months = QStringLiteral("12");
    return in;
}

// As in the store tests, the members are built in order, so types gets an open database, the
// installed sink and a clock.
struct Fixture {
    CurrentDb current{currentEngine()};
    ScriptedMessageSink sink;
    ScopedMessageSink scoped{&sink};
    SystemClock clock;
    ReaderTypes types{current.db(), clock, sink};

    Fixture()
    {
        // Starts from default globals, then sets only the database the screens look up.
        G() = Globals();
        G().db = &db();
    }
    // Resets the globals so no later test sees a db pointer into this destroyed fixture.
    ~Fixture() { G() = Globals(); }
    Database &db() { return current.db(); }
    int add(const ReaderTypeInput &in)
    {
        const int id = types.add(in);
        if (id <= 0) qWarning("could not add: %s", qPrintable(sink.last()));
        return id;
    }
};

// Names in the list model's row order, which is the order the screen shows.
QStringList names(const TfrmTypeOfReader &screen)
{
    QStringList list;
    for (const ReaderType &t : screen.listModel()->rows()) list << t.name;
    return list;
}

// Finds the column by field name rather than by position; a missing field yields a marker text, so
// the failure shows what was asked for.
QString cell(const TfrmTypeOfReader &screen, int row, const QString &field)
{
    const ReaderTypeListModel *m = screen.listModel();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->fieldName(c) == field) return m->index(row, c).data().toString();
    return QStringLiteral("<no column %1>").arg(field);
}

} // namespace

class tst_readertypescreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    // A fixed font keeps layout and grabbed pictures from depending on the machine's default font.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10)); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void namesCaptionsAndTitles()
    {
        Fixture f;
        TfrmTypeOfReader screen(f.db());
        QCOMPARE(screen.windowTitle(), QStringLiteral("读者类型设置"));
        // Widgets are looked up by object name, so these names are what the tests rely on.
        QVERIFY(child<QTableView>(&screen, "DBGridEh1"));
        QCOMPARE(child<QGroupBox>(&screen, "RzGroupBox1")->title(), QStringLiteral("操作方式"));
        const char *buttons[] = {"RzBitBtn1", "RzBitBtn2", "RzBitBtn3", "RzBitBtn4", "RzBitBtn5"};
        const QStringList captions{QStringLiteral("添加读者类型(&A)"), QStringLiteral("修改选中类型(&E)"),
                                   QStringLiteral("删除选中类型(&D)"), QStringLiteral("打印当前列表(&P)"),
                                   QStringLiteral("退出当前操作(&Q)")};
        for (int i = 0; i < 5; ++i) QCOMPARE(child<QPushButton>(&screen, buttons[i])->text(), captions[i]);
        // The footer counts the listed types; an empty list shows 0.
        QCOMPARE(screen.footerText(), QStringLiteral("合计:0个"));

        // Two-level titles: bands over the short titles; the full name for print and export.
        const QAbstractItemModel *m = screen.listModel();
        auto title = [m](int c, int role) { return m->headerData(c, Qt::Horizontal, role).toString(); };
        // 15 columns, some with a band title above a short subtitle and some, such as 类型名称,
        // without a band.
        QCOMPARE(m->columnCount(), 15);
        QCOMPARE(title(0, Qt::DisplayRole), QStringLiteral("类型名称"));
        QCOMPARE(title(0, ReaderTypeListModel::BandRole), QString());
        QCOMPARE(title(2, ReaderTypeListModel::BandRole), QStringLiteral("图书借阅参数"));
        QCOMPARE(title(2, ReaderTypeListModel::SubTitleRole), QStringLiteral("可借数量"));
        QCOMPARE(title(6, ReaderTypeListModel::BandRole), QStringLiteral("期刊借阅参数"));
        QCOMPARE(title(10, ReaderTypeListModel::BandRole) + "|" + title(10, ReaderTypeListModel::SubTitleRole),
                 QStringLiteral("借书证有效期限制|限制"));
        QCOMPARE(title(11, ReaderTypeListModel::BandRole) + "|" + title(11, ReaderTypeListModel::SubTitleRole),
                 QStringLiteral("借书证有效期限制|有效期限"));
        QCOMPARE(title(14, ReaderTypeListModel::BandRole) + "|" + title(14, ReaderTypeListModel::SubTitleRole),
                 QStringLiteral("包租模式|包租量"));

        TfrmAddOrEditTypeOfReader editor(f.db());
        // A freshly built editor is in add mode.
        QCOMPARE(editor.windowTitle(), QStringLiteral("添加读者类型"));
        for (const char *name : {"TypeName", "Foregift", "BD_Rent", "BD_Mulct", "MD_Rent", "MD_Mulct", "FixedRent"})
            QVERIFY2(child<QLineEdit>(&editor, name), name);
        for (const char *name : {"BRN_limit", "BRD_limit", "MRN_limit", "MRD_limit", "TimeLimit", "FixedNum"})
            QVERIFY2(child<QSpinBox>(&editor, name), name);
        // 无 is item 0, and it is the state a new type opens in, as editorFollowsLimitAndPackage
        // shows.
        auto *limit = child<QComboBox>(&editor, "LimitFlag");
        QCOMPARE(limit->count(), 2);
        QCOMPARE(limit->itemText(0), QStringLiteral("无"));
        QCOMPARE(limit->itemText(1), QStringLiteral("有"));
        QCOMPARE(child<QCheckBox>(&editor, "FixedRentCheck")->text(), QStringLiteral("当前读者类型启用包租模式"));
        QCOMPARE(child<QPushButton>(&editor, "RzBitBtn1")->text(), QStringLiteral("保存数据(&S)"));
        QCOMPARE(child<QPushButton>(&editor, "RzBitBtn2")->text(), QStringLiteral("取消返回(&Q)"));
    }

    void openRunsTheScreenModally()
    {
        Fixture f;
        QString caption, className;
        // Arms a hook that records the next modal dialog's caption and class name and closes it,
        // so open returns.
        ScreenDriver::closeNextModal(&caption, &className);
        TfrmTypeOfReader::open(nullptr);
        QCOMPARE(caption, QStringLiteral("读者类型设置"));
        QCOMPARE(className, QStringLiteral("TfrmTypeOfReader"));

        // Without a database, open reports that no data source was found and the hook sees
        // nothing.
        G().db = nullptr;
        TfrmTypeOfReader::open(nullptr);
        QCOMPARE(f.sink.last(), QStringLiteral("没有找到数据源！"));
    }

    // The add command opens the editor modally; a refused save keeps it open on the field, a
    // good one closes it and the list shows the new type with its amounts formatted.
    void addThroughTheModalEditor()
    {
        Fixture f;
        TfrmTypeOfReader screen(f.db());
        QStringList seen;
        // The callback runs inside the editor's modal loop once it opens.
        ScreenDriver::onNextModal([&](QWidget *w) {
            auto *editor = qobject_cast<TfrmAddOrEditTypeOfReader *>(w);
            if (!editor) return;
            seen << editor->windowTitle();
            auto *limit = child<QComboBox>(editor, "LimitFlag");
            auto *months = child<QSpinBox>(editor, "TimeLimit");
            // Records the opening state: the flag 无, 0 months and the months box disabled.
            seen << limit->currentText() << QString::number(months->value()) << QString::number(months->isEnabled());
            typeText(child<QLineEdit>(editor, "TypeName"), QStringLiteral("学生"));
            child<QLineEdit>(editor, "Foregift")->setText(QStringLiteral("1234.5"));
            // Book quota is still 0, so this save is refused; the editor stays visible with focus
            // on BRN_limit.
            child<QPushButton>(editor, "RzBitBtn1")->click();
            seen << QString::number(editor->isVisible()) << editor->focusWidget()->objectName();
            child<QSpinBox>(editor, "BRN_limit")->setValue(5);
            child<QSpinBox>(editor, "BRD_limit")->setValue(30);
            child<QLineEdit>(editor, "BD_Rent")->setText(QStringLiteral("0.10"));
            child<QLineEdit>(editor, "BD_Mulct")->setText(QStringLiteral("0.2"));
            child<QSpinBox>(editor, "MRN_limit")->setValue(2);
            child<QSpinBox>(editor, "MRD_limit")->setValue(7);
            limit->setCurrentText(QStringLiteral("有"));
            months->setValue(12);
            child<QPushButton>(editor, "RzBitBtn1")->click();
            // Closes the editor if the second save failed, so the modal loop ends and the test
            // can't hang.
            if (editor->isVisible()) editor->reject();
        });
        screen.RzBitBtn1Click();
        QCOMPARE(seen, (QStringList{QStringLiteral("添加读者类型"), QStringLiteral("无"), "0", "0", "1", "BRN_limit"}));
        // Only the first save produced a message; the second one closed the editor silently.
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("图书可借数量不能小于1!")});

        QCOMPARE(names(screen), QStringList{QStringLiteral("学生")});
        QCOMPARE(screen.footerText(), QStringLiteral("合计:1个"));
        // "1234.5" is shown with a currency sign, group separator and two decimals; "0.2" below
        // shows as 0.20.
        QCOMPARE(cell(screen, 0, QStringLiteral("办证押金")), QStringLiteral("￥1,234.50"));
        QCOMPARE(cell(screen, 0, QStringLiteral("图书可借数量")), QStringLiteral("5本"));
        QCOMPARE(cell(screen, 0, QStringLiteral("图书可借天数")), QStringLiteral("30天"));
        QCOMPARE(cell(screen, 0, QStringLiteral("图书每日租金")), QStringLiteral("￥0.10/本"));
        QCOMPARE(cell(screen, 0, QStringLiteral("图书超期罚金")), QStringLiteral("￥0.20/本/天"));
        QCOMPARE(cell(screen, 0, QStringLiteral("期限限制")), QStringLiteral("有"));
        QCOMPARE(cell(screen, 0, QStringLiteral("有效期限")), QStringLiteral("12月"));
        // A type without a package shows 否 and a zero package fee.
        QCOMPARE(cell(screen, 0, QStringLiteral("包租")), QStringLiteral("否"));
        QCOMPARE(cell(screen, 0, QStringLiteral("包租金")), QStringLiteral("￥0.00"));
        QCOMPARE(f.types.list().first().bookRent, Money::fromYuan(0, 10));
    }

    // 期限限制 and the package box drive 有效期限, 包租金 and 包租量.
    void editorFollowsLimitAndPackage()
    {
        Fixture f;
        TfrmAddOrEditTypeOfReader editor(f.db());
        auto *limit = child<QComboBox>(&editor, "LimitFlag");
        auto *months = child<QSpinBox>(&editor, "TimeLimit");
        auto *box = child<QCheckBox>(&editor, "FixedRentCheck");
        auto *fee = child<MoneyEdit>(&editor, "FixedRent");
        auto *volume = child<QSpinBox>(&editor, "FixedNum");
        // State order: flag, flag enabled, months, months enabled, fee, fee enabled, volume,
        // volume enabled.
        auto state = [&] {
            return QStringList{limit->currentText(), QString::number(limit->isEnabled()), QString::number(months->value()),
                               QString::number(months->isEnabled()), Money::parse(fee->amountText()).toPlain(),
                               QString::number(fee->isEnabled()), QString::number(volume->value()),
                               QString::number(volume->isEnabled())};
        };
        QCOMPARE(state(), (QStringList{"无", "1", "0", "0", "0.00", "0", "0", "0"}));

        limit->setCurrentText(QStringLiteral("有"));
        QVERIFY(months->isEnabled());
        months->setValue(3);
        // Switching back to 无 resets months to 0 and disables the box.
        limit->setCurrentText(QStringLiteral("无"));
        QCOMPARE(state(), (QStringList{"无", "1", "0", "0", "0.00", "0", "0", "0"}));

        box->setChecked(true);
        // Ticking the package forces 有 and locks the combo, and enables months, fee and volume.
        QCOMPARE(state(), (QStringList{"有", "0", "0", "1", "0.00", "1", "0", "1"}));
        months->setValue(6);
        fee->setText(QStringLiteral("30"));
        volume->setValue(20);
        box->setChecked(false);   // a new type goes back to no limit and no package
        QCOMPARE(state(), (QStringList{"无", "1", "0", "0", "0.00", "0", "0", "0"}));

        // An edited package type opens ticked and locked to "有"; unticking keeps "有".
        ReaderType rent;
        rent.id = 7;
        rent.name = QStringLiteral("包租");
        rent.limitFlag = QStringLiteral("有");
        rent.months = 6;
        rent.fixedRent = true;
        rent.fixedRentFee = Money::fromYuan(30);
        rent.fixedNum = 20;
        // editRow loads a stored type and puts the editor in edit mode.
        editor.editRow(rent);
        QCOMPARE(editor.windowTitle(), QStringLiteral("修改当前选中的读者类型"));
        QVERIFY(box->isChecked());
        QCOMPARE(state(), (QStringList{"有", "0", "6", "1", "30.00", "1", "20", "1"}));
        box->setChecked(false);
        // Unticking keeps 有 and the 6 months but unlocks the combo and clears and disables fee and
        // volume.
        QCOMPARE(state(), (QStringList{"有", "1", "6", "1", "0.00", "0", "0", "0"}));

        // An old row without a limit but with months shows 0 months.
        ReaderType old;
        old.id = 8;
        old.name = QStringLiteral("旧");
        old.limitFlag = QStringLiteral("无");
        old.months = 5;
        editor.editRow(old);
        // An old row with 无 and 5 months shows 0 months, disabled.
        QCOMPARE(state(), (QStringList{"无", "1", "0", "0", "0.00", "0", "0", "0"}));
    }

    // Edit and delete: warnings on an empty list, the question, the in-use refusal.
    void editAndDeleteFromTheList()
    {
        Fixture f;
        TfrmTypeOfReader screen(f.db());
        // On an empty list, edit and delete each warn and open nothing.
        screen.RzBitBtn2Click();
        screen.RzBitBtn3Click();
        QCOMPARE(f.sink.texts(), (QStringList{QStringLiteral("当前读者类型数据为空,没有可以修改的对象!"),
                                              QStringLiteral("当前读者类型数据为空,没有可以删除的对象!")}));
        QCOMPARE(f.sink.log.first().kind, QStringLiteral("warn"));

        const int student = f.add(typeInput(QStringLiteral("学生"), 5, 30, QStringLiteral("50")));
        const int teacher = f.add(typeInput(QStringLiteral("教师"), 10, 60, QStringLiteral("0")));
        // FormShow reloads, picking up types added after the screen was built.
        screen.FormShow();
        // 教师 has quota 10 and 学生 5, so 教师 lists first.
        QCOMPARE(names(screen), (QStringList{QStringLiteral("教师"), QStringLiteral("学生")}));

        // The editor opens on the selected row; what it saves is in the list at once.
        screen.selectType(student);
        QStringList opened;
        // Runs the editor through the test's callback instead of a real modal loop; the returned
        // savedId tells the screen which row to select.
        screen.setEditorRunner([&](QDialog *d) {
            auto *editor = static_cast<TfrmAddOrEditTypeOfReader *>(d);
            opened << editor->windowTitle() << child<QLineEdit>(editor, "TypeName")->text()
                   << child<QLineEdit>(editor, "Foregift")->text();
            child<QSpinBox>(editor, "BRN_limit")->setValue(12);
            child<QPushButton>(editor, "RzBitBtn1")->click();
            return editor->savedId();
        });
        screen.RzBitBtn2Click();
        QCOMPARE(opened, (QStringList{QStringLiteral("修改当前选中的读者类型"), QStringLiteral("学生"),
                                      QStringLiteral("￥50.00")}));
        // With quota 12, 学生 now lists first, and the selection follows its id.
        QCOMPARE(names(screen), (QStringList{QStringLiteral("学生"), QStringLiteral("教师")}));
        QCOMPARE(screen.currentId(), student);
        QCOMPARE(cell(screen, 0, QStringLiteral("图书可借数量")), QStringLiteral("12本"));

        // In use: refused before any question.
        Seed::add(f.db(), Seed::Reader{.number = QStringLiteral("R1")});
        f.sink.clear();
        screen.RzBitBtn3Click();
        QCOMPARE(f.sink.log.size(), 1);
        // The refusal is a plain warning, not a question, and it comes before any confirmation.
        QVERIFY(!f.sink.log.first().question);
        QVERIFY(f.sink.last().endsWith(QStringLiteral("不能删除!")));
        QCOMPARE(names(screen).size(), 2);

        // Not in use: asked, and gone on yes.
        screen.selectType(teacher);
        f.sink.clear();
        // Answers are used in order: the first "no" keeps 教师, the second "yes" deletes it.
        f.sink.answers = {false, true};
        screen.RzBitBtn3Click();
        QCOMPARE(names(screen).size(), 2);
        screen.RzBitBtn3Click();
        // Both clicks asked the same question naming 教师.
        QCOMPARE(f.sink.texts(),
                 (QStringList(2, QStringLiteral("是否确定要删除当前选中的类型名称为:[教师]的读者类型数据?"))));
        QCOMPARE(names(screen), QStringList{QStringLiteral("学生")});
        QCOMPARE(screen.footerText(), QStringLiteral("合计:1个"));
    }

    // Title clicks: ascending, descending, then back to the longest book loan period first.
    void titleClickSorts()
    {
        Fixture f;
        f.add(typeInput(QStringLiteral("甲"), 5, 10, QStringLiteral("30")));
        f.add(typeInput(QStringLiteral("乙"), 9, 20, QStringLiteral("10")));
        f.add(typeInput(QStringLiteral("丙"), 1, 40, QStringLiteral("20")));
        TfrmTypeOfReader screen(f.db());
        // The opening order follows book quota: 9, 5, 1.
        QCOMPARE(names(screen), (QStringList{"乙", "甲", "丙"}));
        QHeaderView *header = child<QTableView>(&screen, "DBGridEh1")->horizontalHeader();
        // Column 1 sorts by deposit: ascending gives 10, 20, 30 and the second click reverses it.
        screen.DBGridEh1TitleClick(1);
        QCOMPARE(names(screen), (QStringList{"乙", "丙", "甲"}));
        QVERIFY(header->isSortIndicatorShown());
        screen.DBGridEh1TitleClick(1);
        QCOMPARE(names(screen), (QStringList{"甲", "丙", "乙"}));
        // The third click drops the indicator and orders by book days, 40, 20, 10, which differs
        // from the opening quota order.
        screen.DBGridEh1TitleClick(1);
        QCOMPARE(names(screen), (QStringList{"丙", "乙", "甲"}));
        QVERIFY(!header->isSortIndicatorShown());
    }

    // Not a check: pictures of the two screens for looking at them.
    void pictures()
    {
        // Runs only when a target directory is given; otherwise it is skipped.
        if (qEnvironmentVariable("QUILLORY_GRAB_DIR").isEmpty()) QSKIP("QUILLORY_GRAB_DIR is not set");
        Fixture f;
        f.add(typeInput(QStringLiteral("普通读者"), 5, 30, QStringLiteral("100")));
        f.add(typeInput(QStringLiteral("教师"), 10, 60, QStringLiteral("0")));
        ReaderTypeInput rent = typeInput(QStringLiteral("包租读者(按月)"), 3, 15, QStringLiteral("1234.5"));
        rent.fixedRent = true;
        rent.fixedRentFee = QStringLiteral("30");
        rent.fixedNum = QStringLiteral("20");
        rent.months = QStringLiteral("6");
        const int rentId = f.add(rent);
        TfrmTypeOfReader screen(f.db());
        grab(&screen, QStringLiteral("readertypes-list"));
        // Narrower and scrolled to the right: the type names stay in place.
        screen.resize(760, 420);
        QApplication::processEvents();
        auto *grid = child<QTableView>(&screen, "DBGridEh1");
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        screen.DBGridEh1TitleClick(0);
        grab(&screen, QStringLiteral("readertypes-list-scrolled"));
        TfrmAddOrEditTypeOfReader editor(f.db());
        grab(&editor, QStringLiteral("readertypes-editor-new"));
        // The editor is grabbed again in edit mode on the package type, ticked and locked.
        editor.editRow(*f.types.find(rentId));
        grab(&editor, QStringLiteral("readertypes-editor-rent"));
    }
};

// The screens need a full QApplication, not a GUI-less one.
QTEST_MAIN(tst_readertypescreens)
#include "tst_readertypescreens.moc"
