/*
 * Names the files a release is made of, turns the manifest's text into names and modes, and checks
 * an archive against its detached signature. leggiManifesto works on bytes it is given and looks
 * at no signature, so a caller relies on firmaValida having accepted the archive those bytes came
 * from. Both report failure through `errore`, which must not be null and stays untouched on
 * success.
 */
#include "download/release.h"

#include "platform/crypto/signature.h"
#include "platform/files/textfile.h"

#include <QFile>
#include <QFileInfo>

namespace download {

QString archivioRelease()
{
    return QStringLiteral("tarvek.rar");
}

QString firmaRelease()
{
    return QStringLiteral("tarvek.rar.sig");
}

QString manifestoRelease()
{
    return QStringLiteral("manifest.txt");
}

namespace {

// Backslash and colon are refused on every system, not only where they separate paths. The
// manifest's own name is refused in any case, so a release cannot list it as a file to install.
bool nomeSemplice(const QString &nome)
{
    if (nome.isEmpty() || nome == QStringLiteral(".") || nome == QStringLiteral(".."))
        return false;
    for (const QChar c : nome)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return nome.compare(manifestoRelease(), Qt::CaseInsensitive) != 0;
}

} // namespace

std::optional<QList<VoceRelease>> leggiManifesto(const QByteArray &testo, QString *errore)
{
    QList<VoceRelease> voci;
    // Read as every text file: its encoding, its mark and its line ends by the one rule.
    textfile::TextLines righe(testo);
    for (textfile::TextLines::Line letta; righe.next(letta);) {
        const QString riga = letta.text();
        if (riga.trimmed().isEmpty() || riga.startsWith(u'#'))
            continue;
        const qsizetype spazio = riga.indexOf(u' ');
        // "0755 tarvek" splits at 4 into octal 0755 and "tarvek". No blank gives -1 and a leading
        // one 0, both refused; further blanks belong to the name.
        bool ok = spazio > 0;
        const int modo = ok ? riga.left(spazio).toInt(&ok, 8) : 0;
        const QString nome = riga.mid(spazio + 1);
        if (!ok || modo < 0 || modo > 0777 || !nomeSemplice(nome)) {
            *errore = QStringLiteral("riga %1 del manifesto non valida: \"%2\"").arg(letta.number).arg(riga);
            return std::nullopt;
        }
        // Names differing only in case would be one file on a file system that ignores case.
        for (const VoceRelease &v : voci)
            if (v.nome.compare(nome, Qt::CaseInsensitive) == 0) {
                *errore = QStringLiteral("il manifesto nomina due volte ") + nome;
                return std::nullopt;
            }
        voci.push_back({nome, modo});
    }
    if (voci.isEmpty()) {
        *errore = QStringLiteral("il manifesto non nomina alcun file");
        return std::nullopt;
    }
    return voci;
}

bool firmaValida(const QString &archivio, const QString &firma, const QString &chiave, QString *errore)
{
    const QByteArray chiavePubblica = signature::publicKeyFromBase64(chiave);
    if (chiavePubblica.isEmpty()) {
        *errore = QStringLiteral("la chiave di verifica impostata non è valida");
        return false;
    }
    // A release is a few megabytes; a file far larger is no release.
    constexpr qint64 massimo = qint64(1) << 30;
    QFile a(archivio);
    QFile f(firma);
    for (QFile *file : {&a, &f})
        if (!file->open(QIODevice::ReadOnly) || file->size() > massimo) {
            *errore = QStringLiteral("impossibile leggere ") + QFileInfo(file->fileName()).fileName();
            return false;
        }
    // One byte more than a signature is read, so a longer file reaches the check too long instead
    // of being trimmed to fit.
    if (!signature::verify(a.readAll(), f.read(signature::signatureSize + 1), chiavePubblica)) {
        *errore = QStringLiteral("la firma non corrisponde: la release è alterata o non è del produttore");
        return false;
    }
    return true;
}

} // namespace download
