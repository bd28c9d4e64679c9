#include "download/scritturelistino.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace download::listino {

namespace {

// The article row: the bound values of a record, then what every run writes alike.
catalogo::ArticoloWriter::Forma formaArticolo(Corsa corsa)
{
    catalogo::ArticoloWriter::Forma f;
    f.legate = {QStringLiteral("desart"), QStringLiteral("umart"),  QStringLiteral("imbart"),
                QStringLiteral("ivart"),  QStringLiteral("przart"), QStringLiteral("przori"),
                QStringLiteral("ea1art"), QStringLiteral("desgru"), QStringLiteral("dessot"),
                QStringLiteral("tipart")};
    f.fisse = {{QStringLiteral("fl3art"), QStringLiteral("'Si'")},
               {QStringLiteral("desfor"), QLatin1Char('\'') + QString(35, u' ') + QLatin1Char('\'')},
               {QStringLiteral("tipges"), QStringLiteral("'M'")},
               {QStringLiteral("stato"), QStringLiteral("''")},
               {QStringLiteral("marchio"), QStringLiteral("''")},
               {QStringLiteral("codrep"), QStringLiteral("0")},
               {QStringLiteral("przpub"), QStringLiteral("0")}};
    if (corsa == Corsa::Scarico) {
        f.legate << QStringLiteral("codgru") << QStringLiteral("desa50") << QStringLiteral("ffmd");
        f.fisse << qMakePair(QStringLiteral("fattoremd"), QStringLiteral("1"));
    }
    return f;
}

// A new article has no quantity typed yet.
catalogo::ArticoloWriter::Forma formaNuovo(Corsa corsa)
{
    catalogo::ArticoloWriter::Forma f = formaArticolo(corsa);
    f.fisse << qMakePair(QStringLiteral("colli"), QStringLiteral("NULL"));
    return f;
}

// An article already there keeps the quantity typed in the price lists and not confirmed; the
// download run also clears its offer, which the offers import sets again afterwards. An offer date
// cleared is none: the order file writes blanks for it, not the zero date.
catalogo::ArticoloWriter::Forma formaEsistente(Corsa corsa)
{
    catalogo::ArticoloWriter::Forma f = formaArticolo(corsa);
    if (corsa == Corsa::Scarico)
        f.fisse << qMakePair(QStringLiteral("fl1art"), QStringLiteral("0"))
                << qMakePair(QStringLiteral("przoff"), QStringLiteral("0"))
                << qMakePair(QStringLiteral("data1"), QStringLiteral("NULL"))
                << qMakePair(QStringLiteral("data2"), QStringLiteral("NULL"))
                << qMakePair(QStringLiteral("data1I"), QStringLiteral("NULL"))
                << qMakePair(QStringLiteral("data2I"), QStringLiteral("NULL"))
                << qMakePair(QStringLiteral("tipoff"), QStringLiteral("' '"))
                << qMakePair(QStringLiteral("numoff"), QStringLiteral("0"));
    return f;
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
      articoli(db, formaNuovo(corsa), formaEsistente(corsa))
{}

} // namespace download::listino
