#include "catalogue/art06blogic.h"

#include "core/session.h"
#include "database/articolowriter.h"
#include "database/ordinisql.h"
#include "orders/linetotal.h"
#include "orders/lists/art07logic.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <cmath>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue::listino {

const QString msgEanNonEsiste = QStringLiteral("ATTENZIONE !!! Codice Ean non esiste !!!");
const QString msgConferma = QStringLiteral("Attenzione  !!  Sei sicuro di voler confermare questo Ordine ?");
const QString titoloConferma = QStringLiteral("Conferma articoli ");

QString domandaConferma(const std::optional<OrderKey> &ordine)
{
    return msgConferma + QLatin1Char('\n') +
           (ordine && ordine->numero != 0
                ? QStringLiteral("Le quantità vanno nell'ordine %1/%2.").arg(ordine->numero).arg(ordine->anno)
                : QStringLiteral("Le quantità formano un nuovo ordine."));
}
const QString msgNessunaQuantita =
    QStringLiteral("ATTENZIONE !!! Non è stata inserita  nessuna quantità !!!");

namespace {

// "Ord" is read for each row as the grid fetches it: the quantity of the article's newest unsent
// line, found through the index of unsent lines by article, so that opening the list costs the
// rows it shows, not the lines of the archive. An article on no unsent line shows 0 (empty when it
// never had a value).
const QString select =
    QStringLiteral("SELECT codart AS Codice, desart AS Descrizione, ea1art AS Ean, desgru AS Gruppo, "
                   "dessot AS Sottogruppo, umart AS UM, imbart AS Imb, przart AS Prezzo, ivart AS Iva, "
                   "desfor AS Fornitore, colli AS Colli, COALESCE((SELECT IFNULL(m.quantita, 0) FROM "
                   "movimenti m WHERE m.articoli = articolo.codart AND ") +
    ordinisql::rigaDaInviare(QStringLiteral("m")) +
    QStringLiteral(" ORDER BY m.bannoc DESC, m.bnumer DESC, m.bns DESC LIMIT 1), 0 * quantiuo) AS Ord, "
                   "tipoff AS off, przoff FROM articolo");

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

namespace {

// The first row's value of a one-column seek: nothing without a row; a null QString for NULL.
std::optional<QString> primo(Statement &st)
{
    std::optional<QString> valore;
    if (st.step()) {
        const QString testo = st.text(0);
        valore = st.isNull(0) ? QString() : testo.isNull() ? QStringLiteral("") : testo;
    }
    st.reset();
    return valore;
}

} // namespace

std::vector<Gruppo> albero(Database &db, const QString &tipges)
{
    // The distinct groups and sub-groups in name order, one index seek per node: the tree has a
    // few hundred nodes, the list kind up to 100,000 articles. Each group gets one child per
    // sub-group of its articles, as the row-by-row pass gives. After a NULL value the next one
    // is the first text (every text is >= '').
    // The statements are prepared once per connection: the list opens many times a day.
    const QString da = QStringLiteral("SELECT desgru FROM articolo WHERE tipges = ? ");
    Statement &primoGruppo = keptStatement(db, da + QStringLiteral("ORDER BY desgru LIMIT 1"));
    Statement &gruppoDopo = keptStatement(db, da + QStringLiteral("AND desgru > ? ORDER BY desgru LIMIT 1"));
    Statement &gruppoDopoNull =
        keptStatement(db, da + QStringLiteral("AND desgru >= '' ORDER BY desgru LIMIT 1"));
    const QString ds = QStringLiteral("SELECT dessot FROM articolo WHERE tipges = ? AND desgru IS ? ");
    Statement &primoSotto = keptStatement(db, ds + QStringLiteral("ORDER BY dessot LIMIT 1"));
    Statement &sottoDopo = keptStatement(db, ds + QStringLiteral("AND dessot > ? ORDER BY dessot LIMIT 1"));
    Statement &sottoDopoNull =
        keptStatement(db, ds + QStringLiteral("AND dessot >= '' ORDER BY dessot LIMIT 1"));

    std::vector<Gruppo> gruppi;
    primoGruppo.bind(0, tipges);
    for (std::optional<QString> g = primo(primoGruppo); g;) {
        Gruppo gruppo{g->isNull() ? QStringLiteral("") : *g, {}};
        primoSotto.bind(0, tipges);
        primoSotto.bind(1, *g);
        for (std::optional<QString> sotto = primo(primoSotto); sotto;) {
            gruppo.sottogruppi << (sotto->isNull() ? QStringLiteral("") : *sotto);
            Statement &dopo = sotto->isNull() ? sottoDopoNull : sottoDopo;
            dopo.bind(0, tipges);
            dopo.bind(1, *g);
            if (!sotto->isNull())
                dopo.bind(2, *sotto);
            sotto = primo(dopo);
        }
        gruppi.push_back(std::move(gruppo));
        Statement &dopo = g->isNull() ? gruppoDopoNull : gruppoDopo;
        dopo.bind(0, tipges);
        if (!g->isNull())
            dopo.bind(1, *g);
        g = primo(dopo);
    }
    return gruppi;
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

bool scriviUnita(Database &db, qint32 codart, const QString &unita)
{
    return catalogo::ArticoloWriter(db).scriviUnita(codart, unita);
}

Ordine creoOff(Session &s, const std::optional<OrderKey> &ordine)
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
            l.colli = orders::pezziCartoni(l.unitam, l.quantita, l.imballo);
            l.descrizione = v("Descrizione").toString().left(35);
            l.totrig = orders::totale::pezzi(l.colli, 1, l.prezzo);
            righe.push_back(std::move(l));
        }
    }

    Ordine esito;
    esito.righe = int(righe.size());
    // Lines go to the order handed while it is still to send; the order store refuses a sent or
    // missing one, writing nothing. Only a list handed no order makes a new one.
    const bool aggiungi = ordine && ordine->numero != 0;
    // The quantities are cleared in the write's transaction: kept when nothing was written.
    Transaction tx(db);
    if (aggiungi) {
        esito.anno = ordine->anno;
        esito.numero = ordine->numero;
        esito.ultimaRiga = orders::appendLines(db, esito.anno, esito.numero, std::move(righe));
        esito.dataOrdine = orders::dataTestata(db, esito.anno, esito.numero);
    } else {
        esito.nuovo = true;
        // A new order belongs to the day it is written, whatever year a list read before midnight.
        esito.anno = oggi.year();
        esito.dataOrdine = oggi.toString(QStringLiteral("dd/MM/yyyy"));
        orders::OrderDraft draft;
        draft.header.anno = esito.anno;
        draft.header.dataor = oggi;
        draft.header.cliente = s.codice_cliente;
        draft.header.dsccliente = s.nome_cliente.text();
        draft.header.codlis = s.codice_listino.text();
        draft.header.fl1ts = QString();
        draft.header.codsede = 0;
        draft.lines = std::move(righe);
        esito.numero = orders::writeOrder(db, draft);
        esito.ultimaRiga = esito.righe;
    }
    catalogo::quantitaDigitata::togliOrdinate(db);
    tx.commit();
    emit s.links().quantitaOrdinate();
    return esito;
}

} // namespace catalogue::listino
