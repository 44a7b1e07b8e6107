#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class MessageSink;

// One row of 出版社.
struct Publisher {
    int id = 0;
    QString isbn;    // ISBN: the publisher's ISBN prefix
    QString name;    // 出版社名称
    QString place;   // 所在地
};

// The publisher dialog's fields as typed.
struct PublisherInput {
    QString name;
    QString isbn;
    QString place;
};

// The rules of the publishers list and its dialog. Every refusal is a warning through the sink
// and names the field to focus; a database failure is shown as an error and leaves everything
// stored as it was.
class Publishers {
public:
    enum class Field { None, ConcernName, ConcernISBN, ConcernCity };

    // A chosen publisher's name and place are copied into 出版社 and 出版地 of the book and
    // periodical records, and its prefix into 标准ISBN: all three hold 50 characters.
    static constexpr int MaxLength = 50;
    // More distinct keywords than this are refused rather than sent as one huge statement.
    static constexpr int MaxKeywords = 100;

    Publishers(const Database &db, MessageSink &sink);

    // Every publisher in list order: by ISBN prefix (none first), then as entered. Throws DbError.
    QList<Publisher> list() const;
    // The search box's text split at blanks (ASCII or full-width) into keywords, empty pieces
    // skipped and repeated ones (letter case ignored) dropped.
    static QStringList keywords(const QString &text);
    // Publishers whose place, name or ISBN prefix contains any of the keywords, letter case
    // ignored; "%", "_" and "\" in a keyword match themselves. In list order. Throws DbError.
    QList<Publisher> search(const QStringList &keywords) const;
    // The publisher of that ID, if it is still there. Throws DbError.
    std::optional<Publisher> find(int id) const;

    // Checks the input (trimmed) and returns the row to store; nullopt after the warning.
    std::optional<Publisher> validate(const PublisherInput &input, Field *focus = nullptr) const;
    // 保存数据 on a new publisher: the new row's ID, 0 when refused or failed.
    int add(const PublisherInput &input, Field *focus = nullptr) const;
    // 保存数据 on an existing publisher. False when refused, gone or failed.
    bool edit(int id, const PublisherInput &input, Field *focus = nullptr) const;
    // Deletes the publisher. False after an error message when the statement failed.
    bool remove(int id) const;

    static QString goneText();

private:
    MessageSink &sink() const;
    const Database &db_;
    MessageSink &sink_;
};
