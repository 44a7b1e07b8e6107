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

    static const CirculationKind &books();
    static const CirculationKind &magazines();
};
