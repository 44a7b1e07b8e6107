/*
 * Saves a tree widget's captions as text, one line per node indented by one tab per depth, and
 * loads such a file back into the tree; two helpers split the current node's caption at its first
 * dash. Saving goes through QSaveFile, so an existing file is replaced only when the commit
 * succeeds. Loading accepts UTF-8 or GB18030 text and rebuilds the parent links from the
 * indentation alone.
 */
#include "ClassTreeCache.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace ClassTreeCache {

static void writeNode(const QTreeWidgetItem *item, int depth, QString &out)
{
    out += QString(depth, QLatin1Char('\t'));
    // A line break inside a node text would split the node; keep it on its line.
    QString text = item->text(0);
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += text;
    out += QLatin1Char('\n');
    // Children follow their parent depth first, so a parent always precedes its subtree in the
    // file, which loading relies on.
    for (int i = 0; i < item->childCount(); ++i)
        writeNode(item->child(i), depth + 1, out);
}

bool SaveClassTree(const QTreeWidget *tree, const QString &path)
{
    if (!tree) return false;
    QString text;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        writeNode(tree->topLevelItem(i), 0, text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    // commit() moves the finished temporary file onto path; a failed write or commit leaves any
    // earlier file as it was.
    return file.commit();
}

// UTF-8 when the bytes are valid UTF-8, else GB18030 (a superset of GBK).
static QString decode(const QByteArray &bytes)
{
    QByteArray data = bytes;
    // A UTF-8 byte order mark is dropped before decoding.
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid()) return gb.decode(data);
    return QString::fromUtf8(data);
}

bool LoadClassTree(QTreeWidget *tree, const QString &path)
{
    if (!tree) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = decode(file.readAll());

    tree->clear();
    QList<QTreeWidgetItem *> parents;   // parents[d] is the last node met at depth d
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        int depth = 0;
        while (depth < line.size() && line.at(depth) == QLatin1Char('\t')) ++depth;
        const QString caption = line.mid(depth);
        if (caption.trimmed().isEmpty()) continue;
        // A line indented deeper than its predecessor allows hangs under the deepest node there is.
        depth = std::min<int>(depth, int(parents.size()));
        QTreeWidgetItem *item = depth == 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(parents.at(depth - 1));
        item->setText(0, caption);
        // Entries deeper than this line are discarded, so a later shallower line attaches to the
        // right ancestor.
        parents.resize(depth);
        parents.append(item);
    }
    return true;
}

QString SelectedNodeCode(const QTreeWidget *tree)
{
    const QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    if (!item) return {};
    const QString text = item->text(0).trimmed();
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // For "01-Books-Old" the code is "01"; with no dash the whole trimmed caption is returned.
    return dash < 0 ? text : text.left(dash);
}

NodeParts SplitSelectedNode(const QTreeWidget *tree)
{
    const QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    if (!item) return {};
    const QString text = item->text(0).trimmed();
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // A caption without a dash gives empty parts; "01-Books-Old" gives "01" and "Books-Old".
    if (dash < 0) return {};
    return {text.left(dash), text.mid(dash + 1)};
}

} // namespace ClassTreeCache
