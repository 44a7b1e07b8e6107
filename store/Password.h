#pragma once
#include <QString>

// Passwords are stored as salted PBKDF2-SHA256: "pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>".
namespace Password {
QString hash(const QString &plain);
bool isHashed(const QString &stored);
// True when plain is the password stored. A stored value that is not a hash is compared as
// plain text (a row written before hashing); *storedPlain then tells the caller to rewrite it.
bool verify(const QString &stored, const QString &plain, bool *storedPlain = nullptr);
}
