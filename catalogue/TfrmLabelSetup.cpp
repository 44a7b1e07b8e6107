/*
 * Edits the workstation's label-sheet geometry in eight millimetre spin boxes, one per
 * LabelGeometry field. A line under them shows either the columns, rows and labels per sheet or
 * the problem LabelGeometry reports. labelGeometry() reads the boxes into a LabelGeometry and
 * setLabelGeometry() writes one back, and every value change reruns showSheetInfo. The test page
 * and 保存 both refuse a geometry with a problem, with a warning through the current MessageSink.
 * Saving also needs an ini and reports an IniError as an error. The dialog is accepted only after
 * a write that threw nothing.
 */
#include "TfrmLabelSetup.h"

#include "LabelPrinter.h"
#include "MessageSink.h"
#include "TIniIo.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off on every button, Enter in a spin box presses none of them.
    b->setAutoDefault(false);
    b->setMinimumSize(100, 32);
    return b;
}

} // namespace

TfrmLabelSetup::TfrmLabelSetup(TIniIo *ini, QWidget *parent) : QDialog(parent), ini_(ini)
{
    setObjectName(QStringLiteral("frmLabelSetup"));
    setWindowTitle(QStringLiteral("标签纸设置"));

    // Ranges in millimetres: width 10 to 200, height 5 to 280, gaps and margins 0 to 50. Offsets
    // run from -20 to 20 so a printer shifted either way can be corrected.
    WidthEdit = spin("WidthEdit", 10, 200);
    HeightEdit = spin("HeightEdit", 5, 280);
    GapXEdit = spin("GapXEdit", 0, 50);
    GapYEdit = spin("GapYEdit", 0, 50);
    MarginLeftEdit = spin("MarginLeftEdit", 0, 50);
    MarginTopEdit = spin("MarginTopEdit", 0, 50);
    OffsetXEdit = spin("OffsetXEdit", -20, 20);
    OffsetYEdit = spin("OffsetYEdit", -20, 20);

    auto *labelBox = new QGroupBox(QStringLiteral("标签"), this);
    auto *labelForm = new QFormLayout(labelBox);
    labelForm->addRow(QStringLiteral("标签宽度："), WidthEdit);
    labelForm->addRow(QStringLiteral("标签高度："), HeightEdit);
    labelForm->addRow(QStringLiteral("左右间距："), GapXEdit);
    labelForm->addRow(QStringLiteral("上下间距："), GapYEdit);

    auto *sheetBox = new QGroupBox(QStringLiteral("纸张(A4)"), this);
    auto *sheetForm = new QFormLayout(sheetBox);
    sheetForm->addRow(QStringLiteral("左边距："), MarginLeftEdit);
    sheetForm->addRow(QStringLiteral("上边距："), MarginTopEdit);
    sheetForm->addRow(QStringLiteral("水平偏移："), OffsetXEdit);
    sheetForm->addRow(QStringLiteral("垂直偏移："), OffsetYEdit);

    // SheetInfo is created only after all eight spin boxes exist; showSheetInfo's guard relies on
    // this order.
    SheetInfo = new QLabel(this);
    SheetInfo->setObjectName(QStringLiteral("SheetInfo"));
    SheetInfo->setWordWrap(true);
    auto *hint = new QLabel(QStringLiteral("偏移用来校正打印机：标签整体偏右或偏下时填负数。先打印测试页，"
                                           "与标签纸叠在一起对着光检查，再保存。"),
                            this);
    hint->setWordWrap(true);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(labelBox);
    boxes->addWidget(sheetBox);

    auto *buttons = new QHBoxLayout;
    auto *def = makeButton(this, "DefaultButton", QStringLiteral("恢复默认"));
    auto *test = makeButton(this, "TestPageButton", QStringLiteral("打印测试页"));
    auto *save = makeButton(this, "SaveButton", QStringLiteral("保存"));
    auto *cancel = makeButton(this, "CancelButton", QStringLiteral("取消"));
    buttons->addWidget(def);
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(SheetInfo);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(def, &QPushButton::clicked, this, &TfrmLabelSetup::DefaultButtonClick);
    connect(test, &QPushButton::clicked, this, &TfrmLabelSetup::TestPageButtonClick);
    connect(save, &QPushButton::clicked, this, &TfrmLabelSetup::SaveButtonClick);
    // Cancel goes straight to reject, so nothing is written to the ini.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // With no ini the boxes start from a default-constructed LabelGeometry.
    setLabelGeometry(ini_ ? LabelGeometry::load(*ini_) : LabelGeometry());
    resize(560, sizeHint().height());
}

QDoubleSpinBox *TfrmLabelSetup::spin(const char *name, double min, double max)
{
    auto *s = new QDoubleSpinBox(this);
    s->setObjectName(QString::fromLatin1(name));
    // One decimal with a 0.1 step, so every value is a tenth of a millimetre.
    s->setDecimals(1);
    s->setSingleStep(0.1);
    s->setRange(min, max);
    s->setSuffix(QStringLiteral(" 毫米"));
    s->setMinimumWidth(120);
    connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmLabelSetup::showSheetInfo);
    return s;
}

LabelGeometry TfrmLabelSetup::labelGeometry() const
{
    LabelGeometry g;
    g.labelWidth = WidthEdit->value();
    g.labelHeight = HeightEdit->value();
    g.gapX = GapXEdit->value();
    g.gapY = GapYEdit->value();
    g.marginLeft = MarginLeftEdit->value();
    g.marginTop = MarginTopEdit->value();
    g.offsetX = OffsetXEdit->value();
    g.offsetY = OffsetYEdit->value();
    return g;
}

void TfrmLabelSetup::setLabelGeometry(const LabelGeometry &g)
{
    // setValue clamps into each box's range, so a stored value outside it shows as the nearest
    // bound, and labelGeometry returns that bound.
    WidthEdit->setValue(g.labelWidth);
    HeightEdit->setValue(g.labelHeight);
    GapXEdit->setValue(g.gapX);
    GapYEdit->setValue(g.gapY);
    MarginLeftEdit->setValue(g.marginLeft);
    MarginTopEdit->setValue(g.marginTop);
    OffsetXEdit->setValue(g.offsetX);
    OffsetYEdit->setValue(g.offsetY);
    // Called again at the end because setValue emits nothing when a value is unchanged, and the
    // earlier calls saw a half-written geometry.
    showSheetInfo();
}

void TfrmLabelSetup::showSheetInfo()
{
    // spin() connects valueChanged before SheetInfo exists, and setRange can move a box's value
    // (width from 0 up to 10) and emit it. labelGeometry would then read boxes not yet created, so
    // those calls are ignored.
    if (!SheetInfo) return;
    const LabelGeometry g = labelGeometry();
    const QString problem = g.problem();
    // An empty problem() means the geometry is usable and the counts come from g; otherwise the
    // problem text replaces them.
    SheetInfo->setText(problem.isEmpty() ? QStringLiteral("每页%1列×%2行，共%3个标签。").arg(g.columns()).arg(g.rows()).arg(g.labelsPerSheet())
                                         : problem);
}

void TfrmLabelSetup::DefaultButtonClick()
{
    // Only fills the boxes; nothing is stored until 保存.
    setLabelGeometry(LabelGeometry::defaults());
}

void TfrmLabelSetup::TestPageButtonClick()
{
    const LabelGeometry g = labelGeometry();
    if (const QString problem = g.problem(); !problem.isEmpty()) {
        MessageSink::current().notify(problem, MsgKind::Warn);
        return;
    }
    // The test page uses the geometry as the boxes show it, unsaved, so offsets can be tried
    // before saving.
    LabelPrinter::previewTestPage(this, g);
}

void TfrmLabelSetup::SaveButtonClick()
{
    const LabelGeometry g = labelGeometry();
    if (const QString problem = g.problem(); !problem.isEmpty()) {
        MessageSink::current().notify(problem, MsgKind::Warn);
        return;
    }
    try {
        // A null ini becomes an IniError so it takes the same reporting path as a failed write.
        if (!ini_) throw IniError(QStringLiteral("INI文件不存在,请先指定要访问的INI文件"));
        g.save(*ini_);
    } catch (const IniError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return;
    }
    // Reached only when save threw nothing; accept then lets the caller treat Accepted as written.
    MessageSink::current().notify(QStringLiteral("数据保存成功！"), MsgKind::Infor);
    accept();
}
