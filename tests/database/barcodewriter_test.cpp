/*
 * Runs a table of cases through the barcode writer against a real database and compares what the
 * tables hold afterwards. Each case lays down rows of codean and articolo by plain SQL, makes its
 * call through a function stored in the case, and states the answer and the rows that must remain.
 * The fixture reads both tables back in a fixed order, so a row too many, one missing or one out
 * of place fails the comparison. A second, smaller test checks the static function giving an
 * article's main barcode, which needs no database.
 */
#include "database/barcodewriter.h"
#include "platform/db/database.h"
#include "support/maindatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <QSqlQuery>
#include <vector>

// The one writer of the catalogue's barcodes stores each as its key, whatever form the door hands
// it: the blanks after it dropped, those in front kept (another barcode); what each door asks of it
// (a row added with its mark, added only when new, a barcode given to an article, taken away, an
// article's main barcode given back) over the rows the catalogue holds.

namespace {

using catalogo::BarcodeWriter;
using Segno = BarcodeWriter::Segno;

// A row of codean: its barcode, its mark ("-" for none) and its article.
struct Ean
{
    QString eanare;
    // An empty mark and a NULL one are different outcomes here; "-" keeps them apart, since a NULL
    // read as a QString would compare equal to "".
    QString statoe;
    qint32 codare;
    bool operator==(const Ean &) const = default;
    // GoogleTest finds this by argument-dependent lookup and prints a failing row with it; the
    // quotes make blanks at either end of a barcode visible.
    friend void PrintTo(const Ean &e, std::ostream *os)
    {
        *os << '"' << e.eanare.toStdString() << "\" " << e.statoe.toStdString() << ' ' << e.codare;
    }
};

// An article and its main barcode.
struct Articolo
{
    qint32 codart;
    QString ea1art;
    bool operator==(const Articolo &) const = default;
    friend void PrintTo(const Articolo &a, std::ostream *os)
    {
        *os << a.codart << " \"" << a.ea1art.toStdString() << '"';
    }
};

// One case, filled by position: the order of the fields is the order of the values in the table
// below.
struct Caso
{
    const char *nome;
    std::vector<Ean> eanPrima;
    std::vector<Articolo> articoliPrima;
    // The door's call; what it answers, as text.
    std::function<QString(BarcodeWriter &)> scrivi;
    // Left null by the calls that answer nothing; their lambdas return QString(), which compares
    // equal.
    QString risposta;
    std::vector<Ean> eanDopo;
    // Empty means the articles must stay as they were before, so a case cannot state here that all
    // of them vanish.
    std::vector<Articolo> articoliDopo;
};

const QString ean8 = QStringLiteral("12345670");
const QString ean13 = QStringLiteral("8001234567897");
// The EAN-8 as a 13-character field pads it, and with a blank in front: another barcode.
const QString imbottito = QStringLiteral("12345670     ");
const QString bianco = QStringLiteral(" 12345670");

// Keeps the order it is given, so a case checks the order too: articles 30 and 20, in the order of
// their rows, give "30 20" and not "20 30".
QString elenco(const QList<qint32> &articoli)
{
    QStringList out;
    for (const qint32 a : articoli)
        out << QString::number(a);
    return out.join(u' ');
}

// Rows of codean are listed in the order they are added, articles by ascending codart, as they are
// read back. The barcodes above must stay defined before this table, which copies them while it is
// initialised.
const Caso casi[] = {
    {"the price list's row, its field padded",
     {},
     {},
     [](BarcodeWriter &w) {
         // Thirteen characters go in and eight are stored; the mark of Listino is an empty text,
         // not NULL.
         w.aggiungi(imbottito, 10, Segno::Listino);
         return QString();
     },
     {},
     {{ean8, QStringLiteral(""), 10}},
     {}},
    {"the offers' row",
     {},
     {},
     [](BarcodeWriter &w) {
         w.aggiungi(ean13 + u' ', 10, Segno::Offerte);
         return QString();
     },
     {},
     {{ean13, QStringLiteral("PROM"), 10}},
     {}},
    {"a row of no mark keeps the blank in front and drops those after",
     {},
     {},
     [](BarcodeWriter &w) {
         w.aggiungi(bianco + u' ', 10);
         return QString();
     },
     {},
     {{bianco, QStringLiteral("-"), 10}},
     {}},
    {"added only when new: the catalogue holds it, named padded",
     {{ean8, QStringLiteral("-"), 20}},
     {},
     [](BarcodeWriter &w) { return w.aggiungiSeNuovo(imbottito, 10, Segno::Offerte) ? "sì" : "no"; },
     QStringLiteral("no"),
     {{ean8, QStringLiteral("-"), 20}},
     {}},
    {"added only when new: the one with a blank in front is another",
     {{ean8, QStringLiteral("-"), 20}},
     {},
     [](BarcodeWriter &w) { return w.aggiungiSeNuovo(bianco, 10, Segno::Offerte) ? "sì" : "no"; },
     QStringLiteral("sì"),
     {{ean8, QStringLiteral("-"), 20}, {bianco, QStringLiteral("PROM"), 10}},
     {}},
    {"given to an article: the barcode's first row moves",
     {{ean8, QStringLiteral(""), 20}, {ean8, QStringLiteral(""), 30}},
     {},
     [](BarcodeWriter &w) {
         // Articles 20 and 30 both hold the barcode: only the row added first passes to 10, the
         // other stays with 30.
         w.assegna(imbottito, 10);
         return QString();
     },
     {},
     {{ean8, QStringLiteral(""), 10}, {ean8, QStringLiteral(""), 30}},
     {}},
    {"given to an article: the one it was taken from shows the next barcode it holds as its main one",
     {{ean8, QStringLiteral(""), 20}, {ean13, QStringLiteral(""), 20}, {bianco, QStringLiteral(""), 30}},
     {{10, QStringLiteral("8009999999999")}, {20, ean8}, {30, bianco}},
     [](BarcodeWriter &w) {
         // Article 20 loses its main barcode and shows ean13, the one it still holds; article 10
         // already has a main barcode and keeps it.
         w.assegna(imbottito, 10);
         w.assegna(bianco, 30); // its own already: nothing moves
         return QString();
     },
     {},
     {{ean8, QStringLiteral(""), 10}, {ean13, QStringLiteral(""), 20}, {bianco, QStringLiteral(""), 30}},
     {{10, QStringLiteral("8009999999999")}, {20, ean13}, {30, bianco}}},
    {"given to an article: the last barcode of the one it was taken from leaves it none",
     {{ean8, QStringLiteral(""), 20}},
     {{20, ean8}},
     [](BarcodeWriter &w) {
         // With no row left for article 20, its main barcode becomes thirteen zeros. Article 10
         // has no row in articolo, and none is made for it.
         w.assegna(ean8, 10);
         return QString();
     },
     {},
     {{ean8, QStringLiteral(""), 10}},
     {{20, QStringLiteral("0000000000000")}}},
    {"given to an article: a barcode the catalogue lacks is added",
     {{ean8, QStringLiteral(""), 20}},
     {},
     [](BarcodeWriter &w) {
         w.assegna(ean13 + u' ', 10);
         return QString();
     },
     {},
     {{ean8, QStringLiteral(""), 20}, {ean13, QStringLiteral("-"), 10}},
     {}},
    {"taken away: every row of the barcode, their articles in order",
     {{ean8, QStringLiteral(""), 30},
      {ean13, QStringLiteral(""), 20},
      {bianco, QStringLiteral(""), 40},
      {ean8, QStringLiteral(""), 20}},
     {},
     [](BarcodeWriter &w) { return elenco(w.togli(imbottito)); },
     QStringLiteral("30 20"),
     {{ean13, QStringLiteral(""), 20}, {bianco, QStringLiteral(""), 40}},
     {}},
    {"a main barcode given to another: the first one the article still holds, or none",
     {{ean13, QStringLiteral(""), 20}, {QStringLiteral("8009999999999"), QStringLiteral(""), 20}},
     {{20, ean8}, {30, ean8}, {40, ean13}},
     [](BarcodeWriter &w) {
         // Article 20 still holds two barcodes and takes the one added first; 30 holds none and
         // gets the zeros; 40 has another main barcode than the one named, so it is left alone.
         for (const qint32 articolo : {20, 30, 40})
             w.ridaiPrincipale(articolo, imbottito);
         return QString();
     },
     {},
     {{ean13, QStringLiteral(""), 20}, {QStringLiteral("8009999999999"), QStringLiteral(""), 20}},
     {{20, ean13}, {30, QStringLiteral("0000000000000")}, {40, ean13}}},
};

class BarcodeWriterTest : public MainDatabaseTest
{
protected:
    // Reads by rowid, the order of insertion, because which row of a barcode came first decides
    // several cases.
    std::vector<Ean> righe()
    {
        std::vector<Ean> out;
        QSqlQuery q = db.exec(QStringLiteral("SELECT eanare, statoe, codare FROM codean ORDER BY rowid"));
        while (q.next())
            out.push_back({q.value(0).toString(),
                           q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString(),
                           q.value(2).toInt()});
        return out;
    }

    std::vector<Articolo> articoli()
    {
        std::vector<Articolo> out;
        QSqlQuery q = db.exec(QStringLiteral("SELECT codart, ea1art FROM articolo ORDER BY codart"));
        while (q.next())
            out.push_back({q.value(0).toInt(), q.value(1).toString()});
        return out;
    }
};

TEST_F(BarcodeWriterTest, EveryWriteStoresTheKeyOfTheBarcodeItIsHanded)
{
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // All cases share one database, so both tables are emptied before each; otherwise rows of
        // the previous case would count as held.
        db.exec(QStringLiteral("DELETE FROM codean"));
        db.exec(QStringLiteral("DELETE FROM articolo"));
        // Inserted directly rather than through the writer, so the starting rows are exactly those
        // the case lists.
        for (const Ean &e : c.eanPrima)
            db.exec(QStringLiteral("INSERT INTO codean (eanare, statoe, codare) VALUES (?, ?, ?)"),
                    {e.eanare, e.statoe == u"-" ? QVariant() : QVariant(e.statoe), e.codare});
        for (const Articolo &a : c.articoliPrima)
            db.exec(QStringLiteral("INSERT INTO articolo (codart, ea1art) VALUES (?, ?)"),
                    {a.codart, a.ea1art});
        BarcodeWriter w(db);
        // The call has to run before the tables are read back below.
        EXPECT_EQ(c.scrivi(w), c.risposta);
        EXPECT_EQ(righe(), c.eanDopo);
        EXPECT_EQ(articoli(), c.articoliDopo.empty() ? c.articoliPrima : c.articoliDopo);
    }
}

// What an article row stores as its main barcode: the same key.
TEST(BarcodeWriter, TheMainBarcodeOfAnArticleRowIsTheKey)
{
    EXPECT_EQ(BarcodeWriter::principale(imbottito), ean8);
    EXPECT_EQ(BarcodeWriter::principale(bianco + QStringLiteral("  ")), bianco);
    EXPECT_EQ(BarcodeWriter::principale(ean13), ean13);
    // Blanks alone leave nothing; a null and an empty QString compare equal, so either would pass.
    EXPECT_EQ(BarcodeWriter::principale(QStringLiteral("   ")), QString());
}

} // namespace
