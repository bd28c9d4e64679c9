/*
 * Fetches the price list over FTP into the shop's data folder, by one of two roads that
 * scaricaListino picks from the session's tipo_scarico. One road gets a ready text file; the other
 * gets archives, closes the connection and only then unpacks them. Both take the folder from
 * cartellaDati, report progress through the stato callback and return false on a failed connection
 * or download, so the caller can tell whether the files may be imported. The archive road also
 * fails when unpacking does.
 */
#include "download/scaricolistino.h"

#include "core/servers.h"
#include "core/session.h"
#include "download/collegamento.h"
#include "download/estrazione.h"
#include "platform/files/fileops.h"

#include <QFileInfo>

namespace download {

namespace {

// Shared by both roads: scarico_zado adds the reason on a second line of the label, scarico_rar
// shows it in a message of its own.
const QString connessioneListinoFallita =
    QStringLiteral("Connessione al server non riuscita.Riprovare più tardi....");

// The result is a drive plus a backslash path, not yet a path to open: callers pass it through
// s.local() or hand it over with s.rootMap().
QString cartellaDati(Session &s)
{
    // The default is written back into the session, so whatever reads cartella_dati afterwards
    // sees the same folder.
    if (s.cartella_dati.isEmpty())
        s.cartella_dati = QStringLiteral("\\tarvek\\");
    return s.unita_disco + s.cartella_dati;
}

} // namespace

QString archivioListino(const QString &codiceListino)
{
    // The codes are compared as text: "04" gives "listarvek4.rar", while "4" without its zero
    // falls through to "listarvek.rar".
    if (codiceListino == QStringLiteral("33"))
        return QStringLiteral("agelistarvek.rar");
    if (codiceListino == QStringLiteral("04"))
        return QStringLiteral("listarvek4.rar");
    return QStringLiteral("listarvek.rar");
}

// Of the choices only scelta.listino is read here; the promotions are not fetched on this road.
bool scarico_zado(Session &s, const SceltaAggiornamento &scelta, const Avvisi &avvisi)
{
    const QString dati = cartellaDati(s);
    avvisa(avvisi.stato, QStringLiteral("Mi sto connettendo al server...."));
    // Runs before the connection is tried, so the old matching files go even when the server
    // cannot be reached.
    files::removeMatching(s.rootMap(), dati + QStringLiteral("volantino*.*"));

    net::FtpSession ftp;
    QString cartella, errore;
    if (!collega(s, servers::documenti(), ftp, &cartella, &errore)) {
        avvisa(avvisi.stato, connessioneListinoFallita + QLatin1Char('\n') + errore);
        return false;
    }
    avvisa(avvisi.stato, QStringLiteral("Server Connesso...."));
    // Not entered, the download runs in the folder the server opened, and its failure names it.
    QString senzaCartella;
    entraCartella(s, servers::documenti(), ftp, cartella, &senzaCartella);

    // Starts true so that a run with the list unticked counts as a success once the connection is
    // made.
    bool riuscito = true;
    if (scelta.listino) {
        avvisa(avvisi.stato, QStringLiteral("Scarico il Listino...."));
        const QString nome = QStringLiteral("listarvek.txt");
        riuscito = ftp.get(nome, s.local(dati + nome));
        if (riuscito) {
            avvisa(avvisi.stato, QStringLiteral("Listino scaricato ....OK"));
        } else {
            // The reason is built from ftp before the disconnect below, together with what
            // entraCartella left in senzaCartella.
            s.messages().inform(motivoScarico(ftp, senzaCartella), msg::Icon::Critical);
            avvisa(avvisi.stato, QStringLiteral("Scarico Listino non riuscito.Riprovare più tardi...."));
        }
    }
    avvisa(avvisi.stato, QStringLiteral("Files ricevuti....."));
    ftp.disconnect();
    return riuscito;
}

// Works in two stages: all the downloads first, then the unpacking with the connection already
// closed. A failed download returns before the second stage, so the archives that did arrive stay
// packed and the text files are not touched.
bool scarico_rar(Session &s, const SceltaAggiornamento &scelta, const Avvisi &avvisi)
{
    const QString dati = cartellaDati(s);
    avvisa(avvisi.stato, QStringLiteral("Mi sto connettendo al server...."));
    net::FtpSession ftp;
    QString cartella, errore;
    if (!collega(s, servers::aggiornamenti(), ftp, &cartella, &errore)) {
        avvisa(avvisi.stato, connessioneListinoFallita);
        s.messages().inform(QStringLiteral("Errore: ") + errore, msg::Icon::Critical);
        return false;
    }
    avvisa(avvisi.stato, QStringLiteral("Server Connesso...."));
    QString senzaCartella;
    entraCartella(s, servers::aggiornamenti(), ftp, cartella, &senzaCartella);

    // The name depends on the shop's code and is used twice: to download the archive and, in the
    // loop below, to tell the list from the promotions.
    const QString listino = archivioListino(s.codice_listino);
    // A failed file ends the run: the label and a message say which file and why.
    const auto scarica = [&](const QString &nome) {
        if (ftp.get(nome, s.local(dati + nome)))
            return true;
        avvisa(avvisi.stato, QStringLiteral("Scarico di %1 non riuscito.Riprovare più tardi....").arg(nome));
        s.messages().inform(motivoScarico(ftp, senzaCartella), msg::Icon::Critical);
        ftp.disconnect();
        return false;
    };
    if (scelta.listino) {
        avvisa(avvisi.stato, QStringLiteral("Scarico il Listino...."));
        if (!scarica(listino))
            return false;
    }
    if (scelta.promozioni) {
        avvisa(avvisi.stato, QStringLiteral("Scarico le promozioni ....."));
        // The second archive is not requested when the first fails, and scarica has by then told
        // the user and closed the connection.
        if (!scarica(QStringLiteral("darurazavev.rar")) || !scarica(QStringLiteral("voriradura.rar")))
            return false;
    }
    avvisa(avvisi.stato, QStringLiteral("Files ricevuti....."));
    ftp.disconnect();

    // Unpacked here, the list last: when this returns, the files are complete. Promotion archives
    // of an earlier download are unpacked again when none came this time, as they always were.
    // Each archive brings only its own text file; anything else it holds is named and left out.
    const QString cartellaLocale = s.local(dati);
    // Gathered over all the archives so that the user gets one message at the end instead of one
    // per archive.
    QStringList estranei;
    for (const QString &nome :
         {QStringLiteral("voriradura.rar"), QStringLiteral("darurazavev.rar"), listino}) {
        const QString archivio = fileInCartella(cartellaLocale, nome);
        // Only a promotion archive may be absent. The list archive is always unpacked, even when
        // the list was unticked and nothing new was downloaded.
        if (nome != listino && !QFileInfo::exists(archivio))
            continue;
        // The expected text file takes the archive's own name: "listarvek4.rar" must hold
        // "listarvek4.txt".
        const QString atteso = QFileInfo(nome).completeBaseName() + QStringLiteral(".txt");
        ArchivioEstratto estratto;
        // A fresh ArchivioEstratto for each archive, so the checks below see the contents of this
        // one alone.
        if (!estratto.estrai(archivio, cartellaLocale, &errore, s.dati.logFile())) {
            s.messages().inform(errore, msg::Icon::Critical);
            return false;
        }
        for (const QString &altro : estratto.soloAttesi({atteso}))
            estranei << nome + QStringLiteral(": ") + altro;
        // Checked before posa, so an archive without its text file puts nothing into the data
        // folder. Archives handled earlier in the loop keep what they placed: nothing here takes
        // it back.
        if (!estratto.mancanti({atteso}).isEmpty()) {
            s.messages().inform(QStringLiteral("L'archivio ") + archivio + QStringLiteral(" non contiene ") +
                                    atteso + QStringLiteral(" .Listino non aggiornato"),
                                msg::Icon::Critical);
            return false;
        }
        if (!estratto.posa(cartellaLocale, {}, nullptr, &errore)) {
            s.messages().inform(errore, msg::Icon::Critical);
            return false;
        }
    }
    // Unexpected files are a warning only: the expected ones are already in place and the result
    // stays true.
    if (!estranei.isEmpty())
        s.messages().inform(QStringLiteral("File non attesi negli archivi, lasciati da parte:\n") +
                                estranei.join(u'\n'),
                            msg::Icon::Exclamation);
    return true;
}

bool scaricaListino(Session &s, const SceltaAggiornamento &scelta, const Avvisi &avvisi)
{
    // Only the exact text "R" chooses the archives; any other value, an empty one included, takes
    // the plain text file.
    if (s.tipo_scarico == QStringLiteral("R"))
        return scarico_rar(s, scelta, avvisi);
    return scarico_zado(s, scelta, avvisi);
}

} // namespace download
