#pragma once
// What the screen tests do to a screen: find a control by its objectName, type into it the way an
// input method does, answer the next modal window, and take a picture for looking at it.
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace ScreenDriver {

// The child of w named name, or nullptr with a warning naming what is missing.
QObject *findNamed(QObject *w, const QString &name, const QMetaObject &type);

template <typename T = QWidget> T *child(QObject *w, const QString &name)
{
    return static_cast<T *>(findNamed(w, name, T::staticMetaObject));
}
template <typename T = QWidget> T *child(QObject *w, const char *name)
{
    return child<T>(w, QString::fromUtf8(name));
}

// Types text into a control as an input method delivers it (QTest::keyClicks cannot type Chinese).
void typeText(QWidget *edit, const QString &text);
// The same over what the line holds: selects it all first.
void retype(QLineEdit *edit, const QString &text);

// Runs action on the next modal window once it is up (a chooser, a dialog, a message box).
void onNextModal(std::function<void(QWidget *)> action);

// Closes the next modal window once it is up; hands back its caption and class name.
void closeNextModal(QString *caption = nullptr, QString *className = nullptr);

// Saves a picture of w as <name>.png into the folder named by QUILLORY_GRAB_DIR (nothing when
// the variable is not set): how a developer looks at a screen under the offscreen platform.
void grab(QWidget *w, const QString &name);

} // namespace ScreenDriver
