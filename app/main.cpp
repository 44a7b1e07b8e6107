#include "DataFolder.h"
#include "Globals.h"
#include "TBast.h"
#include "TfrmLogin.h"
#include "Tnetsetdlg.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The interface font: Noto Sans CJK SC where installed, else the first font that has Chinese.
void chooseFont(QApplication &app)
{
    const QStringList families = QFontDatabase::families();
    QString family;
    for (const QString &wanted : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                                  QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Source Han Sans SC")}) {
        if (families.contains(wanted)) {
            family = wanted;
            break;
        }
    }
    if (family.isEmpty()) {
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (!chinese.isEmpty()) family = chinese.first();
    }
    if (family.isEmpty()) return;
    QFont font = app.font();
    font.setFamily(family);
    app.setFont(font);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory图书管理系统"));

    // Qt's own dialog texts (buttons, context menus) in Chinese.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    chooseFont(app);
    TBast::SetDateFormat();

    TfrmLogin login;
    switch (login.FormCreate(DataFolder::appDir())) {
    case Startup::Created::Wizard: {
        // First run: the wizard writes set.ini; the new settings take effect at the next start.
        Tnetsetdlg wizard(login.startup().ini());
        wizard.exec();
        return 0;
    }
    case Startup::Created::Failed:
        return 1;
    case Startup::Created::Ready:
        break;
    }
    if (!login.FormShow())
        return 1;
    login.show();
    return app.exec();
}
