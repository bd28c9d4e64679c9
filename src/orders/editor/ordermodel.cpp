/*
 * Reads the lines of one order for the editor's grid and keeps the session's customer, site and
 * price list in step with the order's header. A LineQuery value picks the filter and the sort;
 * readLines runs its sql() with its params(), so those two must agree placeholder by placeholder.
 * caricaTestata works on the year and number the session holds, which have to be set before it.
 * Paging only computes a first line number, in the form LineQuery::fromLine takes.
 */
#include "orders/editor/ordermodel.h"

#include "core/session.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <QSqlRecord>

namespace orders {

namespace {

// The aliases cross two names: the column quantita comes out as Colli, while the column colli
// comes out as Pezzi. readLines finds its fields by these aliases, so a change here needs the same
// change there.
const QString righeSelect = QStringLiteral(
    "SELECT articoli AS Articoli, quantita AS Colli, eanrig AS CodiceEan, descrizione AS Descrizione, "
    "unitam AS UM, imballo AS Imb, prezzo AS Prezzo_C, iva AS Iva, totrig AS Totale, colli AS Pezzi, "
    "bannoc AS anno, bnumer AS numero, bns, desgru AS Gruppo_Merc, note, tipoff, tipart, codgru, des50, "
    "dessot FROM movimenti ");

const QString ordineRiga = QStringLiteral(" ORDER BY bannoc, bnumer, bns");

} // namespace

LineQuery LineQuery::fromLine(qint32 anno, qint32 numero, qint32 primaRiga)
{
    return {Kind::FromLine, anno, numero, primaRiga, {}};
}

LineQuery LineQuery::all(qint32 anno, qint32 numero)
{
    return {Kind::All, anno, numero, 0, {}};
}

LineQuery LineQuery::barcode(qint32 anno, qint32 numero, const QString &text)
{
    if (text.isEmpty())
        return all(anno, numero);
    return {Kind::Barcode, anno, numero, 0, text};
}

LineQuery LineQuery::description(qint32 anno, qint32 numero, const QString &text)
{
    // A text of blanks alone is trimmed to nothing, and its pattern then matches every description
    // that is not null.
    return {Kind::Description, anno, numero, 0, text.trimmed()};
}

QString LineQuery::sql() const
{
    // The number comes before the year, the reverse of the struct's field order; params() lists
    // them the same way.
    QString where = QStringLiteral(" WHERE bnumer = ? AND bannoc = ?");
    switch (kind) {
    case Kind::FromLine:
        return righeSelect + where + QStringLiteral(" AND bns >= ?") + ordineRiga;
    case Kind::All:
        return righeSelect + where + ordineRiga;
    case Kind::Barcode:
        return righeSelect + where + QStringLiteral(" AND eanrig >= ? ORDER BY bannoc, bnumer, eanrig");
    case Kind::Description:
        return righeSelect + where +
               QStringLiteral(" AND descrizione LIKE ? ESCAPE '\\' ORDER BY bannoc, bnumer, descrizione");
    }
    return {};
}

QVariantList LineQuery::params() const
{
    QVariantList p{numero, anno};
    switch (kind) {
    case Kind::FromLine:
        p << primaRiga;
        break;
    case Kind::All:
        break;
    case Kind::Barcode:
        p << text;
        break;
    case Kind::Description:
        // The outer percent signs are added after escapeLike, so they stay wildcards while the
        // typed text goes through the escaping that the ESCAPE clause in sql() relies on.
        p << QStringLiteral("%") + escapeLike(text) + QStringLiteral("%");
        break;
    }
    return p;
}

QString testoCampo(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return vb::holdsNumber(value) ? vb::numberText(value.toDouble()) : value.toString();
}

std::vector<LineRow> readLines(Database &db, const LineQuery &query)
{
    std::vector<LineRow> rows;
    // Read at every line a window writes: prepared once.
    Statement &q = keptStatement(db, query.sql());
    const QVariantList params = query.params();
    for (int i = 0; i < params.size(); ++i)
        q.bind(i, params.at(i));
    // Each field by its name in the query, looked for once.
    const auto v = [&q](const char *campo) { return [&q, c = q.column(campo)] { return q.value(c); }; };
    // Each reader holds a reference to q and a column position: it returns the value of whichever
    // row step() reached last and must not outlive this function.
    const auto articoli = v("Articoli"), colli = v("Colli"), codiceEan = v("CodiceEan"),
               descrizione = v("Descrizione"), um = v("UM"), imb = v("Imb"), prezzo = v("Prezzo_C"),
               iva = v("Iva"), totale = v("Totale"), pezzi = v("Pezzi"), anno = v("anno"),
               numero = v("numero"), bns = v("bns"), gruppo = v("Gruppo_Merc"), note = v("note"),
               tipoff = v("tipoff"), tipart = v("tipart"), codgru = v("codgru"), des50 = v("des50"),
               dessot = v("dessot");
    while (q.step()) {
        LineRow r;
        r.articoli = articoli();
        r.colli = colli();
        r.codiceEan = codiceEan().toString();
        r.descrizione = descrizione().toString();
        r.um = um().toString();
        r.imb = imb();
        r.prezzo = prezzo();
        r.iva = iva();
        r.totale = totale();
        r.pezzi = pezzi();
        // toInt() gives 0 for a null, whereas the QVariant fields keep the null so that testoCampo
        // can show it blank.
        r.anno = anno().toInt();
        r.numero = numero().toInt();
        r.bns = bns().toInt();
        r.gruppoMerc = gruppo().toString();
        r.note = note().toString();
        r.tipoff = tipoff().toString();
        r.tipart = tipart().toString();
        r.codgru = codgru();
        r.des50 = des50().toString();
        r.dessot = dessot().toString();
        rows.push_back(std::move(r));
    }
    // The kept statement outlives this call; the reset ends this read before the next one binds
    // its values.
    q.reset();
    return rows;
}

TotalTexts totalTexts(const OrderTotals &t)
{
    // A zero shows as "0,00", like every other amount.
    const QString mask = QStringLiteral("#,###,##0.00");
    return {t.imponibile.format(mask), t.iva.format(mask), t.totale.format(mask),
            vb::format(t.quantita, QStringLiteral("###,###")), QString::number(t.numeroArticoli)};
}

namespace {

// Makes the order the editor loads current in the session: the customer, site and price list of its
// header, if any; a new order is at the shop's site, never at the last one's. The site is its
// header's code, whatever name the header holds: the name is the store's, of the code.
void rendiCorrente(Session &s, const TestataSalvata *testata)
{
    // Without a header these stay 0, while customer and price list are not cleared: a new order
    // goes on with the ones the session holds.
    s.ricarico_sede = 0;
    s.codice_sede = 0;
    s.prima_riga = 0;
    if (testata) {
        s.codice_cliente = testata->cliente;
        s.codice_sede = testata->codsede;
        s.codice_listino = testata->codlis;
    }
    // The name depends on both customer and site code, so it is looked up only once both are
    // settled.
    s.nome_sede = nomeSede(s.dati, s.codice_cliente, s.codice_sede);
    // A blank code or "00" has the value 0 and becomes "01"; "02" stays.
    if (vb::val(s.codice_listino) == 0)
        s.codice_listino = QStringLiteral("01");
}

} // namespace

// The session takes over the stored header first, because the customer code shown is then read
// back from the session. Without a header the customer name comes from the session too, and exists
// stays false.
HeaderView caricaTestata(Session &s)
{
    const auto testata = testataSalvata(s.dati, s.anno_ordine, s.numero_ordine);
    rendiCorrente(s, testata ? &*testata : nullptr);
    HeaderView v;
    v.exists = testata.has_value();
    v.codcliw = QString::number(s.codice_cliente);
    v.cliente = testata ? testata->dsccliente : s.nome_cliente.text();
    // tipoMerce is filled only beside a state: with an empty stato both stay blank, whatever merce
    // holds. A merce of "ABC" gives "A".
    if (testata && !testata->stato.isEmpty()) {
        v.stato = testata->stato;
        if (!testata->merce.isEmpty())
            v.tipoMerce = testata->merce.left(1);
    }
    return v;
}

namespace {

// The query must name its columns testo and codice, as both callers do with AS.
std::vector<VoceElenco> vociElenco(QSqlQuery query)
{
    std::vector<VoceElenco> result;
    while (query.next())
        result.push_back(
            {query.value(QStringLiteral("testo")).toString(), query.value(QStringLiteral("codice"))});
    return result;
}

} // namespace

std::vector<VoceElenco> elencoClienti(Database &db)
{
    return vociElenco(db.exec(
        QStringLiteral("SELECT codcliente AS codice, dsccliente AS testo FROM clienti ORDER BY dsccliente")));
}

std::vector<VoceElenco> elencoSedi(Database &db, qint32 codcliente)
{
    return vociElenco(
        db.exec(QStringLiteral("SELECT codsede AS codice, dscsede AS testo FROM sedi WHERE codcliente = ? "
                               "ORDER BY dscsede"),
                {codcliente}));
}

namespace {

// One step of paging: move, and when no line is there step back a page.
qint32 pagina(Database &db, qint32 anno, qint32 numero, qint32 primaRiga, bool avanti)
{
    // With pages of 10 lines and a last line of 25, forward from 11 gives 21; forward from 21
    // gives 31, which is past the end and falls back to 21. Back from 1 gives -9, raised to 1.
    qint32 p = primaRiga + (avanti ? righePerPagina : -righePerPagina);
    if (p < 1)
        p = avanti ? 0 : 1;
    // No line from p on: the order's last line is before it.
    if (ultimaRiga(db, anno, numero) < p) {
        // With a last line of 0, a p of 1 drops to -9 here and comes out as 0.
        p -= righePerPagina;
        if (p < 1)
            p = 0;
    }
    return p;
}

} // namespace

qint32 paginaAvanti(Database &db, qint32 anno, qint32 numero, qint32 primaRiga)
{
    return pagina(db, anno, numero, primaRiga, true);
}

qint32 paginaIndietro(Database &db, qint32 anno, qint32 numero, qint32 primaRiga)
{
    return pagina(db, anno, numero, primaRiga, false);
}

SedeTestata sedeDellaTestata(Session &s, const OrderKey &ordine)
{
    // Code and name come from the same stored header, so the box and the session get the same
    // pair; without a header the session is left as it is.
    if (const auto testata = testataSalvata(s.dati, ordine.anno, ordine.numero)) {
        s.codice_sede = testata->codsede;
        s.nome_sede = testata->dscsede;
        return {testata->codsede, testata->dscsede};
    }
    return {s.codice_sede, s.nome_sede.text()};
}

// No result is checked after the store is written, so a refusal has to leave by an exception for
// the session to stay as it was.
void sceltaSede(Session &s, const OrderKey &ordine, qint16 codsede)
{
    // Stored first: a header that went to the distributor refuses, and the session keeps its site.
    scriviSede(s.dati, ordine.anno, ordine.numero, codsede);
    s.codice_sede = codsede;
    s.nome_sede = nomeSede(s.dati, s.codice_cliente, codsede);
    const QVariant ric =
        s.dati.scalar(QStringLiteral("SELECT ric FROM sedi WHERE codcliente = ? AND codsede = ?"),
                      {s.codice_cliente, s.codice_sede});
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    if (ric.isValid())
        s.ricarico_sede = vb::roundHalfEven(ric.toDouble());
}

} // namespace orders
