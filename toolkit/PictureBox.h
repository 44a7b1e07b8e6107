#pragma once
#include <QByteArray>
#include <QImage>
#include <QLabel>

// A picture control for photos and covers. It holds the picture as an image and as the JPEG
// bytes stored in the database, and shows it scaled to fit, keeping its proportions.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // Shows JPEG (or any readable picture) bytes; false and unchanged when they are not a picture.
    bool setJpeg(const QByteArray &bytes);
    // Shows an image; it is kept as JPEG from then on.
    bool setImage(const QImage &image);
    // The picture as JPEG bytes (empty when there is none).
    QByteArray jpegBytes() const { return jpeg_; }
    const QImage &image() const { return image_; }
    bool hasPicture() const { return !image_.isNull(); }
    void clearPicture();

    static QByteArray encodeJpeg(const QImage &image, int quality = 90);

signals:
    void pictureChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    QImage image_;
    QByteArray jpeg_;
};
