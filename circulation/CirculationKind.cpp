/*
 * Builds the two fixed descriptions, books and periodicals, that the desks and the circulation
 * engine read. On its first call each accessor fills a local CirculationKind inside a lambda and
 * keeps it in a function-local static. Every later call returns a reference to that same constant
 * object for the rest of the program.
 */
#include "CirculationKind.h"

const CirculationKind &CirculationKind::books()
{
    // Initialised from the lambda's result, so k is const from the start; the language runs this
    // initialisation once, even with concurrent first calls.
    static const CirculationKind k = [] {
        CirculationKind c;
        c.copyTable = QStringLiteral("图书资料");
        c.copyNumber = QStringLiteral("图书编号");
        c.copyTitle = QStringLiteral("图书名称");
        c.loanTable = QStringLiteral("图书借阅信息");
        c.renewalTable = QStringLiteral("图书续借记录");
        c.quotaTerm = QStringLiteral("图书可借数量");
        c.daysTerm = QStringLiteral("图书可借天数");
        c.rentTerm = QStringLiteral("图书每日租金");
        c.fineTerm = QStringLiteral("图书超期罚金");
        c.reservationType = QStringLiteral("图书");
        c.noun = QStringLiteral("图书");
        c.isbnCaption = QStringLiteral("标准ISBN");
        c.altIsbnColumn = QStringLiteral("ISBN");
        // False: the ISBN column matches only a value equal to the input.
        c.altIsbnPrefix = false;
        c.deskCaption = QStringLiteral("借阅图书");
        c.searchCaption = QStringLiteral("输入图书编号、标准ISBN或者图书名称调出图书信息");
        c.readerNotFound = QStringLiteral("读者首次持一卡通借书，请在添加读者界面下开卡保存读者信息！");
        c.alreadyLent = QStringLiteral("本书已借出！");
        c.hasCardReader = false;
        return c;
    }();
    return k;
}

const CirculationKind &CirculationKind::magazines()
{
    static const CirculationKind k = [] {
        CirculationKind c;
        c.copyTable = QStringLiteral("期刊资料");
        c.copyNumber = QStringLiteral("期刊编号");
        c.copyTitle = QStringLiteral("期刊名称");
        // Only periodicals set this, and isMagazine() is true exactly when it is non-empty.
        c.issueColumn = QStringLiteral("刊次");
        c.loanTable = QStringLiteral("期刊借阅信息");
        c.renewalTable = QStringLiteral("期刊续借记录");
        c.quotaTerm = QStringLiteral("期刊可借数量");
        c.daysTerm = QStringLiteral("期刊可借天数");
        c.rentTerm = QStringLiteral("期刊每日租金");
        c.fineTerm = QStringLiteral("期刊超期罚金");
        c.reservationType = QStringLiteral("期刊");
        c.noun = QStringLiteral("期刊");
        c.isbnCaption = QStringLiteral("标准ISSN");
        c.altIsbnColumn = QStringLiteral("ISSN");
        c.altIsbnPrefix = true;
        c.deskCaption = QStringLiteral("借阅期刊");
        // The caption as the desk has always shown it.
        c.searchCaption = QStringLiteral("输入期刊编号、标准ISNB或者期刊名称调出期刊信息");
        c.readerNotFound = QStringLiteral("未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！");
        c.alreadyLent = QStringLiteral("本期刊已借出！");
        c.hasCardReader = true;
        return c;
    }();
    return k;
}
