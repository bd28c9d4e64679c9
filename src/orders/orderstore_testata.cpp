/*
 * Keeps one row of table testa for each pair of anno and numero. Both ways of saving a header meet
 * in insertHeader, which testata calls only when the order has no row yet; otherwise testata and
 * scriviSede update the row in place, after testataBloccata has had its say. The site's name is
 * looked up again through nomeSede at each of these writes, so it follows the customer and site
 * code being stored. Each write runs in a Transaction and calls noteChange before the commit.
 */
#include "orders/orderstore.h"

#include "database/ordinisql.h"
#include "orders/ordertotals.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/vb/vb.h"

// An order's header: its number, its site's name, its writes (a new order's, a window's, the
// editor's site) and its read.
namespace orders {

namespace {

// Takes its values in the order anno, numero; scriviSede uses it for both its read and its update,
// so the two address the same row.
const QString testaDellOrdine = QStringLiteral("anno = ? AND numero = ?");

bool headerExists(Database &db, qint32 anno, qint32 numero)
{
    return db.first(QStringLiteral("SELECT numero FROM testa WHERE anno = ? AND numero = ?"), {anno, numero})
        .has_value();
}

} // namespace

std::optional<qint32> ultimoOrdine(Database &db, qint32 anno)
{
    // MAX over no rows still yields one row holding NULL, so the null test is what tells a year
    // without orders from one that has them.
    const QVariant last = db.scalar(QStringLiteral("SELECT MAX(numero) FROM testa WHERE anno = ?"), {anno});
    return last.isNull() ? std::nullopt : std::optional(last.toInt());
}

qint32 nextNumber(Database &db, qint32 anno)
{
    // Numbers run per year: an empty year starts at 1, and a highest number of 41 gives 42 even if
    // 17 is free. Nothing is reserved here, so look-up and insert belong in one transaction.
    return ultimoOrdine(db, anno).value_or(0) + 1;
}

QString dataTestata(Database &db, qint32 anno, qint32 numero)
{
    const QString testo =
        db.scalar(QStringLiteral("SELECT dataor FROM testa WHERE anno = ? AND numero = ?"), {anno, numero})
            .toString();
    // Only the first ten characters count, so "2024-03-05 00:00:00" becomes "05/03/2024". A
    // missing order or an unreadable date makes an invalid QDate, whose text is empty.
    return QDate::fromString(testo.left(10), QStringLiteral("yyyy-MM-dd"))
        .toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<SedeNominata> sedeNominata(Database &db, qint32 cliente, qint16 codsede)
{
    // The values below are read by position, so this column list and the order of SedeNominata's
    // fields must change together.
    Statement &q = keptStatement(
        db, ordinisql::sedeNominata(QStringLiteral("dscsede, codfat, indirizzo, cap, citta, provincia"),
                                    QStringLiteral("?1"), QStringLiteral("?2")));
    q.bind(0, cliente);
    q.bind(1, int(codsede));
    std::optional<SedeNominata> sede;
    if (q.step())
        sede = SedeNominata{
            vb::fixed(q.text(0), 35), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
    // The statement is kept for later calls, so it is reset once its row has been copied out; left
    // stepped, it would hold its read open.
    q.reset();
    return sede;
}

QString nomeSede(Database &db, qint32 cliente, qint16 codsede)
{
    const std::optional<SedeNominata> sede = sedeNominata(db, cliente, codsede);
    // An unknown site gets empty text through the same 35-character rule as a found name, so
    // callers store one form in both cases.
    return sede ? sede->nome : vb::fixed(QString(), 35);
}

// The header is also an output: on return its numero and identita are those written, and numero
// may differ from the one passed in. With 12 proposed but taken and 15 the year's highest, the
// order becomes 16.
void insertHeader(Database &db, Header &header)
{
    // The number shown when the creator loaded is only a proposal: take the next free one when
    // it was taken in the meantime. The savepoint keeps look-up and insert together.
    Transaction tx(db);
    if (header.numero == 0 || headerExists(db, header.anno, header.numero))
        header.numero = nextNumber(db, header.anno);
    QVariantMap row{
        {QStringLiteral("anno"), header.anno},
        {QStringLiteral("numero"), header.numero},
        {QStringLiteral("dataor"), dateText(header.dataor)},
        {QStringLiteral("cliente"), header.cliente},
        {QStringLiteral("dsccliente"), header.dsccliente},
        {QStringLiteral("codsede"), header.codsede},
        {QStringLiteral("dscsede"), nomeSede(db, header.cliente, header.codsede)},
        {QStringLiteral("codlis"), header.codlis},
        {QStringLiteral("fl1ts"), header.fl1ts},
        {QStringLiteral("fl3ts"), header.fl3ts},
        {QStringLiteral("identita"), header.identita = nuovaIdentita()},
    };
    // Null fields are left out of the insert, so their columns take the table's default; an empty
    // value that isn't null is still written.
    for (const auto &[name, value] :
         {std::pair(QStringLiteral("fl2ts"), &header.fl2ts),
          std::pair(QStringLiteral("ordine_tipo"), &header.ordine_tipo),
          std::pair(QStringLiteral("data1"), &header.data1),
          std::pair(QStringLiteral("data2"), &header.data2),
          std::pair(QStringLiteral("cliente_nome"), &header.cliente_nome),
          std::pair(QStringLiteral("cliente_indirizzo"), &header.cliente_indirizzo)})
        if (!value->isNull())
            row.insert(name, *value);
    if (header.promozione) {
        row.insert(QStringLiteral("anno_promozione"), header.promozione.anno);
        row.insert(QStringLiteral("numero_promozione"), header.promozione.numero);
    }
    db.insert(QStringLiteral("testa"), row);
    noteChange(db, OrderChange::Written, header.anno, header.numero);
    tx.commit();
}

void testata(Database &db, const OrderKey &ordine, const Intestazione &i)
{
    // Without a customer or an order number there is no header to save, and the call returns
    // before touching the database.
    if (i.cliente == 0 || ordine.numero == 0)
        return;
    // The header's customer and site are no part of its totals: the sums stay remembered.
    const auto sommeIntatte = ricordate(db, ordine.anno, ordine.numero);
    Transaction tx(db);
    const bool exists = db.first(QStringLiteral("SELECT numero FROM testa WHERE anno = ? AND numero = ?"),
                                 {ordine.anno, ordine.numero})
                            .has_value();
    const QString dsccliente = vb::left(i.dsccliente, 35);
    const QVariantMap values{
        {QStringLiteral("dsccliente"), dsccliente},
        {QStringLiteral("cliente"), i.cliente},
        {QStringLiteral("codlis"), i.codlis},
        {QStringLiteral("dscsede"), nomeSede(db, i.cliente, i.codsede)},
        {QStringLiteral("codsede"), i.codsede},
    };
    // A header that went stays as the distributor has it.
    if (exists && !testataBloccata(db, ordine.anno, ordine.numero, QString())) {
        // Written only when something differs; an open list then shows the customer and site.
        QString diversi;
        // The placeholders for anno and numero come first in the condition, so their values lead;
        // the loop then adds one value per column in the same pass as its placeholder.
        QVariantList params{ordine.anno, ordine.numero};
        // IS NOT also compares NULL, so a column still NULL counts as different from a value,
        // where <> would skip the row. The binary collation lets a change of letter case alone
        // count.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            diversi += (diversi.isEmpty() ? QString() : QStringLiteral(" OR ")) + it.key() +
                       QStringLiteral(" IS NOT ? COLLATE BINARY");
            params << it.value();
        }
        // The brackets around %1 keep the OR terms tied to this order; without them, a differing
        // column would match other orders' rows too.
        if (db.update(QStringLiteral("testa"), values,
                      QStringLiteral("anno = ? AND numero = ? AND (%1)").arg(diversi), params) > 0)
            noteChange(db, OrderChange::Written, ordine.anno, ordine.numero);
    } else if (!exists) {
        // Free by the check above, so the writer keeps the number the window shows.
        Header h;
        h.anno = ordine.anno;
        h.numero = ordine.numero;
        h.dataor = i.oggi;
        h.cliente = i.cliente;
        h.dsccliente = dsccliente;
        h.codsede = i.codsede;
        h.codlis = i.codlis;
        insertHeader(db, h);
    }
    // Remembered sums hold only while the database's change stamp stands still, so they are taken
    // before the update and stored again after it under the current stamp. Sums already out of
    // date came back empty above and are not revived.
    if (sommeIntatte && exists)
        ricorda(db, ordine.anno, ordine.numero, *sommeIntatte);
    tx.commit();
}

// Throws Refused with the reason when the order is blocked, and returns false when it has no
// header; testata instead passes over a blocked order silently.
bool scriviSede(Database &db, qint32 anno, qint32 numero, qint16 codsede)
{
    Transaction tx(db);
    // Read in the write's transaction: a sending that marked the order meanwhile is seen here.
    if (const auto motivo = testataBloccata(db, anno, numero, QStringLiteral("la sede non è stata cambiata")))
        throw Refused(motivo->toStdString());
    const auto cliente =
        db.first(QStringLiteral("SELECT cliente FROM testa WHERE ") + testaDellOrdine, {anno, numero});
    // The name is looked up for the customer stored in the row, and a missing row skips the update
    // altogether.
    const bool scritta =
        cliente && db.update(QStringLiteral("testa"),
                             {{QStringLiteral("dscsede"), nomeSede(db, cliente->value(0).toInt(), codsede)},
                              {QStringLiteral("codsede"), codsede}},
                             testaDellOrdine, {anno, numero}) > 0;
    if (scritta)
        noteChange(db, OrderChange::Written, anno, numero);
    tx.commit();
    return scritta;
}

std::optional<TestataSalvata> testataSalvata(Database &db, qint32 anno, qint32 numero)
{
    Statement &q = keptStatement(db, QStringLiteral("SELECT * FROM testa WHERE anno = ? AND numero = ?"));
    q.bind(0, anno);
    q.bind(1, numero);
    std::optional<TestataSalvata> t;
    if (q.step()) {
        const auto testo = [&q](const char *campo) { return q.text(q.column(campo)); };
        // Columns are found by name, so their order in the table doesn't matter, but these values
        // must follow the order of TestataSalvata's fields.
        t = TestataSalvata{testo("fl3ts"),
                           qint16(q.integer(q.column("codsede"))),
                           q.integer(q.column("identita")),
                           qint32(q.integer(q.column("cliente"))),
                           testo("dsccliente"),
                           testo("dscsede"),
                           testo("codlis"),
                           testo("fl1ts"),
                           testo("ordine_tipo"),
                           {qint32(q.integer(q.column("anno_promozione"))),
                            qint32(q.integer(q.column("numero_promozione")))},
                           testo("fl2ts"),
                           testo("cliente_nome"),
                           testo("cliente_indirizzo")};
    }
    q.reset();
    return t;
}

} // namespace orders
