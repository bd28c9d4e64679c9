#include "catalogue/art06blogic.h"

#include "core/session.h"
#include "orders/linetotal.h"
#include "orders/lists/art07logic.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <cmath>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue::listino {

const QString msgEanNonEsiste = QStringLiteral("ATTENZIONE !!! Codice Ean non esiste !!!");
const QString msgConferma = QStringLiteral("Attenzione  !!  Sei sicuro di voler confermare questo Ordine ?");
const QString titoloConferma = QStringLiteral("Conferma articoli ");
const QString msgNessunaQuantita =
    QStringLiteral("ATTENZIONE !!! Non è stata inserita  nessuna quantità !!!");

namespace {

const QString select = QStringLiteral(
    "SELECT codart AS Codice, desart AS Descrizione, ea1art AS Ean, desgru AS Gruppo, dessot AS Sottogruppo, "
    "umart AS UM, imbart AS Imb, przart AS Prezzo, ivart AS Iva, desfor AS Fornitore, colli AS Colli, "
    "quantiuo AS Ord, tipoff AS off, przoff FROM articolo");

const QString perDescrizione = QStringLiteral(" ORDER BY desart");
const QString perGruppo = QStringLiteral(" ORDER BY desgru, desart");

QString contiene(const QString &testo)
{
    return QStringLiteral("%") + escapeLike(testo) + QStringLiteral("%");
}

const QString like = QStringLiteral(" LIKE ? ESCAPE '\\'");

} // namespace

QString Query::sql() const
{
    return select + where + ordine;
}

Query Query::apertura()
{
    return {QString(), {}, perDescrizione};
}

Query Query::codice(double codart)
{
    return {QStringLiteral(" WHERE codart = ?"), {codart}, QStringLiteral(" ORDER BY codart")};
}

Query Query::ean(qint32 codare)
{
    return {QStringLiteral(" WHERE codart = ?"), {codare}, perGruppo};
}

Query Query::descrizione(const QString &testo, const QString &fornitore)
{
    if (testo.isEmpty())
        return apertura();
    Query q{QStringLiteral(" WHERE desart") + like, {contiene(testo)}, perDescrizione};
    if (!fornitore.isEmpty()) {
        q.where += QStringLiteral(" AND desfor") + like;
        q.params << contiene(fornitore);
    }
    return q;
}

Query Query::fornitore(const QString &fornitore, const QString &tipges, const QString &gruppo,
                       const QString &sottogruppo, const QString &descrizione)
{
    Query q{QStringLiteral(" WHERE desfor") + like + QStringLiteral(" AND tipges = ?"),
            {contiene(fornitore), tipges},
            QStringLiteral(" ORDER BY desgru, desfor, desart")};
    if (!gruppo.isEmpty()) {
        q.where += QStringLiteral(" AND desgru = ?");
        q.params << gruppo;
    }
    if (!sottogruppo.isEmpty()) {
        q.where += QStringLiteral(" AND dessot = ?");
        q.params << sottogruppo;
    }
    if (!descrizione.isEmpty()) {
        q.where += QStringLiteral(" AND desart") + like;
        q.params << contiene(descrizione);
    }
    return q;
}

Query Query::gruppo(const QString &gruppo, const QString &tipges)
{
    return {QStringLiteral(" WHERE desgru = ? AND tipges = ?"), {gruppo, tipges}, perGruppo};
}

Query Query::sottogruppo(const QString &sottogruppo, const QString &tipges)
{
    return {QStringLiteral(" WHERE dessot = ? AND tipges = ?"), {sottogruppo, tipges}, perGruppo};
}

Query Query::selezione()
{
    return {QStringLiteral(" WHERE colli > 0"), {}, perDescrizione};
}

QString ordinePrezzo(Session &session)
{
    // One direction for both price lists: the article list's sort turns it the same way.
    const QString ordine = orders::articoli::ordinaPrezzo(session, {}).ordine;
    return ordine.endsWith(QLatin1String("DESC")) ? QStringLiteral(" ORDER BY przart DESC")
                                                  : QStringLiteral(" ORDER BY przart ASC");
}

std::vector<double> codiciDaProvare(double codice)
{
    return {codice, std::trunc(codice / 10)};
}

QString chiaveEan(double numero)
{
    return vb::format(numero, QStringLiteral("0000000000000")).left(13);
}

std::optional<qint32> articoloDiEan(Database &db, const QString &chiave)
{
    const auto row = db.seek(QStringLiteral("codean"), QStringLiteral("keyean"), {chiave});
    if (!row)
        return std::nullopt;
    return row->value(QStringLiteral("codare")).toInt();
}

QString raddoppia(const QString &testo)
{
    QString t = testo;
    return t.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString dimezza(const QString &testo)
{
    QString t = testo;
    return t.replace(QStringLiteral("''"), QStringLiteral("'"));
}

std::vector<Gruppo> albero(Database &db, const QString &tipges)
{
    // Distinct pairs in name order give each group one child per sub-group, as the row-by-row
    // pass does; the index on (tipges, desgru, dessot) answers it without reading the articles.
    std::vector<Gruppo> gruppi;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT desgru, dessot FROM articolo WHERE tipges = ? "
                                         "ORDER BY desgru, dessot"),
                          {tipges});
    while (q.next()) {
        const QString gruppo = q.value(0).toString();
        if (gruppi.empty() || gruppi.back().nome != gruppo)
            gruppi.push_back({gruppo, {}});
        gruppi.back().sottogruppi << q.value(1).toString();
    }
    return gruppi;
}

void ricostruisciOrd(Database &db)
{
    QHash<qint32, QVariant> quantita;
    std::vector<qint32> articoli;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT articoli, quantita FROM movimenti "
                                             "WHERE bflag3 = 0 AND articoli IS NOT NULL "
                                             "ORDER BY bannoc, bnumer, bns"));
        while (q.next()) {
            const qint32 codart = q.value(0).toInt();
            if (!quantita.contains(codart))
                articoli.push_back(codart);
            quantita.insert(codart, q.value(1));
        }
    }
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE articolo SET quantiuo = 0 WHERE quantiuo <> 0"));
    for (qint32 codart : articoli)
        db.exec(QStringLiteral("UPDATE articolo SET quantiuo = ? WHERE codart = ?"),
                {quantita.value(codart), codart});
    tx.commit();
}

QString titolo(Database &db, const QString &codiceListino, const QString &tipoGestione)
{
    QString descrizione, note, fine;
    if (const auto row = db.seek(QStringLiteral("listini"), QStringLiteral("codlis"), {codiceListino})) {
        descrizione = row->value(QStringLiteral("dsclistino")).toString();
        note = row->value(QStringLiteral("note")).toString();
        fine = row->value(QStringLiteral("datafine")).toString();
    }
    QString tipo;
    if (tipoGestione == QLatin1String("M"))
        tipo = QStringLiteral(" Magazzino ");
    else if (tipoGestione == QLatin1String("D"))
        tipo = QStringLiteral(" Delivery ");
    return QStringLiteral("Consultazione Listino") + descrizione + tipo + QStringLiteral(" valido  dal ") +
           note + QStringLiteral(" al ") + fine;
}

QString unitaSuccessiva(const QString &unita)
{
    static const QStringList ciclo{QStringLiteral("CT"), QStringLiteral("PZ"), QStringLiteral("BS"),
                                   QStringLiteral("FR"), QStringLiteral("PD")};
    const qsizetype i = ciclo.indexOf(unita);
    return i < 0 ? unita : ciclo.at((i + 1) % ciclo.size());
}

bool scriviUnita(Database &db, qint32 codart, const QString &unita)
{
    return db.update(QStringLiteral("articolo"), {{QStringLiteral("umart"), unita}},
                     QStringLiteral("codart = ?"), {codart}) > 0;
}

bool scriviQuantita(Database &db, qint32 codart, const QString &testo)
{
    // The whole text: 12345 is 12345, not its first four digits.
    if (testo.isEmpty() || !vb::isNumeric(testo))
        return false;
    return db.update(QStringLiteral("articolo"), {{QStringLiteral("colli"), vb::val(testo)}},
                     QStringLiteral("codart = ?"), {codart}) > 0;
}

Ordine creoOff(Session &s)
{
    Database &db = s.dati;
    const QDate oggi = s.today();
    std::vector<orders::Line> righe;
    {
        const Query sel = Query::selezione();
        QSqlQuery q = db.exec(sel.sql(), sel.params);
        while (q.next()) {
            const QSqlRecord r = q.record();
            auto v = [&r](const char *nome) { return r.value(QLatin1String(nome)); };
            orders::Line l;
            l.bdator = oggi;
            l.articoli = v("Codice").toInt();
            l.imballo = v("Imb").toDouble();
            l.quantita = v("Colli").toDouble();
            l.iva = v("Iva").toInt();
            const double przoff = v("przoff").toDouble();
            l.prezzo = Currency::fromDouble(przoff > 0 ? przoff : v("Prezzo").toDouble());
            l.unitam = v("UM").toString();
            l.eanrig = v("Ean").toString();
            // Pieces: only a carton multiplies by its pack.
            l.colli = l.unitam == QLatin1String("CT") ? l.quantita * l.imballo : l.quantita;
            l.descrizione = v("Descrizione").toString().left(35);
            l.totrig = orders::totale::pezzi(l.colli, 1, l.prezzo);
            righe.push_back(std::move(l));
        }
    }

    Ordine esito;
    esito.righe = int(righe.size());
    // Lines go to the open order only while it is still to transmit; a sent or missing order
    // gets a new one of this year.
    bool aggiungi = false;
    if (s.numero_ordine != 0) {
        const QVariant stato =
            db.scalar(QStringLiteral("SELECT fl3ts FROM testa WHERE anno = ? AND numero = ?"),
                      {s.anno_ordine, s.numero_ordine});
        aggiungi = stato.toString() == QLatin1String("I");
    }

    Transaction tx(db);
    if (aggiungi) {
        esito.anno = s.anno_ordine;
        esito.numero = s.numero_ordine;
        esito.ultimaRiga = orders::appendLines(db, esito.anno, esito.numero, std::move(righe));
    } else {
        esito.nuovo = true;
        esito.anno = s.numero_ordine == 0 && s.anno_ordine != 0 ? s.anno_ordine : oggi.year();
        orders::OrderDraft draft;
        draft.header.anno = esito.anno;
        draft.header.dataor = oggi;
        draft.header.cliente = s.codice_cliente;
        draft.header.dsccliente = s.nome_cliente.text();
        draft.header.codlis = s.codice_listino.text();
        draft.header.fl1ts = QString();
        draft.header.codsede = 0;
        draft.header.dscsede = QStringLiteral("");
        draft.lines = std::move(righe);
        esito.numero = orders::writeOrder(db, draft);
        esito.ultimaRiga = esito.righe;
    }
    db.exec(QStringLiteral("UPDATE articolo SET colli = NULL WHERE colli > 0"));
    tx.commit();

    s.anno_ordine = esito.anno;
    s.numero_ordine = esito.numero;
    // A new order shows its own date; an open one keeps the date the editor had.
    if (esito.nuovo || s.data_ordine.isEmpty())
        s.data_ordine = oggi.toString(QStringLiteral("dd/MM/yyyy"));
    return esito;
}

} // namespace catalogue::listino
