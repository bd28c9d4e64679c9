#pragma once

#include "database/articolo.h"

#include <functional>
#include <optional>
#include <QString>
#include <vector>

class Database;

// The look-ups of a code among the catalogue's barcodes (codean) that the readings make, one for
// every road that reaches a barcode from a reading (a new order, "Aggiunge a Ordine"), answered
// without reading every barcode for every reading. Its parts: the matcher of the codes sought
// (barcodematcher.h), what the barcodes tell of themselves (barcodesurvey.h), the index route and
// the pass (barcoderoutes.h) and the 12-character look-up (barcodetwelve.h).
namespace catalogo::holders {

// A barcode found, and what the look-up read along of the article of the barcode's first row in
// the index's order: Catalogo::articoloDelBarcode(barcode, article) gives its article.
struct Found
{
    QString barcode;
    ArticoloLetto article;
};

// The first barcode of codean, in the order the rows were added, that holds the code anywhere,
// letters compared as the database's LIKE compares them ("promoàbc" holds "MOÀB"); nothing when
// none does or the code is empty.
std::optional<Found> firstBarcodeHolding(Database &db, const QString &code);

// The first barcode of codean whose first 12 characters are the code, as they stand (case
// counts): a code of fewer characters is a whole barcode, one of more is none.
std::optional<Found> firstBarcodeOfTwelve(Database &db, const QString &code);

// The codes a run is about to look for inside the barcodes. While it lives, the first look-up
// finds the holders of them all in one pass over the barcodes; what that keeps grows with the
// codes, not with the catalogue, and goes with the run. A run inside another adds its codes.
class Search
{
public:
    // alive: called now and then while a pass reads the barcodes (the window keeps painting).
    Search(Database &db, std::vector<QString> codes, std::function<void()> alive = {});
    ~Search();
    Search(const Search &) = delete;
    Search &operator=(const Search &) = delete;

private:
    Database &m_db;
};

// What the look-ups keep with the connection: the bytes of their copy of the barcodes (it stays
// between runs and follows the rows written), the bytes a run's codes take (gone with the run),
// and the barcode rows read from the database so far.
struct Held
{
    size_t barcodes = 0;
    size_t search = 0;
    qint64 rowsRead = 0;
};
Held held(Database &db);

} // namespace catalogo::holders
