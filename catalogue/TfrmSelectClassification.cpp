#include "TfrmSelectClassification.h"

TfrmSelectClassification::TfrmSelectClassification(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectClassification"));
}

std::optional<ClassChoice> TfrmSelectClassification::choose(QWidget *parent, const QString &callerName)
{
    (void)parent;
    (void)callerName;
    return std::nullopt;
}
