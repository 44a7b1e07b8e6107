#pragma once
#include <QObject>
#include <QPushButton>
#include <QSize>
#include <QString>

class QHBoxLayout;
class QWidget;

// The two buttons at the foot of a settings dialog, RzBitBtn1 (do it) and RzBitBtn2 (leave),
// right-aligned in their own row. RzBitBtn2 never takes Enter; RzBitBtn1 does only when the
// look says so (an editor whose fields save on Enter).
struct ButtonPair {
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    QHBoxLayout *row = nullptr;
};

struct ButtonPairLook {
    QSize minimum{110, 30};     // each button at least this big
    int gap = 0;                // extra room between the two
    bool firstIsDefault = false;
};

ButtonPair MakeButtonPair(QWidget *parent, const QString &firstCaption, const QString &secondCaption,
                          const ButtonPairLook &look = {});

// The same, with each button's click connected to a slot of the screen.
template <class Screen>
ButtonPair MakeButtonPair(Screen *screen, const QString &firstCaption, const QString &secondCaption,
                          void (Screen::*firstSlot)(), void (Screen::*secondSlot)(), const ButtonPairLook &look = {})
{
    const ButtonPair pair = MakeButtonPair(screen, firstCaption, secondCaption, look);
    QObject::connect(pair.first, &QPushButton::clicked, screen, firstSlot);
    QObject::connect(pair.second, &QPushButton::clicked, screen, secondSlot);
    return pair;
}
