#pragma once

#include "core/currentorder.h"

#include <optional>
#include <QString>

class Database;
class Session;
namespace catalogo {
class Catalogo;
}

// Quick line entry: how a typed code becomes an article, and the line writer `carica`.
// Plain logic; the windows Ord01 and Ord01b only gather their boxes and show the messages.
namespace orders::veloce {

// Messages of the window (Critical icon, no title).
extern const QString msgQuantitaErrata;
extern const QString msgUnitaNonValida;
extern const QString msgArticoloInesistente;
extern const QString msgColliZero;
extern const QString msgNessunCliente;
// A line held back for naming another product, typed again (Information): %1 its number, %2 the
// article as it is now, %3 and %4 the quantity and unit typed; after it, where the list's VAT rate
// is not the line's, the two rates.
extern const QString msgRigaRibattuta;
extern const QString msgIvaRibattuta;

enum class Variante
{
    Ord01,
    Ord01b,
};

// Input mode of the code box: option "Codice/Ean" (`zado`) or "Nr.Riga" (`Sorv`).
enum class Modo
{
    CodiceEan,
    NrRiga,
};

// What a typed code stands for.
struct Codice
{
    enum class Tipo
    {
        Barcode, // looked up in codean by its 13-character key
        Interno, // in-store code: the article code sits in characters 3 to 11
        Articolo // the article code itself
    };
    Tipo tipo = Tipo::Articolo;
    QString chiave; // barcode key (Barcode only)
    qint32 codart = 0;
};

// Enter in the code box and `carica`: decided by the value. In "Codice/Ean" a value up to nine
// nines or from eleven nines on is a barcode (a text longer than 12 characters is its own key, cut
// to 13; otherwise the value with 13 digits); a value in between is an in-store code.
// In "Nr.Riga" the text is the article code.
Codice classificaInvio(const QString &testo, Modo modo);

// A click in the quantity box: decided by the length, whatever the mode. Longer than 7 characters
// is a barcode (8 characters padded to 13 digits; longer ones cut to 13, not padded); shorter texts
// are the article code.
Codice classificaClick(const QString &testo);

// The catalogue fields a line takes.
struct Articolo
{
    qint32 codart = 0;
    QString desart;
    QString umart;
    double imbart = 0;
    qint32 ivart = 0;
    double przart = 0;
    double przoff = 0;
    QString ea1art;
    // What a totalling run copies into the line (null when the catalogue holds none).
    QString tipoff;
    QString tipart;
    QString desgru;
    qint32 codgru = 0;
    QString dessot;
    QString desa50;
};

// The article a code stands for: barcodes through codean. Nothing when the barcode or the article
// is missing; `barcodeMancante` tells which.
std::optional<Articolo> trovaArticolo(catalogo::Catalogo &catalogo, const Codice &codice,
                                      bool *barcodeMancante = nullptr);
std::optional<Articolo> leggiArticolo(catalogo::Catalogo &catalogo, qint32 codart);
// One-off look-ups.
std::optional<Articolo> trovaArticolo(Database &db, const Codice &codice, bool *barcodeMancante = nullptr);
std::optional<Articolo> leggiArticolo(Database &db, qint32 codart);

// The barcode of a line: the article's main one, or its first barcode in codean when the main one
// is "0000000000000", or "0000000000000" when it has none.
QString eanRiga(Database &db, const Articolo &articolo);

// The boxes of the window at a confirmation.
struct Voce
{
    QString codice;   // codarw
    QString quantita; // colliw
    QString unita;    // umw
    QString note;     // Notew
    Modo modo = Modo::CodiceEan;
};

struct Esito
{
    enum class Stato
    {
        Scritto,
        CodiceVuoto,         // silent
        QuantitaErrata,      // not a whole quantity, or above 1000 in Ord01
        UnitaNonValida,      // empty unit box
        BarcodeInesistente,  // the boxes keep their contents
        ArticoloInesistente, // the quantity box is emptied
        ColliZero,
        NessunOrdine, // the current order has no header and none can be written
    };
    Stato stato = Stato::CodiceVuoto;
    QString messaggio; // empty when nothing is to be shown; with Scritto, for information
    qint32 bns = 0;    // line written
    bool sostituita = false;
};

// The largest quantity Ord01 takes.
inline constexpr qint32 quantitaMassimaOrd01 = 1000;

// The quantity as `carica` accepts it, by the order's one rule for a typed quantity (a whole number
// of digits, "-" before it for goods taken back: orders::quantitaConSegno) in both windows; Ord01
// takes up to quantitaMassimaOrd01.
// Nothing when refused: `carica` then says "quantita errata" in both windows, and "Il Numero Colli è
// zero" only for a zero.
std::optional<qint32> quantitaAccettata(const QString &testo, Variante variante);

// `carica`: checks the boxes and writes one line of `ordine`, the order the window was handed.
// `sostituisci` names the line the editor opened for change; only that line is rewritten, or,
// without one, the order's line of the article held back because its code now names another
// product (rigaDiAltroProdotto; said in the outcome's message); every other entry becomes a new
// line under the order's next free number. A line held back is rewritten at its own price. The line
// is written as a totalling run would leave it (the catalogue's fields, a "CT" or "PZ" total to the
// cent), and the
// header's totals follow by its amounts: nothing else of the order is read again. A line rewritten
// keeps its barcode when that is one of the article's (the same product, catalogo::stessoProdotto);
// else it takes eanRiga. On success sets
// ean_corrente, prima_riga (the page of 19 that holds the line) and numero_riga (the next free
// number); the editor refresh is left to the caller.
Esito carica(Session &session, const OrderKey &ordine, const Voce &voce, Variante variante,
             std::optional<qint32> sostituisci);

// "ELIMINA": deletes the line the editor opened for change (`riga`) of `ordine`, when it still
// exists; with no such line nothing is deleted. prima_riga follows the line number. True when a
// line was deleted; Refused, deleting nothing, when the order is no longer to send.
bool elimina(Session &session, const OrderKey &ordine, std::optional<qint32> riga);

// Loading: numero_riga becomes the next line number of `ordine` when it was 0 and the order has
// lines. True when numero_riga names an existing line to change (Ord01 only).
bool inizializzaRiga(Session &session, const OrderKey &ordine, Variante variante);

// Lines are never written without the order's header: writes the header of `ordine` from the
// session's customer and site when it is missing. False when there is no order to write (number
// or codice_cliente 0).
bool assicuraTestata(Session &session, const OrderKey &ordine);

} // namespace orders::veloce
