#pragma once
#include "TfrmBookconcernSet.h"
#include "TfrmSelectClassification.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Database;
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
// view, the online-lookup group, the pick lists with their "编辑" entry, the command buttons,
// Enter moving to the next field, Esc and F2, and the outside screens they open (the class
// chooser, the publishers list, the camera, the numbering rules), which tests replace.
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

protected:
    CatalogueEditorBase(QWidget *parent, bool addMode, const QString &callerName);

    Database &db() const;
    // Building blocks; every widget gets its component name.
    QLineEdit *makeEdit(QWidget *parent, const char *name, int maxLength);
    QComboBox *makePickList(QWidget *parent, const char *name, const QString &table, const QString &column);
    QDateEdit *makeDate(QWidget *parent, const char *name);
    QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption);
    QWidget *withButton(QWidget *parent, QLineEdit *edit, const char *buttonName, QPushButton **button);
    static QLabel *fieldLabel(QWidget *parent, const QString &text);
    static void markRequired(QLineEdit *edit);

    // The cover column (Pic and its four commands) and the enlarged view over the page.
    QWidget *buildPictureColumn(QWidget *parent, QWidget *pageForBigView, const QString &bigCaption);
    // The lookup group at the top; FindButton starts the editor's online lookup.
    QGroupBox *buildLookupGroup(const QString &caption, bool books);
    // 保存继续, 保存退出, 取消退出 and the note on required fields.
    QWidget *buildCommandRow();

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

    void noteSaved() { savedAny_ = true; }
    virtual void numberRulesClosed() = 0;
    void showBigPicture();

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

    ClassChooser classChooser_;
    PublisherChooser publisherChooser_;
    PhotoTaker photoTaker_;

private:
    struct PickList { QComboBox *box; QString table; QString column; };
    QList<PickList> pickLists_;
    QList<QWidget *> chain_;
    bool savedAny_ = false;
    bool bigShown_ = false;
    bool inLeave_ = false;
};
