/*
 * Shows today's counts and money in a fixed-size dialog and prints them as a FigureReport. The
 * kBanners table drives both. The constructor makes one group box per banner, each with three
 * read-only edits named after its fields and kept in fields_ by object name. On first show,
 * FormShow reads DayFigures for today and fill writes the results into those edits. report reads
 * the edits' texts back, so the print repeats what is on screen.
 */
#include "TfrmDayData.h"

#include "ButtonBar.h"
#include "FigureReport.h"
#include "ModalScreen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct FieldDef {
    const char *name, *label;
};

struct Banner {
    const char *caption;
    FieldDef fields[3];
};

// There are four banners of three fields each. The label table in report and the lookups in fill
// assume this order and these names.
const Banner kBanners[] = {
    {"新增书籍与读者数据", {{"B_Count", "新增图书："}, {"M_Count", "新增期刊："}, {"R_Count", "新增读者："}}},
    {"图书借出与归还数据", {{"RB_Count", "借出图书："}, {"BB_Count", "归还图书："}, {"BROut_Count", "超期未还："}}},
    {"期刊借出与归还数据", {{"RM_Count", "借出期刊："}, {"BM_Count", "归还期刊："}, {"MROut_Count", "超期未还："}}},
    {"租金罚金及押金数据", {{"Rent_Sum", "收取租金："}, {"Mulct_Sum", "收取罚金："}, {"Foregift_Sum", "收取押金："}}},
};

// For example, copies(12) gives 12本; readers use 人 instead.
QString copies(qint64 n) { return QString::number(n) + QStringLiteral("本"); }

} // namespace

TfrmDayData::TfrmDayData(const Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TfrmDayData"));
    setWindowTitle(QStringLiteral("今日数据统计"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    TodayLabel = new QLabel(this);
    TodayLabel->setObjectName(QStringLiteral("TodayLabel"));
    QFont big = TodayLabel->font();
    big.setPointSize(big.pointSize() + 2);
    big.setBold(true);
    TodayLabel->setFont(big);
    layout->addWidget(TodayLabel);

    auto *detail = new QGroupBox(QStringLiteral("今日数据统计明细"), this);
    auto *grid = new QGridLayout(detail);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int at = 0;
    for (const Banner &b : kBanners) {
        auto *box = new QGroupBox(QString::fromUtf8(b.caption), detail);
        auto *form = new QGridLayout(box);
        form->setVerticalSpacing(8);
        int row = 0;
        for (const FieldDef &f : b.fields) {
            auto *edit = new QLineEdit(box);
            edit->setObjectName(QString::fromUtf8(f.name));
            edit->setReadOnly(true);
            edit->setAlignment(Qt::AlignRight);
            edit->setMinimumWidth(130);
            form->addWidget(new QLabel(QString::fromUtf8(f.label), box), row, 0);
            form->addWidget(edit, row, 1);
            // The key is the object name, the same name that fill and report look up.
            fields_.insert(edit->objectName(), edit);
            ++row;
        }
        // The boxes fill a two-by-two grid row by row: at = 0..3 gives (0,0), (0,1), (1,0), (1,1).
        grid->addWidget(box, at / 2, at % 2);
        ++at;
    }
    layout->addWidget(detail);

    layout->addLayout(ButtonBar::make(this, {{&PrintButton, QStringLiteral("PrintButton"), QStringLiteral("打印(&P)")},
                                             {&QuitButton, QStringLiteral("QuitButton"), QStringLiteral("返回(&Q)")}}));
    connect(PrintButton, &QPushButton::clicked, this, &TfrmDayData::PrintButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog keeps its laid-out height and is at least 560 wide.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
}

void TfrmDayData::open(QWidget *parent) { OpenModal<TfrmDayData>(parent); }

void TfrmDayData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // shown_ limits the load to the first show, so hiding and showing the dialog again does not
    // rerun the queries.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmDayData::FormShow()
{
    TodayLabel->setText(QStringLiteral("今天日期是：") + clock_.today().toString(QStringLiteral("yyyy年MM月dd日")));
    // The figures are kept in figures_ for fill, and their date comes from the same clock as the
    // label.
    figures_ = DayFigures(db_, clock_, sink_).today();
    fill();
}

void TfrmDayData::fill()
{
    const DayFiguresResult &r = figures_;
    fields_[QStringLiteral("B_Count")]->setText(copies(r.newBooks));
    fields_[QStringLiteral("M_Count")]->setText(copies(r.newMagazines));
    fields_[QStringLiteral("R_Count")]->setText(QString::number(r.newReaders) + QStringLiteral("人"));
    fields_[QStringLiteral("RB_Count")]->setText(copies(r.booksLent));
    fields_[QStringLiteral("BB_Count")]->setText(copies(r.booksReturned));
    fields_[QStringLiteral("BROut_Count")]->setText(copies(r.booksOverdue));
    fields_[QStringLiteral("RM_Count")]->setText(copies(r.magazinesLent));
    fields_[QStringLiteral("BM_Count")]->setText(copies(r.magazinesReturned));
    fields_[QStringLiteral("MROut_Count")]->setText(copies(r.magazinesOverdue));
    // The money fields use Money's display text, and the rent and fine totals come from the
    // result's own sums.
    fields_[QStringLiteral("Rent_Sum")]->setText(r.rentSum().toDisplay());
    fields_[QStringLiteral("Mulct_Sum")]->setText(r.fineSum().toDisplay());
    fields_[QStringLiteral("Foregift_Sum")]->setText(r.deposits.toDisplay());
}

FigureReport TfrmDayData::report() const
{
    FigureReport rep(QStringLiteral("今日数据统计"));
    rep.setPrintDate(clock_.today());
    rep.addHeading(QStringLiteral("今日数据统计明细"));
    // The report's own labels: three of them carry no colon.
    static const char *const labels[4][3] = {{"新增图书：", "新增期刊：", "新增读者"},
                                             {"借出图书：", "归还图书：", "超期未还："},
                                             {"借出期刊：", "归还期刊：", "超期未还"},
                                             {"收取租金：", "收取罚金：", "收取押金"}};
    for (int b = 0; b < 4; ++b) {
        rep.addSection(QString::fromUtf8(kBanners[b].caption));
        // fields_.value finds every name because the constructor built the edits under the
        // kBanners names. The printed value is whatever text the edit currently shows.
        for (int f = 0; f < 3; ++f)
            rep.addField(QString::fromUtf8(labels[b][f]), fields_.value(QString::fromUtf8(kBanners[b].fields[f].name))->text());
    }
    return rep;
}

// The report is built afresh on each click, so it carries the current texts and today's print
// date.
void TfrmDayData::PrintButtonClick() { report().preview(this); }
