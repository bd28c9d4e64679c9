#include "orders/lists/ord01logic.h"

#include "core/session.h"
#include "database/catalogue.h"
#include "orders/editor/ordermodel.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <limits>
#include <QSqlRecord>

namespace orders::veloce {

const QString msgQuantitaErrata = QStringLiteral("ATTENZIONE !!!! quantita errata ...");
const QString msgUnitaNonValida = QStringLiteral("ATTENZIONE !!!! Unità di misura non valida ...");
const QString msgArticoloInesistente = QStringLiteral("ATTENZIONE !!!! Articolo inesistente ...");
const QString msgColliZero = QStringLiteral("ATTENZIONE !!!! Il Numero Colli è zero ...");
const QString msgNessunCliente = QStringLiteral("ATTENZIONE !!!! Non è stato selezionato il Cliente ...");

namespace {

const QString nessunEan = QStringLiteral("0000000000000");

QString tredici(double value)
{
    return vb::format(value, nessunEan);
}

// A whole article code from a number; values outside 32 bits name no article.
qint32 codiceDa(double value)
{
    const double r = vb::roundHalfEven(value, 0);
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(r);
}

Codice barcode(const QString &chiave)
{
    return {Codice::Tipo::Barcode, chiave, 0};
}

Codice articolo(qint32 codart)
{
    return {Codice::Tipo::Articolo, {}, codart};
}

std::optional<QSqlRecord> rigaCorrente(Session &s, qint32 bns)
{
    return s.dati.first(
        QStringLiteral("SELECT bns FROM movimenti WHERE bnumer = ? AND bannoc = ? AND bns = ?"),
        {s.numero_ordine, s.anno_ordine, bns});
}

qint32 paginaDi(qint32 bns)
{
    return orders::righePerPagina * (bns / orders::righePerPagina);
}

} // namespace

Codice classificaInvio(const QString &testo, Modo modo)
{
    const double v = vb::val(testo);
    if (modo == Modo::NrRiga)
        return articolo(codiceDa(v));
    if (v <= 999999999.0 || v >= 99999999999.0)
        return barcode(testo.size() > 12 ? testo.left(13) : tredici(v));
    Codice c{Codice::Tipo::Interno, {}, codiceDa(vb::val(vb::mid(testo, 3, 9)))};
    return c;
}

Codice classificaClick(const QString &testo)
{
    if (testo.size() == 8)
        return barcode(tredici(vb::val(testo)));
    if (testo.size() > 8)
        return barcode(testo.left(13));
    return articolo(codiceDa(vb::val(testo)));
}

std::optional<Articolo> leggiArticolo(Database &db, qint32 codart)
{
    const auto r =
        db.first(QStringLiteral("SELECT codart, desart, umart, imbart, ivart, przart, przoff, ea1art "
                                "FROM articolo WHERE codart = ?"),
                 {codart});
    if (!r)
        return std::nullopt;
    Articolo a;
    a.codart = r->value(0).toInt();
    a.desart = r->value(1).toString();
    a.umart = r->value(2).toString();
    a.imbart = r->value(3).toDouble();
    a.ivart = r->value(4).toInt();
    a.przart = r->value(5).toDouble();
    a.przoff = r->value(6).toDouble();
    a.ea1art = r->value(7).toString();
    return a;
}

std::optional<Articolo> trovaArticolo(Database &db, const Codice &codice, bool *barcodeMancante)
{
    if (barcodeMancante)
        *barcodeMancante = false;
    qint32 codart = codice.codart;
    if (codice.tipo == Codice::Tipo::Barcode) {
        const std::optional<qint32> trovato = catalogo::articoloDelBarcode(db, codice.chiave);
        if (!trovato) {
            if (barcodeMancante)
                *barcodeMancante = true;
            return std::nullopt;
        }
        codart = *trovato;
    }
    return leggiArticolo(db, codart);
}

QString eanRiga(Database &db, const Articolo &a)
{
    if (a.ea1art != nessunEan)
        return a.ea1art;
    return catalogo::barcodeDellArticolo(db, a.codart).value_or(nessunEan);
}

std::optional<qint32> quantitaAccettata(const QString &testo, Variante variante)
{
    if (variante == Variante::Ord01b)
        return vb::cLng(vb::val(testo));
    if (!vb::isNumeric(testo))
        return std::nullopt;
    const double v = testo.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    if (v > 1000)
        return std::nullopt;
    return vb::cLng(v);
}

bool assicuraTestata(Session &s)
{
    if (s.numero_ordine == 0 || s.codice_cliente == 0)
        return false;
    if (!s.dati.first(QStringLiteral("SELECT numero FROM testa WHERE anno = ? AND numero = ?"),
                      {s.anno_ordine, s.numero_ordine}))
        orders::testata(s);
    return true;
}

Esito carica(Session &s, const Voce &voce, Variante variante, std::optional<qint32> sostituisci)
{
    using Stato = Esito::Stato;
    const auto quantita = quantitaAccettata(voce.quantita, variante);
    if (!quantita)
        return {Stato::QuantitaErrata, msgQuantitaErrata};
    if (voce.codice.isEmpty())
        return {Stato::CodiceVuoto, {}};
    if (voce.unita.isEmpty())
        return {Stato::UnitaNonValida, msgUnitaNonValida};

    const Codice codice = classificaInvio(voce.codice, voce.modo);
    if (codice.tipo == Codice::Tipo::Barcode)
        s.ean_corrente = codice.chiave;
    bool barcodeMancante = false;
    const auto art = trovaArticolo(s.dati, codice, &barcodeMancante);
    if (barcodeMancante)
        return {Stato::BarcodeInesistente, msgArticoloInesistente};
    if (*quantita == 0)
        return {Stato::ColliZero, msgColliZero};
    if (!art)
        return {Stato::ArticoloInesistente, msgArticoloInesistente};
    if (!assicuraTestata(s))
        return {Stato::NessunOrdine, msgNessunCliente};

    const double prezzo = art->przoff > 0 ? art->przoff : art->przart;
    const double colli = *quantita * art->imbart;
    const double totrig = voce.unita == QLatin1String("CT") ? colli * prezzo : *quantita * prezzo;
    QVariantMap campi{
        {QStringLiteral("bdator"), orders::dateText(s.today())},
        {QStringLiteral("articoli"), art->codart},
        {QStringLiteral("unitam"), voce.unita},
        {QStringLiteral("imballo"), art->imbart},
        {QStringLiteral("prezzo"), prezzo},
        {QStringLiteral("quantita"), *quantita},
        {QStringLiteral("colli"), colli},
        {QStringLiteral("totrig"), totrig},
        {QStringLiteral("descrizione"), art->desart},
        {QStringLiteral("iva"), art->ivart},
        {QStringLiteral("eanrig"), eanRiga(s.dati, *art)},
        {QStringLiteral("note"), voce.note},
    };

    Esito esito{Stato::Scritto, {}};
    Transaction tx(s.dati);
    // Only the line the editor opened is rewritten; any other entry is a new line under the next
    // free number, so a stale line number can never overwrite an existing line.
    if (sostituisci && *sostituisci != 0 && rigaCorrente(s, *sostituisci)) {
        esito.bns = *sostituisci;
        esito.sostituita = true;
        s.dati.update(QStringLiteral("movimenti"), campi,
                      QStringLiteral("bnumer = ? AND bannoc = ? AND bns = ?"),
                      {s.numero_ordine, s.anno_ordine, esito.bns});
    } else {
        esito.bns = orders::nextLine(s.dati, s.anno_ordine, s.numero_ordine);
        campi.insert(QStringLiteral("bannoc"), s.anno_ordine);
        campi.insert(QStringLiteral("bnumer"), s.numero_ordine);
        campi.insert(QStringLiteral("bns"), esito.bns);
        campi.insert(QStringLiteral("bflag3"), 0);
        s.dati.insert(QStringLiteral("movimenti"), campi);
    }
    tx.commit();

    s.prima_riga = paginaDi(esito.bns);
    s.numero_riga = orders::nextLine(s.dati, s.anno_ordine, s.numero_ordine);
    return esito;
}

bool elimina(Session &s, std::optional<qint32> riga)
{
    if (s.numero_riga == 0)
        return false;
    const bool eliminata =
        riga && *riga != 0 && orders::eliminaRiga(s.dati, s.anno_ordine, s.numero_ordine, *riga);
    s.prima_riga = paginaDi(s.numero_riga);
    return eliminata;
}

bool inizializzaRiga(Session &s, Variante variante)
{
    if (variante == Variante::Ord01 && s.numero_riga != 0 && rigaCorrente(s, s.numero_riga))
        return true;
    if (variante == Variante::Ord01b || s.numero_riga == 0) {
        const qint32 next = orders::nextLine(s.dati, s.anno_ordine, s.numero_ordine);
        s.numero_riga = next == 1 ? 0 : next;
    }
    return false;
}

} // namespace orders::veloce
