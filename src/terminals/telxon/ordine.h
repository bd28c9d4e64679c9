#pragma once

#include "orders/orderstore.h"
#include "platform/vb/currency.h"
#include "terminals/engine/readingimport.h"

#include <memory>
#include <optional>
#include <QDate>

class Database;
class Statement;

namespace catalogo {
class Catalogo;
}

// The Telxon order transfer: every reading becomes a line of a new order, priced from the
// promotions of its barcode when the order date falls inside one; a reading whose article the
// catalogue lacks still gives a line (article 999999) and is listed.
namespace terminals::telxon {

using namespace readings;

// The promotion prices of the barcodes (`promozioni`, in the order of its index "eanpro").
class Promozioni
{
public:
    explicit Promozioni(Database &db);
    ~Promozioni();
    // The price of the first promotion of the barcode whose first and last day enclose the date;
    // nothing when none does (a row without dates never does).
    std::optional<Currency> prezzo(const QString &barcode, const QDate &data);

private:
    std::unique_ptr<Statement> m_rows;
};

// The order line of one reading (its bdator left to the writer), and whether its article was found.
struct RigaTelxon
{
    orders::Line line;
    bool trovato = false;
};
RigaTelxon rigaTelxon(catalogo::Catalogo &catalogue, Promozioni &promozioni, const Reading &reading,
                      const QDate &dataOrdine);

// The target of the Telxon order window: a new order of one line per reading.
const TargetRule &ordineTelxon();

} // namespace terminals::telxon
