/*
 * hash draws a random salt, derives the key through derive and writes the scheme, iteration count,
 * salt and key, the last two in base64. isHashed and verify share parse, and verify derives again
 * with the stored salt, count and key length. Every comparison, hashed or plain, goes through
 * sameBytes.
 */
#include "Password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 50000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// A stored value asking for more work than this is not one of ours; it is refused rather than
// letting a crafted row stall the login.
constexpr int kMaxIterations = 5000000;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString &stored, Parsed *out)
{
    const QStringList parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A decoding error makes a result test false, and an empty salt or key is refused too, so such
    // a row is treated as plain text.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.isEmpty()) return false;
    if (out) *out = {iterations, salt.decoded, key.decoded};
    return true;
}

QByteArray derive(const QString &plain, const QByteArray &salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt, iterations,
                                              quint64(length));
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Differing lengths are folded into diff first, so a prefix of the stored bytes never matches.
    unsigned diff = unsigned(a.size() ^ b.size());
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) diff |= unsigned(quint8(a[i]) ^ quint8(b[i]));
    return diff == 0;
}
}

namespace Password {

QString hash(const QString &plain)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Four 32-bit words fill the 16 salt bytes exactly, which relies on kSaltBytes being a
    // multiple of four.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray key = derive(plain, salt, kIterations, kKeyBytes);
    return QStringLiteral("%1$%2$%3$%4").arg(kScheme).arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool isHashed(const QString &stored) { return parse(stored, nullptr); }

bool verify(const QString &stored, const QString &plain, bool *storedPlain)
{
    Parsed p;
    if (parse(stored, &p)) {
        if (storedPlain) *storedPlain = false;
        // The derived length follows the stored key, so a key of another length is still compared
        // at its own size.
        return sameBytes(derive(plain, p.salt, p.iterations, int(p.key.size())), p.key);
    }
    // The stored value is not a hash, so it is compared byte for byte with the UTF-8 of plain.
    if (storedPlain) *storedPlain = true;
    return sameBytes(stored.toUtf8(), plain.toUtf8());
}

}
