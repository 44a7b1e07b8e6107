/*
 * Builds the two footer buttons of a dialog, named RzBitBtn1 and RzBitBtn2, and a row layout whose
 * leading stretch pushes both to the right edge.
 */
#include "ButtonPair.h"

#include <QHBoxLayout>

ButtonPair MakeButtonPair(QWidget *parent, const QString &firstCaption, const QString &secondCaption,
                          const ButtonPairLook &look)
{
    ButtonPair pair;
    pair.first = new QPushButton(firstCaption, parent);
    pair.first->setObjectName(QStringLiteral("RzBitBtn1"));
    pair.second = new QPushButton(secondCaption, parent);
    pair.second->setObjectName(QStringLiteral("RzBitBtn2"));
    for (QPushButton *b : {pair.first, pair.second}) b->setMinimumSize(look.minimum);
    // Turning off autoDefault keeps Enter from pressing either button unless the look makes the
    // first one the default.
    if (look.firstIsDefault)
        pair.first->setDefault(true);
    else
        pair.first->setAutoDefault(false);
    pair.second->setAutoDefault(false);
    pair.row = new QHBoxLayout;
    pair.row->addStretch(1);
    pair.row->addWidget(pair.first);
    if (look.gap > 0) pair.row->addSpacing(look.gap);
    pair.row->addWidget(pair.second);
    return pair;
}
