#include "TIniIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

// A small reader and writer of Windows-style initialisation files. Every call reads the file
// afresh and every write replaces it atomically, so several screens and workstations sharing
// the file see each other's values at once. Lines that are not touched (comments, other
// sections, other keys) keep their text and order.
namespace {

const char *const kMissing = "INI文件不存在,请先指定要访问的INI文件";

struct IniText {
    QStringList lines;      // without line endings
    QString eol = QStringLiteral("\n");
};

QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith('[')) return {};
    const qsizetype close = t.indexOf(']');
    if (close < 0) return {};
    return t.mid(1, close - 1).trimmed();
}

bool isSection(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith('[') && t.indexOf(']') > 0;
}

// The key of a "key=value" line, or an empty text for comments and other lines.
QString keyOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#') || isSection(t)) return {};
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0) return {};
    return t.left(eq).trimmed();
}

QString valueOf(const QString &line)
{
    return line.mid(line.indexOf('=') + 1).trimmed();
}

IniText load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw IniError(QStringLiteral("INI文件“%1”无法读取：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw IniError(QStringLiteral("INI文件“%1”无法读取：%2").arg(QDir::toNativeSeparators(path), f.errorString()));

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        // Files written by older installations are in the Chinese Windows code page.
        QStringDecoder gb("GB18030");
        text = gb(bytes);
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    IniText ini;
    if (text.contains(QStringLiteral("\r\n"))) ini.eol = QStringLiteral("\r\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ini.lines = text.split('\n');
    // A final line ending leaves one empty item behind; it is written back as that line ending.
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty()) ini.lines.removeLast();
    return ini;
}

void save(const QString &path, const IniText &ini)
{
    QSaveFile f(path);
    const QByteArray bytes = ini.lines.isEmpty() ? QByteArray()
                                                 : (ini.lines.join(ini.eol) + ini.eol).toUtf8();
    // The file may hold the server password: only its owner reads it.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(bytes) != bytes.size() || !f.commit())
        throw IniError(QStringLiteral("INI文件“%1”无法写入：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
}

// Index of the line holding section/key, -1 when missing. *sectionEnd receives the index after
// the last key line of the first matching section (-1 when the section is missing).
int find(const IniText &ini, const QString &section, const QString &key, int *sectionEnd = nullptr)
{
    int inSection = -1;     // index of the matching section header we are in, -1 otherwise
    bool seen = false;
    int end = -1;
    for (int i = 0; i < ini.lines.size(); ++i) {
        const QString &line = ini.lines[i];
        if (isSection(line)) {
            if (seen) break;   // only the first matching section counts
            if (sectionOf(line).compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
                inSection = i;
                seen = true;
                end = i + 1;
            }
            continue;
        }
        if (inSection < 0) continue;
        const QString k = keyOf(line);
        if (k.isEmpty()) continue;   // blank lines and comments

        end = i + 1;
        if (k.compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
            if (sectionEnd) *sectionEnd = end;
            return i;
        }
    }
    if (sectionEnd) *sectionEnd = end;
    return -1;
}

}

bool TIniIo::IniFileExists() const
{
    if (path_.trimmed().isEmpty()) return false;
    const QFileInfo fi(path_);
    return fi.exists() && fi.isFile();
}

static void requireFile(const TIniIo &io)
{
    if (!io.IniFileExists()) throw IniError(QString::fromUtf8(kMissing));
}

QString TIniIo::ReadStringKey(const QString &section, const QString &key) const
{
    requireFile(*this);
    const IniText ini = load(path_);
    const int i = find(ini, section, key);
    return i < 0 ? QStringLiteral("NULL") : valueOf(ini.lines[i]);
}

bool TIniIo::ReadBoolKey(const QString &section, const QString &key) const
{
    requireFile(*this);
    const IniText ini = load(path_);
    const int i = find(ini, section, key);
    if (i < 0) return false;
    const QString v = valueOf(ini.lines[i]);
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void TIniIo::WriteStringKey(const QString &section, const QString &key, const QString &value)
{
    requireFile(*this);
    IniText ini = load(path_);
    // A value cannot span lines: a line break would cut the file's structure.
    QString v = value;
    v.replace('\r', ' ').replace('\n', ' ');
    const QString line = key.trimmed() + '=' + v;
    int end = -1;
    const int i = find(ini, section, key, &end);
    if (i >= 0) {
        // Keep the key's spelling as it stands in the file.
        ini.lines[i] = ini.lines[i].left(ini.lines[i].indexOf('=')).trimmed() + '=' + v;
    } else if (end >= 0) {
        ini.lines.insert(end, line);
    } else {
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty()) ini.lines << QString();
        ini.lines << '[' + section.trimmed() + ']' << line;
    }
    save(path_, ini);
}

void TIniIo::WriteBoolKey(const QString &section, const QString &key, bool value)
{
    WriteStringKey(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniIo::WriteIntKey(const QString &section, const QString &key, int value)
{
    WriteStringKey(section, key, QString::number(value));
}
