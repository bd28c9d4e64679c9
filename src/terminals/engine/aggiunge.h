#pragma once

#include "terminals/engine/readingimport.h"

#include <functional>
#include <vector>

namespace terminals {
struct ReportForm;
} // namespace terminals

namespace catalogo {
class Catalogo;
struct Articolo;
} // namespace catalogo

// "Aggiunge a Ordine": the readings of a window added to an order already written. Every window
// that offers it reads its records its own way and hands the readings to this one target.
namespace terminals::targets {

using namespace readings;

// The order named by the job (it must exist and still be in state "I", else nothing is written):
// each reading's code (an 8-character one with "00000" in front) is sought as part of a barcode;
// a reading whose barcode the order already holds adds what it asks (its quantity in its article's
// unit) to that line, by the merge rule of every road (orders::destinazione: as asked into a line
// of that unit or of none, converted into one of cartons or pieces its pieces fill whole); any
// other gives
// a new line after the order's highest line number. A reading whose article is not found still
// gives a line, of the article 999999, and is listed.
const TargetRule &aggiungeAOrdine();

// What the lookup of a reading gives the append: the barcode the order's lines are searched for
// and a new line carries (empty: none), and the article (0: none).
struct AppendMatch
{
    QString ean;
    qint32 article = 0;
    catalogo::ArticoloLetto letto; // what the lookup read of the article, for the line's read
};
using AppendLookup = std::function<AppendMatch(Database &, catalogo::Catalogo &, const Reading &)>;
// The codes the lookup looks for inside the barcodes for the run's readings, named before the
// first so that they are looked for together.
using AppendSeeks = std::function<std::vector<QString>(const std::vector<Reading> &)>;

// The same append with a window's own lookup of a reading (its code rules and ladder) in place
// of the search of the code as part of a barcode.
TargetRule aggiungeAOrdine(AppendLookup lookup, AppendSeeks seeks = {});

// An order line of the article's catalogue values (a missing article: the line of article 999999),
// with no quantity yet.
orders::Line catalogueLine(const std::optional<catalogo::Articolo> &article, qint32 code, const QString &ean);

} // namespace terminals::targets

namespace terminals::forms {
// The 40-character record followed by " Articolo non Trovato ", in the printer's font.
const ReportForm &recordNonTrovato();
} // namespace terminals::forms
