#include "app/avvio.h"
#include "app/identity.h"
#include "core/session.h"
#include "platform/ui/guard.h"

#include <cstdio>
#include <cstring>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const char uso[] = "uso: tarvek [CARTELLA]\n"
                   "Avvia il programma sulla cartella CARTELLA, che fa da unità del programma (i dati in\n"
                   "CARTELLA/tarvek/); senza, sulla cartella home.\n";

int rifiuta(const char *argomento)
{
    std::fprintf(stderr, "tarvek: argomento non previsto: %s\n%s", argomento, uso);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Asked before anything is made, and without a screen.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(uso, stdout);
            return 0;
        }
    }
    // The last net under every handler: what a window's own guard missed is shown, not fatal.
    GuardedApplication app(argc, argv);
    app::setIdentity();

    // The program behaves as on an Italian desktop whatever the machine's settings.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    // The one optional argument is the root folder that stands for the program's drive; Qt has
    // taken its own options (-platform, -style) from the list.
    const QStringList args = app.arguments();
    if (args.size() > 2)
        return rifiuta(qPrintable(args.at(2)));
    if (args.size() == 2 && args.at(1).startsWith(u'-'))
        return rifiuta(qPrintable(args.at(1)));
    const QString root = args.size() > 1 ? args.at(1) : QDir::homePath();

    Session session(root);
    app.setMessageService(&session.messages());
    const int result = app::esegui(session);
    app.setMessageService(nullptr);
    return result;
}
