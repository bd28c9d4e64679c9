/*
 * Tests the printed inventory, the readers of the shop record and the period, and the export of
 * the price list to a workbook. The inventory tests put rows into a temporary database, print to a
 * recording printer and compare the recorded texts with exact strings, so spacing counts as much
 * as the figures. The export test runs against a missing template first and a real one afterwards,
 * then opens the written workbook and checks it cell by cell.
 */
#include "platform/db/database.h"
#include "platform/print/recordingprinter.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsxfixture.h"
#include "printing/inventario.h"
#include "printing/listinoworkbook.h"
#include "support/core_testsession.h"
#include "support/files_print.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace printing;

namespace {

// Gives each test a fresh inventory table in its own temporary directory, and a printer factory
// that keeps what was printed.
class InventarioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("datinv.db"))));
        QFile schema(QStringLiteral(":/schema_inventory.sql"));
        // The table comes from the embedded schema when that resource can be opened, otherwise
        // from the statement below, which has the columns these tests use.
        if (schema.open(QIODevice::ReadOnly))
            db.execScript(QString::fromUtf8(schema.readAll()));
        else
            db.exec(QStringLiteral(
                "CREATE TABLE inventario (anno INTEGER, mese INTEGER, articolo INTEGER, ean TEXT, "
                "imballo INTEGER, prezzo REAL, quantita REAL, Colli REAL, descrizione TEXT, iva INTEGER, "
                "unitam TEXT, totrig REAL, ns INTEGER)"));
    }

    // Adds one row for 2024, with the row total worked out as quantity times price. The arguments
    // are in another order than the bound values: price comes after quantity and pieces here, but
    // before them in the statement.
    void riga(int n, double quantita, double pezzi, double prezzo, int iva, int mese = 3)
    {
        // The number is padded to three digits, so 1 gives "ARTICOLO 001" and the descriptions
        // sort and search in order.
        db.exec(
            QStringLiteral(
                "INSERT INTO inventario (anno, mese, articolo, ean, imballo, prezzo, quantita, Colli, "
                "descrizione, iva, unitam, totrig) VALUES (2024, ?, 0, '8001234567890', 1, ?, ?, ?, ?, ?, "
                "'PZ', ?)"),
            {mese, prezzo, quantita, pezzi, QStringLiteral("ARTICOLO %1").arg(n, 3, 10, QLatin1Char('0')),
             iva, quantita * prezzo});
    }

    // Declared before the database so that it is destroyed after it: the database file lies in
    // this directory.
    QTemporaryDir dir;
    Database db;
    RecordingPrinterFactory factory;
};

} // namespace

TEST_F(InventarioTest, LineOf118Columns)
{
    riga(1, 12, 0, 1.5, 22);
    // The aliases matter: the row formatter receives the bare record, with Colli under the name
    // Pezzi.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT Articolo, Quantita, Ean, Descrizione, UnitaM, Imballo, Prezzo, Iva, totrig, "
                       "Colli AS Pezzi FROM inventario"));
    ASSERT_TRUE(q.next());
    const QString line = rigaInventario(q.record());
    EXPECT_EQ(line.size(), 118);
    // The price has three decimals and the total two: 12 x 1.5 gives 18,00. The zero pieces of
    // this row leave their column blank instead of printing a 0.
    EXPECT_EQ(line, QStringLiteral(
                        "    0                   ARTICOLO 001       8001234567890    1    PZ        12      "
                        "          1,500         18,00    22"));
}

TEST_F(InventarioTest, PagesOf65LinesAndTotals)
{
    // One row more than a page holds, so that exactly one, ARTICOLO 066, moves to the second page.
    for (int i = 1; i <= 66; ++i)
        riga(i, 1, 1, 10, 22);
    // If the month were not filtered, this row would raise the count to 67 and the taxable total
    // to 665,00.
    riga(99, 5, 5, 1, 4, 4); // another month
    auto printer = factory.create(QStringLiteral("PDFCreator"), dir.filePath(QStringLiteral("i.pdf")));
    const EsitoInventario e = stampaInventario(
        *printer, db, {QStringLiteral("001"), QStringLiteral("NEGOZIO"), QStringLiteral("VIA")}, {2024, 3});
    printer->endDoc();
    EXPECT_EQ(e.righe, 66);
    const RecordedDocument &d = factory.documents().last();
    ASSERT_EQ(d.pages.size(), 2);
    QStringList page2;
    for (const PrintOp &op : d.pages[1].ops)
        if (op.kind == PrintOp::Kind::Text)
            page2 << op.text;
    // Guards the fixed positions read below; the title comes first and the column headings second,
    // repeated on the new page.
    ASSERT_GE(page2.size(), 4);
    EXPECT_EQ(page2[0],
              QStringLiteral("                Inventario     mese  3  Anno  2024                  Pag. 2"));
    const QStringList righe2 = page2.filter(QStringLiteral("ARTICOLO"));
    ASSERT_EQ(righe2.size(), 1);
    EXPECT_TRUE(righe2[0].contains(QStringLiteral("ARTICOLO 066")));
    EXPECT_EQ(page2[1].left(6), QStringLiteral("Codice"));
    EXPECT_TRUE(d.texts().contains(QStringLiteral("Cliente:001 NEGOZIO VIA")));
    // 66 rows of 1 x 10 make 660,00, and 22% of that is 145,20. The grand total is expected as
    // 805,2, without the closing zero that the other two amounts have.
    EXPECT_TRUE(d.texts().contains(
        QStringLiteral("   Totale Imponibile = 660,00   Totale Iva = 145,20   Totale generale = 805,2")));
    EXPECT_TRUE(d.texts().contains(QStringLiteral("   Totale Colli = 66         ")));
}

TEST(Inventario, ShopRecordReadOnlyAndCheckedPeriod)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("datiazi.txt"));
    // A missing file gives a blank record rather than an error, with the name still at its full
    // width of 35 spaces.
    const RecordAzienda vuoto = leggiAzienda(missing);
    EXPECT_EQ(vuoto.nome, QString(35, QLatin1Char(' ')));
    EXPECT_FALSE(QFile::exists(missing)); // not created

    QFile f(missing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The fields have fixed widths: 3 for the code, 35 for the name, 35 for the address, then 41
    // more, 114 bytes in all. The text after them must not reach the first record's fields.
    f.write("007" + QByteArray("BOTTEGA").leftJustified(35, ' ') +
            QByteArray("VIA ROMA 1").leftJustified(35, ' ') + QByteArray(41, ' ') + "SECONDO RECORD");
    // Closed before the reader opens the same path, so that the buffered bytes are in the file.
    f.close();
    const RecordAzienda a = leggiAzienda(missing);
    EXPECT_EQ(a.codice, QStringLiteral("007"));
    EXPECT_EQ(a.nome.trimmed(), QStringLiteral("BOTTEGA"));
    EXPECT_EQ(a.indirizzo.trimmed(), QStringLiteral("VIA ROMA 1"));

    QString m;
    const auto p = leggiPeriodo(QStringLiteral("2024"), QStringLiteral("03"), &m);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mese, 3);
    // A year with a letter in it, a month past 12, an empty year and a month in words: each must
    // be refused.
    for (const auto &[anno, mese] :
         {std::pair{"20x4", "3"}, std::pair{"2024", "13"}, std::pair{"", "1"}, std::pair{"2024", "tre"}}) {
        // Emptied on every turn, or a message left by the previous case would satisfy the check
        // below.
        m.clear();
        EXPECT_FALSE(leggiPeriodo(QString::fromLatin1(anno), QString::fromLatin1(mese), &m))
            << anno << " " << mese;
        EXPECT_FALSE(m.isEmpty());
    }
}

TEST(ListinoWorkbook, TemplateCheckedFirstBarcodesKeptAsText)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    Database &db = t.session().dati;
    // The three articles cover the cases of the export: group 0, a group with two barcodes on one
    // article, and an article of that same group without a usable barcode.
    testdata::articolo(db, 1, {{"codgru", 0}, {"desgru", "SENZA"}, {"desart", "A ZERO"}, {"przart", 1.5}});
    testdata::articolo(db, 2,
                       {{"codgru", 101},
                        {"desgru", "PASTA"},
                        {"desart", "PENNE"},
                        {"ivart", 4},
                        {"imbart", 24},
                        {"przart", 0.89}});
    testdata::articolo(db, 3, {{"codgru", 101}, {"desgru", "PASTA"}, {"desart", "FUSILLI"}, {"przart", 0.9}});
    testdata::ean(db, QStringLiteral("0000012345670"), 2);
    testdata::ean(db, QStringLiteral("8001234567890"), 2);
    testdata::ean(db, QStringLiteral("0000000000000"), 3);
    testdata::ean(db, QStringLiteral("1111111111116"), 1);

    QTemporaryDir dir;
    const QString modello = dir.filePath(QStringLiteral("origine.xlsx"));
    const QString out = dir.filePath(QStringLiteral("LISTINO tarvek .xlsx"));
    // An earlier output file is put in place, to see that a failed export leaves it there and a
    // successful one replaces it.
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();

    // The template missing: the earlier workbook stays.
    EsitoEsporta e =
        esportaListino(db, modello, out, QStringLiteral("C:\\tarvek\\origine.xls"), QStringLiteral("W"));
    EXPECT_FALSE(e.ok);
    // The message names the path given as the fourth argument, not the template path that was
    // really tried.
    EXPECT_EQ(e.messaggio, QStringLiteral(" Attenzione ... File C:\\tarvek\\origine.xls non esiste"));
    EXPECT_TRUE(QFile::exists(out));

    QString error;
    // The template is the fixture workbook with an empty first sheet, so the cells checked below
    // come from the export.
    ASSERT_TRUE(xlsxFixture(QString()).write(modello, &error)) << error.toStdString();
    e = esportaListino(db, modello, out, QStringLiteral("M"), QStringLiteral("W"));
    ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
    EXPECT_EQ(e.messaggio, QStringLiteral("Elaborazione terminata. Creato il file W"));
    auto book = workbook::Workbook::open(out, &error);
    ASSERT_TRUE(book) << error.toStdString();
    // Sheets are counted from 0, while rows and columns of cells are counted from 1.
    workbook::Sheet *s = book->sheet(0);
    EXPECT_EQ(s->cell(1, 1).text, QStringLiteral("CODICE EAN"));
    EXPECT_EQ(s->cell(2, 1).text, QStringLiteral("1111111111116")); // group 0: no group row
    EXPECT_EQ(s->cell(3, 3).text, QStringLiteral("Categoria Merceologica:"));
    // The group number is stored as a number, unlike the barcodes, which would lose their leading
    // zeros that way.
    EXPECT_EQ(s->cell(3, 4).number, 101);
    EXPECT_EQ(s->cell(3, 6).text, QStringLiteral("PASTA"));
    // FUSILLI has only the zero barcode; PENNE's two barcodes in order, the leading zeros kept.
    EXPECT_EQ(s->cell(4, 1).kind, workbook::Cell::Kind::Text);
    EXPECT_EQ(s->cell(4, 1).text, QStringLiteral("0000012345670"));
    EXPECT_EQ(s->cell(4, 3).text, QStringLiteral("PENNE"));
    EXPECT_EQ(s->cell(4, 5).number, 24);
    // A second barcode gets a row of its own under the first.
    EXPECT_EQ(s->cell(5, 1).text, QStringLiteral("8001234567890"));
    EXPECT_EQ(s->lastRow(), 5);
    // The count includes the heading and the group row: 1 heading, 1 article of group 0, 1 group
    // row and 2 rows for PENNE.
    EXPECT_EQ(e.righe, 5);
}
