#pragma once
#include <QFrame>

class QLabel;
class QPushButton;

// The page bar under a paged list: the page label inforshow at the left and the buttons
// 首页, 上一页, 下一页, 尾页 at the right edge, kept in place whenever the bar is resized or shown.
// The bar is named TurnPageBox; the buttons are FirstButton, PriorButton, NextButton and
// LastButton. A click on a button emits the matching signal; the screen does the paging.
class PageBar : public QFrame {
    Q_OBJECT
public:
    explicit PageBar(QWidget *parent = nullptr);

    // The page label's text ("页数:第1页/共3页").
    void setText(const QString &text);

    QLabel *label() const { return label_; }
    QPushButton *firstButton() const { return first_; }
    QPushButton *priorButton() const { return prior_; }
    QPushButton *nextButton() const { return next_; }
    QPushButton *lastButton() const { return last_; }

    // Puts the label at the left and the buttons at the right edge, 尾页 rightmost.
    void align();

signals:
    void firstClicked();
    void priorClicked();
    void nextClicked();
    void lastClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *label_ = nullptr;
    QPushButton *first_ = nullptr;
    QPushButton *prior_ = nullptr;
    QPushButton *next_ = nullptr;
    QPushButton *last_ = nullptr;
};
