#pragma once

#include <optional>
#include <QString>

class Database;

// The look-ups of a code inside the catalogue's barcodes (codean) that the reading ladders make,
// answered without reading every barcode for every reading.
namespace terminals::family {

// The first barcode of codean, in the order the rows were added, that holds the code anywhere,
// letters compared as the database's LIKE compares them ("promoàbc" holds "MOÀB"); nothing when
// none does or the code is empty.
std::optional<QString> firstBarcodeHolding(Database &db, const QString &code);

// The article of a barcode as the catalogue gives it (its first row in the index's order), read
// again only when the look-up of that code inside the barcodes did not just read it.
std::optional<qint32> articleOfBarcode(Database &db, const QString &code);

// The first barcode of codean whose first 12 characters are the code, as they stand (case
// counts): a code of fewer characters is a whole barcode, one of more is none.
std::optional<QString> firstBarcodeOfTwelve(Database &db, const QString &code);

} // namespace terminals::family
