#pragma once

#include "promotions/righe.h"

#include <memory>
#include <QString>
#include <vector>

class Office;
class Session;
namespace workbook {
class Sheet;
}

// The two promotion workbooks of art19: "Esporta" (exce) writes "GR NR. n.xlsx" from the template
// "origine.xlsx" (EAN, description, cost, VAT, cost with VAT, promotion price); "Esporta X
// Confronto" (exce2) writes "Promozione Nr. n.xls" from "origine.xls" (EAN, description, cost,
// offer status).
namespace promozioni {

enum class Foglio
{
    Gr,        // exce
    Confronto, // exce2
};

// Program paths of the template and the workbook, in the data folder on drive C:.
QString percorsoModello(const Session &s, Foglio foglio);
QString percorsoFoglio(const Session &s, Foglio foglio, qint32 numero);

// The cells of the first worksheet: headings and one row per line.
void scriviFoglio(workbook::Sheet &sheet, Foglio foglio, const std::vector<RigaPromozione> &righe);

// Checks the template first (a missing one in the data folder is taken from the shipped
// templates, when given); only then replaces the workbook with a copy of it, writes the lines,
// saves it and opens it in the desktop's spreadsheet program. A failure is shown and leaves any
// earlier workbook in place. True when the workbook was saved.
bool esportaFoglio(Session &s, Foglio foglio, qint32 numero, const std::vector<RigaPromozione> &righe,
                   const QString &modelliSpediti = QStringLiteral(":/data/templates"),
                   std::shared_ptr<Office> office = {});

} // namespace promozioni
