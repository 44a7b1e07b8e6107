/*
 * Runs the MARC import screen in two phases that share one timer and the timing_ switch that picks
 * which elapsed-time field it updates. extractFile cuts a file into record spans, parses each span
 * into a MarcRecord and lists the columns MarcExtractor gives it as a checked row. importChecked
 * then sends the checked rows in batches to MarcImporter, moves refused rows with their reason
 * into the error list and deletes written rows from the data list. selected_ counts the checked
 * rows: single ticks adjust it through the itemChanged handler, while bulk changes block the
 * list's signals and set it themselves. The character set choice is read from the ini file and
 * written back to it.
 */
#include "TfrmInputDataByMarc.h"

#include "Clock.h"
#include "CurrentClock.h"
#include "Database.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "ModalScreen.h"
#include "TBast.h"
#include "TIniIo.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The character set choice is kept between sessions in the ini file at G().IniPath, under this
// section and key, as AUTO, GBK or UTF-8.
const QString kIniSection = QStringLiteral("IMPORT");
const QString kIniKey = QStringLiteral("MARCCHARSET");

// Adds a caption and a value label to a horizontal band, spaced away from the widget before them.
QLabel *counter(QWidget *parent, QHBoxLayout *row, const QString &caption, const char *name, const QString &initial)
{
    auto *c = new QLabel(caption + QStringLiteral("："), parent);
    QLabel *v = ImportDialog::counterValue(parent, name, initial);
    row->addSpacing(14);
    row->addWidget(c);
    row->addWidget(v);
    return v;
}

} // namespace

TfrmInputDataByMarc::TfrmInputDataByMarc(const Database &db, MarcKind kind, QWidget *parent)
    : ImportDialog(parent), db_(db), kind_(kind)
{
    // Object name and title come from the kind: the book form for MarcKind::Book, the magazine
    // form for any other kind.
    setObjectName(kind == MarcKind::Book ? QStringLiteral("frmInputDataByMarc") : QStringLiteral("frmInputDataByMarcOfMag"));
    setWindowTitle(kind == MarcKind::Book ? QStringLiteral("图书Marc数据导入") : QStringLiteral("期刊Marc数据导入"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    resize(1180, 720);
}

void TfrmInputDataByMarc::open(QWidget *parent, MarcKind kind)
{
    OpenModalWith<TfrmInputDataByMarc>(parent, [](TfrmInputDataByMarc &s) { s.setWindowState(Qt::WindowMaximized); }, kind);
}

QTreeWidget *TfrmInputDataByMarc::makeList(const char *name, bool withReason)
{
    auto *list = new QTreeWidget(this);
    list->setObjectName(QString::fromLatin1(name));
    // Both lists share the extractor's columns, so a refused row's cells line up under the same
    // headers; withReason appends 失败原因 as the last column.
    QStringList headers = MarcExtractor::columns(kind_);
    if (withReason) headers << QStringLiteral("失败原因");
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Alternating colours are used only in the data list, since failure rows get their own red
    // background.
    list->setAlternatingRowColors(!withReason);
    list->header()->setDefaultSectionSize(110);
    list->header()->resizeSection(0, 240);
    if (withReason) list->header()->resizeSection(headers.size() - 1, 260);
    return list;
}

void TfrmInputDataByMarc::buildUi()
{
    auto *root = new QVBoxLayout(this);

    // The extraction band.
    auto *loadBand = new QGroupBox(QStringLiteral("数据提取"), this);
    loadBand->setObjectName(QStringLiteral("LoadBand"));
    auto *loadRow = new QHBoxLayout(loadBand);
    OpenButton = new QPushButton(QStringLiteral("打开Marc数据包(&O)"), loadBand);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    loadRow->addWidget(OpenButton);
    loadRow->addSpacing(10);
    loadRow->addWidget(new QLabel(QStringLiteral("字符集："), loadBand));
    CharsetBox = new QComboBox(loadBand);
    CharsetBox->setObjectName(QStringLiteral("CharsetBox"));
    CharsetBox->addItem(QStringLiteral("自动（GBK，记录头标明UTF-8时按UTF-8）"), int(MarcCharset::Auto));
    CharsetBox->addItem(QStringLiteral("GBK"), int(MarcCharset::Gbk));
    CharsetBox->addItem(QStringLiteral("UTF-8"), int(MarcCharset::Utf8));
    // The stored choice is applied before the currentIndexChanged connection is made, so setting
    // it here does not write it straight back to the ini file.
    CharsetBox->setCurrentIndex(CharsetBox->findData(int(rememberedCharset())));
    loadRow->addWidget(CharsetBox);
    LoadCostTimeShow = counter(loadBand, loadRow, QStringLiteral("提取耗时"), "LoadCostTimeShow", QStringLiteral("00时00分00秒"));
    LoadNumShow = counter(loadBand, loadRow, QStringLiteral("当前提取"), "LoadNumShow", QStringLiteral("0条"));
    MarcDataCountShow = counter(loadBand, loadRow, QStringLiteral("数据总量"), "MarcDataCountShow", QStringLiteral("0条"));
    LoadPercentShow = counter(loadBand, loadRow, QStringLiteral("提取进度"), "LoadPercentShow", QStringLiteral("0%"));
    loadRow->addStretch();
    root->addWidget(loadBand);

    // The import band.
    auto *inputBand = new QGroupBox(QStringLiteral("数据导入"), this);
    inputBand->setObjectName(QStringLiteral("InputBand"));
    auto *inputRow = new QHBoxLayout(inputBand);
    InputButton = new QPushButton(QStringLiteral("导入选中的数据(&I)"), inputBand);
    InputButton->setObjectName(QStringLiteral("InputButton"));
    inputRow->addWidget(InputButton);
    InPutCostTimeShow = counter(inputBand, inputRow, QStringLiteral("导入耗时"), "InPutCostTimeShow", QStringLiteral("00时00分00秒"));
    InPutNumShow = counter(inputBand, inputRow, QStringLiteral("导入成功"), "InPutNumShow", QStringLiteral("0条"));
    ErrorCountShow = counter(inputBand, inputRow, QStringLiteral("导入失败"), "ErrorCountShow", QStringLiteral("0条"));
    InputPercentShow = counter(inputBand, inputRow, QStringLiteral("导入进度"), "InputPercentShow", QStringLiteral("0%"));
    inputRow->addStretch();
    root->addWidget(inputBand);

    DataList = makeList("DataList", false);
    root->addWidget(DataList, 3);

    ErrorGroup = new QGroupBox(QStringLiteral("导入失败的数据"), this);
    ErrorGroup->setObjectName(QStringLiteral("ErrorGroup"));
    auto *errorBox = new QVBoxLayout(ErrorGroup);
    ErrorList = makeList("ErrorList", true);
    ErrorList->setSelectionMode(QAbstractItemView::NoSelection);
    errorBox->addWidget(ErrorList);
    // Stays hidden until an import refuses a row.
    ErrorGroup->hide();
    root->addWidget(ErrorGroup, 2);

    // The selection band.
    auto *selectBand = new QWidget(this);
    selectBand->setObjectName(QStringLiteral("SelectBand"));
    auto *selectRow = new QHBoxLayout(selectBand);
    selectRow->setContentsMargins(0, 0, 0, 0);
    ASButton = new QPushButton(QStringLiteral("全部选中(&A)"), selectBand);
    ASButton->setObjectName(QStringLiteral("ASButton"));
    BSButton = new QPushButton(QStringLiteral("反向选中(&B)"), selectBand);
    BSButton->setObjectName(QStringLiteral("BSButton"));
    ACButton = new QPushButton(QStringLiteral("全部取消(&C)"), selectBand);
    ACButton->setObjectName(QStringLiteral("ACButton"));
    for (QPushButton *b : {ASButton, BSButton, ACButton}) selectRow->addWidget(b);
    SelectedCountShow = counter(selectBand, selectRow, QStringLiteral("当前选中"), "SelectedCountShow", QStringLiteral("0条"));
    SuccessPercentShow = counter(selectBand, selectRow, QStringLiteral("选中比率"), "SuccessPercentShow", QStringLiteral("0.00%"));
    selectRow->addStretch();
    QuitButton = new QPushButton(QStringLiteral("退出操作(&Q)"), selectBand);
    QuitButton->setObjectName(QStringLiteral("QuitButton"));
    selectRow->addWidget(QuitButton);
    root->addWidget(selectBand);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    connect(OpenButton, &QPushButton::clicked, this, &TfrmInputDataByMarc::OpenButtonClick);
    connect(InputButton, &QPushButton::clicked, this, &TfrmInputDataByMarc::InputButtonClick);
    connect(ASButton, &QPushButton::clicked, this, &TfrmInputDataByMarc::ASButtonClick);
    connect(BSButton, &QPushButton::clicked, this, &TfrmInputDataByMarc::BSButtonClick);
    connect(ACButton, &QPushButton::clicked, this, &TfrmInputDataByMarc::ACButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &TfrmInputDataByMarc::QuitButtonClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmInputDataByMarc::Timer1Timer);
    // A check box ticked by mouse or keyboard moves the selected count by one.
    connect(DataList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Only column 0 carries the check box. The count is floored at 0, so an uncheck cannot
        // drive it negative; extraction, import and the select buttons change check states with
        // signals blocked and set selected_ themselves.
        if (column != 0) return;
        selected_ = item->checkState(0) == Qt::Checked ? selected_ + 1 : qMax(0, selected_ - 1);
        showSelection();
    });
    connect(CharsetBox, &QComboBox::currentIndexChanged, this, [this] {
        // Without an ini path the choice holds for this screen only.
        if (G().IniPath.isEmpty()) return;
        TIniIo ini;
        ini.setIniFilePath(G().IniPath);
        // The name is picked by the MarcCharset value of the chosen item; rememberedCharset reads
        // back GBK and UTF-8 and takes any other text as automatic.
        static const char *const names[] = {"AUTO", "GBK", "UTF-8"};
        try {
            ini.WriteStringKey(kIniSection, kIniKey, QString::fromLatin1(names[int(charset())]));
        } catch (const IniError &) {
            // Without a set.ini the choice holds for this screen only.
        }
    });
}

MarcCharset TfrmInputDataByMarc::charset() const
{
    // The MarcCharset value stored as the item's data when the box was filled.
    return MarcCharset(CharsetBox->currentData().toInt());
}

MarcCharset TfrmInputDataByMarc::rememberedCharset()
{
    if (G().IniPath.isEmpty()) return MarcCharset::Auto;
    TIniIo ini;
    ini.setIniFilePath(G().IniPath);
    try {
        // Compared trimmed and upper-cased, so " utf-8" matches; a missing, unknown or unreadable
        // value falls through to Auto.
        const QString v = ini.ReadStringKey(kIniSection, kIniKey).trimmed().toUpper();
        if (v == QLatin1String("GBK")) return MarcCharset::Gbk;
        if (v == QLatin1String("UTF-8")) return MarcCharset::Utf8;
    } catch (const IniError &) {
    }
    return MarcCharset::Auto;
}

void TfrmInputDataByMarc::Timer1Timer()
{
    // The same timer serves both phases; timing_ chooses whether the extraction or the import time
    // field is updated.
    const QString text = elapsedText(startedAt_.secsTo(QDateTime::currentDateTime()));
    (timing_ == Timing::Extraction ? LoadCostTimeShow : InPutCostTimeShow)->setText(text);
}

void TfrmInputDataByMarc::showSelection()
{
    const int rows = DataList->topLevelItemCount();
    SelectedCountShow->setText(countText(selected_));
    // The share of listed rows that are checked, to two decimals: 3 of 8 gives 37.50%. An empty
    // list gives 0.00% instead of dividing by zero.
    SuccessPercentShow->setText(rows == 0 ? QStringLiteral("0.00%")
                                          : QString::number(100.0 * selected_ / rows, 'f', 2) + QLatin1Char('%'));
}

void TfrmInputDataByMarc::setBusy(bool busy)
{
    setRunning(busy);
    // QuitButton is not in this list and stays enabled during both phases.
    for (QWidget *w : std::initializer_list<QWidget *>{OpenButton, InputButton, ASButton, BSButton, ACButton, CharsetBox})
        w->setEnabled(!busy);
}

void TfrmInputDataByMarc::OpenButtonClick()
{
    const QString path = Desktop::current().openFileName(this, QStringLiteral("打开Marc数据"), QString(),
                                                         QStringLiteral("Marc数据 (*.ISO *.iso *.mrc *.MRC);;所有文件 (*)"));
    if (path.isEmpty()) return;
    extractFile(path);
}

void TfrmInputDataByMarc::extractFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        screenSink().notify(QStringLiteral("无法打开文件[%1]：%2").arg(QFileInfo(path).fileName(), file.errorString()), MsgKind::Error);
        return;
    }
    // A large file is mapped rather than read into memory.
    QByteArray owned;
    QByteArrayView data;
    // An empty file is neither mapped nor read, so data stays empty and the scan finds no records.
    // When mapping fails, the file is read whole into owned, which keeps those bytes alive while
    // data points at them.
    if (file.size() > 0) {
        if (uchar *mapped = file.map(0, file.size())) data = QByteArrayView(reinterpret_cast<const char *>(mapped), file.size());
        else {
            owned = file.readAll();
            data = owned;
        }
    }
    QString cutError;
    // scan only cuts the data into record spans; cutError describes a record it could not cut, and
    // the spans found before it are still extracted.
    const QList<MarcSpan> spans = MarcReader::scan(data, &cutError);
    // This returns before anything is cleared, so the previous list stays when the file holds no
    // records.
    if (spans.isEmpty() && cutError.isEmpty()) {
        screenSink().notify(QStringLiteral("当前打开的Marc数据包内数据量为零,没有可提取的对象！"), MsgKind::Warn);
        return;
    }

    ErrorGroup->hide();
    ErrorList->clear();
    DataList->clear();
    selected_ = 0;
    LoadCostTimeShow->setText(QStringLiteral("00时00分00秒"));
    for (QLabel *l : {MarcDataCountShow, LoadNumShow, SelectedCountShow}) l->setText(QStringLiteral("0条"));
    LoadPercentShow->setText(QStringLiteral("0%"));
    InputPercentShow->setText(QStringLiteral("0%"));
    SuccessPercentShow->setText(QStringLiteral("0.00%"));
    // From here Timer1 writes to the extraction time field.
    timing_ = Timing::Extraction;
    startedAt_ = QDateTime::currentDateTime();
    Timer1->start();
    const int total = int(spans.size());
    MarcDataCountShow->setText(countText(total));
    setBusy(true);

    MarcExtractor extractor(kind_, charset());
    bool abandoned = false;
    QString stopReason;
    QElapsedTimer sinceStep;
    sinceStep.start();
    QList<QTreeWidgetItem *> pending;
    auto flush = [&] {
        // Signals are blocked so the new checked items do not each pass through the itemChanged
        // counter; selected_ is set from the row count once extraction ends.
        DataList->blockSignals(true);
        DataList->addTopLevelItems(pending);
        DataList->blockSignals(false);
        pending.clear();
        const int rows = DataList->topLevelItemCount();
        LoadNumShow->setText(countText(rows));
        // total is the span count: after 300 of 1200 rows it shows 25%.
        LoadPercentShow->setText(QString::number(qRound(100.0 * rows / total)) + QLatin1Char('%'));
    };
    for (int i = 0; i < total; ++i) {
        // After each 50 ms of parsing, the pending rows are shown together and the operator may
        // stop; adding rows in groups avoids updating the list once per record.
        if (sinceStep.elapsed() >= 50) {
            flush();
            if (stepAndAskToStop(QStringLiteral("数据提取尚未完成,确定要放弃么？"))) {
                abandoned = true;
                break;
            }
            sinceStep.restart();
        }
        QString why;
        // The span's offset and length select this record's bytes inside the mapped or read data.
        const std::optional<MarcRecord> record = MarcRecord::parse(data.sliced(spans.at(i).offset, spans.at(i).length), &why);
        if (!record) {
            // The record number and byte offset are given 1-based, so the first record at offset 0
            // is reported as 第1条 from 第1字节. Parsing stops at the first unreadable record, and the
            // rows before it stay listed.
            stopReason = QStringLiteral("第%1条记录（文件第%2字节起）无法读取：%3").arg(i + 1).arg(spans.at(i).offset + 1).arg(why);
            break;
        }
        auto *item = new QTreeWidgetItem(extractor.extract(*record));
        // Rows can be checked and selected but not edited; each one starts checked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        pending.append(item);
    }
    flush();
    // A cut error is reported only when every span was parsed and the operator did not give up. It
    // names the record after the last span: 121 when 120 spans were found.
    if (stopReason.isEmpty() && !abandoned && !cutError.isEmpty())
        stopReason = QStringLiteral("第%1条记录无法读取：%2").arg(total + 1).arg(cutError);

    Timer1->stop();
    Timer1Timer();
    // Closed only after the last record is parsed, since data may point into the file's mapping.
    file.close();
    setBusy(false);
    // Every extracted row starts checked, so the checked count equals the row count.
    selected_ = DataList->topLevelItemCount();
    showSelection();
    if (abandoned) {
        // Giving up during extraction closes the whole screen.
        QDialog::reject();
        return;
    }
    if (!stopReason.isEmpty())
        screenSink().notify(stopReason + QStringLiteral("。\n提取已停止，此前提取的%1条数据保留在列表中。").arg(DataList->topLevelItemCount()),
                            MsgKind::Warn);
    else
        screenSink().notify(QStringLiteral("数据提取完毕！"), MsgKind::Infor);
}


void TfrmInputDataByMarc::InputButtonClick()
{
    importChecked();
}

void TfrmInputDataByMarc::importChecked()
{
    if (DataList->topLevelItemCount() == 0) {
        screenSink().notify(QStringLiteral("当前数据列表为空,没有可导入的对象！请先打开要导入的Marc数据包"), MsgKind::Warn);
        return;
    }
    QList<QTreeWidgetItem *> chosen;
    for (int i = 0; i < DataList->topLevelItemCount(); ++i)
        if (DataList->topLevelItem(i)->checkState(0) == Qt::Checked) chosen.append(DataList->topLevelItem(i));
    if (chosen.isEmpty()) {
        screenSink().notify(QStringLiteral("当前没有选中要导入的数据！请先选中要导入的数据"), MsgKind::Warn);
        return;
    }

    ErrorGroup->hide();
    ErrorList->clear();
    InPutCostTimeShow->setText(QStringLiteral("00时00分00秒"));
    InPutNumShow->setText(QStringLiteral("0条"));
    ErrorCountShow->setText(QStringLiteral("0条"));
    InputPercentShow->setText(QStringLiteral("0%"));
    timing_ = Timing::Import;
    startedAt_ = QDateTime::currentDateTime();
    Timer1->start();
    setBusy(true);

    // The width setting is B_Length for book records and M_Length for any other kind.
    const int width = kind_ == MarcKind::Book ? G().SysParam.B_Length : G().SysParam.M_Length;
    const MarcImporter importer(db_, screenClock(), screenSink(), kind_, width);
    const int columns = DataList->columnCount();
    const int total = int(chosen.size());
    // The batch size comes from MarcImporter for this database.
    const int batch = MarcImporter::batchSize(db_);
    int imported = 0, failed = 0;
    bool abandoned = false, stopped = false;
    const QColor red(255, 0, 0);
    for (int at = 0; at < total && !stopped; at += batch) {
        const QList<QTreeWidgetItem *> items = chosen.mid(at, batch);
        QList<QStringList> rows;
        for (QTreeWidgetItem *item : items) {
            QStringList values;
            // Each row is sent as the texts of all its columns, in the order of the list's
            // headers.
            for (int c = 0; c < columns; ++c) values << item->text(c);
            rows << values;
        }
        const MarcImporter::BatchResult result = importer.importBatch(rows);
        QList<bool> failedRow(items.size(), false);
        for (const MarcImporter::Failure &f : result.failures) {
            failedRow[f.row] = true;
            // f.row indexes this batch. The row's cells plus the reason fill the error list, so
            // the reason is the last column and the colouring loop runs through columns + 1 cells.
            auto *bad = new QTreeWidgetItem(QStringList(rows.at(f.row)) << f.reason);
            for (int c = 0; c <= columns; ++c) {
                bad->setBackground(c, red);
                bad->setForeground(c, Qt::white);
                bad->setToolTip(c, f.reason);
            }
            ErrorList->addTopLevelItem(bad);
        }
        // Rows now in the catalogue leave the list, so that a second import cannot write them again.
        DataList->blockSignals(true);
        // Deleting an item removes it from DataList; refused rows stay, still checked, so they can
        // be imported again. chosen still holds the deleted pointers, but later batches only read
        // entries past at, which are still in the list.
        for (int i = 0; i < items.size(); ++i)
            if (!failedRow.at(i)) delete items.at(i);
        DataList->blockSignals(false);
        imported += result.imported;
        failed += int(result.failures.size());
        stopped = result.stopped;
        InPutNumShow->setText(countText(imported));
        ErrorCountShow->setText(countText(failed));
        InputPercentShow->setText(QString::number(qRound(100.0 * (at + items.size()) / total)) + QLatin1Char('%'));
        // The failure group appears with the first refused row and stays shown for the rest of the
        // run.
        if (failed > 0) ErrorGroup->show();
        // The operator is asked only when more checked rows remain to be sent.
        if (!stopped && at + batch < total &&
            stepAndAskToStop(QStringLiteral("数据导入尚未完成,确定要放弃么？"))) {
            abandoned = true;
            break;
        }
    }
    Timer1->stop();
    Timer1Timer();
    setBusy(false);
    // Recounted from the list, because written rows were deleted with signals blocked; what stays
    // checked is refused rows and rows never sent.
    selected_ = 0;
    for (int i = 0; i < DataList->topLevelItemCount(); ++i)
        if (DataList->topLevelItem(i)->checkState(0) == Qt::Checked) ++selected_;
    showSelection();
    // reportEnd is skipped when the importer stopped the run. When the operator gave up, the
    // report comes first and then the screen closes.
    if (!stopped) importer.reportEnd(imported, failed, abandoned);
    if (abandoned) QDialog::reject();
}

void TfrmInputDataByMarc::ASButtonClick()
{
    DataList->blockSignals(true);
    // Signals are blocked so the per-item itemChanged counting does not run during the bulk
    // change. The select-all, invert and clear-all buttons pass 1, -1 and 0 together with
    // selected_, which showSelection then displays.
    TBast::CheckListItems(DataList, 1, selected_);
    DataList->blockSignals(false);
    showSelection();
}

void TfrmInputDataByMarc::BSButtonClick()
{
    DataList->blockSignals(true);
    TBast::CheckListItems(DataList, -1, selected_);
    DataList->blockSignals(false);
    showSelection();
}

void TfrmInputDataByMarc::ACButtonClick()
{
    DataList->blockSignals(true);
    TBast::CheckListItems(DataList, 0, selected_);
    DataList->blockSignals(false);
    showSelection();
}

void TfrmInputDataByMarc::QuitButtonClick()
{
    reject();
}

