#pragma once
#include "CatalogueRecords.h"
#include "TfrmBookconcernSet.h"
#include "TfrmSelectClassification.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class CurrentClock;
class CurrentMessageSink;
class Database;
class MoneyEdit;
class EditorLookup;
class PictureBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// What the book and periodical editors share: the cover picture with its commands and enlarged
// view, the online-lookup group, the pick lists with their "编辑" entry, the entry settings and
// the command buttons, loading or starting a record, automatic numbers, the recalls' questions,
// saving and going on, Enter moving to the next field, Esc and F2, and the outside screens they
// open (the class chooser, the publishers list, the camera, the numbering rules), which tests
// replace. The words and the table come from the editor's CatalogueKind.
class CatalogueEditorBase : public QDialog {
    Q_OBJECT
public:
    using ClassChooser = std::function<std::optional<ClassChoice>(QWidget *parent, const QString &callerName)>;
    using PublisherChooser = std::function<std::optional<PublisherChoice>(QWidget *parent, const QString &callerName)>;
    using PhotoTaker = std::function<std::optional<QByteArray>(QWidget *parent, const QString &callerName)>;
    // Opens the numbering rules for the editor named callerName; onClosed runs when they close.
    using NumberRulesOpener = std::function<void(QWidget *parent, const QString &callerName, std::function<void()> onClosed)>;

    void setClassChooser(ClassChooser f) { classChooser_ = std::move(f); }
    void setPublisherChooser(PublisherChooser f) { publisherChooser_ = std::move(f); }
    void setPhotoTaker(PhotoTaker f) { photoTaker_ = std::move(f); }
    // The program sets this once (the numbering-rules screen lives with the main window).
    static void setNumberRulesOpener(NumberRulesOpener f);

    bool isAddMode() const { return addMode_; }
    bool savedAny() const { return savedAny_; }
    bool loadFailed() const { return loadFailed_; }
    // The numbers written by the last save.
    QStringList lastSavedNumbers() const { return lastSaved_; }
    // The cover shown, as JPEG bytes (empty when none).
    QByteArray pictureBytes() const;
    bool bigPictureShown() const { return bigShown_; }

public slots:
    void pic_addClick();
    void takephotoClick();
    void pic_delClick();
    void Pic_showClick();
    void B_CloseBigPicClick();
    void FindButtonClick();
    void SpeedButton1Click();   // 设置图书编号规则
    void CancelAndCloseClick();
    // Fills the pick lists and starts a new record (add mode) or loads the copy to correct.
    void FormShow();
    void SaveAndContinuClick();
    void SaveAndCloseClick();
    virtual void CopyPriorClick() = 0;   // 复制上本图书信息

protected:
    // id 0: add mode on a new record; otherwise the copy with that ID in 修改 mode.
    CatalogueEditorBase(QWidget *parent, qint64 id, const QString &callerName, const CatalogueKind &kind);

    // Shows editor modally when the database is there and the copy could be loaded; true when
    // at least one copy was saved.
    static bool openEditor(CatalogueEditorBase &editor);
    static bool databaseOpen();

    Database &db() const;
    static CurrentClock &editorClock();
    static CurrentMessageSink &editorSink();
    // The shared rules over this editor's kind.
    CatalogueRecords records() const;
    // The widest text the kind's table keeps in column (0: no limit).
    int columnWidth(const char *column) const;
    // Building blocks; every widget gets its component name.
    QLineEdit *makeEdit(QWidget *parent, const char *name, int maxLength);
    QComboBox *makePickList(QWidget *parent, const char *name, const QString &table, const QString &column);
    QDateEdit *makeDate(QWidget *parent, const char *name);
    QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption);
    QWidget *withButton(QWidget *parent, QLineEdit *edit, const char *buttonName, QPushButton **button);
    MoneyEdit *makePrice(QWidget *parent, const char *name);
    static QLabel *fieldLabel(QWidget *parent, const QString &text);
    static void markRequired(QLineEdit *edit);
    // A stored or recalled price shown in the money format; anything else as it is.
    static void showPrice(MoneyEdit *edit, const QString &text);
    // The text of a pick list, or empty while it shows "编辑".
    static QString pickText(const QComboBox *box);
    static void showPicks(std::initializer_list<std::pair<QComboBox *, QString>> values);

    // The cover column (Pic and its four commands) and the enlarged view over the page.
    QWidget *buildPictureColumn(QWidget *parent, QWidget *pageForBigView, const QString &bigCaption);
    // The lookup group at the top; FindButton starts the editor's online lookup.
    QGroupBox *buildLookupGroup(const QString &caption, bool books);
    // 保存继续, 保存退出, 取消退出, the note on required fields and the last save (SaveInfor).
    QWidget *buildCommandRow();
    // 图书录入参数设置: CopyPrior, SpeedButton1, CheckBox2 and CheckBox3 with its caption.
    QGroupBox *buildSettingsGroup(const QString &sameNumberCaption);
    // The screen from top to bottom: the lookup group, the pages, planGroup beside the
    // settings, the commands.
    void layOutScreen(QWidget *lookup, QGroupBox *planGroup, QWidget *commands);
    // 修改 mode shows neither the entry plan nor the settings nor 保存继续.
    void showEditMode(QGroupBox *planGroup, const QString &saveCaption);

    // Fields in the order Enter (and Tab) moves through them; Enter in the last one moves to the
    // first save button.
    void setFieldChain(const QList<QWidget *> &fields);
    // Called when a watched field loses the focus to another field of the screen.
    virtual void fieldLeft(QWidget *field) = 0;
    // Refills every pick list from its table.
    void fillPickLists();
    // The "编辑" entry of a pick list: the value-list editor, then an empty field.
    void pickListEdit(QComboBox *box);

    static void setDate(QDateEdit *edit, const QDate &date);
    static QDate dateOf(const QDateEdit *edit);
    void setPicture(const QByteArray &jpeg);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The start of a new record and the load of the copy to correct (false: not found).
    virtual void startNewRecord() = 0;
    virtual bool loadRecord(qint64 id) = 0;
    // The lists filled before that.
    virtual void fillLists() { fillPickLists(); }
    // Checks and stores the record on the screen; false when refused or failed (said).
    virtual bool save() = 0;
    // The field that has the focus first in add mode when numbers are automatic.
    virtual QWidget *firstTypedField() const = 0;

    bool autoNumbers() const;
    QString nextNumber() const;
    // Leaving an empty number with automatic numbers offers the next one.
    void offerNumberIfEmpty();
    virtual void numberRulesClosed();
    // Runs f; a database error is shown and gives false.
    bool guarded(const std::function<void()> &f) const;
    // Asks whether the copy found by a recall (by what: 相同名称, 相同ISBN号) is to be taken.
    bool askRecall(const QString &what) const;
    // Shows the page holding w and puts the focus there.
    void focusOn(QWidget *w);
    // A save wrote numbers, counted with unit (本, 期) in SaveInfor.
    void noteSaved(const QStringList &numbers, const QString &unit);
    void showBigPicture();
    void showEvent(QShowEvent *event) override;

    qint64 id_ = 0;
    const CatalogueKind &kind_;
    QLineEdit *numberEdit_ = nullptr;   // the copy number field of the kind
    QString lastTitle_;                 // of the last recall
    QString titleHandled_;              // the title a recall last looked at
    bool addMode_ = true;
    bool loadFailed_ = false;
    QString callerName_;

    PictureBox *Pic = nullptr;
    QPushButton *pic_add = nullptr;
    QPushButton *takephoto = nullptr;
    QPushButton *pic_del = nullptr;
    QPushButton *Pic_show = nullptr;
    QFrame *BigPicPanel = nullptr;
    PictureBox *BigPic = nullptr;
    QPushButton *B_CloseBigPic = nullptr;

    QGroupBox *LookupGroup = nullptr;
    QLineEdit *isbninput = nullptr;
    QRadioButton *ISBN_Check = nullptr;
    QRadioButton *Name_Check = nullptr;
    QRadioButton *ChiFlag = nullptr;
    QRadioButton *EngFlag = nullptr;
    QPushButton *FindButton = nullptr;
    EditorLookup *lookup_ = nullptr;   // the online lookup behind FindButton (made by each editor)

    QPushButton *SaveAndContinu = nullptr;
    QPushButton *SaveAndClose = nullptr;
    QPushButton *CancelAndClose = nullptr;
    QPushButton *CopyPrior = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QGroupBox *SettingsGroup = nullptr;
    QLabel *SaveInfor = nullptr;
    QTabWidget *PageControl = nullptr;

    ClassChooser classChooser_;
    PublisherChooser publisherChooser_;
    PhotoTaker photoTaker_;

private:
    struct PickList { QComboBox *box; QString table; QString column; };
    QList<PickList> pickLists_;
    QList<QWidget *> chain_;
    QStringList lastSaved_;
    bool savedAny_ = false;
    bool focusedOnce_ = false;
    bool bigShown_ = false;
    bool inLeave_ = false;
};
