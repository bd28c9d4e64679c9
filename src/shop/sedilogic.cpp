/*
 * Numbers, reads, checks, writes and deletes the rows of sedi, each found by customer and site
 * number. Sede carries the card's texts both ways: leggi turns a stored row into texts to show,
 * scrivi turns them back into column values. scrivi does not call the two check functions, so a
 * caller that wants a bad number refused must run them first. nuovoNumero reserves nothing: the
 * number is taken once scrivi has committed the row.
 */
#include "shop/sedilogic.h"

#include "platform/db/database.h"
#include "platform/vb/vb.h"

#include <limits>
#include <QSqlRecord>

namespace shop::sedi {

const QString msgSelezionare = QStringLiteral("ATTENZIONE ! ! ! . Selezionare prima una Sede !!!");
const QString msgConfermaEliminazione = QStringLiteral("Sei sicuro di voler cancellare questa Sede ...");
const QString msgNonEliminabile =
    QStringLiteral("Questa Sede non può essere eliminata perchè ha dei movimenti in scadenze ...");
const QString msgNegozio =
    QStringLiteral("ATTENZIONE !!! La Sede 0 è il Punto vendita stesso e non può essere eliminata ...");
const QString msgCliente = QStringLiteral("Il campo Cliente deve essere inserito !!!");
const QString msgSede = QStringLiteral("Il campo Sede deve essere inserito !!!");
const QString msgNumeroMassimo = QStringLiteral("ATTENZIONE !!! Raggiunto il numero massimo di Sedi ...");

QString listaSql()
{
    return QStringLiteral("SELECT codsede AS Codice, dscsede AS Descrizione, indirizzo AS Indirizzo, "
                          "citta AS Città, codcliente FROM sedi WHERE codcliente = ? ORDER BY dscsede");
}

std::optional<qint16> nuovoNumero(Database &db, qint32 cliente)
{
    const QVariant massimo =
        db.scalar(QStringLiteral("SELECT MAX(codsede) FROM sedi WHERE codcliente = ?"), {cliente});
    // MAX over no rows gives null, not 0: this is the customer without sites. One with site 0
    // alone goes on to the last line and gets 1 too.
    if (massimo.isNull())
        return 1;
    // Compared in 64 bits before the narrowing: 32766 still gives 32767, while 32767 gives nothing
    // instead of wrapping to a negative number.
    if (massimo.toLongLong() >= std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(massimo.toInt() + 1);
}

std::optional<Sede> leggi(Database &db, qint32 cliente, qint16 codsede)
{
    const auto row = db.first(QStringLiteral("SELECT * FROM sedi WHERE codcliente = ? AND codsede = ?"),
                              {cliente, codsede});
    if (!row)
        return std::nullopt;
    auto t = [&row](const char *campo) {
        const QVariant v = row->value(QLatin1String(campo));
        return v.isNull() ? QString() : v.toString();
    };
    // Filled by position: the order must be that of the members of Sede. All are strings, so a
    // swapped pair would still compile.
    Sede s{t("dscsede"),   t("indirizzo"), t("cap"),  t("citta"), t("provincia"), t("telefono1"),
           t("telefono2"), t("fax"),       t("note"), t("ric"),   t("codfat")};
    // Replaces the plain text put in s.ric above. A single holding 2.3 widens to 2.29999995...,
    // and 7 digits bring it back to "2,3".
    const QVariant ric = row->value(QStringLiteral("ric"));
    // A single shows its 7 significant digits, with the Italian decimal comma.
    s.ric = ric.isNull() ? QStringLiteral("0")
                         : QString::number(double(float(ric.toDouble())), 'g', 7).replace(u'.', u',');
    return s;
}

// With halves going to the even number, "2,5" gives 2 and "3,5" gives 4.
qint16 ricarico(const QString &ric)
{
    return vb::cInt(vb::valComma(ric));
}

QString ricaricoNonValido(const QString &ric)
{
    if (vb::isNumeric(ric))
        return {};
    return QStringLiteral("Il campo % Lis +/- deve essere un numero (come 2,5 o -1): \"%1\" non lo è !!!")
        .arg(ric);
}

// The outer spaces are dropped for the test only; the message quotes the text as typed.
QString codiceCediNonValido(const QString &codfat)
{
    if (vb::soloCifre(vb::trim(codfat)))
        return {};
    return QStringLiteral("Il campo Codice Cedi deve essere un numero intero: \"%1\" non lo è !!!")
        .arg(codfat);
}

void scrivi(Database &db, qint32 cliente, qint16 codsede, const Sede &sede)
{
    auto numero = [](const QString &testo) { return vb::valComma(testo); };
    // An empty box stores an empty text, never Null.
    auto t = [](const QString &testo) { return testo.isNull() ? QStringLiteral("") : testo; };
    // These columns go into both the update and the insert, so codpagamento returns to 1 at each
    // save of an existing site too.
    QVariantMap row{
        {QStringLiteral("indirizzo"), t(sede.indirizzo)},
        {QStringLiteral("dscsede"), t(sede.dscsede)},
        {QStringLiteral("note"), t(sede.note)},
        {QStringLiteral("cap"), t(sede.cap)},
        {QStringLiteral("citta"), t(sede.citta)},
        {QStringLiteral("provincia"), t(sede.provincia)},
        {QStringLiteral("telefono1"), t(sede.telefono1)},
        {QStringLiteral("telefono2"), t(sede.telefono2)},
        {QStringLiteral("fax"), t(sede.fax)},
        {QStringLiteral("codpagamento"), 1},
        {QStringLiteral("ric"), vb::toSingle(numero(sede.ric))},
        {QStringLiteral("codfat"), vb::cLng(numero(sede.codfat))},
    };
    Transaction tx(db);
    // No row updated means the site is new. The two key columns join the map only then, since the
    // update has them in its condition.
    if (db.update(QStringLiteral("sedi"), row, QStringLiteral("codcliente = ? AND codsede = ?"),
                  {cliente, codsede}) == 0) {
        row.insert(QStringLiteral("codcliente"), cliente);
        row.insert(QStringLiteral("codsede"), codsede);
        db.insert(QStringLiteral("sedi"), row);
    }
    tx.commit();
}

Eliminazione elimina(Database &db, qint32 cliente, qint16 codsede)
{
    // Answered before the database is touched, whether or not the customer has a row 0.
    if (codsede == 0)
        return Eliminazione::Negozio;
    // The search for orders and the deletion share one transaction; the early returns below leave
    // without committing it.
    Transaction tx(db);
    // SELECT 1 never yields null, so an invalid value can only mean that no order names the site.
    if (db.scalar(QStringLiteral("SELECT 1 FROM testa WHERE cliente = ? AND codsede = ? LIMIT 1"),
                  {cliente, codsede})
            .isValid())
        return Eliminazione::Usata;
    if (db.remove(QStringLiteral("sedi"), QStringLiteral("codcliente = ? AND codsede = ?"),
                  {cliente, codsede}) == 0)
        return Eliminazione::NonTrovata;
    tx.commit();
    return Eliminazione::Eliminata;
}

} // namespace shop::sedi
