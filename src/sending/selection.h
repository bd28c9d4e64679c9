#pragma once

#include "core/orderkey.h"
#include "orders/dainviare.h"
#include "platform/db/statement.h"

#include <functional>
#include <initializer_list>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <QVariant>
#include <string_view>
#include <variant>
#include <vector>

class Database;
class MessageService;

// The orders a sending takes (orders/dainviare.h) and their lines still to send. One selection
// serves the order file or document and the marking that follows it, so that only what went out
// is marked as sent.
namespace sending {

using OrderKey = ::OrderKey;

struct LineKey
{
    qint32 anno = 0;
    qint32 numero = 0;
    qint32 bns = 0;
    bool operator==(const LineKey &) const = default;
};

inline size_t qHash(const LineKey &k, size_t seed = 0)
{
    return ::qHashMulti(seed, k.anno, k.numero, k.bns);
}

// One chosen line joined to its header and to its catalogue article. Null fields stay null.
struct SelectedLine
{
    LineKey key;
    qint16 codsede = 0;
    qint32 articoli = 0;
    QVariant eanrig, descrizione, unitam, iva, tipoff, tipart, desgru, dessot, note;
    double imballo = 0, prezzo = 0, quantita = 0, totrig = 0;
    QVariant codgru;
    // The catalogue article of the line (articolo.codart = articoli), when there is one.
    bool articoloTrovato = false;
    QVariant desa50, tipoffArticolo, tipartArticolo, data1, data2;
    // The identities of the line and of its order (0: unknown).
    qint64 identita = 0, identitaOrdine = 0;

    OrderKey order() const { return {key.anno, key.numero}; }
};

} // namespace sending

// Numbers and implicitly shared values only: a list of 30,000 lines grows by moving its memory.
Q_DECLARE_TYPEINFO(sending::SelectedLine, Q_RELOCATABLE_TYPE);

namespace sending {

// How the lines follow each other.
enum class LineOrder
{
    TypeGroup,                // movimenti.tipart, codgru: the order file and the goods-type document
    Group,                    // codgru: the department document
    GroupSubgroupDescription, // codgru, dessot, descrizione
    TypeGroupName             // tipart, desgru
};

// movimenti.sel of a line that waits while the other lines of its order went.
inline constexpr char16_t rigaInAttesa = u'P';

// A line whose quantity is not a whole number: the order file carries whole units only, so its
// order goes nowhere until the line is corrected.
struct RigaNonIntera
{
    LineKey key;
    qint32 articoli = 0;
    QString descrizione;
    double quantita = 0;
};

struct Selection
{
    QList<OrderKey> orders; // the orders taken, by year and number
    QList<SelectedLine> lines;
    // Lines with a fraction; their orders are left out whole, in orders and lines alike.
    QList<RigaNonIntera> nonIntere;
    // Lines whose article code now names another product; their orders are left out alike.
    QList<orders::RigaDiAltroProdotto> altroProdotto;
    // Lines that name no article the catalogue has; their orders are left out alike.
    QList<orders::RigaSenzaArticolo> senzaArticolo;

    bool isEmpty() const { return lines.isEmpty(); }
};

// Told as the selection is read: the share of the lines read so far, in percent.
using Avanzamento = std::function<void(int percento)>;

// The orders a sending takes, of every year, and their lines still to send in the given order.
Selection chosenOrders(Database &db, LineOrder order, const Avanzamento &avanzamento = {});

// The tests' view, which no window or run reads: a line of an order as stored now, read as the
// selection reads a line, whatever its state.
struct RigaScritta
{
    SelectedLine riga;
    bool inviata = false; // flagged as sent
};
// One order's lines by number.
std::vector<RigaScritta> righeScritte(Database &db, qint32 anno, qint32 numero);

// Keeps only these orders in the selection.
void soltanto(Selection &selection, const QSet<OrderKey> &ordini);

// What the clerk reads about the lines with a fraction, those whose code now names another product
// and those that name none: each order, line and article, and that the order is not sent until the
// line is corrected; empty when there are none.
QString messaggioNonIntere(const Selection &selection);
// Shows that message, when there is one.
void avvisaNonIntere(MessageService &messages, const Selection &selection);
// Why a build with no line to send stops: no order chosen, or every chosen one held back by a line
// to correct (those of that message).
QString nienteDaInviare(const Selection &selection);

// A text field's value: empty for null.
inline QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A column of a stored line that makes its content (contenuto.h), as the sending reads it: its SQL
// over the line as `m` and its catalogue article as `a`, the name it has in the statement, and the
// field of SelectedLine it fills.
struct ColonnaRiga
{
    const char *sql;
    const char *nome;
    std::variant<qint32 SelectedLine::*, double SelectedLine::*, QVariant SelectedLine::*> membro;
};
// Every such column, in one table.
const std::vector<ColonnaRiga> &colonneDellaRiga();
// Those of the table with these names, in its order; all of them when none is named.
std::vector<const ColonnaRiga *> colonneDellaRiga(std::initializer_list<std::string_view> nomi);
// ", m.articoli AS articoli, ..." of the columns, for a statement to select them.
QString selezionate(const std::vector<const ColonnaRiga *> &colonne);

// Reads those columns of the row a statement stands on into a line, each found by its name once,
// when the reader is made. Lines in order repeat their texts (a unit, a VAT rate, a group, an
// offer's days): each is decoded once while it repeats.
class LettoreColonne
{
public:
    LettoreColonne(const Statement &q, const std::vector<const ColonnaRiga *> &colonne);
    void leggi(SelectedLine &l);

private:
    struct Posto
    {
        const ColonnaRiga *colonna;
        int indice;
        Statement::Ultimo ultimo;
    };
    const Statement &q;
    std::vector<Posto> m_posti;
};

} // namespace sending
