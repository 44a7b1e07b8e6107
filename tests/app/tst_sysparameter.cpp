/*
 * Tests LoadSysParameter, which turns the SysParameter table into one TSysParameter. An empty
 * table gives built-in defaults and writes nothing. A stored row is copied with only the mark
 * columns trimmed, NULL columns read as false, 0 or empty, the row with the lowest ID is the one
 * read, and a missing table throws DbError. It also pins down the layout of DefaultCardBackInfor.
 */
#include "Database.h"
#include "SchemaEditor.h"
#include "SysParameter.h"
#include "TestDb.h"

#include <QTest>

// The parameter row is read whole; without a row the program runs on its defaults.
class TestSysParameter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void noRowGivesDefaults();
    void storedRowIsCopied();
    void rowWithNullsReadsFalseAndZero();
    void rowOfLowestIdIsRead();
    void missingTableIsAnError();
};

// Every column but ID is nullable, so each test can insert a partial row and leave the rest NULL.
static void makeTable(Database &db)
{
    SchemaEditor::createTableIfMissing(db, "SysParameter",
        "ID*int identity(1,1)|AutoCreateBookNum*bit NULL|B_FrontMark*nvarchar(50) NULL|B_BehindMark*nvarchar(50) NULL|"
        "B_Length*int NULL|AutoCreateMagazineNum*bit NULL|M_FrontMark*nvarchar(50) NULL|M_BehindMark*nvarchar(50) NULL|"
        "M_Length*int NULL|AutoCreateReaderNum*bit NULL|R_FrontMark*nvarchar(50) NULL|R_BehindMark*nvarchar(50) NULL|"
        "R_Length*int NULL|PageSize*int NULL|CardTitle*nvarchar(50) NULL|CardBackInfor*text NULL|"
        "AutoBookOutTimeWarn*bit NULL|AutoMagazineOutTimeWarn*bit NULL");
}

void TestSysParameter::noRowGivesDefaults()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    const TSysParameter p = LoadSysParameter(t.db());
    QCOMPARE(p.AutoCreateBookNum, true);
    QCOMPARE(p.B_Length, 5);
    QCOMPARE(p.AutoCreateMagazineNum, true);
    QCOMPARE(p.M_Length, 5);
    // Unlike books and journals, readers are not numbered automatically by default, and their
    // length is 4 rather than 5.
    QCOMPARE(p.AutoCreateReaderNum, false);
    QCOMPARE(p.R_Length, 4);
    QVERIFY(p.B_FrontMark.isEmpty() && p.M_BehindMark.isEmpty() && p.R_FrontMark.isEmpty());
    QCOMPARE(p.PageSize, 100);
    QCOMPARE(p.CardTitle, QStringLiteral("借书证"));
    QCOMPARE(p.CardBackInfor, DefaultCardBackInfor());
    QCOMPARE(p.AutoBookOutTimeWarn, true);
    QCOMPARE(p.AutoMagazineOutTimeWarn, true);
    // Loading writes nothing.
    QCOMPARE(t.db().scalar("select count(*) from SysParameter").toInt(), 0);

    // The card text: a blank first line, the heading after 17 blanks, lines apart by empty ones.
    const QStringList lines = DefaultCardBackInfor().split('\n');
    QCOMPARE(lines.value(0), QString());
    QCOMPARE(lines.value(1), QString(17, ' ') + QStringLiteral("使用说明"));
    QCOMPARE(lines.value(3), QStringLiteral("1．借书证只限本人使用，借阅书籍时请出示本证。"));
    QCOMPARE(lines.value(9), QStringLiteral("(用户可在：系统管理->借书证打印设置 进行设置)"));
    // Lines are split by \n alone, so no \r is left in the text.
    QVERIFY(!DefaultCardBackInfor().contains('\r'));
}

void TestSysParameter::storedRowIsCopied()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    const QString back = QStringLiteral("  第一行\n第二行 ");
    // Values bind by position. M_BehindMark and R_FrontMark are not listed and stay NULL.
    t.db().exec("insert into SysParameter (AutoCreateBookNum,B_FrontMark,B_BehindMark,B_Length,AutoCreateMagazineNum,"
                "M_FrontMark,M_Length,AutoCreateReaderNum,R_BehindMark,R_Length,PageSize,CardTitle,CardBackInfor,"
                "AutoBookOutTimeWarn,AutoMagazineOutTimeWarn) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {false, " B ", "x  ", 7, false, "\tM", 3, true, " r", 10, 25, " 读者证 ", back, false, true});
    const TSysParameter p = LoadSysParameter(t.db());
    QCOMPARE(p.AutoCreateBookNum, false);
    // " B ", "x  " and "\tM" come back as B, x and M, so trimming removes tabs as well as spaces.
    QCOMPARE(p.B_FrontMark, QStringLiteral("B"));
    QCOMPARE(p.B_BehindMark, QStringLiteral("x"));
    QCOMPARE(p.B_Length, 7);
    QCOMPARE(p.AutoCreateMagazineNum, false);
    QCOMPARE(p.M_FrontMark, QStringLiteral("M"));
    QCOMPARE(p.M_Length, 3);
    QCOMPARE(p.AutoCreateReaderNum, true);
    QCOMPARE(p.R_BehindMark, QStringLiteral("r"));
    QCOMPARE(p.R_Length, 10);
    QCOMPARE(p.PageSize, 25);
    // Only the marks are trimmed; the other texts are as stored.
    QCOMPARE(p.CardTitle, QStringLiteral(" 读者证 "));
    QCOMPARE(p.CardBackInfor, back);
    QCOMPARE(p.AutoBookOutTimeWarn, false);
    QCOMPARE(p.AutoMagazineOutTimeWarn, true);
}

void TestSysParameter::rowWithNullsReadsFalseAndZero()
{
    // The row the card screen creates first: only the card title is set.
    TestDb t(currentEngine());
    makeTable(t.db());
    t.db().exec("insert into SysParameter (CardTitle,CardBackInfor) values (?,?)", {QStringLiteral("借书证"), ""});
    const TSysParameter p = LoadSysParameter(t.db());
    QCOMPARE(p.AutoCreateBookNum, false);
    QCOMPARE(p.AutoCreateMagazineNum, false);
    QCOMPARE(p.AutoCreateReaderNum, false);
    // NULL lengths and page size read 0, not the defaults 5, 4 and 100; the defaults apply only
    // when there is no row at all.
    QCOMPARE(p.B_Length, 0);
    QCOMPARE(p.M_Length, 0);
    QCOMPARE(p.R_Length, 0);
    QCOMPARE(p.PageSize, 0);
    QCOMPARE(p.AutoBookOutTimeWarn, false);
    QCOMPARE(p.CardTitle, QStringLiteral("借书证"));
    QCOMPARE(p.CardBackInfor, QString());
}

void TestSysParameter::rowOfLowestIdIsRead()
{
    // The screens write the row of the lowest ID; a second row (stored first here, and the
    // first row changed afterwards) is never the one read.
    TestDb t(currentEngine());
    makeTable(t.db());
    // The IDs are set explicitly, with ID 2 inserted first and ID 1 changed last. Neither
    // insertion order nor last change decides which row is read; only the lowest ID does.
    t.db().exec("insert into SysParameter (ID,PageSize,CardTitle) values (?,?,?)", {2, 20, QStringLiteral("第二行")});
    t.db().exec("insert into SysParameter (ID,PageSize,CardTitle) values (?,?,?)", {1, 10, QStringLiteral("第一行")});
    t.db().exec("update SysParameter set PageSize=? where ID=?", {30, 1});
    const TSysParameter p = LoadSysParameter(t.db());
    QCOMPARE(p.PageSize, 30);
    QCOMPARE(p.CardTitle, QStringLiteral("第一行"));
}

void TestSysParameter::missingTableIsAnError()
{
    TestDb t(currentEngine());
    // No table is created here, so the load reads a missing table.
    QVERIFY_THROWS_EXCEPTION(DbError, LoadSysParameter(t.db()));
}

QTEST_MAIN(TestSysParameter)
#include "tst_sysparameter.moc"
