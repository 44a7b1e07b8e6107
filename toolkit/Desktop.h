#pragma once
#include <QString>
#include <QUrl>

class QWidget;

// The few things a screen asks of the desktop: file and folder dialogs, opening a file or web
// address with its default handler, restarting and ending the program. Tests install a
// ScriptedDesktop that returns prepared answers and records what was asked.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter) = 0;
    // Empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &title, const QString &start) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // Ends the program and starts it again (after restore, initialisation, reconfiguration).
    // The caller closes the database first.
    virtual void restartProgram() = 0;
    // Ends the program in order.
    virtual void quitProgram() = 0;

    static Desktop &current();
    static void setCurrent(Desktop *desktop);   // nullptr restores the real desktop
};

class RealDesktop : public Desktop {
public:
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter) override;
    QString chooseFolder(QWidget *parent, const QString &title, const QString &start) override;
    bool openUrl(const QUrl &url) override;
    void restartProgram() override;
    void quitProgram() override;
};

class ScriptedDesktop : public Desktop {
public:
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return nextFile; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return nextFile; }
    QString chooseFolder(QWidget *, const QString &, const QString &) override { return nextFolder; }
    bool openUrl(const QUrl &url) override { openedUrls << url; return true; }
    void restartProgram() override { ++restarts; }
    void quitProgram() override { ++quits; }

    QString nextFile;
    QString nextFolder;
    QList<QUrl> openedUrls;
    int restarts = 0;
    int quits = 0;
};
