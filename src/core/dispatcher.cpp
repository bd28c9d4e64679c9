#include "core/dispatcher.h"

#include "core/session.h"
#include "core/windownames.h"
#include "platform/files/fileops.h"
#include "platform/files/textfile.h"

#include "platform/vb/vb.h"
#include "terminals/decimal_quantity/rules.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingfiles.h"
#include "terminals/exchange/terminalsettings.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dispatcher {

namespace {

using M = MessageKind;

// Reading files of the rows that build their path in code.
const QString memorxRicevuti = QStringLiteral("\\prova\\ricevi.csv");
const QString memorxLetture = QStringLiteral("\\prova\\letture.csv");
const QString dl734Secondo = QStringLiteral("\\e-shop\\dwnldf734\\dati.csv");

bool corrisponde(const Row &row, const QString &tipo)
{
    const QString code = QLatin1String(row.code);
    if (row.wholeSetting)
        return vb::trim(tipo) == code;
    return tipo.startsWith(code, Qt::CaseSensitive);
}

bool esiste(const Session &session, const QString &programPath)
{
    return !terminals::firstReadingFile(session.rootMap(), programPath, false).isEmpty();
}

QString messaggio(MessageKind kind, const QString &path)
{
    switch (kind) {
    case M::A:
    case M::AOnSecond:
        return QStringLiteral("File Dati Terminalino ") + path + QStringLiteral(" non esiste ...");
    case M::B:
        return QStringLiteral("File Dati Terminalino non esiste ...");
    case M::C:
        return QStringLiteral("File Dati Terminalino non esiste ...") + path;
    case M::D:
        return QStringLiteral("File ") + path + QStringLiteral(" dati terminalino non esiste ...");
    }
    return {};
}

// Moves the terminal program's new readings onto the file its window reads. The old file is
// replaced only once the copy is complete, and the new one removed only after that.
// False (and said) when the new readings are there but cannot be moved: importing the old file
// would pass them over unseen.
// Adds the lines of one file at the end of another (a line end between them when it has none).
bool appendFile(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::ReadWrite))
        return false;
    const QByteArray added = in.readAll();
    if (out.size() > 0) {
        out.seek(out.size() - 1);
        const QByteArray last = out.read(1);
        if (last != "\n" && last != "\r" && out.write("\r\n") != 2)
            return false;
    }
    out.seek(out.size());
    return out.write(added) == added.size() && out.flush();
}

bool copiaMemorx(Session &session)
{
    const QString ricevi = session.local(session.unita_disco + memorxRicevuti);
    if (!QFileInfo(ricevi).isFile())
        return true;
    const QString letture = session.local(session.unita_disco + memorxLetture);
    // Readings not yet imported stay: the new ones are added after them. The same reception
    // arriving twice would double the order, so the user is told before the import.
    const bool waiting = QFileInfo(letture).isFile();
    if (waiting) {
        const auto readings = [](const QString &path) {
            const QStringList lines = textfile::readLines(path);
            return std::count_if(lines.begin(), lines.end(),
                                 [](const QString &line) { return !line.trimmed().isEmpty(); });
        };
        session.messages().inform(QStringLiteral("Le %1 letture ricevute sono aggiunte alle %2 letture "
                                                 "ancora da importare di %3.")
                                      .arg(readings(ricevi))
                                      .arg(readings(letture))
                                      .arg(session.unita_disco + memorxLetture),
                                  msg::Icon::Exclamation);
    }
    if (waiting ? appendFile(ricevi, letture) : files::copyReplace(ricevi, letture)) {
        QFile::remove(ricevi);
        return true;
    }
    session.messages().inform(QStringLiteral("Impossibile copiare le letture ") + ricevi +
                                  QStringLiteral(" su ") + letture +
                                  QStringLiteral(": nessuna lettura importata."),
                              msg::Icon::Critical);
    return false;
}

struct Ricerca
{
    QString path;   // the full path that was looked for (and that the message names)
    QString window; // the window to show
    bool found = false;
    bool stopped = false; // its own failure has been shown
};

// Runs the row's own actions and looks for its reading file.
Ricerca cerca(Session &s, const Row &row)
{
    const QString code = QLatin1String(row.code);
    Ricerca r{s.unita_disco + QLatin1String(row.path), QLatin1String(row.window)};

    if (code == QLatin1String("MEMORX3")) {
        if (!copiaMemorx(s)) {
            r.stopped = true;
            return r;
        }
    } else if (code == QLatin1String("ECO486")) {
        if (QString(s.riferimento_breve).left(4) == QLatin1String("EACQ")) {
            s.file_acquisizione =
                s.unita_disco + (s.codice_cedi == 604352 ? QStringLiteral("\\acuclient\\ovu\\dati.dat")
                                                         : QStringLiteral("\\meteor\\eacq.dat"));
            r.window = QStringLiteral("trxmetex");
        } else {
            s.file_acquisizione = s.unita_disco + QStringLiteral("\\meteor\\dati1.dat");
            r.window = QStringLiteral("trxmete2");
        }
        r.path = s.file_acquisizione;
    } else if (code == QLatin1String("MOBY")) {
        // An unknown reference names no folder: nothing can be found (message B names no path).
        const QString folder = terminals::decimal_quantity::cartellaMoby(s.riferimento);
        if (folder.isEmpty())
            return r;
        r.path = s.unita_disco + folder;
    } else if (code == QLatin1String("NIVELA")) {
        r.path = terminals::impostazioni::cartellaNivela(s) + QStringLiteral("*.txt");
    } else if (code == QLatin1String("DL734")) {
        if (esiste(s, r.path)) {
            r.found = true;
            return r;
        }
        r.path = s.unita_disco + dl734Secondo;
    } else if (code == QLatin1String("DOLPHIN")) {
        r.path = s.unita_disco + s.cartella_dati + QStringLiteral("coe*.*");
    } else if (code == QLatin1String("FRIMO")) {
        r.path = s.unita_disco + s.file_terminale;
    } else if (code == QLatin1String("C8200")) {
        r.path = s.unita_disco + QStringLiteral("\\cipherlab\\") + QString::number(s.anno_ordine) +
                 QStringLiteral("*.txt");
    }
    r.found = esiste(s, r.path);
    return r;
}

// The rows of the terminals that have no profile yet; a terminal profile takes the place of its
// code's row (see rows()).
const std::vector<Row> &rowsWithoutProfile()
{
    static const std::vector<Row> table{};
    return table;
}

} // namespace

const std::vector<Row> &rows()
{
    // The terminal profiles of every family, and the remaining rows, in test order.
    static const std::vector<Row> table = [] {
        std::vector<Row> all;
        for (const terminals::TerminalProfile &t : terminals::profiles().terminals())
            all.push_back({t.order, t.code, t.wholeSetting, t.path, t.window, t.message});
        for (const Row &row : rowsWithoutProfile()) {
            if (!terminals::terminalProfile(QLatin1String(row.code)))
                all.push_back(row);
        }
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
        // ECO486 picks one of two windows by the shop's reference.
        const QStringList windows = QLatin1String(row.code) == QLatin1String("ECO486")
                                        ? QStringList{QStringLiteral("trxmetex"), QStringLiteral("trxmete2")}
                                        : QStringList{QLatin1String(row.window)};
        for (const QString &window : windows) {
            if (session.windows().isAvailable(window))
                return true;
        }
    }
    return false;
}

void acquisizione(Session &session)
{
    // The program holds no file open between handlers, so there is nothing to close first.
    const QString tipo = session.tipo_terminale;
    for (const Row &row : rows()) {
        // Between C8000 and C8200: the C8200 window builds its pattern from the year.
        if (row.number == 41)
            session.anno_ordine = session.today().year();
        if (!corrisponde(row, tipo))
            continue;

        const Ricerca ricerca = cerca(session, row);
        if (ricerca.stopped)
            return;
        if (!ricerca.found) {
            session.messages().inform(
                messaggio(row.message, ricerca.path.isEmpty() ? QString() : session.local(ricerca.path)),
                msg::Icon::Critical);
            return;
        }
        if (!session.windows().ensureAvailable(ricerca.window, session.messages()))
            return;
        session.windows().show(ricerca.window);
    }
}

} // namespace dispatcher
