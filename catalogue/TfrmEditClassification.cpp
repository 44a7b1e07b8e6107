/*
 * Builds and runs the dialog that adds or edits one class of the classification tree. setMode sets
 * the caption and the node, and FormShow then fills or clears the two fields by comparing the
 * window title with editCaption(). Saving passes the typed code and name, with the tree, to the
 * shared Classification rules. The same caption decides between edit and add, and whether an add
 * is a sibling. When the rules refuse, the dialog stays open and focus goes to the field they
 * name.
 */
#include "TfrmEditClassification.h"
#include "ButtonPair.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditClassification::TfrmEditClassification(const Classification &rules, QTreeWidget *tree, QWidget *parent)
    : QDialog(parent), rules_(rules), tree_(tree)
{
    setObjectName(QStringLiteral("frmEditClassification"));
    // The caption starts as the add-sibling one, so a dialog shown without setMode acts as an add
    // beside the selected class.
    setWindowTitle(addSiblingCaption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    RzGroupBox1 = new QGroupBox(QStringLiteral("书籍类别信息"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    Edit1 = new QLineEdit(RzGroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(RzGroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto *codeLabel = new QLabel(QStringLiteral("类型号:"), RzGroupBox1);
    codeLabel->setBuddy(Edit1);
    auto *nameLabel = new QLabel(QStringLiteral("类型名:"), RzGroupBox1);
    nameLabel->setBuddy(Edit2);
    auto *grid = new QGridLayout(RzGroupBox1);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    grid->addWidget(codeLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(nameLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(Edit2, 1, 1);
    grid->setColumnStretch(1, 1);

    // Enter in either field saves.
    const ButtonPair pair =
        MakeButtonPair(this, QStringLiteral("保存(&S)"), QStringLiteral("取消(&Q)"), &TfrmEditClassification::RzBitBtn1Click,
                       &TfrmEditClassification::RzBitBtn2Click,
                       {.minimum = QSize(100, 32), .gap = 10, .firstIsDefault = true});
    // pair.first is the save button and pair.second is cancel, in the order the captions and slots
    // were given to MakeButtonPair.
    RzBitBtn1 = pair.first;
    RzBitBtn2 = pair.second;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(12);
    root->addWidget(RzGroupBox1);
    root->addLayout(pair.row);
    // The width is fixed at 400 and the height is whatever the layout needs.
    resize(400, sizeHint().height());

}

void TfrmEditClassification::setMode(const QString &caption, const TNodeInfo &node)
{
    setWindowTitle(caption);
    // node_ is only read by FormShow in edit mode; for adds it stays the default TNodeInfo.
    node_ = node;
    FormShow();
}

QString TfrmEditClassification::codeText() const { return Edit1->text(); }
QString TfrmEditClassification::nameText() const { return Edit2->text(); }

void TfrmEditClassification::FormShow()
{
    // The mode is read back from the window title, so setMode must get one of the three static
    // captions exactly; any other text counts as an add here.
    if (windowTitle() == editCaption()) {
        Edit1->setText(node_.code);
        Edit2->setText(node_.name);
        // Selecting the code lets the user replace it by typing straight away.
        Edit1->selectAll();
    } else {
        Edit1->clear();
        Edit2->clear();
    }
    Edit1->setFocus();
}

void TfrmEditClassification::RzBitBtn1Click()
{
    Classification::Field focus = Classification::Field::None;
    const QString caption = windowTitle();
    bool stored = false;
    // Only addSiblingCaption sets the sibling flag, so addChildCaption, or any other non-edit
    // caption, adds under the selected class.
    if (caption == editCaption())
        stored = rules_.edit(tree_, Edit1->text(), Edit2->text(), &focus);
    else
        stored = rules_.add(tree_, Edit1->text(), Edit2->text(), caption == addSiblingCaption(), &focus);
    if (stored) {
        accept();
        return;
    }
    // Field::None leaves the focus where it is.
    QLineEdit *field = focus == Classification::Field::Name ? Edit2 : (focus == Classification::Field::Code ? Edit1 : nullptr);
    if (field) field->setFocus();
}

void TfrmEditClassification::RzBitBtn2Click() { reject(); }
