#include "download/aggiornamento.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/files/rootmap.h"

#include <optional>
#include <QDir>

namespace download {

namespace {

QString cartella(Session &s)
{
    if (s.cartella_dati.isEmpty())
        s.cartella_dati = QStringLiteral("\\tarvek\\");
    return s.unita_disco + s.cartella_dati;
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

} // namespace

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
    return job;
}

EsitoAggiornamento aggiornaListino(Session &s, const SceltaAggiornamento &scelta, const PassiEsterni &passi,
                                   const Avvisi &avvisi)
{
    EsitoAggiornamento esito;
    cartella(s);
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
        }
    }
    // Last, whatever happened before.
    s.codice_fornitore = 1;
    esito.conversione = tabella_conversione(s.dati, s.applica_tabella);
    return esito;
}

std::optional<ImportListinoOutcome> importaListinoLocale(Session &s, bool listino, const Avvisi &avvisi)
{
    if (!listino)
        return std::nullopt;
    if (auto ambiguo = nomeAmbiguo(s, {cartella(s) + fileListino(s.codice_listino)}))
        return ambiguo;
    return importaListino(s.dati, lavoroListino(s, Corsa::Locale, avvisi));
}

} // namespace download
