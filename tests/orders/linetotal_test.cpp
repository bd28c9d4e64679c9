/*
 * Runs one table of cases through the functions that work out a line total, because they count and
 * round differently for the same input. Each case names its rule, the switch calls the matching
 * function, and the result must equal the expected amount exactly. The rules differ in whether
 * they pay pieces (quantity times package) or the bare quantity, and in whether they keep four
 * decimals or round to cents with halves to even.
 */
#include "orders/linetotal.h"

#include <gtest/gtest.h>

using namespace orders;

// Each creator's rule side by side: the same inputs give different totals on purpose.
TEST(LineTotal, EachCreatorsRule)
{
    enum class Regola
    {
        Pezzi,       // art07 "Confermi ", terminal readings, arc04
        Veloce,      // Ord01/Ord01b, quantity typed in ord02's grid
        CambioUnita, // unit chosen in ord02's grid
        Ricalcolo,   // caltot
        Centesimo,   // promotion order, spreadsheet readings, order sheets
    };
    struct Caso
    {
        const char *nome;
        Regola regola;
        const char *unita;
        // memorizzato is the total already on the line; only the Ricalcolo branch passes it on,
        // and the other cases leave it 0.
        double quantita, imballo, prezzo, memorizzato;
        double atteso;
    };
    // Three at 0,755 make 2,265, a tie that goes to the even cent, 2,26. In the single-rounding
    // case 0,50004 x 0,25 is 0,12501 and gives 0,13; rounding to 0,1250 first would give 0,12.
    const Caso casi[] = {
        {"pieces whatever the unit", Regola::Pezzi, "PZ", 3, 12, 0.75, 0, 27},
        {"pieces keep 4 decimals", Regola::Pezzi, "CT", 3, 1, 0.3333, 0, 0.9999},
        {"binary noise is gone", Regola::Pezzi, "CT", 3, 1, 1.1, 0, 3.3},
        {"quick entry CT pays pieces", Regola::Veloce, "CT", 3, 12, 0.75, 0, 27},
        {"quick entry PZ pays quantity", Regola::Veloce, "PZ", 3, 12, 0.75, 0, 2.25},
        {"quick entry other unit pays quantity", Regola::Veloce, "BS", 3, 12, 0.755, 0, 2.265},
        {"unit PZ pays quantity, cents", Regola::CambioUnita, "PZ", 3, 12, 0.755, 0, 2.26},
        {"unit CT pays pieces, cents", Regola::CambioUnita, "CT", 3, 12, 0.755, 0, 27.18},
        {"unit BS pays pieces, cents", Regola::CambioUnita, "BS", 1, 1, 0.125, 0, 0.12},
        {"rounded once, not to 4 then 2", Regola::CambioUnita, "PZ", 0.50004, 1, 0.25, 0, 0.13},
        {"caltot CT", Regola::Ricalcolo, "CT", 3, 12, 0.755, 9, 27.18},
        {"caltot PZ", Regola::Ricalcolo, "PZ", 3, 12, 0.755, 9, 2.26},
        {"caltot other unit keeps its total", Regola::Ricalcolo, "BS", 3, 12, 0.755, 9.1234, 9.1234},
        {"negative halves to even", Regola::CambioUnita, "PZ", -1, 1, 0.125, 0, -0.12},
        {"counted pieces, cents", Regola::Centesimo, "", 7, 0, 0.755, 0, 5.28},
        {"counted pieces, half to even", Regola::Centesimo, "", 1, 0, 0.125, 0, 0.12},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString unita = QString::fromLatin1(c.unita);
        const Currency prezzo = Currency::fromDouble(c.prezzo);
        // The variable does not hide the namespace of the same name: before :: only namespaces,
        // types and templates are looked up.
        Currency totale;
        switch (c.regola) {
        case Regola::Pezzi:
            totale = totale::pezzi(c.quantita, c.imballo, prezzo);
            break;
        case Regola::Veloce:
            totale = totale::veloce(unita, c.quantita, c.imballo, prezzo);
            break;
        case Regola::CambioUnita:
            totale = totale::cambioUnita(unita, c.quantita, c.imballo, prezzo);
            break;
        case Regola::Ricalcolo:
            totale =
                totale::ricalcolo(unita, c.quantita, c.imballo, prezzo, Currency::fromDouble(c.memorizzato));
            break;
        case Regola::Centesimo:
            // No unit or package here: the quantity is already a count of pieces.
            totale = totale::pezziAlCentesimo(c.quantita, prezzo);
            break;
        }
        EXPECT_EQ(totale, Currency::fromDouble(c.atteso)) << totale.toDouble();
    }
}
