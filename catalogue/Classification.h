#pragma once
#include "CategoryTree.h"

#include <QString>

class Database;
class MessageSink;
class QTreeWidget;

// The rules of the classification screens over 书籍类别 (columns ID, 父类, 分类号, 分类名): the
// tree edits of CategoryTree, the checks the class dialog adds before them, and the tree file
// (BFA.dat) the maintenance screen leaves for the chooser and the catalogue browsers.
//
// Every refusal is a warning through the sink and leaves table and tree as they were; a database
// failure is shown as an error and changes nothing either.
class Classification {
public:
    // The dialog field a refusal wants focused.
    enum class Field { None, Code, Name };

    // 分类号 is copied into 图书资料.分类号 and ZTR_FLAG.mark (50 wide), 分类名 into
    // 图书资料.分类名 and ZTR_FLAG.name (225 wide).
    static constexpr int MaxCodeLength = 50;
    static constexpr int MaxNameLength = 225;

    static QString table() { return QStringLiteral("书籍类别"); }

    Classification(const Database &db, MessageSink &sink);

    // Code and name as the dialog hands them (trimmed here). Refuses, in this order: an empty
    // code or name ("分类号不能为空值!", "分类名不能为空值!"), a text longer than its column, a line
    // break or other control character, a broken character, and "%" or "_" in the code (the
    // browsers find a class and its subclasses by the start of the code, where these two would
    // match other classes).
    bool check(const QString &code, const QString &name, Field *focus = nullptr) const;

    // Fills the tree from the table. False after an error message when the table cannot be read.
    bool load(QTreeWidget *tree) const;
    // The selected node's record, or false after CategoryTree's warning.
    bool selected(QTreeWidget *tree, TNodeInfo &node) const;
    // Adds a class beside or under the selected one. False when refused or failed.
    bool add(QTreeWidget *tree, const QString &code, const QString &name, bool asSibling,
             Field *focus = nullptr) const;
    // Changes code and name of the selected class. False when refused or failed.
    bool edit(QTreeWidget *tree, const QString &code, const QString &name, Field *focus = nullptr) const;
    // Deletes the selected class with everything under it, after the question.
    bool remove(QTreeWidget *tree) const;

    // Writes the tree to the tree file; warns and returns false when the file cannot be written.
    bool saveTreeFile(const QTreeWidget *tree, const QString &path) const;

private:
    MessageSink &sink() const;
    bool refuse(Field field, const QString &text, Field *focus) const;
    const Database &db_;
    MessageSink &sink_;
    CategoryTree tree_;
};
