#pragma once
#include "CatalogueEditorBase.h"
#include "LookupRecord.h"
#include "MagazineRecords.h"

#include <optional>

class MoneyEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

// The periodical record editor: catalogues new issues (add mode, one or a whole run of issues)
// or corrects the copy with a given ID (修改). Rules and SQL live in MagazineRecords.
class TfrmAddOrEditMagazineInfor : public CatalogueEditorBase {
    Q_OBJECT
public:
    explicit TfrmAddOrEditMagazineInfor(QWidget *parent = nullptr, qint64 id = 0);

    static bool open(QWidget *parent, qint64 id = 0);
    MagazineIssuePlan plan() const;

    // The online lookup and its reference chooser: a found record replaces 标准ISSN, ISSN,
    // 主编信息, 定价, 语种, 期刊名称, 出版地, 出版社, 开本, 刊期类别, 分类名 and 分类号.
    void applyLookupRecord(const MagazineLookupRecord &r);

public slots:
    void Magazine_NOExit();
    void Magazine_ISBNExit();
    void Magazine_NameExit();
    void Magazine_TypeNOButtonClick();
    void Magazine_PublicButtonClick();
    void CheckManyClick(bool on);
    void CopyPriorClick() override;

protected:
    void fieldLeft(QWidget *field) override;
    void startNewRecord() override;
    bool loadRecord(qint64 id) override;
    void fillLists() override;
    bool save() override;
    QWidget *firstTypedField() const override;

private:
    void buildUi();
    void showRecord(const MagazineRecord &r, bool withTitle = true);
    MagazineRecord collect() const;
    void focusField(MagazineRecords::Field field);
    MagazineRecords rules() const;

    MagazineRecord loaded_;
    QString startNumber_;
    QString lastIssn_;
    QString issnHandled_;
    QString issnPlain_;                      // ISSN (no control of its own)
    std::optional<MagazineRecord> prior_;

    QLineEdit *Magazine_NO = nullptr;
    QLineEdit *Magazine_Name = nullptr;
    QLineEdit *Magazine_ISBN = nullptr;
    QLineEdit *Magazine_TypeNO = nullptr;
    QPushButton *Magazine_TypeNOButton = nullptr;
    QLineEdit *Magazine_TypeName = nullptr;
    QLineEdit *Magazine_PubIndex = nullptr;
    QLineEdit *Magazine_IniPubIndex = nullptr;
    QLineEdit *Magazine_Editor = nullptr;
    MoneyEdit *Magazine_Price = nullptr;
    QLineEdit *Magazine_Public = nullptr;
    QPushButton *Magazine_PublicButton = nullptr;
    QLineEdit *Magazine_City = nullptr;
    QDateEdit *Magazine_PubDate = nullptr;
    QComboBox *Magazine_PubType = nullptr;
    QComboBox *Magazine_s = nullptr;
    QComboBox *Magazine_Pos = nullptr;
    QDateEdit *Magazine_InDate = nullptr;
    QLineEdit *Magazine_pagecount = nullptr;
    QLineEdit *Magazine_size = nullptr;
    QLineEdit *Magazine_language = nullptr;
    QLineEdit *Magazine_accessory = nullptr;
    QLineEdit *Book_PrintType = nullptr;
    QPlainTextEdit *Magazine_Memo = nullptr;
    QGroupBox *IssueGroup = nullptr;
    QCheckBox *CheckMany = nullptr;
    QComboBox *YearEdit = nullptr;
    QSpinBox *BNum = nullptr;
    QSpinBox *ENum = nullptr;
    QSpinBox *overall_index = nullptr;
};
