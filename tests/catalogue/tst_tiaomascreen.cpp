/*
 * Drives the 自制条码 screen the way an operator would: each test installs an exec hook that acts on
 * the screen while Tfrmtiaoma::open runs, then checks the screen, the messages and the printed
 * cells afterwards. A Fixture has to be built before open, because it points G().db and G().ini at
 * the engine's CurrentDb and routes every message to a scripted sink. cleanup deletes the single
 * screen instance and clears the hooks and the globals, so the next test opens a fresh screen.
 */
#include "CurrentDb.h"
#include "Globals.h"
#include "LabelPrinter.h"
#include "MessageSink.h"
#include "ScreenDriver.h"
#include "TestDb.h"
#include "TfrmLabelSetup.h"
#include "Tfrmtiaoma.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using ScreenDriver::child;

// 自制条码 as the operator uses it: the one screen of the run keeps its ranges between openings,
// the number fields take digits only, 打印 starts at the chosen position of the workstation's
// label sheet, and 标签纸设置 changes the positions offered.
class tst_tiaomascreen : public QObject {
    Q_OBJECT
private slots:
    // Each test runs once per engine row, and init skips the rows whose engine SKIP_UNLESS_ENGINE
    // does not accept.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }
    void cleanup()
    {
        // open hands back the same instance on every call (keepsListBetweenOpenings checks this),
        // so without this delete the next test would inherit this test's ranges.
        delete Tfrmtiaoma::instance();
        Tfrmtiaoma::setExecHook({});
        LabelPrinter::setPreviewer({});
        // These pointers refer to the Fixture's CurrentDb, which is destroyed when the test body
        // returns, so they are nulled before anything can read them.
        G().db = nullptr;
        G().ini = nullptr;
    }

    void keepsListBetweenOpenings();
    void printsFromChosenPosition();
    void labelSetupChangesPositions();
};

namespace {

// Members are built in declaration order, so the sink exists before scoped takes its address, and
// it is destroyed only after scoped.
struct Fixture {
    CurrentDb current{currentEngine()};
    ScriptedMessageSink sink;
    ScopedMessageSink scoped{&sink};
    Fixture()
    {
        G().db = &current.db();
        G().ini = &current.ini();
    }
};

// keyClicks inserts at the cursor without clearing the field first, so any text already in Edit5
// or Edit6 ends up in front of start and end.
void addRange(Tfrmtiaoma &s, const QString &name, const QString &start, const QString &end)
{
    ScreenDriver::typeText(child<QLineEdit>(&s, "Edit1"), name);
    QTest::keyClicks(child<QLineEdit>(&s, "Edit5"), start);
    QTest::keyClicks(child<QLineEdit>(&s, "Edit6"), end);
    child<QPushButton>(&s, "BitBtn1")->click();
}

// Joins each row's columns with '|', for example "期刊架|无|无|0009|12". An empty list gives an empty
// QStringList.
QStringList rowTexts(Tfrmtiaoma &s)
{
    QStringList out;
    auto *list = child<QTreeWidget>(&s, "ListView1");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cols;
        for (int c = 0; c < list->columnCount(); ++c) cols << list->topLevelItem(i)->text(c);
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

void tst_tiaomascreen::keepsListBetweenOpenings()
{
    Fixture f;
    Tfrmtiaoma::setExecHook([](Tfrmtiaoma &s) {
        // Letters never reach the number fields.
        QTest::keyClicks(child<QLineEdit>(&s, "Edit5"), QStringLiteral("0a0'9"));
        // "0a0'9" leaves "009": the letter and the quote are dropped and the digits keep their
        // order.
        QCOMPARE(child<QLineEdit>(&s, "Edit5")->text(), QStringLiteral("009"));
        // The field is cleared because addRange would otherwise append "0009" to the "009" left
        // here.
        child<QLineEdit>(&s, "Edit5")->clear();
        // The start is stored as typed, leading zeros included, as the row text "0009" shows
        // later.
        addRange(s, QStringLiteral("期刊架"), QStringLiteral("0009"), QStringLiteral("12"));
        // The missing end makes the screen refuse this range with 请您填写起末条码值！, and it leaves the
        // "5" it was given in Edit5.
        addRange(s, QString(), QStringLiteral("5"), QString());   // refused: no end
        child<QPushButton>(&s, "BitBtn5")->click();
    });
    Tfrmtiaoma::open(nullptr);
    Tfrmtiaoma *first = Tfrmtiaoma::instance();
    QVERIFY(first);
    // Only the refused range produced a message; the accepted one added its row silently.
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("请您填写起末条码值！")});

    QStringList seen;
    Tfrmtiaoma::setExecHook([&seen](Tfrmtiaoma &s) {
        seen = rowTexts(s);
        ScreenDriver::grab(&s, QStringLiteral("tiaoma"));
    });
    Tfrmtiaoma::open(nullptr);
    // The second open returns the very same object, so rows and field contents carry over between
    // openings.
    QCOMPARE(Tfrmtiaoma::instance(), first);
    // A row reads name, 无, 无, start, end.
    QCOMPARE(seen, QStringList{QStringLiteral("期刊架|无|无|0009|12")});
    // The inputs were emptied by the range that was added, the refused one's start stays.
    QCOMPARE(child<QLineEdit>(first, "Edit1")->text(), QString());
    QCOMPARE(child<QLineEdit>(first, "Edit5")->text(), QStringLiteral("5"));

    // BitBtn3 empties the list. The BitBtn2 click that follows, with no row selected, only
    // produces the warning checked below.
    child<QPushButton>(first, "BitBtn3")->click();
    QVERIFY(rowTexts(*first).isEmpty());
    f.sink.clear();
    child<QPushButton>(first, "BitBtn2")->click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("请您选中所要删除的数据！")});
}

void tst_tiaomascreen::printsFromChosenPosition()
{
    Fixture f;
    QList<LabelCell> printed;
    // The previewer replaces the real preview and keeps a copy of the laid-out cells for the
    // checks below.
    LabelPrinter::setPreviewer([&printed](QWidget *, const LabelPrinter &labels, const QString &) { printed = labels.cells(); });
    Tfrmtiaoma::setExecHook([](Tfrmtiaoma &s) {
        // With no range added yet, this click only shows 请先添加条码信息！ and lays out nothing.
        child<QPushButton>(&s, "BitBtn4")->click();   // nothing to print yet
        addRange(s, QStringLiteral("新书"), QStringLiteral("1"), QStringLiteral("2"));
        child<QComboBox>(&s, "ComboBox1")->setCurrentText(QStringLiteral("3"));
        child<QComboBox>(&s, "ComboBox2")->setCurrentText(QStringLiteral("2"));
        child<QPushButton>(&s, "BitBtn4")->click();
    });
    Tfrmtiaoma::open(nullptr);
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("请先添加条码信息！")});
    // The two codes of range 1–2 follow 11 blank cells. That count matches (3−1)×5+(2−1) when
    // ComboBox1 chooses the row and ComboBox2 the column among the five columns offered by
    // default.
    QCOMPARE(printed.size(), 13);
    for (int i = 0; i < 11; ++i) QCOMPARE(printed.at(i).kind, LabelCell::Kind::Blank);
    QCOMPARE(printed.at(11).barcode.code, QStringLiteral("1"));
    QCOMPARE(printed.at(12).barcode.caption, QStringLiteral("新书"));
}

void tst_tiaomascreen::labelSetupChangesPositions()
{
    Fixture f;
    Tfrmtiaoma::setExecHook([](Tfrmtiaoma &s) {
        // The label sheet the fixture starts with offers 13 and 5 positions.
        QCOMPARE(child<QComboBox>(&s, "ComboBox1")->count(), 13);
        QCOMPARE(child<QComboBox>(&s, "ComboBox2")->count(), 5);
        // Queues a handler for the next modal dialog, which is the label setup that BitBtn6 opens.
        ScreenDriver::onNextModal([](QWidget *w) {
            child<QDoubleSpinBox>(w, "WidthEdit")->setValue(64);
            child<QDoubleSpinBox>(w, "HeightEdit")->setValue(33.9);
            child<QDoubleSpinBox>(w, "MarginLeftEdit")->setValue(6.5);
            child<QDoubleSpinBox>(w, "MarginTopEdit")->setValue(12.9);
            ScreenDriver::grab(w, QStringLiteral("labelsetup"));
            child<QPushButton>(w, "SaveButton")->click();
        });
        child<QPushButton>(&s, "BitBtn6")->click();
        // The combos are refilled as soon as the setup is saved, without reopening the screen.
        QCOMPARE(child<QComboBox>(&s, "ComboBox1")->count(), 8);
        QCOMPARE(child<QComboBox>(&s, "ComboBox2")->count(), 3);
    });
    Tfrmtiaoma::open(nullptr);
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("数据保存成功！")});
    // The width was written to the ini, so LabelGeometry::load reads it back.
    QCOMPARE(LabelGeometry::load(f.current.ini()).labelWidth, 64.0);

    // A sheet on which no label fits is not saved.
    TfrmLabelSetup setup(&f.current.ini());
    child<QDoubleSpinBox>(&setup, "MarginLeftEdit")->setValue(50);
    // A 50 mm margin plus a 150 mm label leaves no room for a single label, so the save is
    // refused.
    child<QDoubleSpinBox>(&setup, "WidthEdit")->setValue(150);
    f.sink.clear();
    child<QPushButton>(&setup, "SaveButton")->click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("按当前的标签尺寸、间距和页边距，一张纸上放不下一个标签！")});
    // The refused save left the stored width at the 64 saved earlier.
    QCOMPARE(LabelGeometry::load(f.current.ini()).labelWidth, 64.0);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_tiaomascreen)
#include "tst_tiaomascreen.moc"
