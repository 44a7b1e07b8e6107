/*
 * Tests Password. hash yields a salted string that starts with the scheme name and the 50000
 * iteration count. isHashed accepts only well-formed strings of that scheme. verify checks a
 * password against such a hash, and for any other stored text it falls back to exact string
 * comparison, reporting which path it took through the optional plain flag.
 */
#include "Password.h"

#include <QTest>

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void hashVerifies();
    void plainRowsAccepted();
    void foreignHashTreatedAsPlain_data();
    void foreignHashTreatedAsPlain();
};

void TestPassword::hashVerifies()
{
    const QString h = Password::hash("62938");
    QVERIFY(h.startsWith("pbkdf2-sha256$50000$"));
    QVERIFY(Password::isHashed(h));
    QVERIFY(h != Password::hash("62938"));          // a new salt every time
    bool plain = true;
    QVERIFY(Password::verify(h, "62938", &plain));
    QVERIFY(!plain);
    QVERIFY(!Password::verify(h, "62938 "));         // blanks count
    QVERIFY(!Password::verify(h, ""));
    // The stored hash itself, given as the password, does not verify.
    QVERIFY(!Password::verify(h, h));
    const QString cn = Password::hash(QStringLiteral("口令'\""));
    QVERIFY(Password::verify(cn, QStringLiteral("口令'\"")));
}

void TestPassword::plainRowsAccepted()
{
    bool plain = false;
    QVERIFY(!Password::isHashed("62938"));
    QVERIFY(Password::verify("62938", "62938", &plain));
    QVERIFY(plain);
    QVERIFY(!Password::verify("62938", " 62938"));
    QVERIFY(Password::verify("", ""));
}

void TestPassword::foreignHashTreatedAsPlain_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("other scheme") << "md5$1$AAAA$BBBB";
    // A malformed or unknown string is treated as plain text, so only the whole stored string,
    // compared exactly, is accepted.
    QTest::newRow("huge iteration count") << "pbkdf2-sha256$999999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAA";
    QTest::newRow("bad base64") << "pbkdf2-sha256$1000$!!$AAAA";
    QTest::newRow("missing part") << "pbkdf2-sha256$1000$AAAA";
}

void TestPassword::foreignHashTreatedAsPlain()
{
    QFETCH(QString, stored);
    QVERIFY(!Password::isHashed(stored));
    QVERIFY(!Password::verify(stored, "62938"));
    QVERIFY(Password::verify(stored, stored));
}

QTEST_APPLESS_MAIN(TestPassword)
#include "tst_password.moc"
