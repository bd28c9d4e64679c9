#include "terminals/record_layouts/memorx.h"

#include "core/session.h"
#include "platform/files/fileops.h"
#include "platform/files/textfile.h"
#include "terminals/engine/importprofile.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

namespace terminals::record_layouts {

namespace {

const QString ricevuti = QStringLiteral("\\prova\\ricevi.csv");

using textfile::ReadingEncoding;

// A reading file's text without its byte-order marks and end padding, in UTF-8 when asked.
QByteArray bodyOf(const QByteArray &file, ReadingEncoding encoding, bool utf8)
{
    const QByteArrayView text = textfile::textBody(file);
    if (utf8 && encoding == ReadingEncoding::Cp1252)
        return textfile::fromCp1252(text.toByteArray()).toUtf8();
    return text.toByteArray();
}

// Adds the lines of one file at the end of another (a line end between them when it has none).
// A mark or an end-of-file padding would land among the readings, and two encodings in one file
// would read one of them wrong: the joined file is all UTF-8 when either file is.
bool appendFile(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::ReadOnly))
        return false;
    const QByteArray added = in.readAll();
    const QByteArray held = out.readAll();
    if (in.error() != QFileDevice::NoError || out.error() != QFileDevice::NoError)
        return false;
    const ReadingEncoding addedEncoding = textfile::readingEncoding(added);
    const ReadingEncoding heldEncoding = textfile::readingEncoding(held);
    if (addedEncoding == ReadingEncoding::Utf16 || heldEncoding == ReadingEncoding::Utf16)
        return false;
    const bool utf8 = addedEncoding == ReadingEncoding::Utf8 || heldEncoding == ReadingEncoding::Utf8;
    QByteArray joined = bodyOf(held, heldEncoding, utf8);
    if (!joined.isEmpty() && !joined.endsWith('\n') && !joined.endsWith('\r'))
        joined += "\r\n";
    joined += bodyOf(added, addedEncoding, utf8);
    return files::writeWhole(to, joined);
}

} // namespace

bool riceviMemorx(Session &session, ReadingLookup &lookup)
{
    const QString ricevi = session.local(session.unita_disco + ricevuti);
    if (!QFileInfo(ricevi).isFile())
        return true;
    const QString target = session.local(lookup.path);
    // Readings not yet imported stay: the new ones are added after them. The same reception
    // arriving twice would double the order, so the user chooses before anything is added.
    const bool waiting = QFileInfo(target).isFile();
    if (waiting) {
        const auto readings = [](const QString &path) {
            const QStringList lines = textfile::readReadingFile(path).lines;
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
        QFile::remove(ricevi);
        return true;
    }
    session.messages().inform(QStringLiteral("Impossibile copiare le letture ") + ricevi +
                                  QStringLiteral(" su ") + target +
                                  QStringLiteral(": nessuna lettura importata."),
                              msg::Icon::Critical);
    return false;
}

} // namespace terminals::record_layouts
