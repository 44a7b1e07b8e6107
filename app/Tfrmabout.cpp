/*
 * Builds the fixed-size about dialog: a logo rendered from an SVG resource, the title, version and
 * release date, rights lines in two languages, and two labels styled as links. The labels are
 * plain QLabels. The dialog installs itself as their event filter and turns a left-button release
 * on either one into WebClick, which opens the manual's about page. The year in the rights lines
 * is taken from the release-date build constant.
 */
#include "Tfrmabout.h"

#include "BuildInfo.h"
#include "Commands.h"
#include "Desktop.h"
#include "MessageSink.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// Renders the logo into a pixmap of size × ratio device pixels tagged with ratio, so it shows at
// size logical pixels. For example, 96 at ratio 2.0 gives a 192 × 192 image. The transparent fill
// keeps the parts the SVG leaves unpainted clear.
QPixmap logoPixmap(int size, qreal ratio)
{
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/pictures/Logo.svg"));
    QPainter p(&pm);
    svg.render(&p, QRectF(0, 0, size, size));
    return pm;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Plain text keeps the build constants and notices from being parsed as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

void makeLink(QLabel *l)
{
    // A plain-text label that looks and behaves like a link.
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0x1f, 0x5f, 0x99));
    l->setPalette(pal);
    l->setCursor(Qt::PointingHandCursor);
}

} // namespace

Tfrmabout::Tfrmabout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmabout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The year is the first four characters of the release-date string, used in both rights lines.
    const QString year = QStringLiteral(QUILLORY_RELEASE_DATE).left(4);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The ratio is at least 2.0. A screen ratio of 1.25 renders at 2.0, while 3.0 is kept, so the
    // logo is drawn with extra pixels even on ordinary screens.
    Image1->setPixmap(logoPixmap(96, devicePixelRatioF() < 1.5 ? 2.0 : devicePixelRatioF()));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    title = makeLabel(this, "title", QStringLiteral(QUILLORY_TITLE));
    QFont tf = title->font();
    // The title is bold and 1.45 times the default point size.
    tf.setPointSizeF(tf.pointSizeF() * 1.45);
    tf.setBold(true);
    title->setFont(tf);

    version = makeLabel(this, "version", QStringLiteral("版本：%1").arg(QStringLiteral(QUILLORY_VERSION)));
    lastupdate = makeLabel(this, "lastupdate", QStringLiteral("发布日期：%1").arg(QStringLiteral(QUILLORY_RELEASE_DATE)));
    AllRight = makeLabel(this, "AllRight", QStringLiteral("版权所有 © %1 Quillory 开发者。保留所有权利。").arg(year));
    AllRightforEng = makeLabel(this, "AllRightforEng",
                               QStringLiteral("Copyright © %1 The Quillory developers. All rights reserved.").arg(year));
    QPalette grey = AllRightforEng->palette();
    grey.setColor(QPalette::WindowText, QColor(0x55, 0x5b, 0x61));
    AllRightforEng->setPalette(grey);

    Web = makeLabel(this, "Web", QStringLiteral("联系我们：使用手册「关于与联系」"));
    Label2 = makeLabel(this, "Label2", QStringLiteral("下载最新安装包"));
    for (QLabel *l : {Web, Label2}) {
        makeLink(l);
        // The dialog filters these labels' events, because a QLabel has no click signal.
        l->installEventFilter(this);
    }

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setMinimumWidth(96);
    // The OK button simply accepts the dialog.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(title);
    text->addSpacing(4);
    text->addWidget(version);
    text->addWidget(lastupdate);
    text->addSpacing(8);
    text->addWidget(AllRight);
    text->addWidget(AllRightforEng);
    text->addSpacing(8);
    text->addWidget(Web);
    text->addWidget(Label2);
    text->addStretch(1);

    auto *top = new QHBoxLayout;
    top->setSpacing(20);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(24, 22, 24, 16);
    root->setSpacing(12);
    root->addLayout(top);
    root->addWidget(line);
    root->addLayout(buttons);

    // The height comes from the layout's size hint, and the width is at least 460 pixels. The
    // dialog cannot be resized after this.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

// Both link labels lead here. The manual page is opened through Commands with the current message
// sink and desktop.
void Tfrmabout::WebClick()
{
    Commands::OpenManualPage(QStringLiteral("about.html"), MessageSink::current(), Desktop::current());
}

// Only a left-button release on Web or Label2 is handled and consumed. Every other event and
// target is passed on to QDialog.
bool Tfrmabout::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Web || watched == Label2) && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            WebClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
