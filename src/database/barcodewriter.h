#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

class Database;
class Statement;

namespace catalogo {

// The one writer of the catalogue's barcodes: the rows of codean (the price list, the conversion
// table and its card, the offers, the workbook price list), and the barcode an article row keeps as
// its main one (articolo.ea1art: principale; ridaiPrincipale, which the article writer writes). Every barcode
// is stored as its key (barcode.h), made here from the barcode as the caller read it, so that no door of the
// catalogue stores another form. Its statements are prepared once per connection; a writer lives for a run,
// inside the caller's transaction.
class BarcodeWriter
{
public:
    // The mark a row of codean carries (statoe): none (NULL), the price list's (an empty text) or
    // the offers' ("PROM").
    enum class Segno
    {
        Nessuno,
        Listino,
        Offerte
    };

    explicit BarcodeWriter(Database &db);
    BarcodeWriter(const BarcodeWriter &) = delete;
    BarcodeWriter &operator=(const BarcodeWriter &) = delete;

    // A row giving the barcode to the article. Throws DbError on failure, as every write here.
    void aggiungi(QStringView barcode, qint32 articolo, Segno segno = Segno::Nessuno);
    // The same unless the catalogue holds the barcode already, in any form: whether it was added.
    bool aggiungiSeNuovo(QStringView barcode, qint32 articolo, Segno segno = Segno::Nessuno);
    // The barcode given to the article: its first row moved to it when the catalogue holds it (the
    // article it leaves given back its main barcode, as by ridaiPrincipale), else a row added.
    void assegna(QStringView barcode, qint32 articolo);
    // Every row of the barcode removed: the articles they gave it to, in the order of the rows.
    QList<qint32> togli(QStringView barcode);

    // The main barcode as an article row stores it (ea1art): the value every writer of an article
    // row binds.
    static QString principale(const QString &barcode);
    // An article whose main barcode was `tolto`, given to another since, shows the first barcode it
    // still holds, or none ("0000000000000"): its lines must not carry another article's barcode.
    void ridaiPrincipale(qint32 articolo, QStringView tolto);

private:
    Statement &prepared(Statement *&slot, const char *sql);

    Database &m_db;
    Statement *m_aggiungi = nullptr;
    Statement *m_padrone = nullptr;
    Statement *m_assegna = nullptr;
    Statement *m_articoli = nullptr;
    Statement *m_togli = nullptr;
};

} // namespace catalogo
