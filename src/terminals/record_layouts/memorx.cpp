#include "terminals/record_layouts/memorx.h"

#include "core/session.h"
#include "platform/files/fileops.h"
#include "platform/files/textfile.h"
#include "readings/readingtext.h"
#include "terminals/engine/importprofile.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace terminals::record_layouts {

using namespace readings;

namespace {

const QString ricevuti = QStringLiteral("\\prova\\ricevi.csv");

// A reading file read once: its bytes and its text.
struct ReadOnce
{
    QByteArray bytes;
    ReadingText text;
};

ReadOnce readOnce(const QString &path)
{
    ReadOnce file;
    file.text = readReadingFile(path, file.bytes);
    return file;
}

// The file's lines that hold a reading.
qsizetype readingsIn(const ReadingText &text)
{
    return std::count_if(text.lines.begin(), text.lines.end(),
                         [](const QString &line) { return !line.trimmed().isEmpty(); });
}

// Writes the lines of one file at the end of another's (a line end between them when it has
// none). A mark or an end-of-file padding would land among the readings, and a character cut by
// the end of the first would swallow the line end: the joined file is all UTF-8 when either file
// holds any, each line converted as it reads.
bool appendFile(const ReadOnce &from, const ReadOnce &held, const QString &to)
{
    for (const ReadOnce *file : {&from, &held})
        if (!file->text.readable || file->text.refusal != ReadingText::Refusal::None)
            return false;
    const bool utf8 =
        from.text.encoding != ReadingEncoding::Cp1252 || held.text.encoding != ReadingEncoding::Cp1252;
    const auto bodyOf = [utf8](const QByteArray &file) {
        return utf8 ? readingAsUtf8(file) : textfile::textBody(file).toByteArray();
    };
    QByteArray joined = bodyOf(held.bytes);
    if (!joined.isEmpty() && !joined.endsWith('\n') && !joined.endsWith('\r'))
        joined += "\r\n";
    joined += bodyOf(from.bytes);
    return files::writeWhole(to, joined);
}

// The readings waiting end on a line without its end: a transfer may have cut it, and a line end
// added after it would make it a whole reading. The line and its text, or nothing.
QString cutWaiting(const ReadingText &text)
{
    if (!text.lastLineUnended || text.lines.isEmpty() || text.lines.back().trimmed().isEmpty())
        return {};
    return QStringLiteral("riga %1: %2").arg(text.lines.size()).arg(text.lines.back().trimmed());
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
    // Each file is read once: what is said of it and what is added are of the same bytes.
    const ReadOnce received = readOnce(ricevi);
    const bool waiting = QFileInfo(target).isFile();
    const ReadOnce held = waiting ? readOnce(target) : ReadOnce{};
    // A file that cannot be read is said before anything is asked or moved: both stay as they are.
    for (const auto &[path, file] : {std::pair{ricevi, &received}, std::pair{target, &held}}) {
        if (const QString why = readingRefused(file->text, path); !why.isEmpty()) {
            session.messages().inform(QStringLiteral("Letture ricevute non acquisite: ") + why +
                                          QStringLiteral(". Nessuna lettura importata."),
                                      msg::Icon::Critical);
            return false;
        }
    }
    // Readings not yet imported stay: the new ones are added after them. The same reception
    // arriving twice would double the order, so the user chooses before anything is added.
    if (const QString cut = cutWaiting(held.text); !cut.isEmpty()) {
        session.messages().inform(
            QStringLiteral("Letture ricevute non acquisite: l'ultima lettura di %1 (%2) non finisce con un a "
                           "capo, il file può essere stato interrotto. Controllarla e andare a capo dopo "
                           "di essa, poi ripetere l'acquisizione. Nessuna lettura importata, i due file "
                           "restano come sono.")
                .arg(QDir::toNativeSeparators(target), cut),
            msg::Icon::Critical);
        return false;
    }
    if (waiting) {
        const msg::Answer answer = session.messages().show(
            {QStringLiteral("Ci sono %1 letture ricevute e %2 letture ancora da importare di %3.\n"
                            "Aggiungere le letture ricevute a quelle da importare?\n"
                            "No: nessuna lettura importata, i due file restano come sono.")
                 .arg(readingsIn(received.text))
                 .arg(readingsIn(held.text))
                 .arg(QDir::toNativeSeparators(target)),
             msg::Icon::Question, msg::Buttons::YesNo, msg::Answer::No});
        if (answer != msg::Answer::Yes)
            return false;
    }
    // The old file is replaced only once the copy is complete, and the new one removed only after.
    QString motivo;
    if (waiting ? appendFile(received, held, target) : files::copyReplace(ricevi, target, &motivo)) {
        // Left in place it would bring the same readings in again at the next reception.
        if (!QFile::remove(ricevi) && QFileInfo::exists(ricevi)) {
            session.messages().inform(QStringLiteral("Le letture ricevute sono state copiate in ") +
                                          QDir::toNativeSeparators(target) + QStringLiteral(", ma il file ") +
                                          QDir::toNativeSeparators(ricevi) +
                                          QStringLiteral(" non si può eliminare: va tolto a mano prima della "
                                                         "prossima ricezione, che altrimenti riceverebbe di "
                                                         "nuovo le stesse letture."),
                                      msg::Icon::Exclamation);
        }
        return true;
    }
    session.messages().inform(QStringLiteral("Impossibile copiare le letture ") +
                                  QDir::toNativeSeparators(ricevi) + QStringLiteral(" su ") +
                                  QDir::toNativeSeparators(target) +
                                  (motivo.isEmpty() ? QString() : QStringLiteral(" (") + motivo + u')') +
                                  QStringLiteral(": nessuna lettura importata."),
                              msg::Icon::Critical);
    return false;
}

} // namespace terminals::record_layouts
