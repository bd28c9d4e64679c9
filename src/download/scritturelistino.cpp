#include "download/scritturelistino.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace download::listino {

namespace {

// The article row: the bound values of a record, then what every run writes alike.
struct ColonneArticolo
{
    QStringList legate;                   // bound, in this order
    QList<QPair<QString, QString>> fisse; // column and constant
};

ColonneArticolo colonneArticolo(Corsa corsa)
{
    ColonneArticolo c;
    c.legate = {QStringLiteral("desart"), QStringLiteral("umart"),  QStringLiteral("imbart"),
                QStringLiteral("ivart"),  QStringLiteral("przart"), QStringLiteral("przori"),
                QStringLiteral("ea1art"), QStringLiteral("desgru"), QStringLiteral("dessot"),
                QStringLiteral("tipart")};
    c.fisse = {{QStringLiteral("fl3art"), QStringLiteral("'Si'")},
               {QStringLiteral("desfor"), QLatin1Char('\'') + QString(35, u' ') + QLatin1Char('\'')},
               {QStringLiteral("tipges"), QStringLiteral("'M'")},
               {QStringLiteral("stato"), QStringLiteral("''")},
               {QStringLiteral("marchio"), QStringLiteral("''")},
               {QStringLiteral("codrep"), QStringLiteral("0")},
               {QStringLiteral("przpub"), QStringLiteral("0")}};
    if (corsa == Corsa::Scarico) {
        c.legate << QStringLiteral("codgru") << QStringLiteral("desa50") << QStringLiteral("ffmd");
        c.fisse << qMakePair(QStringLiteral("fattoremd"), QStringLiteral("1"));
    }
    return c;
}

QString sqlNuovoArticolo(Corsa corsa)
{
    const ColonneArticolo c = colonneArticolo(corsa);
    QStringList nomi = c.legate;
    QStringList valori(c.legate.size(), QStringLiteral("?"));
    for (const auto &[nome, valore] : c.fisse)
        nomi << nome, valori << valore;
    // A new article has no quantity typed yet; one already there keeps the quantity typed in the
    // price lists and not confirmed.
    nomi << QStringLiteral("colli") << QStringLiteral("codart");
    valori << QStringLiteral("NULL") << QStringLiteral("?");
    return QStringLiteral("INSERT INTO articolo (%1) VALUES (%2)").arg(nomi.join(u','), valori.join(u','));
}

// An article already there; the download run also clears its offer, which the offers import sets
// again afterwards. An offer date cleared is none: the order file writes blanks for it, not the
// zero date.
QString sqlArticoloEsistente(Corsa corsa)
{
    const ColonneArticolo c = colonneArticolo(corsa);
    QStringList sets;
    for (const QString &nome : c.legate)
        sets << nome + QStringLiteral(" = ?");
    for (const auto &[nome, valore] : c.fisse)
        sets << nome + QStringLiteral(" = ") + valore;
    if (corsa == Corsa::Scarico)
        sets << QStringLiteral(
            "fl1art = 0, przoff = 0, data1 = NULL, data2 = NULL, data1I = NULL, data2I = NULL, "
            "tipoff = ' ', numoff = 0");
    return QStringLiteral("UPDATE articolo SET %1 WHERE codart = ?").arg(sets.join(u','));
}

} // namespace

Valori valori(const RecordListino &r, Corsa corsa)
{
    if (corsa == Corsa::Locale)
        return {r.umart, r.tipart, QString(20, u' '), r.prezzoNumerico ? r.prezzo : 0.0};
    return {r.umart, r.tipart, r.dessot, r.prezzo};
}

Scritture::Scritture(Database &db, Corsa corsa)
    : ean(db),
      variazione(db,
                 QStringLiteral(
                     "INSERT INTO variazioni (codart, stato, colli, desart, umart, imbart, ivart, przart, "
                     "przori, przvec, perc, ea1art, fl3art, desgru, dessot, desfor, tipges, tipart) "
                     "VALUES (?, '', NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Si', ?, ?, ?, 'M', ?)")),
      nuovoArticolo(db, sqlNuovoArticolo(corsa)), articoloEsistente(db, sqlArticoloEsistente(corsa))
{}

} // namespace download::listino
