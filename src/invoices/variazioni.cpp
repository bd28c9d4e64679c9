/*
 * Searches the table of price changes and prints it as lists of new, increased or decreased
 * articles. A search sets the WHERE, the ORDER BY and the parameter of the view, sql joins them to
 * a fixed SELECT, and righeVariazioni runs it and copies the rows out. The choice of what belongs
 * in a list is made row by row while printing, by daStampare, so the same rows can serve the three
 * lists.
 */
#include "invoices/variazioni.h"

#include "invoices/prezzi.h"
#include "platform/db/database.h"
#include "platform/db/textmatch.h"
#include "platform/print/printer.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "printing/tablepage.h"

#include <cmath>

namespace invoices {

void VistaVariazioni::cerca(RicercaVariazioni box, const QString &typed)
{
    // Where the column's order reaches the typed text, whatever its case.
    const QString text = textmatch::firstSpelling(typed);
    // The view is reused from one search to the next and each WHERE has a single placeholder, so a
    // value left over would be bound in place of the new one.
    params.clear();
    switch (box) {
    case RicercaVariazioni::Descrizione:
        where = QStringLiteral(" WHERE desart >= ?");
        ordine = QStringLiteral(" ORDER BY desart");
        params << text;
        break;
    case RicercaVariazioni::Ean:
        where = QStringLiteral(" WHERE ea1art >= ?");
        ordine = QStringLiteral(" ORDER BY ea1art");
        params << text;
        break;
    case RicercaVariazioni::Fornitore:
        where = QStringLiteral(" WHERE desfor >= ?");
        ordine = QStringLiteral(" ORDER BY desfor, desart");
        params << text;
        break;
    case RicercaVariazioni::Codice:
        where = QStringLiteral(" WHERE codart >= ?");
        ordine = QStringLiteral(" ORDER BY codart");
        // The code is a number, so the text goes through leggiNumero and is rounded: "120" starts
        // the list at 120, and text that is not a number starts it at 0.
        params << static_cast<qint64>(vb::roundHalfEven(leggiNumero(typed)));
        break;
    }
}

QString VistaVariazioni::sql() const
{
    // righeVariazioni reads these columns by position, so a column may be added at the end but not
    // moved. The clauses begin with a space because they are joined directly.
    return QStringLiteral(
               "SELECT codart AS Codice, desart AS Descrizione, umart AS UnitaM, przvec AS Przvec, "
               "przart AS Prezzo, perc AS Perc, ea1art AS Ean, desfor AS Fornitore, desgru FROM variazioni") +
           where + ordine;
}

std::vector<RigaVariazione> righeVariazioni(Database &db, const VistaVariazioni &vista)
{
    std::vector<RigaVariazione> out;
    QSqlQuery q = db.exec(vista.sql(), vista.params);
    while (q.next()) {
        RigaVariazione r;
        r.codice = q.value(0).toLongLong();
        r.descrizione = q.value(1).toString();
        // The prices and the percentage stay QVariant so that Null remains distinct from 0, which
        // both daStampare and the printed cells depend on.
        r.vecchio = q.value(3);
        r.nuovo = q.value(4);
        r.perc = q.value(5);
        r.ean = q.value(6).toString();
        r.fornitore = q.value(7).toString();
        r.gruppo = q.value(8).toString();
        out.push_back(r);
    }
    return out;
}

bool daStampare(const RigaVariazione &r, QChar modo, double soglia)
{
    // A Null fails whatever the test is. Since the returns below negate the result, a row with a
    // Null value is kept by them, not dropped.
    const auto vale = [](const QVariant &v, auto test) { return !v.isNull() && test(v.toDouble()); };
    // New articles are those whose old price is Null or 0.
    if (modo == QLatin1Char('N'))
        return !vale(r.vecchio, [](double v) { return v != 0; });
    // Keeps new articles out of the other two lists; 100 is also what variazione gives when there
    // was no earlier price.
    if (vale(r.vecchio, [](double v) { return v == 0; }) || vale(r.perc, [](double v) { return v == 100; }))
        return false;
    // With a threshold of 5, a change of 3 or -2 is dropped, while 5 and 8 are printed.
    if (modo == QLatin1Char('+'))
        return !vale(r.perc, [&](double v) { return v < 0 || v < soglia; });
    // Reached by a mode other than 'N' and '+'. The threshold carries its sign: with -5, a change
    // of -3 is dropped, while -5 and -8 are printed.
    return !vale(r.perc, [&](double v) { return v > 0 || v > soglia; });
}

namespace {

// Left edge, right edge and heading of each column; neighbours share an edge. The row loop of
// stampaVariazioni uses the same index for its values, so the two lists must have the same length
// and order.
const printing::Griglia &griglia()
{
    static const printing::Griglia g{
        {10, 40, "Codice"},      {40, 150, " Descrizione"}, {150, 200, " Barcode"}, {200, 235, "Prezzo V."},
        {235, 270, "Prezzo N."}, {270, 305, "% Var."},      {305, 360, "Gruppo"},   {360, 450, "Fornitore"}};
    return g;
}

// Null prints as an empty cell, not as a zero price.
QString numero(const QVariant &v, const char *mask)
{
    return v.isNull() ? QString() : vb::format(v.toDouble(), QString::fromLatin1(mask));
}

} // namespace

int stampaVariazioni(Printer &p, const std::vector<RigaVariazione> &righe, QChar modo, double soglia,
                     const QDate &oggi)
{
    if (righe.empty())
        return 0;
    // Shared by the heading function, which sets it to the start of the rows, and the row loop,
    // which moves it down.
    double y1 = 0;
    printing::PaginaTabella pagina(p, {450, 650, 37, 0}, [&] {
        p.setDrawWidth(3);
        p.setCurrentX(10);
        p.setCurrentY(20);
        pagina.cella(10, 25, 100, 45);
        p.setFontSize(10);
        p.setFontBold(false);
        pagina.testo(35, 30, oggi.toString(QStringLiteral("dd/MM/yyyy")));
        p.setFontName(QStringLiteral("times new roman"));
        pagina.cella(100, 25, 300, 45);
        p.setFontSize(14);
        p.setFontBold(true);
        const QString titolo = modo == QLatin1Char('+')   ? QStringLiteral("LISTA ARTICOLI AUMENTATI")
                               : modo == QLatin1Char('-') ? QStringLiteral("LISTA ARTICOLI DIMINUITI")
                                                          : QStringLiteral("LISTA ARTICOLI NUOVI");
        pagina.testo(125, 30, titolo);
        pagina.cella(300, 25, 450, 45);
        p.setFontSize(10);
        pagina.testo(305, 30, QStringLiteral("tarvek CASH"), true);
        p.setFontBold(false);
        p.setCurrentX(10);
        p.setFontSize(8);
        const double y = std::round(p.currentY());
        p.setFontBold(true);
        pagina.intestazioneColonne(griglia(), y + 5, y + 20);
        pagina.testo(griglia().back().da + 2, y + 7, QString(), true);
        p.setFontBold(false);
        p.setDrawWidth(1);
        // The loop adds 15 before it draws, so the first row starts 10 below the current position.
        y1 = std::round(p.currentY()) - 5;
    });
    // Comes before the loop because y1 has no usable value until the heading has been drawn.
    pagina.inizia();
    int stampate = 0;
    for (const RigaVariazione &r : righe) {
        if (!daStampare(r, modo, soglia))
            continue;
        // Moved after the filter, so rows left out take no space on the page. With a height of 15,
        // the next row begins where this one ends.
        y1 += 15;
        const double y2 = y1 + 15;
        const QString valori[] = {QString::number(r.codice),
                                  r.descrizione,
                                  r.ean,
                                  numero(r.vecchio, "##,##0.0000"),
                                  numero(r.nuovo, "##,##0.0000"),
                                  numero(r.perc, "##0.00"),
                                  r.gruppo,
                                  r.fornitore};
        // Each value within its own box: a long description is made smaller, then cut, never
        // printed over the barcode beside it.
        for (size_t i = 0; i < griglia().size(); ++i) {
            const printing::Colonna &c = griglia()[i];
            pagina.cella(c.da, y1, c.a, y2);
            pagina.testoFino(c.da + 2, y1 + 2, valori[i], c.a - 2);
        }
        ++stampate;
        pagina.rigaFatta();
    }
    return stampate;
}

} // namespace invoices
