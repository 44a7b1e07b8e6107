#pragma once
#include "PictureBox.h"

#include <QByteArray>
#include <QImage>
#include <optional>

// A picture as the JPEG bytes a record stores: JPEG is kept byte for byte, another picture format
// is converted. Empty input stays empty; bytes that are no picture, or that cannot be encoded,
// give nullopt.
inline std::optional<QByteArray> AsJpeg(const QByteArray &bytes)
{
    if (bytes.isEmpty()) return QByteArray();
    const QImage img = QImage::fromData(bytes);
    if (img.isNull()) return std::nullopt;
    if (bytes.startsWith("\xFF\xD8")) return bytes;
    const QByteArray jpeg = PictureBox::encodeJpeg(img);
    if (jpeg.isEmpty()) return std::nullopt;
    return jpeg;
}
