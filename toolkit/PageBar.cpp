/*
 * Builds the page bar from a bold label and four fixed-size buttons, each of which re-emits its
 * click as one of the bar's signals. The label is sized once, wide enough for long page texts.
 * GridLook::AlignButtonRow places the label and buttons within the bar's width. It runs again
 * after every resize and show, because the positions depend on the current width.
 */
#include "PageBar.h"

#include "GridLook.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// Fixed bar height in pixels.
const int PageBarHeight = 46;

} // namespace

PageBar::PageBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TurnPageBox"));
    setFixedHeight(PageBarHeight);
    setStyleSheet(QStringLiteral("QFrame#TurnPageBox { background: #eef3f7; border-top: 1px solid #c8d3dc; }"));

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("inforshow"));
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    label_->setTextFormat(Qt::PlainText);
    // Room for large page numbers without resizing on every page.
    label_->setFixedSize(QFontMetrics(bold).horizontalAdvance(QStringLiteral("页数:第0000000页/共0000000页")) + 8,
                         QFontMetrics(bold).height() + 6);

    // Makes one button whose click emits the given PageBar signal, so screens connect to the bar
    // and never to the buttons.
    auto button = [this](const char *name, const QString &caption, void (PageBar::*signal)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // The buttons must not take the Enter key of the screen they sit in.
        b->setAutoDefault(false);
        b->setDefault(false);
        // Width is at least 80 pixels, or the caption width plus 36. Height is at least 30 or the
        // button's size hint.
        const int w = std::max(80, b->fontMetrics().horizontalAdvance(caption) + 36);
        b->setFixedSize(w, std::max(30, b->sizeHint().height()));
        connect(b, &QPushButton::clicked, this, signal);
        return b;
    };
    first_ = button("FirstButton", QStringLiteral("首页"), &PageBar::firstClicked);
    prior_ = button("PriorButton", QStringLiteral("上一页"), &PageBar::priorClicked);
    next_ = button("NextButton", QStringLiteral("下一页"), &PageBar::nextClicked);
    last_ = button("LastButton", QStringLiteral("尾页"), &PageBar::lastClicked);
}

void PageBar::setText(const QString &text) { label_->setText(text); }

// The buttons are listed from 尾页, the rightmost, to 首页.
void PageBar::align() { GridLook::AlignButtonRow(this, label_, {last_, next_, prior_, first_}); }

void PageBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The base class handles the event first, so the new size is in place before aligning.
    align();
}

void PageBar::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    align();
}
