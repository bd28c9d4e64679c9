#include "orders/lists/ord03logic.h"

#include "core/session.h"
#include "database/ordinisql.h"
#include "orders/dainviare.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/vb/vb.h"

#include <QSqlRecord>

namespace orders::lista {

namespace {

// An order of a client-layout workbook shows the client its rows name.
const QString selectElenco = QStringLiteral(
    "SELECT sel AS Sel, dataor AS DataOrdine, numero AS Numero, coalesce(nullif(trim(cliente_nome), ''), "
    "dsccliente) AS Cliente, dscsede AS Sede, fl3ts AS Stato, anno AS Anno, codlis, impon AS Impon, iva AS "
    "Iva, "
    "totale AS Totale FROM testa ");

} // namespace

Query elenco(qint32 anno, Filtro filtro)
{
    Query q{selectElenco + QStringLiteral(" WHERE (anno = ?"), {anno}};
    const QString stato = QStringLiteral(" AND ") + ordinisql::stato() + QStringLiteral(" = ?");
    switch (filtro) {
    case Filtro::DaTrasmettere:
        q.sql += stato;
        q.params << QStringLiteral("I");
        break;
    case Filtro::Trasmessi:
        q.sql += stato;
        q.params << QStringLiteral("T");
        break;
    case Filtro::Annullati:
        q.sql += stato;
        q.params << QStringLiteral("A");
        break;
    case Filtro::Tutti:
        break;
    }
    // An order of an earlier year still to send stays in reach under every filter: New Year never
    // hides an order that was not sent.
    q.sql += QStringLiteral(") OR (anno < ? AND ") + ordinisql::ordineDaInviare() +
             QStringLiteral(") ORDER BY anno, numero DESC");
    q.params << anno;
    return q;
}

Query marcati()
{
    return {selectElenco + QStringLiteral("WHERE (anno, numero) IN (SELECT t.anno, t.numero") +
                righeDaInviare() + QStringLiteral(") ORDER BY anno, numero"),
            {}};
}

Query ordini(const QList<OrderKey> &chiavi)
{
    Query q{selectElenco + QStringLiteral("WHERE (anno, numero) IN (VALUES (0, 0)"), {}};
    for (const OrderKey &k : chiavi) {
        q.sql += QStringLiteral(", (?, ?)");
        q.params << k.anno << k.numero;
    }
    q.sql += QStringLiteral(") ORDER BY anno, numero");
    return q;
}

std::optional<QVariantList> riga(Database &db, qint32 anno, qint32 numero)
{
    Statement &q = keptStatement(db, selectElenco + QStringLiteral("WHERE anno = ? AND numero = ?"));
    q.bind(0, anno);
    q.bind(1, numero);
    std::optional<QVariantList> letta;
    if (q.step()) {
        letta.emplace();
        for (int c = 0; c <= ColTotale; ++c)
            letta->append(q.value(c));
    }
    q.reset();
    return letta;
}

qint32 ultimoNumero(Database &db, qint32 anno)
{
    return nextNumber(db, anno) - 1;
}

qint32 nuovoOrdine(Session &s, const OrderKey &proposta, QObject *by)
{
    // The header is written now, under the number actually free, so the editor can never take
    // over an order that another window created after this list was opened. It takes the year of
    // the day it is written: a proposal of a year gone by (a list opened before midnight) is none.
    orders::Header h;
    h.anno = s.today().year();
    h.numero = proposta.anno == h.anno ? proposta.numero : 0;
    h.dataor = s.today();
    h.cliente = 1;
    h.dsccliente = vb::left(s.nome_cliente, 35);
    // A new order starts at the shop's own site, whatever the last order chose.
    h.codsede = 0;
    h.codlis = s.codice_listino;
    orders::insertHeader(s.dati, h);

    s.codice_cliente = 1;
    s.codice_sede = 0;
    s.nome_sede = orders::nomeSede(s.dati, h.cliente, h.codsede);
    s.orderHandOver().makeCurrent(h.anno, h.numero, h.dataor.toString(QStringLiteral("dd/MM/yyyy")), by);
    return h.numero;
}

QString finestraInvio(const QString &formatoOrdine)
{
    if (formatoOrdine == QLatin1String("P"))
        return QStringLiteral("trxordMC");
    if (formatoOrdine == QLatin1String("S"))
        return QStringLiteral("trxordMB");
    return QStringLiteral("trxordM");
}

std::optional<qint16> sedeMarcati(Database &db)
{
    const auto row = db.first(QStringLiteral("SELECT t.codsede AS codsede") + righeDaInviare() +
                              QStringLiteral("ORDER BY t.anno, t.numero LIMIT 1"));
    if (!row)
        return std::nullopt;
    return qint16(row->value(QStringLiteral("codsede")).toInt());
}

} // namespace orders::lista
