#include "TfrmAddOrEditBookConcern.h"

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

    RzBitBtn1 = new QPushButton(QStringLiteral("保存数据(&S)"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setMinimumSize(110, 32);
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("取消返回(&C)"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setMinimumSize(110, 32);
    RzBitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn1);
    buttons->addSpacing(10);
    buttons->addWidget(RzBitBtn2);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(12);
    root->addWidget(RzGroupBox1);
    root->addLayout(buttons);
    resize(440, sizeHint().height());

    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmAddOrEditBookConcern::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmAddOrEditBookConcern::RzBitBtn2Click);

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
    if (id <= 0) {
        focusField(focus);
        return;
    }
    savedId_ = id;
    accept();
}

void TfrmAddOrEditBookConcern::RzBitBtn2Click() { reject(); }
