#include "invoices/art17.h"
#include "invoices/catalog_invoices.h"
#include "invoices/lis09.h"
#include "invoices_fixture.h"
#include "platform/print/recordingprinter.h"
#include "platform/process/processservice.h"
#include "platform/ui/sqlgridmodel.h"
#include "printing/catalog_printing.h"
#include "printing/prt02.h"
#include "support/filebytes.h"

#include <QApplication>
#include <QLineEdit>

using namespace invoices;

namespace {

class NoViewer : public ProcessService
{
public:
    bool openDocument(const QString &file, QString *) override
    {
        opened << file;
        return true;
    }
    QStringList opened;
};

// Pictures of the windows for a look, when TARVEK_GRAB_DIR names a folder.
void grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TARVEK_GRAB_DIR");
    QApplication::processEvents();
    const QPixmap picture = w->grab();
    EXPECT_GT(coloriDistinti(picture), 2);
    if (!dir.isEmpty())
        picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

class FinestreTest : public InvoicesTest
{
protected:
    void SetUp() override
    {
        InvoicesTest::SetUp();
        Session &s = t.session();
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.codice_cedi = 1234;
        s.partita_iva = QStringLiteral("01234567890");
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
        auto viewer = std::make_unique<NoViewer>();
        processi = viewer.get();
        s.setProcessService(std::move(viewer));
        invoices::registerWindows(s.windows(), s);
        printing::registerWindows(s.windows(), s);
    }

    NoViewer *processi = nullptr;
};

} // namespace

// The invoice window keeps its invoice in hand (the order hand-over stays as it was), names the
// back-office file after the chosen invoice, and the check window writes it.
TEST_F(FinestreTest, InvoiceToCheckToBackOfficeFile)
{
    Session &s = t.session();
    s.numero_ordine = 77;
    s.anno_ordine = 2024;
    scrivi(Fornitore::Dravonelli, QStringLiteral("0012345.txt"),
           {drave(QStringLiteral("15032023"), QStringLiteral("8001234567890"), QStringLiteral("000001200"),
                  QStringLiteral("00000123450"), QStringLiteral("10"), QStringLiteral("000123")),
            drave(QStringLiteral("15032023"), QStringLiteral("8000000000017"), QStringLiteral("000000250"),
                  QStringLiteral("00000012345"), QStringLiteral("22"))});
    auto *w = qobject_cast<lis09 *>(s.windows().show(QStringLiteral("lis09")));
    ASSERT_TRUE(w);
    w->elabora();
    EXPECT_EQ(t.shown().last(), QStringLiteral("ATTENZIONE !!!. Selezionare il Numero Fattura Fornitore..."));
    ASSERT_EQ(w->files(), QStringList{QStringLiteral("0012345.txt")});
    w->scegliFile(QStringLiteral("0012345.txt"));
    EXPECT_EQ(w->fattura().numero, 12345);
    EXPECT_EQ(w->fattura().data, QDate(2023, 3, 15));
    EXPECT_EQ(w->fattura().fileUscita, QStringLiteral("C:\\rode\\extra\\FA0012345.TXT"));
    w->scegliFile(QStringLiteral("0012345.txt")); // again: still listed
    EXPECT_EQ(w->fattura().numero, 12345);
    grab(w, QStringLiteral("lis09"));
    w->elabora();
    EXPECT_EQ(s.numero_ordine, 77);
    EXPECT_EQ(s.anno_ordine, 2024);

    auto *check = s.windows().find<art17>(QStringLiteral("art17"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->model()->rowCount(), 2);
    EXPECT_EQ(check->totale("imponibile"), QStringLiteral("151,23"));
    EXPECT_EQ(check->totale("quantiw"), QStringLiteral("14,50"));
    EXPECT_EQ(check->controls().get<QLineEdit>("deslisw")->text(),
              QStringLiteral("Fornitore:tarvek               Fattura Nr. 12345  Del 15/03/2023"));
    grab(check, QStringLiteral("art17"));

    check->generaFile(1);
    const QByteArray fa = readBytes(t.local(QStringLiteral("C:\\rode\\extra\\FA0012345.TXT")));
    const QList<QByteArray> records = fa.split('\n');
    ASSERT_EQ(records.size(), 5); // A, B, B, C and the end
    EXPECT_TRUE(records[0].startsWith("A001234523031500001234B"));
    EXPECT_EQ(records[1].mid(8, 15), QByteArray("123            "));
    EXPECT_EQ(records[2].mid(36, 11), QByteArray("00000000250"));
    EXPECT_EQ(records[3].left(8), QByteArray("C0012345"));
}

TEST_F(FinestreTest, CheckWindowNarrowsDeletesTheRowShownAndRecomputes)
{
    Session &s = t.session();
    for (int i = 1; i <= 3; ++i)
        db().insert(QStringLiteral("variatil"), {{"bns", i},
                                                 {"numero", 5},
                                                 {"ea1art", i == 1 ? "8001234567890" : "8000000000017"},
                                                 {"desart", QStringLiteral("L'ARTICOLO %1").arg(i)},
                                                 {"quantità", 1.0},
                                                 {"colli", 1},
                                                 {"przart", 1.0},
                                                 {"ivart", 22},
                                                 {"prezpub", 2.0},
                                                 {"prezoff", 0}});
    auto *w = qobject_cast<art17 *>(s.windows().show(QStringLiteral("art17")));
    ASSERT_TRUE(w);
    w->vediSelezioni(); // no search set: no marked rows, no failure
    EXPECT_EQ(w->model()->rowCount(), 0);
    w->cerca(Ricerca::Descrizione, QStringLiteral("L'ARTICOLO 2"));
    EXPECT_EQ(w->model()->rowCount(), 2);
    w->cerca(Ricerca::Descrizione, QString());
    ASSERT_EQ(w->model()->rowCount(), 3);
    // The third row shows barcode 8000000000017 like the second: the Delete key removes the third.
    w->grid()->setCurrentIndex(w->model()->index(2, 1));
    t.messages().script(msg::Answer::Yes);
    w->eliminaRigaCorrente();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil WHERE bns = 2")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil WHERE bns = 3")).toInt(), 0);

    w->controls().get<QLineEdit>("pricw")->setText(QStringLiteral("12.5"));
    w->virgolaDecimale();
    EXPECT_EQ(w->controls().get<QLineEdit>("pricw")->text(), QStringLiteral("12,5      "));
    t.messages().script(msg::Answer::Yes);
    w->ricalcola();
    // 1.00 with 22% VAT is 1.22; 12.5% more is 1.3725, 1.37.
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT prezpub FROM variatil WHERE bns = 1")).toDouble(), 1.37,
                1e-6);
}

TEST_F(FinestreTest, PriceListWindowPrintsToItsOwnPdf)
{
    Session &s = t.session();
    auto factory = std::make_unique<RecordingPrinterFactory>();
    RecordingPrinterFactory *rec = factory.get();
    s.setPrinterFactory(std::move(factory));
    QString line = vb::fixed(QStringLiteral("1001"), 9) + vb::fixed(QStringLiteral("SPAGHETTI"), 30) +
                   QStringLiteral("CT 1204") + QStringLiteral("0012345") + QStringLiteral("8001234567890") +
                   vb::fixed(QStringLiteral("PASTA"), 20);
    line = vb::fixed(line, 147) + QStringLiteral("101   04/03/202417/03/2024");
    line = vb::fixed(line, 181) + QStringLiteral("1");
    t.scriviFile(QStringLiteral("C:\\tarvek\\lisdrave.txt"), line.toLatin1() + "\r\n");
    auto *w = qobject_cast<prt02 *>(s.windows().show(QStringLiteral("prt02")));
    ASSERT_TRUE(w);
    w->creaPdf(); // "Tutti": every line
    ASSERT_EQ(rec->documents().size(), 1);
    EXPECT_TRUE(rec->documents()[0].ended);
    EXPECT_EQ(rec->documents()[0].deviceName, QStringLiteral("PDFCreator")); // never another printer
    EXPECT_TRUE(rec->documents()[0].texts().contains(vb::fixed(QStringLiteral("SPAGHETTI"), 30)));
    EXPECT_EQ(w->controls().get<QLineEdit>("cntw")->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->stato().contains(QStringLiteral("was created!")));
    ASSERT_EQ(processi->opened.size(), 1);
    EXPECT_TRUE(processi->opened[0].contains(QStringLiteral("listino_")));
    grab(w, QStringLiteral("prt02"));

    w->esporta(); // no template in the data folder
    EXPECT_TRUE(t.shown().last().startsWith(
        QStringLiteral(" Attenzione ... File C:\\tarvek\\origine.xls non esiste")));
}

// The back-office file is named after the invoice chosen in the grid, not the first one listed.
TEST_F(FinestreTest, OutputFileFollowsTheChosenInvoice)
{
    Session &s = t.session();
    scrivi(
        Fornitore::Vermot, QStringLiteral("v.txt"),
        {vermot(QStringLiteral("00001"), QStringLiteral("230315"), QStringLiteral("C"), QStringLiteral("E")),
         vermot(QStringLiteral("00002"), QStringLiteral("230316"), QStringLiteral("C"),
                QStringLiteral("E"))});
    auto *w = qobject_cast<lis09 *>(s.windows().show(QStringLiteral("lis09")));
    ASSERT_TRUE(w);
    w->scegliFornitore(Fornitore::Vermot);
    w->scegliFile(QStringLiteral("v.txt"));
    EXPECT_EQ(w->fattura().fileUscita, QStringLiteral("C:\\vermot\\fatture\\FA0000001.TXT"));
    w->scegliFattura(1);
    EXPECT_EQ(w->fattura().numero, 2);
    EXPECT_EQ(w->fattura().data, QDate(2023, 3, 16));
    EXPECT_EQ(w->fattura().fileUscita, QStringLiteral("C:\\vermot\\fatture\\FA0000002.TXT"));
    w->scegliFattura(-1); // the header row: no invoice
    EXPECT_EQ(w->fattura().numero, 0);
    w->elabora();
    EXPECT_EQ(t.shown().last(), QStringLiteral("ATTENZIONE !!!. Selezionare il Numero Fattura Fornitore..."));
}
