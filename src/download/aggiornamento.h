#pragma once

#include "download/importlistino.h"
#include "download/tabellaconversione.h"

#include <functional>
#include <optional>

class Session;

// The runs of the price-list update window without the window: the OK run (downloads, documents,
// import, EAN conversion) and the local run. The downloads are steps the window hands in; each
// must leave its files complete in the data folder before it returns.
namespace download {

struct SceltaAggiornamento
{
    bool listino = true;
    bool promozioni = true;
    bool documenti = false;
};

struct PassiEsterni
{
    // The list (and, when chosen, the promotion files) downloaded and extracted into the data
    // folder; false when it failed, which skips the documents and the import.
    std::function<bool(const SceltaAggiornamento &)> scaricaListino;
    // The supplier documents of the shop or of its sites.
    std::function<void()> scaricaDocumenti;
};

// The offers set again after a download run's import cleared them.
struct EsitoOfferte
{
    bool applicate = false;
    int righe = 0;     // promotion lines imported
    QString messaggio; // what the clerk must know (missing file, lines refused, a failure)
};

struct EsitoAggiornamento
{
    bool scaricoFallito = false;
    bool documenti = false; // the documents step ran
    bool importato = false; // the import ran (see `importazione` for its outcome)
    ImportListinoOutcome importazione;
    std::optional<EsitoOfferte> offerte; // only after an import that cleared them
    ConversioneOutcome conversione;

    // The messages of the steps after the import, in order (the import's own are its outcome's).
    QStringList avvisi() const;
};

struct Avvisi
{
    std::function<void(const QString &)> stato;
    std::function<void(int)> progresso;
};

// The import job on the session's data folder: the list file of the shop's list code and, for
// the download run, the participation file and the customer code.
ImportListinoJob lavoroListino(const Session &s, Corsa corsa, const Avvisi &avvisi = {});

// The OK run. The shop record is never written: its mail settings are the shop's own. An import
// clears the offers: the promotion files in the data folder are imported again before the
// conversion, so no order goes out with its offer lines stripped of their offer.
EsitoAggiornamento aggiornaListino(Session &s, const SceltaAggiornamento &scelta, const PassiEsterni &passi,
                                   const Avvisi &avvisi = {});

// The "Manuale" run: imports the list file already in the data folder when the list is chosen,
// then applies the EAN conversion as the OK run does; no download, no documents. It keeps the
// offers, so it does not import them, and the articles only they bring stay (the OK run's offers
// import writes them again): both runs leave the same catalogue of the same list and offers.
std::optional<EsitoAggiornamento> importaListinoLocale(Session &s, bool listino, const Avvisi &avvisi = {});

} // namespace download
