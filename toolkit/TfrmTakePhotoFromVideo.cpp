/*
 * Camera dialog that takes one still and returns it as JPEG bytes. The constructor builds a fixed
 * 240×300 capture area with a hidden panel holding the PictureBox, and wires four buttons to a
 * VideoCapture owned by the dialog. takePhoto drives the whole flow: construct, set the caller
 * name, then startPreview opens the capture window over PhotoPanel. If that fails it returns
 * nullopt without showing the dialog. Otherwise it runs the dialog and returns PhotoShow's JPEG
 * only when the dialog was accepted with a non-empty picture. TakeButtonClick captures into
 * PhotoShow and accepts.
 */
#include "TfrmTakePhotoFromVideo.h"

#include "Globals.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "VideoCapture.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// All four buttons share the same minimum size (120×30) and have autoDefault off.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    b->setMinimumWidth(120);
    return b;
}
}

TfrmTakePhotoFromVideo::TfrmTakePhotoFromVideo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTakePhotoFromVideo"));
    setWindowTitle(QStringLiteral("拍摄照片"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The capture object is parented to the dialog, so Qt deletes it together with the dialog.
    m_capture = new VideoCapture(this);

    // The live picture covers the capture area; the picture that receives the still stays hidden.
    CaptureArea = new QFrame(this);
    CaptureArea->setObjectName(QStringLiteral("CaptureArea"));
    // The static_cast is valid because CaptureArea was just created as a QFrame, though the member
    // is typed QWidget.
    static_cast<QFrame *>(CaptureArea)->setFrameShape(QFrame::StyledPanel);
    CaptureArea->setFixedSize(240, 300);
    PhotoPanel = new QWidget(CaptureArea);
    PhotoPanel->setObjectName(QStringLiteral("PhotoPanel"));
    // The panel and the picture are given the capture area's 240×300 size, so the preview and the
    // still cover the same rectangle.
    PhotoPanel->setGeometry(0, 0, 240, 300);
    PhotoShow = new PictureBox(PhotoPanel);
    PhotoShow->setObjectName(QStringLiteral("PhotoShow"));
    PhotoShow->setGeometry(0, 0, 240, 300);
    PhotoPanel->hide();

    TakeButton = makeButton(this, "TakeButton", QStringLiteral("拍摄(&P)"));
    ExitButton = makeButton(this, "ExitButton", QStringLiteral("退出(Q)"));
    FormatButton = makeButton(this, "FormatButton", QStringLiteral("拍摄区域设置"));
    SourceButton = makeButton(this, "SourceButton", QStringLiteral("拍摄质量设置"));
    connect(TakeButton, &QPushButton::clicked, this, &TfrmTakePhotoFromVideo::TakeButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &TfrmTakePhotoFromVideo::ExitButtonClick);
    connect(FormatButton, &QPushButton::clicked, this, &TfrmTakePhotoFromVideo::FormatButtonClick);
    connect(SourceButton, &QPushButton::clicked, this, &TfrmTakePhotoFromVideo::SourceButtonClick);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(TakeButton);
    buttons->addWidget(FormatButton);
    buttons->addWidget(SourceButton);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);
    root->addWidget(CaptureArea);
    root->addLayout(buttons);
}

// Every widget and the capture object have this dialog as parent, so Qt's ownership frees them.
TfrmTakePhotoFromVideo::~TfrmTakePhotoFromVideo() = default;

std::optional<QByteArray> TfrmTakePhotoFromVideo::takePhoto(QWidget *parent, const QString &callerName)
{
    // The dialog lives on the stack and is destroyed on return, so the bytes are taken out of it
    // before that.
    TfrmTakePhotoFromVideo screen(parent);
    screen.setCallerName(callerName);
    if (!screen.startPreview())
        return std::nullopt;
    // A dialog that was accepted but holds no picture also returns nullopt.
    if (screen.exec() != QDialog::Accepted || screen.photo().isEmpty())
        return std::nullopt;
    return screen.photo();
}

bool TfrmTakePhotoFromVideo::startPreview()
{
    // A frame filling the capture area marks where the preview goes.
    auto *frame = CaptureArea->findChild<QWidget *>(QStringLiteral("PhotoPanel"));
    return m_capture->OpenCaptureWindow(frame);
}

QByteArray TfrmTakePhotoFromVideo::photo() const { return PhotoShow->jpegBytes(); }

void TfrmTakePhotoFromVideo::TakeButtonClick()
{
    // Example: an empty AppDir, or one whose folder no longer exists, makes the capture use the
    // system temp folder.
    QString folder = G().AppDir;
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    // On failure a warning is shown and the dialog stays open, so the user can retry.
    if (!m_capture->CaptureStill(PhotoShow, folder)) {
        MessageSink::current().notify(QStringLiteral("拍摄照片失败，请检查摄像头后重试！"), MsgKind::Warn);
        return;
    }
    accept();
}

void TfrmTakePhotoFromVideo::ExitButtonClick()
{
    // The capture is closed before the dialog rejects.
    m_capture->close();
    reject();
}

// Both settings dialogs are parented to this window, and the preview keeps running behind them.
void TfrmTakePhotoFromVideo::FormatButtonClick() { m_capture->ShowVideoFormatDialog(this); }

void TfrmTakePhotoFromVideo::SourceButtonClick() { m_capture->ShowVideoSourceDialog(this); }
