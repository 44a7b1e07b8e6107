#pragma once
#include <QString>
#include <QStringList>

class Clock;
class Database;
class MessageSink;

// What differs between the browsers of book copies and periodical copies: the table, its
// columns, the loan table that names its copies, the words of the screen and what the grid
// shows. The browser rules and the browser screen are written once over this description.
struct CopyKind {
    QString table;          // 图书资料 | 期刊资料
    QString number;         // 图书编号 | 期刊编号
    QString title;          // 图书名称 | 期刊名称
    QString author;         // 作者信息 | 主编信息
    QString isbn;           // 标准ISBN (periodicals keep the ISSN as printed there too)
    QString plainIsbn;      // ISBN | ISSN: the same number without hyphens
    QString loanTable;      // 图书借阅信息 | 期刊借阅信息
    QString noun;           // 图书 | 期刊
    QString screenTitle;    // 图书资料管理 | 期刊资料管理
    QString fields;         // the select list of a page
    QStringList columns;    // the grid's columns, in order
    int frozenColumns = 0;  // the first columns that stay in place when the grid scrolls sideways
    QString queryFields;    // what the query builder gets: hidden columns (mode 0) or the select list (mode 1)
    int queryMode = 0;

    bool isMagazine() const { return table == QStringLiteral("期刊资料"); }

    static const CopyKind &books();
    static const CopyKind &magazines();
};

// The rules of the catalogue browsers over one copy table: the conditions the list is narrowed
// by (a class with its subclasses, a fragment of title, author or ISBN) and the deletion of a
// copy. Conditions are SQL text for the pager; every value in them is written through the
// dialect's literal helper, and LIKE input has its wildcards escaped. Messages go through the
// sink, after the transaction has ended.
class CopyBrowser {
public:
    enum class Field { Title, Author, Isbn };

    CopyBrowser(const Database &db, const CopyKind &kind, const Clock &clock, MessageSink &sink);

    const CopyKind &kind() const { return kind_; }

    // The ColourByStatus list of the 状态 column: 在馆 green, 借出 red, anything else black.
    static QString statusList();

    // The copies of a class and of every class whose code starts with it ("I" lists I, I2,
    // I247...). A % or _ in the code is an ordinary character. Empty for an empty code.
    QString classCondition(const QString &classCode) const;
    // The copies whose title, author or ISBN contains the term (ISBN: as printed or without
    // hyphens). Empty for an empty term.
    QString fragmentCondition(Field field, const QString &term) const;
    // Both together, as the where text of a page (" where ..."), or empty for no condition.
    QString condition(const QString &classCode, Field field, const QString &term) const;

    // The question asked before deleting the copy titled title.
    QString deleteQuestion(const QString &title) const;
    // The refusal for a copy that is out on loan.
    QString lentText(const QString &number, const QString &title) const;

    // Deletes the copy with that ID. A copy that is 借出, or that an unreturned loan still names,
    // stays, with a warning naming it: its loan could never be returned against a missing row.
    // Copies whose loans are all returned may go; the loan history stays. False when nothing was
    // deleted (the reason was shown).
    bool deleteCopy(qint64 id) const;

private:
    const Database &db_;
    const CopyKind &kind_;
    const Clock &clock_;
    MessageSink &sink_;
};
