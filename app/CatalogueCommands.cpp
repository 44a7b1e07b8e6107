#include "CatalogueEditorBase.h"
#include "Globals.h"
#include "MessageSink.h"
#include "SubsystemCommands.h"
#include "TfrmAddOrEditBookInfor.h"
#include "TfrmAddOrEditMagazineInfor.h"
#include "TfrmBookInforManager.h"
#include "TfrmCreateNum.h"
#include "TfrmMagazineManager.h"
#include "TfrmMain.h"
#include "Tfrmtiaoma.h"

#include "TfrmBookconcernSet.h"
#include "Tfrmclassification.h"

#include <QGroupBox>

namespace {

// The numbering rules opened from a catalogue editor show only that editor's own group.
void openNumberRules(QWidget *parent, const QString &callerName, std::function<void()> onClosed)
{
    if (!G().db) {
        MessageSink::current().notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
        return;
    }
    TfrmCreateNum screen(*G().db, callerName, parent);
    const bool books = callerName == QStringLiteral("frmAddOrEditBookInfor");
    for (const char *name : {"ReaderNumGroup", books ? "MagazineNumGroup" : "BookNumGroup"})
        if (auto *g = screen.findChild<QGroupBox *>(QString::fromLatin1(name))) g->hide();
    screen.adjustSize();
    screen.setOnClosed(std::move(onClosed));
    screen.exec();
}

} // namespace

// 书籍类别设置, 出版社设置, 新增图书, 新增期刊, 制作条码, 图书管理, 期刊管理 and their 数据查询 forms.
void wireCatalogueCommands(TfrmMain &main)
{
    TfrmMain *window = &main;
    // The classification tree and the publishers, for maintenance.
    main.setHandler(QStringLiteral("N_BookType"), [window] { Tfrmclassification::open(window); });
    main.setHandler(QStringLiteral("N_BookConcern"), [window] { TfrmBookconcernSet::open(window); });
    CatalogueEditorBase::setNumberRulesOpener(openNumberRules);
    // New copies straight from the main window: the editors in add mode.
    main.setHandler(QStringLiteral("N_AddBook"), [window] { TfrmAddOrEditBookInfor::open(window); });
    main.setHandler(QStringLiteral("N_AddMagazine"), [window] { TfrmAddOrEditMagazineInfor::open(window); });
    // 制作条码: self-made barcode label sheets; the screen keeps its ranges between openings.
    main.setHandler(QStringLiteral("N17"), [window] { Tfrmtiaoma::open(window); });
    // The catalogue browsers; looking copies up only: the same without the commands that change them.
    main.setHandler(QStringLiteral("N_BookManager"), [window] { TfrmBookInforManager::open(window); });
    main.setHandler(QStringLiteral("N_MagazineManager"), [window] { TfrmMagazineManager::open(window); });
    main.setHandler(QStringLiteral("N_FindBookInfor"), [window] { TfrmBookInforManager::open(window, true); });
    main.setHandler(QStringLiteral("N_FindMagazineInfor"), [window] { TfrmMagazineManager::open(window, true); });
}
