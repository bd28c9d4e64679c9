/*
 * Writes rows for articles, barcodes, order heads and order lines, and builds promotion rows in
 * memory. The helpers for articles, heads and lines start from default columns and lay the
 * caller's fields over them with over(), so a test names just the values it cares about.
 */
#include "support/testdata.h"

#include "platform/db/database.h"

namespace testdata {

QVariantMap over(QVariantMap row, const QVariantMap &campi)
{
    // insert() replaces the value of a key already there, so campi wins over the defaults, key
    // columns included.
    for (auto i = campi.cbegin(); i != campi.cend(); ++i)
        row.insert(i.key(), i.value());
    return row;
}

void articolo(Database &db, qint32 codart, const QVariantMap &campi)
{
    db.insert(QStringLiteral("articolo"), over({{QStringLiteral("codart"), codart}}, campi));
}

void articolo(Database &db, const Articolo &a)
{
    // Goes through the overload above, which adds codart to these columns.
    articolo(db, a.codart,
             {{QStringLiteral("desart"), a.desart},
              {QStringLiteral("umart"), a.umart},
              {QStringLiteral("imbart"), a.imbart},
              {QStringLiteral("przart"), a.przart},
              {QStringLiteral("ivart"), a.ivart}});
}

void ean(Database &db, const QString &eanare, qint32 codare)
{
    db.insert(QStringLiteral("codean"),
              {{QStringLiteral("eanare"), eanare}, {QStringLiteral("codare"), codare}});
}

void testa(Database &db, qint32 anno, qint32 numero, const QVariantMap &campi)
{
    // The order date follows the year: 2024 gives "2024-01-02 00:00:00". A test that needs another
    // day passes dataor in campi.
    db.insert(QStringLiteral("testa"),
              over({{QStringLiteral("anno"), anno},
                    {QStringLiteral("numero"), numero},
                    {QStringLiteral("dataor"),
                     QStringLiteral("%1-01-02 00:00:00").arg(anno, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral("cliente"), 1},
                    {QStringLiteral("codsede"), 0},
                    {QStringLiteral("fl1ts"), QStringLiteral("1")},
                    {QStringLiteral("fl3ts"), QStringLiteral("I")}},
                   campi));
}

void riga(Database &db, qint32 anno, qint32 numero, qint32 bns, const QVariantMap &campi)
{
    QVariantMap row{{QStringLiteral("bannoc"), anno},
                    {QStringLiteral("bnumer"), numero},
                    {QStringLiteral("bns"), bns},
                    {QStringLiteral("bdator"), QStringLiteral("1899-12-30 00:00:00")},
                    {QStringLiteral("eanrig"), QStringLiteral("0000000000000")}};
    // These columns start at zero rather than being left out of the insert; campi is laid over
    // them afterwards, so a quantity given by the test survives.
    for (const char *amount : {"articoli", "imballo", "prezzo", "quantita", "colli", "totrig", "iva",
                               "codgru", "bflag1", "bflag2", "bflag3"})
        row.insert(QLatin1String(amount), 0);
    db.insert(QStringLiteral("movimenti"), over(row, campi));
}

// Nothing is written to a database here. The values are fixed except those that come from the
// arguments, so two rows with the same arguments are equal, and a test changes the fields it needs
// on the result.
promozioni::RigaOfferta offerta(qint32 anno, qint32 numero, qint32 codice, qint64 ean)
{
    promozioni::RigaOfferta r;
    r.anno = anno;
    r.numero = numero;
    r.dataPromozione = QStringLiteral("15/03/23");
    // Zeros in front up to nine digits: 1001 becomes "000001001".
    r.codice = QString::number(codice).rightJustified(9, u'0');
    r.ean = ean;
    r.descrizione = QStringLiteral("ARTICOLO %1").arg(codice);
    r.imballo = 12;
    r.unita = QStringLiteral("CT");
    r.iva = QStringLiteral("10");
    r.costo = 1000;
    r.inizio = QStringLiteral("20/03/23");
    r.fine = QStringLiteral("02/04/23");
    r.tipo = QStringLiteral("L");
    r.pubblico = 1650;
    // Follows the number, so rows of promotion 7 share the name "VOLANTINO 7", while the two
    // descriptions follow the article code.
    r.nome = QStringLiteral("VOLANTINO %1").arg(numero);
    r.stato = QStringLiteral("NORMALE");
    r.descrizioneLunga = QStringLiteral("DESCRIZIONE LUNGA %1").arg(codice);
    // The sell-in dates carry two leading blanks, ten characters in all, unlike inizio and fine;
    // code that reads them has to cope with the blanks.
    r.inizioSellIn = QStringLiteral("  15/03/23");
    r.fineSellIn = QStringLiteral("  31/03/23");
    r.desgru = QStringLiteral("ALIMENTARI");
    r.gruppo = QStringLiteral("0012");
    r.mostra = QStringLiteral("S");
    return r;
}

} // namespace testdata
