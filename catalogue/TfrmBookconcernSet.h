#pragma once
#include <QDialog>
#include <QString>
#include <optional>

// A publisher picked in the publishers list: its name, place and ISBN prefix.
struct PublisherChoice {
    QString name;
    QString place;
    QString isbnPrefix;
};

// "出版社设置": the publishers list, for maintenance from the main window and as a chooser from the
// publisher button of the book and periodical editors.
class TfrmBookconcernSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBookconcernSet(QWidget *parent = nullptr);

    // Maintenance from the main window.
    static void open(QWidget *parent);
    // The list as a chooser for the editor named callerName; the publisher chosen, or nullopt.
    static std::optional<PublisherChoice> choose(QWidget *parent, const QString &callerName);
};
