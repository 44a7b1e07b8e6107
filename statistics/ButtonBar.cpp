/*
 * Builds the bottom button row, handing each button back through its slot.
 */
#include "ButtonBar.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *ButtonBar::make(QWidget *owner, const QList<Button> &buttons)
{
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    for (const Button &b : buttons) {
        auto *button = new QPushButton(b.text, owner);
        button->setObjectName(b.objectName);
        *b.slot = button;
        bar->addWidget(button);
        bar->addSpacing(10);
    }
    return bar;
}
