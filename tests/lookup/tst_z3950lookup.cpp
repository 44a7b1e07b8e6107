// Searches against a yaz-ztest server on the loopback address: Z39.50 and SRU answers mapped
// into the editors' fields, refusing and diagnosing servers, the time-out, and a search
// overtaken by the next one.
#include "Z3950Lookup.h"
#include "Z3950Mapping.h"
#include "Z3950Search.h"
#include "ZtestServer.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(Z3950Server::Protocol)

class tst_Z3950Lookup : public QObject {
    Q_OBJECT
private:
    ZtestServer ztest_;

    Z3950Server server(const QString &name, const QString &database = QStringLiteral("Default"),
                       Z3950Server::Protocol protocol = Z3950Server::Protocol::Z3950,
                       const QString &charset = QStringLiteral("UTF-8")) const
    {
        Z3950Server s;
        s.name = name;
        s.host = QStringLiteral("127.0.0.1");
        s.port = ztest_.port();
        s.database = database;
        s.syntax = QStringLiteral("USMARC");
        s.charset = charset;
        s.protocol = protocol;
        return s;
    }
    Z3950Server deadServer() const
    {
        Z3950Server s = server(QStringLiteral("关闭的服务器"));
        s.port = ZtestServer::freePort();
        return s;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QList<BookLookupRecord>>();
        QVERIFY2(ztest_.start(), "yaz-ztest did not start");
    }

    void answerMapsIntoFields_data()
    {
        QTest::addColumn<Z3950Server::Protocol>("protocol");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("charset");
        QTest::newRow("z3950 title") << Z3950Server::Protocol::Z3950 << int(Z3950Lookup::By::Title) << "computer" << "UTF-8";
        QTest::newRow("z3950 isbn") << Z3950Server::Protocol::Z3950 << int(Z3950Lookup::By::Isbn) << "7" << "UTF-8";
        // Records of a GBK server are converted by YAZ before they are cut.
        QTest::newRow("z3950 gbk") << Z3950Server::Protocol::Z3950 << int(Z3950Lookup::By::Title) << "computer" << "GBK";
        QTest::newRow("sru title") << Z3950Server::Protocol::Sru << int(Z3950Lookup::By::Title) << "computer" << "UTF-8";
        QTest::newRow("sru isbn") << Z3950Server::Protocol::Sru << int(Z3950Lookup::By::Isbn) << "7" << "UTF-8";
    }
    // The server's records arrive through the lookup's thread, at most maxRecords of them,
    // each with the fields of the test server's record.
    void answerMapsIntoFields()
    {
        QFETCH(Z3950Server::Protocol, protocol);
        QFETCH(int, by);
        QFETCH(QString, text);
        QFETCH(QString, charset);
        Z3950Lookup lookup;
        lookup.setServers({server(QStringLiteral("测试服务器"), QStringLiteral("Default"), protocol, charset)});
        lookup.setMaxRecords(3);
        QSignalSpy found(&lookup, &Z3950Lookup::booksFound);
        QSignalSpy failed(&lookup, &Z3950Lookup::failed);
        lookup.startBooks(Z3950Lookup::By(by), text);
        QVERIFY(lookup.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(found.count() + failed.count(), 1, 15000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        const auto records = found.at(0).at(0).value<QList<BookLookupRecord>>();
        QCOMPARE(found.at(0).at(1).toString(), QStringLiteral("测试服务器"));
        QVERIFY(!records.isEmpty() && records.size() <= 3);
        const BookLookupRecord &r = records.first();
        QCOMPARE(r.title, QStringLiteral("How to program a computer"));
        QCOMPARE(r.writer, QStringLiteral("Jack Collins"));
        QCOMPARE(r.pages, QStringLiteral("p. cm."));
        QCOMPARE(r.language, QStringLiteral("eng"));
        QVERIFY(!lookup.isRunning());
    }

    // The query each protocol sends, with a quote in the text escaped.
    void queryText_data()
    {
        QTest::addColumn<Z3950Server::Protocol>("protocol");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("expected");
        using P = Z3950Server::Protocol;
        QTest::newRow("pqf isbn") << P::Z3950 << int(Z3950Lookup::By::Isbn) << "@attr 1=7 \"a\\\"b\"";
        QTest::newRow("pqf issn") << P::Z3950 << int(Z3950Lookup::By::Issn) << "@attr 1=8 \"a\\\"b\"";
        QTest::newRow("pqf title") << P::Z3950 << int(Z3950Lookup::By::Title) << "@attr 1=4 \"a\\\"b\"";
        QTest::newRow("cql isbn") << P::Sru << int(Z3950Lookup::By::Isbn) << "bath.isbn=\"a\\\"b\"";
        QTest::newRow("cql issn") << P::Sru << int(Z3950Lookup::By::Issn) << "bath.issn=\"a\\\"b\"";
        QTest::newRow("cql title") << P::Sru << int(Z3950Lookup::By::Title) << "dc.title=\"a\\\"b\"";
    }
    void queryText()
    {
        QFETCH(Z3950Server::Protocol, protocol);
        QFETCH(int, by);
        QFETCH(QString, expected);
        QCOMPARE(Z3950QueryText(protocol, Z3950Lookup::By(by), QStringLiteral(" a\"b ")), expected);
    }

    // A server that is not listening, one that answers the search with a diagnostic and one that
    // refuses to present its records are each named with what went wrong; the next server answers.
    void failingServersAreNamedAndSkipped()
    {
        Z3950Lookup lookup;
        // The test server refuses to present records in the Explain syntax.
        Z3950Server explain = server(QStringLiteral("错格式服务器"));
        explain.syntax = QStringLiteral("Explain");
        lookup.setServers({deadServer(), server(QStringLiteral("错库服务器"), QStringLiteral("Nope")), explain,
                           server(QStringLiteral("好服务器"))});
        QSignalSpy found(&lookup, &Z3950Lookup::booksFound);
        QSignalSpy skipped(&lookup, &Z3950Lookup::serverFailed);
        lookup.startBooks(Z3950Lookup::By::Title, QStringLiteral("computer"));
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 15000);
        QCOMPARE(found.at(0).at(1).toString(), QStringLiteral("好服务器"));
        QCOMPARE(skipped.count(), 3);
        const QString syntax = skipped.at(2).at(0).toString();
        QVERIFY2(syntax.contains(QStringLiteral("错格式服务器")) && syntax.contains(QStringLiteral("Bib-1:239")),
                 qPrintable(syntax));
        const QString dead = skipped.at(0).at(0).toString();
        QVERIFY2(dead.contains(QStringLiteral("关闭的服务器")) && dead.contains(QStringLiteral("Connect failed")),
                 qPrintable(dead));
        const QString diag = skipped.at(1).at(0).toString();
        QVERIFY2(diag.contains(QStringLiteral("错库服务器")) && diag.contains(QStringLiteral("109")), qPrintable(diag));
    }

    // No server answers: one failure naming each server with its reason.
    void noServerAnswers()
    {
        Z3950Lookup lookup;
        Z3950Server slow = server(QStringLiteral("慢服务器"), QStringLiteral("Slow"));
        lookup.setServers({deadServer(), server(QStringLiteral("错库服务器"), QStringLiteral("Nope")), slow});
        lookup.setTimeoutSeconds(1);   // the slow database takes about three seconds
        QSignalSpy found(&lookup, &Z3950Lookup::booksFound);
        QSignalSpy failed(&lookup, &Z3950Lookup::failed);
        lookup.startBooks(Z3950Lookup::By::Title, QStringLiteral("computer"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 15000);
        QVERIFY(found.isEmpty());
        const QString message = failed.at(0).at(0).toString();
        for (const char *part : {"关闭的服务器", "Connect failed", "错库服务器", "Database unavailable", "慢服务器", "Timeout"})
            QVERIFY2(message.contains(QString::fromUtf8(part)), qPrintable(message));
    }

    // The first server that answers gives the result even with no hits: the next is not asked.
    void zeroHitsEndTheSearch()
    {
        Z3950Lookup lookup;
        lookup.setServers({server(QStringLiteral("空服务器")), server(QStringLiteral("第二个"))});
        QSignalSpy found(&lookup, &Z3950Lookup::booksFound);
        QSignalSpy failed(&lookup, &Z3950Lookup::failed);
        // The test server counts a number term as that many hits.
        lookup.startBooks(Z3950Lookup::By::Isbn, QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 15000);
        QVERIFY(found.isEmpty());
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("服务器“空服务器”没有检索到相匹配的记录。"));
    }

    // A search started before the first answers: only the second answer arrives, and a
    // cancelled search never answers.
    void newerSearchWins()
    {
        Z3950Lookup lookup;
        QSignalSpy found(&lookup, &Z3950Lookup::booksFound);
        QSignalSpy failed(&lookup, &Z3950Lookup::failed);
        lookup.setServers({server(QStringLiteral("先"), QStringLiteral("Slow"))});
        lookup.startBooks(Z3950Lookup::By::Title, QStringLiteral("computer"));
        QTest::qWait(300);
        lookup.setServers({server(QStringLiteral("后"))});
        lookup.startBooks(Z3950Lookup::By::Title, QStringLiteral("computer"));
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 15000);
        QCOMPARE(found.at(0).at(1).toString(), QStringLiteral("后"));
        QTest::qWait(4000);   // the slow answer has come back by now and was dropped
        QCOMPARE(found.count(), 1);

        lookup.startBooks(Z3950Lookup::By::Title, QStringLiteral("computer"));
        lookup.cancel();
        QVERIFY(!lookup.isRunning());
        QTest::qWait(1000);
        QCOMPARE(found.count(), 1);
        QVERIFY(failed.isEmpty());
    }

    void emptyInputAndEmptyList()
    {
        Z3950Lookup lookup;
        QSignalSpy failed(&lookup, &Z3950Lookup::failed);
        lookup.setServers({server(QStringLiteral("好服务器"))});
        lookup.startBooks(Z3950Lookup::By::Title, QStringLiteral("  "));
        lookup.setServers({});
        lookup.startMagazines(Z3950Lookup::By::Issn, QStringLiteral("1234-5678"));
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("请输入检索内容！"));
        QVERIFY(failed.at(1).at(0).toString().contains(QStringLiteral("没有设置Z39.50/SRU服务器")));
    }
};

QTEST_GUILESS_MAIN(tst_Z3950Lookup)
#include "tst_z3950lookup.moc"
