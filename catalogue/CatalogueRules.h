#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class MessageSink;

// Pieces the book and periodical records share: copy numbers, field widths, pictures and the
// lock that makes two cataloguers' saves queue.
namespace CatalogueRules {

// count numbers starting at first: its trailing digits counted up with their width kept
// ("00041" -> "00042"; "B0099" -> "B0100"). nullopt when count > 1 and first does not end in a
// digit. Texts are trimmed.
std::optional<QStringList> consecutiveNumbers(const QString &first, int count);

// The number of the newest row (highest ID) of table plus one, or 1 when there is none or it is
// not a whole number, left-padded with 0 to width (a longer number is not cut). A failing
// statement says "SQL内容:...参数有误！" through sink and gives 1.
QString nextNumber(const Database &db, MessageSink &sink, const QString &table, const QString &column, int width);

// The widest text a column of the schema holds (nvarchar(n): n); 0 for long text and non-text.
int textWidth(const QString &table, const QString &column);

// The picture as JPEG bytes: JPEG kept byte for byte, another picture format converted, empty
// stays empty; nullopt for bytes that are no picture.
std::optional<QByteArray> asJpeg(const QByteArray &bytes);

// Inside a transaction: on PostgreSQL a transaction-level advisory lock on key, so that saves
// which allocate numbers queue until the earlier one committed. SQLite writers are already
// serialised by BEGIN IMMEDIATE.
void lockForSave(const Database &db, qint64 key);
constexpr qint64 BookSaveKey = 0x51554C4C10;
constexpr qint64 MagazineSaveKey = 0x51554C4C11;

// Texts shared by both editors.
QString tooLongText(const QString &caption, int width);
QString badPriceText();
QString badDateText(const QString &caption);
QString pictureUnreadableText();   // 图片格式无法识别！
QString saveFailedText(const QString &dbMessage);

} // namespace CatalogueRules
