#pragma once

#include "download/aggiornamento.h"

class Session;

// The download of the price list and of the promotion files into the data folder, before the
// import. Every file is written beside its target and replaces it only once complete, so a failed
// download keeps the files of the last one; archives are unpacked here, the promotion files
// before the list, and the list file is complete when the routine returns.
namespace download {

// The list archive of a price-list code: "agelistarvek.rar" (33), "listarvek4.rar" (04),
// "listarvek.rar" (any other).
QString archivioListino(const QString &codiceListino);

// `scarico_zado`: "listarvek.txt" from the supplier-documents server. True when it came.
bool scarico_zado(Session &s, const SceltaAggiornamento &scelta, const Avvisi &avvisi = {});

// `scarico_rar`: the list archive and the promotion archives from the maker's server, then
// unpacked. True when every download and every unpacking succeeded.
bool scarico_rar(Session &s, const SceltaAggiornamento &scelta, const Avvisi &avvisi = {});

// The road the shop's setting `tipo_scarico` chooses ("R" the archives).
bool scaricaListino(Session &s, const SceltaAggiornamento &scelta, const Avvisi &avvisi = {});

} // namespace download
