/*
 * Builds the grid of one reader's open loans of one kind and shows it modally. fieldsOf fixes the
 * columns for the kind, and the constructor fills one row per loan in that same column order,
 * newest loan first, painting the due-date cell red once that date is before the clock's today.
 * showForReader picks the periodical or the book class, and when there are no rows it only shows a
 * notice and skips the dialog. A database error while loading becomes an error message and a false
 * result.
 */
#include "TfrmUnbackBooksList.h"

#include "Clock.h"
#include "Database.h"
#include "MessageSink.h"
#include "OpenLoans.h"
#include "SqlDate.h"
#include "TfrmUnbackMagazinesList.h"

#include <QPushButton>
#include <memory>

namespace {
QStringList fieldsOf(const CirculationKind &k)
{
    QStringList f{k.copyNumber, k.copyTitle};
    // A kind with an issue column gets it right after the title; the row loop tests the same
    // field, so cells stay under their captions.
    if (!k.issueColumn.isEmpty()) f << k.issueColumn;
    return f << QStringLiteral("分类名") << QStringLiteral("借出日期") << QStringLiteral("应还日期");
}
}

TfrmUnbackBooksList::TfrmUnbackBooksList(const Database &db, const QString &readerNumber, QWidget *parent)
    : TfrmUnbackBooksList(db, CirculationKind::books(), readerNumber, parent)
{
}

TfrmUnbackBooksList::TfrmUnbackBooksList(const Database &db, const CirculationKind &kind, const QString &readerNumber,
                                         QWidget *parent)
    : LendingGridDialog(QStringLiteral("未还%1列表").arg(kind.noun), fieldsOf(kind), QStringLiteral("本"), parent)
{
    setObjectName(QStringLiteral("frmUnbackBooksList"));
    const QStringList fields = fieldsOf(kind);
    const QList<OpenLoan> loans = OpenLoans::ofReader(db, kind, readerNumber);
    const QDate today = Clock::current().today();
    // The due date is always the last field: with an issue column there are six fields, so index
    // 5, without it five, so index 4.
    const int dueColumn = int(fields.size()) - 1;
    QList<LendingGridRow> rows;
    // Newest loan first.
    for (auto it = loans.crbegin(); it != loans.crend(); ++it) {
        const OpenLoan &loan = *it;
        LendingGridRow r;
        r.id = loan.id;
        r.cells << loan.copyNumber << loan.title;
        if (!kind.issueColumn.isEmpty()) r.cells << loan.issue;
        r.cells << loan.className << SqlDate::date(loan.lentOn) << SqlDate::date(loan.dueOn);
        // An invalid due date never counts as overdue. colours is filled only for overdue rows:
        // one default colour per column, then red at the due column.
        if (loan.dueOn.isValid() && loan.dueOn < today) {
            for (int c = 0; c < fields.size(); ++c) r.colours << QColor();
            r.colours[dueColumn] = QColor(255, 0, 0);
        }
        rows << r;
    }
    setRows(rows, 1, false);
    QuitButton = addButton(QStringLiteral("返回(&Q)"), QStringLiteral("QuitButton"), true);
    connect(QuitButton, &QPushButton::clicked, this, &TfrmUnbackBooksList::QuitButtonClick);
}

bool TfrmUnbackBooksList::showForReader(const Database &db, const CirculationKind &kind, const QString &readerNumber,
                                        QWidget *parent)
{
    try {
        // The base-class pointer owns either class and deletes the dialog when the function
        // returns or throws.
        std::unique_ptr<TfrmUnbackBooksList> list;
        if (kind.isMagazine())
            list = std::make_unique<TfrmUnbackMagazinesList>(db, readerNumber, parent);
        else
            list = std::make_unique<TfrmUnbackBooksList>(db, readerNumber, parent);
        // Rows are built in the constructor, so a reader with nothing out is known before anything
        // is shown.
        if (list->rowCount() == 0) {
            MessageSink::current().notify(QStringLiteral("当前读者没有未还的%1信息！").arg(kind.noun), MsgKind::Infor);
            return false;
        }
        list->exec();
        return true;
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return false;
    }
}

void TfrmUnbackBooksList::QuitButtonClick()
{
    reject();
}
