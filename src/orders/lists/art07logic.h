#pragma once

#include "core/currentorder.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class MessageService;
class Session;
namespace ui {
class SqlGridModel;
}

// The article list of the order editor (art07) and the picker of the conversion card (art07b):
// the list query, its searches, the "Ord" column, the quantities being chosen and the line writer.
namespace orders::articoli {

// Grid columns of the list query (the view's vertical header stands for the fixed column).
enum Colonna
{
    ColColli = 0,
    ColOrd,
    ColCodice,
    ColDescrizione,
    ColUnitaM,
    ColImballo,
    ColPrezzo,
    ColIva,
    ColGruppo,
    ColEan,
    ColFornitore,
    ColMarchio,
    ColOff,
    ColPrzoff,
    NumeroColonne
};

// The list query: the fixed select, a filter and an order clause. Typed texts are bound values,
// never part of the statement.
struct Lista
{
    QString where;
    QVariantList params;
    QString ordine;

    QString sql() const;
    // The values to bind: the year whose unsent lines "Ord" shows, then the filter's.
    QVariantList valori(qint32 anno) const;

    // Opening: the articles of a list kind, those being ordered first, then by description.
    static Lista apertura(const QString &tipoGestione);
    // Search by description: the text anywhere in it, taken literally ('%', '_' included);
    // an empty text lists the whole kind.
    static Lista descrizione(const QString &testo, const QString &tipoGestione);
    // Search by barcode: the one article found, of any kind.
    static Lista codice(qint32 codart);
    // Every article with a quantity, of any kind, by code (the line writer).
    static Lista selezionati();
};

// Price sort: the same filter ordered by list price. Turns verso_ordinamento, which the price
// list window shares: the first sort is descending, each further one reverses it.
Lista ordinaPrezzo(Session &session, const Lista &lista);

// The article of the first barcode that contains the typed text (taken literally); 0 when the
// text is empty or no barcode contains it.
qint32 cercaBarcode(Database &db, const QString &testo);

// A key typed in the quantity cell: a number replaces the article's colli, any other text leaves it;
// an empty text changes nothing. True when colli was written; throws DbError when the database
// refuses the write.
bool scriviQuantita(Database &db, qint32 codart, const QString &testo);

// The quantity typed in either list's cell written (scriviQuantita); an article no longer in the
// catalogue is told (msgArticoloNonPiu). True when written.
bool quantitaScritta(Database &db, MessageService &messages, qint32 codart, const QString &testo);
// %1: the article's code.
extern const QString msgArticoloNonPiu;

// The "Colli" cell of the rows of article `codart` in a list (either list: its code and quantity
// columns) as the catalogue holds it now: a quantity typed in the other list shows here.
void mostraColli(Database &db, ui::SqlGridModel &lista, int colCodice, int colColli, qint32 codart);

// The price of a line: the offer price when above 0, else the list price with the site markup.
double prezzoRiga(double przart, double przoff, double ricarico);

extern const QString msgNessunProdotto;
extern const QString msgEanNonEsiste;
QString msgNonOrdinabile(const QString &descrizione);

// "Confermi ": each article with a quantity becomes a new line of `ordine`, the order the list was
// handed, and its colli is emptied, all in one transaction.
struct Conferma
{
    bool nessuno = false;     // nothing had a quantity
    bool senzaOrdine = false; // no order to write to: nothing written
    QStringList avvisi;       // one warning per article with marchio "N" (ordered all the same)
    int righe = 0;
    qint32 ultimaRiga = 0;
};
// The editor shows another order than the one the list was opened for: whether the quantities go
// into the one it shows now (nothing is written otherwise).
QString domandaOrdineCambiato(const OrderKey &aperto, const OrderKey &ora);
// The warnings come first so the window can show them before anything is written.
QStringList avvisiConferma(Database &db);
Conferma conferma(Session &session, const OrderKey &ordine);

// The picker's hand-over: the barcode as 13 characters (shorter ones padded with blanks).
QString eanCorrente(const QString &ean);

} // namespace orders::articoli
