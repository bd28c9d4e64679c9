#pragma once

#include "download/collegamento.h"

#include <memory>

class Office;
class Session;

// The supplier documents fetched from the servers into the shop's documents folder, then
// reshaped. A document is deleted on the server only once its local copy is complete; the
// customer code of a site is the road's own and changes no setting.
namespace download {

struct EsitoDocumenti
{
    bool collegato = false;
    int scaricati = 0;
    QString errore; // what failed in the reshaping
};

// `scarico_fatture`: the shop's documents from the supplier-documents server, then padded copies
// ("V") or workbooks ("E") by `tipo_file_fatture`.
EsitoDocumenti scarico_fatture(Session &s, const Stato &stato = {}, std::shared_ptr<Office> office = {});

// `Scarico_Fatture_Sedi`: the documents of every delivery site of the shop from the order server,
// then merged into "fatture.txt".
EsitoDocumenti Scarico_Fatture_Sedi(Session &s, const Stato &stato = {});

// The road the shop's setting `scarico_sedi` chooses.
EsitoDocumenti scaricaDocumenti(Session &s, const Stato &stato = {});

} // namespace download
