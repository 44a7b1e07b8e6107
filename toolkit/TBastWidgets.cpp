// The widget helpers of the toolkit: grid title sort, check lists, pictures, folder picker and
// date formats. (The busy window is in ProgressStep.cpp.)
#include "Desktop.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "SortableModel.h"
#include "TBast.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// ---- Title sort ----

namespace {
// The view remembers which column carries a marker and in which direction.
const char *const SortColumnProperty = "quillorySortColumn";
// Both properties live on the view itself, so each grid keeps its own click cycle. An absent order
// reads as 0, which is Qt::AscendingOrder.
const char *const SortOrderProperty = "quillorySortOrder";

// The field is looked up in this order: the SortableModel's own fieldName, else header data in
// FieldNameRole when it is non-empty, else the visible header text.
QString columnField(const QAbstractItemModel *model, int column)
{
    if (auto *sortable = dynamic_cast<const SortableModel *>(model))
        return sortable->fieldName(column);
    const QVariant field = model->headerData(column, Qt::Horizontal, FieldNameRole);
    if (field.isValid() && !field.toString().isEmpty())
        return field.toString();
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Matches case-insensitively and returns the first matching column, so "id" finds a column whose
// field is "ID".
int columnOfField(const QAbstractItemModel *model, const QString &field)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (columnField(model, c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Sorts by field; a plain model sorts by the column showing it (-1 when no column does, which
// makes a proxy model return to its source order).
bool sortModel(QAbstractItemModel *model, const QString &field, Qt::SortOrder order)
{
    // A SortableModel may refuse a field; its false result stops sortByTitle before the markers
    // change.
    if (auto *sortable = dynamic_cast<SortableModel *>(model))
        return sortable->sortBy(field, order);
    model->sort(columnOfField(model, field), order);
    return true;
}

void sortByTitle(QTableView *view, int column, const QString &defaultKeyField, Qt::SortOrder defaultOrder)
{
    if (!view || !view->model() || column < 0 || column >= view->model()->columnCount())
        return;
    QAbstractItemModel *model = view->model();
    QHeaderView *header = view->horizontalHeader();
    // A column counts as marked only when the view's stored column equals it. Clicking another
    // column therefore always starts that column at ascending, and the marker moves away from the
    // old one.
    const bool marked = view->property(SortColumnProperty).isValid()
        && view->property(SortColumnProperty).toInt() == column;
    const auto marker = static_cast<Qt::SortOrder>(view->property(SortOrderProperty).toInt());
    try {
        // Tracing three clicks on column 2: the first sorts ascending and stores (2, ascending);
        // the second sorts descending; the third sorts by defaultKeyField in defaultOrder and
        // clears both properties.
        if (!marked) {
            if (!sortModel(model, columnField(model, column), Qt::AscendingOrder))
                return;
            view->setProperty(SortColumnProperty, column);
            view->setProperty(SortOrderProperty, int(Qt::AscendingOrder));
        } else if (marker == Qt::AscendingOrder) {
            if (!sortModel(model, columnField(model, column), Qt::DescendingOrder))
                return;
            view->setProperty(SortOrderProperty, int(Qt::DescendingOrder));
        } else {
            // The default key is a field name, not a column, so it need not be shown in the grid.
            if (!sortModel(model, defaultKeyField, defaultOrder))
                return;
            view->setProperty(SortColumnProperty, QVariant());
            view->setProperty(SortOrderProperty, QVariant());
        }
    } catch (...) {
        return;   // a column that cannot be sorted leaves the grid as it was
    }
    // Show the state on the header without letting a sorting-enabled view sort again.
    const QSignalBlocker block(header);
    // The indicator follows the stored properties. After the third click they are cleared, so the
    // indicator is hidden and set to section -1.
    if (view->property(SortColumnProperty).isValid()) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, static_cast<Qt::SortOrder>(view->property(SortOrderProperty).toInt()));
    } else {
        header->setSortIndicator(-1, Qt::AscendingOrder);
        header->setSortIndicatorShown(false);
    }
    header->viewport()->update();
}
}

void TBast::SortByTitle(QTableView *view, int column, const QString &defaultKeyField)
{
    sortByTitle(view, column, defaultKeyField, Qt::DescendingOrder);
}

void TBast::SortByTitleDefault(QTableView *view, int column, const QString &defaultKeyField, bool ascending)
{
    sortByTitle(view, column, defaultKeyField, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- Check lists ----

void TBast::CheckListItems(QTreeWidget *list, int mode, int &count)
{
    // The count is reset first, so a null list reports 0.
    count = 0;
    if (!list)
        return;
    // The iterator visits every item, children included, and only the check box in column 0 is
    // touched.
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        QTreeWidgetItem *item = *it;
        bool checked;
        // Inverting treats a partly checked item as unchecked, so it becomes checked. Example:
        // three items with one checked end with two checked and a count of 2.
        if (mode == 0)
            checked = false;
        else if (mode == -1)
            checked = item->checkState(0) != Qt::Checked;
        else
            checked = true;
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        if (checked)
            ++count;
    }
}

bool TBast::IsCheckBoxHit(int x, int y, QTreeWidget *list)
{
    if (!list)
        return false;
    const QModelIndex index = list->indexAt(QPoint(x, y));
    if (!index.isValid())
        return false;
    // An item without check-state data has no box to hit.
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!check.isValid())
        return false;
    // The same option the item delegate lays its check box out with.
    QStyleOptionViewItem opt;
    // The style computes the box rectangle from the same features the delegate would set, so the
    // presence of text and an icon shifts where the box lies.
    opt.initFrom(list);
    opt.widget = list;
    opt.index = index;
    opt.rect = list->visualRect(index);
    opt.font = list->font();
    opt.fontMetrics = list->fontMetrics();
    opt.features = QStyleOptionViewItem::HasCheckIndicator;
    opt.checkState = check.value<Qt::CheckState>();
    const QVariant text = index.data(Qt::DisplayRole);
    if (text.isValid() && !text.isNull()) {
        opt.features |= QStyleOptionViewItem::HasDisplay;
        opt.text = text.toString();
    }
    const QVariant deco = index.data(Qt::DecorationRole);
    if (deco.isValid()) {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.icon = deco.value<QIcon>();
        const int size = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
        // When the list has no icon size, the style's small-icon metric is used as the decoration
        // size.
        opt.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(size, size);
    }
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
    return box.contains(x, y);
}

// ---- Pictures ----

bool TBast::LoadJpegField(PictureBox *picture, const QVariant &blob)
{
    if (!picture)
        return false;
    // An empty or null blob means the picture should be cleared, and this counts as success.
    if (blob.isNull() || blob.toByteArray().isEmpty()) {
        picture->clearPicture();
        return true;
    }
    if (picture->setJpeg(blob.toByteArray()))
        return true;
    // Undecodable bytes also clear the control, so the previous record's picture does not stay on
    // screen.
    picture->clearPicture();
    return false;
}

bool TBast::LoadJpegFieldToPicture(QImage &picture, const QVariant &blob)
{
    if (blob.isNull() || blob.toByteArray().isEmpty())
        return true;
    // QImage::fromData detects the format from the bytes, so any format Qt can read is accepted,
    // not only JPEG.
    const QImage img = QImage::fromData(blob.toByteArray());
    if (img.isNull())
        return false;
    picture = img;
    return true;
}

bool TBast::LoadScaledImage(PictureBox *picture, const QString &fileName, int height, int width)
{
    if (!picture)
        return false;
    // The suffix is compared in upper case, so "photo.Jpg" is read as JPEG. The format is named to
    // the reader rather than detected from the file.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    QByteArray format;
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        format = "JPG";
    else if (ext == QLatin1String("BMP"))
        format = "BMP";
    else
        return false;   // other files are ignored without a word

    QImageReader reader(fileName, format);
    const QImage loaded = reader.read();
    QByteArray jpeg;
    if (!loaded.isNull()) {
        // The image is stretched only when both sizes are positive; otherwise it keeps its own
        // size. Example: a 300x400 file with width 120 and height 120 is drawn into 120x120,
        // without keeping its aspect ratio.
        const QSize size = (width > 0 && height > 0) ? QSize(width, height) : loaded.size();
        QImage canvas(size, QImage::Format_RGB32);
        // The white fill gives any transparent parts a white background, since JPEG has no alpha
        // channel.
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(canvas.rect(), loaded);
        painter.end();
        jpeg = PictureBox::encodeJpeg(canvas);
    }
    // An unreadable file, a failed encode and a refused load all end here with the same message.
    if (jpeg.isEmpty() || !picture->setJpeg(jpeg)) {
        MessageSink::current().notify(QStringLiteral("图片格式无法识别！"), MsgKind::Error);
        return false;
    }
    return true;
}

bool TBast::LoadImageFromUrl(const QString &url, PictureBox *picture, QString &error, int timeoutMs)
{
    error.clear();
    const QUrl u(url.trimmed());
    const QString scheme = u.scheme().toLower();
    // Only addresses with an http or https scheme are fetched; anything else fails before a
    // request is made.
    if (!u.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        error = QStringLiteral("图片地址无效：") + url;
        return false;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(u);
    // Redirects are followed only when they do not move from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);

    // Wait for the answer; the interface keeps painting but takes no input meanwhile.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout covers stalls between bytes, while this single-shot timer bounds the
    // whole wait. When the timer fires, its abort makes the reply fail with
    // OperationCanceledError, which the check below reports as a timeout.
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(timeoutMs);
    // A reply that has already finished will not emit finished again, so the loop is entered only
    // while the reply is pending.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    bool ok = false;
    if (timedOut || reply->error() == QNetworkReply::OperationCanceledError
        || reply->error() == QNetworkReply::TimeoutError) {
        error = QStringLiteral("下载图片超时：") + url;
    } else if (reply->error() != QNetworkReply::NoError) {
        error = QStringLiteral("下载图片失败：") + reply->errorString();
    } else {
        const QByteArray bytes = reply->readAll();
        if (picture && picture->setJpeg(bytes)) {
            ok = true;
        } else {
            if (picture)
                picture->clearPicture();
            error = QStringLiteral("图片格式无法识别！");
        }
    }
    // The reply is deleted here, while the manager it belongs to (created on the stack above)
    // still exists.
    delete reply;
    return ok;
}

// ---- Folder picker and date formats ----

bool TBast::BrowseForFolder(QWidget *owner, const QString &title, QString &path, const QString &root)
{
    // A remembered path that is no longer a folder is dropped, so the picker opens at root. If the
    // user cancels, the path stays cleared.
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        path.clear();
    const QString start = path.isEmpty() ? root : path;
    const QString chosen = Desktop::current().chooseFolder(owner, title, start);
    if (chosen.isEmpty())
        return false;
    // The chosen path is returned with the platform's own separators.
    path = QDir::toNativeSeparators(chosen);
    return true;
}

// After this call, every default-constructed QLocale formats as Chinese (China); the system locale
// itself is unchanged.
void TBast::SetDateFormat()
{
    // Only the program's own formatting: dates are written with DateFormats' patterns everywhere.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}
