#pragma once
#include "CatalogueRecords.h"
#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>


// One book copy (a row of 图书资料) as the book editor shows and saves it.
struct BookRecord {
    qint64 id = 0;              // ID; 0 for a copy not yet stored
    QString status;             // 状态 (a new copy: 在馆)
    QString number;             // 图书编号
    QString isbn;               // 标准ISBN, as typed
    QString isbn13;             // ISBN: ToIsbn13(标准ISBN), written by the save
    QString title;              // 图书名称
    QString classCode;          // 分类号
    QString className;          // 分类名
    int seq = 0;                // 种次号
    QString callNumber;         // 索书号
    // True: the save gives 种次号 and 索书号 itself, inside its transaction (AllocateCallNumber);
    // false: they are stored as given (typed by hand, or kept from the stored row).
    bool allocateCallNumber = true;
    QString writer;             // 作者信息
    QString priceText;          // 定价 as typed; read with Money::parseTyped
    QString publisher, city, year;           // 出版社, 出版地, 出版年
    QString edition, pages, size;            // 版次, 页码, 开本
    QString accessory, series, language;     // 配送物品, 所属丛书, 语种
    QString printType;                       // 印刷版面
    QString summary, memo;                   // 内容简介, 备注信息
    QDate inDate;               // 入库时间 (invalid: today)
    QString batch;              // 批次 (empty: yyyyMM of 入库时间)
    QString secret, position, area, theme, age;   // 密级, 存放位置, 馆藏地, 阅读主题, 适读年龄
    QString carrier;            // 载体形态
    QByteArray picture;         // 图片: JPEG bytes, empty for none
    int loanCount = 0;          // 借出次数 (only read here)

    Money price() const;        // the typed price, 0 when unreadable
};

// How many rows one entry writes: volumes x copies, with consecutive numbers.
struct BookEntryPlan {
    int volumes = 1;            // 2: 上/下, 3: 上/中/下, N: 第1卷 ... 第N卷
    int copies = 1;             // identical copies of each volume
    int rows() const { return volumes * copies; }
};

// The rules of the book catalogue: automatic numbers, loading, the recalls, checking and saving
// a copy (or the rows of a multi-volume / multi-copy entry). Every message goes to the sink; a
// refused save names the field the screen should focus, and nothing stored has changed then.
class BookRecords {
public:
    enum class Field {
        None, Number, Isbn, Title, ClassCode, ClassName, Seq, Writer, Price, Publisher, City, Year,
        Edition, Pages, Size, Accessory, Series, Language, PrintType, Summary, Memo, InDate, Batch,
        Secret, Position, Area, Theme, Age, Picture, Plan
    };

    BookRecords(const Database &db, const Clock &clock, MessageSink &sink);

    // The number offered to a new copy (newest 图书编号 plus one, padded to width).
    QString nextNumber(int width) const;

    // The copy with that ID, or nullopt. Throws DbError.
    std::optional<BookRecord> load(qint64 id) const;
    // The copy with that 图书编号 (the newest when several), or nullopt. Throws DbError.
    std::optional<BookRecord> loadByNumber(const QString &number) const;

    // The newest copy whose 标准ISBN or ISBN is the text as typed. Throws DbError.
    std::optional<BookRecord> findByIsbn(const QString &isbn) const;
    // The newest copy with that title, as typed or as stored with fullwidth quotes. Throws DbError.
    std::optional<BookRecord> findByTitle(const QString &title) const;

    // 种次号 and 索书号 a copy would get now (class trimmed; empty class: 0 and ""). Throws DbError.
    struct CallNumber { int seq = 0; QString callNumber; };
    CallNumber callNumberFor(const QString &classCode, const QString &title, const QString &isbn) const;

    // The rows an entry writes, in order: numbers consecutive from r.number, volume titles.
    // nullopt (warned) when the numbers cannot be made.
    struct Row { QString number; QString title; };
    std::optional<QList<Row>> plannedRows(const BookRecord &r, const BookEntryPlan &plan, Field *focus = nullptr) const;

    // Checks the fields (required, widths, price, dates, picture, plan) without the database.
    bool validate(const BookRecord &r, const BookEntryPlan &plan = {}, Field *focus = nullptr) const;

    // Stores a new entry (r.id == 0: plan.rows() rows) or the edited copy (r.id, plan ignored) in
    // one transaction: numbers checked again, 种次号 allocated when asked, all rows or none.
    // On success r holds what the last row stored (id, number, title, call number, ISBN, batch,
    // date) and savedNumbers the numbers written. False when refused (warned, focus named) or
    // failed (the database error shown).
    bool save(BookRecord &r, const BookEntryPlan &plan = {}, Field *focus = nullptr,
              QStringList *savedNumbers = nullptr) const;

    static QString duplicateNumberText(const QString &number);
    static QString volumeTitle(const QString &title, int volume, int volumes);
    static QDate earliestDate() { return CatalogueRecords::earliestDate(); }
    static QDate latestDate() { return CatalogueRecords::latestDate(); }

private:
    // The same with the field as the shared rules name it.
    bool check(const BookRecord &r, const BookEntryPlan &plan, int *focus) const;
    std::optional<QList<Row>> rowsOf(const BookRecord &r, const BookEntryPlan &plan, int *focus) const;
    bool store(BookRecord &r, const BookEntryPlan &plan, int *focus, QStringList *savedNumbers) const;

    const Database &db_;
    CatalogueRecords shared_;
};
