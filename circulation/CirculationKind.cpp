#include "CirculationKind.h"

const CirculationKind &CirculationKind::books()
{
    static const CirculationKind k{
        QStringLiteral("图书资料"), QStringLiteral("图书编号"), QStringLiteral("图书名称"), QString(),
        QStringLiteral("图书借阅信息"), QStringLiteral("图书续借记录"),
        QStringLiteral("图书可借数量"), QStringLiteral("图书可借天数"), QStringLiteral("图书每日租金"), QStringLiteral("图书超期罚金"),
        QStringLiteral("图书"), QStringLiteral("图书"), QStringLiteral("标准ISBN")};
    return k;
}

const CirculationKind &CirculationKind::magazines()
{
    static const CirculationKind k{
        QStringLiteral("期刊资料"), QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("刊次"),
        QStringLiteral("期刊借阅信息"), QStringLiteral("期刊续借记录"),
        QStringLiteral("期刊可借数量"), QStringLiteral("期刊可借天数"), QStringLiteral("期刊每日租金"), QStringLiteral("期刊超期罚金"),
        QStringLiteral("期刊"), QStringLiteral("期刊"), QStringLiteral("标准ISSN")};
    return k;
}
