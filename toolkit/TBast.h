#pragma once
#include "Dialect.h"
#include "MessageSink.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;
class PictureBox;
class QComboBox;
class QImage;
class QTableView;
class QTreeWidget;
class QWidget;
struct ProgressState;

// The data toolkit every screen uses: the two message boxes,
// list fills and one-value queries, schema edits, and the widget helpers (progress window,
// grid sorting, check lists, pictures, folder picker, date format). Related classes of their
// own: ProgressState (ProgressStep.h), SortableModel, PictureBox, VideoCapture, DateFormats.
class TBast : public QObject {
    Q_OBJECT
public:
    explicit TBast(QObject *parent = nullptr);

    // The shared connection (not owned); its engine's words are the connection's dialect().
    Database *AdoConnection() const { return db_; }
    void setAdoConnection(Database *db) { db_ = db; }

    // Messages through the current MessageSink (caption "系统提示").
    void Notify(const QString &text, MsgKind kind, const QString &caption = defaultCaption()) const;
    bool Ask(const QString &text, AskKind kind, AskIcon icon = AskIcon::Question, const QString &caption = defaultCaption()) const;

    // List fills and one-value queries. Without a connection they say "没有找到数据源！" (error)
    // and do nothing; a failing statement throws DbError to the caller.
    void FillListBySql(QStringList &list, const QString &sql) const;
    bool FillDistinctList(QStringList &list, const QString &table, const QString &field) const;
    void FillChoiceList(QStringList &list, const QString &table, const QString &field) const;
    bool ValueExists(const QString &table, const QString &field, const QString &value) const;
    void NextSerial(const QString &table, const QString &orderField, QString &out, int width, const QString &valueField) const;
    void FillYearList(QStringList &list, int n) const;
    // Combo-box forms: replace the items, keep the edit text.
    void FillListBySql(QComboBox *box, const QString &sql) const;
    bool FillDistinctList(QComboBox *box, const QString &table, const QString &field) const;
    void FillChoiceList(QComboBox *box, const QString &table, const QString &field) const;

    // Schema edits in the schema language (see SchemaEditor). Without a connection they say
    // "没有找到数据源！" and do nothing.
    bool AddMissingColumns(const QString &table, const QString &definition) const;
    void CreateTableIfMissing(const QString &table, const QString &definition) const;

    // ---- Widget helpers (no database needed; static so screens may call TBast::X directly) ----

    // Busy window for a long loop (see ProgressStep.h). The caller keeps the state between
    // calls, starting from a default-constructed one; the window closes at the maximum.
    static void ProgressStep(int maximum, ProgressState &state, bool processing);
    static void ProgressStepCaption(QWidget *owner, int maximum, ProgressState &state, const QString &caption);

    // Title-click sort of a grid (connect QHeaderView::sectionClicked; leave the view's own
    // sortingEnabled off). Each click on a column moves it none -> ascending -> descending ->
    // back to the default key order, newest first (SortByTitleDefault: ascending when asked),
    // with the header's sort indicator showing the column's state. The model sorts itself
    // through SortableModel (SortableModel.h) when it implements it, else through
    // QAbstractItemModel::sort on the column whose field it is. Errors are ignored.
    static void SortByTitle(QTableView *view, int column, const QString &defaultKeyField);
    static void SortByTitleDefault(QTableView *view, int column, const QString &defaultKeyField, bool ascending);

    // Check boxes of a list: mode 0 unchecks every item (count 0), -1 inverts every item (count
    // = items now checked), any other mode checks every item (count = number of items).
    static void CheckListItems(QTreeWidget *list, int mode, int &count);
    // True when (x, y), in viewport coordinates, lies on an item's check box.
    static bool IsCheckBoxHit(int x, int y, QTreeWidget *list);

    // Pictures (JPEG bytes in Image/bytea columns). A null blob clears the control; the QImage
    // form leaves the picture unchanged on null. False when the bytes are not a picture.
    static bool LoadJpegField(PictureBox *picture, const QVariant &blob);
    static bool LoadJpegFieldToPicture(QImage &picture, const QVariant &blob);
    // A .jpg/.jpeg/.bmp file stretched to width x height and kept as JPEG; other extensions do
    // nothing (false); an unreadable file says "图片格式无法识别！" and leaves the picture as it was.
    static bool LoadScaledImage(PictureBox *picture, const QString &fileName, int height, int width);
    // Downloads url (http or https) and shows it. On failure returns false with the reason in
    // error (the caller shows it); the picture is kept unless the bytes were not a picture.
    static bool LoadImageFromUrl(const QString &url, PictureBox *picture, QString &error, int timeoutMs = 15000);

    // Folder picker through Desktop::current(): a path that is not an existing folder is
    // cleared first; starts at path (or root); true with path set on a choice, false on cancel.
    static bool BrowseForFolder(QWidget *owner, const QString &title, QString &path, const QString &root = {});

    // The program's date formats (DateFormats.h); the default locale becomes Chinese (China).
    static void SetDateFormat();

private:
    bool requireConnection() const;
    Database *db_ = nullptr;
};
