/*
 * Tests SysParameterScreens, the logic behind the parameters, numbering and card settings screens.
 * Each test builds a Fixture whose database has no SysParameter row and whose set.ini has exit
 * backup off. open finds the parameter row or creates one filled only with the opening screen's
 * columns. Each save method writes only its own screen's columns, reports through the fixture's
 * message sink, and copies the stored values into G().SysParam. Separate tests cover the backup
 * path kept in the ini, clamping of numbering lengths, two workstations opening at once, and the
 * texts shown on failure.
 */
#include "AppDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Pager.h"
#include "SysParameterScreens.h"
#include "TIniIo.h"
#include "CurrentDb.h"
#include "SecondWorkstation.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <optional>

// Needed so that Screen can be a QTest data column in firstScreenCreatesRowWithItsOwnColumns_data.
Q_DECLARE_METATYPE(SysParameterScreens::Screen)

namespace {

// The ini section holding BACKUPONEXIT and BACKUPPATH.
const QString kSection = QStringLiteral("SYSPARAMETER");
const QString kSaved = QStringLiteral("数据保存成功！");

// A current database without a SysParameter row, a set.ini, and G() on both.
struct Fixture : AppDb {
    // By default the ini has exit backup off and an empty backup path. The run's backup path
    // points at the test's current folder, which exists.
    explicit Fixture(const QByteArray &iniText = "[KP]\nISFIRSTRUN=0\n[SYSPARAMETER]\nBACKUPONEXIT=0\nBACKUPPATH=\n[UPDATE]\n")
        : AppDb(iniText)
    {
        G().BackupPath = current.folder();
    }
    int rows() { return db().scalar(QStringLiteral("select count(*) from SysParameter")).toInt(); }
    // True only when exactly one row has the column NULL; the tests that call it have a single
    // row.
    bool isNull(const char *column)
    {
        return db().scalar(QStringLiteral("select count(*) from SysParameter where %1 is null").arg(QLatin1String(column))).toInt() == 1;
    }
    QString iniText(const char *key) { return ini.ReadStringKey(kSection, QLatin1String(key)); }
};

// R_Length 0 and M_Length 50 lie outside 1..10, which shows the parameters screen stores lengths
// unclamped, while saveNumbering clamps them.
TSysParameter parameterValues()
{
    TSysParameter v;
    v.AutoCreateReaderNum = false;
    v.R_Length = 0;
    v.AutoCreateBookNum = true;
    v.B_Length = 7;
    v.AutoCreateMagazineNum = false;
    v.M_Length = 50;
    v.AutoBookOutTimeWarn = false;
    v.AutoMagazineOutTimeWarn = true;
    v.PageSize = 25;
    return v;
}

} // namespace

class tst_sysparameterscreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void firstScreenCreatesRowWithItsOwnColumns_data();
    void firstScreenCreatesRowWithItsOwnColumns();
    void cardScreenFirstLeavesNumberingOffAndPagingAt100();
    void existingRowIsUsed();
    void twoFirstOpeningsMakeOneRow();
    void parameterSaveWritesItsColumnsAndReloads();
    void backupPathRules_data();
    void backupPathRules();
    void backupSettingShown();
    void numberingLengthsKeptWithinOneToTen();
    void cardSaveKeepsTextAsTyped();
    void failuresAreReported();
};

void tst_sysparameterscreens::firstScreenCreatesRowWithItsOwnColumns_data()
{
    QTest::addColumn<SysParameterScreens::Screen>("screen");
    QTest::addColumn<QStringList>("nullColumns");
    QTest::addColumn<QStringList>("setColumns");
    const QStringList numbering{"AutoCreateReaderNum", "R_FrontMark", "R_BehindMark", "R_Length", "AutoCreateBookNum",
                                "B_FrontMark", "B_BehindMark", "B_Length", "AutoCreateMagazineNum", "M_FrontMark",
                                "M_BehindMark", "M_Length"};
    const QStringList parameters{"AutoBookOutTimeWarn", "AutoMagazineOutTimeWarn", "PageSize"};
    const QStringList card{"CardTitle", "CardBackInfor"};
    // Each screen fills exactly its own columns in a row it creates; the other screens' columns
    // stay NULL.
    QTest::newRow("parameters") << SysParameterScreens::Screen::Parameters << card << numbering + parameters;
    QTest::newRow("numbering") << SysParameterScreens::Screen::Numbering << parameters + card << numbering;
    QTest::newRow("card") << SysParameterScreens::Screen::Card << numbering + parameters << card;
}

void tst_sysparameterscreens::firstScreenCreatesRowWithItsOwnColumns()
{
    QFETCH(SysParameterScreens::Screen, screen);
    QFETCH(QStringList, nullColumns);
    QFETCH(QStringList, setColumns);
    Fixture f;
    QCOMPARE(f.rows(), 0);
    SysParameterScreens s(f.db(), f.sink);
    TSysParameter shown;
    bool created = false;
    QVERIFY(s.open(screen, &shown, &created));
    QVERIFY(created);
    QVERIFY(s.rowId() > 0);
    QCOMPARE(f.rows(), 1);
    for (const QString &c : nullColumns) QVERIFY2(f.isNull(c.toLatin1().constData()), qPrintable(c));
    for (const QString &c : setColumns) QVERIFY2(!f.isNull(c.toLatin1().constData()), qPrintable(c));
    if (screen == SysParameterScreens::Screen::Card) {
        QCOMPARE(shown.CardTitle, QStringLiteral("借书证"));
        QCOMPARE(shown.CardBackInfor, QString());
    } else {
        // Readers are numbered automatically in a row these screens create.
        QVERIFY(shown.AutoCreateReaderNum && shown.AutoCreateBookNum && shown.AutoCreateMagazineNum);
        QCOMPARE(shown.R_Length, 4);
        QCOMPARE(shown.B_Length, 5);
        QCOMPARE(shown.M_Length, 5);
        // Only the parameters screen writes PageSize (100). The numbering screen leaves it NULL,
        // which loads as 0.
        QCOMPARE(shown.PageSize, screen == SysParameterScreens::Screen::Parameters ? 100 : 0);
    }
    QVERIFY(f.sink.log.isEmpty());
}

void tst_sysparameterscreens::cardScreenFirstLeavesNumberingOffAndPagingAt100()
{
    Fixture f;
    // A temporary screen is enough, because open alone creates the row. nullptr means the caller
    // wants no values back.
    QVERIFY(SysParameterScreens(f.db(), f.sink).open(SysParameterScreens::Screen::Card, nullptr));
    const TSysParameter p = LoadSysParameter(f.db());
    QVERIFY(!p.AutoCreateBookNum && !p.AutoCreateMagazineNum && !p.AutoCreateReaderNum);
    QCOMPARE(p.B_Length, 0);
    QCOMPARE(p.PageSize, 0);
    // A page size of 0 shows pages of 100 rows.
    for (int i = 0; i < 130; ++i)
        f.db().exec(QStringLiteral("insert into 单位部门 (名称) values (?)"), {QString::number(i)});
    PageQuery query;
    query.table = QStringLiteral("单位部门");
    query.pageSize = p.PageSize;
    PageState state;
    const PageResult page = ShowPage(f.db(), f.sink, query, FirstPage, state, true);
    QVERIFY(page.shown());
    QCOMPARE(page.rows.size(), 100);
}

void tst_sysparameterscreens::existingRowIsUsed()
{
    Fixture f;
    f.db().exec(QStringLiteral("insert into SysParameter (AutoCreateBookNum,B_Length,PageSize,CardTitle) values (?,?,?,?)"),
                {false, 8, 30, QStringLiteral("读者证")});
    SysParameterScreens s(f.db(), f.sink);
    TSysParameter shown;
    // created starts true so the check shows open sets it to false when it finds a row.
    bool created = true;
    QVERIFY(s.open(SysParameterScreens::Screen::Parameters, &shown, &created));
    QVERIFY(!created);
    QCOMPARE(f.rows(), 1);
    QCOMPARE(shown.AutoCreateBookNum, false);
    QCOMPARE(shown.B_Length, 8);
    QCOMPARE(shown.PageSize, 30);
    QCOMPARE(shown.CardTitle, QStringLiteral("读者证"));
}

// Two workstations open a parameter screen for the first time at the same moment: the first
// one's row is still in its transaction when the second one looks for it. The second waits,
// then uses that row, so both save into the one row the program reads.
void tst_sysparameterscreens::twoFirstOpeningsMakeOneRow()
{
    Fixture f;
    SysParameterScreens first(f.db(), f.sink);
    bool created = false;
    struct Opened {
        bool ok = false;
        bool created = true;
        int rowId = 0;
    };
    {
        // Held in an optional so it can be committed explicitly below or ended by the scope guard
        // if a check fails first.
        std::optional<Transaction> tx(std::in_place, f.db());
        QVERIFY(first.open(SysParameterScreens::Screen::Parameters, nullptr, &created));
        QVERIFY(created);
        // The lambda runs against the second workstation's own Database handle. stillWaiting
        // reports that it is blocked, and get waits for its result.
        auto second = atSecondWorkstation(f.current.test(), [&f](Database &db) {
            SysParameterScreens s(db, f.sink);
            Opened o;
            o.ok = s.open(SysParameterScreens::Screen::Numbering, nullptr, &o.created);
            o.rowId = s.rowId();
            return o;
        });
        auto endFirst = qScopeGuard([&] { tx.reset(); });   // a failed check must not leave the second waiting
        QVERIFY2(second->stillWaiting(), "the second opening did not wait for the first one's row");
        // The commit lets the second opening see the row and finish with created false and the
        // same row ID.
        tx->commit();
        const Opened o = second->get();
        QVERIFY(o.ok);
        QVERIFY(!o.created);
        QCOMPARE(o.rowId, first.rowId());
    }
    QCOMPARE(f.rows(), 1);
    QVERIFY(f.sink.log.isEmpty());

    // A save goes into the row the program reads.
    TSysParameter v = parameterValues();
    v.B_Length = 9;
    // B_Length 9 lies within 1..10, so the value read back is the value saved.
    QVERIFY(first.saveNumbering(v, G()));
    QCOMPARE(LoadSysParameter(f.db()).B_Length, 9);
}

void tst_sysparameterscreens::parameterSaveWritesItsColumnsAndReloads()
{
    Fixture f;
    f.db().exec(QStringLiteral("insert into SysParameter (CardTitle,CardBackInfor,R_FrontMark) values (?,?,?)"),
                {QStringLiteral("读者证"), QStringLiteral("背面"), QStringLiteral("R")});
    SysParameterScreens s(f.db(), f.sink);
    QVERIFY(s.open(SysParameterScreens::Screen::Parameters, nullptr));
    // Exit backup off with an empty path passes the backup checks and saves.
    QCOMPARE(s.saveParameters(parameterValues(), false, QString(), f.ini, G()), SysParameterScreens::Saved::Ok);
    QCOMPARE(f.sink.texts(), QStringList{kSaved});

    // The run's parameters follow at once; the screen's own lengths are stored as given (0..50).
    const TSysParameter &p = G().SysParam;
    QCOMPARE(p.AutoCreateReaderNum, false);
    QCOMPARE(p.R_Length, 0);
    QCOMPARE(p.B_Length, 7);
    QCOMPARE(p.M_Length, 50);
    QCOMPARE(p.AutoBookOutTimeWarn, false);
    QCOMPARE(p.AutoMagazineOutTimeWarn, true);
    QCOMPARE(p.PageSize, 25);
    // Columns of the other screens are left alone.
    QCOMPARE(p.CardTitle, QStringLiteral("读者证"));
    QCOMPARE(p.CardBackInfor, QStringLiteral("背面"));
    QCOMPARE(p.R_FrontMark, QStringLiteral("R"));
    // Saving with onExit false writes BACKUPONEXIT=0 to the ini.
    QCOMPARE(f.ini.ReadBoolKey(kSection, QStringLiteral("BACKUPONEXIT")), false);
}

void tst_sysparameterscreens::backupPathRules_data()
{
    QTest::addColumn<bool>("onExit");
    QTest::addColumn<QString>("path");          // "<dir>" stands for an existing folder
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("iniPath");       // BACKUPPATH afterwards
    QTest::addColumn<bool>("iniOnExit");        // BACKUPONEXIT afterwards
    const int ok = int(SysParameterScreens::Saved::Ok);
    const int refused = int(SysParameterScreens::Saved::Refused);
    // Paths are trimmed before use. A blank path or the text NULL counts as no path. A missing
    // folder gets a message with the path on its second line. A refusal keeps the ini's old
    // values, and turning exit backup off keeps the old path.
    QTest::newRow("on, folder") << true << " <dir> " << ok << kSaved << "<dir>" << true;
    QTest::newRow("on, empty") << true << "  " << refused << "请选择数据备份路径!" << "old" << false;
    QTest::newRow("on, NULL") << true << "NULL" << refused << "请选择数据备份路径!" << "old" << false;
    QTest::newRow("on, missing folder") << true << "<dir>/gone" << refused
                                        << "所选的数据备份路径不存在，请重新选择数据备份路径！\n<dir>/gone" << "old" << false;
    QTest::newRow("off keeps the path") << false << "<dir>" << ok << kSaved << "old" << false;
}

void tst_sysparameterscreens::backupPathRules()
{
    QFETCH(bool, onExit);
    QFETCH(QString, path);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, iniPath);
    QFETCH(bool, iniOnExit);
    Fixture f("[KP]\nISFIRSTRUN=0\n[SYSPARAMETER]\nBACKUPONEXIT=0\nBACKUPPATH=old\n[UPDATE]\n");
    // The folder name has a non-ASCII character, a space and an apostrophe.
    const QString dir = f.current.folder() + QStringLiteral("/备份 it's");
    QVERIFY(QDir().mkpath(dir));
    path.replace(QStringLiteral("<dir>"), dir);
    message.replace(QStringLiteral("<dir>"), dir);
    iniPath.replace(QStringLiteral("<dir>"), dir);
    const QString runPath = G().BackupPath;

    SysParameterScreens s(f.db(), f.sink);
    QVERIFY(s.open(SysParameterScreens::Screen::Parameters, nullptr));
    // Read after open created the row, so a refused save must leave this value in place.
    const int pageBefore = LoadSysParameter(f.db()).PageSize;
    QCOMPARE(int(s.saveParameters(parameterValues(), onExit, path, f.ini, G())), result);
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.iniText("BACKUPPATH"), iniPath);
    QCOMPARE(f.ini.ReadBoolKey(kSection, QStringLiteral("BACKUPONEXIT")), iniOnExit);
    if (result == int(SysParameterScreens::Saved::Refused)) {
        // A refusal writes nothing at all.
        QCOMPARE(LoadSysParameter(f.db()).PageSize, pageBefore);
        QCOMPARE(G().BackupPath, runPath);
    } else {
        QCOMPARE(LoadSysParameter(f.db()).PageSize, 25);
        // The run's backup path changes only when exit backup is turned on.
        QCOMPARE(G().BackupPath, onExit ? iniPath : runPath);
    }
}

void tst_sysparameterscreens::backupSettingShown()
{
    Fixture f("[KP]\nISFIRSTRUN=0\n[SYSPARAMETER]\nBACKUPONEXIT=0\nBACKUPPATH=NULL\n[UPDATE]\n");
    // A row created just now turns the exit backup on; a blank or NULL path shows the run's folder.
    SysParameterScreens::Backup b = SysParameterScreens::backupSetting(f.ini, true, QStringLiteral("/run/backup"));
    QVERIFY(b.onExit);
    QCOMPARE(b.path, QStringLiteral("/run/backup"));
    QCOMPARE(f.ini.ReadBoolKey(kSection, QStringLiteral("BACKUPONEXIT")), true);

    f.ini.WriteBoolKey(kSection, QStringLiteral("BACKUPONEXIT"), false);
    // The stored path has spaces around it, which backupSetting trims away.
    f.ini.WriteStringKey(kSection, QStringLiteral("BACKUPPATH"), QStringLiteral(" /mnt/u盘 "));
    b = SysParameterScreens::backupSetting(f.ini, false, QStringLiteral("/run/backup"));
    QVERIFY(!b.onExit);
    QCOMPARE(b.path, QStringLiteral("/mnt/u盘"));
}

void tst_sysparameterscreens::numberingLengthsKeptWithinOneToTen()
{
    // Values below 1 become 1 and values above 10 become 10; values in between are kept.
    for (const auto &[in, out] : QList<std::pair<int, int>>{{-3, 1}, {0, 1}, {1, 1}, {6, 6}, {10, 10}, {11, 10}, {50, 10}})
        QCOMPARE(SysParameterScreens::clampLength(in), out);

    Fixture f;
    SysParameterScreens s(f.db(), f.sink);
    TSysParameter shown;
    QVERIFY(s.open(SysParameterScreens::Screen::Numbering, &shown));
    TSysParameter v;
    v.AutoCreateReaderNum = false;
    v.R_Length = 0;
    v.AutoCreateBookNum = true;
    v.B_Length = 11;
    v.AutoCreateMagazineNum = true;
    v.M_Length = 3;
    QVERIFY(s.saveNumbering(v, G()));
    QCOMPARE(f.sink.texts(), QStringList{kSaved});
    // 0 becomes 1 even though reader numbering is off, so lengths are clamped whether or not
    // numbering is on.
    QCOMPARE(G().SysParam.R_Length, 1);
    QCOMPARE(G().SysParam.B_Length, 10);
    QCOMPARE(G().SysParam.M_Length, 3);
    QCOMPARE(G().SysParam.AutoCreateReaderNum, false);
    // The numbering screen leaves the page size and the card alone (still null).
    QVERIFY(f.isNull("PageSize"));
    QVERIFY(f.isNull("CardTitle"));
}

void tst_sysparameterscreens::cardSaveKeepsTextAsTyped()
{
    Fixture f;
    SysParameterScreens s(f.db(), f.sink);
    QVERIFY(s.open(SysParameterScreens::Screen::Card, nullptr));
    // Quotes and statement-like text must be stored exactly, and the table must still hold one row
    // afterwards.
    const QString back = QStringLiteral("  第一行 'quoted'\n\n2．请爱惜图书。'; delete from SysParameter; --  ");
    QVERIFY(s.saveCard(QStringLiteral("  O'Neil 图书馆借书证 "), back, G()));
    QCOMPARE(f.sink.texts(), QStringList{kSaved});
    // The title is trimmed but the back text is not.
    QCOMPARE(G().SysParam.CardTitle, QStringLiteral("O'Neil 图书馆借书证"));
    QCOMPARE(G().SysParam.CardBackInfor, back);
    QCOMPARE(f.rows(), 1);
}

void tst_sysparameterscreens::failuresAreReported()
{
    Fixture f;
    // The row removed after the screen opened (initialisation at another workstation).
    SysParameterScreens s(f.db(), f.sink);
    QVERIFY(s.open(SysParameterScreens::Screen::Card, nullptr));
    G().SysParam.CardTitle = QStringLiteral("unchanged");
    // The row goes away under the open screen, so saveCard finds nothing to update. It reports the
    // save-failed text as an error, leaves G().SysParam as it was and creates no row.
    f.db().exec(QStringLiteral("delete from SysParameter"));
    QVERIFY(!s.saveCard(QStringLiteral("x"), QStringLiteral("y"), G()));
    QCOMPARE(f.sink.texts(), QStringList{SysParameterScreens::saveFailedText()});
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("error"));
    QCOMPARE(G().SysParam.CardTitle, QStringLiteral("unchanged"));
    QCOMPARE(f.rows(), 0);

    // The table cannot be read: the open failure, and no row.
    f.sink.clear();
    // With the table gone, open fails with the open-failed text and sets created to false.
    f.db().exec(QStringLiteral("drop table SysParameter"));
    bool created = true;
    QVERIFY(!s.open(SysParameterScreens::Screen::Parameters, nullptr, &created));
    QVERIFY(!created);
    QCOMPARE(f.sink.texts(), QStringList{SysParameterScreens::openFailedText()});
}

QTEST_MAIN(tst_sysparameterscreens)
#include "tst_sysparameterscreens.moc"
