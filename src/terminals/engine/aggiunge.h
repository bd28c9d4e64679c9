#pragma once

#include "terminals/engine/readingimport.h"

struct ReportForm;

// "Aggiunge a Ordine": the readings of a window added to an order already written. Every window
// that offers it reads its records its own way and hands the readings to this one target.
namespace terminals::targets {

// The order named by the job (it must exist and still be in state "I", else nothing is written):
// each reading's code (an 8-character one with "00000" in front) is sought as part of a barcode;
// a reading whose barcode the order already holds adds its quantity to that line, any other gives
// a new line after the order's highest line number. A reading whose article is not found still
// gives a line, of the article 999999, and is listed.
const TargetRule &aggiungeAOrdine();

} // namespace terminals::targets

namespace terminals::forms {
// The 40-character record followed by " Articolo non Trovato ", in the printer's font.
const ReportForm &recordNonTrovato();
} // namespace terminals::forms
