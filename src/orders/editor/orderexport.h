#pragma once

#include "orders/editor/ordermodel.h"

#include <memory>
#include <vector>

class Office;
class Session;

namespace workbook {
class Sheet;
}

// The order workbook export of the editor ("Esporta"): "ordine.xls" made from the template
// "origine.xls" with every line of the current order, then, when the user agrees, uploaded to
// the maker's exchange server.
namespace orders {

// Program paths of the template and of the workbook in the data folder.
QString percorsoModello(const Session &session);
QString percorsoFoglioOrdine(const Session &session);

// Row r of the sheet holds the r-th line: barcode, pieces, quantity, article, description,
// unit, pack, price, VAT rate.
void scriviRigheOrdine(workbook::Sheet &sheet, const std::vector<LineRow> &lines);

// Steps 1 to 8: the workbook made from the template with the whole order. False after a
// message when it could not be made.
bool creaFoglioOrdine(Session &session, std::shared_ptr<Office> office = {});
// The question, then the upload to the exchange server, every step checked. True when the
// workbook reached the server.
bool inviaFoglioOrdine(Session &session);

// The whole export with its messages. True when the workbook reached the server (the editor
// then closes). office: the spreadsheet converter (tests share one).
bool exce(Session &session, std::shared_ptr<Office> office = {});

} // namespace orders
