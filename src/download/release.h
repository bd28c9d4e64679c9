#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

// A release of the program as the maker's server offers it: the archive "tarvek.rar", its detached
// signature "tarvek.rar.sig" (Ed25519, by the maker's release key) and, inside the archive, the
// manifest "manifest.txt" that names the files to install, one per line with its mode in octal:
//     0755 tarvek
//     0644 LEGGIMI.TXT
// The signature covers the whole archive, so the manifest is signed with it.
namespace download {

struct VoceRelease
{
    QString nome;
    int modo = 0644;
};

QString archivioRelease();
QString firmaRelease();
QString manifestoRelease();

// The files the manifest names. A name is a plain file name of the program's folder: no folder,
// no "..", no drive; a mode holds permission bits only. Nothing when any line is wrong, with the
// reason in `errore`.
std::optional<QList<VoceRelease>> leggiManifesto(const QByteArray &testo, QString *errore);

// True when the file is exactly what the holder of the key (base64) signed; else the reason.
bool firmaValida(const QString &archivio, const QString &firma, const QString &chiave, QString *errore);

} // namespace download
