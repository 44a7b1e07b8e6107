#pragma once
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <optional>

class PictureBox;
class QPushButton;
class QWidget;
class VideoCapture;

// 拍摄照片: a camera preview with a button that takes one still. Opened from the reader, book
// and periodical editors; the still goes back to the editor named by the caller name.
class TfrmTakePhotoFromVideo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTakePhotoFromVideo(QWidget *parent = nullptr);
    ~TfrmTakePhotoFromVideo() override;

    // Opens the camera screen for the editor named callerName ("frmAddOrEditReaderInfor",
    // "frmAddOrEditBookInfor", "frmAddOrEditMagazineInfor") and returns the still as JPEG bytes,
    // or nullopt when the user left without one. Without a camera the capture layer shows its
    // message and the screen does not open.
    static std::optional<QByteArray> takePhoto(QWidget *parent, const QString &callerName);

    void setCallerName(const QString &name) { m_callerName = name; }
    QString callerName() const { return m_callerName; }
    // Starts the preview over the capture area; false when there is no camera (message shown).
    bool startPreview();
    // The still taken (JPEG), empty before one was taken.
    QByteArray photo() const;

public slots:
    void TakeButtonClick();
    void ExitButtonClick();
    void FormatButtonClick();
    void SourceButtonClick();

private:
    QString m_callerName;
    VideoCapture *m_capture = nullptr;
    QWidget *CaptureArea = nullptr;   // the preview is laid over this frame
    QWidget *PhotoPanel = nullptr;    // hidden; holds the picture the still goes into
    PictureBox *PhotoShow = nullptr;
    QPushButton *TakeButton = nullptr;
    QPushButton *ExitButton = nullptr;
    QPushButton *FormatButton = nullptr;
    QPushButton *SourceButton = nullptr;
};
