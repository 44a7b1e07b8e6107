#pragma once
#include "CatalogueRecords.h"
#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>


// One periodical copy, one issue (a row of 期刊资料), as the periodical editor shows and saves it.
struct MagazineRecord {
    qint64 id = 0;              // ID; 0 for a copy not yet stored
    QString status;             // 状态 (a new copy: 在馆)
    QString number;             // 期刊编号
    QString title;              // 期刊名称
    QString issn;               // 标准ISSN (the column 标准ISBN), as typed
    QString issnPlain;          // ISSN: 标准ISSN without "-", written by the save
    QString pubType;            // 刊期类别
    QString issue;              // 刊次
    QString runningIssue;       // 总刊次
    QString classCode, className;            // 分类号, 分类名
    QString editor;             // 主编信息
    QString priceText;          // 定价 as typed; read with Money::parseTyped
    QString publisher, city;    // 出版社, 出版地
    QDate pubDate;              // 出版日期 (invalid: none)
    QString position, pages, size, language, accessory, printType, secret;
    QDate inDate;               // 入库时间 (invalid: today)
    QString memo;               // 备注信息
    QByteArray picture;         // 图片: JPEG bytes, empty for none
    int loanCount = 0;          // 借出次数 (only read here)

    Money price() const;        // the typed price, 0 when unreadable
};

// 期刊多刊生成设置: one row per issue from firstIssue to lastIssue of year, numbered
// consecutively, 总刊次 counting up from firstRunning.
struct MagazineIssuePlan {
    bool many = false;          // 自动生成
    int year = 0;
    int firstIssue = 1;
    int lastIssue = 2;
    int firstRunning = 1;
    int rows() const { return many ? lastIssue - firstIssue + 1 : 1; }
};

// The rules of the periodical catalogue: automatic numbers, loading, the recalls, checking and
// saving one issue or the issues of a multi-issue entry (all or none). Messages go to the sink.
class MagazineRecords {
public:
    enum class Field {
        None, Number, Title, Issn, PubType, Issue, RunningIssue, ClassCode, ClassName, Editor, Price,
        Publisher, City, PubDate, Position, Pages, Size, Language, Accessory, PrintType, Secret, InDate,
        Memo, Picture, Plan
    };

    MagazineRecords(const Database &db, const Clock &clock, MessageSink &sink);

    QString nextNumber(int width) const;
    std::optional<MagazineRecord> load(qint64 id) const;
    std::optional<MagazineRecord> loadByNumber(const QString &number) const;
    // The newest copy whose 标准ISBN is the ISSN as typed. Throws DbError.
    std::optional<MagazineRecord> findByIssn(const QString &issn) const;
    // The newest copy with that title, as typed or with fullwidth quotes. Throws DbError.
    std::optional<MagazineRecord> findByTitle(const QString &title) const;

    // The issue rows of an entry: number, 刊次, 总刊次. nullopt (warned) when they cannot be made.
    struct Row { QString number; QString issue; QString runningIssue; };
    std::optional<QList<Row>> plannedRows(const MagazineRecord &r, const MagazineIssuePlan &plan,
                                          Field *focus = nullptr) const;

    bool validate(const MagazineRecord &r, const MagazineIssuePlan &plan = {}, Field *focus = nullptr) const;
    // As BookRecords::save: new entry (all its issues) or the edited copy, in one transaction.
    bool save(MagazineRecord &r, const MagazineIssuePlan &plan = {}, Field *focus = nullptr,
              QStringList *savedNumbers = nullptr) const;

    static QString duplicateNumberText(const QString &number);
    static QString issueText(int year, int issue);   // 2024年第3期
    static QDate earliestDate() { return CatalogueRecords::earliestDate(); }
    static QDate latestDate() { return CatalogueRecords::latestDate(); }

private:
    // The same with the field as the shared rules name it.
    bool check(const MagazineRecord &r, const MagazineIssuePlan &plan, int *focus) const;
    std::optional<QList<Row>> rowsOf(const MagazineRecord &r, const MagazineIssuePlan &plan, int *focus) const;
    bool store(MagazineRecord &r, const MagazineIssuePlan &plan, int *focus, QStringList *savedNumbers) const;

    CatalogueRecords shared_;
};
