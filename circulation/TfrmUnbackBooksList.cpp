#include "TfrmUnbackBooksList.h"

#include "Clock.h"
#include "Database.h"
#include "MessageSink.h"
#include "SqlDate.h"
#include "TfrmUnbackMagazinesList.h"

#include <QPushButton>
#include <QSqlQuery>
#include <memory>

namespace {
QStringList fieldsOf(const CirculationKind &k)
{
    QStringList f{k.copyNumber, k.copyTitle};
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
    QSqlQuery q = db.run(QStringLiteral("select id,%1 from %2 where 状态=? and 读者编号=? order by id desc")
                             .arg(fields.join(','), kind.loanTable),
                         {QStringLiteral("未还"), readerNumber.trimmed()});
    const QDate today = Clock::current().today();
    const int dueColumn = int(fields.size()) - 1;
    QList<LendingGridRow> rows;
    while (q.next()) {
        LendingGridRow r;
        r.id = q.value(0).toLongLong();
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = q.value(c + 1);
            r.cells << (c >= dueColumn - 1 ? SqlDate::date(SqlDate::toDate(v)) : v.toString().trimmed());
        }
        const QDate due = SqlDate::toDate(q.value(dueColumn + 1));
        if (due.isValid() && due < today) {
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
        std::unique_ptr<TfrmUnbackBooksList> list;
        if (kind.isMagazine())
            list = std::make_unique<TfrmUnbackMagazinesList>(db, readerNumber, parent);
        else
            list = std::make_unique<TfrmUnbackBooksList>(db, readerNumber, parent);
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
