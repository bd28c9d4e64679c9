#include "app/avvio.h"
#include "app/identity.h"
#include "core/session.h"
#include "platform/ui/guard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <string>

namespace {

const char uso[] = "uso: tarvek [CARTELLA]\n"
                   "Avvia il programma sulla cartella CARTELLA, che fa da unità del programma (i dati in\n"
                   "CARTELLA/tarvek/); senza, sulla cartella home.\n";

int rifiuta(const char *argomento)
{
    std::fprintf(stderr, "tarvek: argomento non previsto: %s\n%s", argomento, uso);
    return 2;
}

// The first option that neither this program nor Qt's application takes (Qt reads "-x" and "--x"
// alike, a value after its option or after "="); null when there is none. Asked before the
// application is made, so that a wrong option is told even where no screen can be opened.
const char *opzioneIgnota(int argc, char **argv)
{
    static const char *const conValore[] = {
        "platform",     "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowicon",  "qwindowtitle",       "session",       "style",  "stylesheet",
        "display",      "geometry",           "name",          "title",  "visual",
        "qmljsdebugger"};
    static const char *const senzaValore[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    const auto tra = [](const auto &nomi, const std::string &nome) {
        return std::find(std::begin(nomi), std::end(nomi), nome) != std::end(nomi);
    };
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (a[0] != '-' || a[1] == '\0')
            continue;
        std::string nome(a + (a[1] == '-' ? 2 : 1));
        const std::size_t uguale = nome.find('=');
        if (uguale != std::string::npos) {
            nome.resize(uguale);
            if (tra(conValore, nome))
                continue;
        } else if (tra(conValore, nome)) {
            ++i;
            continue;
        } else if (tra(senzaValore, nome)) {
            continue;
        }
        return a;
    }
    return nullptr;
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
    if (const char *ignota = opzioneIgnota(argc, argv))
        return rifiuta(ignota);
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
