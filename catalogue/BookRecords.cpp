#include "BookRecords.h"

#include "CatalogueRules.h"
#include "Clock.h"
#include "CopyStatus.h"
#include "Database.h"
#include "DateFormats.h"
#include "Isbn.h"
#include "MessageSink.h"
#include "RecordHelpers.h"
#include "SqlDate.h"

#include <QSqlQuery>

namespace {

const QString kTable = QStringLiteral("图书资料");

const char *kSelect =
    "select ID,状态,图书编号,标准ISBN,ISBN,图书名称,分类号,分类名,种次号,索书号,作者信息,定价,出版社,出版地,"
    "出版年,版次,页码,开本,配送物品,所属丛书,语种,印刷版面,内容简介,备注信息,入库时间,批次,密级,存放位置,"
    "馆藏地,阅读主题,适读年龄,载体形态,图片,借出次数 from 图书资料 ";

BookRecord readRow(const QSqlQuery &q)
{
    BookRecord r;
    int i = 0;
    auto s = [&] { return q.value(i++).toString(); };
    r.id = q.value(i++).toLongLong();
    r.status = s();
    r.number = s();
    r.isbn = s();
    r.isbn13 = s();
    r.title = s();
    r.classCode = s();
    r.className = s();
    r.seq = q.value(i++).toInt();
    r.callNumber = s();
    r.writer = s();
    r.priceText = Money::fromDb(q.value(i++)).toPlain();
    r.publisher = s();
    r.city = s();
    r.year = s();
    r.edition = s();
    r.pages = s();
    r.size = s();
    r.accessory = s();
    r.series = s();
    r.language = s();
    r.printType = s();
    r.summary = s();
    r.memo = s();
    r.inDate = SqlDate::toDate(q.value(i++));
    r.batch = s();
    r.secret = s();
    r.position = s();
    r.area = s();
    r.theme = s();
    r.age = s();
    r.carrier = s();
    const QVariant pic = q.value(i++);
    r.picture = pic.isNull() ? QByteArray() : pic.toByteArray();
    r.loanCount = q.value(i++).toInt();
    r.allocateCallNumber = false;
    return r;
}

QVariant bindPicture(const QByteArray &jpeg)
{
    if (jpeg.isEmpty()) return QVariant(QMetaType::fromType<QByteArray>());
    return jpeg;
}

// The columns every save writes, with the record's values, in one order.
struct ColumnValue {
    const char *column;
    QVariant value;
};

} // namespace

Money BookRecord::price() const
{
    bool ok = false;
    const Money m = Money::parseTyped(priceText.trimmed(), &ok);
    return ok ? m : Money();
}

BookRecords::BookRecords(const Database &db, const Clock &clock, MessageSink &sink)
    : db_(db), clock_(clock), sink_(sink)
{
}

QString BookRecords::nextNumber(int width) const
{
    return CatalogueRules::nextNumber(db_, sink_, kTable, QStringLiteral("图书编号"), width);
}

std::optional<BookRecord> BookRecords::load(qint64 id) const
{
    QSqlQuery q = db_.run(QString::fromUtf8(kSelect) + QStringLiteral("where ID=?"), {id});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

std::optional<BookRecord> BookRecords::loadByNumber(const QString &number) const
{
    QSqlQuery q = db_.run(QString::fromUtf8(kSelect) + QStringLiteral("where 图书编号=? order by ID desc limit 1"),
                          {number.trimmed()});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

std::optional<BookRecord> BookRecords::findByIsbn(const QString &isbn) const
{
    if (isbn.trimmed().isEmpty()) return std::nullopt;
    QSqlQuery q = db_.run(QString::fromUtf8(kSelect) +
                              QStringLiteral("where 标准ISBN=? or ISBN=? order by ID desc limit 1"),
                          {isbn, isbn});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

std::optional<BookRecord> BookRecords::findByTitle(const QString &title) const
{
    if (title.trimmed().isEmpty()) return std::nullopt;
    QSqlQuery q = db_.run(QString::fromUtf8(kSelect) +
                              QStringLiteral("where 图书名称 in (?,?) order by ID desc limit 1"),
                          {title, RecordHelpers::EscapeQuotes(title)});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

BookRecords::CallNumber BookRecords::callNumberFor(const QString &classCode, const QString &title,
                                                   const QString &isbn) const
{
    const QString cls = classCode.trimmed();
    if (cls.isEmpty()) return {};
    const RecordHelpers::CallNumber c = RecordHelpers::AllocateCallNumber(db_, cls, title, isbn);
    return {c.seq, c.callNumber};
}

QString BookRecords::duplicateNumberText(const QString &number)
{
    return QStringLiteral("图书编号[%1]已被其他图书使用，请输入其他图书编号！").arg(number);
}

QString BookRecords::volumeTitle(const QString &title, int volume, int volumes)
{
    if (volumes <= 1) return title;
    static const char *const two[] = {"上", "下"};
    static const char *const three[] = {"上", "中", "下"};
    if (volumes == 2) return title + QStringLiteral("（%1）").arg(QString::fromUtf8(two[volume - 1]));
    if (volumes == 3) return title + QStringLiteral("（%1）").arg(QString::fromUtf8(three[volume - 1]));
    return title + QStringLiteral("（第%1卷）").arg(volume);
}

bool BookRecords::refuse(Field *focus, Field f, const QString &text) const
{
    if (focus) *focus = f;
    sink_.notify(text, MsgKind::Warn);
    return false;
}

bool BookRecords::validate(const BookRecord &r, const BookEntryPlan &plan, Field *focus) const
{
    if (focus) *focus = Field::None;
    if (r.number.trimmed().isEmpty()) return refuse(focus, Field::Number, QStringLiteral("图书编号不能为空值！"));
    if (r.title.trimmed().isEmpty()) return refuse(focus, Field::Title, QStringLiteral("图书名称不能为空值！"));

    struct Text { Field field; const char *column; const char *caption; const QString *value; };
    const Text texts[] = {
        {Field::Number, "图书编号", "图书编号", &r.number}, {Field::Isbn, "标准ISBN", "标准ISBN", &r.isbn},
        {Field::Title, "图书名称", "图书名称", &r.title}, {Field::ClassCode, "分类号", "分类号", &r.classCode},
        {Field::ClassName, "分类名", "分类名", &r.className}, {Field::Seq, "索书号", "索书号", &r.callNumber},
        {Field::Writer, "作者信息", "作者信息", &r.writer}, {Field::Publisher, "出版社", "出版社", &r.publisher},
        {Field::City, "出版地", "出版地", &r.city}, {Field::Year, "出版年", "出版年", &r.year},
        {Field::Edition, "版次", "版次", &r.edition}, {Field::Pages, "页码", "页码", &r.pages},
        {Field::Size, "开本", "开本", &r.size}, {Field::Accessory, "配送物品", "配送物品", &r.accessory},
        {Field::Series, "所属丛书", "所属丛书", &r.series}, {Field::Language, "语种", "语种", &r.language},
        {Field::PrintType, "印刷版面", "印刷版面", &r.printType}, {Field::Batch, "批次", "批次", &r.batch},
        {Field::Secret, "密级", "密级", &r.secret}, {Field::Position, "存放位置", "存放位置", &r.position},
        {Field::Area, "馆藏地", "馆藏地", &r.area}, {Field::Theme, "阅读主题", "阅读主题", &r.theme},
        {Field::Age, "适读年龄", "适读年龄", &r.age}, {Field::None, "载体形态", "载体形态", &r.carrier},
    };
    for (const Text &t : texts) {
        const int width = CatalogueRules::textWidth(kTable, QString::fromUtf8(t.column));
        const QString value = t.field == Field::Number || t.field == Field::ClassCode ? t.value->trimmed() : *t.value;
        if (width > 0 && value.size() > width)
            return refuse(focus, t.field, CatalogueRules::tooLongText(QString::fromUtf8(t.caption), width));
    }
    // The widest volume title must fit too.
    if (r.id == 0 && plan.volumes > 1) {
        const int width = CatalogueRules::textWidth(kTable, QStringLiteral("图书名称"));
        if (volumeTitle(r.title, plan.volumes, plan.volumes).size() > width)
            return refuse(focus, Field::Title, CatalogueRules::tooLongText(QStringLiteral("图书名称"), width));
    }
    if (r.seq < 0) return refuse(focus, Field::Seq, QStringLiteral("种次号不能为负数！"));

    if (r.priceText.trimmed().isEmpty()) return refuse(focus, Field::Price, QStringLiteral("定价不能为空值！"));
    bool ok = false;
    const Money price = Money::parseTyped(r.priceText.trimmed(), &ok);
    if (!ok || price.units() < 0) return refuse(focus, Field::Price, CatalogueRules::badPriceText());

    if (r.inDate.isValid() && (r.inDate < earliestDate() || r.inDate > latestDate()))
        return refuse(focus, Field::InDate, CatalogueRules::badDateText(QStringLiteral("入库时间")));
    if (!CatalogueRules::asJpeg(r.picture))
        return refuse(focus, Field::Picture, CatalogueRules::pictureUnreadableText());

    if (r.id == 0) {
        if (plan.volumes < 1 || plan.volumes > 99 || plan.copies < 1 || plan.copies > 99)
            return refuse(focus, Field::Plan, QStringLiteral("输入数值的范围限制在2～99之间"));
    }
    return true;
}

std::optional<QList<BookRecords::Row>> BookRecords::plannedRows(const BookRecord &r, const BookEntryPlan &plan,
                                                                 Field *focus) const
{
    const int volumes = r.id == 0 ? plan.volumes : 1;
    const int copies = r.id == 0 ? plan.copies : 1;
    const std::optional<QStringList> numbers = CatalogueRules::consecutiveNumbers(r.number, volumes * copies);
    if (!numbers) {
        refuse(focus, Field::Number,
               QStringLiteral("图书编号[%1]不以数字结尾，无法为多卷或多册图书生成连续的编号！").arg(r.number.trimmed()));
        return std::nullopt;
    }
    const int width = CatalogueRules::textWidth(kTable, QStringLiteral("图书编号"));
    QList<Row> rows;
    int i = 0;
    for (int v = 1; v <= volumes; ++v) {
        for (int c = 0; c < copies; ++c) {
            const QString number = numbers->at(i++);
            if (width > 0 && number.size() > width) {
                refuse(focus, Field::Number, CatalogueRules::tooLongText(QStringLiteral("图书编号"), width));
                return std::nullopt;
            }
            rows.append({number, volumeTitle(r.title, v, volumes)});
        }
    }
    return rows;
}

bool BookRecords::save(BookRecord &r, const BookEntryPlan &plan, Field *focus, QStringList *savedNumbers) const
{
    if (!validate(r, plan, focus)) return false;
    const std::optional<QList<Row>> rows = plannedRows(r, plan, focus);
    if (!rows) return false;

    BookRecord w = r;
    w.number = r.number.trimmed();
    w.classCode = r.classCode.trimmed();
    w.picture = *CatalogueRules::asJpeg(r.picture);
    if (!w.inDate.isValid()) w.inDate = clock_.today();
    if (w.batch.trimmed().isEmpty()) w.batch = w.inDate.toString(DateFormats::Month);
    w.isbn13 = ToIsbn13(w.isbn);
    const bool isNew = w.id == 0;
    if (isNew) {
        w.status = CopyStatus::onShelf();
        w.loanCount = 0;
    }

    // Decided inside the transaction, said after it ended.
    QString refusal;
    Field refusalField = Field::None;
    QStringList written;
    qint64 lastId = 0;
    QString lastTitle = w.title;
    try {
        Transaction tx(db_);
        CatalogueRules::lockForSave(db_, CatalogueRules::BookSaveKey);

        QString storedNumber;
        if (!isNew) {
            QSqlQuery q = db_.run(QStringLiteral("select 图书编号,状态 from 图书资料 where ID=?"), {w.id});
            if (!q.next()) {
                refusal = QStringLiteral("当前图书信息已被删除，无法保存修改！");
            } else {
                storedNumber = q.value(0).toString();
                if (w.number != storedNumber.trimmed() && q.value(1).toString().trimmed() == CopyStatus::lent()) {
                    refusal = QStringLiteral("图书编号为[%1]的图书已借出，不能修改图书编号！").arg(storedNumber.trimmed());
                    refusalField = Field::Number;
                }
            }
        }
        // Every number once more: another workstation may have been offered the same one.
        if (refusal.isEmpty()) {
            for (const Row &row : *rows) {
                if (!isNew && row.number == storedNumber.trimmed()) continue;
                if (db_.exists(QStringLiteral("select ID from 图书资料 where 图书编号=? and ID<>?"), {row.number, w.id})) {
                    refusal = duplicateNumberText(row.number);
                    refusalField = Field::Number;
                    break;
                }
            }
        }
        if (refusal.isEmpty()) {
            if (w.classCode.isEmpty()) {
                w.seq = 0;
                w.callNumber.clear();
            } else if (w.allocateCallNumber || w.seq <= 0) {
                const RecordHelpers::CallNumber c =
                    RecordHelpers::AllocateCallNumber(db_, w.classCode, rows->first().title, w.isbn);
                w.seq = c.seq;
                w.callNumber = c.callNumber;
            } else if (w.callNumber.trimmed().isEmpty()) {
                w.callNumber = w.classCode + QLatin1Char('/') + QString::number(w.seq);
            }

            const QList<ColumnValue> common = {
                {"标准ISBN", w.isbn}, {"ISBN", w.isbn13}, {"分类号", w.classCode},
                {"分类名", w.className}, {"种次号", w.seq}, {"索书号", w.callNumber}, {"作者信息", w.writer},
                {"定价", w.price().toDb()}, {"出版社", w.publisher}, {"出版地", w.city}, {"出版年", w.year},
                {"版次", w.edition}, {"页码", w.pages}, {"开本", w.size}, {"配送物品", w.accessory},
                {"所属丛书", w.series}, {"语种", w.language}, {"印刷版面", w.printType}, {"内容简介", w.summary},
                {"备注信息", w.memo}, {"入库时间", SqlDate::bindDate(w.inDate)}, {"批次", w.batch},
                {"密级", w.secret}, {"存放位置", w.position}, {"馆藏地", w.area}, {"阅读主题", w.theme},
                {"适读年龄", w.age}, {"载体形态", w.carrier}, {"图片", bindPicture(w.picture)}};
            if (isNew) {
                QStringList columns = {QStringLiteral("状态"), QStringLiteral("借出次数"), QStringLiteral("图书编号"),
                                       QStringLiteral("图书名称")};
                for (const ColumnValue &c : common) columns << QString::fromUtf8(c.column);
                const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
                const QString sql = QStringLiteral("insert into 图书资料 (%1) values (%2)").arg(columns.join(QLatin1Char(',')), marks);
                for (const Row &row : *rows) {
                    QVariantList binds = {w.status, 0, row.number, row.title};
                    for (const ColumnValue &c : common) binds << c.value;
                    db_.exec(sql, binds);
                    written << row.number;
                    lastTitle = row.title;
                }
                lastId = db_.scalar(QStringLiteral("select max(ID) from 图书资料 where 图书编号=?"), {written.last()}).toLongLong();
            } else {
                QStringList sets = {QStringLiteral("图书编号=?"), QStringLiteral("图书名称=?")};
                QVariantList binds = {w.number, w.title};
                for (const ColumnValue &c : common) {
                    sets << QString::fromUtf8(c.column) + QStringLiteral("=?");
                    binds << c.value;
                }
                binds << w.id << storedNumber << CopyStatus::lent();
                // The copy may have been lent meanwhile: a lent copy keeps its number.
                const int n = db_.exec(QStringLiteral("update 图书资料 set %1,借出次数=coalesce(借出次数,0) "
                                                      "where ID=? and (图书编号=? or 状态 is null or 状态<>?)")
                                           .arg(sets.join(QLatin1Char(','))),
                                       binds);
                if (n != 1) {
                    refusal = QStringLiteral("图书编号为[%1]的图书已借出，不能修改图书编号！").arg(storedNumber.trimmed());
                    refusalField = Field::Number;
                } else {
                    written << w.number;
                    lastId = w.id;
                }
            }
        }
        if (refusal.isEmpty()) tx.commit();
    } catch (const DbError &e) {
        // The unique index refuses a number stored by another workstation between check and insert.
        QString taken;
        try {
            for (const Row &row : *rows)
                if (db_.exists(QStringLiteral("select ID from 图书资料 where 图书编号=? and ID<>?"), {row.number, w.id})) {
                    taken = row.number;
                    break;
                }
        } catch (const DbError &) {
        }
        if (!taken.isEmpty())
            return refuse(focus, Field::Number, duplicateNumberText(taken));
        if (focus) *focus = Field::None;
        sink_.notify(CatalogueRules::saveFailedText(e.message()), MsgKind::Error);
        return false;
    }
    if (!refusal.isEmpty()) return refuse(focus, refusalField, refusal);

    w.id = lastId;
    w.number = written.last();
    w.title = isNew ? lastTitle : w.title;
    w.allocateCallNumber = false;
    if (savedNumbers) *savedNumbers = written;
    r = w;
    return true;
}
