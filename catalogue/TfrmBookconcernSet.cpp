#include "TfrmBookconcernSet.h"

TfrmBookconcernSet::TfrmBookconcernSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBookconcernSet"));
}

void TfrmBookconcernSet::open(QWidget *parent)
{
    (void)parent;
}

std::optional<PublisherChoice> TfrmBookconcernSet::choose(QWidget *parent, const QString &callerName)
{
    (void)parent;
    (void)callerName;
    return std::nullopt;
}
