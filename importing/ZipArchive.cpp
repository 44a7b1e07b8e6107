/*
 * Wraps a minizip handle opened from a file path and reads whole members into memory. The
 * constructor leaves the handle null when opening fails, and every call checks it. read first
 * locates the member through contains, which makes it minizip's current file, then reads it in 64
 * KiB chunks up to MaxMemberSize.
 */
#include "ZipArchive.h"

#include <QFile>
#include <minizip/unzip.h>

ZipArchive::ZipArchive(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    zip_ = unzOpen64(name.constData());
}

ZipArchive::~ZipArchive()
{
    if (zip_) unzClose(static_cast<unzFile>(zip_));
}

bool ZipArchive::contains(const QString &member) const
{
    // The last argument 1 asks for a case-sensitive name match. A successful locate also selects
    // the member for the calls in read.
    return zip_ && unzLocateFile(static_cast<unzFile>(zip_), member.toUtf8().constData(), 1) == UNZ_OK;
}

std::optional<QByteArray> ZipArchive::read(const QString &member) const
{
    if (!contains(member)) return std::nullopt;
    auto *z = static_cast<unzFile>(zip_);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
    if ((info.flag & 1) != 0) return std::nullopt;   // encrypted member
    if (unzOpenCurrentFile(z) != UNZ_OK) return std::nullopt;
    QByteArray out;
    // Reserving only when the stated size is within the limit keeps a header's claimed size from
    // allocating more than MaxMemberSize up front.
    if (info.uncompressed_size > 0 && qint64(info.uncompressed_size) <= MaxMemberSize)
        out.reserve(qsizetype(info.uncompressed_size));
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(z, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // Checked before appending, so out never grows past MaxMemberSize.
        if (out.size() + n > MaxMemberSize) {
            ok = false;
            break;
        }
        out.append(buffer, n);
    }
    // A CRC mismatch is reported when the member is closed.
    if (unzCloseCurrentFile(z) != UNZ_OK) ok = false;
    if (!ok) return std::nullopt;
    return out;
}
