#pragma once
#include "Lending.h"

#include <QDialog>
#include <memory>

class Database;
class PictureBox;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

// The lending desk of one kind of copy: the reader called up by number (or card), the copies
// collected by number, standard number or title, and the lending of the whole list. The rules
// live in Lending; this class shows its state and turns keys and buttons into its operations.
// TfrmRentBook and TfrmRentMagazine are this desk for books and for periodicals.
class LendingDesk : public QDialog {
    Q_OBJECT
public:
    ~LendingDesk() override;

    Lending &lending() { return *lending_; }
    const CirculationKind &kind() const { return kind_; }
    // Whether the label "包租读者" is up (kept here, not read from the widget).
    bool fixedRentShown() const { return fixedRentShown_; }

public slots:
    void FormShow();
    // LoadReader: the reader of the number typed (Enter, the field's button, or leaving the
    // field with a number typed while no reader is shown).
    void LoadReader(const QString &number);
    void ReSet();
    // FindCopies: kind 1 copy number, 2 standard number, 3 title.
    void FindCopies(const QString &text, int kind);
    bool AddCopyToList(const LendingCopy &row);
    void AddReservedCopies(const QString &number);
    void LendListedCopies();
    void SeeHistoryClick();     // 查看当前读者未还的…信息(&F)
    void DeleteButtonClick();   // 删除列表中选中…(&D)
    void ClearButtonClick();    // 清空列表中所有…(&C)
    void QuitButtonClick();     // 退出借阅…操作(&Q)
    void B_ReadCardClick();     // 读卡【F2】 (periodical desk)
    void showtimeTimer();       // the one-second clock

protected:
    LendingDesk(const Database &db, const CirculationKind &kind, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QLineEdit *searchInput(int kind) const;
    void clearSearchInputs();
    void refresh();
    void refreshPhoto();
    void chooseAmong(const QList<LendingCopy> &hits);
    void loadTypedReader();

    const Database &db_;
    const CirculationKind &kind_;
    std::unique_ptr<MessageSink> sink_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Lending> lending_;
    bool busy_ = false;           // a handler is running (its message box may be open)
    bool fixedRentShown_ = false;
    QString photoOf_;             // the reader whose photo is shown

    QLineEdit *Input_ReaderNum = nullptr;
    QLineEdit *Input_BookNum = nullptr;
    QLineEdit *Input_BookISBN = nullptr;
    QLineEdit *Input_BookName = nullptr;
    QAction *ReaderNumButton = nullptr;
    QAction *BookNumButton = nullptr;
    QAction *BookISBNButton = nullptr;
    QAction *BookNameButton = nullptr;
    QPushButton *B_ReadCard = nullptr;
    QGroupBox *ReaderBox = nullptr;
    QGroupBox *SearchBox = nullptr;
    QLabel *R_Num = nullptr;
    QLabel *R_Name = nullptr;
    QLabel *R_Sex = nullptr;
    QLabel *R_Type = nullptr;
    QLabel *CountLimit = nullptr;
    QLabel *DateLimit = nullptr;
    QLabel *FixedNum = nullptr;
    QLabel *RemainNum = nullptr;
    QLabel *FixedRentFlag = nullptr;
    PictureBox *Pic = nullptr;
    QTreeWidget *BookList = nullptr;
    QLabel *ListInfo = nullptr;
    QPushButton *SeeHistory = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *LendButton = nullptr;
    QPushButton *QuitButton = nullptr;
    QLabel *showadmin = nullptr;
    QLabel *showdatetime = nullptr;
    QTimer *showtime = nullptr;
};
