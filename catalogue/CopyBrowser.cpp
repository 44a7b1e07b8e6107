/*
 * Describes the book and periodical copy lists and runs the browser's queries over them. CopyKind
 * gathers each list's table, key columns, loan table, texts and shown columns, built once per
 * kind. CopyBrowser turns a class code and a search term into a where clause, words the delete
 * question and the lent message, and deletes a copy. The delete runs in a transaction whose
 * statement refuses a lent copy itself.
 */
#include "CopyBrowser.h"

#include "CopyStatus.h"
#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "TextSearch.h"

#include <QSqlQuery>
#include <iterator>

namespace {

// Converts n UTF-8 literals into QStrings, keeping their order.
QStringList words(const char *const list[], int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i) out << QString::fromUtf8(list[i]);
    return out;
}

CopyKind makeBooks()
{
    static const char *const columns[] = {
        "状态", "图书编号", "标准ISBN", "图书名称", "作者信息", "分类号", "分类名", "种次号", "索书号", "定价",
        "出版社", "出版地", "出版年", "页码", "开本", "语种", "配送物品", "版次", "所属丛书", "印刷版面",
        "内容简介", "存放位置", "馆藏地", "批次", "入库时间", "备注信息", "借出次数", "密级", "适读年龄", "阅读主题"};
    CopyKind k;
    k.table = QStringLiteral("图书资料");
    k.number = QStringLiteral("图书编号");
    k.title = QStringLiteral("图书名称");
    k.author = QStringLiteral("作者信息");
    k.isbn = QStringLiteral("标准ISBN");
    k.plainIsbn = QStringLiteral("ISBN");
    k.loanTable = QStringLiteral("图书借阅信息");
    k.noun = QStringLiteral("图书");
    k.screenTitle = QStringLiteral("图书资料管理");
    // Books select every column; their list names 30 columns, with the first four marked frozen.
    k.fields = QStringLiteral("*");
    k.columns = words(columns, int(std::size(columns)));
    k.frozenColumns = 4;
    k.queryFields = QStringLiteral("ID,拼音简码,载体形态");
    k.queryMode = 0;
    return k;
}

CopyKind makeMagazines()
{
    static const char *const columns[] = {
        "状态", "期刊编号", "期刊名称", "标准ISSN", "刊期类别", "刊次", "总刊次", "分类号", "分类名", "主编信息",
        "定价", "出版社", "出版地", "出版日期", "页码", "存放位置", "开本", "语种", "印刷版面", "配送物品",
        "入库时间", "备注信息", "借出次数", "密级"};
    CopyKind k;
    k.table = QStringLiteral("期刊资料");
    k.number = QStringLiteral("期刊编号");
    k.title = QStringLiteral("期刊名称");
    k.author = QStringLiteral("主编信息");
    k.isbn = QStringLiteral("标准ISBN");
    k.plainIsbn = QStringLiteral("ISSN");
    k.loanTable = QStringLiteral("期刊借阅信息");
    k.noun = QStringLiteral("期刊");
    k.screenTitle = QStringLiteral("期刊资料管理");
    // The table keeps the ISSN in 标准ISBN; the list shows it as 标准ISSN.
    k.fields = QStringLiteral("状态,期刊编号,期刊名称,标准ISBN as 标准ISSN,ISSN,刊期类别,刊次,总刊次,分类号,分类名,"
                              "主编信息,定价,出版社,出版地,出版日期,存放位置,页码,开本,语种,配送物品,印刷版面,"
                              "入库时间,备注信息,借出次数,密级,图片,ID");
    k.columns = words(columns, int(std::size(columns)));
    k.frozenColumns = 0;
    // Periodicals query with the same explicit field list they show.
    k.queryFields = k.fields;
    k.queryMode = 1;
    return k;
}

// "code%" for a LIKE with escape character '\': the code's own %, _ and \ match only themselves.
QString startsWithPattern(const QString &code)
{
    QString out;
    out.reserve(code.size() + 4);
    for (const QChar c : code) {
        // Backslash is escaped too, because it is the LIKE escape character. For example, "A1_2"
        // becomes "A1\_2%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

} // namespace

const CopyKind &CopyKind::books()
{
    static const CopyKind k = makeBooks();
    return k;
}

const CopyKind &CopyKind::magazines()
{
    static const CopyKind k = makeMagazines();
    return k;
}

CopyBrowser::CopyBrowser(const Database &db, const CopyKind &kind, const Clock &clock, MessageSink &sink)
    : db_(db), kind_(kind), clock_(clock), sink_(sink)
{
}

QString CopyBrowser::statusList()
{
    // Joins the on-shelf and lent status texts, each followed by "Null", with commas.
    return CopyStatus::onShelf() + QStringLiteral(",Null,") + CopyStatus::lent() + QStringLiteral(",Null");
}

QString CopyBrowser::classCondition(const QString &classCode) const
{
    const QString code = classCode.trimmed();
    if (code.isEmpty()) return QString();
    // The operator and the quoting of the literal come from the database dialect. For example,
    // code "A1" matches every 分类号 starting with A1, subclasses included.
    return QStringLiteral("分类号 %1 %2 escape '\\'")
        .arg(db_.dialect().like(), db_.dialect().textLiteral(startsWithPattern(code)));
}

QString CopyBrowser::fragmentCondition(Field field, const QString &term) const
{
    const QString t = term.trimmed();
    // A blank term adds no condition; the term is trimmed before matching.
    if (t.isEmpty()) return QString();
    switch (field) {
    case Field::Title:
        return ContainsCondition(db_, kind_.table, kind_.title, t);
    case Field::Author:
        return ContainsCondition(db_, kind_.table, kind_.author, t);
    case Field::Isbn:
        // As printed (with hyphens) or as the desks store it (without).
        return QStringLiteral("(%1 or %2)")
            .arg(ContainsCondition(db_, kind_.table, kind_.isbn, t), ContainsCondition(db_, kind_.table, kind_.plainIsbn, t));
    }
    // Reached only for a Field value outside the cases above.
    return QString();
}

QString CopyBrowser::condition(const QString &classCode, Field field, const QString &term) const
{
    QStringList parts;
    const QString byClass = classCondition(classCode);
    if (!byClass.isEmpty()) parts << byClass;
    const QString byText = fragmentCondition(field, term);
    if (!byText.isEmpty()) parts << byText;
    if (parts.isEmpty()) return QString();
    // The leading blank lets the result be appended straight after a select; with neither part the
    // result is empty.
    return QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

QString CopyBrowser::deleteQuestion(const QString &title) const
{
    return QStringLiteral("是否确定要删除当前选中的书名为:《") + title + QStringLiteral("》的") + kind_.noun +
           QStringLiteral("信息?");
}

QString CopyBrowser::lentText(const QString &number, const QString &title) const
{
    return QStringLiteral("%1编号为[%2]的%1《%3》已借出尚未归还，不能删除！\r请先办理归还，再删除该%1信息。")
        .arg(kind_.noun, number, title);
}

bool CopyBrowser::deleteCopy(qint64 id) const
{
    // Decided inside the transaction, shown after it ended.
    QString refusal;
    try {
        Transaction tx(db_);
        QSqlQuery row = db_.run(QStringLiteral("select %1,%2 from %3 where ID=?").arg(kind_.number, kind_.title, kind_.table),
                                {id});
        if (!row.next()) {
            refusal = QStringLiteral("当前选中的%1信息不存在或已被删除!").arg(kind_.noun);
        } else {
            const QString number = row.value(0).toString();
            const QString title = row.value(1).toString();
            // The read query is finished before the delete on the same connection.
            row.finish();
            // The guard is part of the delete itself, so a copy lent meanwhile at another desk stays.
            // Loans name a copy by its trimmed number; older ones may carry the blanks.
            const int n = db_.exec(
                QStringLiteral("delete from %1 where ID=? and coalesce(状态,'')<>? "
                               "and not exists (select 1 from %2 where %3 in (?,?) and 状态=?)")
                    .arg(kind_.table, kind_.loanTable, kind_.number),
                {id, CopyStatus::lent(), number.trimmed(), number, LoanStatus::open()});
            // When nothing was deleted, a second lookup tells a vanished copy from one held back
            // by the lent guard.
            if (n == 0 && !db_.exists(QStringLiteral("select ID from %1 where ID=?").arg(kind_.table), {id}))
                refusal = QStringLiteral("当前选中的%1信息不存在或已被删除!").arg(kind_.noun);
            else if (n == 0)
                refusal = lentText(number.trimmed(), title);
            else
                tx.commit();
        }
    } catch (const DbError &e) {
        sink_.notify(QStringLiteral("删除%1信息时发生错误！\n").arg(kind_.noun) + e.message(), MsgKind::Error);
        return false;
    }
    // The warning is sent only after the transaction has ended.
    if (!refusal.isEmpty()) {
        sink_.notify(refusal, MsgKind::Warn);
        return false;
    }
    return true;
}
