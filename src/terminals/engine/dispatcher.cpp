/*
 * Leads from the shop's terminal-type setting to an import window. rows() holds the terminal
 * profiles in test order, and both entry points walk it with the same match: disponibile() asks
 * only whether a window could open, while acquisizione() also settles the reading file's path,
 * checks that the file is there and shows the window. The sorted table, built once, is the only
 * state kept here.
 */
#include "terminals/engine/dispatcher.h"

#include "core/session.h"
#include "platform/files/rootmap.h"
#include "platform/vb/vb.h"
#include "terminals/engine/readingfiles.h"

#include <algorithm>

namespace dispatcher {

namespace {

using terminals::MessageKind;

// Normally the code need only begin the setting, case included: code "AB" takes "AB1" but not
// "ab1" or " AB". With wholeSetting the setting is trimmed and must then equal the code.
bool corrisponde(const Row &row, const QString &tipo)
{
    const QString code = QLatin1String(row.code);
    if (row.wholeSetting)
        return vb::trim(tipo) == code;
    return tipo.startsWith(code, Qt::CaseSensitive);
}

// A path a setting gave that steps up a folder names no file, as the window finds.
bool esiste(const Session &session, const QString &programPath)
{
    return !programPath.isEmpty() && !RootMap::climbs(programPath) &&
           !terminals::firstReadingFile(session.rootMap(), programPath, false).isEmpty();
}

QString messaggio(MessageKind kind, const QString &path)
{
    switch (kind) {
    case MessageKind::A:
    case MessageKind::AOnSecond:
        return QStringLiteral("File Dati Terminalino ") + path + QStringLiteral(" non esiste ...");
    case MessageKind::B:
        return QStringLiteral("File Dati Terminalino non esiste ...");
    case MessageKind::C:
        return QStringLiteral("File Dati Terminalino non esiste ...") + path;
    case MessageKind::D:
        return QStringLiteral("File ") + path + QStringLiteral(" dati terminalino non esiste ...");
    }
    return {};
}

QString afterDrive(const Session &s, const char *path)
{
    return terminals::expandReadingPath(s, s.unita_disco + QLatin1String(path));
}

} // namespace

const std::vector<Row> &rows()
{
    static const std::vector<Row> table = [] {
        const auto &terminals = terminals::profiles().terminals();
        std::vector<Row> all(terminals.begin(), terminals.end());
        // The stable sort keeps registration order among equal numbers. The table is a copy made
        // on the first call, so profiles added after that would not appear in it.
        std::stable_sort(all.begin(), all.end(),
                         [](const Row &a, const Row &b) { return a.number < b.number; });
        return all;
    }();
    return table;
}

bool disponibile(Session &session)
{
    const QString tipo = session.tipo_terminale;
    for (const Row &row : rows()) {
        if (!corrisponde(row, tipo))
            continue;
        for (const char *window : {row.window, row.otherWindow}) {
            if (window && session.windows().isAvailable(QLatin1String(window)))
                return true;
        }
    }
    return false;
}

void acquisizione(Session &session)
{
    // The program holds no file open between handlers, so there is nothing to close first.
    const QString tipo = session.tipo_terminale;
    // Several codes can begin the same setting, and the loop goes on after showing a window, so
    // each matching row runs in turn until one fails. When no row matches, nothing is shown.
    for (const Row &row : rows()) {
        if (!corrisponde(row, tipo))
            continue;

        if (const QString unset = terminals::readingFileUnset(session, QLatin1String(row.path));
            !unset.isEmpty()) {
            session.messages().inform(unset, msg::Icon::Critical);
            return;
        }
        terminals::ReadingLookup lookup{afterDrive(session, row.path), QLatin1String(row.window)};
        // locate may change the path, the window or both, so from here on these are read from
        // lookup and not from the row.
        if (row.locate && !row.locate(session, lookup))
            return;
        bool found = esiste(session, lookup.path);
        // The second path replaces whatever was looked for first, locate's choice included, so the
        // message below names the second file.
        if (!found && row.secondPath) {
            lookup.path = afterDrive(session, row.secondPath);
            found = esiste(session, lookup.path);
        }
        if (!found) {
            session.messages().inform(messaggio(row.message, lookup.path.isEmpty()
                                                                 ? QString()
                                                                 : session.rootMap().named(lookup.path)),
                                      msg::Icon::Critical);
            return;
        }
        if (!session.windows().ensureAvailable(lookup.window, session.messages()))
            return;
        session.windows().show(lookup.window);
    }
}

} // namespace dispatcher
