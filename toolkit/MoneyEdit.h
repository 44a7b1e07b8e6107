#pragma once
#include "Money.h"

#include <QLineEdit>

// An amount field: shows "￥1,234.50" plus its unit while it does not have the focus, and the
// plain number ("1234.50") while it is edited. Text that is not an amount stays as typed so that
// saving can point at it.
class MoneyEdit : public QLineEdit {
public:
    explicit MoneyEdit(const QString &unit, QWidget *parent = nullptr);
    void setValue(const Money &m);
    // The text without currency sign, grouping and unit: what the rules read.
    QString amountText() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showFormatted();
    QString unit_;
};
