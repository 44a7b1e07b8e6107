#pragma once
#include <QList>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The row of buttons along the bottom of the statistics screens: right-aligned, 10 pixels apart.
class ButtonBar {
public:
    struct Button {
        QPushButton **slot;     // where the screen keeps it
        QString objectName;
        QString text;
    };
    // Makes the buttons as children of owner, in this order, and the row that holds them.
    static QHBoxLayout *make(QWidget *owner, const QList<Button> &buttons);
};
