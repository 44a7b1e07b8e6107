/*
 * Runs the money statistics screen. The constructor builds two date fields, four read-only groups
 * of amount fields and a pie chart. StartButtonClick runs on first show and on each 重新开始统计(&S). It
 * asks MoneyStatistics to normalise the typed interval, writes that interval back into the date
 * fields and computes the figures. It then fills the fields by object name and rebuilds the pie.
 * report() reads the same fields and a picture of the chart, so it reflects the last run.
 */
#include "TfrmMoneyCount.h"

#include "ButtonBar.h"
#include "ChartParts.h"
#include "FigureReport.h"
#include "ModalScreen.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// This is both the minimum date of every date field and the value valueOf treats as no date.
const QDate kEmptyDate(1899, 12, 30);   // the date fields' empty state

// The spin box shows the special-value text whenever its date equals the minimum, so setting
// kEmptyDate displays the field as blank.
QDateEdit *dateField(const char *name, QWidget *parent)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    e->setMinimumDate(kEmptyDate);
    e->setSpecialValueText(QStringLiteral(" "));
    e->setMinimumWidth(130);
    return e;
}

// Maps the blank state to an invalid QDate, so MoneyStatistics::normalise sees "no date given"
// rather than the minimum date.
QDate valueOf(const QDateEdit *e) { return e->date() == kEmptyDate ? QDate() : e->date(); }

// Used only in the printed report; the fields themselves show yyyy-MM-dd.
QString longDate(const QDate &d) { return d.toString(QStringLiteral("yyyy年MM月dd日")); }

} // namespace

TfrmMoneyCount::TfrmMoneyCount(const Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TfrmMoneyCount"));
    setWindowTitle(QStringLiteral("租金罚金及办证押金统计"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输入统计时间区间："), this));
    B_Date = dateField("B_Date", this);
    E_Date = dateField("E_Date", this);
    top->addWidget(B_Date);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(E_Date);
    top->addSpacing(10);
    StartButton = new QPushButton(QStringLiteral("重新开始统计(&S)"), this);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    top->addWidget(StartButton);
    top->addStretch();
    layout->addLayout(top);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    // Each group becomes one QGroupBox with a label and field per row; the object names are the
    // keys StartButtonClick and report() look fields up by.
    struct Group {
        const char *caption;
        std::initializer_list<std::pair<const char *, const char *>> fields;
    };
    const Group groups[] = {
        {"图书借阅产生金额", {{"B_Rent", "借书租金："}, {"B_Mulct", "超期罚金："}}},
        {"期刊借阅产生的金额", {{"M_Rent", "借书租金："}, {"M_Mulct", "超期罚金："}}},
        {"包租模式产生金额", {{"FixedRent", "包租租金："}}},
        {"所有类型金额汇总",
         {{"Rent_Sum", "租金汇总："}, {"Mulct_Sum", "罚金汇总："}, {"Foregift_Sum", "办证押金："}, {"T_Sum", "合计金额："}}},
    };
    for (const Group &g : groups) {
        auto *box = new QGroupBox(QString::fromUtf8(g.caption), this);
        auto *form = new QGridLayout(box);
        int row = 0;
        for (const auto &[name, label] : g.fields) {
            auto *edit = new QLineEdit(box);
            edit->setObjectName(QString::fromUtf8(name));
            edit->setReadOnly(true);
            edit->setAlignment(Qt::AlignRight);
            form->addWidget(new QLabel(QString::fromUtf8(label), box), row, 0);
            form->addWidget(edit, row, 1);
            // Keyed by object name, e.g. "T_Sum", which is also what the public field() accessor
            // takes.
            fields_.insert(edit->objectName(), edit);
            ++row;
        }
        left->addWidget(box);
    }
    left->addStretch();
    body->addLayout(left);

    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(QStringLiteral("资金汇总图"));
    QFont tf = chart->titleFont();
    tf.setBold(true);
    tf.setPointSize(13);
    chart->setTitleFont(tf);
    chart->setTitleBrush(QBrush(Qt::blue));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Parented to the chart, and the chart goes to the view below, so the series lives as long as
    // the view.
    pie_ = new QPieSeries(chart);
    // Start 10 and end 370 still span a full 360 degrees, only turned by 10 degrees.
    pie_->setPieStartAngle(10);
    pie_->setPieEndAngle(370);
    pie_->setPieSize(0.62);
    chart->addSeries(pie_);
    Chart = new QChartView(chart, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setMinimumSize(560, 440);
    body->addWidget(Chart, 1);
    layout->addLayout(body, 1);

    // ButtonBar::make receives the addresses of the button members; the connects below read those
    // members, so they must come after this call.
    layout->addLayout(ButtonBar::make(this, {{&SaveChartButton, QStringLiteral("SaveChartButton"), QStringLiteral("保存图表(&G)")},
                                             {&PrintButton, QStringLiteral("PrintButton"), QStringLiteral("打印(&P)")},
                                             {&QuitButton, QStringLiteral("QuitButton"), QStringLiteral("返回(&Q)")}}));
    connect(StartButton, &QPushButton::clicked, this, &TfrmMoneyCount::StartButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TfrmMoneyCount::PrintButtonClick);
    connect(SaveChartButton, &QPushButton::clicked, this, &TfrmMoneyCount::SaveChartButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Both fields start blank, so the first run on show passes two invalid dates to normalise.
    B_Date->setDate(kEmptyDate);
    E_Date->setDate(kEmptyDate);
    resize(960, 580);
}

void TfrmMoneyCount::open(QWidget *parent) { OpenModal<TfrmMoneyCount>(parent); }

// FormShow runs only on the first show, not each time the dialog is shown again.
void TfrmMoneyCount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmMoneyCount::FormShow() { StartButtonClick(); }

void TfrmMoneyCount::StartButtonClick()
{
    MoneyStatistics stats(db_, clock_, sink_);
    // The normalised interval replaces what was typed, so the fields show the range that was
    // actually counted; report() prints interval_.
    interval_ = stats.normalise(valueOf(B_Date), valueOf(E_Date));
    B_Date->setDate(interval_.begin);
    E_Date->setDate(interval_.end);
    figures_ = stats.compute(interval_);
    const MoneyFigures &m = figures_;
    const std::pair<const char *, Money> values[] = {
        {"B_Rent", m.bookRent}, {"B_Mulct", m.bookFine}, {"M_Rent", m.magazineRent}, {"M_Mulct", m.magazineFine},
        {"FixedRent", m.fixedRent}, {"Rent_Sum", m.rentSum()}, {"Mulct_Sum", m.fineSum()},
        {"Foregift_Sum", m.deposits}, {"T_Sum", m.total()},
    };
    // Every name here was inserted into fields_ by the constructor, so each lookup finds its
    // field.
    for (const auto &[name, value] : values)
        fields_[QString::fromUtf8(name)]->setText(value.toDisplay());
    rebuildPie();
}

void TfrmMoneyCount::rebuildPie()
{
    // Slices from the previous run are removed before the six new ones are appended.
    pie_->clear();
    const MoneyFigures &m = figures_;
    struct Part {
        const char *label;
        QColor colour;
        Money value;
    };
    QList<Part> parts = {
        {"图书借阅租金", Qt::green, m.bookRent},      {"图书超期罚金", Qt::red, m.bookFine},
        {"期刊借阅租金", Qt::blue, m.magazineRent},   {"期刊超期罚金", Qt::magenta, m.magazineFine},
        {"读者办证押金", Qt::yellow, m.deposits},     {"包租模式租金", ChartParts::moneyGreen(), m.fixedRent},
    };
    // Slices go by ascending value; the biggest one stands out.
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.value < b.value; });
    const Money total = m.total();
    for (const Part &p : parts) {
        // Percentage of the total in Money units, e.g. 50.00 of 200.00 gives 25.00; with a zero
        // total every share is 0 instead of a division by zero.
        const double share = total.isZero() ? 0.0 : 100.0 * double(p.value.units()) / double(total.units());
        auto *slice = pie_->append(QStringLiteral("%1 %2%").arg(QString::fromUtf8(p.label)).arg(share, 0, 'f', 2),
                                   double(p.value.units()) / Money::Scale);
        slice->setColor(p.colour);
        slice->setBorderColor(Qt::white);
        // Slices too thin to carry a mark are named in the legend only.
        slice->setLabelVisible(share >= 1.0);
    }
    // The legend names the parts; the marks beside the slices add the percentage.
    const QList<QLegendMarker *> markers = Chart->chart()->legend()->markers(pie_);
    for (int i = 0; i < markers.size() && i < parts.size(); ++i)
        markers[i]->setLabel(QString::fromUtf8(parts[i].label));
    // After the ascending sort the last slice holds the largest value; nothing is exploded when
    // everything is zero.
    if (!total.isZero() && !pie_->slices().isEmpty()) {
        QPieSlice *biggest = pie_->slices().last();
        biggest->setExploded(true);
        biggest->setExplodeDistanceFactor(0.10);
    }
}

// Reads the texts shown in the fields, so the report matches the last StartButtonClick rather than
// recomputing.
FigureReport TfrmMoneyCount::report() const
{
    FigureReport rep(QStringLiteral("租金罚金及办证押金统计"));
    rep.setPrintDate(clock_.today());
    // Dates print in the long form, e.g. 2024年01月01日.
    rep.addLine(QStringLiteral("统计时间范围：") + longDate(interval_.begin) + QStringLiteral(" 至 ") + longDate(interval_.end));
    auto field = [&](const char *label, const char *name) {
        rep.addField(QString::fromUtf8(label), fields_.value(QString::fromUtf8(name))->text());
    };
    rep.addSection(QStringLiteral("图书借阅产生金额"));
    field("借书租金：", "B_Rent");
    field("超期罚金：", "B_Mulct");
    rep.addSection(QStringLiteral("期刊借阅产生金额"));
    field("借书租金：", "M_Rent");
    field("超期罚金：", "M_Mulct");
    rep.addSection(QStringLiteral("包租模式产生金额"));
    field("包租租金：", "FixedRent");
    rep.addSection(QStringLiteral("所有类型金额汇总"));
    field("租金汇总：", "Rent_Sum");
    field("罚金汇总：", "Mulct_Sum");
    field("办证押金：", "Foregift_Sum");
    field("合计金额：", "T_Sum");
    rep.addSection(QStringLiteral("资金汇总及比率图"));
    rep.addPicture(ChartParts::picture(Chart));
    return rep;
}

void TfrmMoneyCount::PrintButtonClick() { report().preview(this); }

// The chart title is passed as the name the saved image is offered under.
void TfrmMoneyCount::SaveChartButtonClick() { ChartParts::saveAs(this, Chart, QStringLiteral("资金汇总图")); }
