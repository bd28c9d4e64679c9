#pragma once

#include "core/orderkey.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <QVariant>

class Database;

// The orders chosen for sending (header state "I", marked "X" in the order list) and their lines.
// One selection serves the order file or document and the marking that follows it, so that only
// what went out is marked as sent.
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

    OrderKey order() const { return {key.anno, key.numero}; }
};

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

struct Selection
{
    QList<OrderKey> orders; // every chosen header in state "I", with or without lines
    QList<SelectedLine> lines;

    bool isEmpty() const { return lines.isEmpty(); }
};

// The chosen orders in state "I" of every year and their lines in the given order.
Selection chosenOrders(Database &db, LineOrder order);

// A text field's value: empty for null.
inline QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace sending
