#pragma once

#include <memory>
#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QStringView>
#include <QVariant>

class Database;
class Statement;

namespace catalogo {

// The one writer of the catalogue's article rows (articolo), beside the one writer of its barcodes:
// a row added or rewritten in the form a door writes it, a column a door writes alone, a row
// removed, and the quantity typed for an article in the lists. The main barcode a row keeps (ea1art)
// is stored as its key (BarcodeWriter::principale), made here from the barcode as the door read it.
// A form's statements are prepared when the writer is made, the others at their first use and kept
// for the connection; a writer lives for a run, inside the caller's transaction. The doors: the price
// list's download and local runs, the offers' new articles and the offer of one held, the workbook
// price list. No other source writes `articolo` but the copy of a foreign Access database
// (foreignaccess::copia) and the upgrade's barcode pass (schemaupgrade::barcodeNellaChiave).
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

    // A writer of single columns and removals only: aggiungi and riscrivi need forms.
    explicit ArticoloWriter(Database &db);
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

    // The unit the article is ordered in (umart), chosen in the price list: whether the catalogue
    // holds the article.
    bool scriviUnita(qint32 codart, const QString &umart);
    // The article's other unit (umalt), from its card: whether the catalogue holds the article.
    bool scriviUnitaAlternativa(qint32 codart, const QString &umalt);
    // The shop's price (przart), as the conversion table makes it from the list price.
    void scriviPrezzo(qint32 codart, double przart);
    // An article whose main barcode was `tolto`, given to another since, shows the first barcode it
    // still holds, or none ("0000000000000").
    void ridaiPrincipale(qint32 codart, QStringView tolto);
    // The offer of every article whose offer ended before `oggi` cleared: how many were.
    int togliOfferteFinite(const QDate &oggi);

    // The article's row removed: whether the catalogue held it.
    bool togli(qint32 codart);
    // The same, unless a barcode of the catalogue still leads to the article.
    bool togliSenzaBarcode(qint32 codart);
    // Every article row removed: the catalogue about to be replaced whole.
    void togliTutti();

private:
    struct Scrittura;
    static void esegui(Scrittura *s, qint64 codart, const QVariantList &valori);

    Database &m_db;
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
