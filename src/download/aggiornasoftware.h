#pragma once

#include "download/collegamento.h"

#include <QString>

class Session;

// The program update and the manual download from the maker's server. The release is fetched
// into a staging folder, its signature verified with the maker's key, and only the files its
// signed manifest names are written, with their modes, into the program's folder after the user
// agrees; every file it replaces is copied aside first. Nothing downloaded is ever run.
namespace download {

enum class EsitoSoftware
{
    Annullato, // the user said No: nothing was fetched or changed
    Fallito,   // told in a message; the program's files are unchanged
    Aggiornato
};

struct AggiornamentoSoftware
{
    EsitoSoftware esito = EsitoSoftware::Annullato;
    QStringList sostituiti; // files of the program's folder written, full paths
    QString copie;          // where the replaced files were copied
};

// The staging folder of the update, below the data folder.
QString cartellaAggiornamento(Session &s);

// `agg_software` "&Scarica". attendere: shows "Attendere..." once the user agreed.
AggiornamentoSoftware aggiornaSoftware(Session &s, const QString &cartellaProgramma,
                                       const std::function<void()> &attendere = {});

// `trxManuale` "&Scarica": "Manuale_VUND.pdf" into \Programmi\Vund. True when it came.
bool scaricaManuale(Session &s, const std::function<void()> &attendere = {});

} // namespace download
