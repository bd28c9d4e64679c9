/*
 * Unpacks an archive into a temporary staging folder and then copies its files, flattened to bare
 * names, into a target folder, undoing everything when one fails. estrai fills the list m_file
 * that the other methods read; soloAttesi shortens it and imponiModo marks it, so both belong
 * between estrai and posa. Names match without regard to letter case throughout. The staged files
 * last as long as the object, or until the next estrai.
 */
#include "download/estrazione.h"

#include "platform/archive/extract.h"
#include "platform/files/errorlog.h"
#include "platform/files/fileops.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace download {

// Defined here because the header only declares QTemporaryDir, and unique_ptr needs the complete
// type to delete it.
ArchivioEstratto::ArchivioEstratto() = default;
ArchivioEstratto::~ArchivioEstratto() = default;

// With "Prezzi.TXT" in the folder, asking for "prezzi.txt" gives the path of "Prezzi.TXT", so a
// copy replaces that file instead of adding a second one beside it.
QString fileInCartella(const QString &cartella, const QString &nome)
{
    // Joined as text: QDir::filePath takes a name that starts with ":" for a resource path.
    for (const QString &esistente : QDir(cartella).entryList(QDir::Files | QDir::Hidden))
        if (esistente.compare(nome, Qt::CaseInsensitive) == 0)
            return cartella + u'/' + esistente;
    return cartella + u'/' + nome;
}

bool ArchivioEstratto::estrai(const QString &archivio, const QString &appoggio, QString *errore,
                              const QString &log)
{
    // Emptied before anything can fail, so a failed call leaves no names from an earlier archive.
    // The result must be checked: posa succeeds on an empty list, placing nothing.
    m_file.clear();
    QDir().mkpath(appoggio);
    // Replacing the pointer deletes the previous staging folder, so paths taken earlier from
    // percorso stop being valid.
    m_appoggio = std::make_unique<QTemporaryDir>(QDir(appoggio).filePath(QStringLiteral(".estrai-XXXXXX")));
    if (!m_appoggio->isValid()) {
        *errore = QStringLiteral("Impossibile creare una cartella in ") + appoggio;
        return false;
    }
    QStringList voci;
    QString dettaglio;
    if (!archive_extract::extract(archivio, m_appoggio->path(), errore, &voci, {}, &dettaglio)) {
        // The library's own words go to the error log; the message says it in plain words.
        if (!dettaglio.isEmpty())
            appendErrorLog(log, archivio, dettaglio);
        return false;
    }
    for (const QString &voce : voci) {
        const QString nome = QFileInfo(voce).fileName();
        // A folder entry ("x/") or a dot name is no file to put in place.
        if (nome.isEmpty() || nome == u'.' || nome == QStringLiteral(".."))
            continue;
        // For "a/X.txt" followed by "b/x.TXT" the first record goes and "x.TXT" is added at the
        // end. Names thus stay unique whatever their case, which lets percorso stop at its first
        // match.
        std::erase_if(m_file, [&](const File &f) { return f.nome.compare(nome, Qt::CaseInsensitive) == 0; });
        m_file.push_back({nome, m_appoggio->path() + u'/' + voce});
    }
    return true;
}

QStringList ArchivioEstratto::nomi() const
{
    QStringList out;
    for (const File &f : m_file)
        out << f.nome;
    return out;
}

QStringList ArchivioEstratto::soloAttesi(const QStringList &attesi)
{
    QStringList altri;
    // The predicate runs once for each file, so it can also collect the names it drops.
    std::erase_if(m_file, [&](const File &f) {
        if (attesi.contains(f.nome, Qt::CaseInsensitive))
            return false;
        altri << f.nome;
        return true;
    });
    return altri;
}

// A name not in the list is ignored, and a new estrai forgets the modes.
void ArchivioEstratto::imponiModo(const QString &nome, int modo)
{
    for (File &f : m_file)
        if (f.nome.compare(nome, Qt::CaseInsensitive) == 0)
            f.modo = modo;
}

QString ArchivioEstratto::percorso(const QString &nome) const
{
    for (const File &f : m_file)
        if (f.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return f.percorso;
    return {};
}

QStringList ArchivioEstratto::mancanti(const QStringList &attesi) const
{
    const QStringList presenti = nomi();
    QStringList out;
    for (const QString &nome : attesi)
        if (!presenti.contains(nome, Qt::CaseInsensitive))
            out << nome;
    return out;
}

bool ArchivioEstratto::posa(const QString &cartella, const QString &copie, QStringList *posati,
                            QString *errore) const
{
    QDir().mkpath(cartella);
    if (!copie.isEmpty())
        QDir().mkpath(copie);
    // What was done, to undo it when a later file fails.
    std::vector<FilePosato> fatti;
    // Holds the replaced files until the end of the call; its validity matters only once there is
    // a file to replace.
    QTemporaryDir riserva(QDir(cartella).filePath(QStringLiteral(".riserva-XXXXXX")));
    bool riuscito = true;
    for (const File &f : m_file) {
        const QString destinazione = fileInCartella(cartella, f.nome);
        QString vecchio;
        if (QFileInfo::exists(destinazione)) {
            // Named by the count of files already placed: after two placings the next copy is "2",
            // so copies never collide.
            vecchio = QDir(riserva.path()).filePath(QString::number(fatti.size()));
            QString motivo;
            bool copiato = riserva.isValid() && files::copyReplace(destinazione, vecchio, &motivo);
            if (copiato && !copie.isEmpty())
                copiato = files::copyReplace(
                    destinazione, QDir(copie).filePath(QFileInfo(destinazione).fileName()), &motivo);
            if (!copiato) {
                *errore = QStringLiteral("Impossibile copiare ") + destinazione +
                          (motivo.isEmpty() ? QString() : QStringLiteral(": ") + motivo);
                break;
            }
        }
        if (QString motivo; !files::copyReplace(f.percorso, destinazione, &motivo)) {
            *errore = QStringLiteral("Impossibile scrivere ") + destinazione + QStringLiteral(": ") + motivo;
            break;
        }
        // Recorded before the mode is set, so that a failed chmod also has its file undone.
        fatti.push_back({destinazione, vecchio});
        if (f.modo >= 0 && ::chmod(QFile::encodeName(destinazione).constData(), mode_t(f.modo)) != 0) {
            *errore = QStringLiteral("Impossibile impostare i permessi di ") + destinazione;
            riuscito = false;
            break;
        }
    }
    // A break while copying leaves fatti shorter than m_file. A chmod failure on the last file
    // leaves them equal, say 3 and 3, and only riuscito tells it apart.
    if (riuscito && fatti.size() == m_file.size()) {
        if (posati)
            for (const FilePosato &f : fatti)
                posati->append(f.destinazione);
        return true;
    }
    // Must run while riserva still exists, since the copies to put back are in it.
    const QStringList rimasti = annullaPosa(fatti);
    if (!rimasti.isEmpty()) {
        // The copies of what the files held stay where the message says.
        riserva.setAutoRemove(false);
        *errore += QStringLiteral("\n") + rimasti.join(u'\n');
    }
    return false;
}

QStringList annullaPosa(const std::vector<FilePosato> &fatti)
{
    QStringList rimasti;
    // Backwards matters if a destination appears twice: the later copy holds what the first
    // placing wrote, so the oldest copy must go back last.
    for (auto f = fatti.rbegin(); f != fatti.rend(); ++f) {
        if (f->copia.isEmpty()) {
            // A new file that is already gone counts as undone.
            if (!QFile::remove(f->destinazione) && QFileInfo::exists(f->destinazione))
                rimasti << QStringLiteral("Impossibile togliere il nuovo file ") +
                               QDir::toNativeSeparators(f->destinazione);
        } else if (!files::copyReplace(f->copia, f->destinazione)) {
            rimasti << QStringLiteral("Impossibile rimettere com'era ") +
                           QDir::toNativeSeparators(f->destinazione) +
                           QStringLiteral(": il file precedente è in ") + QDir::toNativeSeparators(f->copia);
        }
    }
    return rimasti;
}

} // namespace download
