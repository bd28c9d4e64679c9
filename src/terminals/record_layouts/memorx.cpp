#include "terminals/record_layouts/memorx.h"

#include "core/session.h"
#include "platform/files/fileops.h"
#include "platform/files/textfile.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingtext.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace terminals::record_layouts {

namespace {

const QString ricevuti = QStringLiteral("\\prova\\ricevi.csv");

// Adds the lines of one file at the end of another (a line end between them when it has none).
// A mark or an end-of-file padding would land among the readings, and a character cut by the end
// of the first would swallow the line end: the joined file is all UTF-8 when either file holds
// any, each line converted as it reads.
bool appendFile(const QString &from, const QString &to)
{
    QByteArray added;
    QByteArray held;
    if (!readReadingBytes(from, added) || !readReadingBytes(to, held))
        return false;
    const ReadingEncoding addedEncoding = readingEncoding(added);
    const ReadingEncoding heldEncoding = readingEncoding(held);
    if (addedEncoding == ReadingEncoding::Utf16 || heldEncoding == ReadingEncoding::Utf16)
        return false;
    const bool utf8 = addedEncoding != ReadingEncoding::Cp1252 || heldEncoding != ReadingEncoding::Cp1252;
    const auto bodyOf = [utf8](const QByteArray &file) {
        return utf8 ? readingAsUtf8(file) : textfile::textBody(file).toByteArray();
    };
    QByteArray joined = bodyOf(held);
    if (!joined.isEmpty() && !joined.endsWith('\n') && !joined.endsWith('\r'))
        joined += "\r\n";
    joined += bodyOf(added);
    return files::writeWhole(to, joined);
}

// The readings waiting end on a line without its end: a transfer may have cut it, and a line end
// added after it would make it a whole reading. The line and its text, or nothing.
QString cutWaiting(const QString &path)
{
    const ReadingText text = readReadingFile(path);
    if (!text.lastLineUnended || text.lines.isEmpty() || text.lines.back().trimmed().isEmpty())
        return {};
    return QStringLiteral("riga %1: %2").arg(text.lines.size()).arg(text.lines.back().trimmed());
}

// Why a file of the reception cannot be read, or nothing.
QString refusedReason(const QString &path)
{
    return readingRefused(readReadingFile(path), path);
}

} // namespace

bool riceviMemorx(Session &session, ReadingLookup &lookup)
{
    // Of two files whose names differ only in case neither is read or moved.
    const RootMap::Found ricevuto = session.rootMap().find(session.unita_disco + ricevuti);
    const RootMap::Found letture = session.rootMap().find(lookup.path);
    for (const RootMap::Found *found : {&ricevuto, &letture}) {
        if (found->isAmbiguous()) {
            session.messages().inform(RootMap::ambiguousText(found->ambiguous) +
                                          QStringLiteral("\nNessuna lettura importata."),
                                      msg::Icon::Critical);
            return false;
        }
    }
    const QString ricevi = ricevuto.path;
    if (!QFileInfo(ricevi).isFile())
        return true;
    const QString target = letture.path;
    // A file that cannot be read is said before anything is asked or moved: both stay as they are.
    for (const QString &path : {ricevi, target}) {
        if (const QString why = QFileInfo(path).isFile() ? refusedReason(path) : QString(); !why.isEmpty()) {
            session.messages().inform(QStringLiteral("Letture ricevute non acquisite: ") + why +
                                          QStringLiteral(". Nessuna lettura importata."),
                                      msg::Icon::Critical);
            return false;
        }
    }
    // Readings not yet imported stay: the new ones are added after them. The same reception
    // arriving twice would double the order, so the user chooses before anything is added.
    const bool waiting = QFileInfo(target).isFile();
    if (const QString cut = waiting ? cutWaiting(target) : QString(); !cut.isEmpty()) {
        session.messages().inform(
            QStringLiteral("Letture ricevute non acquisite: l'ultima lettura di %1 (%2) non finisce con un a "
                           "capo, il file può essere stato interrotto. Controllarla e andare a capo dopo "
                           "di essa, poi ripetere l'acquisizione. Nessuna lettura importata, i due file "
                           "restano come sono.")
                .arg(target, cut),
            msg::Icon::Critical);
        return false;
    }
    if (waiting) {
        const auto readings = [](const QString &path) {
            const QStringList lines = readReadingFile(path).lines;
            return std::count_if(lines.begin(), lines.end(),
                                 [](const QString &line) { return !line.trimmed().isEmpty(); });
        };
        const msg::Answer answer = session.messages().show(
            {QStringLiteral("Ci sono %1 letture ricevute e %2 letture ancora da importare di %3.\n"
                            "Aggiungere le letture ricevute a quelle da importare?\n"
                            "No: nessuna lettura importata, i due file restano come sono.")
                 .arg(readings(ricevi))
                 .arg(readings(target))
                 .arg(target),
             msg::Icon::Question, msg::Buttons::YesNo, msg::Answer::No});
        if (answer != msg::Answer::Yes)
            return false;
    }
    // The old file is replaced only once the copy is complete, and the new one removed only after.
    if (waiting ? appendFile(ricevi, target) : files::copyReplace(ricevi, target)) {
        // Left in place it would bring the same readings in again at the next reception.
        if (!QFile::remove(ricevi) && QFileInfo::exists(ricevi)) {
            session.messages().inform(QStringLiteral("Le letture ricevute sono state copiate in ") + target +
                                          QStringLiteral(", ma il file ") + QDir::toNativeSeparators(ricevi) +
                                          QStringLiteral(" non si può eliminare: va tolto a mano prima della "
                                                         "prossima ricezione, che altrimenti riceverebbe di "
                                                         "nuovo le stesse letture."),
                                      msg::Icon::Exclamation);
        }
        return true;
    }
    session.messages().inform(QStringLiteral("Impossibile copiare le letture ") + ricevi +
                                  QStringLiteral(" su ") + target +
                                  QStringLiteral(": nessuna lettura importata."),
                              msg::Icon::Critical);
    return false;
}

} // namespace terminals::record_layouts
