/*
 * Builds the queries that list a promotion's lines, reads their rows, and writes quantity and unit
 * back to locmo. The QueryRighe factories go through base, which keeps the SQL text and its bound
 * values in step; leggiRighe then runs the joined text with those values. The updates find a line
 * by promotion number, year and bns together.
 */
#include "promotions/righe.h"

#include "platform/db/database.h"

#include <QStringList>

namespace promozioni {

namespace {

// The order must match the enum ColonnaRighe, because leggiRighe fetches values by index: a column
// added or moved here needs the same change there. taglia is selected twice, as Stato and as
// T_Off.
const QString selectRighe = QStringLiteral(
    "SELECT [Sel] as Qta,[articoli] as Cod_Int,[eanrig] as Ean,[DesA100] as Desc_Art ,[Unitam] as UM,"
    "[Imballo] As Imb,[costof] as Costo,[Iva] as Iva,[PrzPro] as PrzPro,[Marg] as Marg,[taglia] as "
    "Stato,[PrzPub] as PrzVen,"
    "[ric] as MargVen,[codafo] as CodFor,[taglia] as T_Off,[codrep],[codfor] ,[desgru] as Gruppo,[bns],"
    "[cosmp] as CosVen FROM LOCMO");

QueryRighe base(const Promozione &p, const QString &filtro, QVariant valore, const QString &ordine)
{
    QueryRighe q;
    q.where = QStringLiteral(" WHERE bnumer= ? and bannoc = ? ") + filtro;
    // Values are bound by position: number, year, then the filter's own. A filter with a "?" must
    // come with a valid valore, and one without must pass an invalid QVariant.
    q.params = {p.numero, p.anno};
    if (valore.isValid())
        q.params << valore;
    q.ordine = ordine;
    return q;
}

QString contiene(const QString &testo)
{
    return u'%' + escapeLike(testo) + u'%';
}

} // namespace

QString QueryRighe::sql() const
{
    // The pieces are joined as they are, so where and ordine must bring their own blanks.
    return selectRighe + where + ordine;
}

QueryRighe QueryRighe::caricamento(const Promozione &p)
{
    // The table's group code: the bare name would be the output column "Gruppo" (the description).
    return base(p, QStringLiteral("and vedosoloquesto ='S' "), {},
                QStringLiteral("ORDER BY LOCMO.gruppo,descrizione "));
}

QueryRighe QueryRighe::descrizione(const Promozione &p, const QString &testo)
{
    // The ESCAPE character belongs with escapeLike in contiene: it makes a typed % or _ an
    // ordinary character, while the outer % signs stay wildcards.
    return base(p, QStringLiteral(" and descrizione like ? ESCAPE '\\'"), contiene(testo),
                QStringLiteral(" ORDER BY [descrizione]"));
}

QueryRighe QueryRighe::codice(const Promozione &p, const QString &testo)
{
    return base(p, QStringLiteral(" and articoli = ?"), testo, QStringLiteral(" ORDER BY [articoli]"));
}

QueryRighe QueryRighe::ean(const Promozione &p, const QString &testo)
{
    return base(p, QStringLiteral(" and eanrig like ? ESCAPE '\\'"), contiene(testo),
                QStringLiteral(" ORDER BY [eanrig]"));
}

bool salvaUnita(Database &db, const Promozione &p, int bns, const QString &unita)
{
    return db.update(QStringLiteral("locmo"), {{QStringLiteral("unitam"), unita}},
                     QStringLiteral("bnumer = ? AND bannoc = ? AND bns = ?"), {p.numero, p.anno, bns}) > 0;
}

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this source.
const QString msgRigaNonPiu = QStringLiteral(
    "ATTENZIONE !!! La quantità non è stata scritta: la riga %1 non è più nella promozione ...");

bool salvaQuantita(Database &db, const Promozione &p, int bns, double sel)
{
    return db.update(QStringLiteral("locmo"), {{QStringLiteral("sel"), sel}},
                     QStringLiteral("bnumer = ? AND bannoc = ? AND bns = ?"), {p.numero, p.anno, bns}) > 0;
}

int righeScelte(Database &db, const Promozione &p)
{
    // Thirteen zeros are what eanTesto gives for no barcode. A line whose eanrig is NULL is not
    // counted either, since the comparison is then not true.
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM locmo WHERE bnumer = ? AND bannoc = ? AND sel > 0 "
                               "AND eanrig <> '0000000000000'"),
                {p.numero, p.anno})
        .toInt();
}

std::vector<RigaPromozione> leggiRighe(Database &db, const QueryRighe &query)
{
    std::vector<RigaPromozione> out;
    QSqlQuery q = db.exec(query.sql(), query.params);
    while (q.next()) {
        RigaPromozione r;
        r.codInt = q.value(ColCodInt);
        r.gruppo = q.value(ColGruppo);
        r.ean = q.value(ColEan);
        r.descArt = q.value(ColDescArt);
        r.costo = q.value(ColCosto);
        r.marg = q.value(ColMarg);
        r.przven = q.value(ColPrzVen);
        r.iva = q.value(ColIva);
        r.przpro = q.value(ColPrzPro);
        r.stato = q.value(ColStato);
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace promozioni
