#pragma once
#include "CatalogueBrowser.h"

#include <QList>

// 图书资料管理: the book copies, page by page, with the classification tree, the record editor
// and the spine and barcode labels of the page.
class TfrmBookInforManager : public CatalogueBrowser {
    Q_OBJECT
public:
    explicit TfrmBookInforManager(const Database &db, QWidget *parent = nullptr);

    // Opens the screen maximised and modally on the shared connection, in query mode when asked,
    // and frees it when it closes.
    static void open(QWidget *parent, bool queryMode = false);

    // The labels of the rows of the page, in the order shown.
    QList<SpineLabel> spineLabels() const;
    QList<BarcodeLabel> barcodeLabels() const;

public slots:
    void Print_CodesClick();    // 打印条形码
    void Print_MarkClick();     // 打印书标

protected:
    bool openEditor(qint64 id) override;

private:
    bool pageHasRows() const;
};
