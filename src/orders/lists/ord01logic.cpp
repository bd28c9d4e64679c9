#include "orders/lists/ord01logic.h"

#include "core/session.h"
#include "database/catalogue.h"
#include "orders/dainviare.h"
#include "orders/intestazione.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <cmath>
#include <limits>

namespace orders::veloce {

const QString msgQuantitaErrata = QStringLiteral("ATTENZIONE !!!! quantita errata ...");
const QString msgUnitaNonValida = QStringLiteral("ATTENZIONE !!!! Unità di misura non valida ...");
const QString msgArticoloInesistente = QStringLiteral("ATTENZIONE !!!! Articolo inesistente ...");
const QString msgColliZero = QStringLiteral("ATTENZIONE !!!! Il Numero Colli è zero ...");
const QString msgNessunCliente = QStringLiteral("ATTENZIONE !!!! Non è stato selezionato il Cliente ...");
const QString msgRigaRibattuta =
    QStringLiteral("La riga %1 dell'ordine, ferma perché il suo codice è ora di un altro prodotto, è stata "
                   "ribattuta: ora è %2, quantità %3 %4, e non è più ferma.");
const QString msgIvaRibattuta = QStringLiteral(" IVA da %1 a %2.");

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

bool rigaCorrente(Session &s, const OrderKey &ordine, qint32 bns)
{
    return esisteRiga(s.dati, ordine.anno, ordine.numero, bns);
}

// An order to write into: a number and a customer.
bool haOrdine(const Session &s, const OrderKey &ordine)
{
    return ordine.numero != 0 && s.codice_cliente != 0;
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
    // A code that is no number names no article (it would read as the barcode of zeros).
    if (!vb::isNumeric(testo))
        return articolo(0);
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

namespace {

Articolo campiRiga(const catalogo::Articolo &a)
{
    Articolo r;
    r.codart = a.codart;
    r.desart = a.desart.value_or(QString());
    r.umart = a.umart.value_or(QString());
    r.imbart = a.imbart.value_or(0);
    r.ivart = vb::cLng(a.ivart.value_or(0));
    r.przart = a.przart.value_or(0);
    r.przoff = a.przoff.value_or(0);
    r.ea1art = a.ea1art.value_or(QString());
    r.tipoff = a.tipoff.value_or(QString());
    r.tipart = a.tipart.value_or(QString());
    r.desgru = a.desgru.value_or(QString());
    r.codgru = a.codgru.value_or(0);
    r.dessot = a.dessot.value_or(QString());
    r.desa50 = a.desa50.value_or(QString());
    return r;
}

} // namespace

std::optional<Articolo> leggiArticolo(catalogo::Catalogo &catalogo, qint32 codart)
{
    const auto a = catalogo.articolo(codart);
    if (!a)
        return std::nullopt;
    return campiRiga(*a);
}

std::optional<Articolo> trovaArticolo(catalogo::Catalogo &catalogo, const Codice &codice,
                                      bool *barcodeMancante)
{
    if (barcodeMancante)
        *barcodeMancante = false;
    qint32 codart = codice.codart;
    if (codice.tipo == Codice::Tipo::Barcode) {
        const std::optional<qint32> trovato = catalogo.articoloDelBarcode(codice.chiave);
        if (!trovato) {
            if (barcodeMancante)
                *barcodeMancante = true;
            return std::nullopt;
        }
        codart = *trovato;
    }
    return leggiArticolo(catalogo, codart);
}

std::optional<Articolo> trovaArticolo(Database &db, const Codice &codice, bool *barcodeMancante)
{
    return trovaArticolo(catalogo::catalogoDi(db), codice, barcodeMancante);
}

std::optional<Articolo> leggiArticolo(Database &db, qint32 codart)
{
    return leggiArticolo(catalogo::catalogoDi(db), codart);
}

QString eanRiga(Database &db, const Articolo &a)
{
    if (a.ea1art != nessunEan)
        return a.ea1art;
    return catalogo::barcodeDellArticolo(db, a.codart).value_or(nessunEan);
}

std::optional<qint32> quantitaAccettata(const QString &testo, Variante variante)
{
    // The order's one rule for a typed quantity, in both windows: "1e1", "0x10", "inf", "٥" or a
    // fraction are no quantity, never read as another number or as zero. A line may take goods
    // back ("-3").
    const std::optional<qint32> quantita = quantitaConSegno(testo);
    if (!quantita || (variante == Variante::Ord01 && *quantita > quantitaMassimaOrd01))
        return std::nullopt;
    return quantita;
}

bool assicuraTestata(Session &s, const OrderKey &ordine)
{
    if (!haOrdine(s, ordine))
        return false;
    if (!orders::esisteOrdine(s.dati, ordine.anno, ordine.numero))
        orders::testata(s.dati, ordine, orders::intestazione(s));
    return true;
}

namespace {

// What an entry names once every check passed: its quantity and its article; else why it writes
// nothing.
struct VoceLetta
{
    std::optional<Esito> rifiuto;
    qint32 quantita = 0;
    Articolo articolo;
};

VoceLetta leggiVoce(Session &s, const OrderKey &ordine, const Voce &voce, Variante variante)
{
    using Stato = Esito::Stato;
    const auto quantita = quantitaAccettata(voce.quantita, variante);
    if (!quantita)
        return {Esito{Stato::QuantitaErrata, msgQuantitaErrata}};
    if (voce.codice.isEmpty())
        return {Esito{Stato::CodiceVuoto, {}}};
    if (voce.unita.isEmpty())
        return {Esito{Stato::UnitaNonValida, msgUnitaNonValida}};

    const Codice codice = classificaInvio(voce.codice, voce.modo);
    if (codice.tipo == Codice::Tipo::Barcode)
        s.ean_corrente = codice.chiave;
    bool barcodeMancante = false;
    const auto art = trovaArticolo(s.dati, codice, &barcodeMancante);
    if (barcodeMancante)
        return {Esito{Stato::BarcodeInesistente, msgArticoloInesistente}};
    if (*quantita == 0)
        return {Esito{Stato::ColliZero, msgColliZero}};
    if (!art)
        return {Esito{Stato::ArticoloInesistente, msgArticoloInesistente}};
    if (!haOrdine(s, ordine))
        return {Esito{Stato::NessunOrdine, msgNessunCliente}};
    return {std::nullopt, *quantita, *art};
}

// Stored as the full totalling leaves it, so that its sums count the line as it stays.
Currency totaleVoce(const Line &line)
{
    return totale::ricalcolo(line.unitam, line.quantita, line.imballo, line.prezzo,
                             totale::veloce(line.unitam, line.quantita, line.imballo, line.prezzo));
}

// The line of the entry: the article at its list's price (the offer's where it has one).
Line rigaDellaVoce(Session &s, const OrderKey &ordine, const Voce &voce, const VoceLetta &letta)
{
    const Articolo &art = letta.articolo;
    Line line;
    line.bannoc = ordine.anno;
    line.bnumer = ordine.numero;
    line.bdator = s.today();
    line.articoli = art.codart;
    line.unitam = voce.unita;
    line.imballo = art.imbart;
    line.prezzo = Currency::fromDouble(art.przoff > 0 ? art.przoff : art.przart);
    line.quantita = letta.quantita;
    line.colli = pezziRiga(letta.quantita, art.imbart);
    line.totrig = totaleVoce(line);
    line.tipoff = art.tipoff;
    line.tipart = art.tipart;
    line.desgru = art.desgru;
    line.codgru = art.codgru;
    line.dessot = art.dessot;
    line.des50 = art.desa50;
    line.descrizione = art.desart;
    line.iva = art.ivart;
    line.eanrig = eanRiga(s.dati, art);
    line.note = voce.note;
    return line;
}

// The line `bns` rewritten with the entry: the line the editor opened, or (`ferma`) the order's
// line of the article held back because its code now names another product.
void riscriviRiga(Session &s, const OrderKey &ordine, const VoceLetta &letta, qint32 bns, bool ferma,
                  Line &line, Esito &esito)
{
    const Articolo &art = letta.articolo;
    assicuraTestata(s, ordine); // lines are never left without a header
    esito.bns = bns;
    esito.sostituita = true;
    line.bns = qint16(esito.bns);
    const Line prima = rigaIntera(s.dati, ordine.anno, ordine.numero, esito.bns).value_or(Line{});
    // The same product keeps the barcode it was read from (any of its article's), which is
    // what went if the line went: only another product takes its article's main barcode.
    if (catalogo::stessoProdotto(s.dati, art.codart, prima.eanrig))
        line.eanrig = prima.eanrig;
    // A line held back as another product keeps the price it was ordered at: typed again it
    // takes the product as the list names it now, not the list's price.
    if (ferma || articoloOra(s.dati, ordine, esito.bns)) {
        line.prezzo = prima.prezzo;
        line.totrig = totaleVoce(line);
    }
    if (ferma) {
        // A note typed now replaces the line's; none typed keeps it.
        if (line.note.isEmpty())
            line.note = prima.note;
        esito.messaggio =
            msgRigaRibattuta.arg(esito.bns).arg(art.desart.trimmed()).arg(letta.quantita).arg(line.unitam);
        // The rate it takes from the list, where it is not the line's.
        if (prima.iva != 0 && prima.iva != line.iva)
            esito.messaggio += msgIvaRibattuta.arg(prima.iva).arg(line.iva);
    }
    rewriteEntry(s.dati, line);
    s.numero_riga = orders::nextLine(s.dati, ordine.anno, ordine.numero);
}

} // namespace

Esito carica(Session &s, const OrderKey &ordine, const Voce &voce, Variante variante,
             std::optional<qint32> sostituisci)
{
    const VoceLetta letta = leggiVoce(s, ordine, voce, variante);
    if (letta.rifiuto)
        return *letta.rifiuto;
    Line line = rigaDellaVoce(s, ordine, voce, letta);

    Esito esito{Esito::Stato::Scritto, {}};
    Transaction tx(s.dati);
    // Only the line the editor opened is rewritten, or the order's line of the article held back
    // because its code now names another product (typed again, it takes the article as it is
    // now); any other entry is a new line under the next free number, so a stale line number can
    // never overwrite an existing line.
    const bool aperta = sostituisci && *sostituisci != 0 && rigaCorrente(s, ordine, *sostituisci);
    const std::optional<qint32> ferma =
        aperta ? std::nullopt : rigaDiAltroProdotto(s.dati, ordine, letta.articolo.codart);
    if (aperta || ferma) {
        riscriviRiga(s, ordine, letta, aperta ? *sostituisci : *ferma, ferma.has_value(), line, esito);
    } else {
        // A missing header is written with the line, in its transaction.
        esito.bns = appendLines(s.dati, ordine.anno, ordine.numero, {line},
                                [&s, &ordine] { orders::testata(s.dati, ordine, orders::intestazione(s)); });
        // The line written is the order's last.
        s.numero_riga = esito.bns + 1;
    }
    // Set before the commit announces the line: the windows that follow read this page.
    s.prima_riga = paginaDi(esito.bns);
    tx.commit();
    return esito;
}

bool elimina(Session &s, const OrderKey &ordine, std::optional<qint32> riga)
{
    if (s.numero_riga == 0)
        return false;
    const bool eliminata =
        riga && *riga != 0 &&
        orders::eliminaRiga(s.dati, ordine.anno, ordine.numero, *riga, orders::Eliminazione::DaInviare);
    s.prima_riga = paginaDi(s.numero_riga);
    return eliminata;
}

bool inizializzaRiga(Session &s, const OrderKey &ordine, Variante variante)
{
    if (variante == Variante::Ord01 && s.numero_riga != 0 && rigaCorrente(s, ordine, s.numero_riga))
        return true;
    if (variante == Variante::Ord01b || s.numero_riga == 0) {
        const qint32 next = orders::nextLine(s.dati, ordine.anno, ordine.numero);
        s.numero_riga = next == 1 ? 0 : next;
    }
    return false;
}

} // namespace orders::veloce
