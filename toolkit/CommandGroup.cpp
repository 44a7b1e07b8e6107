/*
 * Factories for the command buttons, the command group box and the bold total footer of the
 * settings lists. Each one parents its widget to the given parent and returns it, and the caller
 * places it.
 */
#include "CommandGroup.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

QPushButton *MakeCommandButton(QWidget *parent, const char *name, const QString &caption, QSize minimum)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    // The default QSize is invalid, so without a minimum the button keeps its own size rules.
    if (minimum.isValid()) b->setMinimumSize(minimum);
    return b;
}

QGroupBox *MakeCommandGroup(QWidget *parent, const char *name, const QString &caption, Qt::Orientation orientation,
                            const QMargins &margins, const QList<QPushButton *> &lead,
                            const QList<QPushButton *> &trail)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    // addWidget reparents the buttons into the group box; the orientation picks a row or a column,
    // with 10 px between the buttons.
    auto *layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, group);
    layout->setContentsMargins(margins);
    layout->setSpacing(10);
    for (QPushButton *b : lead) layout->addWidget(b);
    // The stretch takes the free space, pushing the trailing buttons to the right or bottom end.
    layout->addStretch(1);
    for (QPushButton *b : trail) layout->addWidget(b);
    return group;
}

QLabel *MakeTotalFooter(QWidget *parent, const QString &text)
{
    auto *footer = new QLabel(text, parent);
    // The fixed object name lets style sheets and lookups find the footer by name.
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setFrameShape(QFrame::StyledPanel);
    QFont bold = footer->font();
    bold.setBold(true);
    footer->setFont(bold);
    footer->setContentsMargins(6, 3, 6, 3);
    return footer;
}
