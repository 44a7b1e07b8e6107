#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The about box "关于": title, version, release date, rights notices and the way to the
// program's contact page. Clicking Web or Label2 opens the about page of the user manual.
class Tfrmabout : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmabout(QWidget *parent = nullptr);

    // Opens the manual's about and contact page (Web and Label2 clicks).
    void WebClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Image1 = nullptr;
    QLabel *title = nullptr;
    QLabel *version = nullptr;
    QLabel *lastupdate = nullptr;
    QLabel *AllRight = nullptr;
    QLabel *AllRightforEng = nullptr;
    QLabel *Web = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
};
