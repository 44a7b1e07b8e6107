/*
 * Runs the worksheet import screen: it builds the two side-by-side column lists, the row settings,
 * the counters and the result lists, then drives reading and importing. openWorkbook reads the
 * first worksheet into sheet_ through WorkbookReader, checks the title row and lists its titles in
 * ListBox2. importRows must come after it, since it refuses to run until sheetOpen_ is set; it
 * cuts the data rows into batches for ExcelImporter, sorts each batch's rows into the success and
 * failure lists and updates the counters between batches. titleRow_ and dataRow_ follow the two
 * setting edits and are read by both steps, and Timer1 refreshes the elapsed time once a second
 * while an import runs.
 */
#include "TfrmInputDataByExcel.h"

#include "CurrentClock.h"
#include "Database.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "ModalScreen.h"
#include "WorkbookReader.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Adds a captioned value label to the status form; the caption gets a full-width colon, so a row
// reads 导入耗时：00时00分00秒.
QLabel *counter(QWidget *parent, QFormLayout *form, const QString &caption, const char *name, const QString &initial)
{
    QLabel *v = ImportDialog::counterValue(parent, name, initial);
    form->addRow(caption + QStringLiteral("："), v);
    return v;
}

// A setting that must be a row number: its value, or fallback when unreadable.
int rowSetting(const QLineEdit *edit, int fallback)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    // Anything that is not a whole number of at least 1 falls back: "0", "-2", "abc" and an empty
    // edit all give fallback, while " 3 " gives 3 because the text is trimmed first.
    return ok && v >= 1 ? v : fallback;
}

} // namespace

// offered_ is filled here, before buildUi, because buildUi lists its names in ListBox1 and
// addtitle uses them as result headers.
TfrmInputDataByExcel::TfrmInputDataByExcel(const Database &db, ExcelTarget target, QWidget *parent)
    : ImportDialog(parent), db_(db), target_(target), offered_(ExcelImporter::offeredColumns(target))
{
    setObjectName(QStringLiteral("frmInputDataByExcel"));
    setWindowTitle(ExcelImporter::table(target) + QStringLiteral("Excel数据导入"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    resize(1100, 720);
}

void TfrmInputDataByExcel::open(QWidget *parent, ExcelTarget target)
{
    OpenModal<TfrmInputDataByExcel>(parent, target);
}

void TfrmInputDataByExcel::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    root->addLayout(top, 1);

    // Builds a captioned group around a single-selection list and stores the list through the
    // reference, so ListBox1 and ListBox2 exist before the connections below use them.
    auto listGroup = [this](const QString &caption, const char *name, QListWidget *&list) {
        auto *group = new QGroupBox(caption, this);
        auto *box = new QVBoxLayout(group);
        list = new QListWidget(group);
        list->setObjectName(QString::fromLatin1(name));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        box->addWidget(list);
        return group;
    };
    top->addWidget(listGroup(QStringLiteral("数据库字段名"), "ListBox1", ListBox1), 1);
    top->addWidget(listGroup(QStringLiteral("Excel字段名"), "ListBox2", ListBox2), 1);
    // The two lists scroll together, so that the columns meant for each other stay side by side.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row the other list doesn't have (more offered columns than worksheet titles, or the
        // reverse) is not mirrored. The currentRow check leaves the other list alone when it
        // already shows that row, so the two handlers don't keep setting each other.
        if (row >= 0 && row < ListBox2->count() && ListBox2->currentRow() != row) ListBox2->setCurrentRow(row);
    });
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < ListBox1->count() && ListBox1->currentRow() != row) ListBox1->setCurrentRow(row);
    });

    // The settings, the commands and the counters.
    auto *side = new QVBoxLayout;
    top->addLayout(side);
    auto *settings = new QGroupBox(QStringLiteral("导入设置"), this);
    auto *settingsForm = new QFormLayout(settings);
    // The defaults 1 and 2 match the initial titleRow_ and dataRow_; the edits reach those members
    // only through textChanged, so the two pairs must be changed together.
    TitleFlag = new QLineEdit(QStringLiteral("1"), settings);
    TitleFlag->setObjectName(QStringLiteral("TitleFlag"));
    DataFlag = new QLineEdit(QStringLiteral("2"), settings);
    DataFlag->setObjectName(QStringLiteral("DataFlag"));
    for (QLineEdit *e : {TitleFlag, DataFlag}) e->setMaximumWidth(80);
    settingsForm->addRow(QStringLiteral("Excel标题行位置："), TitleFlag);
    settingsForm->addRow(QStringLiteral("Excel数据行位置："), DataFlag);
    side->addWidget(settings);

    auto *state = new QGroupBox(QStringLiteral("导入状态"), this);
    auto *stateForm = new QFormLayout(state);
    InPutCostTimeShow = counter(state, stateForm, QStringLiteral("导入耗时"), "InPutCostTimeShow", QStringLiteral("00时00分00秒"));
    MarcDataCountShow = counter(state, stateForm, QStringLiteral("数据总量"), "MarcDataCountShow", QStringLiteral("0条"));
    InputPercentShow = counter(state, stateForm, QStringLiteral("导入进度"), "InputPercentShow", QStringLiteral("0%"));
    Label5 = new QLabel(state);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    Label5->setStyleSheet(QStringLiteral("QLabel { color: #007f00; }"));
    stateForm->addRow(Label5);
    side->addWidget(state);

    OpenButton = new QPushButton(QStringLiteral("打开Excel文件(&O)"), this);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    InputButton = new QPushButton(QStringLiteral("开始导入数据(&I)"), this);
    InputButton->setObjectName(QStringLiteral("InputButton"));
    QuitButton = new QPushButton(QStringLiteral("取消返回(&Q)"), this);
    QuitButton->setObjectName(QStringLiteral("QuitButton"));
    for (QPushButton *b : {OpenButton, InputButton, QuitButton}) {
        b->setMinimumHeight(30);
        // Without auto-default, pressing Enter in a row setting does not trigger one of these
        // buttons.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch();

    // The two result lists.
    auto *results = new QSplitter(Qt::Horizontal, this);
    SuccessGroup = new QGroupBox(QStringLiteral("导入成功"), results);
    SuccessGroup->setObjectName(QStringLiteral("SuccessGroup"));
    FailureGroup = new QGroupBox(QStringLiteral("导入失败"), results);
    FailureGroup->setObjectName(QStringLiteral("FailureGroup"));
    auto makeList = [this](QGroupBox *group, const char *name) {
        auto *box = new QVBoxLayout(group);
        auto *list = new QTreeWidget(group);
        list->setObjectName(QString::fromLatin1(name));
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->header()->setDefaultSectionSize(80);
        box->addWidget(list);
        return list;
    };
    ListView1 = makeList(SuccessGroup, "ListView1");
    ListView2 = makeList(FailureGroup, "ListView2");
    results->addWidget(SuccessGroup);
    results->addWidget(FailureGroup);
    root->addWidget(results, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick a second refreshes 导入耗时 while an import runs.
    Timer1->setInterval(1000);

    connect(OpenButton, &QPushButton::clicked, this, &TfrmInputDataByExcel::OpenButtonClick);
    connect(InputButton, &QPushButton::clicked, this, &TfrmInputDataByExcel::InputButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &TfrmInputDataByExcel::QuitButtonClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmInputDataByExcel::Timer1Timer);
    // Each edit keeps its member current as it is typed, and unreadable text reverts the member to
    // its default: clearing TitleFlag sets titleRow_ back to 1.
    connect(TitleFlag, &QLineEdit::textChanged, this, [this] { titleRow_ = rowSetting(TitleFlag, 1); });
    connect(DataFlag, &QLineEdit::textChanged, this, [this] { dataRow_ = rowSetting(DataFlag, 2); });

    // ListBox1 lists the offered columns in order; the n-th entry is meant for the n-th worksheet
    // title beside it in ListBox2.
    for (const ColumnDef &c : std::as_const(offered_)) ListBox1->addItem(c.name);
    addtitle();
}

void TfrmInputDataByExcel::addtitle()
{
    QStringList headers;
    for (const ColumnDef &c : std::as_const(offered_)) headers << c.name;
    ListView1->setHeaderLabels(headers);
    // The reason leads the failure list, so that it is read without scrolling.
    ListView2->setHeaderLabels(QStringList{QStringLiteral("失败原因")} + headers);
    // Widens the reason column, which holds a whole message where the other columns hold single
    // values.
    ListView2->header()->resizeSection(0, 240);
}

QStringList TfrmInputDataByExcel::get_fields() const
{
    QStringList fields;
    // Stops at the shorter list: with 5 worksheet titles and 8 offered columns it returns the
    // first 5 names, and with 10 titles it returns all 8. It is empty before a workbook is opened,
    // since ListBox2 is then empty.
    for (int i = 0; i < ListBox2->count() && i < offered_.size(); ++i) fields << offered_.at(i).name;
    return fields;
}

void TfrmInputDataByExcel::adddata(QTreeWidget *list, const QStringList &cells, const QString &reason)
{
    QStringList texts = cells;
    // In the failure list the reason is prepended, so the cells line up under the headers that
    // addtitle shifted by one; rows in the success list carry the cells alone.
    if (!reason.isEmpty()) texts.prepend(reason);
    auto *item = new QTreeWidgetItem(texts);
    // A failed row is drawn in dark red and shows its reason as the tooltip of every cell it
    // holds.
    if (!reason.isEmpty())
        for (int c = 0; c < texts.size(); ++c) {
            item->setForeground(c, QColor(0xb0, 0, 0));
            item->setToolTip(c, reason);
        }
    list->addTopLevelItem(item);
}

void TfrmInputDataByExcel::Timer1Timer()
{
    // Shows the whole seconds since startedAt_ as elapsed time; importRows also calls it once
    // after stopping the timer, so the final time is shown.
    InPutCostTimeShow->setText(elapsedText(startedAt_.secsTo(QDateTime::currentDateTime())));
}

void TfrmInputDataByExcel::OpenButtonClick()
{
    const QString path = Desktop::current().openFileName(this, QStringLiteral("打开Excel文件"), QString(),
                                                         WorkbookReader::fileFilter());
    // With no path chosen nothing changes, and the sheet already open stays.
    if (path.isEmpty()) return;
    openWorkbook(path);
}

bool TfrmInputDataByExcel::openWorkbook(const QString &path)
{
    // Everything from the previous workbook is cleared first, so a failed read leaves no stale
    // titles, count or sheet, and importRows refuses to run until sheetOpen_ is set again.
    ListView2->clear();
    ListBox2->clear();
    sheetOpen_ = false;
    sheet_ = SheetData();
    dataCount_ = 0;
    InPutCostTimeShow->setText(QStringLiteral("00时00分00秒"));
    InputPercentShow->setText(QStringLiteral("0%"));
    MarcDataCountShow->setText(countText(0));
    Label5->clear();
    QString error;
    if (!WorkbookReader::read(path, sheet_, error)) {
        screenSink().notify(error, MsgKind::Error);
        return false;
    }
    // The title row must lie inside the sheet and name at least one column.
    bool titles = titleRow_ <= sheet_.rowCount();
    if (titles) {
        titles = false;
        // Any non-blank title is enough; cell() gives empty text outside the used range, so a
        // title row below the last row never passes.
        for (int c = 1; c <= sheet_.columns; ++c) titles = titles || !sheet_.cell(titleRow_, c).trimmed().isEmpty();
    }
    if (!titles) {
        // The refused sheet is dropped, so no rows of it remain for an import.
        sheet_ = SheetData();
        screenSink().notify(QStringLiteral("Excel数据读取失败,请检查表头行数是否正确！"), MsgKind::Error);
        return false;
    }
    // Every column up to sheet_.columns gets a title entry, blank ones included, so position n in
    // ListBox2 stays column n of the sheet.
    for (int c = 1; c <= sheet_.columns; ++c) ListBox2->addItem(sheet_.cell(titleRow_, c));
    // Counts the rows below the title row, not from the DataFlag setting: 101 rows with titles in
    // row 1 give 100.
    dataCount_ = qMax(0, sheet_.rowCount() - titleRow_);
    MarcDataCountShow->setText(countText(dataCount_));
    sheetOpen_ = true;
    // The result titles lose the counts shown by an earlier import.
    SuccessGroup->setTitle(QStringLiteral("导入成功"));
    FailureGroup->setTitle(QStringLiteral("导入失败"));
    screenSink().notify(QStringLiteral("Excel标题字段读取成功,请检查数据库字段名和Excel字段名是否一一对应，"
                                       "确认无误后可以进行导入操作！"),
                        MsgKind::Infor);
    Label5->setText(QStringLiteral("Excel文件成功打开！"));
    return true;
}

void TfrmInputDataByExcel::setBusy(bool busy)
{
    setRunning(busy);
    // QuitButton is not in this list and stays enabled, so 取消返回 can still be pressed during an
    // import.
    for (QWidget *w : std::initializer_list<QWidget *>{OpenButton, InputButton, TitleFlag, DataFlag}) w->setEnabled(!busy);
}

void TfrmInputDataByExcel::InputButtonClick()
{
    importRows();
}

void TfrmInputDataByExcel::importRows()
{
    const QStringList fields = get_fields();
    // fields is empty when no titles were read, so this also catches a workbook that was never
    // opened.
    if (!sheetOpen_ || fields.isEmpty()) {
        screenSink().notify(QStringLiteral("Excel数据字段值为空，请确认Excel标题行位置是否正确，如果没有标题，\n"
                                           "请按照数据库字段名给所选Excel文件添加对应的标题！如果没有打开Excel\n"
                                           "文件，请先打开要导入的Excel文件！"),
                            MsgKind::Warn);
        return;
    }
    // The title row is never imported as data, even with a data row set above it.
    const QList<QStringList> rows = ExcelImporter::dataRows(sheet_, qMax(dataRow_, titleRow_ + 1), int(fields.size()));

    ListView1->clear();
    ListView2->clear();
    InPutCostTimeShow->setText(QStringLiteral("00时00分00秒"));
    InputPercentShow->setText(QStringLiteral("0%"));
    startedAt_ = QDateTime::currentDateTime();
    Timer1->start();
    setBusy(true);

    // The width setting follows the target: B_Length for books, M_Length for magazines and
    // R_Length for any other target.
    int width = G().SysParam.R_Length;
    if (target_ == ExcelTarget::Book) width = G().SysParam.B_Length;
    else if (target_ == ExcelTarget::Magazine) width = G().SysParam.M_Length;
    const ExcelImporter importer(db_, screenClock(), screenSink(), target_, width);
    // The rows start at the later of the data row and the row after the titles: titles in row 3
    // with DataFlag 2 start at row 4.
    const int total = int(rows.size());
    int imported = 0, failed = 0;
    bool abandoned = false, stopped = false;
    // Rows go out in BatchSize slices, and the last slice may be shorter; a batch result with
    // stopped set ends the loop after that batch.
    for (int at = 0; at < total && !stopped; at += ExcelImporter::BatchSize) {
        const QList<QStringList> batch = rows.mid(at, ExcelImporter::BatchSize);
        const ExcelImporter::BatchResult result = importer.importBatch(batch);
        QList<QString> reasons(batch.size());
        // f.row indexes the batch, not the sheet; a row whose reason stays empty is listed as
        // written.
        for (const ExcelImporter::Failure &f : result.failures) reasons[f.row] = f.reason;
        for (int i = 0; i < batch.size(); ++i) {
            if (reasons.at(i).isEmpty()) adddata(ListView1, batch.at(i), QString());
            else adddata(ListView2, batch.at(i), reasons.at(i));
        }
        imported += result.imported;
        failed += int(result.failures.size());
        stopped = result.stopped;
        SuccessGroup->setTitle(QStringLiteral("导入成功（%1）").arg(countText(imported)));
        FailureGroup->setTitle(QStringLiteral("导入失败（%1）").arg(countText(failed)));
        // Progress counts the rows handed to the importer, not the rows written: after 200 of 250
        // rows it shows 80%.
        InputPercentShow->setText(QString::number(qRound(100.0 * (at + batch.size()) / total)) + QLatin1Char('%'));
        Label5->setText(QStringLiteral("正在导入：已处理%1条，共%2条").arg(at + batch.size()).arg(total));
        // The operator is asked only when more rows remain. On giving up, the batches already sent
        // stay listed and the loop ends.
        if (!stopped && at + ExcelImporter::BatchSize < total && stepAndAskToStop(QStringLiteral("数据导入尚未完成,确定要放弃么？"))) {
            abandoned = true;
            break;
        }
    }
    // With no data rows the loop never runs, so progress is set to 100% directly.
    if (total == 0) InputPercentShow->setText(QStringLiteral("100%"));
    Timer1->stop();
    Timer1Timer();
    setBusy(false);
    Label5->setText(abandoned ? QStringLiteral("数据导入已中止。") : QStringLiteral("数据导入完毕。"));
    // reportEnd is skipped when the importer stopped the run itself; otherwise it gets both totals
    // and whether the operator gave up.
    if (!stopped) importer.reportEnd(imported, failed, abandoned);
}

void TfrmInputDataByExcel::QuitButtonClick()
{
    reject();
}

