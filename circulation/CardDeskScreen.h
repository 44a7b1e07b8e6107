#pragma once
#include "CardOperations.h"
#include "Clock.h"
#include "CurrentClock.h"
#include "MessageSink.h"

#include <QDialog>

class Database;
class PictureBox;
class QBoxLayout;
class QDateEdit;
class QLineEdit;
class QPushButton;

// What the loss desk and the cancellation desk share: the reader look-up by number (F2) or by
// name (F3), the read-only reader fields with the photo, the operation date, and the buttons
// 确定(&S) and 取消(&Q) (Esc). Each desk adds its own controls and its 确定 command.
class CardDeskScreen : public QDialog {
    Q_OBJECT
public:
    // The reader shown (empty when none).
    const CardHolder &reader() const { return reader_; }
    bool readerShown() const { return !reader_.isEmpty(); }

public slots:
    // Looks the reader up by the text of Input_ReaderNum (byName false) or Input_ReaderName.
    void LoadReader(bool byName);
    // Empties the reader and the inputs, the operation date back to today.
    void ReSet();

protected:
    CardDeskScreen(const Database &db, CardOperations::Desk desk, const QString &caption, QWidget *parent);

    // Where a desk puts its own rows, between the reader and the operation date.
    QBoxLayout *deskArea() const { return deskArea_; }
    CardOperations &engine() { return engine_; }
    // The date of the operation: the one chosen, today when none is.
    QDate operationDate() const;
    void focusNumber();

    // A reader was loaded and is now shown.
    virtual void readerLoaded() {}
    // The desk's own part of ReSet.
    virtual void resetDesk() {}
    // 确定(&S).
    virtual void confirm() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QLineEdit *Input_ReaderNum = nullptr;
    QLineEdit *Input_ReaderName = nullptr;
    QLineEdit *R_Num = nullptr;
    QLineEdit *R_Name = nullptr;
    QLineEdit *R_Sex = nullptr;
    QLineEdit *R_Type = nullptr;
    QLineEdit *R_State = nullptr;
    PictureBox *Pic = nullptr;
    QDateEdit *Control_date = nullptr;
    QPushButton *ConfirmButton = nullptr;
    QPushButton *QuitButton = nullptr;

private:
    void showReader(const CardHolder &reader);
    QLineEdit *inputFor(bool byName) const { return byName ? Input_ReaderName : Input_ReaderNum; }

    CurrentClock clock_;
    CurrentMessageSink sink_;
    CardOperations engine_;
    CardHolder reader_;
    QBoxLayout *deskArea_ = nullptr;
    bool loading_ = false;
    bool busy_ = false;
    // The text of an input was typed since its last look-up: leaving it then looks it up.
    bool numberEdited_ = false;
    bool nameEdited_ = false;
};
