#include "catalogue/catalogue_fixture.h"

#include "catalogue/conversione.h"
#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "download/tabellaconversione.h"
#include "invoices/fatture.h"
#include "invoices/importfattura.h"
#include "orders/lists/art07logic.h"
#include "orders/ordertotals.h"
#include "platform/vb/vb.h"
#include "readings/rules.h"

#include <functional>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Every road from a barcode to its article takes one look-up: the barcode's first row, in the
// order the rows were added, whose article the catalogue holds. A row left behind by an article
// that is gone is passed over, on every road alike; a barcode whose every article is gone is still
// known (its first row's article), and a road that reads the article finds none.
class BarcodeLookUpTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        for (const qint32 codart : {10, 20, 30, 40})
            articolo(codart);
        // Article 99 is gone: its barcode rows stay behind.
        ean(QStringLiteral("8000000000011"), 10);
        ean(QStringLiteral("8000000000028"), 99);
        ean(QStringLiteral("8000000000028"), 20);
        ean(QStringLiteral("8000000000035"), 99);
        ean(QStringLiteral("8000000000042"), 30);
        ean(QStringLiteral("8000000000042"), 10);
        ean(QStringLiteral("ABCDEFGHIJKLM"), 99);
        ean(QStringLiteral("ABCDEFGHIJKLM"), 20);
        // The conversion card's own article.
        ean(QStringLiteral("8000000000400"), 40);
    }

    // The article of the order line a full totalling run gives a line that has only its barcode.
    qint32 totalizzata(const QString &barcode)
    {
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(
            QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns, articoli, eanrig, unitam, "
                           "imballo, prezzo, quantita, totrig) VALUES (2024, 1, 1, 0, ?, 'PZ', 1, 1, 1, 1)"),
            {barcode});
        orders::totalizza(s.dati, 2024, 1, orders::TotalMode::Full);
        return campo(QStringLiteral("SELECT articoli FROM movimenti")).toInt();
    }

    // The article the conversion card says holds the barcode when the clerk gives it to article 40.
    qint32 padroneNellaScheda(const QString &barcode)
    {
        s.codice_fornitore = 1;
        s.ean_corrente = QString(13, u' ');
        conversione::Scheda c(s.dati, ts.messages(), s.codice_fornitore, s.ean_corrente);
        c.carica();
        c.b.eanw = QStringLiteral("8000000000400");
        c.invioEan();
        c.b.alt[1].eanalt = barcode;
        ts.messages().clear();
        ts.messages().script(msg::Answer::No);
        c.conferma();
        const QStringList shown = ts.shown();
        for (const QString &m : shown) {
            const auto found = QRegularExpression(QStringLiteral("appartiene all'articolo (\\d+)")).match(m);
            if (found.hasMatch())
                return found.captured(1).toInt();
        }
        return 0;
    }

    // The article the conversion table gives the barcode's alternative.
    qint32 convertita(const QString &barcode)
    {
        s.dati.exec(QStringLiteral("DELETE FROM eanconv"));
        s.dati.exec(QStringLiteral("DELETE FROM codean WHERE eanare = '8111111111111'"));
        s.dati.insert(QStringLiteral("eanconv"),
                      {{QStringLiteral("codfor"), 1},
                       {QStringLiteral("ean"), barcode},
                       {QStringLiteral("fatconv"), 2},
                       {QStringLiteral("azione"), QStringLiteral("M")},
                       {QStringLiteral("eanalternativo"), QStringLiteral("8111111111111")}});
        EXPECT_TRUE(download::tabella_conversione(s.dati, 0).done);
        return campo(QStringLiteral("SELECT codare FROM codean WHERE eanare = '8111111111111'")).toInt();
    }

    // The article of the line an invoice of the first supplier gives the barcode.
    qint32 fatturata(const QString &barcode)
    {
        const QString folder =
            ts.local(invoices::cartellaFatture(invoices::Fornitore::Dravonelli, QStringLiteral("C:")));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("0000001.txt")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString line = QStringLiteral(" 15032023") + vb::fixed(barcode, 13) +
                             vb::fixed(QStringLiteral("ARTICOLO"), 25) +
                             QStringLiteral("000000100 00000012345 22   A1       ");
        file.write(line.toLatin1() + "\r\n");
        file.close();
        invoices::FatturaInMano f;
        f.numero = 1;
        const invoices::EsitoImport e = invoices::importa(s.dati, file.fileName(), f, QDate(2024, 1, 10));
        EXPECT_TRUE(e.ok) << e.errore.toStdString();
        return campo(QStringLiteral("SELECT codart FROM variatil")).toInt();
    }
};

TEST_F(BarcodeLookUpTest, EveryRoadFromABarcodeFindsTheSameArticle)
{
    const struct
    {
        const char *barcode;
        qint32 article; // 0: none
    } cases[] = {
        {"8000000000011", 10}, // one row
        {"8000000000028", 20}, // the first row's article is gone: the next row's
        {"8000000000035", 99}, // every row's article is gone: the first row's
        {"8000000000042", 30}, // two articles: the first row added
        {"8000000000059", 0},  // unknown
        {"abcdefghijklm", 20}, // letters compare without case, as the table's texts do
    };

    catalogo::Catalogo catalogue(s.dati);
    const struct
    {
        const char *door;
        std::function<qint32(const QString &)> article;
        bool letters = true;       // false: the door takes only barcodes of digits
        bool readsArticle = false; // the door reads the article itself: a gone one gives 0
    } doors[] = {
        // Quick entry, the order editor, the terminals' own rules, another shop's import,
        // spreadsheets, Telxon.
        {"Catalogo::articoloDelBarcode",
         [&](const QString &b) { return catalogue.articoloDelBarcode(b).value_or(0); }},
        // The price list window, the quick entry's check.
        {"catalogo::articoloDelBarcode",
         [&](const QString &b) { return catalogo::articoloDelBarcode(s.dati, b).value_or(0); }},
        // Every terminal layout's ladder.
        {"lookup::articleOfBarcode",
         [&](const QString &b) {
             readings::Reading r;
             r.barcode = b;
             readings::Match m;
             readings::lookup::articleOfBarcode().apply(m, r, catalogue);
             return m.article;
         }},
        // "Aggiunge a Ordine" and the CipherLab contains road: the barcode found, then its article.
        {"holders, one code",
         [&](const QString &b) {
             const auto found = catalogo::holders::firstBarcodeHolding(s.dati, b);
             return found ? catalogue.articoloDelBarcode(found->barcode, found->article).value_or(0) : 0;
         }},
        {"holders, a run's codes together",
         [&](const QString &b) {
             std::vector<QString> codes;
             for (const auto &c : cases)
                 codes.push_back(QString::fromLatin1(c.barcode));
             const catalogo::holders::Search search(s.dati, codes);
             const auto found = catalogo::holders::firstBarcodeHolding(s.dati, b);
             return found ? catalogue.articoloDelBarcode(found->barcode, found->article).value_or(0) : 0;
         }},
        // The price list's barcode search (art07).
        {"orders::articoli::cercaBarcode",
         [&](const QString &b) { return orders::articoli::cercaBarcode(s.dati, b); }},
        {"totalizza (full run)", [&](const QString &b) { return totalizzata(b); }, true, true},
        {"conversion card's barcode",
         [&](const QString &b) {
             s.codice_fornitore = 1;
             s.ean_corrente = QString(13, u' ');
             conversione::Scheda c(s.dati, ts.messages(), s.codice_fornitore, s.ean_corrente);
             c.b.eanw = b;
             c.dear();
             return c.b.codartw.trimmed().toInt();
         },
         true, true},
        {"tabella_conversione", [&](const QString &b) { return convertita(b); }},
        {"invoice import", [&](const QString &b) { return fatturata(b); }},
        // Last: a barcode no article holds goes to the card's article.
        {"conversion card's question", [&](const QString &b) { return padroneNellaScheda(b); }, false},
    };

    for (const auto &d : doors) {
        for (const auto &c : cases) {
            if (!d.letters && !QString::fromLatin1(c.barcode).front().isDigit())
                continue;
            const qint32 expected = d.readsArticle && c.article == 99 ? 0 : c.article;
            EXPECT_EQ(d.article(QString::fromLatin1(c.barcode)), expected) << d.door << " " << c.barcode;
        }
    }
}

TEST_F(BarcodeLookUpTest, TheLookUpFollowsTheCatalogue)
{
    // The first row's article back in the catalogue: found again; removed: passed over again.
    const QString barcode = QStringLiteral("8000000000028");
    const auto viaHolders = [&] {
        const auto found = catalogo::holders::firstBarcodeHolding(s.dati, barcode);
        return found ? catalogo::catalogoDi(s.dati).articoloDelBarcode(found->barcode, found->article)
                     : std::nullopt;
    };
    EXPECT_EQ(catalogo::articoloDelBarcode(s.dati, barcode), 20);
    articolo(99);
    EXPECT_EQ(catalogo::articoloDelBarcode(s.dati, barcode), 99);
    EXPECT_EQ(viaHolders(), 99);
    s.dati.exec(QStringLiteral("DELETE FROM articolo WHERE codart = 99"));
    EXPECT_EQ(catalogo::articoloDelBarcode(s.dati, barcode), 20);
    EXPECT_EQ(viaHolders(), 20);
}

} // namespace
