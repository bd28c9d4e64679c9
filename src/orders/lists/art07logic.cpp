#include "orders/lists/art07logic.h"

#include "core/session.h"
#include "database/articolowriter.h"
#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "database/ordinisql.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace orders::articoli {

const QString msgNessunProdotto = QStringLiteral("Attenzione !!!   Non è stato selezionato alcun prodotto.");
const QString msgEanNonEsiste = QStringLiteral("Codice Ean non esiste");

QString msgNonOrdinabile(const QString &descrizione)
{
    return QStringLiteral("Attenzione !!!  Questo prodotto ") + descrizione +
           QStringLiteral(" potrebbe non  essere disponibile o non ordinabile a Magazzino");
}

namespace {

// "Ord" is read for each row as the grid fetches it: the quantity of the article's newest unsent
// line of the year (the first value bound), through the index of unsent lines by article, so that
// opening the list costs the rows it shows, not the lines of the year. An article on no such line
// shows 0 (empty when it never had a value). Only the article codes are filtered and sorted, in a
// subquery that the LIMIT keeps apart and the CROSS JOIN keeps first: a sort of the whole list
// carries neither "Ord" nor the other columns.
const QString listinoSelect =
    QStringLiteral("SELECT colli AS Colli, COALESCE((SELECT IFNULL(m.quantita, 0) FROM movimenti m "
                   "WHERE m.articoli = articolo.codart AND ") +
    ordinisql::rigaDaInviare(QStringLiteral("m")) +
    QStringLiteral(" AND m.bannoc = ? "
                   "ORDER BY m.bannoc DESC, m.bnumer DESC, m.bns DESC LIMIT 1), 0 * quantiuo) AS Ord, "
                   "codart AS Codice, desart AS Descrizione, umart AS UnitaM, "
                   "imbart AS Imballo, przart AS Prezzo, ivart AS Iva, desgru AS Gruppo, ea1art AS Ean, "
                   "desfor AS Fornitore, marchio, fl1art AS Off, przoff "
                   "FROM (SELECT codart AS scelto FROM articolo");
const QString listinoFine =
    QStringLiteral(" LIMIT -1) AS scelti CROSS JOIN articolo ON articolo.codart = scelti.scelto");

// verso_ordinamento holds the direction of the last price sort: "DESC" or "ASC ".
constexpr qint32 versoDesc = 1;
constexpr qint32 versoAsc = 2;

QString contiene(const QString &testo)
{
    return QStringLiteral("%") + escapeLike(testo) + QStringLiteral("%");
}

} // namespace

QString Lista::sql() const
{
    return listinoSelect + where + ordine + listinoFine;
}

QVariantList Lista::valori(qint32 anno) const
{
    return QVariantList{anno} + params;
}

Lista Lista::apertura(const QString &tipoGestione)
{
    return {QStringLiteral(" WHERE tipges = ?"),
            {tipoGestione},
            QStringLiteral(" ORDER BY colli DESC, desart ASC")};
}

Lista Lista::descrizione(const QString &testo, const QString &tipoGestione)
{
    if (testo.isEmpty())
        return {QStringLiteral(" WHERE tipges = ?"), {tipoGestione}, QStringLiteral(" ORDER BY desart")};
    return {QStringLiteral(" WHERE desart LIKE ? ESCAPE '\\' AND tipges = ?"),
            {contiene(testo), tipoGestione},
            QStringLiteral(" ORDER BY desart")};
}

Lista Lista::codice(qint32 codart)
{
    return {QStringLiteral(" WHERE codart = ?"), {codart}, QStringLiteral(" ORDER BY ea1art")};
}

Lista Lista::selezionati()
{
    // Null quantities do not count. The lines follow the article codes, whichever index the
    // filter meets.
    return {QStringLiteral(" WHERE colli <> 0"), {}, QStringLiteral(" ORDER BY codart")};
}

Lista ordinaPrezzo(Session &s, const Lista &lista)
{
    s.verso_ordinamento = s.verso_ordinamento == versoDesc ? versoAsc : versoDesc;
    Lista l = lista;
    l.ordine = QStringLiteral(" ORDER BY przart ") +
               (s.verso_ordinamento == versoDesc ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    return l;
}

qint32 cercaBarcode(Database &db, const QString &testo)
{
    // The look-up every road to a barcode takes: the first barcode added that holds the text.
    const std::optional<catalogo::holders::Found> found = catalogo::holders::firstBarcodeHolding(db, testo);
    if (!found)
        return 0;
    return catalogo::catalogoDi(db).articoloDelBarcode(found->barcode, found->article).value_or(0);
}

bool scriviQuantita(Database &db, qint32 codart, const QString &testo)
{
    const auto quantita = quantitaIntera(testo);
    if (!quantita)
        return false;
    return catalogo::quantitaDigitata::scrivi(db, codart, *quantita);
}

const QString msgArticoloNonPiu =
    QStringLiteral("ATTENZIONE !!! La quantità non è stata scritta: l'articolo %1 non è più in archivio ...");

bool quantitaScritta(Database &db, MessageService &messages, qint32 codart, const QString &testo)
{
    if (!quantitaIntera(testo))
        return false;
    if (scriviQuantita(db, codart, testo))
        return true;
    messages.inform(msgArticoloNonPiu.arg(codart), msg::Icon::Exclamation);
    return false;
}

void mostraColli(Database &db, ui::SqlGridModel &lista, int colCodice, int colColli, qint32 codart)
{
    const auto colli = db.first(QStringLiteral("SELECT colli FROM articolo WHERE codart = ?"), {codart});
    const QVariant ora = colli ? colli->value(0) : QVariant();
    // The rows read so far: a row still to read shows what is stored when it comes.
    for (int r = 0; r < lista.rowCount(); ++r)
        if (lista.value(r, colCodice).toInt() == codart && lista.value(r, colColli) != ora)
            lista.setCellValue(r, colColli, ora);
}

double prezzoRiga(double przart, double przoff, double ricarico)
{
    if (przoff > 0)
        return przoff;
    return przart + przart * ricarico / 100.0;
}

QStringList avvisiConferma(Database &db)
{
    QStringList avvisi;
    QSqlQuery q = db.exec(QStringLiteral("SELECT desart FROM articolo WHERE colli <> 0 AND marchio = 'N'"));
    while (q.next())
        avvisi << msgNonOrdinabile(q.value(0).toString());
    return avvisi;
}

QString domandaOrdineCambiato(const OrderKey &aperto, const OrderKey &ora)
{
    return QStringLiteral(
               "La lista è stata aperta per l'ordine %1/%2, ma Gestione Ordini mostra ora l'ordine "
               "%3/%4.\nScrivere le quantità nell'ordine %3/%4 ?\n(No: nessuna riga scritta.)")
        .arg(aperto.numero)
        .arg(aperto.anno)
        .arg(ora.numero)
        .arg(ora.anno);
}

Conferma conferma(Session &s, const OrderKey &ordine)
{
    Conferma esito;
    Database &db = s.dati;

    struct Scelta
    {
        qint32 codart;
        QString unita, descrizione, ean, gruppo;
        double imballo, prezzo, quantita;
        qint32 iva;
    };
    std::vector<Scelta> scelte;
    {
        const Lista l = Lista::selezionati();
        QSqlQuery q = db.exec(l.sql(), l.valori(s.anno_ordine));
        while (q.next()) {
            const QSqlRecord r = q.record();
            auto v = [&r](const char *nome) { return r.value(QLatin1String(nome)); };
            scelte.push_back({v("Codice").toInt(), v("UnitaM").toString(), v("Descrizione").toString(),
                              v("Ean").toString(), v("Gruppo").toString(), v("Imballo").toDouble(),
                              prezzoRiga(v("Prezzo").toDouble(), v("przoff").toDouble(), s.ricarico_sede),
                              v("Colli").toDouble(), v("Iva").toInt()});
        }
    }
    if (scelte.empty()) {
        esito.nessuno = true;
        return esito;
    }
    if (ordine.numero == 0) {
        esito.senzaOrdine = true;
        return esito;
    }

    std::vector<Line> lines;
    for (const Scelta &a : scelte) {
        Line line;
        line.bdator = s.today();
        line.articoli = a.codart;
        line.unitam = a.unita;
        line.imballo = a.imballo;
        line.prezzo = Currency::fromDouble(a.prezzo);
        line.quantita = a.quantita;
        line.colli = pezziRiga(a.quantita, a.imballo);
        line.totrig = totale::pezzi(a.quantita, a.imballo, line.prezzo);
        line.descrizione = a.descrizione;
        line.iva = a.iva;
        line.eanrig = a.ean;
        line.desgru = a.gruppo;
        lines.push_back(std::move(line));
    }
    Transaction tx(db);
    // Each line under the order's next free number, whoever added lines since the list opened; the
    // store refuses an order no longer to send, or gone, as it does for the price list.
    esito.ultimaRiga = appendLines(db, ordine.anno, ordine.numero, std::move(lines));
    for (const Scelta &a : scelte)
        catalogo::quantitaDigitata::togli(db, a.codart);
    esito.righe = int(scelte.size());
    tx.commit();
    emit s.links().quantitaOrdinate();

    s.numero_riga = esito.ultimaRiga;
    s.prima_riga = orders::righePerPagina * (esito.ultimaRiga / orders::righePerPagina);
    return esito;
}

QString eanCorrente(const QString &ean)
{
    return vb::fixed(ean, 13);
}

} // namespace orders::articoli
