#pragma once
#include "BookRecords.h"
#include "CatalogueEditorBase.h"
#include "LookupRecord.h"

#include <optional>

class MoneyEdit;
class QImage;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

// The book record editor: catalogues new copies (add mode) or corrects the copy with a given ID
// (修改). The rules and SQL live in BookRecords; this screen shows and collects the fields and
// runs the recalls, the call-number steps and the previous-record copy.
class TfrmAddOrEditBookInfor : public CatalogueEditorBase {
    Q_OBJECT
public:
    // id 0: add mode on a new record; otherwise the copy with that ID in 修改 mode.
    explicit TfrmAddOrEditBookInfor(QWidget *parent = nullptr, qint64 id = 0);

    // Shows the editor modally; true when at least one copy was saved.
    static bool open(QWidget *parent, qint64 id = 0);
    // The entry the multi-volume settings ask for.
    BookEntryPlan plan() const;

    // The online lookup: the fields a found record replaces are emptied (图书编号, 密级, 存放位置,
    // 入库时间 and 批次 stay), then filled from the record; the call number follows the class.
    void clearForLookup();
    void applyLookupRecord(const BookLookupRecord &r, const QImage &cover);

public slots:
    void Book_NOExit();
    void Book_ISBNExit();
    void Book_NameExit();
    void Book_TypeNOExit();
    void Book_TypeIndexExit();
    void inputindexExit();
    void Book_TypeNOButtonClick();
    void Book_PublicButtonClick();
    void CopyPriorClick() override;

protected:
    void fieldLeft(QWidget *field) override;
    void startNewRecord() override;
    bool loadRecord(qint64 id) override;
    bool save() override;
    QWidget *firstTypedField() const override;

private:
    void buildUi();
    void showRecord(const BookRecord &r);
    BookRecord collect() const;
    void recallInto(const BookRecord &from, bool withTitle);
    void allocateCallNumber();
    void isbnRecall();
    void focusField(BookRecords::Field field);
    void volumeChecked(QCheckBox *which, bool on);
    BookRecords rules() const;

    BookRecord loaded_;              // the copy as loaded (修改) or last saved
    QString startNumber_, startClass_;
    int startSeq_ = 0;
    QString lastIsbn_;               // of the last recall
    QString isbnHandled_, classHandled_;
    bool seqTyped_ = false;          // 种次号 typed by hand since the last allocation
    QString carrier_;                // 载体形态 (no control of its own)
    std::optional<BookRecord> prior_;   // the record saved last (复制上本图书信息)

    QLineEdit *Book_NO = nullptr;
    QLineEdit *Book_ISBN = nullptr;
    QLineEdit *Book_Name = nullptr;
    QLineEdit *Book_TypeNO = nullptr;
    QPushButton *Book_TypeNOButton = nullptr;
    QLineEdit *Book_TypeName = nullptr;
    QLineEdit *Book_TypeIndex = nullptr;
    QLineEdit *Book_Index = nullptr;
    QLineEdit *Book_Writer = nullptr;
    MoneyEdit *Book_Price = nullptr;
    QLineEdit *Book_Public = nullptr;
    QPushButton *Book_PublicButton = nullptr;
    QLineEdit *Book_City = nullptr;
    QLineEdit *Book_Year = nullptr;
    QLineEdit *Book_pubcount = nullptr;
    QLineEdit *Book_pagecount = nullptr;
    QLineEdit *Book_size = nullptr;
    QLineEdit *Book_accessory = nullptr;
    QLineEdit *Book_subjection = nullptr;
    QLineEdit *Book_language = nullptr;
    QLineEdit *Book_PrintType = nullptr;
    QPlainTextEdit *Book_Summary = nullptr;
    QPlainTextEdit *Book_Memo = nullptr;
    QDateEdit *Book_InDate = nullptr;
    QLineEdit *inputindex = nullptr;
    QComboBox *Book_s = nullptr;
    QComboBox *Book_Pos = nullptr;
    QComboBox *book_area = nullptr;
    QComboBox *book_theme = nullptr;
    QComboBox *book_age = nullptr;
    QGroupBox *VolumeGroup = nullptr;
    QCheckBox *CheckTwo = nullptr;
    QCheckBox *CheckThree = nullptr;
    QCheckBox *CheckNum = nullptr;
    QCheckBox *CheckSames = nullptr;
    QSpinBox *NumSet = nullptr;
    QSpinBox *SamesSet = nullptr;
};
