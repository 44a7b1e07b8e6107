/*
 * Builds the catalogue editors' test setting on top of the catalogue fixture. The constructor
 * resets the globals, points them at the fixture's database and folder, and sets both number
 * options and five-digit number lengths. The destructor undoes this and uninstalls the scripted
 * desktop. The file helpers write into the database folder, and they and child stop the whole run
 * with qFatal on failure.
 */
#pragma once
// The catalogue editors on a current database: G() points at it, a fixed day, a scripted sink
// and desktop, and helpers to find controls and make picture files.
#include "CatalogueFixture.h"
#include "Desktop.h"
#include "Globals.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

namespace EditorFixture {

struct Fixture : CatalogueFixture::Fixture {
    ScriptedDesktop desktop;

    explicit Fixture(bool autoNumbers = true)
    {
        G() = Globals();
        G().db = &db();
        G().AppDir = current.folder() + QLatin1Char('/');
        G().SysParam.AutoCreateBookNum = autoNumbers;
        G().SysParam.B_Length = 5;
        G().SysParam.AutoCreateMagazineNum = autoNumbers;
        G().SysParam.M_Length = 5;
        Desktop::setCurrent(&desktop);
    }
    ~Fixture()
    {
        Desktop::setCurrent(nullptr);
        G() = Globals();
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(current.folder()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString pictureFile(const QString &name, const char *format)
    {
        // A 300 x 400 picture in one colour, saved in the format asked for; an unwritable format
        // ends the run.
        QImage img(QSize(300, 400), QImage::Format_RGB32);
        img.fill(QColor(40, 90, 160));
        const QString path = QDir(current.folder()).filePath(name);
        if (!img.save(path, format)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

} // namespace EditorFixture
