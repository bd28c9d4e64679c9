#pragma once

#include "promotions/promozione.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class Database;

// The lines of one promotion as the promotion lines window art19 lists them, and what the window
// stores in them (the quantity to order, the unit).
namespace promozioni {

// The grid's columns as its query gives them (the fixed column aside).
enum ColonnaRighe
{
    ColQta,
    ColCodInt,
    ColEan,
    ColDescArt,
    ColUM,
    ColImb,
    ColCosto,
    ColIva,
    ColPrzPro,
    ColMarg,
    ColStato,
    ColPrzVen,
    ColMargVen,
    ColCodFor,
    ColTOff,
    ColCodrep,
    ColCodfor,
    ColGruppo,
    ColBns,
    ColCosVen
};

// The grid's query: the column list, a filter of the promotion with bound values, an order. The
// print and the workbooks read the lines of the grid's last query through it.
struct QueryRighe
{
    QString where;
    QVariantList params;
    QString ordine;

    QString sql() const;

    // The load: the promotion's lines to be shown, by group code and description.
    static QueryRighe caricamento(const Promozione &p);
    // Searches over every line of the promotion: the text anywhere in the description, the
    // article code whole, the text anywhere in the barcode. Typed text is matched literally.
    static QueryRighe descrizione(const Promozione &p, const QString &testo);
    static QueryRighe codice(const Promozione &p, const QString &testo);
    static QueryRighe ean(const Promozione &p, const QString &testo);
};

// Stores the unit or the quantity of the promotion's line bns; false when there is no such line.
bool salvaUnita(Database &db, const Promozione &p, int bns, const QString &unita);
bool salvaQuantita(Database &db, const Promozione &p, int bns, double sel);
// A quantity typed for a line the promotion no longer holds (%1: the line).
extern const QString msgRigaNonPiu;

// The lines of the promotion with a quantity and a barcode: what "Crea Ordine " needs.
int righeScelte(Database &db, const Promozione &p);

// A line as the promotion sheet and the workbooks read it, by the grid query's names.
struct RigaPromozione
{
    QVariant codInt, gruppo, ean, descArt, costo, marg, przven, iva, przpro, stato;
};
std::vector<RigaPromozione> leggiRighe(Database &db, const QueryRighe &query);

} // namespace promozioni
