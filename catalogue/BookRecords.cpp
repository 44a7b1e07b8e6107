/*
 * Loads, checks and saves book copies in 图书资料, and leaves the shared catalogue work (numbers,
 * selections, text and price checks, the save transaction) to shared_. Every lookup uses the
 * single column list kSelect and reads it back by position in readRow, so the two must change
 * together. A save runs check, then rowsOf, which expands a new record into volumes × copies rows
 * with their numbers and volume titles, and then shared_.save. The call number is allocated inside
 * that save through a callback. validate, plannedRows and save wrap int-coded versions and convert
 * the focus code to Field.
 */
#include "BookRecords.h"

#include "CatalogueRules.h"
#include "Clock.h"
#include "CopyStatus.h"
#include "Database.h"
#include "DateFormats.h"
#include "Isbn.h"
#include "RecordHelpers.h"
#include "SqlDate.h"

#include <QSqlQuery>

namespace {

// The column order must match the reads in readRow; the trailing space lets a where clause be
// appended directly.
const char *kSelect =
    "select ID,状态,图书编号,标准ISBN,ISBN,图书名称,分类号,分类名,种次号,索书号,作者信息,定价,出版社,出版地,"
    "出版年,版次,页码,开本,配送物品,所属丛书,语种,印刷版面,内容简介,备注信息,入库时间,批次,密级,存放位置,"
    "馆藏地,阅读主题,适读年龄,载体形态,图片,借出次数 from 图书资料 ";

// i moves on with every read; ID, 种次号, 定价, 入库时间, 图片 and 借出次数 get their own conversions, and the
// rest are read as text.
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
    // The price is kept as text, so the screen edits it the same way it edits a typed price.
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
    // A loaded record keeps its stored call number unless the caller asks for a new one.
    r.allocateCallNumber = false;
    return r;
}

std::optional<BookRecord> firstRow(QSqlQuery q)
{
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

// Built once from the UTF-8 literal, so the column names are not re-converted on each lookup.
const QString kSelectText = QString::fromUtf8(kSelect);

} // namespace

Money BookRecord::price() const { return CatalogueRecords::typedPrice(priceText); }

BookRecords::BookRecords(const Database &db, const Clock &clock, MessageSink &sink)
    : db_(db), shared_(db, clock, sink, CatalogueKind::books())
{
}

QString BookRecords::nextNumber(int width) const { return shared_.nextNumber(width); }

std::optional<BookRecord> BookRecords::load(qint64 id) const { return firstRow(shared_.selectById(kSelectText, id)); }

std::optional<BookRecord> BookRecords::loadByNumber(const QString &number) const
{
    return firstRow(shared_.selectByNumber(kSelectText, number));
}

std::optional<BookRecord> BookRecords::findByIsbn(const QString &isbn) const
{
    // A blank ISBN finds nothing, rather than matching rows that have no ISBN.
    if (isbn.trimmed().isEmpty()) return std::nullopt;
    // Either ISBN column may match; the highest ID, the newest copy, wins.
    return firstRow(shared_.selectWhere(kSelectText, QStringLiteral("where 标准ISBN=? or ISBN=? order by ID desc limit 1"),
                                        {isbn, isbn}));
}

std::optional<BookRecord> BookRecords::findByTitle(const QString &title) const
{
    if (title.trimmed().isEmpty()) return std::nullopt;
    return firstRow(shared_.selectByTitle(kSelectText, title));
}

BookRecords::CallNumber BookRecords::callNumberFor(const QString &classCode, const QString &title,
                                                   const QString &isbn) const
{
    const QString cls = classCode.trimmed();
    // Without a class code there is no call number, so an empty result is returned.
    if (cls.isEmpty()) return {};
    const RecordHelpers::CallNumber c = RecordHelpers::AllocateCallNumber(db_, cls, title, isbn);
    return {c.seq, c.callNumber};
}

QString BookRecords::duplicateNumberText(const QString &number)
{
    return CatalogueKind::books().duplicateNumberText(number);
}

// volume counts from 1: two volumes give 上 and 下, three give 上, 中 and 下, and more give 第n卷, so
// volume 4 of 5 of "X" is "X（第4卷）".
QString BookRecords::volumeTitle(const QString &title, int volume, int volumes)
{
    if (volumes <= 1) return title;
    static const char *const two[] = {"上", "下"};
    static const char *const three[] = {"上", "中", "下"};
    if (volumes == 2) return title + QStringLiteral("（%1）").arg(QString::fromUtf8(two[volume - 1]));
    if (volumes == 3) return title + QStringLiteral("（%1）").arg(QString::fromUtf8(three[volume - 1]));
    return title + QStringLiteral("（第%1卷）").arg(volume);
}

bool BookRecords::validate(const BookRecord &r, const BookEntryPlan &plan, Field *focus) const
{
    int code = CatalogueRecords::NoField;
    const bool ok = check(r, plan, &code);
    if (focus) *focus = Field(code);
    return ok;
}

bool BookRecords::check(const BookRecord &r, const BookEntryPlan &plan, int *focus) const
{
    if (focus) *focus = CatalogueRecords::NoField;
    // Text entries hold pointers into r, which stays alive for the whole call.
    auto text = [](Field f, const char *column, const QString &value, bool trim = false) {
        return CatalogueRecords::Text{int(f), column, &value, trim};
    };
    const QList<CatalogueRecords::Text> texts = {
        text(Field::Number, "图书编号", r.number, true), text(Field::Isbn, "标准ISBN", r.isbn),
        text(Field::Title, "图书名称", r.title), text(Field::ClassCode, "分类号", r.classCode, true),
        text(Field::ClassName, "分类名", r.className), text(Field::Seq, "索书号", r.callNumber),
        text(Field::Writer, "作者信息", r.writer), text(Field::Publisher, "出版社", r.publisher),
        text(Field::City, "出版地", r.city), text(Field::Year, "出版年", r.year),
        text(Field::Edition, "版次", r.edition), text(Field::Pages, "页码", r.pages),
        text(Field::Size, "开本", r.size), text(Field::Accessory, "配送物品", r.accessory),
        text(Field::Series, "所属丛书", r.series), text(Field::Language, "语种", r.language),
        text(Field::PrintType, "印刷版面", r.printType), text(Field::Batch, "批次", r.batch),
        text(Field::Secret, "密级", r.secret), text(Field::Position, "存放位置", r.position),
        text(Field::Area, "馆藏地", r.area), text(Field::Theme, "阅读主题", r.theme),
        text(Field::Age, "适读年龄", r.age), text(Field::None, "载体形态", r.carrier),
    };
    if (!shared_.checkTexts(r.number, r.title, int(Field::Title), texts, focus)) return false;
    // The widest volume title must fit too.
    if (r.id == 0 && plan.volumes > 1) {
        const int width = CatalogueRules::textWidth(shared_.kind().table, shared_.kind().titleColumn);
        if (volumeTitle(r.title, plan.volumes, plan.volumes).size() > width)
            return shared_.refuse(focus, int(Field::Title), CatalogueRules::tooLongText(shared_.kind().titleColumn, width));
    }
    if (r.seq < 0) return shared_.refuse(focus, int(Field::Seq), QStringLiteral("种次号不能为负数！"));
    if (!shared_.checkPrice(r.priceText, int(Field::Price), focus)
        || !shared_.checkDate(r.inDate, QStringLiteral("入库时间"), int(Field::InDate), focus)
        || !shared_.checkPicture(r.picture, int(Field::Picture), focus))
        return false;
    // The plan applies only to a new record, and volumes and copies must each lie between 1 and
    // 99.
    if (r.id == 0 && (plan.volumes < 1 || plan.volumes > 99 || plan.copies < 1 || plan.copies > 99))
        return shared_.refuse(focus, int(Field::Plan), QStringLiteral("输入数值的范围限制在2～99之间"));
    return true;
}

std::optional<QList<BookRecords::Row>> BookRecords::plannedRows(const BookRecord &r, const BookEntryPlan &plan,
                                                                 Field *focus) const
{
    int code = CatalogueRecords::NoField;
    std::optional<QList<Row>> rows = rowsOf(r, plan, &code);
    if (!rows && focus) *focus = Field(code);
    return rows;
}

std::optional<QList<BookRecords::Row>> BookRecords::rowsOf(const BookRecord &r, const BookEntryPlan &plan,
                                                            int *focus) const
{
    // An existing record is always one row, whatever the plan says.
    const int volumes = r.id == 0 ? plan.volumes : 1;
    const int copies = r.id == 0 ? plan.copies : 1;
    // 2 volumes × 3 copies ask shared_ for 6 numbers, starting from r.number.
    const std::optional<QStringList> numbers = shared_.numbers(r.number, volumes * copies, focus);
    if (!numbers) return std::nullopt;
    QList<Row> rows;
    int i = 0;
    // Rows are volume by volume: the first three numbers get the 上 title and the next three the 下
    // title.
    for (int v = 1; v <= volumes; ++v)
        for (int c = 0; c < copies; ++c) rows.append({numbers->at(i++), volumeTitle(r.title, v, volumes)});
    return rows;
}

bool BookRecords::save(BookRecord &r, const BookEntryPlan &plan, Field *focus, QStringList *savedNumbers) const
{
    int code = CatalogueRecords::NoField;
    const bool ok = store(r, plan, &code, savedNumbers);
    if (focus) *focus = Field(code);
    return ok;
}

bool BookRecords::store(BookRecord &r, const BookEntryPlan &plan, int *focus, QStringList *savedNumbers) const
{
    if (!check(r, plan, focus)) return false;
    const std::optional<QList<Row>> rows = rowsOf(r, plan, focus);
    if (!rows) return false;

    // All changes go to the copy w, so r stays as it was on any refusal and is replaced only at
    // the end.
    BookRecord w = r;
    w.number = r.number.trimmed();
    w.classCode = r.classCode.trimmed();
    w.picture = *CatalogueRules::asJpeg(r.picture);
    // A missing in-date becomes today by the clock, and an empty batch becomes that date's month.
    if (!w.inDate.isValid()) w.inDate = shared_.clock().today();
    if (w.batch.trimmed().isEmpty()) w.batch = w.inDate.toString(DateFormats::Month);
    // The ISBN column holds the 13-digit form derived from 标准ISBN.
    w.isbn13 = ToIsbn13(w.isbn);
    const bool isNew = w.id == 0;

    QList<CatalogueRecords::Row> written;
    for (const Row &row : *rows) written.append({row.number, {row.title}});
    // 种次号 and 索书号 are given inside the transaction, after the numbers were checked.
    auto columns = [&]() -> QList<CatalogueRecords::ColumnValue> {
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
        return {{QStringLiteral("标准ISBN"), w.isbn}, {QStringLiteral("ISBN"), w.isbn13},
                {QStringLiteral("分类号"), w.classCode}, {QStringLiteral("分类名"), w.className},
                {QStringLiteral("种次号"), w.seq}, {QStringLiteral("索书号"), w.callNumber},
                {QStringLiteral("作者信息"), w.writer}, {QStringLiteral("定价"), w.price().toDb()},
                {QStringLiteral("出版社"), w.publisher}, {QStringLiteral("出版地"), w.city},
                {QStringLiteral("出版年"), w.year}, {QStringLiteral("版次"), w.edition},
                {QStringLiteral("页码"), w.pages}, {QStringLiteral("开本"), w.size},
                {QStringLiteral("配送物品"), w.accessory}, {QStringLiteral("所属丛书"), w.series},
                {QStringLiteral("语种"), w.language}, {QStringLiteral("印刷版面"), w.printType},
                {QStringLiteral("内容简介"), w.summary}, {QStringLiteral("备注信息"), w.memo},
                {QStringLiteral("入库时间"), SqlDate::bindDate(w.inDate)}, {QStringLiteral("批次"), w.batch},
                {QStringLiteral("密级"), w.secret}, {QStringLiteral("存放位置"), w.position},
                {QStringLiteral("馆藏地"), w.area}, {QStringLiteral("阅读主题"), w.theme},
                {QStringLiteral("适读年龄"), w.age}, {QStringLiteral("载体形态"), w.carrier},
                {QStringLiteral("图片"), CatalogueRecords::bindPicture(w.picture)}};
    };
    const std::optional<CatalogueRecords::Saved> saved =
        shared_.save(w.id, {QStringLiteral("图书名称")}, written, columns, focus);
    if (!saved) return false;

    // A new record now mirrors the last row written: on shelf, no loans, the last volume's title,
    // and that row's ID and number.
    if (isNew) {
        w.status = CopyStatus::onShelf();
        w.loanCount = 0;
        w.title = rows->last().title;
    }
    w.id = saved->lastId;
    w.number = saved->numbers.last();
    w.allocateCallNumber = false;
    // The caller gets every number written, not only the last one.
    if (savedNumbers) *savedNumbers = saved->numbers;
    r = w;
    return true;
}
