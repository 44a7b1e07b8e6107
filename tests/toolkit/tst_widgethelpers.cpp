/*
 * Tests the toolkit's TBast helpers and the widgets they work with, offscreen. The areas covered
 * are the step-counting busy window kept in a ProgressState, bulk changes to check lists and the
 * check-box hit test. The tests also cover three-way header sorting with a plain model or a
 * SortableModel, pictures loaded from files, JPEG fields and HTTP, the folder picker and the
 * capture class with no camera attached. Message boxes go to a ScriptedMessageSink installed by a
 * ScopedMessageSink for the rest of the test. The folder picker asks a ScriptedDesktop made
 * current for that test. FieldSortedModel records the sorts it is asked for, and TinyHttpServer
 * answers on the loopback.
 */
#include "Desktop.h"
#include "MessageSink.h"
#include "PictureBox.h"
#include "ProgressStep.h"
#include "SortableModel.h"
#include "TBast.h"
#include "VideoCapture.h"

#include <QApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <stdexcept>

// The toolkit's widget helpers: busy window, check lists, title sort, pictures, folder picker.
class TestWidgetHelpers : public QObject {
    Q_OBJECT
private slots:
    void progressStepOpensAndCloses();
    void progressStepCaption();
    void checkListItems_data();
    void checkListItems();
    void isCheckBoxHitMatchesTheDelegate();
    void sortByTitleCyclesOnHeaderClicks();
    void sortByTitleThroughSortableModel();
    void loadScaledImage_data();
    void loadScaledImage();
    void loadJpegField();
    void loadImageFromUrl();
    void loadImageFromUrlFailures();
    void browseForFolder();
    void noCameraMessage();
};

void TestWidgetHelpers::progressStepOpensAndCloses()
{
    ProgressState busy;
    // The first call creates and shows the window with the bar at 1 of 3. Each call advances the
    // bar by one, and the call that reaches the maximum closes it.
    TBast::ProgressStep(3, busy, true);
    QVERIFY(busy.isShown());
    QPointer<QWidget> window = busy.window;
    QCOMPARE(window->windowTitle(), QStringLiteral("正在处理数据，请稍候......"));
    QCOMPARE(window->size(), QSize(300, 50));
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(busy.bar->geometry(), QRect(5, 5, 284, 15));
    QCOMPARE(busy.bar->maximum(), 3);
    QCOMPARE(busy.bar->value(), 1);
    TBast::ProgressStep(3, busy, true);
    QVERIFY(busy.isShown());
    QCOMPARE(busy.bar->value(), 2);
    TBast::ProgressStep(3, busy, true);
    QVERIFY(!busy.isShown());
    // A QPointer goes null only when its object is deleted, so this proves the window was freed
    // and not merely hidden.
    QVERIFY(window.isNull());   // freed, not only hidden

    ProgressState reading;
    // The last argument chooses the caption: true gives the processing caption, false the reading
    // one.
    TBast::ProgressStep(2, reading, false);
    QCOMPARE(reading.window->windowTitle(), QStringLiteral("正在读取数据，请稍候......"));
    // Leaving the loop early (the state goes away) closes the window too.
    window = reading.window;
    {
        ProgressState dropped;
        TBast::ProgressStep(5, dropped, true);
        window = dropped.window;
    }
    // Destroying the ProgressState deletes its window, so a loop left before the last step leaves
    // no modal window open.
    QVERIFY(window.isNull());
}

void TestWidgetHelpers::progressStepCaption()
{
    QWidget owner;
    ProgressState busy;
    TBast::ProgressStepCaption(&owner, 2, busy, QStringLiteral("正在升级数据库，请稍后......"));
    QVERIFY(busy.isShown());
    QCOMPARE(busy.window->windowTitle(), QStringLiteral("正在升级数据库，请稍后......"));
    // count holds the number of steps taken so far; the second of two steps closes the window.
    QCOMPARE(busy.count, 1);
    TBast::ProgressStepCaption(&owner, 2, busy, QStringLiteral("正在升级数据库，请稍后......"));
    QVERIFY(!busy.isShown());
    // A maximum of 0 never leaves a modal window behind.
    ProgressState none;
    // With a maximum of 0, the call does not leave a window shown.
    TBast::ProgressStepCaption(&owner, 0, none, QStringLiteral("x"));
    QVERIFY(!none.isShown());
}

void TestWidgetHelpers::checkListItems_data()
{
    QTest::addColumn<QList<bool>>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<bool>>("after");
    QTest::addColumn<int>("count");
    const QList<bool> mixed{true, false, true, false, false};
    const QList<bool> all(5, true), none(5, false);
    // Mode 0 unchecks every item, -1 inverts each one, and 1 or any other value checks them all.
    // The count is the number checked afterwards: inverting two of five checked gives 3.
    QTest::newRow("1 checks all") << mixed << 1 << all << 5;
    QTest::newRow("other mode checks all") << mixed << 7 << all << 5;
    QTest::newRow("0 unchecks all") << mixed << 0 << none << 0;
    QTest::newRow("-1 inverts") << mixed << -1 << QList<bool>{false, true, false, true, true} << 3;
    QTest::newRow("empty list") << QList<bool>{} << 1 << QList<bool>{} << 0;
}

void TestWidgetHelpers::checkListItems()
{
    QFETCH(QList<bool>, before);
    QFETCH(int, mode);
    QFETCH(QList<bool>, after);
    QFETCH(int, count);
    QTreeWidget list;
    for (bool b : before) {
        auto *item = new QTreeWidgetItem(&list, {QStringLiteral("图书")});
        item->setCheckState(0, b ? Qt::Checked : Qt::Unchecked);
    }
    // n starts at -99 so the empty-list row shows that the helper writes 0 rather than leaving the
    // value as it was.
    int n = -99;
    TBast::CheckListItems(&list, mode, n);
    QCOMPARE(n, count);
    QList<bool> states;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        states << (list.topLevelItem(i)->checkState(0) == Qt::Checked);
    QCOMPARE(states, after);
}

void TestWidgetHelpers::isCheckBoxHitMatchesTheDelegate()
{
    QTreeWidget list;
    list.setRootIsDecorated(false);
    list.setColumnCount(2);
    list.resize(300, 200);
    auto *checkable = new QTreeWidgetItem(&list, {QStringLiteral("红楼梦"), QStringLiteral("在馆")});
    checkable->setCheckState(0, Qt::Unchecked);
    auto *plain = new QTreeWidgetItem(&list, {QStringLiteral("三国演义"), QStringLiteral("借出")});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Along the row, the helper says "hit" exactly where a click toggles the item's check box.
    const QRect row = list.visualItemRect(checkable);
    const int y = row.center().y();
    int hits = 0;
    // Each x across the first 80 px is both queried and clicked. The state is read before every
    // click because a hit toggles the box, so hit and toggled must agree at every pixel.
    for (int x = row.left(); x < row.left() + 80; ++x) {
        const bool hit = TBast::IsCheckBoxHit(x, y, &list);
        const Qt::CheckState before = checkable->checkState(0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(x, y));
        const bool toggled = checkable->checkState(0) != before;
        QVERIFY2(hit == toggled, qPrintable(QStringLiteral("x=%1").arg(x)));
        hits += hit;
    }
    // More than five hits shows the sweep actually crossed the check box, so the agreement is not
    // just all misses.
    QVERIFY(hits > 5);
    // No check box on the other row, nothing below the rows.
    const QRect plainRow = list.visualItemRect(plain);
    QVERIFY(!TBast::IsCheckBoxHit(plainRow.left() + 8, plainRow.center().y(), &list));
    // y=190 lies below both rows in the 200 px high widget, and a null widget gives no hit.
    QVERIFY(!TBast::IsCheckBoxHit(row.left() + 8, 190, &list));
    QVERIFY(!TBast::IsCheckBoxHit(10, 10, nullptr));
}

namespace {
QStandardItemModel *bookModel(QObject *parent)
{
    // Rows in the default order, newest (largest ID) first.
    auto *model = new QStandardItemModel(0, 2, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("图书名称")});
    // IDs 3, 2, 1 carry names b, c, a, so each order gives a different string: ascending "abc",
    // descending "cba", default by ID "321".
    const QList<QPair<int, QString>> rows{{3, "b"}, {2, "c"}, {1, "a"}};
    for (const auto &r : rows) {
        auto *id = new QStandardItem;
        id->setData(r.first, Qt::DisplayRole);
        model->appendRow({id, new QStandardItem(r.second)});
    }
    return model;
}

QString column(const QAbstractItemModel *m, int c)
{
    QString s;
    for (int r = 0; r < m->rowCount(); ++r)
        s += m->index(r, c).data().toString();
    return s;
}
}

void TestWidgetHelpers::sortByTitleCyclesOnHeaderClicks()
{
    QTableView view;
    // Called before a model is set, the helper must do nothing and not fail.
    TBast::SortByTitle(&view, 1, "ID");   // no model: nothing happens
    view.setModel(bookModel(&view));
    view.resize(400, 200);
    QHeaderView *header = view.horizontalHeader();
    // Header clicks drive the helper with ID as the default key, just as a list screen wires them.
    connect(header, &QHeaderView::sectionClicked, &view, [&view](int c) { TBast::SortByTitle(&view, c, "ID"); });
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint title(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(column(view.model(), 1), QStringLiteral("abc"));
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(column(view.model(), 1), QStringLiteral("cba"));
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    // The third click leaves the clicked column and sorts by the default key, newest first, with
    // no indicator.
    QCOMPARE(column(view.model(), 0), QStringLiteral("321"));   // default key, newest first
    QVERIFY(!header->isSortIndicatorShown());

    // The default direction can be ascending.
    for (int i = 0; i < 3; ++i)
        TBast::SortByTitleDefault(&view, 1, "ID", true);
    QCOMPARE(column(view.model(), 0), QStringLiteral("123"));
    QVERIFY(!header->isSortIndicatorShown());
}

namespace {
// A model that sorts itself by field name, as a paged list re-querying its SQL does.
class FieldSortedModel : public QStandardItemModel, public SortableModel {
public:
    FieldSortedModel() : QStandardItemModel(1, 2) {}
    QString fieldName(int column) const override { return column == 0 ? "ID" : "图书名称"; }
    // A model with SortableModel gets the field name and order instead of having its rows sorted
    // by the view. The field "失败" throws so tests can check that the helper ignores a failing
    // sort.
    bool sortBy(const QString &field, Qt::SortOrder order) override
    {
        if (field == "失败")
            throw std::runtime_error("no such column");
        calls << QStringLiteral("%1 %2").arg(field, order == Qt::AscendingOrder ? "asc" : "desc");
        return true;
    }
    QStringList calls;
};
}

void TestWidgetHelpers::sortByTitleThroughSortableModel()
{
    QTableView view;
    FieldSortedModel model;
    view.setModel(&model);
    for (int i = 0; i < 3; ++i)
        TBast::SortByTitle(&view, 1, "ID");
    // Another column takes the marker over from a marked one.
    TBast::SortByTitle(&view, 1, "ID");
    TBast::SortByTitle(&view, 0, "ID");
    // Three clicks on column 1 go ascending, descending, then default ID descending. A fourth
    // starts over ascending, and a click on another column begins ascending on ID.
    QCOMPARE(model.calls, QStringList({"图书名称 asc", "图书名称 desc", "ID desc", "图书名称 asc", "ID asc"}));
    QCOMPARE(view.horizontalHeader()->sortIndicatorSection(), 0);
    // A failing sort is ignored and keeps the marker.
    TBast::SortByTitle(&view, 0, "失败");
    TBast::SortByTitle(&view, 0, "失败");
    QCOMPARE(model.calls.last(), QStringLiteral("ID desc"));
    QVERIFY(view.horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestWidgetHelpers::loadScaledImage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");   // how the file is written; empty: garbage bytes
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("message");
    // Only JPG, JPEG in any case and BMP files are read. A PNG is passed over without a message,
    // and unreadable or missing files raise the error message.
    QTest::newRow("jpg") << "a.jpg" << QByteArray("JPG") << true << false;
    QTest::newRow("JPEG upper case") << "b.JPEG" << QByteArray("JPG") << true << false;
    QTest::newRow("bmp") << "c.bmp" << QByteArray("BMP") << true << false;
    QTest::newRow("png ignored") << "d.png" << QByteArray("PNG") << false << false;
    QTest::newRow("garbage jpg") << "e.jpg" << QByteArray() << false << true;
    QTest::newRow("missing file") << "missing.jpg" << QByteArray("none") << false << true;
}

void TestWidgetHelpers::loadScaledImage()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(bool, loaded);
    QFETCH(bool, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QImage source(50, 40, QImage::Format_RGB32);
    source.fill(Qt::red);
    if (format.isEmpty()) {
        // Writing plain text under a picture name makes the file exist but fail to decode.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    } else if (format != "none") {
        QVERIFY(source.save(path, format.constData()));
    }
    ScriptedMessageSink messages;
    ScopedMessageSink scope(&messages);
    PictureBox picture;
    QImage old(10, 10, QImage::Format_RGB32);
    old.fill(Qt::blue);
    picture.setImage(old);
    const QByteArray oldBytes = picture.jpegBytes();

    // The 50×40 source comes out 100 wide and 125 high, so it is stretched to the given size.
    QCOMPARE(TBast::LoadScaledImage(&picture, path, 125, 100), loaded);
    if (loaded) {
        QCOMPARE(picture.image().size(), QSize(100, 125));
        // The stored bytes begin with the JPEG start-of-image marker, so the picture is kept
        // re-encoded as JPEG whatever the source format.
        QVERIFY(picture.jpegBytes().startsWith("\xFF\xD8"));
        QVERIFY(qRed(picture.image().pixel(50, 60)) > 200);
    } else {
        // On failure the picture keeps its old image and bytes.
        QCOMPARE(picture.jpegBytes(), oldBytes);
    }
    QCOMPARE(messages.texts(), message ? QStringList{"图片格式无法识别！"} : QStringList{});
    if (message)
        QCOMPARE(messages.log[0].kind, QStringLiteral("error"));
}

void TestWidgetHelpers::loadJpegField()
{
    QImage img(20, 30, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QByteArray jpeg = PictureBox::encodeJpeg(img);
    PictureBox picture;
    QVERIFY(TBast::LoadJpegField(&picture, jpeg));
    QCOMPARE(picture.image().size(), QSize(20, 30));
    QCOMPARE(picture.jpegBytes(), jpeg);
    // A null QByteArray variant clears the picture.
    QVERIFY(TBast::LoadJpegField(&picture, QVariant(QMetaType::fromType<QByteArray>())));   // null clears
    QVERIFY(!picture.hasPicture());
    QVERIFY(picture.jpegBytes().isEmpty());

    QImage target(5, 5, QImage::Format_RGB32);
    // A QVariant with no type is accepted and leaves the target untouched; junk bytes are rejected
    // and also leave it untouched.
    QVERIFY(TBast::LoadJpegFieldToPicture(target, QVariant()));   // null leaves it
    QCOMPARE(target.size(), QSize(5, 5));
    QVERIFY(!TBast::LoadJpegFieldToPicture(target, QByteArray("junk")));
    QCOMPARE(target.size(), QSize(5, 5));
    QVERIFY(TBast::LoadJpegFieldToPicture(target, jpeg));
    QCOMPARE(target.size(), QSize(20, 30));
}

namespace {
// A one-shot HTTP server on the loopback that answers every request with body, or stays silent.
class TinyHttpServer : public QTcpServer {
public:
    // A reply is sent only once the request's blank line ending the headers has arrived. It
    // carries a Content-Length and then closes the connection. A silent server reads requests but
    // never replies, so the client must time out.
    explicit TinyHttpServer(QByteArray body, bool silent = false) : body_(std::move(body)), silent_(silent)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n") || silent_)
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                    s->disconnectFromHost();
                });
            }
        });
        // Listening on port 0 of the loopback picks a free port, which url reads back.
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/cover.jpg").arg(serverPort()); }
private:
    QByteArray body_;
    bool silent_;
};
}

void TestWidgetHelpers::loadImageFromUrl()
{
    QImage img(30, 40, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    TinyHttpServer server(PictureBox::encodeJpeg(img));
    PictureBox picture;
    QString error;
    QVERIFY2(TBast::LoadImageFromUrl(server.url(), &picture, error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(picture.image().size(), QSize(30, 40));
}

void TestWidgetHelpers::loadImageFromUrlFailures()
{
    PictureBox picture;
    QImage old(10, 10, QImage::Format_RGB32);
    old.fill(Qt::blue);
    picture.setImage(old);
    QString error;

    // Refused connection: a port that was free a moment ago.
    quint16 closedPort;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // A failed load fills error and keeps the picture already shown.
    QVERIFY(!TBast::LoadImageFromUrl(QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(closedPort), &picture, error));
    QVERIFY(!error.isEmpty());
    QVERIFY(picture.hasPicture());

    // A server that never answers: the time-out ends the wait.
    TinyHttpServer silent({}, true);
    // The last argument shortens the wait so the silent server ends the call with a time-out
    // message.
    QVERIFY(!TBast::LoadImageFromUrl(silent.url(), &picture, error, 300));
    QVERIFY2(error.contains(QStringLiteral("超时")), qPrintable(error));
    QVERIFY(picture.hasPicture());

    // Not a web address.
    QVERIFY(!TBast::LoadImageFromUrl(QStringLiteral("file:///etc/passwd"), &picture, error));
    QVERIFY(!error.isEmpty());

    // An answer that is not a picture.
    TinyHttpServer junk("<html>not found</html>");
    QVERIFY(!TBast::LoadImageFromUrl(junk.url(), &picture, error));
    // A reply body that does not decode gives the same unrecognised-format text used for files.
    QCOMPARE(error, QStringLiteral("图片格式无法识别！"));
}

void TestWidgetHelpers::browseForFolder()
{
    QTemporaryDir dir;
    ScriptedDesktop desktop;
    // BrowseForFolder asks the current Desktop, so the scripted one answers with nextFolder, and
    // an empty value means the user cancelled.
    Desktop::setCurrent(&desktop);

    QString path = dir.filePath("no-such-folder");
    desktop.nextFolder.clear();   // cancel
    QVERIFY(!TBast::BrowseForFolder(nullptr, QStringLiteral("选择备份文件夹"), path, dir.path()));
    // On cancel, a path that is not an existing folder is cleared.
    QVERIFY(path.isEmpty());   // not a folder: cleared

    path = dir.path();
    QVERIFY(!TBast::BrowseForFolder(nullptr, QStringLiteral("选择备份文件夹"), path));
    QCOMPARE(path, dir.path());   // cancel keeps an existing folder

    desktop.nextFolder = dir.filePath("备份");
    QVERIFY(TBast::BrowseForFolder(nullptr, QStringLiteral("选择备份文件夹"), path));
    QCOMPARE(path, dir.filePath("备份"));
    // The current Desktop is reset because the scripted one is destroyed at the end of this
    // function.
    Desktop::setCurrent(nullptr);
}

void TestWidgetHelpers::noCameraMessage()
{
    if (VideoCapture::hasCamera())
        QSKIP("a camera is attached to this machine");
    ScriptedMessageSink messages;
    ScopedMessageSink scope(&messages);
    QWidget screen;
    auto *frame = new QWidget(&screen);
    frame->setGeometry(10, 10, 100, 125);
    VideoCapture capture;
    QVERIFY(!capture.OpenCaptureWindow(frame));
    QVERIFY(!capture.isOpen());
    // The only child is the frame itself, so opening failed without adding a preview window.
    QCOMPARE(screen.findChildren<QWidget *>().size(), 1);   // no preview window added
    QCOMPARE(messages.texts(), QStringList{"没有检测到可用的摄像头，请连接摄像头后重试！"});
    QCOMPARE(messages.log[0].kind, QStringLiteral("warn"));
    PictureBox picture;
    // Capturing and opening the format dialog also fail when no capture window is open.
    QVERIFY(!capture.CaptureStill(&picture, QDir::tempPath()));
    QVERIFY(!capture.ShowVideoFormatDialog(nullptr));
}

QTEST_MAIN(TestWidgetHelpers)
#include "tst_widgethelpers.moc"
