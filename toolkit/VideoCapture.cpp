/*
 * Wraps a Qt Multimedia capture session for taking one still photo. OpenCaptureWindow creates a
 * preview widget placed over a frame control, plus a camera and an image capture, all joined by
 * one session. CaptureStill waits in a local event loop for a single frame, saves it as a JPEG,
 * loads that file into a PictureBox and then tears everything down. close deletes every part;
 * preview_ being non-null is what isOpen reports. The two dialogs change the running camera's
 * format or device and only work while a preview is open.
 */
#include "VideoCapture.h"

#include "MessageSink.h"
#include "PictureBox.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoWidget>

VideoCapture::VideoCapture(QObject *parent) : QObject(parent) {}

// Closing here stops the camera before its objects are destroyed.
VideoCapture::~VideoCapture() { close(); }

bool VideoCapture::hasCamera() { return !QMediaDevices::videoInputs().isEmpty(); }

bool VideoCapture::OpenCaptureWindow(QWidget *frame)
{
    // Any earlier preview is removed first, so opening again replaces it rather than stacking a
    // second one.
    close();
    if (!frame)
        return false;
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) {
        MessageSink::current().notify(QStringLiteral("没有检测到可用的摄像头，请连接摄像头后重试！"), MsgKind::Warn);
        return false;
    }
    // The preview is a sibling laid over the frame, using the frame's geometry in the parent's
    // coordinates; a frame without a parent gets the preview as a child filling its rect.
    QWidget *host = frame->parentWidget() ? frame->parentWidget() : frame;
    auto *preview = new QVideoWidget(host);
    preview->setObjectName(QStringLiteral("CapturePreview"));
    preview->setGeometry(host == frame ? frame->rect() : frame->geometry());
    preview->setAspectRatioMode(Qt::KeepAspectRatio);

    session_ = new QMediaCaptureSession(this);
    // Uses the system default camera, or the first one listed when there is no default.
    camera_ = new QCamera(QMediaDevices::defaultVideoInput().isNull() ? cameras.first()
                                                                     : QMediaDevices::defaultVideoInput(), this);
    imageCapture_ = new QImageCapture(this);
    session_->setCamera(camera_);
    session_->setImageCapture(imageCapture_);
    session_->setVideoOutput(preview);
    preview_ = preview;
    preview->show();
    // raise puts the preview above the frame it covers.
    preview->raise();
    camera_->start();
    return true;
}

void VideoCapture::close()
{
    if (camera_)
        camera_->stop();
    // preview_ is a QPointer, so it is null if the host already deleted the widget, and deleting
    // null does nothing.
    delete preview_.data();
    preview_.clear();
    delete imageCapture_;
    imageCapture_ = nullptr;
    delete session_;
    session_ = nullptr;
    delete camera_;
    camera_ = nullptr;
}

bool VideoCapture::CaptureStill(PictureBox *picture, const QString &folder, int timeoutMs)
{
    if (!isOpen() || !imageCapture_ || !picture)
        return false;
    QImage still;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The local loop ends on whichever comes first: a captured image, a capture error or the
    // timeout. On an error or a timeout, still stays null.
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(imageCapture_, &QImageCapture::imageCaptured, &loop, [&](int, const QImage &image) {
        still = image;
        loop.quit();
    });
    connect(imageCapture_, &QImageCapture::errorOccurred, &loop, &QEventLoop::quit);
    // A negative id means the request was refused, so the function returns before it would wait
    // for the whole timeout.
    if (imageCapture_->capture() < 0)
        return false;
    timer.start(timeoutMs);
    // User input is excluded while waiting, so clicks on the screen cannot start another action
    // during the capture.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (still.isNull())
        return false;

    // The file name is fixed, so each capture overwrites the previous temp.jpg in that folder.
    const QString path = QDir(folder).filePath(QStringLiteral("temp.jpg"));
    if (!still.convertToFormat(QImage::Format_RGB32).save(path, "JPG", 90))
        return false;
    QFile file(path);
    // The picture is given the bytes just written, so it shows exactly the saved JPEG. Any failure
    // before this point returns false and leaves the preview open.
    if (!file.open(QIODevice::ReadOnly) || !picture->setJpeg(file.readAll()))
        return false;
    close();   // the still ends the preview
    return true;
}

namespace {
// A dialog with one drop-down and 确定/取消; returns the chosen index or -1.
int chooseFromList(QWidget *parent, const QString &title, const QString &label, const QStringList &items, int current)
{
    // The dialog lives on the stack and owns its widgets, so box can still be read after exec
    // returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(label, &dialog));
    auto *box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("ChoiceBox"));
    box->addItems(items);
    box->setCurrentIndex(current);
    layout->addWidget(box);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return box->currentIndex();
}
}

bool VideoCapture::ShowVideoFormatDialog(QWidget *parent)
{
    if (!isOpen() || !camera_)
        return false;
    const QList<QCameraFormat> formats = camera_->cameraDevice().videoFormats();
    if (formats.isEmpty())
        return false;
    QStringList items;
    int current = 0;
    for (int i = 0; i < formats.size(); ++i) {
        const QCameraFormat &f = formats[i];
        items << QStringLiteral("%1 x %2  %3 帧/秒")
                     .arg(f.resolution().width())
                     .arg(f.resolution().height())
                     .arg(f.maxFrameRate(), 0, 'f', 0);
        // items runs parallel to formats, so the chosen index selects the matching format; if no
        // format equals the current one, the first entry is preselected.
        if (f == camera_->cameraFormat())
            current = i;
    }
    const int chosen = chooseFromList(parent, QStringLiteral("视频格式"), QStringLiteral("分辨率："), items, current);
    if (chosen < 0)
        return false;
    // The new format is applied to the running camera.
    camera_->setCameraFormat(formats[chosen]);
    return true;
}

bool VideoCapture::ShowVideoSourceDialog(QWidget *parent)
{
    if (!isOpen() || !camera_)
        return false;
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty())
        return false;
    QStringList items;
    int current = 0;
    for (int i = 0; i < cameras.size(); ++i) {
        items << cameras[i].description();
        if (cameras[i] == camera_->cameraDevice())
            current = i;
    }
    const int chosen = chooseFromList(parent, QStringLiteral("视频源"), QStringLiteral("摄像头："), items, current);
    if (chosen < 0)
        return false;
    // The camera is stopped, switched to the new device and started again, so the preview
    // continues from the new camera.
    camera_->stop();
    camera_->setCameraDevice(cameras[chosen]);
    camera_->start();
    return true;
}
