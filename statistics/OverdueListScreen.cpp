/*
 * Shows the overdue book or magazine loans in a modal dialog. open is the entry point: it takes
 * the shared connection and has OverdueLoans load the loans due before today. It then asks offer
 * whether anything should be shown, and only after that builds the dialog over the page already
 * loaded, so the constructor runs no query of its own. The dialog puts the page into a PageModel,
 * shows it in a stretched grid with a count footer, and prints the grid through PrintGrid.
 */
#include "OverdueListScreen.h"

#include "ButtonBar.h"
#include "Clock.h"
#include "CurrentClock.h"
#include "GridExport.h"
#include "ListScreenParts.h"
#include "MessageSink.h"
#include "ModalScreen.h"
#include "PageModel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The magazines flag selects the table name, the column texts and the title, and it is kept so
// that printing can repeat the same title.
OverdueListScreen::OverdueListScreen(const Database &, bool magazines, const OverdueLoans::Page &page, QWidget *parent)
    : QDialog(parent), magazines_(magazines)
{
    setObjectName(magazines ? QStringLiteral("TfrmMagazineRentOutTime") : QStringLiteral("TfrmBookRentOutTime"));
    setWindowTitle(title(magazines));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(magazines ? QStringLiteral("期刊到期未还数据列表") : QStringLiteral("图书到期未还数据列表"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setSpacing(0);

    const QString copy = magazines ? QStringLiteral("期刊") : QStringLiteral("图书");
    model_ = new PageModel(magazines ? QStringLiteral("期刊借阅信息") : QStringLiteral("图书借阅信息"), this);
    // The columns are the loan table fields that are shown, in this order. The copy prefix turns
    // 编号 and 名称 into 图书编号/图书名称 or 期刊编号/期刊名称.
    model_->setColumns({QStringLiteral("状态"), QStringLiteral("读者编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                        QStringLiteral("读者类型"), copy + QStringLiteral("编号"), copy + QStringLiteral("名称"),
                        QStringLiteral("标准ISBN"), QStringLiteral("借出日期"), QStringLiteral("应还日期")});
    // 状态 is always 未还 here: drawn red and bold.
    model_->setStatusList(QStringLiteral("Null,Null,未还"));
    model_->setFirstColumnBold(true);
    // The footer puts a label under 状态 and a Count item with the unit 条 under 读者编号.
    model_->setFooter({{QStringLiteral("状态"), FooterItem::Label, QStringLiteral("汇总:")},
                       {QStringLiteral("读者编号"), FooterItem::Count, QStringLiteral("条")}});
    // The whole loaded page goes in at once, so the list is not split into further pages.
    model_->setPage(page.columns, page.rows);

    DataGrid = new QTableView(box);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    SetUpListGrid(DataGrid, model_);
    DataGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    boxLayout->addWidget(DataGrid, 1);
    boxLayout->addWidget(new PageFooter(DataGrid, model_, box));
    layout->addWidget(box, 1);

    layout->addLayout(ButtonBar::make(this, {{&PrintButton, QStringLiteral("PrintButton"), QStringLiteral("打印(&P)")},
                                             {&QuitButton, QStringLiteral("QuitButton"), QStringLiteral("返回(&Q)")}}));
    connect(PrintButton, &QPushButton::clicked, this, &OverdueListScreen::PrintButtonClick);
    connect(QuitButton, &QPushButton::clicked, this, &OverdueListScreen::QuitButtonClick);

    setFixedSize(900, 520);
}

QString OverdueListScreen::title(bool magazines)
{
    return magazines ? QStringLiteral("期刊到期未还信息") : QStringLiteral("图书到期未还信息");
}

// The false flag asks PrintGrid for the upright print, and the title is the same one the window
// shows for this kind.
void OverdueListScreen::PrintButtonClick() { PrintGrid(DataGrid, false, title(magazines_)); }

void OverdueListScreen::QuitButtonClick() { reject(); }

void OverdueListScreen::open(QWidget *parent, bool magazines, int mode)
{
    // Without the shared connection nothing is loaded or shown, and no message is given here.
    Database *db = SharedConnection();
    if (!db) return;
    CurrentClock clock;
    CurrentMessageSink sink;
    OverdueLoans loans(*db, clock, sink);
    const OverdueLoans::Page page = loans.load(magazines);
    // Mode 1 is the menu. Any other mode, such as 0 at start-up, stays silent when nothing is
    // overdue. A failed load also arrives here with no rows, so no dialog opens.
    if (!loans.offer(page, magazines, mode == 1))
        return;
    // The loaded page is passed in, so the dialog shows exactly the rows that offer judged.
    OverdueListScreen screen(*db, magazines, page, parent);
    screen.exec();
}
