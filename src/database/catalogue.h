#pragma once

#include <optional>
#include <QString>

class Database;

// Look-ups in the catalogue's barcode table that many windows make.
namespace catalogo {

// The article code of a barcode (the first codean row), or nothing when the barcode is unknown.
std::optional<qint32> articoloDelBarcode(Database &db, const QString &eanare);

// A barcode of the article (the first codean row), or nothing when it has none.
std::optional<QString> barcodeDellArticolo(Database &db, qint32 codare);

} // namespace catalogo
