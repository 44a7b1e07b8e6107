#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// A one-column lookup table (存放位置/位置, 密级/密级名称 ...) as a list of lines.
class ChoiceListTable {
public:
    // The word that opens the editor from a drop-down; it may not be stored as a value.
    static QString keyword() { return QStringLiteral("编辑"); }

    // The field's values in row order (a null value reads as "").
    static QStringList load(const Database &db, const QString &table, const QString &field);
    // True when a line reads "编辑" once trimmed.
    static bool containsKeyword(const QStringList &lines);
    // The lines as they are stored: trimmed, empty ones left out.
    static QStringList cleaned(const QStringList &lines);
    // Rewrites the table with the cleaned lines in one transaction (values bound) and returns
    // them. Refuses (false, nothing changed) when a line is the keyword. A failing statement
    // throws DbError and leaves the old rows in place. progress(done) is called after each line.
    static bool save(const Database &db, const QString &table, const QString &field, const QStringList &lines,
                     QStringList *saved = nullptr, const std::function<void(int)> &progress = {});
};
