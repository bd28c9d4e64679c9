#include "download/aggiornamento.h"

#include "core/servers.h"
#include "core/session.h"
#include "database/offers.h"
#include "platform/files/rootmap.h"
#include "promotions/importofferte.h"
#include "promotions/offerte.h"

#include <optional>
#include <QDir>
#include <QFileInfo>

namespace download {

namespace {

QString cartella(Session &s)
{
    if (s.cartella_dati.isEmpty())
        s.cartella_dati = QStringLiteral("\\tarvek\\");
    return s.unita_disco + s.cartella_dati;
}

// The offers import on the promotion files the download left in the data folder. Without them the
// clerk hears of it only when the import cleared offers that were there.
EsitoOfferte riapplicaOfferte(Session &s, bool cerano)
{
    EsitoOfferte out;
    const QString dati = s.unita_disco + s.cartella_dati;
    const RootMap::Found trovate = s.rootMap().find(dati + QString::fromLatin1(promozioni::fileOfferte));
    const RootMap::Found trovateAdesioni =
        s.rootMap().find(dati + QString::fromLatin1(promozioni::fileAdesioni));
    // Of two files whose names differ only in case neither is read, as in the offers window.
    for (const RootMap::Found *found : {&trovate, &trovateAdesioni}) {
        if (found->isAmbiguous()) {
            out.messaggio = QStringLiteral("Le offerte sono state tolte dall'aggiornamento del listino.\n") +
                            RootMap::ambiguousText(found->ambiguous);
            return out;
        }
    }
    const QString &offerte = trovate.path;
    const QString &adesioni = trovateAdesioni.path;
    // The site's markup stays as the session has it: the article list prices lines with it.
    double ricarico = s.ricarico_sede;
    try {
        const promozioni::EsitoImport e = promozioni::elabora(s.dati, offerte, adesioni, ricarico, s.today());
        if (e.fileMancante) {
            if (cerano)
                out.messaggio =
                    QString::fromUtf8(promozioni::msgOfferteMancanti) +
                    QStringLiteral("\nLe offerte sono state tolte dall'aggiornamento del listino.");
            return out;
        }
        if (!e.illeggibile.isEmpty()) {
            out.messaggio = e.illeggibile;
            return out;
        }
        out.applicate = true;
        out.righe = e.importate;
        if (!e.scartate.empty())
            out.messaggio = e.messaggioScarti(QDir::toNativeSeparators(offerte));
    } catch (const std::exception &e) {
        out.messaggio = QStringLiteral("Offerte non aggiornate: ") + QString::fromUtf8(e.what()) +
                        QStringLiteral("\nAprire \"Offerte\" per importarle.");
    }
    return out;
}

// A file whose name answers more than one file is not read: which one the shop meant is unknown.
std::optional<ImportListinoOutcome> nomeAmbiguo(const Session &s, const QStringList &programPaths)
{
    for (const QString &path : programPaths) {
        const RootMap::Found found = s.rootMap().find(path);
        if (found.isAmbiguous()) {
            ImportListinoOutcome out;
            out.status = ImportListinoOutcome::Status::Refused;
            out.messaggio =
                QStringLiteral("Listino non aggiornato.\n") + RootMap::ambiguousText(found.ambiguous);
            return out;
        }
    }
    return std::nullopt;
}

// A folder where the list file should be: named, as no file to read.
std::optional<ImportListinoOutcome> cartellaAlPosto(const Session &s, const QString &programPath)
{
    const RootMap::Found found = s.rootMap().find(programPath);
    if (found.isAmbiguous() || !QFileInfo(found.path).isDir())
        return std::nullopt;
    ImportListinoOutcome out;
    out.status = ImportListinoOutcome::Status::Refused;
    out.messaggio = QStringLiteral("Listino non aggiornato: %1 è una cartella, non il file del listino.")
                        .arg(QDir::toNativeSeparators(found.path));
    return out;
}

} // namespace

QStringList EsitoAggiornamento::avvisi() const
{
    QStringList out;
    if (offerte && !offerte->messaggio.isEmpty())
        out << offerte->messaggio;
    if (!conversione.done)
        out << QStringLiteral("Tabella di conversione dei codici Ean non applicata: ") + conversione.error;
    return out;
}

ImportListinoJob lavoroListino(const Session &s, Corsa corsa, const Avvisi &avvisi)
{
    const QString dati = s.unita_disco + s.cartella_dati;
    ImportListinoJob job;
    job.corsa = corsa;
    // Messages name the files where the user finds them.
    job.localPath = s.local(dati + fileListino(s.codice_listino));
    job.shownPath = QDir::toNativeSeparators(job.localPath);
    job.codiceListino = s.codice_listino;
    job.codiceCedi = s.codice_cedi;
    job.partecipazioneLocal = s.local(dati + QStringLiteral("darurazavev.txt"));
    job.partecipazioneShown = QDir::toNativeSeparators(job.partecipazioneLocal);
    job.stato = avvisi.stato;
    job.progresso = avvisi.progresso;
    job.applicaTabella = s.applica_tabella;
    return job;
}

EsitoAggiornamento aggiornaListino(Session &s, const SceltaAggiornamento &scelta, const PassiEsterni &passi,
                                   const Avvisi &avvisi)
{
    EsitoAggiornamento esito;
    cartella(s);
    const bool offerte = offers::ciSonoOfferte(s.dati);
    s.codice_cliente = 1;
    // The list and the documents may come from one account: the user is asked its password once.
    const servers::Giro giro(s);
    bool avanti = true;
    if (s.modo_ftp == 0 && scelta.listino && passi.scaricaListino)
        avanti = passi.scaricaListino(scelta);
    esito.scaricoFallito = !avanti;
    if (avanti) {
        if (scelta.documenti && passi.scaricaDocumenti) {
            passi.scaricaDocumenti();
            esito.documenti = true;
        }
        if (scelta.listino) {
            const QString dati = s.unita_disco + s.cartella_dati;
            const auto ambiguo = nomeAmbiguo(
                s, {dati + fileListino(s.codice_listino), dati + QStringLiteral("darurazavev.txt")});
            esito.importazione =
                ambiguo ? *ambiguo : importaListino(s.dati, lavoroListino(s, Corsa::Scarico, avvisi));
            esito.importato = true;
            // The import cleared every offer and swept the articles only the promotions bring.
            if (esito.importazione.done()) {
                esito.offerte = riapplicaOfferte(s, offerte);
                // Its outcome is told with the run's: nothing is owed any more.
                offers::offerteRiprese(s.dati);
            }
        }
    }
    // Last, whatever happened before: the import converted its list in its own commit; the offers
    // wrote articles and barcodes after it, and a run without an import converts what is there.
    s.codice_fornitore = 1;
    esito.conversione = tabella_conversione(s.dati, s.applica_tabella);
    return esito;
}

std::optional<EsitoAggiornamento> importaListinoLocale(Session &s, bool listino, const Avvisi &avvisi)
{
    if (!listino)
        return std::nullopt;
    const QString dati = cartella(s);
    EsitoAggiornamento esito;
    // A list refused for its name ends as any refused list: the steps after the import still run.
    auto rifiuto = nomeAmbiguo(s, {dati + fileListino(s.codice_listino)});
    if (!rifiuto)
        rifiuto = cartellaAlPosto(s, dati + fileListino(s.codice_listino));
    esito.importazione = rifiuto ? *rifiuto : importaListino(s.dati, lavoroListino(s, Corsa::Locale, avvisi));
    esito.importato = true;
    // The import wrote list prices and dropped the alternative barcodes: the conversion table
    // applies again, as after a download, in the import's own commit; without an import, alone.
    s.codice_fornitore = 1;
    esito.conversione = esito.importazione.done() ? esito.importazione.conversione
                                                  : tabella_conversione(s.dati, s.applica_tabella);
    return esito;
}

} // namespace download
