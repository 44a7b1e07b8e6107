// The server list of set.ini and the screen that edits it: adding, editing, ordering, removing,
// saving, and testing a server against a yaz-ztest server on the loopback address.
#include "ScreenDriver.h"
#include "TIniIo.h"
#include "TfrmZ3950Servers.h"
#include "Z3950ServerList.h"
#include "ZtestServer.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// One yaz-ztest server and one set.ini file serve every slot. init() rewrites the file and resets
// the sink before each one, so no slot sees another's saved list or messages.
class tst_Z3950Servers : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase. Its port is what editAndSave types into the screen and what
    // testConnection saves as a live server.
    ZtestServer ztest_;
    // Holds set.ini for the whole run. freshIni() overwrites the same path each time.
    QTemporaryDir dir_;
    TIniIo ini_;
    // Installed as the current MessageSink, so every box the screen shows is logged here, and
    // every question takes its answer from answers, then from defaultAnswer.
    ScriptedMessageSink sink_;

    // Truncates set.ini to a file with no Z3950 section. That is the state in which load() returns
    // the default list.
    void freshIni()
    {
        const QString path = dir_.filePath(QStringLiteral("set.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[KP]\nDATAOBJECT=ACCESS\n");
        f.close();
        ini_.setIniFilePath(path);
    }
    // Clicks through the mouse, so the button's own connection runs, as it does for a user.
    static void click(TfrmZ3950Servers &s, const char *name)
    {
        QTest::mouseClick(ScreenDriver::child<QPushButton>(&s, name), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        // Every later slot relies on this server, so the run stops here if the program cannot be
        // started.
        QVERIFY2(ztest_.start(), "yaz-ztest did not start");
        // Cleared again in cleanupTestCase, so the sink is never left installed once the test
        // object's members are destroyed.
        MessageSink::setCurrent(&sink_);
    }
    void cleanupTestCase() { MessageSink::setCurrent(nullptr); }
    void init()
    {
        freshIni();
        sink_.clear();
        sink_.answers.clear();
        // Every question is answered yes unless a slot puts its own answers first.
        sink_.defaultAnswer = true;
    }

    // A set.ini without the section offers the default list; a saved list comes back as saved,
    // and a shorter list saved over a longer one leaves none of the longer one behind.
    void iniRoundTrip()
    {
        // With no section present, both the list and the timeout come from the defaults.
        QCOMPARE(Z3950ServerList::load(ini_).size(), Z3950ServerList::defaults().size());
        QCOMPARE(Z3950ServerList::timeout(ini_), Z3950ServerList::kDefaultTimeout);
        Z3950Server a;
        a.name = QStringLiteral("国家馆");
        a.host = QStringLiteral("z.example.org");
        a.port = 2100;
        a.database = QStringLiteral("UCS01");
        a.syntax = QStringLiteral("CNMARC");
        a.charset = QStringLiteral("GBK");
        Z3950Server b = a;
        b.name = QStringLiteral("SRU馆");
        b.protocol = Z3950Server::Protocol::Sru;
        b.charset = QStringLiteral("UTF-8");
        // The timeout is stored together with the list, so 9 comes back through timeout().
        Z3950ServerList::save(ini_, {a, b}, 9);
        const QList<Z3950Server> back = Z3950ServerList::load(ini_);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].name, a.name);
        QCOMPARE(back[0].host, a.host);
        QCOMPARE(back[0].port, 2100);
        QCOMPARE(back[0].database, a.database);
        QCOMPARE(back[0].syntax, a.syntax);
        QCOMPARE(back[0].charset, a.charset);
        // a never sets protocol, so this shows the default is Z3950. b copies a and changes only
        // name, protocol and charset.
        QVERIFY(back[0].protocol == Z3950Server::Protocol::Z3950);
        QVERIFY(back[1].protocol == Z3950Server::Protocol::Sru);
        QCOMPARE(Z3950ServerList::timeout(ini_), 9);

        Z3950ServerList::save(ini_, {b}, 9);
        QCOMPARE(Z3950ServerList::load(ini_).size(), 1);
        // The second server's keys from the earlier save read back empty, so saving one server
        // leaves none of the old second entry.
        QCOMPARE(ini_.ReadStringKey(QStringLiteral("Z3950"), QStringLiteral("HOST2")), QString());
        // An emptied list stays empty rather than falling back to the defaults.
        Z3950ServerList::save(ini_, {}, 9);
        QVERIFY(Z3950ServerList::load(ini_).isEmpty());
    }

    // The librarian adds a server, fills it in, moves it to the top, removes another, saves.
    void editAndSave()
    {
        // The screen loads its rows from ini_ on construction, which here means the default list
        // of two.
        TfrmZ3950Servers s(ini_);
        auto *list = ScreenDriver::child<QTreeWidget>(&s, "ServerList");
        QCOMPARE(s.windowTitle(), QStringLiteral("Z39.50/SRU 服务器"));
        QCOMPARE(list->topLevelItemCount(), 2);

        // The new row is appended at the end and the edit fields below work on it. The row's
        // columns change as fields change, which is what the row 2 checks below rely on.
        click(s, "AddBtn");
        QCOMPARE(list->topLevelItemCount(), 3);
        auto *name = ScreenDriver::child<QLineEdit>(&s, "ServerName");
        // The name field is cleared first so that whatever the new row starts with does not stay
        // in front of the typed name.
        name->clear();
        ScreenDriver::typeText(name, QStringLiteral("本地测试"));
        ScreenDriver::typeText(ScreenDriver::child<QLineEdit>(&s, "ServerHost"), QStringLiteral("127.0.0.1"));
        ScreenDriver::child<QSpinBox>(&s, "ServerPort")->setValue(ztest_.port());
        ScreenDriver::typeText(ScreenDriver::child<QLineEdit>(&s, "ServerDatabase"), QStringLiteral("Default"));
        ScreenDriver::child<QComboBox>(&s, "ServerSyntax")->setCurrentText(QStringLiteral("USMARC"));
        ScreenDriver::child<QComboBox>(&s, "ServerCharset")->setCurrentText(QStringLiteral("UTF-8"));
        ScreenDriver::child<QComboBox>(&s, "ServerProtocol")->setCurrentText(QStringLiteral("SRU"));
        // Column 1 shows the name and column 7 the protocol.
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("本地测试"));
        QCOMPARE(list->topLevelItem(2)->text(7), QStringLiteral("SRU"));

        // From row 2, two moves bring the new server to row 0, where UpBtn is disabled.
        click(s, "UpBtn");
        click(s, "UpBtn");
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("本地测试"));
        QVERIFY(!ScreenDriver::child<QPushButton>(&s, "UpBtn")->isEnabled());

        // Remove the last one, after a "no" that keeps it.
        list->setCurrentItem(list->topLevelItem(2));
        // The first question gets "no". The second falls back to defaultAnswer, which is yes, so
        // the second click removes the row.
        sink_.answers = {false};
        click(s, "DeleteBtn");
        QCOMPARE(list->topLevelItemCount(), 3);
        click(s, "DeleteBtn");
        QCOMPARE(list->topLevelItemCount(), 2);
        // The first logged entry was the confirmation question, not a plain message.
        QVERIFY(sink_.log.at(0).question);

        ScreenDriver::child<QSpinBox>(&s, "TimeoutSeconds")->setValue(7);
        ScreenDriver::grab(&s, QStringLiteral("TfrmZ3950Servers"));
        click(s, "SaveBtn");
        QCOMPARE(sink_.last(), QStringLiteral("数据保存成功！"));
        const QList<Z3950Server> saved = Z3950ServerList::load(ini_);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0].name, QStringLiteral("本地测试"));
        QCOMPARE(saved[0].port, int(ztest_.port()));
        QCOMPARE(saved[0].database, QStringLiteral("Default"));
        QCOMPARE(saved[0].syntax, QStringLiteral("USMARC"));
        QVERIFY(saved[0].protocol == Z3950Server::Protocol::Sru);
        // Trace: defaults D0, D1 plus the new N, moved up twice, gives N, D0, D1. Deleting row 2
        // removes D1, leaving N and D0.
        QCOMPARE(saved[1].name, Z3950ServerList::defaults().first().name);
        QCOMPARE(Z3950ServerList::timeout(ini_), 7);
    }

    // A server without a host is not saved.
    void hostRequired()
    {
        TfrmZ3950Servers s(ini_);
        click(s, "AddBtn");
        click(s, "SaveBtn");
        QCOMPARE(sink_.last(), QStringLiteral("请输入服务器的主机地址！"));
        // COUNT reads "NULL" as it did on the fresh file, which shows the refused save wrote
        // nothing at all.
        QCOMPARE(ini_.ReadStringKey(QStringLiteral("Z3950"), QStringLiteral("COUNT")), QStringLiteral("NULL"));
    }

    // The rows are a live server, a port where nothing listens, and a database name the server
    // answers with a Bib-1 diagnostic. Success is an "infor" message and both failures are "warn".
    void testConnection_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("answers") << true << "Default" << "infor" << "测试连接成功！";
        QTest::newRow("not listening") << false << "Default" << "warn" << "Connect failed";
        QTest::newRow("diagnostic") << true << "Nope" << "warn" << "Database unavailable (Bib-1:109)";
    }
    void testConnection()
    {
        QFETCH(bool, listening);
        QFETCH(QString, database);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        Z3950Server z;
        z.name = QStringLiteral("本地测试");
        z.host = QStringLiteral("127.0.0.1");
        // freePort() gives a port with no listener, which produces the "Connect failed" text.
        z.port = listening ? ztest_.port() : ZtestServer::freePort();
        z.database = database;
        z.syntax = QStringLiteral("USMARC");
        // The server is saved before the screen is built, because the screen reads its list only
        // when constructed.
        Z3950ServerList::save(ini_, {z}, 5);
        TfrmZ3950Servers s(ini_);
        click(s, "TestBtn");
        // Exactly one message is shown per test, and it names the server as well as the outcome.
        QCOMPARE(sink_.log.size(), 1);
        QCOMPARE(sink_.log[0].kind, kind);
        QVERIFY2(sink_.last().contains(expected) && sink_.last().contains(QStringLiteral("本地测试")),
                 qPrintable(sink_.last()));
        QVERIFY(s.isEnabled());
    }
};

// QTEST_MAIN rather than the GUI-less variant, because the screen is a widget.
QTEST_MAIN(tst_Z3950Servers)
#include "tst_z3950servers.moc"
