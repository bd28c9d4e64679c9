#pragma once

#include "database/articolo.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <memory>
#include <optional>
#include <QString>
#include <QStringList>

// Look-ups in the catalogue (articolo, codean) that quick entry, the order editor and the imports
// make: one class, its statements prepared on first use and reused for every look-up after.
namespace catalogo {

class Catalogo
{
public:
    explicit Catalogo(Database &db);
    ~Catalogo();
    Catalogo(const Catalogo &) = delete;
    Catalogo &operator=(const Catalogo &) = delete;

    // The article of a barcode, the one look-up of every road from a barcode to its article: the
    // barcode sought by its key (barcode.h), whatever blanks the text that names it has; the
    // article of its first codean row in index order ("keyean": equal barcodes in the order they
    // were added) that the catalogue holds, a row left behind by an article that is gone passed
    // over. When the catalogue holds none of the barcode's articles, its first row's (the barcode
    // is known, its article is not); nothing when the barcode is unknown.
    // `letto`, when given, takes what the look-up read of the article it gives, for the line's read
    // that may follow (perRiga).
    std::optional<qint32> articoloDelBarcode(const QString &eanare, ArticoloLetto *letto = nullptr);
    // The same, answered by what another look-up read of the barcode's first row in index order
    // while the catalogue holds that row's article.
    std::optional<qint32> articoloDelBarcode(const QString &eanare, const ArticoloLetto &primaRiga,
                                             ArticoloLetto *letto = nullptr);
    // Whether the catalogue holds the article.
    bool haArticolo(qint32 codart);
    // The same, as a look-up that read the article along says, else read now.
    bool haArticolo(qint32 codart, const ArticoloLetto &letto);
    // A barcode of the article: its first codean row in index order ("codare").
    std::optional<QString> barcodeDellArticolo(qint32 codare);
    // Every barcode of the article, in the same order, as stored (their key).
    QStringList barcodesDellArticolo(qint32 codare);
    // The one rule of "the same product": the barcode (any form of it) is one of the article's
    // barcodes, whichever the catalogue lists first. A line that named no article is the line of
    // an article when the barcode it holds is one of that article's.
    bool stessoProdotto(qint32 codart, const QString &barcode);
    // The barcode's first codean row in index order, by its rowid: the row a barcode names when a
    // writer adds to it or marks it (any form of the barcode finds it).
    std::optional<qint64> rigaDelBarcode(const QString &barcode);
    // The article by its code ("primary"), when it exists.
    std::optional<Articolo> articolo(qint32 codart);
    // The same with only what a new order line takes read: its code, description, unit, pack, price
    // and VAT rate; what the caller's look-up read along of that article (`letto`) when it holds it.
    std::optional<Articolo> perRiga(qint32 codart, const ArticoloLetto &letto = {});
    // The database of the catalogue, for look-ups of a family's own.
    Database &database() { return m_db; }

private:
    Statement &prepared(Statement *&slot, const char *sql);
    std::optional<Articolo> leggiPerRiga(qint32 codart);
    // Whether the catalogue holds the article, as `dato` says or read now; `letto` takes what was
    // read.
    bool tieneArticolo(qint32 codart, const ArticoloLetto &dato, ArticoloLetto *letto);
    bool leggiTenuto(qint32 codart, ArticoloLetto *letto);

    Database &m_db;
    Statement *m_articoloDelBarcode = nullptr;
    Statement *m_barcodeDellArticolo = nullptr;
    Statement *m_barcodesDellArticolo = nullptr;
    Statement *m_stessoProdotto = nullptr;
    Statement *m_rigaDelBarcode = nullptr;
    Statement *m_articolo = nullptr;
    Statement *m_perRiga = nullptr;
};

// The catalogue kept with the connection, for the look-ups a window makes at every key.
Catalogo &catalogoDi(Database &db);

// One-off look-ups, for callers that make a single one.
std::optional<qint32> articoloDelBarcode(Database &db, const QString &eanare);
// The same look-up as an SQL expression of the barcode's expression (any form: its key is sought),
// for a statement that looks up many rows at once: the article, or NULL where articoloDelBarcode
// gives nothing.
QString articoloDelBarcodeSql(const QString &eanare);
// The columns of an article of that alias that a new line takes, for a statement that reads them
// along with something else; articoloPerRiga reads them back.
QString perRigaSql(const QString &alias);
// The article a statement read with the columns perRigaSql gives, from `first` on; nothing where
// its code is null (no such article).
std::optional<Articolo> articoloPerRiga(const Statement &s, int first);
std::optional<QString> barcodeDellArticolo(Database &db, qint32 codare);
bool stessoProdotto(Database &db, qint32 codart, const QString &barcode);
std::optional<qint64> rigaDelBarcode(Database &db, const QString &barcode);

} // namespace catalogo
