/*
 * Shows the hits of an online book search in a tree list and returns the one the operator
 * confirms. Each row keeps its index into hits_ under Qt::UserRole, so ChoseBtnClick finds the hit
 * by that index rather than by the row's text. choose() builds the dialog, runs it modally and
 * returns chosen_, which stays empty unless a row was picked and the question was answered yes.
 */
#include "TfrmBooksISR.h"

#include "MessageSink.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmBooksISR::TfrmBooksISR(QWidget *parent, const QList<BookPages::Hit> &hits, MessageSink &sink)
    : QDialog(parent), hits_(hits), sink_(sink)
{
    setObjectName(QStringLiteral("frmBooksISR"));
    setWindowTitle(QStringLiteral("检索列表"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    BooksInforList = new QTreeWidget(this);
    BooksInforList->setObjectName(QStringLiteral("BooksInforList"));
    BooksInforList->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("ISBN"), QStringLiteral("书名"),
                                     QStringLiteral("作者"), QStringLiteral("出版社"), QStringLiteral("出版年")});
    BooksInforList->setRootIsDecorated(false);
    BooksInforList->setAlternatingRowColors(true);
    BooksInforList->setUniformRowHeights(true);
    for (int i = 0; i < hits_.size(); ++i) {
        const BookPages::Hit &h = hits_[i];
        auto *item = new QTreeWidgetItem(BooksInforList, {QString::number(h.position), h.isbn, h.title, h.author,
                                                          h.publisher, h.year});
        // Column 0 keeps the hit's index in hits_, so the row chosen maps back to its Hit.
        item->setData(0, Qt::UserRole, i);
    }
    const int widths[] = {46, 130, 260, 150, 160, 60};
    // Six widths for the six header labels; the two lists must stay the same length.
    for (int c = 0; c < 6; ++c) BooksInforList->setColumnWidth(c, widths[c]);
    connect(BooksInforList, &QTreeWidget::itemDoubleClicked, this, &TfrmBooksISR::ChoseBtnClick);

    ChoseBtn = new QPushButton(QStringLiteral("选择(&S)"), this);
    ChoseBtn->setObjectName(QStringLiteral("ChoseBtn"));
    QuitBtn = new QPushButton(QStringLiteral("返回(&Q)"), this);
    QuitBtn->setObjectName(QStringLiteral("QuitBtn"));
    ChoseBtn->setDefault(true);
    connect(ChoseBtn, &QPushButton::clicked, this, &TfrmBooksISR::ChoseBtnClick);
    connect(QuitBtn, &QPushButton::clicked, this, &TfrmBooksISR::QuitBtnClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ChoseBtn);
    buttons->addWidget(QuitBtn);
    auto *root = new QVBoxLayout(this);
    root->addWidget(BooksInforList, 1);
    root->addLayout(buttons);
    resize(860, 360);
    // The first hit is made current and selected, so 选择 or Enter works without a click first.
    if (BooksInforList->topLevelItemCount() > 0) BooksInforList->setCurrentItem(BooksInforList->topLevelItem(0));
}

std::optional<BookPages::Hit> TfrmBooksISR::choose(QWidget *parent, const QList<BookPages::Hit> &hits, MessageSink &sink)
{
    TfrmBooksISR chooser(parent, hits, sink);
    chooser.exec();
    return chooser.chosen();
}

void TfrmBooksISR::ChoseBtnClick()
{
    // An empty list closes the dialog without a choice instead of warning.
    if (BooksInforList->topLevelItemCount() == 0) {
        reject();
        return;
    }
    QTreeWidgetItem *item = BooksInforList->currentItem();
    // A current item that is not selected counts as no choice and gives a warning.
    if (!item || !item->isSelected()) {
        sink_.notify(QStringLiteral("请在列表中选中所要录入的图书！"), MsgKind::Warn);
        return;
    }
    // The stored index, not the row's position or text, picks the hit.
    const BookPages::Hit &h = hits_.at(item->data(0, Qt::UserRole).toInt());
    if (!sink_.ask(QStringLiteral("是否选择ISBN号为：【") + h.isbn + QStringLiteral("】的图书《") + h.title
                       + QStringLiteral("》进行录入？"),
                   AskKind::YesNo))
        return;
    chosen_ = h;
    accept();
}

void TfrmBooksISR::QuitBtnClick() { reject(); }
