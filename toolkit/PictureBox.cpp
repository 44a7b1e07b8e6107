/*
 * A QLabel that keeps a picture both as a decoded image and as JPEG bytes, redraws a scaled copy
 * whenever the picture or the widget size changes, and emits pictureChanged after every change of
 * picture, clearing included.
 */
#include "PictureBox.h"

#include <QBuffer>
#include <QPixmap>

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    // An explicit minimum keeps the shown pixmap from fixing the label's minimum size, so the
    // widget can shrink.
    setMinimumSize(1, 1);
}

QByteArray PictureBox::encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Empty bytes mean a null image or a failed write.
    if (image.isNull() || !image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality))
        return {};
    return bytes;
}

bool PictureBox::setJpeg(const QByteArray &bytes)
{
    QImage img = QImage::fromData(bytes);
    if (img.isNull())
        return false;
    image_ = img;
    jpeg_ = bytes;
    // Bytes of another format are kept as JPEG, like everything this control stores.
    if (!bytes.startsWith("\xFF\xD8"))
        jpeg_ = encodeJpeg(img);
    refresh();
    return true;
}

bool PictureBox::setImage(const QImage &image)
{
    const QByteArray bytes = encodeJpeg(image);
    if (bytes.isEmpty())
        return false;
    // The image is decoded back from the JPEG just made, so what is shown matches what is stored.
    image_ = QImage::fromData(bytes, "JPG");
    jpeg_ = bytes;
    refresh();
    return true;
}

void PictureBox::clearPicture()
{
    image_ = QImage();
    jpeg_.clear();
    refresh();
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (hasPicture())
        setPixmap(QPixmap::fromImage(image_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PictureBox::refresh()
{
    if (image_.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(image_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    emit pictureChanged();
}
