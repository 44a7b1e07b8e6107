#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Reading members of a zip file (an .xlsx or .ods workbook) through minizip.
class ZipArchive {
public:
    explicit ZipArchive(const QString &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    bool contains(const QString &member) const;
    // The member's bytes; nullopt when it is missing, damaged, encrypted or larger than
    // MaxMemberSize once unpacked.
    std::optional<QByteArray> read(const QString &member) const;

    static constexpr qint64 MaxMemberSize = qint64(512) * 1024 * 1024;

private:
    void *zip_ = nullptr;
};
