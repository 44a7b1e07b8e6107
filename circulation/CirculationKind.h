#pragma once
#include <QString>

// What differs between the circulation of books and of periodicals: the tables, columns,
// reader-type terms and words of one kind of copy. The desks and the circulation engine are
// written once over this description.
struct CirculationKind {
    QString copyTable;        // 图书资料 | 期刊资料
    QString copyNumber;       // 图书编号 | 期刊编号
    QString copyTitle;        // 图书名称 | 期刊名称
    QString issueColumn;      // "" | 刊次 (periodicals also carry the issue in copies, loans, renewals)
    QString loanTable;        // 图书借阅信息 | 期刊借阅信息
    QString renewalTable;     // 图书续借记录 | 期刊续借记录
    QString quotaTerm;        // 图书可借数量 | 期刊可借数量   (读者类型)
    QString daysTerm;         // 图书可借天数 | 期刊可借天数
    QString rentTerm;         // 图书每日租金 | 期刊每日租金
    QString fineTerm;         // 图书超期罚金 | 期刊超期罚金
    QString reservationType;  // 图书 | 期刊                  (预定记录.类型)
    QString noun;             // 图书 | 期刊                  (in messages)
    QString isbnCaption;      // 标准ISBN | 标准ISSN          (标准ISBN holds both)

    // The lending desk.
    QString altIsbnColumn;        // ISBN | ISSN: the second, normalised form of the standard number
    bool altIsbnPrefix = false;   // periodicals: that form matches when it begins with the input's
                                  // first 10 characters; books: only when equal to the input
    QString deskCaption;          // 借阅图书 | 借阅期刊
    QString searchCaption;        // caption of the group of the three copy inputs
    QString readerNotFound;       // the warning for a reader number that finds no reader
    QString alreadyLent;          // 本书已借出！ | 本期刊已借出！
    bool hasCardReader = false;   // the periodical desk offers 读卡【F2】

    bool isMagazine() const { return !issueColumn.isEmpty(); }

    static const CirculationKind &books();
    static const CirculationKind &magazines();
};
