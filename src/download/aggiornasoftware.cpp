/*
 * Drives two downloads from the update server, each begun by a Yes from the user: the program
 * release and the manual. The release passes through a chain in which a step starts only when the
 * one before succeeded: fetch into the staging folder, check signature and manifest, ask again,
 * write into the program's folder. The helpers tell the user about their own failures, so their
 * caller just returns. The extracted archive belongs to aggiornaSoftware, because the check fills
 * it and the final writing reads it.
 */
#include "download/aggiornasoftware.h"

#include "core/servers.h"
#include "core/session.h"
#include "download/estrazione.h"
#include "download/release.h"
#include "platform/net/failure.h"

#include <optional>
#include <QDir>
#include <QFile>

namespace download {

namespace {

// No is the default button, so a question confirmed by reflex changes nothing.
Message domanda(const QString &titolo, const QString &testo)
{
    Message m;
    m.text = testo;
    m.buttons = msg::Buttons::YesNo;
    m.defaultButton = msg::Answer::No;
    m.title = titolo;
    return m;
}

const QString titoloAggiornamento = QStringLiteral("Aggiornamento software");
const QString titoloManuale = QStringLiteral("Scarica Manuale");

// The callback is optional in both public functions, and calling an empty std::function throws.
void esegui(const std::function<void()> &f)
{
    if (f)
        f();
}

} // namespace

QString cartellaAggiornamento(Session &s)
{
    if (s.cartella_dati.isEmpty())
        s.cartella_dati = QStringLiteral("\\tarvek\\");
    return s.local(s.unita_disco + s.cartella_dati + QStringLiteral("aggiornamento"));
}

namespace {

// The release, its signature and the settings database fetched into the staging folder `appoggio`:
// whether the signature came (nothing: the server gave no release, told).
std::optional<bool> scaricaRelease(Session &s, const QString &appoggio)
{
    net::FtpSession ftp;
    QString cartella, errore;
    if (!collega(s, servers::aggiornamenti(), ftp, &cartella, &errore)) {
        // The connection's result is 0 when it fails.
        s.messages().inform(QStringLiteral("Impossibile connettersi al server ") +
                            servers::settings(s).value(servers::aggiornamenti()).host +
                            QStringLiteral(". Riprovare più tardi") + QStringLiteral("0") +
                            QLatin1Char('\n') + errore);
        return std::nullopt;
    }
    // The folder is taken below the one configured for the role: "/pub" becomes "/pub/download".
    if (!ftp.changeFolder(cartella + QStringLiteral("/download"))) {
        s.messages().inform(net::folderFailureText(
            ftp.lastFailure(), QStringLiteral("La Directory 'download' non esiste sul server "),
            QStringLiteral("La Directory 'download' non è accessibile sul server ")));
        return std::nullopt;
    }
    QDir().mkpath(appoggio);
    const QString firma = QDir(appoggio).filePath(firmaRelease());
    QFile::remove(firma); // a signature of an earlier release proves nothing
    // Both files are required, and the second is not asked for when the first fails. The error
    // text is read from the session straight after the failed transfer.
    if (!ftp.get(archivioRelease(), QDir(appoggio).filePath(archivioRelease())) ||
        !ftp.get(QStringLiteral("client.mdb"), QDir(appoggio).filePath(QStringLiteral("client.mdb")))) {
        s.messages().inform(ftp.lastError());
        return std::nullopt;
    }
    // A signature that does not come is no failure here: the result is false, and verificaRelease
    // refuses the release with the reason.
    const bool firmata = ftp.get(firmaRelease(), firma);
    ftp.disconnect();
    return firmata;
}

// A release checked and extracted: the files its manifest names, and the archive's others, which
// are not written.
struct ReleaseVerificata
{
    QStringList nomi;
    QStringList altri;
};

// Only what the maker signed is installed, and only the files its manifest names. Nothing: refused
// or not extracted, told.
std::optional<ReleaseVerificata> verificaRelease(Session &s, const QString &appoggio, bool firmata,
                                                 ArchivioEstratto &release)
{
    // Tells the refusal and hands back the empty result, so that each check can end with a single
    // return. Its text promises that no program file was changed, so it may be used only before
    // posa has run.
    const auto rifiuta = [&s](const QString &perche) {
        s.messages().inform(QStringLiteral("Aggiornamento rifiutato: ") + perche +
                                QStringLiteral(".\nNessun file del programma è stato cambiato."),
                            msg::Icon::Critical, titoloAggiornamento);
        return std::nullopt;
    };
    if (!firmata)
        return rifiuta(QStringLiteral("la release non è firmata (manca ") + firmaRelease() +
                       QLatin1Char(')'));
    const QString archivio = QDir(appoggio).filePath(archivioRelease());
    QString errore;
    const std::optional<QString> chiave = servers::chiaveRelease(s, &errore);
    if (!chiave)
        return rifiuta(errore);
    // The signature covers the archive as downloaded, so it is checked before estrai opens that
    // archive; the manifest read further down counts as signed only because of this order.
    if (!firmaValida(archivio, QDir(appoggio).filePath(firmaRelease()), *chiave, &errore))
        return rifiuta(errore);
    if (!release.estrai(archivio, appoggio, &errore, s.dati.logFile())) {
        s.messages().inform(errore, msg::Icon::Critical, titoloAggiornamento);
        return std::nullopt;
    }
    QFile manifesto(release.percorso(manifestoRelease()));
    // An empty path counts as a manifest that the archive lacks, and so does a file that cannot be
    // opened.
    if (manifesto.fileName().isEmpty() || !manifesto.open(QIODevice::ReadOnly))
        return rifiuta(QStringLiteral("la release non contiene ") + manifestoRelease());
    // At most 1 << 20 = 1048576 bytes are read, which bounds the memory used whatever the size of
    // the manifest.
    const auto voci = leggiManifesto(manifesto.read(1 << 20), &errore);
    if (!voci)
        return rifiuta(errore);
    ReleaseVerificata verificata;
    for (const VoceRelease &v : *voci)
        verificata.nomi << v.nome;
    // One absent file is enough to refuse the whole release, since writing the rest would leave
    // the program with files of two releases.
    if (const QStringList mancanti = release.mancanti(verificata.nomi); !mancanti.isEmpty())
        return rifiuta(QStringLiteral("la release non contiene ") + mancanti.join(QStringLiteral(", ")));
    // The manifest does not have to name itself, so it can turn up among the other files; it is
    // taken out to keep the confirmation from listing it as unexpected.
    verificata.altri = release.soloAttesi(verificata.nomi);
    verificata.altri.removeIf(
        [](const QString &n) { return n.compare(manifestoRelease(), Qt::CaseInsensitive) == 0; });
    // The modes come from the manifest and have to be set before aggiornaSoftware calls posa,
    // which writes the files.
    for (const VoceRelease &v : *voci)
        release.imponiModo(v.nome, v.modo);
    return verificata;
}

// The clerk's yes to the files to be written, and to the archive's others left out.
bool installazioneConfermata(Session &s, const ReleaseVerificata &release, const QString &cartellaProgramma)
{
    QString conferma =
        QStringLiteral("Aggiornamento scaricato e verificato: ") + QString::number(release.nomi.size()) +
        QStringLiteral(" file saranno scritti nella cartella ") + cartellaProgramma + QStringLiteral(".");
    if (!release.altri.isEmpty())
        conferma += QStringLiteral("\nFile dell'archivio non previsti, che non saranno scritti: ") +
                    release.altri.join(QStringLiteral(", "));
    conferma += QStringLiteral("\nInstallarlo ora?");
    // Only an explicit Yes installs; whatever else the dialog returns counts as a refusal.
    return s.messages().show(domanda(titoloAggiornamento, conferma)) == msg::Answer::Yes;
}

} // namespace

AggiornamentoSoftware aggiornaSoftware(Session &s, const QString &cartellaProgramma,
                                       const std::function<void()> &attendere)
{
    AggiornamentoSoftware out;
    if (s.messages().show(domanda(titoloAggiornamento, QStringLiteral("Sei sicuro di voler procedere?"))) !=
        msg::Answer::Yes)
        return out;
    // From here an early return means failure, unless the user declines the installation; the
    // default Annullato covers only the first question.
    out.esito = EsitoSoftware::Fallito;
    esegui(attendere);

    // Into the staging folder: the program's folder and settings stay as they are until the
    // release is checked and the user agrees.
    const QString appoggio = cartellaAggiornamento(s);
    const std::optional<bool> firmata = scaricaRelease(s, appoggio);
    // This tests whether there is a result, not its value: a release fetched without signature
    // holds false and must go on to verificaRelease, which explains the refusal.
    if (!firmata)
        return out;
    ArchivioEstratto release;
    const std::optional<ReleaseVerificata> verificata = verificaRelease(s, appoggio, *firmata, release);
    if (!verificata)
        return out;
    // Declining at this point leaves the downloaded files in the staging folder and the program
    // untouched.
    if (!installazioneConfermata(s, *verificata, cartellaProgramma)) {
        out.esito = EsitoSoftware::Annullato;
        return out;
    }
    // The time down to the second gives each run its own folder, so copies kept by an earlier
    // update are not mixed with these. The path is set before posa runs and is therefore in the
    // result even when posa fails.
    out.copie = QDir(appoggio).filePath(QStringLiteral("precedente-") +
                                        s.now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString errore;
    if (!release.posa(cartellaProgramma, out.copie, &out.sostituiti, &errore)) {
        s.messages().inform(errore, msg::Icon::Critical, titoloAggiornamento);
        return out;
    }
    out.esito = EsitoSoftware::Aggiornato;
    s.messages().inform(QStringLiteral("Programma aggiornato. Le copie dei file sostituiti sono in ") +
                            out.copie + QStringLiteral(".\nIl programma aggiornato parte al prossimo avvio."),
                        msg::Icon::Information, titoloAggiornamento);
    return out;
}

// Follows the same opening steps as the program update, but the PDF goes straight to its
// destination, with no staging folder and no second question.
bool scaricaManuale(Session &s, const std::function<void()> &attendere)
{
    if (s.messages().show(domanda(titoloManuale, QStringLiteral("Sei sicuro di voler procedere?"))) !=
        msg::Answer::Yes)
        return false;
    esegui(attendere);
    const QString attenzione = QStringLiteral("Attenzione");
    net::FtpSession ftp;
    QString cartella, errore;
    if (!collega(s, servers::aggiornamenti(), ftp, &cartella, &errore)) {
        s.messages().inform(QStringLiteral("Impossibile connettersi al server ") +
                                servers::settings(s).value(servers::aggiornamenti()).host +
                                QStringLiteral(". Riprovare più tardi\n") + errore,
                            msg::Icon::Exclamation, attenzione);
        return false;
    }
    if (!ftp.changeFolder(cartella + QStringLiteral("/download/manuali"))) {
        s.messages().inform(
            net::folderFailureText(ftp.lastFailure(),
                                   QStringLiteral("La Directory 'manuali' non esiste sul server "),
                                   QStringLiteral("La Directory 'manuali' non è accessibile sul server ")),
            msg::Icon::Exclamation, attenzione);
        return false;
    }
    // The closing message spells this folder out by hand, so the two must be changed together.
    const QString destinazione = s.local(QStringLiteral("C:\\Programmi\\Vund\\Manuale_VUND.pdf"));
    // The folder may not exist yet on this machine; mkpath does nothing when it does.
    QDir().mkpath(QFileInfo(destinazione).absolutePath());
    if (!ftp.get(QStringLiteral("Manuale_VUND.pdf"), destinazione)) {
        s.messages().inform(
            QStringLiteral("Impossibile effettuare il download del file. Riprovare più tardi\n") +
                ftp.lastError(),
            msg::Icon::Exclamation, attenzione);
        return false;
    }
    ftp.disconnect();
    s.messages().inform(
        QStringLiteral("File scaricato!\nATTENZIONE: Il Manuale è stato salvato sulla cartella: "
                       "Risorse del computer (C:) > Programmi > Vund"),
        msg::Icon::Information, QStringLiteral("Avviso"));
    return true;
}

} // namespace download
