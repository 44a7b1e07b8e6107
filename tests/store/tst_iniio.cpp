/*
 * Tests TIniIo on a set.ini kept in a fresh temporary folder. QtTest calls init before every test
 * function, so each test gets a new folder and path, while the single ini_ object is kept and only
 * pointed at the new path. Section and key names match without regard to case. A missing key reads
 * as "NULL" or false. Writes keep comments, line endings and other sections, and a missing file
 * makes every read and write throw IniError without creating the file. Files in GB18030 are read,
 * then written back as UTF-8.
 */
#include "TIniIo.h"
#include "Unprivileged.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// set.ini: Windows-style rules, other lines kept, old files in the Chinese code page read.
class TestIniIo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void readsAndWritesKeys();
    void booleans_data();
    void booleans();
    void missingFileRefusesEveryOperation();
    void unreadableFileGivesClearError();
    void keepsOtherLines();
    void readsGb18030();
    void valuesRoundTrip_data();
    void valuesRoundTrip();

private:
    QString write(const QByteArray &bytes);
    QByteArray text() const;
    // Held by pointer so init can replace it; the replaced folder is deleted together with the
    // set.ini inside it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    TIniIo ini_;
};

void TestIniIo::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    path_ = dir_->filePath("set.ini");
    ini_.setIniFilePath(path_);
}

// Truncates, so each call sets the whole file content; the file does not exist until a test calls
// this.
QString TestIniIo::write(const QByteArray &bytes)
{
    QFile f(path_);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path_;
}

QByteArray TestIniIo::text() const
{
    QFile f(path_);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void TestIniIo::readsAndWritesKeys()
{
    write("[KP]\nISFIRSTRUN=1\n");
    QVERIFY(ini_.IniFileExists());
    QVERIFY(ini_.ReadBoolKey("kp", "isfirstrun"));          // letter case ignored
    // A key that is absent reads as the text "NULL", not as an empty string.
    QCOMPARE(ini_.ReadStringKey("KP", "DATAOBJECT"), QStringLiteral("NULL"));
    QVERIFY(!ini_.ReadBoolKey("UPDATE", "ISBN"));
    ini_.WriteBoolKey("KP", "ISFIRSTRUN", false);
    ini_.WriteStringKey("KP", "DATAOBJECT", "ACCESS");
    ini_.WriteIntKey("SYSPARAMETER", "BACKUPONEXIT", 1);
    ini_.WriteStringKey("SYSPARAMETER", "BACKUPPATH", "");
    // The new section is appended after a blank line, names are written in the case the caller
    // gives, the integer is written as decimal text, and an empty value still writes "KEY=".
    QCOMPARE(text(), QByteArray("[KP]\nISFIRSTRUN=0\nDATAOBJECT=ACCESS\n\n[SYSPARAMETER]\nBACKUPONEXIT=1\nBACKUPPATH=\n"));
    // An empty value reads back as empty, which tells it apart from the "NULL" given for a missing
    // key.
    QCOMPARE(ini_.ReadStringKey("SysParameter", "BackupPath"), QString(""));
    QVERIFY(ini_.ReadBoolKey("SYSPARAMETER", "BACKUPONEXIT"));
}

void TestIniIo::booleans_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("true") << QByteArray("True") << true;
    // The value is trimmed before it is judged, "True" counts regardless of case, and any text
    // other than 1 or true, such as "yes", reads as false.
    QTest::newRow("blanks") << QByteArray("  1 ") << true;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("other") << QByteArray("yes") << false;
}

void TestIniIo::booleans()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    write("[KP]\nISNT=" + value + "\n");
    QCOMPARE(ini_.ReadBoolKey("KP", "ISNT"), expected);
}

void TestIniIo::missingFileRefusesEveryOperation()
{
    const QString expected = QStringLiteral("INI文件不存在,请先指定要访问的INI文件");
    // True only when IniError carries exactly the expected message; a call that returns normally
    // gives false, and an exception of another type is not caught here.
    auto refuses = [&](const std::function<void()> &op) {
        try {
            op();
        } catch (const IniError &e) {
            return e.message() == expected;
        }
        return false;
    };
    // Three ways the file can be missing: a path not yet written in this folder, an empty path,
    // and a path that names a folder.
    for (const QString &path : {path_, QString(), dir_->path()}) {
        ini_.setIniFilePath(path);
        QVERIFY(!ini_.IniFileExists());
        QVERIFY(refuses([&] { ini_.ReadBoolKey("KP", "ISFIRSTRUN"); }));
        QVERIFY(refuses([&] { ini_.ReadStringKey("KP", "SERVER"); }));
        QVERIFY(refuses([&] { ini_.WriteBoolKey("KP", "ISFIRSTRUN", true); }));
        QVERIFY(refuses([&] { ini_.WriteIntKey("KP", "X", 1); }));
        QVERIFY(refuses([&] { ini_.WriteStringKey("KP", "SERVER", "x"); }));
    }
    QVERIFY(!QFile::exists(path_));    // a write never creates the file
}

void TestIniIo::unreadableFileGivesClearError()
{
    if (ranAsUnprivilegedUser()) return;   // root reads every file
    write("[KP]\nISFIRSTRUN=1\n");
    // Write-only, so opening the file for reading fails and the error must name both the path and
    // the reason.
    QFile::setPermissions(path_, QFile::WriteOwner);
    try {
        ini_.ReadBoolKey("KP", "ISFIRSTRUN");
        QFAIL("no error");
    } catch (const IniError &e) {
        QVERIFY2(e.message().contains(path_) && e.message().contains(QStringLiteral("无法读取")), qPrintable(e.message()));
    }
    // Read access is restored so the folder can be cleaned up.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

void TestIniIo::keepsOtherLines()
{
    // CRLF endings, comments, a lower-case section name and spaces around "=" in the input.
    write("; installed settings\r\n[kp]\r\nIsFirstRun = 1\r\n; server\r\nSERVER=db1\r\n\r\n[UPDATE]\r\nISBN=0\r\n");
    ini_.WriteBoolKey("KP", "ISFIRSTRUN", false);
    ini_.WriteStringKey("KP", "PORT", "SINGLE");
    ini_.WriteBoolKey("update", "isbn", true);
    // Expected result: the existing line keeps its own name case but loses the spaces around "=",
    // and the new PORT key goes at the end of its section, before the blank line. Every line keeps
    // CRLF.
    QCOMPARE(text(), QByteArray("; installed settings\r\n[kp]\r\nIsFirstRun=0\r\n; server\r\nSERVER=db1\r\nPORT=SINGLE\r\n"
                                "\r\n[UPDATE]\r\nISBN=1\r\n"));
}

void TestIniIo::readsGb18030()
{
    QStringEncoder gb("GB18030");
    // The bytes are GB18030, not UTF-8, so reading them correctly proves the code page is
    // detected.
    const QByteArray bytes = gb(QStringLiteral("[SYSPARAMETER]\nPICPATH=/home/馆员/背景图片.jpg\n"));
    write(bytes);
    QCOMPARE(ini_.ReadStringKey("SYSPARAMETER", "PICPATH"), QStringLiteral("/home/馆员/背景图片.jpg"));
    // Written back as UTF-8, the other value kept.
    ini_.WriteStringKey("SYSPARAMETER", "BACKUPPATH", QStringLiteral("/备份"));
    QCOMPARE(QString::fromUtf8(text()),
             QStringLiteral("[SYSPARAMETER]\nPICPATH=/home/馆员/背景图片.jpg\nBACKUPPATH=/备份\n"));
}

void TestIniIo::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("commas") << QStringLiteral("a,b, c");
    // Quotes, commas, "=", ";" and brackets must come back unchanged, and the file text below
    // shows they are written with no quoting or escaping added.
    QTest::newRow("double quotes") << QStringLiteral("\"p,w\"d\"");
    QTest::newRow("apostrophes") << QStringLiteral("' or '1'='1");
    QTest::newRow("equals and semicolon") << QStringLiteral("x=y;z");
    QTest::newRow("brackets") << QStringLiteral("[KP]");
    QTest::newRow("chinese") << QStringLiteral("服务器：图书馆");
}

void TestIniIo::valuesRoundTrip()
{
    QFETCH(QString, value);
    write("[KP]\nPWD=old\nUID=sa\n");
    ini_.WriteStringKey("KP", "PWD", value);
    QCOMPARE(ini_.ReadStringKey("KP", "PWD"), value);
    QCOMPARE(ini_.ReadStringKey("KP", "UID"), QStringLiteral("sa"));
    QCOMPARE(QString::fromUtf8(text()), "[KP]\nPWD=" + value + "\nUID=sa\n");
}

QTEST_APPLESS_MAIN(TestIniIo)
#include "tst_iniio.moc"
