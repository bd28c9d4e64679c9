#pragma once

#include <memory>
#include <QString>
#include <QStringList>
#include <utility>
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
    // target, so the files move in whole).
    bool estrai(const QString &archivio, const QString &appoggio, QString *errore);

    // Names of the unpacked files, in archive order.
    QStringList nomi() const;

    // Puts every file into the folder, replacing a file of the same name whatever its letter case.
    // With `copie`, each replaced file is first copied there. When a file cannot be put in place,
    // those already replaced are put back and the new ones removed.
    bool posa(const QString &cartella, const QString &copie, QStringList *posati, QString *errore) const;

private:
    std::unique_ptr<QTemporaryDir> m_appoggio;
    std::vector<std::pair<QString, QString>> m_file; // name, staged path
};

// The path of a file of that name in the folder: the existing one whatever its letter case, else
// the name as given.
QString fileInCartella(const QString &cartella, const QString &nome);

} // namespace download
