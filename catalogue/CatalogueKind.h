#pragma once
#include <QString>

// What differs between the book and the periodical catalogue in the rules both share: the copy
// table, its number and title columns, the lock their saves queue on, and the words of the
// messages. CatalogueRecords is written once over this description.
struct CatalogueKind {
    QString table;          // 图书资料 | 期刊资料
    QString numberColumn;   // 图书编号 | 期刊编号
    QString titleColumn;    // 图书名称 | 期刊名称
    QString noun;           // 图书 | 期刊                  (in messages)
    QString entryWords;     // 多卷或多册图书 | 多期期刊     (an entry of several rows)
    qint64 saveKey = 0;     // CatalogueRules::BookSaveKey | MagazineSaveKey

    // 图书编号[N]已被其他图书使用，请输入其他图书编号！
    QString duplicateNumberText(const QString &number) const;
    // 图书编号不能为空值！ / 图书名称不能为空值！
    QString emptyNumberText() const;
    QString emptyTitleText() const;
    // 当前图书信息已被删除，无法保存修改！
    QString deletedText() const;
    // 图书编号为[N]的图书已借出，不能修改图书编号！
    QString lentNumberText(const QString &number) const;
    // 图书编号[N]不以数字结尾，无法为多卷或多册图书生成连续的编号！
    QString noDigitsText(const QString &number) const;
    // 没有找到要修改的图书信息，它可能已被删除！ (the editor opened on a copy that is gone)
    QString notFoundText() const;

    static const CatalogueKind &books();
    static const CatalogueKind &magazines();
};
