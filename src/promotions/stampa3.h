#pragma once

#include "promotions/promozione.h"
#include "promotions/righe.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

class Printer;
class Session;

// The promotion sheet: a landscape table (user scale 650 x 450) of the lines the grid of art19
// shows, one boxed row per line with the catalogue's unit, pack, last cost and VAT, the offer's
// cost, margin and price, an empty quantity cell and the line's EAN-13 drawn as bars; the page
// header (testap3) carries the date, the promotion with its sell-out dates, the promotion's own
// barcode and the page number.
namespace promozioni {

// What the sheet prints of a catalogue article.
struct ArticoloStampa
{
    QVariant umart, imbart, przart, ivart;
};
using CercaArticolo = std::function<std::optional<ArticoloStampa>(qint32 codart)>;

// The 12 digits of a line's barcode: the first 12 characters of a code of 8 digits or more
// (zeros added on the right), a shorter one zero-filled on the left.
QString codiceBarreRiga(const QString &ean);
// The promotion's own 12 digits: "9999", "0000" (below 1000) or "000", the number with at least
// four digits, zeros on the right up to 12.
QString codicePromozione(qint32 numero);
// An amount with "###,##0.00", preceded by the blanks that line amounts up to five integer digits.
QString importoAllineato(double value);

// Prints the sheet on the printer and ends the document. The page counter goes on from its value.
void stampa3(Printer &printer, const Promozione &promozione, const QDate &oggi,
             const std::vector<RigaPromozione> &righe, const CercaArticolo &articolo, qint32 &numeroPagina);

// The sheet on the printer of that name (letter case aside). A name of no installed printer gets
// a message and prints nothing; on the PDF printer the sheet is a new PDF in the data folder.
void stampaFoglioPromozione(Session &session, const QString &stampante, const Promozione &promozione,
                            const std::vector<RigaPromozione> &righe, qint32 &numeroPagina);

} // namespace promozioni
