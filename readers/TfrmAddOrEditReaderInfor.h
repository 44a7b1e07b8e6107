#pragma once
#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>

#include "Clock.h"
#include "CurrentClock.h"
#include "MessageSink.h"
#include "ReaderRecords.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class PictureBox;

// The editor of one reader: adds a new reader (empty number) or edits the reader with the given
// number, or the reader row with the given ID (the row chosen in a list: old data may hold two
// rows with one number). The rules and the SQL live in ReaderRecords; this screen only shows and
// collects the fields.
class TfrmAddOrEditReaderInfor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddOrEditReaderInfor(QWidget *parent = nullptr, const QString &readerNumber = QString());
    // Edits the row with that ID; readerNumber only names the reader when the row is gone.
    TfrmAddOrEditReaderInfor(QWidget *parent, qint64 readerId, const QString &readerNumber = QString());
    ~TfrmAddOrEditReaderInfor() override;

    // Shows the editor modally; true when at least one reader was saved.
    static bool open(QWidget *parent, const QString &readerNumber = QString());
    static bool open(QWidget *parent, qint64 readerId, const QString &readerNumber);

    bool isAddMode() const { return m_addMode; }
    bool savedAny() const { return m_savedAny; }
    // The number of the reader last saved (empty before the first save).
    QString lastSavedNumber() const { return m_lastSaved; }
    // The photo currently shown, as JPEG bytes (empty when there is none).
    QByteArray photoBytes() const;
    // Sets the shown photo from a picture (the camera screen hands its still here).
    void setPhotoFromImage(const QImage &image);

public slots:
    void FormShow();
    void R_NOExit();
    void R_TypeExit();
    void R_CreateDayExit();
    void R_PartChange(int index);
    void pic_addClick();
    void pic_delClick();
    void takephotoClick();
    void RzBitBtn1Click();          // 读卡
    void SaveAndContinuClick();
    void SaveAndCloseClick();
    void CancelAndCloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUp();
    void buildUi();
    bool runModal();
    void fillLists();
    void clearFields();
    void startNewReader();
    bool loadReader(const std::optional<ReaderRecord> &reader);
    void applyTypeTerms();
    ReaderRecord collect() const;
    void focusField(ReaderRecords::Field field);
    bool save();
    Database &db() const;
    // The rules of the register over the shared connection, the current clock and messages.
    ReaderRecords records() const { return ReaderRecords(db(), clock_, sink_); }

    CurrentClock clock_;
    mutable CurrentMessageSink sink_;

    bool m_addMode = true;
    bool m_shownOnce = false;
    bool m_savedAny = false;
    bool m_inNumberExit = false;
    bool m_loadFailed = false;
    QString m_requestedNumber;
    qint64 m_requestedId = 0;    // edit that row (0: by number, or a new reader)
    QString m_loadedNumber;
    QString m_lastSaved;
    ReaderRecord m_record;   // the reader as loaded or last saved (id 0: a new reader)
    // The type and issue date the card terms on screen belong to: passing through the fields
    // without changing them keeps terms the user or the package recharge set.
    QString m_termsType;
    QDate m_termsDate;

    QGroupBox *m_group = nullptr;
    QLineEdit *R_NO = nullptr;
    QLineEdit *R_Name = nullptr;
    QComboBox *R_sex = nullptr;
    QComboBox *R_Type = nullptr;
    QComboBox *R_Part = nullptr;
    QLineEdit *R_foregift = nullptr;
    QDateEdit *R_BirthDay = nullptr;
    QDateEdit *R_CreateDay = nullptr;
    QLineEdit *R_LimitFlag = nullptr;
    QDateEdit *R_EndDay = nullptr;
    QLineEdit *R_Tel = nullptr;
    QLineEdit *R_Email = nullptr;
    QLineEdit *R_adr = nullptr;
    QPlainTextEdit *R_Memo = nullptr;
    PictureBox *Pic = nullptr;
    QPushButton *pic_add = nullptr;
    QPushButton *pic_del = nullptr;
    QPushButton *takephoto = nullptr;
    QPushButton *WriteCard = nullptr;
    QPushButton *SaveAndContinu = nullptr;
    QPushButton *SaveAndClose = nullptr;
    QPushButton *CancelAndClose = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
};
