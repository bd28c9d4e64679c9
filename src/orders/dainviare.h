#pragma once

#include "core/orderkey.h"

#include <functional>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// The orders a sending takes, in one place for the order list behind the sending window, the
// totals it shows, the file or document it builds, the mails and the marking: the orders marked
// "X" in the order list and still to send ("I"), of any year; of each, the lines not sent yet.
// An order none of whose lines is still to send has nothing to carry and is never taken.
namespace orders {

// The FROM and WHERE of those lines: headers as `t`, lines as `m`, the headers leading the join,
// and `join` (further joins on them) before the WHERE. The caller names the columns before it and
// may add an ORDER BY after it.
QString righeDaInviare(const QString &join = {});

// A product as a line or a typed quantity names it: the article's description and VAT rate.
struct Prodotto
{
    QString descrizione;
    QVariant iva; // null: none
};

// What makes `ora` another product than `prima` to the clerk's eye, in her words ("ora
// DESCRIZIONE", "IVA da A a B"): the words of the description, whatever their case and spacing,
// and the VAT rate. Empty when it is the same product. A description `prima` holds cut to `campo`
// characters is compared with the one of `ora` cut alike (0: whole).
QStringList altroProdotto(const Prodotto &prima, const Prodotto &ora, qsizetype campo = 0);

// A line still to send whose article code the catalogue now gives to another product: sent as it
// stands, the distributor would ship what the code names today. The product a line names is its
// code with the words and VAT rate its road wrote it from: the list's article, or a promotion line
// (locmo) of that code with one of its barcodes (codean), as the offers give it; a line that names
// either is no other product, and a promotion's order is never held for a VAT rate. Its order does not go
// until the clerk types the line again in the order's quick entry (it then takes the article as it is now, at
// the line's price) or deletes it.
struct RigaDiAltroProdotto
{
    OrderKey ordine;
    qint32 bns = 0;
    qint32 articolo = 0;
    QString descrizione; // the line's
    QStringList cambi;   // as altroProdotto() says them
};

// What the article, as the catalogue holds it now (`desart`, `ivart`; null when the catalogue has
// no such article), changed of the product a line names, in the clerk's words: the words and the
// VAT rate, each named as such; empty when the line names its article's product. A line written
// without a description or a VAT rate (0) is not compared on it. Whether a line is held is the
// statement's rule (altroProdottoSql), which also knows the offers' words.
QStringList cambiDellaRiga(const QVariant &descrizione, const QVariant &iva, const QVariant &desart,
                           const QVariant &ivart);

// The rule in SQL, over a line `m` and its catalogue article `a`, with the SQL function it calls
// defined on the connection: true for the lines held as another product (RigaDiAltroProdotto), so
// that a statement reading many lines hands cambiDellaRiga only those.
QString altroProdottoSql(Database &db, const QString &m, const QString &a);

// What releases such a line, in the clerk's words: every message that names one says it.
extern const QString comeSbloccare;

// The order's first such line of the article: the one that typing the article again in the order's
// quick entry rewrites (rather than adding a second line). Nothing when the order has none.
std::optional<qint32> rigaDiAltroProdotto(Database &db, const OrderKey &ordine, qint32 articolo);

// The description a confirmation of the order's line `bns` writes, when it is not the one the line
// holds: the line's code now names another product. Nothing otherwise.
std::optional<QString> articoloOra(Database &db, const OrderKey &ordine, qint32 bns);

// Every such line of the orders still to send, chosen for the sending or not, by order and line.
// The statement picks them among the unsent lines; `avanzamento`, when given, hears how far it is
// (0 to 1000) as it goes.
QList<RigaDiAltroProdotto> righeDiAltroProdotto(Database &db,
                                                const std::function<void(int)> &avanzamento = {});

// The statement that picks them among the lines whose article's code lies from ?1 to ?2 (their
// columns: year, number, line, article, its description and VAT rate, the article's), with the SQL
// function it calls defined on the connection.
QString righeDiAltroProdottoSql(Database &db);

// What the clerk reads of them: each order, line, article and what changed, that its order is not
// sent until the line is typed again or deleted, and how; empty when there are none.
QString messaggioAltroProdotto(const QList<RigaDiAltroProdotto> &righe);

// A line still to send that names no article the catalogue has (its code has none, or it has no
// code and its barcode is none the catalogue knows): sent, the distributor could ship nothing or
// anything. Its order does not go until the clerk types the code again (the line keeps the code
// read) or deletes the line.
struct RigaSenzaArticolo
{
    OrderKey ordine;
    qint32 bns = 0;
    qint32 articolo = 0;
    QString codice;      // the barcode the line keeps, as read
    QString descrizione; // the line's
};

// The same rule in SQL, over a line `m` and its catalogue article `a` joined by its code (null when
// the catalogue has none): true for such lines.
QString senzaArticoloSql(const QString &m, const QString &a);

// What the clerk reads of them, as of the lines of another product; empty when there are none.
QString messaggioSenzaArticolo(const QList<RigaSenzaArticolo> &righe);

} // namespace orders
