/*
 * Holds the two catalogue descriptions and the warning texts built from their fields. books() and
 * magazines() each build their description once, on first call, and return that same instance
 * every time. Every text method only fills placeholders with numberColumn, noun or entryWords and
 * the number it is given.
 */
#include "CatalogueKind.h"

#include "CatalogueRules.h"

const CatalogueKind &CatalogueKind::books()
{
    static const CatalogueKind k{QStringLiteral("图书资料"), QStringLiteral("图书编号"), QStringLiteral("图书名称"),
                                 QStringLiteral("图书"), QStringLiteral("多卷或多册图书"), CatalogueRules::BookSaveKey};
    return k;
}

const CatalogueKind &CatalogueKind::magazines()
{
    static const CatalogueKind k{QStringLiteral("期刊资料"), QStringLiteral("期刊编号"), QStringLiteral("期刊名称"),
                                 QStringLiteral("期刊"), QStringLiteral("多期期刊"), CatalogueRules::MagazineSaveKey};
    return k;
}

QString CatalogueKind::duplicateNumberText(const QString &number) const
{
    // %1 appears twice in the template, and QString::arg fills both places with numberColumn.
    return QStringLiteral("%1[%2]已被其他%3使用，请输入其他%1！").arg(numberColumn, number, noun);
}

QString CatalogueKind::emptyNumberText() const { return numberColumn + QStringLiteral("不能为空值！"); }

QString CatalogueKind::emptyTitleText() const { return titleColumn + QStringLiteral("不能为空值！"); }

QString CatalogueKind::deletedText() const { return QStringLiteral("当前%1信息已被删除，无法保存修改！").arg(noun); }

QString CatalogueKind::lentNumberText(const QString &number) const
{
    return QStringLiteral("%1为[%2]的%3已借出，不能修改%1！").arg(numberColumn, number, noun);
}

QString CatalogueKind::noDigitsText(const QString &number) const
{
    // entryWords, not noun, names what the consecutive numbers were wanted for.
    return QStringLiteral("%1[%2]不以数字结尾，无法为%3生成连续的编号！").arg(numberColumn, number, entryWords);
}

QString CatalogueKind::notFoundText() const
{
    return QStringLiteral("没有找到要修改的%1信息，它可能已被删除！").arg(noun);
}
