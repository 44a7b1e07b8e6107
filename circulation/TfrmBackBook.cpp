/*
 * The return desk: it fetches a reader's open loans through the Returning engine, prices them once
 * when they arrive, and shows the rates, the priced rows and the totals of the ticked rows. The
 * overridden LoanDesk hooks supply the list captions, cells, figure columns and row marks, and
 * report loads, tick changes and resets back to this class. lines_ holds the priced rows in list
 * order, so rowCells, decorateRow, the totals and the return command all index it by row.
 * Returning the ticked copies hands their lines to the engine, and the desk resets only when they
 * were returned.
 */
#include "TfrmBackBook.h"
#include "ModalScreen.h"

#include "Clock.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QColor>

namespace {

// Builds one summary figure: a bold label, right-aligned, at least 90 pixels wide, whose font is
// 1.15 times the default (a 10 pt font becomes 11.5 pt). It starts at the display text of a
// default Money.
QLabel *makeTotal(QWidget *parent, const char *name)
{
    auto *l = new QLabel(Money().toDisplay(), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(90);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

} // namespace

// The plain book desk: the same desk built over CirculationKind::books().
TfrmBackBook::TfrmBackBook(const Database &db, QWidget *parent)
    : TfrmBackBook(db, CirculationKind::books(), parent)
{
}

// engine_ is built after the LoanDesk base, so deskClock() and deskSink() already exist when the
// engine takes them.
TfrmBackBook::TfrmBackBook(const Database &db, const CirculationKind &kind, QWidget *parent)
    : LoanDesk(db, kind, QStringLiteral("归还%1").arg(kind.noun), QStringLiteral("归还列表中打钩的%1(&S)").arg(kind.noun),
               QStringLiteral("退出当前归还%1操作(&Q)").arg(kind.noun), parent),
      engine_(db, kind, deskClock(), deskSink())
{
    setObjectName(QStringLiteral("frmBackBook"));
    // The rate fields take grid positions (2, 0) and (2, 1) in the base's field area.
    R_Rent = addField("R_Rent", QStringLiteral("每日租金："), 2, 0);
    R_Mulct = addField("R_Mulct", QStringLiteral("超期罚金："), 2, 1);

    T_Rent = makeTotal(this, "T_Rent");
    T_Mulct = makeTotal(this, "T_Mulct");
    T_Sum = makeTotal(this, "T_Sum");
    // The grand total is shown in red so it stands out from the two partial sums.
    T_Sum->setStyleSheet(QStringLiteral("color: #b00000;"));
    QHBoxLayout *row = summaryRow();
    // The note on loans without a type: a line of its own between the list and the totals.
    TypeNote = new QLabel(this);
    TypeNote->setObjectName(QStringLiteral("TypeNote"));
    TypeNote->setWordWrap(true);
    TypeNote->setStyleSheet(QStringLiteral("color: #a05a00;"));
    TypeNote->hide();
    // TypeNote goes into the root box layout just before the summary row, so it gets a line of its
    // own. If the root layout is not a box layout, it is added to the summary row instead.
    if (auto *root = qobject_cast<QBoxLayout *>(layout()))
        root->insertWidget(root->indexOf(row), TypeNote);
    else
        row->addWidget(TypeNote);
    // The stretch pushes the three totals to the right end of the row.
    row->addStretch(1);
    const QList<QPair<QString, QLabel *>> totals{{QStringLiteral("租金合计："), T_Rent},
                                                 {QStringLiteral("罚金合计："), T_Mulct},
                                                 {QStringLiteral("金额总计："), T_Sum}};
    for (const auto &[caption, label] : totals) {
        row->addSpacing(16);
        row->addWidget(new QLabel(caption, this));
        row->addWidget(label);
    }
    // Called last because resetDesk writes to TypeNote, the rate fields and the total labels,
    // which must all exist by then.
    setUpList();
    resetDesk();
}

void TfrmBackBook::open(QWidget *parent)
{
    OpenModal<TfrmBackBook>(parent);
}

DeskLoad TfrmBackBook::lookUp(const QString &text, OpenLoans::By by) const { return engine_.LoadLoans(text, by); }

QStringList TfrmBackBook::columnCaptions() const
{
    QStringList c{kind().copyTitle};
    if (kind().isMagazine()) c << kind().issueColumn;
    c << QStringLiteral("借阅日期") << QStringLiteral("应还日期") << QStringLiteral("天数") << QStringLiteral("租金")
      << QStringLiteral("超期") << QStringLiteral("罚金");
    return c;
}

QList<int> TfrmBackBook::figureColumns() const
{
    // The four figure columns sit one place further right when the 刊次 column is shown: 5 to 8 for
    // periodicals, 4 to 7 for books.
    const int first = kind().isMagazine() ? 5 : 4;   // 天数
    return {first, first + 1, first + 2, first + 3};
}

QStringList TfrmBackBook::rowCells(int row) const
{
    const ReturnLine &line = lines_.at(row);
    QStringList c{line.loan.title};
    if (kind().isMagazine()) c << line.loan.issue;
    // Dates are shown as yyyy-MM-dd. The four charge cells come as text from the charge itself, in
    // the order of the last four captions.
    c << line.loan.lentOn.toString(QStringLiteral("yyyy-MM-dd")) << line.loan.dueOn.toString(QStringLiteral("yyyy-MM-dd"))
      << line.charge.daysText() << line.charge.rentText() << line.charge.overdueText() << line.charge.fineText();
    return c;
}

void TfrmBackBook::loansLoaded(const DeskLoad &load)
{
    // The figures are fixed now; a list left open past midnight keeps the day it was loaded.
    lines_ = engine_.price(load.loans);
    // Expects at least one loan. The rates shown are those of the first loan, even when the list
    // holds loans of several types.
    const OpenLoan &first = load.loans.first();
    showRates(first.dailyRent, first.dailyFine);
    QStringList typeless;
    for (const OpenLoan &loan : load.loans)
        if (!loan.typeFound) typeless << typeMissingText(loan);
    TypeNote->setText(typeless.join(QLatin1Char('\n')));
    TypeNote->setVisible(!typeless.isEmpty());
}

QString TfrmBackBook::typeMissingText(const OpenLoan &loan) const
{
    // The reader type is trimmed before it is shown, so padding stored with the type does not
    // appear inside the brackets.
    return QStringLiteral("编号为[%1]的%2借阅时的读者类型[%3]已不存在，租金和罚金按0计算。")
        .arg(OpenLoans::caption(loan), kind().noun, loan.readerType.trimmed());
}

void TfrmBackBook::decorateRow(QTreeWidgetItem *item, int row) const
{
    const OpenLoan &loan = lines_.at(row).loan;
    // Only loans priced without a type are marked. Their tooltip repeats the note's line on every
    // column, in the same orange as the note.
    if (loan.typeFound) return;
    const QString why = typeMissingText(loan);
    for (int c = 0; c < item->columnCount(); ++c) {
        item->setToolTip(c, why);
        item->setForeground(c, QColor(0xa0, 0x5a, 0x00));
    }
}

void TfrmBackBook::showRates(const Money &rent, const Money &fine)
{
    R_Rent->setText(rent.toDisplay() + QStringLiteral("/本"));
    R_Mulct->setText(fine.toDisplay() + QStringLiteral("/本/天"));
}

Returning::Totals TfrmBackBook::totals() const
{
    QList<ReturnLine> ticked;
    // A ticked row with no priced line behind it is skipped rather than read.
    for (int row : tickedRows())
        if (row < lines_.size()) ticked << lines_.at(row);
    return Returning::totals(ticked);
}

void TfrmBackBook::UpdateTotals()
{
    const Returning::Totals t = totals();
    T_Rent->setText(t.rent.toDisplay());
    T_Mulct->setText(t.fine.toDisplay());
    T_Sum->setText(t.sum().toDisplay());
}

// Any tick or untick recomputes all three totals from the ticked lines.
void TfrmBackBook::ticksChanged(int, bool) { UpdateTotals(); }

void TfrmBackBook::resetDesk()
{
    lines_.clear();
    TypeNote->clear();
    TypeNote->hide();
    // The rates go back to a default Money and the totals are recomputed over the now empty list.
    showRates(Money(), Money());
    UpdateTotals();
}

void TfrmBackBook::ReturnTickedCopies()
{
    QList<ReturnLine> ticked;
    for (int row : tickedRows()) ticked << lines_.at(row);
    // The reader number shown in R_Num and the operator's name go to the engine with the ticked
    // lines.
    switch (engine_.ReturnTickedCopies(R_Num->text(), ticked, operatorName())) {
    case Returning::Outcome::Returned:
        // After a return the desk is cleared for the next reader.
        ReSet();
        break;
    case Returning::Outcome::NoReader:
        // With no reader loaded, focus goes back to the number input.
        Input_ReaderNum->setFocus();
        break;
    default:
        // Refused or failed: nothing was written and the desk stays as it was.
        break;
    }
}
