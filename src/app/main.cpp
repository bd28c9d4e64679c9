#include "app/avvio.h"
#include "app/identity.h"
#include "core/session.h"
#include "platform/ui/guard.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    // The last net under every handler: what a window's own guard missed is shown, not fatal.
    GuardedApplication app(argc, argv);
    app::setIdentity();

    // The program behaves as on an Italian desktop whatever the machine's settings.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    // The one optional argument is the root folder that stands for the program's drive.
    const QStringList args = app.arguments();
    const QString root = args.size() > 1 ? args.at(1) : QDir::homePath();

    Session session(root);
    app.setMessageService(&session.messages());
    const int result = app::esegui(session);
    app.setMessageService(nullptr);
    return result;
}
