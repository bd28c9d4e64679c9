/*
 * Downloads a shop's documents over FTP into its documents folder and then processes them there.
 * scaricaDocumenti picks the run: one for the session's own customer code, or one that goes
 * through the codes listed in `sedi`. Both refuse a climbing folder before touching anything,
 * clear old data files, connect, download by file mask and disconnect before the local processing
 * starts. Progress and connection failures go to the label through `stato`; processing failures
 * are shown by dichiara and returned in the outcome's `errore`.
 */
#include "download/scaricodocumenti.h"

#include "core/servers.h"
#include "core/session.h"
#include "download/documenti.h"
#include "platform/files/fileops.h"
#include "platform/files/rootmap.h"

#include <QDir>

namespace download {

namespace {

const QString connessioneFallita =
    QStringLiteral("Connessione al server non riuscita.Rprovare più tardi....");
const QString cartellaDocumenti = QStringLiteral("BOLLAELETTRONICA");
const QString nonElaborato = QStringLiteral("Impossibile elaborare: ");

// The code closes the file name: "001234" gives "*001234.txt", whatever stands in front.
QString modello(const QString &code6)
{
    return QStringLiteral("*") + code6 + QStringLiteral(".txt");
}

// Tells the clerk what the documents' processing left to check or why it failed; the failure.
QString dichiara(Session &s, const DocumentiOutcome &forma)
{
    // Warnings are shown even when the processing succeeded, so a failed one with warnings opens
    // two messages, the warnings first.
    if (!forma.avvisi.isEmpty())
        s.messages().inform(forma.avvisi.join(u'\n'), msg::Icon::Exclamation);
    if (forma.done)
        return {};
    s.messages().inform(nonElaborato + forma.error, msg::Icon::Critical);
    return forma.error;
}

// Files of the data folder named after the customer code; the server's copies replace them.
void pulisciDati(Session &s, const QString &code6)
{
    // The default is stored in the session, so it outlives this call. Without a folder the mask
    // would join the drive directly to the code.
    if (s.cartella_dati.isEmpty())
        s.cartella_dati = QStringLiteral("\\tarvek\\");
    files::removeMatching(s.rootMap(), s.unita_disco + s.cartella_dati + code6 + QStringLiteral("*.txt"));
}

// Why the shop record's documents folder names no folder: it steps up one. Empty when it names one.
QString fattureRifiutate(const Session &s)
{
    return RootMap::climbs(s.percorso_fatture) ? RootMap::climbText(s.percorso_fatture) : QString();
}

// Called only once the connection stands, so a failed connection creates no folder. Missing parent
// folders are created too.
QString cartellaFatture(const Session &s)
{
    const QString locale = s.local(s.percorso_fatture);
    QDir().mkpath(locale);
    return locale;
}

// The label when no document came: nothing to download only when the server said so (its folder
// entered, listed, and no document of the shop in it); else why, in the clerk's words.
QString nessunDocumento(const QString &senzaCartella, const QString &errore, const QString &codice)
{
    // Both reasons must be empty: a folder that could not be entered makes "no documents" unproven
    // even when the listing itself reported no error. An empty `codice` selects the wording
    // without a code.
    if (senzaCartella.isEmpty() && errore.isEmpty())
        return codice.isEmpty()
                   ? QStringLiteral("Non ci sono documenti da scaricare.Riprovare più tardi....")
                   : QStringLiteral("Non ci sono documenti da scaricare per il codice = ") + codice;
    QStringList motivi{senzaCartella, errore};
    // An empty reason would otherwise leave a blank line in the label.
    motivi.removeAll(QString());
    return (codice.isEmpty() ? QStringLiteral("Documenti non scaricati.Riprovare più tardi....")
                             : QStringLiteral("Documenti non scaricati per il codice = ") + codice) +
           u'\n' + motivi.join(u'\n');
}

} // namespace

// The run for the session's own code. The early returns explain themselves on the label only and
// leave `errore` unset; `collegato` tells a failed connection from a download that brought
// nothing.
EsitoDocumenti scarico_fatture(Session &s, const Stato &stato, std::shared_ptr<Office> office)
{
    EsitoDocumenti esito;
    if (const QString rifiuto = fattureRifiutate(s); !rifiuto.isEmpty()) {
        avvisa(stato, rifiuto);
        return esito;
    }
    const QString code6 = codice6(s.codice_cedi);
    pulisciDati(s, code6);
    avvisa(stato, QStringLiteral("Mi sto connettendo al server per le fatture ...."));
    net::FtpSession ftp;
    QString cartella, errore;
    if (!collega(s, servers::documenti(), ftp, &cartella, &errore)) {
        avvisa(stato, connessioneFallita + QLatin1Char('\n') + errore);
        return esito;
    }
    esito.collegato = true;
    avvisa(stato, QStringLiteral("Server Connesso...."));
    // Not entered, the download runs in the folder the server opened, and its failure names it.
    QString senzaCartella;
    if (!ftp.changeFolder(cartellaDocumenti))
        senzaCartella = ftp.lastError() + QStringLiteral(" Cartella: \"%1\".").arg(cartellaDocumenti);
    avvisa(stato, QStringLiteral("Scarico Documenti...."));
    const QString fatture = cartellaFatture(s);
    QString mancato;
    esito.scaricati = scaricaEdElimina(ftp, modello(code6), fatture, stato, &mancato);
    // With nothing received the processing is skipped, even if the folder still holds files of an
    // earlier run.
    if (esito.scaricati == 0) {
        avvisa(stato, nessunDocumento(senzaCartella, mancato, QString()));
        ftp.disconnect();
        return esito;
    }
    avvisa(stato, QStringLiteral("Files ricevuti....."));
    ftp.disconnect();

    DocumentiOutcome forma;
    // A file type other than "V" or "E" needs no processing; set beforehand, this makes dichiara
    // count it as a success and stay silent.
    forma.done = true;
    if (s.tipo_file_fatture == QStringLiteral("V")) {
        forma = copieDocumenti(fatture, code6);
    } else if (s.tipo_file_fatture == QStringLiteral("E")) {
        avvisa(stato, QStringLiteral("Elaborazione fatture.... attendere prego "));
        // `office` is handed over here and must not be used afterwards.
        forma = fogliDocumenti(fatture, code6, std::move(office));
        if (forma.done)
            avvisa(stato, QStringLiteral("======  Elaborazione terminata con successo  ========"));
    }
    esito.errore = dichiara(s, forma);
    return esito;
}

// The run over the codes in `sedi`. It ignores `tipo_file_fatture`: its processing is always the
// merge at the end.
EsitoDocumenti Scarico_Fatture_Sedi(Session &s, const Stato &stato)
{
    EsitoDocumenti esito;
    if (const QString rifiuto = fattureRifiutate(s); !rifiuto.isEmpty()) {
        avvisa(stato, rifiuto);
        return esito;
    }
    pulisciDati(s, codice6(s.codice_cedi));
    avvisa(stato, QStringLiteral("Mi sto connettendo al server per le fatture ...."));
    net::FtpSession ftp;
    QString cartella, errore;
    if (!collega(s, servers::documentiSedi(), ftp, &cartella, &errore)) {
        avvisa(stato, connessioneFallita + QLatin1Char('\n') + errore);
        return esito;
    }
    esito.collegato = true;
    avvisa(stato, QStringLiteral("Server Connesso...."));
    QString senzaCartella;
    // The reason is collected once and repeated in the label of each code that brings no document.
    entraCartella(s, servers::documentiSedi(), ftp, cartella, &senzaCartella);

    // The codes are gathered before the first transfer, so no query is being stepped through while
    // files download.
    QList<qint64> codici;
    QSqlQuery sedi = s.dati.exec(
        QStringLiteral("SELECT codfat FROM sedi WHERE codcliente = ? ORDER BY codfat"), {s.codice_cliente});
    while (sedi.next())
        codici << sedi.value(0).toLongLong();
    const QString fatture = cartellaFatture(s);
    for (const qint64 codice : codici) {
        const QString numero = QString::number(codice);
        avvisa(stato, QStringLiteral("Scarico Documenti per il codice = ") + numero);
        QString mancato;
        const int n = scaricaEdElimina(ftp, modello(codice6(codice)), fatture, stato, &mancato);
        // A code without documents does not stop the others: 3, 0 and 2 files add up to 5.
        esito.scaricati += n;
        avvisa(stato, n > 0 ? QStringLiteral("Files ricevuti per il codice = ") + numero
                            : nessunDocumento(senzaCartella, mancato, numero));
    }
    ftp.disconnect();
    // Unlike the single-code run, this goes on when nothing was received, so it works on whatever
    // the folder holds.
    const DocumentiOutcome unione = unisciDocumenti(fatture);
    esito.errore = dichiara(s, unione);
    return esito;
}

// Only the value 1 selects the run over the `sedi` codes; any other value takes the single-code
// run.
EsitoDocumenti scaricaDocumenti(Session &s, const Stato &stato)
{
    return s.scarico_sedi == 1 ? Scarico_Fatture_Sedi(s, stato) : scarico_fatture(s, stato);
}

} // namespace download
