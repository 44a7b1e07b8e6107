/*
 * Specialises the catalogue browser for book copies: the base class gets the shared database and
 * the book copy kind, openEditor() opens the book record editor, and the two print actions turn
 * the rows of the current page into barcode or spine labels for a preview. Both print slots first
 * call pageHasRows(), so an empty page gives a warning rather than an empty preview.
 */
#include "TfrmBookInforManager.h"

#include "ModalScreen.h"
#include "TfrmAddOrEditBookInfor.h"

#include <QAction>

TfrmBookInforManager::TfrmBookInforManager(const Database &db, QWidget *parent)
    : CatalogueBrowser(db, CopyKind::books(), parent)
{
    // Print_Codes and Print_Mark are not declared in this class, so they exist once the
    // CatalogueBrowser constructor has run and can be connected here.
    setObjectName(QStringLiteral("frmBookInforManager"));
    connect(Print_Codes, &QAction::triggered, this, &TfrmBookInforManager::Print_CodesClick);
    connect(Print_Mark, &QAction::triggered, this, &TfrmBookInforManager::Print_MarkClick);
}

void TfrmBookInforManager::open(QWidget *parent, bool queryMode)
{
    OpenModalWith<TfrmBookInforManager>(parent, [queryMode](TfrmBookInforManager &s) { s.setQueryMode(queryMode); });
}

bool TfrmBookInforManager::openEditor(qint64 id) { return TfrmAddOrEditBookInfor::open(this, id); }

QList<SpineLabel> TfrmBookInforManager::spineLabels() const
{
    QList<SpineLabel> labels;
    const PageModel *m = pageModel();
    for (int r = 0; r < m->rowCount(); ++r) {
        // A null 种次号 gives an empty third part of the label instead of the text of a null value.
        const QVariant seq = m->value(r, QStringLiteral("种次号"));
        labels << SpineLabel{m->value(r, QStringLiteral("图书编号")).toString().trimmed(),
                             m->value(r, QStringLiteral("分类号")).toString().trimmed(),
                             seq.isNull() ? QString() : seq.toString().trimmed()};
    }
    return labels;
}

QList<BarcodeLabel> TfrmBookInforManager::barcodeLabels() const
{
    QList<BarcodeLabel> labels;
    const PageModel *m = pageModel();
    for (int r = 0; r < m->rowCount(); ++r)
        labels << BarcodeLabel{m->value(r, QStringLiteral("图书编号")).toString().trimmed(),
                               m->value(r, QStringLiteral("图书名称")).toString().trimmed()};
    return labels;
}

bool TfrmBookInforManager::pageHasRows() const
{
    // A page with no rows stops the print here with a warning, so neither preview is ever given an
    // empty list.
    if (pageModel()->rowCount() > 0) return true;
    MessageSink::current().notify(QStringLiteral("当前图书资料息数据为空,没有可以打印的对象!"), MsgKind::Warn);
    return false;
}

void TfrmBookInforManager::Print_CodesClick()
{
    if (pageHasRows()) PreviewBarcodeLabels(this, barcodeLabels());
}

void TfrmBookInforManager::Print_MarkClick()
{
    if (pageHasRows()) PreviewSpineLabels(this, spineLabels());
}
