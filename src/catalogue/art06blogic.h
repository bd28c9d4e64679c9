#pragma once

#include "core/currentorder.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class Database;
class Session;

// The price-list browser art06b without its widgets: the grid query and its searches, the group
// tree, the "Ord" column, the units and quantities typed against articles, and the order made
// from them.
namespace catalogue::listino {

// Columns of the grid query (the view's vertical header stands for the hidden fixed column).
enum Colonna
{
    ColCodice = 0,
    ColDescrizione,
    ColEan,
    ColGruppo,
    ColSottogruppo,
    ColUM,
    ColImb,
    ColPrezzo,
    ColIva,
    ColFornitore,
    ColColli,
    ColOrd,
    ColOff,
    ColPrzoff,
    NumeroColonne
};

// The grid query: the fixed select, a filter and an order clause. Typed and stored texts are
// bound values, never part of the statement; LIKE patterns match them literally.
struct Query
{
    QString where;
    QVariantList params;
    QString ordine;

    QString sql() const;

    // Opening and an empty description search: the whole catalogue, every list kind, by description.
    static Query apertura();
    // The article of a code.
    static Query codice(double codart);
    // The article a barcode belongs to, of any kind.
    static Query ean(qint32 codare);
    // Description containing testo, and supplier containing fornitore when that is not empty.
    static Query descrizione(const QString &testo, const QString &fornitore);
    // Supplier containing fornitore in the list kind, narrowed by the group, sub-group and
    // description texts that are not empty.
    static Query fornitore(const QString &fornitore, const QString &tipges, const QString &gruppo,
                           const QString &sottogruppo, const QString &descrizione);
    // One group or one sub-group (of every group) of the list kind.
    static Query gruppo(const QString &gruppo, const QString &tipges);
    static Query sottogruppo(const QString &sottogruppo, const QString &tipges);
    // Every article with a quantity above 0, by description ("Conferma").
    static Query selezione();
};

// The price sort's order clause; turns verso_ordinamento, which the order editor's article list
// shares (the first sort of a run is by falling price).
QString ordinePrezzo(Session &session);

// The code search: the codes to try in turn, the typed one and the one without its last digit.
std::vector<double> codiciDaProvare(double codice);

// The 13-character key of a typed barcode number (zeros on the left).
QString chiaveEan(double numero);

// Apostrophes doubled, as the description box shows a searched text; and back.
QString raddoppia(const QString &testo);
QString dimezza(const QString &testo);

// A group of the tree with its sub-groups, in name order.
struct Gruppo
{
    QString nome;
    QStringList sottogruppi;
};
std::vector<Gruppo> albero(Database &db, const QString &tipges);

// The window title from the price list's row and the list kind.
QString titolo(Database &db, const QString &codiceListino, const QString &tipoGestione);

// Stores a unit chosen in the grid; false when the article is not there.
bool scriviUnita(Database &db, qint32 codart, const QString &unita);

// "Conferma": the order written from the quantities.
struct Ordine
{
    bool nuovo = false;
    qint32 anno = 0;
    qint32 numero = 0;
    qint32 ultimaRiga = 0;
    int righe = 0;
    QString dataOrdine; // dd/mm/yyyy: a new order's own, an open one's from its header
};
// Every article with a quantity becomes a line, in description order: appended to `ordine` (the
// order the list was handed), or a new order when it was handed none. Lines, header and emptied
// quantities are written in one transaction; the caller hands the order over. Throws
// orders::Refused when the order is sent, gone or full, DbError on a failed write (nothing
// written either way).
Ordine creoOff(Session &session, const std::optional<OrderKey> &ordine);

extern const QString msgEanNonEsiste;
extern const QString msgConferma;
// The confirmation's question, naming the order the quantities go to (none: a new order).
QString domandaConferma(const std::optional<OrderKey> &ordine);
extern const QString titoloConferma;
extern const QString msgNessunaQuantita;

} // namespace catalogue::listino
