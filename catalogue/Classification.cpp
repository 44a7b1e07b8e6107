/*
 * Applies the classification rules over 书籍类别 by putting checks and error handling around
 * CategoryTree. add and edit run check() first and pass the trimmed code and name on. Each tree
 * operation catches DbError and shows its message as an error instead of letting it escape. The
 * column names in the anonymous namespace are passed to every CategoryTree call.
 */
#include "Classification.h"

#include "ClassTreeCache.h"
#include "Database.h"
#include "FieldText.h"
#include "MessageSink.h"

#include <QDir>
#include <QTreeWidget>

namespace {
const QString kId = QStringLiteral("ID");
const QString kParent = QStringLiteral("父类");
const QString kCode = QStringLiteral("分类号");
const QString kName = QStringLiteral("分类名");
}

Classification::Classification(const Database &db, MessageSink &sink)
    : db_(db), sink_(sink), tree_(db, sink)
{
}

MessageSink &Classification::sink() const { return sink_; }

bool Classification::refuse(Field field, const QString &text, Field *focus) const
{
    if (focus) *focus = field;
    sink().notify(text, MsgKind::Warn);
    return false;
}

bool Classification::check(const QString &codeText, const QString &nameText, Field *focus) const
{
    // Reset first, so a check that passes leaves no field to focus.
    if (focus) *focus = Field::None;
    const QString code = codeText.trimmed();
    const QString name = nameText.trimmed();
    if (code.isEmpty()) return refuse(Field::Code, kCode + QStringLiteral("不能为空值!"), focus);
    if (name.isEmpty()) return refuse(Field::Name, kName + QStringLiteral("不能为空值!"), focus);
    // FieldText::check is given the trimmed text, so the length limit ignores surrounding blanks.
    const FieldText::Problem codeProblem = FieldText::check(code, MaxCodeLength);
    if (codeProblem != FieldText::Problem::None)
        return refuse(Field::Code, FieldText::message(codeProblem, kCode, MaxCodeLength), focus);
    const FieldText::Problem nameProblem = FieldText::check(name, MaxNameLength);
    if (nameProblem != FieldText::Problem::None)
        return refuse(Field::Name, FieldText::message(nameProblem, kName, MaxNameLength), focus);
    // This test runs last, so a code that is also too long gets the length message.
    if (code.contains(QLatin1Char('%')) || code.contains(QLatin1Char('_')))
        return refuse(Field::Code,
                      QStringLiteral("分类号中不能含有%或_字符!查找图书时这两个字符会被当作通配符,匹配到其他类别的图书。"),
                      focus);
    return true;
}

bool Classification::load(QTreeWidget *tree) const
{
    try {
        // The tree is filled from table() with the ID, parent, code and name columns.
        tree_.LoadTree(tree, table(), kId, kParent, kCode, kName);
        return true;
    } catch (const DbError &e) {
        sink().notify(e.message(), MsgKind::Error);
        return false;
    }
}

bool Classification::selected(QTreeWidget *tree, TNodeInfo &node) const
{
    return tree_.GetSelectedNodeData(tree, node);
}

bool Classification::add(QTreeWidget *tree, const QString &code, const QString &name, bool asSibling,
                         Field *focus) const
{
    if (!check(code, name, focus)) return false;
    try {
        // asSibling chooses between placing the new class beside the selected one and placing it
        // under it.
        return tree_.AddTreeNode(tree, table(), kId, kParent, kCode, kName, code.trimmed(), name.trimmed(),
                                 asSibling);
    } catch (const DbError &e) {
        sink().notify(e.message(), MsgKind::Error);
        return false;
    }
}

bool Classification::edit(QTreeWidget *tree, const QString &code, const QString &name, Field *focus) const
{
    if (!check(code, name, focus)) return false;
    try {
        return tree_.EditTreeNode(tree, table(), kId, kCode, kName, code.trimmed(), name.trimmed());
    } catch (const DbError &e) {
        sink().notify(e.message(), MsgKind::Error);
        return false;
    }
}

bool Classification::remove(QTreeWidget *tree) const
{
    try {
        return tree_.DeleteTreeNode(tree, table(), kId);
    } catch (const DbError &e) {
        sink().notify(e.message(), MsgKind::Error);
        return false;
    }
}

bool Classification::saveTreeFile(const QTreeWidget *tree, const QString &path) const
{
    // An empty path is never written and gets the same warning as a failed write.
    if (!path.isEmpty() && ClassTreeCache::SaveClassTree(tree, path)) return true;
    sink().notify(QStringLiteral("书籍类别无法写入文件%1,选择书籍类别时将看不到本次的修改!")
                      .arg(QDir::toNativeSeparators(path)),
                  MsgKind::Warn);
    return false;
}
