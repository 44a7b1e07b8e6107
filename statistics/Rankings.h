#pragma once
#include <QList>
#include <QString>

class Database;
class MessageSink;

// The twenty most lent titles (all copies of a title summed) or the twenty most active readers.
// Ties are ranked by name; a count never written counts as 0, and a missing name goes last.
class Rankings {
public:
    enum class Kind { Books = 1, Magazines = 2, Readers = 3 };
    struct Entry {
        QString name;
        qint64 count = 0;
    };

    Rankings(const Database &db, MessageSink &sink) : db_(db), sink_(sink) {}

    QList<Entry> top20(Kind kind, bool *ok = nullptr) const;
    // The statement of a kind, also timed by the benchmark.
    static QString sql(const Database &db, Kind kind);

    static QString windowCaption(Kind kind);    // "图书借阅排名"
    static QString chartTitle(Kind kind);       // "图书借阅排名前二十名"

private:
    const Database &db_;
    MessageSink &sink_;
};
