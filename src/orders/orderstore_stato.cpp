#include "orders/orderstore.h"

#include "database/ordinisql.h"
#include "orders/transizioni.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <QStringList>

// The sending mark, an order's state and its lines' sent flags: a flagged line went to the
// distributor, whoever writes the flag.
namespace orders {

namespace {

const QString suOrdine = QStringLiteral("anno = ? AND numero = ?");
const QString righeOrdine = QStringLiteral("bannoc = ? AND bnumer = ?");

int righeInAttesa(Database &db, qint32 anno, qint32 numero)
{
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = ? AND bnumer = ? AND ") +
                    ordinisql::rigaDaInviare(),
                {anno, numero})
        .toInt();
}

using transizioni::Testata;
using transizioni::Verbo;

// The order's state as its header and lines hold it.
transizioni::Stato statoDi(Database &db, qint32 anno, qint32 numero)
{
    using transizioni::Righe;
    transizioni::Stato stato;
    if (const auto testa =
            db.first(QStringLiteral("SELECT fl3ts, sel FROM testa WHERE ") + suOrdine, {anno, numero})) {
        const QString fl3ts = testa->value(QStringLiteral("fl3ts")).toString().trimmed();
        stato.testata = Testata::Altro;
        for (const Testata t : {Testata::DaInviare, Testata::Trasmesso, Testata::Annullato})
            if (fl3ts == QLatin1String(transizioni::codice(t)))
                stato.testata = t;
        stato.scelto = testa->value(QStringLiteral("sel")).toString() == QLatin1String("X");
    }
    const auto righe =
        db.first(QStringLiteral("SELECT count(*) AS tutte, count(CASE WHEN %1 THEN 1 END) AS andate FROM "
                                "movimenti WHERE ")
                         .arg(ordinisql::rigaInviata()) +
                     righeOrdine,
                 {anno, numero});
    const int tutte = righe ? righe->value(QStringLiteral("tutte")).toInt() : 0;
    const int andate = righe ? righe->value(QStringLiteral("andate")).toInt() : 0;
    stato.righe = tutte == 0        ? Righe::Nessuna
                  : andate == 0     ? Righe::InAttesa
                  : andate == tutte ? Righe::Andate
                                    : Righe::InParte;
    return stato;
}

// The one road of the table to the order: the row `verbo` takes from the order's state, written
// (the header's state and mark, the lines moved whole) in the caller's transaction. The state it
// lands in; nothing when the verb leaves the order as it is. Throws Refused where the table
// refuses the verb, writing nothing.
std::optional<transizioni::Stato> muovi(Database &db, Verbo verbo, qint32 anno, qint32 numero)
{
    using transizioni::MossaRighe;
    using transizioni::Scelta;
    const transizioni::Stato da = statoDi(db, anno, numero);
    const transizioni::Transizione *t = transizioni::transizione(verbo, da);
    if (!t)
        return std::nullopt;
    if (t->rifiuto)
        throw Refused(QString::fromUtf8(t->rifiuto)
                          .arg(QStringLiteral("L'ordine %1/%2").arg(numero).arg(anno))
                          .toStdString());
    const transizioni::Stato a = transizioni::arrivo(*t, da);
    QVariantMap testa;
    if (t->testata)
        testa.insert(QStringLiteral("fl3ts"), QString::fromLatin1(transizioni::codice(*t->testata)));
    // Removing the mark writes an empty text, as the sending windows expect; a closing one blank.
    if (t->scelta == Scelta::Inverte)
        testa.insert(QStringLiteral("sel"), a.scelto ? QStringLiteral("X") : QString(QLatin1String("")));
    else if (t->scelta == Scelta::Toglie)
        testa.insert(QStringLiteral("sel"), QStringLiteral(" "));
    if (!testa.isEmpty())
        db.update(QStringLiteral("testa"), testa, suOrdine, {anno, numero});
    // The lines a sending carried are flagged by registraInvio, which knows them.
    const bool righe = t->mossa == MossaRighe::InAttesa || t->mossa == MossaRighe::Andate;
    if (t->mossa == MossaRighe::InAttesa)
        db.update(QStringLiteral("movimenti"), {{QStringLiteral("bflag3"), 0}}, righeOrdine, {anno, numero});
    else if (t->mossa == MossaRighe::Andate)
        db.update(QStringLiteral("movimenti"), {{QStringLiteral("bflag3"), 1}},
                  righeOrdine + QStringLiteral(" AND ") + ordinisql::rigaDaInviare(), {anno, numero});
    if (!testa.isEmpty())
        noteChange(db, OrderChange::Written, anno, numero);
    if (righe)
        noteChange(db, OrderChange::Lines, anno, numero);
    return a;
}

// The lines `m` of the orders whose header stands in `testate` (a line without one: Assente), read
// through the header by key.
QString righeDelleTestate(quint8 testate)
{
    const bool senzaTestata = transizioni::contiene(testate, Testata::Assente);
    // With Assente, the lines whose header is not in the others.
    const quint8 cercate = senzaTestata ? quint8(transizioni::ogniTestata & ~testate) : testate;
    QStringList dentro;
    QStringList fuori;
    for (const Testata t : {Testata::DaInviare, Testata::Trasmesso, Testata::Annullato})
        (transizioni::contiene(cercate, t) ? dentro : fuori)
            << QStringLiteral("'%1'").arg(QLatin1String(transizioni::codice(t)));
    const QString stato = ordinisql::stato(QStringLiteral("t"));
    const QString condizione =
        transizioni::contiene(cercate, Testata::Altro)
            ? stato + QStringLiteral(" NOT IN (%1)").arg(fuori.join(QStringLiteral(", ")))
            : stato + QStringLiteral(" IN (%1)").arg(dentro.join(QStringLiteral(", ")));
    return QStringLiteral(
               "%1EXISTS (SELECT 1 FROM testa t WHERE t.anno = m.bannoc AND t.numero = m.bnumer AND %2)")
        .arg(senzaTestata ? QStringLiteral("NOT ") : QString(), condizione);
}

// The one row of a verb that runs over every order at once.
constexpr const transizioni::Transizione &unica(Verbo verbo)
{
    const transizioni::Transizione *trovata = nullptr;
    for (const transizioni::Transizione &t : transizioni::tabella)
        if (t.verbo == verbo)
            trovata = trovata ? nullptr : &t;
    return *trovata;
}

} // namespace

std::optional<QString> cambiaSelezione(Database &db, qint32 anno, qint32 numero)
{
    Transaction tx(db);
    const auto a = muovi(db, Verbo::Seleziona, anno, numero);
    if (!a)
        return std::nullopt;
    tx.commit();
    return a->scelto ? QStringLiteral("X") : QString(QLatin1String(""));
}

bool riattiva(Database &db, qint32 anno, qint32 numero)
{
    Transaction tx(db);
    // Its lines go again with it: a line left flagged as sent would never go, and would stop the
    // order at the sending.
    if (!muovi(db, Verbo::Riattiva, anno, numero))
        return false;
    tx.commit();
    return true;
}

EsitoInvio registraInvio(Database &db, qint32 anno, qint32 numero, const QList<qint32> &andate, bool perCopia,
                         const QString &segnoAttesa, const std::function<void(qsizetype)> &flaggate)
{
    db.requireTransaction("registraInvio");
    EsitoInvio esito;
    if (!muovi(db, Verbo::Invio, anno, numero))
        return esito;
    if (!andate.isEmpty()) {
        // One statement for every line: a sending of 30,000 lines flags them in a fraction of a second.
        Statement flag(db, QStringLiteral("UPDATE movimenti SET bflag3 = 1%1 WHERE bannoc = ? AND bnumer = ? "
                                          "AND bns = ?")
                               .arg(perCopia ? QStringLiteral(", sel = 'X'") : QString()));
        flag.bind(0, anno);
        flag.bind(1, numero);
        qsizetype fatte = 0;
        for (const qint32 bns : andate) {
            flag.bind(2, bns);
            flag.run();
            esito.andate += flag.changes();
            if (flaggate && ++fatte % 256 == 0)
                flaggate(fatte);
        }
        // Told once the sending commits: an editor on the order reloads it.
        noteChange(db, OrderChange::Written, anno, numero);
        // The lines that stay behind are told apart.
        esito.inAttesa =
            db.update(QStringLiteral("movimenti"), {{QStringLiteral("sel"), segnoAttesa}},
                      righeOrdine + QStringLiteral(" AND ") + ordinisql::rigaDaInviare(), {anno, numero});
    } else {
        esito.inAttesa = righeInAttesa(db, anno, numero);
    }
    esito.inviato = esito.inAttesa == 0 && chiudiSeInviato(db, anno, numero);
    return esito;
}

bool chiudiSeInviato(Database &db, qint32 anno, qint32 numero)
{
    db.requireTransaction("chiudiSeInviato");
    return muovi(db, Verbo::Chiusura, anno, numero).has_value();
}

void segnaCopiate(Database &db, const QList<std::pair<OrderKey, qint32>> &righe)
{
    db.requireTransaction("segnaCopiate");
    // The lines went with their sending, flagged then; the copy takes only their mark away.
    Statement q(db,
                QStringLiteral("UPDATE movimenti SET sel = '' WHERE bannoc = ? AND bnumer = ? AND bns = ? "
                               "AND sel = 'X'"));
    for (const auto &[ordine, riga] : righe) {
        q.bind(0, ordine.anno);
        q.bind(1, ordine.numero);
        q.bind(2, riga);
        q.run();
    }
}

SistemaOrdini sistemaOrdini(Database &db)
{
    // One statement over every order: the row's states are the header's alone.
    constexpr const transizioni::Transizione &sistema = unica(Verbo::Sistema);
    static_assert(sistema.righe == transizioni::ogniRiga && !sistema.rifiuto && !sistema.testata &&
                  sistema.scelta == transizioni::Scelta::Resta &&
                  sistema.mossa == transizioni::MossaRighe::Andate);
    Transaction tx(db);
    SistemaOrdini esito;
    const QString righe = QStringLiteral(" FROM movimenti m WHERE %1 AND %2");
    const auto lasciati = db.first(
        QStringLiteral("SELECT count(DISTINCT m.bannoc || '/' || m.bnumer) AS ordini, count(*) AS righe") +
        righe.arg(ordinisql::rigaDaInviare(QStringLiteral("m")),
                  righeDelleTestate(quint8(transizioni::ogniTestata & ~sistema.testate))));
    if (lasciati) {
        esito.ordiniLasciati = lasciati->value(QStringLiteral("ordini")).toInt();
        esito.righeLasciate = lasciati->value(QStringLiteral("righe")).toInt();
    }
    // One statement: every line of the orders the row takes, or none.
    esito.righeSegnate =
        db.exec(QStringLiteral("UPDATE movimenti AS m SET bflag3 = 1 WHERE %1 AND %2")
                    .arg(ordinisql::rigaDaInviare(QStringLiteral("m")), righeDelleTestate(sistema.testate)))
            .numRowsAffected();
    // Told once the marking commits, once for every order: not order by order.
    if (esito.righeSegnate > 0)
        noteChange(db, OrderChange::Lines, 0, 0);
    tx.commit();
    return esito;
}

QString tipoOrdine(const QString &tipoOfferta)
{
    for (const auto &[offerta, ordine] : ordinisql::tipiPromozione)
        if (tipoOfferta == QLatin1String(offerta))
            return QLatin1String(ordine);
    return QStringLiteral("");
}

QString offertaDellOrdine(const QString &ordineTipo)
{
    const QString tipo = ordineTipo.trimmed().toUpper();
    for (const auto &[offerta, ordine] : ordinisql::tipiPromozione)
        if (tipo == QLatin1String(ordine))
            return QLatin1String(offerta);
    return {};
}

} // namespace orders
