#include "app/windowcatalog.h"
#include "core/session.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Gestione Ordini"));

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
    app::registerWindows(session);
    session.windows().show(QStringLiteral("Main"));
    return app.exec();
}
