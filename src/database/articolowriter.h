#pragma once

#include <memory>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

class Database;
class Statement;

namespace catalogo {

// The one writer of the catalogue's article rows (articolo), beside the one writer of its barcodes:
// a row added or rewritten in the form a door writes it, and the quantity typed for an article in
// the lists. The main barcode a row keeps (ea1art) is stored as its key (BarcodeWriter::principale),
// made here from the barcode as the door read it. Its statements are prepared once; a writer lives
// for a run, inside the caller's transaction.
class ArticoloWriter
{
public:
    // What a door writes of a row: the columns it hands values for, in that order, and those it
    // sets alike on every row (an SQL constant: 'M', NULL, 0).
    struct Forma
    {
        QStringList legate;
        QList<QPair<QString, QString>> fisse;
    };

    // `nuovo` for an article the catalogue lacks, `esistente` for one it holds.
    ArticoloWriter(Database &db, const Forma &nuovo, const Forma &esistente);
    ~ArticoloWriter();
    ArticoloWriter(const ArticoloWriter &) = delete;
    ArticoloWriter &operator=(const ArticoloWriter &) = delete;

    // The article's row added, the values in the order of the form `nuovo`. Throws DbError on
    // failure, as every write here.
    void aggiungi(qint64 codart, const QVariantList &valori);
    // The article's row rewritten, the values in the order of the form `esistente`: whether the
    // catalogue held it.
    bool riscrivi(qint64 codart, const QVariantList &valori);

private:
    struct Scrittura;
    static void esegui(Scrittura &s, qint64 codart, const QVariantList &valori);

    std::unique_ptr<Scrittura> m_nuovo;
    std::unique_ptr<Scrittura> m_esistente;
};

// The quantity typed for an article in the lists (articolo.colli), kept in its row until an order
// takes it; none is NULL.
namespace quantitaDigitata {

// The article's typed quantity: whether the catalogue holds the article.
bool scrivi(Database &db, qint32 codart, double quantita);
// The quantity kept aside for the article put back in its row, unless it stands there already.
void riporta(Database &db, qint32 codart, double quantita);
// The article's quantity taken by an order, or dropped.
void togli(Database &db, qint32 codart);
// Every quantity above zero taken by an order: the price list's "Confermi".
void togliOrdinate(Database &db);

} // namespace quantitaDigitata

} // namespace catalogo
