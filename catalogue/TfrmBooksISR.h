#pragma once
#include "BookPages.h"

#include <QDialog>
#include <optional>

class MessageSink;
class QPushButton;
class QTreeWidget;

// The hit list of an online book search ("检索列表"): one row per hit with its place on the
// page, ISBN, title, author, publisher and year. 选择 (or a double click) asks before it takes
// the selected hit; 返回 closes without a choice.
class TfrmBooksISR : public QDialog {
    Q_OBJECT
public:
    TfrmBooksISR(QWidget *parent, const QList<BookPages::Hit> &hits, MessageSink &sink);

    // The hit taken, or nothing when the list was closed without a choice.
    std::optional<BookPages::Hit> chosen() const { return chosen_; }
    static std::optional<BookPages::Hit> choose(QWidget *parent, const QList<BookPages::Hit> &hits, MessageSink &sink);

public slots:
    void ChoseBtnClick();
    void QuitBtnClick();

private:
    QList<BookPages::Hit> hits_;
    MessageSink &sink_;
    std::optional<BookPages::Hit> chosen_;
    QTreeWidget *BooksInforList = nullptr;
    QPushButton *ChoseBtn = nullptr;
    QPushButton *QuitBtn = nullptr;
};
