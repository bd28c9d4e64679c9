#pragma once

#include <QString>

class Database;

// Applies the barcode conversion rows of supplier 1 (`eanconv`) to the catalogue: the price of each
// converted article recomputed from its list price `przori` (only when the shop's setting
// `applica_tabella` is 1), and every alternative barcode registered in `codean` for the same
// article unless the barcode is already there. Applying it twice changes nothing the second time.
namespace download {

struct ConversioneOutcome
{
    bool done = false;
    int prezzi = 0;  // articles whose price was written
    int barcode = 0; // barcodes added
    QString error;   // the database's reason when not done: nothing was changed
};

// One transaction; never throws.
ConversioneOutcome tabella_conversione(Database &db, int applicaTabella);

// The same inside the caller's transaction (the price list's own, so that a stop leaves the
// catalogue as it was or converted, never half of it); throws DbError.
ConversioneOutcome applicaConversione(Database &db, int applicaTabella);

} // namespace download
