#pragma once
#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>
#include <Qt>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The parts the settings lists (publishers, reader types, classes, users) build their command
// panel and footer from.

// A command button with that object name, at least minimum in size, never taking Enter as the
// default.
QPushButton *MakeCommandButton(QWidget *parent, const char *name, const QString &caption, QSize minimum = {});

// The group box of a list's commands, named name: the lead buttons in a row or a column, a
// stretch, then the trailing ones (the commands that leave the screen) at the far end.
QGroupBox *MakeCommandGroup(QWidget *parent, const char *name, const QString &caption, Qt::Orientation orientation,
                            const QMargins &margins, const QList<QPushButton *> &lead,
                            const QList<QPushButton *> &trail);

// The footer "Footer" under a list's first column: bold text in a framed panel ("合计:3个").
QLabel *MakeTotalFooter(QWidget *parent, const QString &text = {});
