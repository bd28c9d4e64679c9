#pragma once

#include <memory>
#include <QString>
#include <QStringList>
#include <vector>

class QTemporaryDir;

// An archive unpacked as the console command "e" does: every file without its folders, a later
// entry of the same name winning. It is unpacked whole into a staging folder first, so a damaged
// archive, or one with an entry that would land outside its folder, puts nothing in place.
namespace download {

class ArchivioEstratto
{
public:
    ArchivioEstratto();
    ~ArchivioEstratto();

    // Unpacks the archive into a staging folder made below `appoggio` (the same disk as the
    // target, so the files move in whole). The reading library's own words on a failure go to
    // the error log `log`.
    bool estrai(const QString &archivio, const QString &appoggio, QString *errore, const QString &log);

    // Names of the unpacked files, in archive order.
    QStringList nomi() const;

    // Keeps only the files of these names (whatever their letter case), so that an archive brings
    // no file it is not meant to bring; returns the names of the others, which are not placed.
    QStringList soloAttesi(const QStringList &attesi);

    // The names among `attesi` that the archive does not hold.
    QStringList mancanti(const QStringList &attesi) const;

    // The mode (permission bits) the file of that name gets when placed; without one a file is
    // placed with 0644.
    void imponiModo(const QString &nome, int modo);

    // The unpacked file of that name, whatever its letter case; empty when there is none.
    QString percorso(const QString &nome) const;

    // Puts every file into the folder, replacing a file of the same name whatever its letter case.
    // With `copie`, each replaced file is first copied there. When a file cannot be put in place,
    // those already replaced are put back and the new ones removed; a file that cannot be put back
    // is named in the error, and the copy of what it was is kept.
    bool posa(const QString &cartella, const QString &copie, QStringList *posati, QString *errore) const;

private:
    std::unique_ptr<QTemporaryDir> m_appoggio;
    struct File
    {
        QString nome;
        QString percorso; // staged
        int modo = -1;
    };
    std::vector<File> m_file;
};

// The path of a file of that name in the folder: the existing one whatever its letter case, else
// the name as given.
QString fileInCartella(const QString &cartella, const QString &nome);

// A file put in place, and the copy of the file it replaced (empty: there was none).
struct FilePosato
{
    QString destinazione;
    QString copia;
};

// Undoes a placing, last file first: a new file removed, a replaced one put back from its copy.
// One sentence for each file that could not be put back as it was, naming it (and, for a replaced
// one, the copy that still holds what it was).
QStringList annullaPosa(const std::vector<FilePosato> &fatti);

} // namespace download
