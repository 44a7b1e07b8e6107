/*
 * Builds the publisher dialog: three labelled line edits in a group box, above a save and cancel
 * button pair. appendRow and editRow set id_ and the caption, then fill the fields through load;
 * id_ 0 marks a new publisher. On save, RzBitBtn1Click passes the typed text to Publishers, which
 * validates it, writes it and warns through the dialog's own sink. A refusal moves focus to the
 * named field and leaves the dialog open. A success records savedId_ and accepts the dialog.
 */
#include "TfrmAddOrEditBookConcern.h"
#include "ButtonPair.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddOrEditBookConcern::TfrmAddOrEditBookConcern(const Database &db, QWidget *parent)
    : QDialog(parent), publishers_(db, sink_)
{
    setObjectName(QStringLiteral("frmAddOrEditBookConcern"));
    setWindowTitle(addCaption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    RzGroupBox1 = new QGroupBox(QStringLiteral("出版社基本信息"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *grid = new QGridLayout(RzGroupBox1);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    auto addField = [&](int row, const char *name, const QString &caption) {
        auto *edit = new QLineEdit(RzGroupBox1);
        edit->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(caption, RzGroupBox1);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    ConcernName = addField(0, "ConcernName", QStringLiteral("出版社名称"));
    ConcernISBN = addField(1, "ConcernISBN", QStringLiteral("出版社ISBN号"));
    ConcernCity = addField(2, "ConcernCity", QStringLiteral("出版社所在地"));
    grid->setColumnStretch(1, 1);

    const ButtonPair pair =
        MakeButtonPair(this, QStringLiteral("保存数据(&S)"), QStringLiteral("取消返回(&C)"),
                       &TfrmAddOrEditBookConcern::RzBitBtn1Click, &TfrmAddOrEditBookConcern::RzBitBtn2Click,
                       {.minimum = QSize(110, 32), .gap = 10, .firstIsDefault = true});
    RzBitBtn1 = pair.first;
    RzBitBtn2 = pair.second;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(12);
    root->addWidget(RzGroupBox1);
    root->addLayout(pair.row);
    // The width is fixed at 440 and the height is whatever the layout asks for.
    resize(440, sizeHint().height());


    // The dialog starts as an empty new publisher, so it is ready even before appendRow or editRow
    // is called.
    appendRow();
}

void TfrmAddOrEditBookConcern::appendRow()
{
    id_ = 0;
    setWindowTitle(addCaption());
    load(Publisher());
}

void TfrmAddOrEditBookConcern::editRow(const Publisher &row)
{
    id_ = row.id;
    setWindowTitle(editCaption());
    load(row);
}

void TfrmAddOrEditBookConcern::load(const Publisher &row)
{
    ConcernName->setText(row.name);
    ConcernISBN->setText(row.isbn);
    ConcernCity->setText(row.place);
    // With the focus on the name and all of it selected, typing replaces the name at once.
    ConcernName->setFocus();
    ConcernName->selectAll();
}

PublisherInput TfrmAddOrEditBookConcern::input() const
{
    return {ConcernName->text(), ConcernISBN->text(), ConcernCity->text()};
}

void TfrmAddOrEditBookConcern::focusField(Publishers::Field field)
{
    QLineEdit *edit = nullptr;
    switch (field) {
    case Publishers::Field::ConcernName: edit = ConcernName; break;
    case Publishers::Field::ConcernISBN: edit = ConcernISBN; break;
    case Publishers::Field::ConcernCity: edit = ConcernCity; break;
    case Publishers::Field::None: break;
    }
    if (edit) edit->setFocus();
}

void TfrmAddOrEditBookConcern::RzBitBtn1Click()
{
    Publishers::Field focus = Publishers::Field::None;
    int id = 0;
    if (isNewRow())
        id = publishers_.add(input(), &focus);
    else if (publishers_.edit(id_, input(), &focus))
        id = id_;
    // add returns 0, and a false edit leaves id at 0, on a refusal, a vanished row or a database
    // error. In the last two cases focus stays None, so focusField moves nothing.
    if (id <= 0) {
        focusField(focus);
        return;
    }
    savedId_ = id;
    accept();
}

void TfrmAddOrEditBookConcern::RzBitBtn2Click() { reject(); }
