#pragma once

#include "terminals/engine/readingimport.h"
#include "terminals/engine/tracciato.h"

#include <QString>
#include <vector>

class Printer;

// The printed report of the readings whose article is not in the catalogue.
namespace terminals {

inline const QString nonTrovato = QStringLiteral("Articolo non Trovato !!!!!!!  ->>");

// A piece of a printed line: its font (empty name or size 0: the printer's current one) and text.
struct ReportSegment
{
    QString text;
    QString font;
    double size = 0;
};
using ReportLine = std::vector<ReportSegment>;

// The barcode-font text of a 13-digit code as read, when its check digit is right; empty
// otherwise (the code is then printed as text, never with a digit of our own).
QString barcodeOfCode(const QString &code);

// The report's lines. barcodes: the shop prints codes not found as barcodes (stampa_non_trovati 1).
std::vector<ReportLine> reportLines(ReportForm form, const std::vector<NotFound> &notFound, bool barcodes);

// Prints the lines one under the other, going on to a new page when one is full, and ends the
// document. False (with the printer's reason) when the document could not be handed over.
bool printReport(Printer &printer, const std::vector<ReportLine> &lines);

} // namespace terminals
