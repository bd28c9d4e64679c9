#pragma once

#include "readings/tracciato.h"
#include "terminals/engine/readingimport.h"

#include <functional>
#include <QString>
#include <vector>

class Session;

class Printer;

// The printed report of the readings that gave no order line. Each layout names its form; the
// window profile says when it prints (its gate).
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

// How the barcode of an entry is drawn.
struct BarsRule
{
    enum class From
    {
        CheckedCode, // a 13-digit code whose check digit is right; otherwise the code as text
        FirstTwelve, // EAN-13 bars of the first 12 digits, the check digit worked out anew
        Ean8         // EAN-8 bars of the first 7 digits of an 8-digit code, check digit anew
    };
    From from = From::CheckedCode;
    QString font = QStringLiteral("Code EAN13");
    double size = 24;
};

// A report form: the printed lines of one entry. barcodes: the shop prints codes not found as
// barcodes (stampa_non_trovati 1).
struct ReportForm
{
    QString name;
    std::function<std::vector<ReportLine>(const NotFound &, bool barcodes)> lines;

    // Text lines in the printer's font; a missing article's line shows no code.
    static const ReportForm Plain;
    // The same, every line showing its code.
    static const ReportForm PlainWithCodes;
    // Courier lines with the code drawn as an EAN-13 barcode where it is asked for.
    static const ReportForm Barcodes;
};

// The key a layout names its form by (Tracciato::report): the form's name, under which the form
// is kept for reportForm. Two forms of one name are a fault of the program (std::logic_error).
QString reportKey(const ReportForm &form);
// The form a layout's key names; the plain form for a layout that names none.
const ReportForm &reportForm(const Tracciato &layout);

namespace forms {
// Text lines in the printer's font; codeOnArticleLines: a missing article's line shows its code.
ReportForm plain(bool codeOnArticleLines);
// Courier 12 lines, the bars in the rule's font and size: always for a missing article, for a
// code not found only when the shop prints barcodes.
ReportForm labels(const QString &name, BarsRule bars);
} // namespace forms

// The barcode-font text of a 13-digit code as read, when its check digit is right; empty
// otherwise (the code is then printed as text, never with a digit of our own).
QString barcodeOfCode(const QString &code);
// The bars of a code by the rule; empty when the code gives none.
QString barsOf(const QString &code, BarsRule::From from);

// Puts an entry's code at the end of its line: the bars when given (in the barcode font, at that
// size), then the code as read, so that a reading the bars cannot show is still found again.
void addCode(ReportLine &line, const NotFound &n, const QString &bars, double size = 24);

// The report's lines.
std::vector<ReportLine> reportLines(const ReportForm &form, const std::vector<NotFound> &notFound,
                                    bool barcodes);

// Prints the lines one under the other, going on to a new page when one is full, and ends the
// document. False (with the printer's reason) when the document could not be handed over.
bool printReport(Printer &printer, const std::vector<ReportLine> &lines);

// Prints a list of lines on the device; a PDF device writes a document of its own in the data
// folder (named pdfName and a number), shown and named in a message. A failure is told as
// "<failure>: <the printer's reason>".
void printList(Session &session, const QString &device, const QString &pdfName,
               const std::vector<ReportLine> &lines, const QString &failure);

} // namespace terminals
