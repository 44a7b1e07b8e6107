#pragma once
#include <QString>
#include <stdexcept>

// Raised by every TIniIo operation when the file is not named or does not exist.
class IniError : public std::runtime_error {
public:
    explicit IniError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }
private:
    QString message_;
};

// Reads and writes the workstation's set.ini (sections KP, SYSPARAMETER, UPDATE). Booleans are
// stored as 1/0; a missing key reads as false or as the text "NULL". Writes reach the file at
// once and leave it readable by its owner only (0600). Every operation first checks that the
// file exists and otherwise throws IniError "INI文件不存在,请先指定要访问的INI文件". The file is
// UTF-8; a file in GB18030 is read too.
class TIniIo {
public:
    QString IniFilePath() const { return path_; }
    void setIniFilePath(const QString &path) { path_ = path.trimmed(); }

    bool ReadBoolKey(const QString &section, const QString &key) const;
    QString ReadStringKey(const QString &section, const QString &key) const;
    void WriteBoolKey(const QString &section, const QString &key, bool value);
    void WriteIntKey(const QString &section, const QString &key, int value);
    void WriteStringKey(const QString &section, const QString &key, const QString &value);
    bool IniFileExists() const;

private:
    QString path_;
};
