#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class PictureBox;
class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoWidget;
class QWidget;

// A camera preview for reader photos. The preview covers a frame control of the screen; a
// still is saved as <folder>/temp.jpg and shown in a picture control, which ends the preview.
class VideoCapture : public QObject {
    Q_OBJECT
public:
    explicit VideoCapture(QObject *parent = nullptr);
    ~VideoCapture() override;

    // True when the system offers at least one camera.
    static bool hasCamera();

    // Starts the preview at the frame's rectangle (in the frame's parent). Without a camera it
    // says "没有检测到可用的摄像头，请连接摄像头后重试！" (warn) and opens nothing.
    bool OpenCaptureWindow(QWidget *frame);
    bool isOpen() const { return !preview_.isNull(); }
    // Grabs the current frame into folder/temp.jpg, shows it in picture and closes the preview.
    // False (nothing changed) when no preview is open or no frame came.
    bool CaptureStill(PictureBox *picture, const QString &folder, int timeoutMs = 5000);
    // Small dialogs choosing the camera's format or the camera itself; only while open.
    bool ShowVideoFormatDialog(QWidget *parent);
    bool ShowVideoSourceDialog(QWidget *parent);
    void close();

private:
    QPointer<QVideoWidget> preview_;
    QCamera *camera_ = nullptr;
    QMediaCaptureSession *session_ = nullptr;
    QImageCapture *imageCapture_ = nullptr;
};
