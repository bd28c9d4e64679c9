#include "catalogue/art06blogic.h"
#include "catalogue/schedaarticolo.h"
#include "database/articolowriter.h"
#include "database/barcodewriter.h"
#include "database/offers.h"
#include "download/tabellaconversione.h"
#include "platform/db/database.h"
#include "support/maindatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using catalogo::ArticoloWriter;
namespace quantitaDigitata = catalogo::quantitaDigitata;

class ArticoloWriterTest : public MainDatabaseTest
{
protected:
    // The article's row as "codart desart|umart|imbart|ea1art|tipges|colli", nulls as "-"; "none"
    // when the catalogue lacks it.
    QString riga(qint32 codart)
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT desart, umart, imbart, ea1art, tipges, colli FROM articolo "
                                   "WHERE codart = ?"),
                    {codart});
        if (!q.next())
            return QStringLiteral("none");
        QStringList campi;
        for (int i = 0; i < 6; ++i)
            campi << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        return QStringLiteral("%1 %2").arg(codart).arg(campi.join(u'|'));
    }

    // Every article row by its code.
    QMap<qint32, QSqlRecord> catalogo()
    {
        QMap<qint32, QSqlRecord> righe;
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM articolo"));
        while (q.next())
            righe.insert(q.value(QStringLiteral("codart")).toInt(), q.record());
        return righe;
    }

    // What changed from `prima` to `dopo`, article by article: "codart col=value:type ..." (NULL
    // alone), "codart none" for a row gone, "codart new" for one added; "" when nothing did.
    QString cambiamenti(const QMap<qint32, QSqlRecord> &prima, const QMap<qint32, QSqlRecord> &dopo)
    {
        QStringList righe;
        for (auto it = prima.cbegin(); it != prima.cend(); ++it) {
            if (!dopo.contains(it.key())) {
                righe << QStringLiteral("%1 none").arg(it.key());
                continue;
            }
            const QSqlRecord &d = dopo[it.key()];
            QStringList campi;
            for (int i = 0; i < d.count(); ++i) {
                const QVariant a = it->value(i), b = d.value(i);
                if (a.isNull() == b.isNull() && a == b && a.typeId() == b.typeId())
                    continue;
                const QString tipo =
                    db.scalar(QStringLiteral("SELECT typeof(%1) FROM articolo WHERE codart = ?")
                                  .arg(d.fieldName(i)),
                              {it.key()})
                        .toString();
                campi << (b.isNull() ? d.fieldName(i) + QStringLiteral("=NULL")
                                     : QStringLiteral("%1=%2:%3").arg(d.fieldName(i), b.toString(), tipo));
            }
            campi.sort();
            if (!campi.isEmpty())
                righe << QStringLiteral("%1 %2").arg(it.key()).arg(campi.join(u' '));
        }
        for (auto it = dopo.cbegin(); it != dopo.cend(); ++it)
            if (!prima.contains(it.key()))
                righe << QStringLiteral("%1 new").arg(it.key());
        return righe.join(QStringLiteral(", "));
    }
};

// A door's form of the row: the values it hands and the constants it sets, the main barcode stored
// as its key whatever form the door read it in (the blanks after it dropped, those in front kept);
// a rewrite says whether the catalogue held the article and adds none.
TEST_F(ArticoloWriterTest, EachFormWritesItsRowAndTheMainBarcodeAsItsKey)
{
    const ArticoloWriter::Forma nuovo{
        {QStringLiteral("desart"), QStringLiteral("ea1art"), QStringLiteral("imbart")},
        {{QStringLiteral("tipges"), QStringLiteral("'M'")},
         {QStringLiteral("colli"), QStringLiteral("NULL")}}};
    const ArticoloWriter::Forma esistente{{QStringLiteral("umart"), QStringLiteral("ea1art")},
                                          {{QStringLiteral("tipges"), QStringLiteral("'D'")}}};
    db.exec(QStringLiteral("INSERT INTO articolo (codart, desart, colli) VALUES (3, 'VECCHIO', 4)"));
    ArticoloWriter w(db, nuovo, esistente);
    w.aggiungi(1, {QStringLiteral("PASTA"), QStringLiteral("8000000000034   "), qint64(12)});
    w.aggiungi(2, {QStringLiteral("RISO"), QStringLiteral(" 12345678 "), QVariant()});
    EXPECT_TRUE(w.riscrivi(3, {QStringLiteral("CT"), QStringLiteral("80001234")}));
    EXPECT_FALSE(w.riscrivi(4, {QStringLiteral("PZ"), QStringLiteral("8000000000041")}));
    EXPECT_EQ(riga(1), QStringLiteral("1 PASTA|-|12|8000000000034|M|-"));
    EXPECT_EQ(riga(2), QStringLiteral("2 RISO|-|-| 12345678|M|-"));
    EXPECT_EQ(riga(3), QStringLiteral("3 VECCHIO|CT|-|80001234|D|4"));
    EXPECT_EQ(riga(4), QStringLiteral("none"));
}

// The quantity typed in the lists: written only to an article the catalogue holds, put back, taken
// by an order one article at a time or, at the price list's "Confermi", every one above zero.
TEST_F(ArticoloWriterTest, TheTypedQuantityFromTypingToTheOrder)
{
    for (const int codart : {1, 2, 3})
        db.exec(QStringLiteral("INSERT INTO articolo (codart, desart) VALUES (?, 'A')"), {codart});
    EXPECT_TRUE(quantitaDigitata::scrivi(db, 1, 5));
    EXPECT_TRUE(quantitaDigitata::scrivi(db, 2, -2));
    EXPECT_FALSE(quantitaDigitata::scrivi(db, 9, 5));
    quantitaDigitata::riporta(db, 3, 7);
    EXPECT_EQ(riga(3), QStringLiteral("3 A|-|-|-|-|7"));
    quantitaDigitata::togli(db, 3);
    EXPECT_EQ(riga(3), QStringLiteral("3 A|-|-|-|-|-"));
    quantitaDigitata::togliOrdinate(db);
    EXPECT_EQ(riga(1), QStringLiteral("1 A|-|-|-|-|-"));
    EXPECT_EQ(riga(2), QStringLiteral("2 A|-|-|-|-|-2"));
    EXPECT_EQ(riga(9), QStringLiteral("none"));
}

// Every door that writes an article row outside the forms, each on an article of its own, then the
// whole catalogue compared with what it was: only the door's article may change, and only in the
// columns the door writes, stored as the door wrote them before (text, real, integer or NULL).
TEST_F(ArticoloWriterTest, EveryDoorChangesOnlyItsColumnsOfItsArticle)
{
    const QDate oggi(2024, 3, 15);
    for (int codart = 1; codart <= 12; ++codart)
        db.exec(
            QStringLiteral("INSERT INTO articolo (codart, desart, umart, umalt, imbart, przart, przori, "
                           "ea1art, fl1art, przoff, data1, data2, data1I, data2I, tipoff, numoff, colli) "
                           "VALUES (?, 'PASTA', 'CT', 'PZ', 6, 2.0, 1.5, ?, 1, 2.5, '2024-03-01 00:00:00', "
                           "'2024-03-10 00:00:00', '2024-02-20 00:00:00', ?, 'L', 7, 3)"),
            {codart, QStringLiteral("80000000%1").arg(codart, 5, 10, QLatin1Char('0')),
             // Only article 6's offer ended before today.
             codart == 6 ? QStringLiteral("2024-03-14 00:00:00") : QStringLiteral("2024-03-20 00:00:00")});
    // Article 7's main barcode and a second one; article 9's only one; article 11's, kept by the sweep.
    ean(QStringLiteral("8000000000007"), 7);
    ean(QStringLiteral("8000000000077"), 7);
    ean(QStringLiteral("8000000000009"), 9);
    ean(QStringLiteral("8000000000011"), 11);
    db.exec(QStringLiteral("INSERT INTO eanconv (codfor, ean, azione, fatconv) VALUES (1, '8000000000005', "
                           "'M', 2)"));
    ean(QStringLiteral("8000000000005"), 5);

    ArticoloWriter articoli(db);
    catalogo::BarcodeWriter barcode(db);
    struct Porta
    {
        const char *nome;
        std::function<bool()> scrivi;
        bool tenuto; // what the door answers: whether the catalogue held the article
        const char *cambiato;
    };
    const Porta porte[] = {
        {"price list's unit click",
         [&] { return catalogue::listino::scriviUnita(db, 1, QStringLiteral("FR")); }, true,
         "1 umart=FR:text"},
        {"the click on an empty unit",
         [&] { return catalogue::listino::scriviUnita(db, 2, QString(QLatin1String(""))); }, true,
         "2 umart=:text"},
        {"the click on an article since gone",
         [&] { return catalogue::listino::scriviUnita(db, 99, QStringLiteral("PZ")); }, false, ""},
        {"article card's other unit, cut to its width",
         [&] { return catalogo::salvaUnitaAlternativa(db, QStringLiteral("3"), QStringLiteral("KGM")); },
         true, "3 umalt=KG:text"},
        {"the card of a code the catalogue lacks",
         [&] { return catalogo::salvaUnitaAlternativa(db, QStringLiteral("98"), QStringLiteral("BS")); },
         false, ""},
        {"conversion table's price", [&] { return download::tabella_conversione(db, 1).done; }, true,
         "5 przart=3:real"},
        {"offers ended, cleared at the start", [&] { return offers::controllo_art(db, oggi) == 1; }, true,
         "6 data1=NULL data1I=NULL data2=NULL data2I=NULL fl1art=0:real numoff=0:integer przoff=0:real "
         "tipoff= :text"},
        {"a main barcode given to another article",
         [&] {
             barcode.assegna(QStringLiteral("8000000000007"), 8);
             return true;
         },
         true, "7 ea1art=8000000000077:text"},
        {"the only barcode given to another article",
         [&] {
             barcode.assegna(QStringLiteral("8000000000009"), 4);
             return true;
         },
         true, "9 ea1art=0000000000000:text"},
        {"price list's sweep", [&] { return articoli.togli(10); }, true, "10 none"},
        {"sweep of an offers' article a barcode still leads to",
         [&] { return articoli.togliSenzaBarcode(11); }, false, ""},
        {"sweep of an offers' article no barcode leads to", [&] { return articoli.togliSenzaBarcode(12); },
         true, "12 none"},
        {"sweep of an article already gone", [&] { return articoli.togli(10); }, false, ""},
    };
    for (const Porta &p : porte) {
        SCOPED_TRACE(p.nome);
        const QMap<qint32, QSqlRecord> prima = catalogo();
        EXPECT_EQ(p.scrivi(), p.tenuto);
        EXPECT_EQ(cambiamenti(prima, catalogo()), QString::fromUtf8(p.cambiato));
    }
}

} // namespace
