#pragma once

#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <memory>
#include <optional>
#include <QString>

// Look-ups in the catalogue (articolo, codean) that quick entry, the order editor and the imports
// make: one class, its statements prepared on first use and reused for every look-up after.
namespace catalogo {

// The fields of an article that an order line takes; a field that is null (or a text that is no
// number where a number belongs) is empty.
struct Articolo
{
    qint32 codart = 0;
    std::optional<QString> desart;
    std::optional<QString> umart;
    std::optional<double> imbart;
    std::optional<double> przart;
    std::optional<double> przoff;
    std::optional<double> ivart;
    std::optional<QString> ea1art;
    // What a totalling run copies into the order's lines.
    std::optional<QString> tipoff;
    std::optional<QString> tipart;
    std::optional<QString> desgru;
    std::optional<qint32> codgru;
    std::optional<QString> dessot;
    std::optional<QString> desa50;
};

class Catalogo
{
public:
    explicit Catalogo(Database &db);
    ~Catalogo();
    Catalogo(const Catalogo &) = delete;
    Catalogo &operator=(const Catalogo &) = delete;

    // The article of a barcode, the one look-up of every road from a barcode to its article: the
    // article of its first codean row in index order ("keyean": equal barcodes in the order they
    // were added) that the catalogue holds, a row left behind by an article that is gone passed
    // over. When the catalogue holds none of the barcode's articles, its first row's (the barcode
    // is known, its article is not); nothing when the barcode is unknown.
    std::optional<qint32> articoloDelBarcode(const QString &eanare);
    // Whether the catalogue holds the article.
    bool haArticolo(qint32 codart);
    // A barcode of the article: its first codean row in index order ("codare").
    std::optional<QString> barcodeDellArticolo(qint32 codare);
    // The article by its code ("primary"), when it exists.
    std::optional<Articolo> articolo(qint32 codart);
    // The same with only what a new order line takes read: its code, description, unit, pack, price
    // and VAT rate. Right after articoloDelBarcode gave the article or haArticolo found it, with
    // nothing written or undone since, what that look-up read along.
    std::optional<Articolo> perRiga(qint32 codart);
    // An article another look-up read along with its barcode: its code and what a new line takes,
    // the statement's columns from `first` on as perRigaSql gives them; kept for the line's read
    // (perRiga). A null code keeps nothing.
    void lettoPerRiga(const Statement &s, int first);
    // The same with only its code, unit, pack and price read: what a reading added to a line needs.
    std::optional<Articolo> unitaImballoEPrezzo(qint32 codart);
    // The database of the catalogue, for look-ups of a family's own.
    Database &database() { return m_db; }

private:
    Statement &prepared(Statement *&slot, const char *sql);
    std::optional<Articolo> leggiPerRiga(qint32 codart);

    Database &m_db;
    Statement *m_articoloDelBarcode = nullptr;
    Statement *m_barcodeDellArticolo = nullptr;
    Statement *m_articolo = nullptr;
    Statement *m_perRiga = nullptr;
    Statement *m_unitaImballoEPrezzo = nullptr;
    // What the last look-up read of the article it found, and the database's stamp then.
    struct Letto
    {
        Articolo articolo;
        Database::ChangeStamp quando;
    };
    std::optional<Letto> m_letto;
};

// The catalogue kept with the connection, for the look-ups a window makes at every key.
Catalogo &catalogoDi(Database &db);

// One-off look-ups, for callers that make a single one.
std::optional<qint32> articoloDelBarcode(Database &db, const QString &eanare);
// The same look-up as an SQL expression of the barcode's expression, for a statement that looks up
// many rows at once: the article, or NULL where articoloDelBarcode gives nothing.
QString articoloDelBarcodeSql(const QString &eanare);
// The columns of an article of that alias that Catalogo::lettoPerRiga reads.
QString perRigaSql(const QString &alias);
std::optional<QString> barcodeDellArticolo(Database &db, qint32 codare);

} // namespace catalogo
