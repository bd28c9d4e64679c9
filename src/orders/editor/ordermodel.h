#pragma once

#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "platform/vb/currency.h"

#include <optional>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class Database;
class Session;

// The open order of the editor: its lines, the totalling routines and the header writer, as plain
// logic over the main database and the session's hand-over variables.
namespace orders {

// One row of the editor's line query, under the names of the grid's columns.
struct LineRow
{
    QVariant articoli;
    QVariant colli; // movimenti.quantita
    QString codiceEan;
    QString descrizione;
    QString um;
    QVariant imb;
    QVariant prezzo;
    QVariant iva;
    QVariant totale;
    QVariant pezzi; // movimenti.colli
    qint32 anno = 0;
    qint32 numero = 0;
    qint32 bns = 0;
    QString gruppoMerc;
    QString note;
    QString tipoff;
    QString tipart;
    QVariant codgru;
    QString des50;
    QString dessot;
};

// The editor's line query: which lines of the order and in which order. Typed texts are bound,
// never pasted into the statement.
struct LineQuery
{
    enum class Kind
    {
        FromLine,    // bns >= primaRiga, by line number (load, paging)
        All,         // every line, by line number
        Barcode,     // eanrig >= text, by barcode
        Description, // descrizione contains the trimmed text, by description
    };

    Kind kind = Kind::FromLine;
    qint32 anno = 0;
    qint32 numero = 0;
    qint32 primaRiga = 0;
    QString text;

    static LineQuery fromLine(qint32 anno, qint32 numero, qint32 primaRiga);
    static LineQuery all(qint32 anno, qint32 numero);
    // An empty text gives every line in line order.
    static LineQuery barcode(qint32 anno, qint32 numero, const QString &text);
    static LineQuery description(qint32 anno, qint32 numero, const QString &text);

    QString sql() const;
    QVariantList params() const;
    bool operator==(const LineQuery &) const = default;
};

// A field's value as the grid and the print show it: numbers plainly with the decimal comma,
// an empty field as an empty text.
QString testoCampo(const QVariant &value);

std::vector<LineRow> readLines(Database &db, const LineQuery &query);

// The texts of the total boxes: txtimp, txttiva, txttot ("#,###,###.00"), totcow ("###,###"), artiw.
struct TotalTexts
{
    QString txtimp;
    QString txttiva;
    QString txttot;
    QString totcow;
    QString artiw;
};
TotalTexts totalTexts(const OrderTotals &totals);

// What the editor shows of the header after its load; its site once the load wrote the header
// (sedeDellaTestata).
struct HeaderView
{
    bool exists = false;
    QString cliente; // customer box
    QString codcliw; // customer code
    QString stato;   // fl3ts ("I", "T", "A"), empty when none
    QString tipoMerce;
};

// A choice of a header's box: the text it shows and the code it stands for.
struct VoceElenco
{
    QString testo;
    QVariant codice;
};
// The customers by name, and a customer's sites by name.
std::vector<VoceElenco> elencoClienti(Database &db);
std::vector<VoceElenco> elencoSedi(Database &db, qint32 codcliente);

// Load steps of the editor: resets codice_sede, ricarico_sede, prima_riga; takes customer, site
// and price list from an existing header; "01" for a price list whose value is 0.
HeaderView caricaTestata(Session &session);

// Paging by a page of lines: the first line number of the next or previous page, stepping back
// when no line is there.
qint32 paginaAvanti(Database &db, qint32 anno, qint32 numero, qint32 primaRiga);
qint32 paginaIndietro(Database &db, qint32 anno, qint32 numero, qint32 primaRiga);

// The site the header of `ordine` holds once the load wrote it (the session's when it has no
// header): the site box shows it, and the session takes it.
struct SedeTestata
{
    qint16 codsede = 0;
    QString nome;
};
SedeTestata sedeDellaTestata(Session &session, const OrderKey &ordine);

// Site choice: stores the site in the header of `ordine` (the order the editor shows) when the
// header exists, its name the store's, then sets codice_sede, nome_sede and ricarico_sede. Refused,
// changing nothing, when the header went to the distributor.
void sceltaSede(Session &session, const OrderKey &ordine, qint16 codsede);

} // namespace orders
