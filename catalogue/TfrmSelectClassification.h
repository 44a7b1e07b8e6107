#pragma once
#include <QDialog>
#include <QString>
#include <optional>

// A class picked in the classification chooser: its code (分类号) and name.
struct ClassChoice {
    QString code;
    QString name;
};

// "选择籍类类别": the classification chooser opened from the class-code button of the book and
// periodical editors. It shows the tree as the maintenance screen last saved it (BFA.dat).
class TfrmSelectClassification : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectClassification(QWidget *parent = nullptr);

    // Opens the chooser for the editor named callerName ("frmAddOrEditBookInfor" or
    // "frmAddOrEditMagazineInfor") and returns the class chosen, or nullopt when none was.
    static std::optional<ClassChoice> choose(QWidget *parent, const QString &callerName);
};
