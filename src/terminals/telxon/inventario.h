#pragma once

#include "readings/tracciato.h"
#include "terminals/engine/readingimport.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

class Database;

namespace catalogo {
class Catalogo;
}

// The Telxon inventory: the readings of the Telxon inventory file stored as the rows of one year
// and month of `inventario` (datinv.db), priced and described from the catalogue.
namespace terminals::telxon {

using namespace readings;

// One row of `inventario` as the transfer writes it (articolo is always 0, imballo always 1).
struct RigaInventario
{
    QString ean;         // the code exactly as read
    double prezzo = 0;   // przart as the catalogue stores it; 0 when not found
    double quantita = 0; // the quantity read
    double colli = 0;    // the quantity when found, else 0
    QString descrizione; // 30 characters
    qint32 iva = 0;
    QString unitam; // 2 characters
    double totrig = 0;
    bool trovato = false;
};

// The row of a reading: a code that is no barcode of `codean`, or whose article `articolo` lacks,
// gives the not-found row.
RigaInventario rigaInventario(catalogo::Catalogo &catalogue, const Reading &reading);

// The year (4 digits) and month (1 to 12) typed; nothing when either is not.
struct PeriodoInventario
{
    int anno = 0;
    int mese = 0;
};
std::optional<PeriodoInventario> periodoInventario(const QString &anno, const QString &mese);

struct EsitoInventario
{
    bool ok = false;
    int righe = 0;
    int nonTrovati = 0;
    // The lines that gave no row, for the message that lists them: readings whose quantity has a
    // fraction (skipped, code: the code as read), records that end inside a field (cut).
    ImportOutcome scartate;
    int failedLine = 0; // the file line a failure stopped at (0: none)
    QString reason;
};

// Adds a row per reading of the file's rows to `inventario` in one transaction (nothing on
// failure), but for a quantity with a fraction, which the row would carry as 0, and a record that
// ends inside a field: those are listed. The catalogue is read from the main database.
EsitoInventario importaInventario(Database &inventario, Database &dati, const SourceRows &rows,
                                  PeriodoInventario periodo);

} // namespace terminals::telxon
