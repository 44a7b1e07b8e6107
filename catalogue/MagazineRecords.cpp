#include "MagazineRecords.h"

#include "CatalogueRules.h"
#include "Clock.h"
#include "CopyStatus.h"
#include "Database.h"
#include "MessageSink.h"
#include "RecordHelpers.h"
#include "SqlDate.h"

#include <QSqlQuery>

namespace {

const QString kTable = QStringLiteral("期刊资料");

const char *kSelect =
    "select ID,状态,期刊编号,期刊名称,标准ISBN,ISSN,刊期类别,刊次,总刊次,分类号,分类名,主编信息,定价,出版社,"
    "出版地,出版日期,存放位置,页码,开本,语种,配送物品,印刷版面,密级,入库时间,备注信息,图片,借出次数 "
    "from 期刊资料 ";

MagazineRecord readRow(const QSqlQuery &q)
{
    MagazineRecord r;
    int i = 0;
    auto s = [&] { return q.value(i++).toString(); };
    r.id = q.value(i++).toLongLong();
    r.status = s();
    r.number = s();
    r.title = s();
    r.issn = s();
    r.issnPlain = s();
    r.pubType = s();
    r.issue = s();
    r.runningIssue = s();
    r.classCode = s();
    r.className = s();
    r.editor = s();
    r.priceText = Money::fromDb(q.value(i++)).toPlain();
    r.publisher = s();
    r.city = s();
    r.pubDate = SqlDate::toDate(q.value(i++));
    r.position = s();
    r.pages = s();
    r.size = s();
    r.language = s();
    r.accessory = s();
    r.printType = s();
    r.secret = s();
    r.inDate = SqlDate::toDate(q.value(i++));
    r.memo = s();
    const QVariant pic = q.value(i++);
    r.picture = pic.isNull() ? QByteArray() : pic.toByteArray();
    r.loanCount = q.value(i++).toInt();
    return r;
}

QVariant bindPicture(const QByteArray &jpeg)
{
    if (jpeg.isEmpty()) return QVariant(QMetaType::fromType<QByteArray>());
    return jpeg;
}

struct ColumnValue {
    const char *column;
    QVariant value;
};

} // namespace

Money MagazineRecord::price() const
{
    bool ok = false;
    const Money m = Money::parseTyped(priceText.trimmed(), &ok);
    return ok ? m : Money();
}

MagazineRecords::MagazineRecords(const Database &db, const Clock &clock, MessageSink &sink)
    : db_(db), clock_(clock), sink_(sink)
{
}

QString MagazineRecords::nextNumber(int width) const
{
    return CatalogueRules::nextNumber(db_, sink_, kTable, QStringLiteral("期刊编号"), width);
}

std::optional<MagazineRecord> MagazineRecords::load(qint64 id) const
{
    QSqlQuery q = db_.run(QString::fromUtf8(kSelect) + QStringLiteral("where ID=?"), {id});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

std::optional<MagazineRecord> MagazineRecords::loadByNumber(const QString &number) const
{
    QSqlQuery q = db_.run(QString::fromUtf8(kSelect) + QStringLiteral("where 期刊编号=? order by ID desc limit 1"),
                          {number.trimmed()});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

std::optional<MagazineRecord> MagazineRecords::findByIssn(const QString &issn) const
{
    if (issn.trimmed().isEmpty()) return std::nullopt;
    QSqlQuery q = db_.run(QString::fromUtf8(kSelect) + QStringLiteral("where 标准ISBN=? order by ID desc limit 1"), {issn});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

std::optional<MagazineRecord> MagazineRecords::findByTitle(const QString &title) const
{
    if (title.trimmed().isEmpty()) return std::nullopt;
    QSqlQuery q = db_.run(QString::fromUtf8(kSelect) + QStringLiteral("where 期刊名称 in (?,?) order by ID desc limit 1"),
                          {title, RecordHelpers::EscapeQuotes(title)});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

QString MagazineRecords::duplicateNumberText(const QString &number)
{
    return QStringLiteral("期刊编号[%1]已被其他期刊使用，请输入其他期刊编号！").arg(number);
}

QString MagazineRecords::issueText(int year, int issue)
{
    return QStringLiteral("%1年第%2期").arg(year).arg(issue);
}

bool MagazineRecords::refuse(Field *focus, Field f, const QString &text) const
{
    if (focus) *focus = f;
    sink_.notify(text, MsgKind::Warn);
    return false;
}

bool MagazineRecords::validate(const MagazineRecord &r, const MagazineIssuePlan &plan, Field *focus) const
{
    if (focus) *focus = Field::None;
    if (r.number.trimmed().isEmpty()) return refuse(focus, Field::Number, QStringLiteral("期刊编号不能为空值！"));
    if (r.title.trimmed().isEmpty()) return refuse(focus, Field::Title, QStringLiteral("期刊名称不能为空值！"));

    struct Text { Field field; const char *column; const char *caption; const QString *value; };
    const Text texts[] = {
        {Field::Number, "期刊编号", "期刊编号", &r.number}, {Field::Title, "期刊名称", "期刊名称", &r.title},
        {Field::Issn, "标准ISBN", "标准ISSN", &r.issn}, {Field::PubType, "刊期类别", "刊期类别", &r.pubType},
        {Field::Issue, "刊次", "刊次", &r.issue}, {Field::RunningIssue, "总刊次", "总刊次", &r.runningIssue},
        {Field::ClassCode, "分类号", "分类号", &r.classCode}, {Field::ClassName, "分类名", "分类名", &r.className},
        {Field::Editor, "主编信息", "主编信息", &r.editor}, {Field::Publisher, "出版社", "出版社", &r.publisher},
        {Field::City, "出版地", "出版地", &r.city}, {Field::Position, "存放位置", "存放位置", &r.position},
        {Field::Pages, "页码", "页码", &r.pages}, {Field::Size, "开本", "开本", &r.size},
        {Field::Language, "语种", "语种", &r.language}, {Field::Accessory, "配送物品", "配送物品", &r.accessory},
        {Field::PrintType, "印刷版面", "印刷版面", &r.printType}, {Field::Secret, "密级", "密级", &r.secret},
    };
    for (const Text &t : texts) {
        const int width = CatalogueRules::textWidth(kTable, QString::fromUtf8(t.column));
        const QString value = t.field == Field::Number || t.field == Field::ClassCode ? t.value->trimmed() : *t.value;
        if (width > 0 && value.size() > width)
            return refuse(focus, t.field, CatalogueRules::tooLongText(QString::fromUtf8(t.caption), width));
    }
    if (r.priceText.trimmed().isEmpty()) return refuse(focus, Field::Price, QStringLiteral("定价不能为空值！"));
    bool ok = false;
    const Money price = Money::parseTyped(r.priceText.trimmed(), &ok);
    if (!ok || price.units() < 0) return refuse(focus, Field::Price, CatalogueRules::badPriceText());
    auto outOfRange = [](const QDate &d) { return d.isValid() && (d < earliestDate() || d > latestDate()); };
    if (outOfRange(r.pubDate)) return refuse(focus, Field::PubDate, CatalogueRules::badDateText(QStringLiteral("出版日期")));
    if (outOfRange(r.inDate)) return refuse(focus, Field::InDate, CatalogueRules::badDateText(QStringLiteral("入库时间")));
    if (!CatalogueRules::asJpeg(r.picture))
        return refuse(focus, Field::Picture, CatalogueRules::pictureUnreadableText());

    if (r.id == 0 && plan.many) {
        if (plan.year < 1900 || plan.year > 2999)
            return refuse(focus, Field::Plan, QStringLiteral("期刊多刊生成设置中的年份无效！"));
        if (plan.firstIssue < 1 || plan.firstIssue > 99 || plan.lastIssue < 1 || plan.lastIssue > 99)
            return refuse(focus, Field::Plan, QStringLiteral("期数的范围限制在1～99之间！"));
        if (plan.lastIssue < plan.firstIssue)
            return refuse(focus, Field::Plan,
                          QStringLiteral("结束的期数（第%2期）不能小于起始的期数（第%1期），请重新设置！")
                              .arg(plan.firstIssue)
                              .arg(plan.lastIssue));
        if (plan.firstRunning < 0 || plan.firstRunning > 99999)
            return refuse(focus, Field::Plan, QStringLiteral("起始总刊次的范围限制在0～99999之间！"));
    }
    return true;
}

std::optional<QList<MagazineRecords::Row>> MagazineRecords::plannedRows(const MagazineRecord &r,
                                                                         const MagazineIssuePlan &plan,
                                                                         Field *focus) const
{
    const bool many = r.id == 0 && plan.many;
    const int count = many ? plan.rows() : 1;
    const std::optional<QStringList> numbers = CatalogueRules::consecutiveNumbers(r.number, count);
    if (!numbers) {
        refuse(focus, Field::Number,
               QStringLiteral("期刊编号[%1]不以数字结尾，无法为多期期刊生成连续的编号！").arg(r.number.trimmed()));
        return std::nullopt;
    }
    const int width = CatalogueRules::textWidth(kTable, QStringLiteral("期刊编号"));
    QList<Row> rows;
    for (int i = 0; i < count; ++i) {
        const QString number = numbers->at(i);
        if (width > 0 && number.size() > width) {
            refuse(focus, Field::Number, CatalogueRules::tooLongText(QStringLiteral("期刊编号"), width));
            return std::nullopt;
        }
        if (many)
            rows.append({number, issueText(plan.year, plan.firstIssue + i), QString::number(plan.firstRunning + i)});
        else
            rows.append({number, r.issue, r.runningIssue});
    }
    return rows;
}

bool MagazineRecords::save(MagazineRecord &r, const MagazineIssuePlan &plan, Field *focus,
                           QStringList *savedNumbers) const
{
    if (!validate(r, plan, focus)) return false;
    const std::optional<QList<Row>> rows = plannedRows(r, plan, focus);
    if (!rows) return false;

    MagazineRecord w = r;
    w.number = r.number.trimmed();
    w.classCode = r.classCode.trimmed();
    w.picture = *CatalogueRules::asJpeg(r.picture);
    if (!w.inDate.isValid()) w.inDate = clock_.today();
    w.issnPlain = w.issn.trimmed().remove(QLatin1Char('-'));
    const bool isNew = w.id == 0;
    const bool many = isNew && plan.many;
    if (isNew) {
        w.status = CopyStatus::onShelf();
        w.loanCount = 0;
    }

    QString refusal;
    Field refusalField = Field::None;
    QStringList written;
    qint64 lastId = 0;
    try {
        Transaction tx(db_);
        CatalogueRules::lockForSave(db_, CatalogueRules::MagazineSaveKey);

        QString storedNumber;
        if (!isNew) {
            QSqlQuery q = db_.run(QStringLiteral("select 期刊编号,状态 from 期刊资料 where ID=?"), {w.id});
            if (!q.next()) {
                refusal = QStringLiteral("当前期刊信息已被删除，无法保存修改！");
            } else {
                storedNumber = q.value(0).toString();
                if (w.number != storedNumber.trimmed() && q.value(1).toString().trimmed() == CopyStatus::lent()) {
                    refusal = QStringLiteral("期刊编号为[%1]的期刊已借出，不能修改期刊编号！").arg(storedNumber.trimmed());
                    refusalField = Field::Number;
                }
            }
        }
        if (refusal.isEmpty()) {
            for (const Row &row : *rows) {
                if (!isNew && row.number == storedNumber.trimmed()) continue;
                if (db_.exists(QStringLiteral("select ID from 期刊资料 where 期刊编号=? and ID<>?"), {row.number, w.id})) {
                    refusal = duplicateNumberText(row.number);
                    refusalField = Field::Number;
                    break;
                }
            }
        }
        if (refusal.isEmpty()) {
            const QList<ColumnValue> common = {
                {"期刊名称", w.title}, {"标准ISBN", w.issn}, {"ISSN", w.issnPlain}, {"刊期类别", w.pubType},
                {"分类号", w.classCode}, {"分类名", w.className}, {"主编信息", w.editor},
                {"定价", w.price().toDb()}, {"出版社", w.publisher}, {"出版地", w.city},
                {"出版日期", SqlDate::bindDate(many ? QDate() : w.pubDate)}, {"存放位置", w.position},
                {"页码", w.pages}, {"开本", w.size}, {"语种", w.language}, {"配送物品", w.accessory},
                {"印刷版面", w.printType}, {"密级", w.secret}, {"入库时间", SqlDate::bindDate(w.inDate)},
                {"备注信息", w.memo}, {"图片", bindPicture(w.picture)}};
            if (isNew) {
                QStringList columns = {QStringLiteral("状态"), QStringLiteral("借出次数"), QStringLiteral("期刊编号"),
                                       QStringLiteral("刊次"), QStringLiteral("总刊次")};
                for (const ColumnValue &c : common) columns << QString::fromUtf8(c.column);
                const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
                const QString sql = QStringLiteral("insert into 期刊资料 (%1) values (%2)").arg(columns.join(QLatin1Char(',')), marks);
                for (const Row &row : *rows) {
                    QVariantList binds = {w.status, 0, row.number, row.issue, row.runningIssue};
                    for (const ColumnValue &c : common) binds << c.value;
                    db_.exec(sql, binds);
                    written << row.number;
                }
                lastId = db_.scalar(QStringLiteral("select max(ID) from 期刊资料 where 期刊编号=?"), {written.last()}).toLongLong();
            } else {
                QStringList sets = {QStringLiteral("期刊编号=?"), QStringLiteral("刊次=?"), QStringLiteral("总刊次=?")};
                QVariantList binds = {w.number, w.issue, w.runningIssue};
                for (const ColumnValue &c : common) {
                    sets << QString::fromUtf8(c.column) + QStringLiteral("=?");
                    binds << c.value;
                }
                binds << w.id << storedNumber << CopyStatus::lent();
                const int n = db_.exec(QStringLiteral("update 期刊资料 set %1,借出次数=coalesce(借出次数,0) "
                                                      "where ID=? and (期刊编号=? or 状态 is null or 状态<>?)")
                                           .arg(sets.join(QLatin1Char(','))),
                                       binds);
                if (n != 1) {
                    refusal = QStringLiteral("期刊编号为[%1]的期刊已借出，不能修改期刊编号！").arg(storedNumber.trimmed());
                    refusalField = Field::Number;
                } else {
                    written << w.number;
                    lastId = w.id;
                }
            }
        }
        if (refusal.isEmpty()) tx.commit();
    } catch (const DbError &e) {
        QString taken;
        try {
            for (const Row &row : *rows)
                if (db_.exists(QStringLiteral("select ID from 期刊资料 where 期刊编号=? and ID<>?"), {row.number, w.id})) {
                    taken = row.number;
                    break;
                }
        } catch (const DbError &) {
        }
        if (!taken.isEmpty()) return refuse(focus, Field::Number, duplicateNumberText(taken));
        if (focus) *focus = Field::None;
        sink_.notify(CatalogueRules::saveFailedText(e.message()), MsgKind::Error);
        return false;
    }
    if (!refusal.isEmpty()) return refuse(focus, refusalField, refusal);

    w.id = lastId;
    w.number = written.last();
    if (many) {
        w.issue = rows->last().issue;
        w.runningIssue = rows->last().runningIssue;
        w.pubDate = QDate();
    }
    if (savedNumbers) *savedNumbers = written;
    r = w;
    return true;
}
