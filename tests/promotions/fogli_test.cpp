/*
 * Checks how promotion rows become workbooks. The first test writes rows straight into sheets
 * opened from an empty fixture and reads the cells back, while the others run the whole export
 * through the fixture's session and look at the file on disk, the messages shown and the list of
 * opened files. Two layouts are covered: Gr has one heading row and Confronto has two, so the
 * first data row is 2 in one and 3 in the other. The failure cases check that a refused export
 * opens nothing and gives its reason in a single message.
 */
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "promo_fixture.h"
#include "promotions/fogli.h"
#include "support/smalldisk.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace promozioni;

namespace {

// Sets only the fields these tests vary, plus a description built from the barcode; the other
// fields keep whatever RigaPromozione gives them by default.
RigaPromozione riga(const QString &ean, double costo, const QString &iva, double przpro, const QString &stato)
{
    RigaPromozione r;
    r.ean = ean;
    r.descArt = QStringLiteral("DESCRIZIONE ") + ean;
    r.costo = costo;
    r.iva = iva;
    r.przpro = przpro;
    r.stato = stato;
    return r;
}

} // namespace

TEST(FogliPromozione, CellsOfBothLayouts)
{
    QString errore;
    auto libro = workbook::Workbook::open(testpaths::fixture(QStringLiteral("workbook/vuoto.xlsx")), &errore);
    ASSERT_TRUE(libro) << errore.toStdString();
    workbook::Sheet &gr = *libro->sheet(0);
    // The three states differ in spaces, case and dots. Only the first, once trimmed, is exactly
    // "T.D.", so it alone replaces the cost and the VAT-inclusive price with text in the Gr
    // layout; "t.d." and "TD" leave the numbers in place.
    const std::vector<RigaPromozione> righe = {riga("8001234567890", 10, "22", 1.5, " T.D. "),
                                               riga("0012345678905", 10, "22", 0, "t.d."),
                                               riga("0000000000000", 2.5, "04", 3, "TD")};
    scriviFoglio(gr, Foglio::Gr, righe);
    EXPECT_EQ(gr.cell(1, 1).text, QStringLiteral("CODICE EAN"));
    EXPECT_EQ(gr.cell(1, 6).text, QStringLiteral("AL PUBB"));
    EXPECT_EQ(gr.cell(2, 1).text, QStringLiteral("8001234567890"));
    EXPECT_EQ(gr.cell(2, 3).text, QStringLiteral("T.D."));
    EXPECT_EQ(gr.cell(2, 5).text, QStringLiteral("T.D."));
    EXPECT_EQ(gr.cell(2, 6).text, QStringLiteral("1,50"));
    EXPECT_EQ(gr.cell(3, 3).number, 10);
    // Cost plus VAT: 10 × 1.22 = 12.2. The "04" row below works the same way, 2.5 × 1.04 = 2.6,
    // while its rate stays text and so keeps the leading zero.
    EXPECT_DOUBLE_EQ(gr.cell(3, 5).number, 12.2);
    EXPECT_EQ(gr.cell(3, 6).text, QStringLiteral("0,00"));
    EXPECT_DOUBLE_EQ(gr.cell(4, 5).number, 2.6);
    EXPECT_EQ(gr.cell(4, 4).text, QStringLiteral("04"));
    // One heading row plus three data rows.
    EXPECT_EQ(gr.lastRow(), 4);

    // A second copy of the empty workbook, so that no cell written by the Gr layout can be
    // mistaken for one of this layout.
    auto altro = workbook::Workbook::open(testpaths::fixture(QStringLiteral("workbook/vuoto.xlsx")), &errore);
    workbook::Sheet &cf = *altro->sheet(0);
    scriviFoglio(cf, Foglio::Confronto, righe);
    EXPECT_EQ(cf.cell(1, 2).text, QStringLiteral("PROMOZIONE SETTIMANALE"));
    EXPECT_EQ(cf.cell(2, 3).text, QStringLiteral("Descizione Articoli"));
    EXPECT_EQ(cf.cell(3, 1).text, QStringLiteral("8001234567890"));
    EXPECT_EQ(cf.cell(4, 1).text, QStringLiteral("12345678905")); // leading zeros lost
    // Dropping the leading zeros of an all-zero barcode still leaves one digit, not an empty cell.
    EXPECT_EQ(cf.cell(5, 1).text, QStringLiteral("0"));
    EXPECT_EQ(cf.cell(5, 4).number, 2.5);
    EXPECT_EQ(cf.cell(4, 5).text, QStringLiteral("t.d."));
}

// The template is checked before anything is deleted; the workbook is saved, then opened.
TEST_F(PromoTest, WorkbookFromTheTemplateIsSavedAndOpened)
{
    // Stands for an earlier export under the same name; the refused call must leave its bytes as
    // they are.
    ts.scriviFile(QStringLiteral("C:\\tarvek\\GR NR. 45.xlsx"), "lavoro di ieri");
    // This call has to come first: the successful export further down creates origine.xlsx, after
    // which the template would no longer be missing.
    EXPECT_FALSE(esportaFoglio(s, Foglio::Gr, 45, {}, QString()));
    EXPECT_EQ(ts.messages().texts(),
              QStringList{QStringLiteral(" Attenzione ... File ") +
                          QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\origine.xlsx"))) +
                          QStringLiteral(" non esiste")});
    QFile ieri(ts.local(QStringLiteral("C:\\tarvek\\GR NR. 45.xlsx")));
    ASSERT_TRUE(ieri.open(QIODevice::ReadOnly));
    EXPECT_EQ(ieri.readAll(), QByteArray("lavoro di ieri"));
    ieri.close();

    // The shipped template takes the place of the missing one.
    ASSERT_TRUE(esportaFoglio(s, Foglio::Gr, 45, {riga("8001234567890", 10, "22", 1.5, "")}));
    EXPECT_TRUE(ts.esiste(QStringLiteral("C:\\tarvek\\origine.xlsx")));
    const QString foglio = ts.local(QStringLiteral("C:\\tarvek\\GR NR. 45.xlsx"));
    // The list is not cleared between the two calls, so a single entry also shows that the refused
    // export opened nothing.
    EXPECT_EQ(aperti->opened, QStringList{foglio});
    QString errore;
    auto libro = workbook::Workbook::open(foglio, &errore);
    ASSERT_TRUE(libro) << errore.toStdString();
    EXPECT_EQ(libro->sheet(0)->cell(2, 1).text, QStringLiteral("8001234567890"));
    EXPECT_DOUBLE_EQ(libro->sheet(0)->cell(2, 5).number, 12.2);
}

TEST_F(PromoTest, ComparisonWorkbookIsAnXlsThatLibreOfficeReads)
{
    // A missing LibreOffice fails the test rather than skipping it, unlike the full-disk test,
    // which skips when its disk cannot be mounted.
    ASSERT_FALSE(Office::program().isEmpty()) << "LibreOffice (installed by scripts/setup.sh) is missing";
    ASSERT_TRUE(esportaFoglio(s, Foglio::Confronto, 1234, {riga("8001234567890", 10, "22", 1.5, "NOTE")}));
    const QString foglio = ts.local(QStringLiteral("C:\\tarvek\\Promozione Nr. 1234.xls"));
    QString errore;
    auto libro = workbook::Workbook::open(foglio, &errore);
    ASSERT_TRUE(libro) << errore.toStdString();
    // Row 3 is the first data row, below the two heading rows; a state other than "T.D." is
    // carried over as written.
    EXPECT_EQ(libro->sheet(0)->cell(3, 5).text, QStringLiteral("NOTE"));
    EXPECT_EQ(libro->sheet(0)->cell(1, 2).text, QStringLiteral("PROMOZIONE SETTIMANALE"));
}

// A workbook that cannot be written over (here a folder holds its name) is named where the user
// finds it, with the cause in plain words; the library's own words go to the error log, which the
// message points to only when it could be written.
TEST_F(PromoTest, AWorkbookThatCannotBeWrittenIsNamedInPlainWords)
{
    const QString foglio = ts.local(QStringLiteral("C:\\tarvek\\GR NR. 46.xlsx"));
    // The inner folder keeps the obstacle non-empty, so a plain remove of that name cannot clear
    // the way for the workbook.
    ASSERT_TRUE(QDir().mkpath(foglio + QStringLiteral("/dentro")));
    const QString log = ts.local(QStringLiteral("C:\\tarvek\\errori.log"));
    // The writable case runs first because the other one leaves a folder under the log's name,
    // which QFile::remove would not take away.
    for (const bool logScrivibile : {true, false}) {
        SCOPED_TRACE(logScrivibile ? "log scritto" : "log non scrivibile");
        ts.messages().clear();
        // Clears the log written by the previous pass; mkpath below would fail if a file still
        // held that name.
        QFile::remove(log);
        if (!logScrivibile) {
            ASSERT_TRUE(QDir().mkpath(log)); // a folder where the log goes
        }
        EXPECT_FALSE(esportaFoglio(s, Foglio::Gr, 46, {riga("8001234567890", 10, "22", 1.5, "")}));
        ASSERT_EQ(ts.messages().texts().size(), 1);
        const QString testo = ts.messages().texts().first();
        EXPECT_TRUE(testo.startsWith(QStringLiteral("Impossibile scrivere il file ") +
                                     QDir::toNativeSeparators(foglio) +
                                     QStringLiteral(": al suo posto c'è una cartella.")))
            << testo.toStdString();
        EXPECT_FALSE(testo.contains(QStringLiteral("C:\\"))) << testo.toStdString();
        // A folder is not a file, so the same check covers both passes: a log was written in the
        // first, and in the second the folder is still in its place.
        EXPECT_EQ(QFileInfo(log).isFile(), logScrivibile);
        EXPECT_EQ(testo.contains(QStringLiteral("errori.log")), logScrivibile) << testo.toStdString();
        EXPECT_TRUE(aperti->opened.isEmpty());
    }
}

// The shipped template cannot be copied into a data folder on a full disk: the clerk reads that
// the copy failed and why, not that the template is missing, and no part of it is left there.
TEST_F(PromoTest, ATemplateThatCannotBeCopiedOnAFullDiskIsTold)
{
    const QString cartella = ts.local(QStringLiteral("C:\\pieno"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    SmallDisk disco(cartella, 64);
    if (!disco.mounted())
        GTEST_SKIP() << disco.error().toStdString();
    // The space is used up before the export starts, so the copy of the template is the step that
    // fails.
    disco.leaveFree(0);
    // Points the session's data folder at the small disk, so origine.xlsx is looked for, and
    // copied, there.
    s.cartella_dati = QStringLiteral("\\pieno\\");
    EXPECT_FALSE(esportaFoglio(s, Foglio::Gr, 47, {riga("8001234567890", 10, "22", 1.5, "")}));
    const QString modello = QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\pieno\\origine.xlsx")));
    ASSERT_EQ(ts.messages().texts().size(), 1);
    const QString testo = ts.messages().texts().first();
    EXPECT_EQ(testo, QStringLiteral("Impossibile copiare il modello nel file ") + modello +
                         QStringLiteral(": scrittura non riuscita (disco pieno o non disponibile)."));
    // Hidden files are listed too, so a partial copy left under a hidden temporary name would also
    // be caught; only the file that fills the disk may remain.
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("riempimento")});
    EXPECT_TRUE(aperti->opened.isEmpty());
}
