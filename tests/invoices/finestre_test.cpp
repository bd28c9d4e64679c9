#include "invoices/art08.h"
#include "invoices/art17.h"
#include "invoices/catalog_invoices.h"
#include "invoices/filefa.h"
#include "invoices/lis09.h"
#include "invoices_fixture.h"
#include "platform/print/recordingprinter.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "printing/catalog_printing.h"
#include "printing/prt02.h"
#include "support/controls.h"
#include "support/filebytes.h"
#include "support/ricercaitaliana.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringEncoder>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

using namespace invoices;

namespace {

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
        auto viewer = std::make_unique<RecordingViewer>();
        processi = viewer.get();
        s.setProcessService(std::move(viewer));
        invoices::registerWindows(s.windows(), s);
        printing::registerWindows(s.windows(), s);
    }

    // The check window as the invoice window opens it: a file of the first supplier chosen, "Elabora".
    art17 *apriControllo(int numero, const QString &data)
    {
        const QString nome = QStringLiteral("%1.txt").arg(numero, 7, 10, QLatin1Char('0'));
        scrivi(Fornitore::Dravonelli, nome,
               {drave(data, QStringLiteral("8001234567890"), QStringLiteral("000001200"),
                      QStringLiteral("00000123450"), QStringLiteral("22"))});
        auto *w = t.session().windows().show(QStringLiteral("lis09"));
        EXPECT_TRUE(w);
        if (!w)
            return nullptr;
        controls::clickEntry(*w, "File1", nome);
        controls::click(*w, "Command1");
        return t.session().windows().find<art17>(QStringLiteral("art17"));
    }

    // A row of the check table for invoice 5: one piece at 1,00 with VAT 22, sold at 2,00.
    void rigaControllo(int bns, const QString &ean, const QString &desart)
    {
        db().insert(QStringLiteral("variatil"), {{"bns", bns},
                                                 {"numero", 5},
                                                 {"ea1art", ean},
                                                 {"desart", desart},
                                                 {"quantità", 1.0},
                                                 {"colli", 1},
                                                 {"przart", 1.0},
                                                 {"ivart", 22},
                                                 {"prezpub", 2.0},
                                                 {"prezoff", 0}});
    }

    RecordingViewer *processi = nullptr;
};

} // namespace

// The invoice window keeps its invoice in hand (the order hand-over stays as it was), names the
// back-office file after the chosen invoice, and the check window writes it.
TEST_F(FinestreTest, InvoiceToCheckToBackOfficeFile)
{
    Session &s = t.session();
    s.orderHandOver().makeCurrent(2024, 77, s.data_ordine);
    scrivi(Fornitore::Dravonelli, QStringLiteral("0012345.txt"),
           {drave(QStringLiteral("15032023"), QStringLiteral("8001234567890"), QStringLiteral("000001200"),
                  QStringLiteral("00000123450"), QStringLiteral("10"), QStringLiteral("000123")),
            drave(QStringLiteral("15032023"), QStringLiteral("8000000000017"), QStringLiteral("000000250"),
                  QStringLiteral("00000012345"), QStringLiteral("22"))});
    auto *w = qobject_cast<lis09 *>(s.windows().show(QStringLiteral("lis09")));
    ASSERT_TRUE(w);
    controls::click(*w, "Command1");
    EXPECT_EQ(t.shown().last(), QStringLiteral("ATTENZIONE !!!. Selezionare il Numero Fattura Fornitore..."));
    ASSERT_EQ(w->files(), QStringList{QStringLiteral("0012345.txt")});
    controls::clickEntry(*w, "File1", QStringLiteral("0012345.txt"));
    EXPECT_EQ(w->fattura().numero, 12345);
    EXPECT_EQ(w->fattura().data, QDate(2023, 3, 15));
    EXPECT_EQ(w->fattura().fileUscita, QStringLiteral("C:\\rode\\extra\\FA0012345.TXT"));
    controls::clickEntry(*w, "File1", QStringLiteral("0012345.txt")); // again: still listed
    EXPECT_EQ(w->fattura().numero, 12345);
    grab(w, QStringLiteral("lis09"));
    controls::click(*w, "Command1");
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

    // The partner's sender code and VAT number are settings of the shop: unset, no file.
    controls::click(*check, "Command4");
    controls::click(*check, "Command13");
    EXPECT_TRUE(t.shown().last().contains(QStringLiteral("non sono impostati")))
        << t.shown().last().toStdString();
    EXPECT_FALSE(QFile::exists(t.local(QStringLiteral("C:\\rode\\extra\\FA0012345.TXT"))));
    // A partner.ini written by hand is checked as it is read, as the shop record's window checks
    // what it saves: a value record A cannot carry as it stands makes no file.
    const QString ini = t.local(QStringLiteral("C:\\tarvek\\partner.ini"));
    struct Scritto
    {
        QByteArray righe;
        const char *motivo;
    };
    const Scritto sbagliati[] = {
        {"codice_mittente=MITTENTE1\r\npartita_iva=09876543210", "18 caratteri"},
        {"codice_mittente=MITTENTE10000000001\r\npartita_iva=09876543210", "18 caratteri"},
        // 18 characters, one a letter record A cannot carry: named for the letter, in either encoding.
        {"codice_mittente=MITTENT\xc8"
         "0000000000\r\npartita_iva=09876543210",
         "contiene \"\xc3\x88\""},
        {"codice_mittente=MITTENT\xc3\x92"
         "0000000000\r\npartita_iva=09876543210",
         "contiene \"\xc3\x92\""},
        {"codice_mittente=MITTENTE1000000001\r\npartita_iva=0987654321", "11 cifre"},
    };
    for (const Scritto &w : sbagliati) {
        SCOPED_TRACE(w.righe.toStdString());
        writeBytes(ini, "[partner1]\r\n" + w.righe + "\r\n");
        t.messages().clear();
        controls::click(*check, "Command13");
        ASSERT_EQ(t.shown().size(), 1);
        EXPECT_TRUE(t.shown().first().contains(QString::fromUtf8(w.motivo)))
            << t.shown().first().toStdString();
        EXPECT_TRUE(t.shown().first().contains(QDir::toNativeSeparators(ini)))
            << t.shown().first().toStdString();
        EXPECT_TRUE(t.shown().first().contains(QStringLiteral("non è stato creato")));
        EXPECT_FALSE(QFile::exists(t.local(QStringLiteral("C:\\rode\\extra\\FA0012345.TXT"))));
    }
    writeBytes(ini, "[partner1]\r\ncodice_mittente=MITTENTE1000000001\r\npartita_iva=09876543210\r\n");
    controls::click(*check, "Command13");
    const QByteArray fa = readBytes(t.local(QStringLiteral("C:\\rode\\extra\\FA0012345.TXT")));
    const QList<QByteArray> records = fa.split('\n');
    ASSERT_EQ(records.size(), 5); // A, B, B, C and the end
    EXPECT_TRUE(records[0].startsWith("A001234523031500001234B0987654321001234567890"));
    EXPECT_EQ(records[0].mid(64, 18), QByteArray("MITTENTE1000000001"));
    EXPECT_EQ(records[1].mid(8, 15), QByteArray("123            "));
    EXPECT_EQ(records[2].mid(36, 11), QByteArray("00000000250"));
    EXPECT_EQ(records[3].left(8), QByteArray("C0012345"));
}

// A two-digit year is read in the century nearest today: an invoice of 1 January "30" is of 2030
// on the last day of 2029 as in 2030, for both suppliers' layouts.
TEST_F(FinestreTest, AnInvoiceYearOfTwoDigitsIsTheOneNearestToday)
{
    Session &s = t.session();
    scrivi(Fornitore::Dravonelli, QStringLiteral("0012345.txt"),
           {drave(QStringLiteral("01012030"), QStringLiteral("8001234567890"), QStringLiteral("000001200"),
                  QStringLiteral("00000123450"), QStringLiteral("10"))});
    scrivi(Fornitore::Vermot, QStringLiteral("v.txt"),
           {vermot(QStringLiteral("00007"), QStringLiteral("300101"), QStringLiteral("C1"),
                   QStringLiteral("1"))});
    for (const QDate oggi : {QDate(2029, 12, 31), QDate(2030, 1, 2)}) {
        s.setClock([oggi] { return QDateTime(oggi, QTime(10, 30)); });
        for (const auto &[fornitore, nome] :
             {std::pair{"drv", QStringLiteral("0012345.txt")}, std::pair{"vmt", QStringLiteral("v.txt")}}) {
            SCOPED_TRACE(oggi.toString(Qt::ISODate).toStdString() + " " + fornitore);
            auto *w = qobject_cast<lis09 *>(s.windows().show(QStringLiteral("lis09")));
            ASSERT_TRUE(w);
            controls::click(*w, fornitore);
            controls::clickEntry(*w, "File1", nome);
            EXPECT_EQ(w->fattura().data, QDate(2030, 1, 1));
            EXPECT_EQ(w->fattura().anno, 2030);
            s.windows().unload(QStringLiteral("lis09"));
        }
    }
}

// The distributor's files are in its code page: the same invoice saved as UTF-8 is refused whole,
// saying so, also when the transfer cut it inside its last character or it was joined with lines
// of the code page, while the code page's "CAFFÈ" is read.
TEST_F(FinestreTest, AnInvoiceInUtf8IsRefusedForItsEncoding)
{
    Session &s = t.session();
    const QString riga =
        drave(QStringLiteral("15032023"), QStringLiteral("8001234567890"), QStringLiteral("000001200"),
              QStringLiteral("00000123450"), QStringLiteral("10"))
            .replace(QStringLiteral("ARTICOLO"), QStringLiteral("CAFFÈ   "));
    const QByteArray utf8 = riga.toUtf8() + "\r\n";
    const QByteArray cp1252 = riga.toLatin1() + "\r\n";
    // One line, its last character a letter of two bytes, the second cut by the transfer.
    QByteArray unaRigaTagliata = QString(riga).replace(riga.size() - 1, 1, QStringLiteral("È")).toUtf8();
    unaRigaTagliata.chop(1);
    // The line whose letters decided it is named.
    const char *inUtf8 =
        "è scritto in UTF-8, non nella codifica del distributore (Windows-1252), alla riga 1";
    QByteArray conNul = cp1252;
    conNul[8] = '\0';
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *refused; // what the message says of the file; null: read
    } cases[] = {
        {"UTF-8", utf8, inUtf8},
        {"UTF-8 cut inside its last character", utf8 + utf8.left(utf8.indexOf("\xc3") + 1), inUtf8},
        {"one line of UTF-8 cut inside its last character", unaRigaTagliata, inUtf8},
        {"Windows-1252 joined with UTF-8", cp1252 + utf8,
         "è scritto in UTF-8, non nella codifica del distributore (Windows-1252), alla riga 2"},
        {"UTF-32 without a mark",
         QStringEncoder(QStringEncoder::Utf32LE).encode(riga + QStringLiteral("\r\n")),
         "è scritto in UTF-32, non nella codifica del distributore (Windows-1252)"},
        // A NUL among the letters is a damaged file, not one in UTF-16.
        {"a NUL inside the second line", cp1252 + conNul,
         "è danneggiato: la riga 2 contiene un carattere nullo (NUL)"},
        {"Windows-1252", cp1252, nullptr},
        {"Windows-1252 padded with NUL bytes", cp1252 + QByteArray(64, '\0'), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = scrivi(Fornitore::Dravonelli, QStringLiteral("0012345.txt"), {});
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        t.messages().clear();
        s.windows().unload(QStringLiteral("lis09"));
        auto *w = qobject_cast<lis09 *>(s.windows().show(QStringLiteral("lis09")));
        ASSERT_TRUE(w);
        auto *elenco = w->findChild<QListWidget *>(QStringLiteral("File1"));
        ASSERT_TRUE(elenco);
        ASSERT_EQ(elenco->count(), 1);
        QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {},
                          elenco->visualItemRect(elenco->item(0)).center());
        QTest::mouseClick(w->controls().get<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        if (c.refused) {
            const QStringList detti = t.shown().filter(QStringLiteral("Attenzione ... il file"));
            ASSERT_FALSE(detti.isEmpty()) << t.shown().join(u'|').toStdString();
            EXPECT_EQ(detti.first(), QStringLiteral("Attenzione ... il file ") +
                                         QDir::toNativeSeparators(file) + u' ' +
                                         QString::fromUtf8(c.refused) +
                                         QStringLiteral(": la fattura non è stata importata."));
            for (const QString &m : t.shown())
                EXPECT_FALSE(m.contains(QStringLiteral("non numerica"))) << m.toStdString();
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil")).toInt(), 0);
        } else {
            for (const QString &m : t.shown())
                EXPECT_FALSE(m.contains(QStringLiteral("codifica")) ||
                             m.contains(QStringLiteral("non numerica")))
                    << m.toStdString();
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT desart FROM variatil")).toString().trimmed(),
                      QStringLiteral("CAFFÈ"));
        }
        s.windows().unloadAll();
        QApplication::processEvents();
    }
}

TEST_F(FinestreTest, CheckWindowNarrowsDeletesTheRowShownAndRecomputes)
{
    Session &s = t.session();
    for (int i = 1; i <= 3; ++i)
        rigaControllo(i, QLatin1String(i == 1 ? "8001234567890" : "8000000000017"),
                      QStringLiteral("L'ARTICOLO %1").arg(i));
    auto *w = qobject_cast<art17 *>(s.windows().show(QStringLiteral("art17")));
    ASSERT_TRUE(w);
    controls::click(*w, "Command6"); // no search set: no marked rows, no failure
    EXPECT_EQ(w->model()->rowCount(), 0);
    controls::type(*w, "ricw", QStringLiteral("L'ARTICOLO 2"));
    EXPECT_EQ(w->model()->rowCount(), 2);
    controls::type(*w, "ricw", QString());
    ASSERT_EQ(w->model()->rowCount(), 3);
    // The third row shows barcode 8000000000017 like the second: the Delete key removes the third.
    controls::clickCell(*w->grid(), 2, 1);
    t.messages().script(msg::Answer::Yes);
    QTest::keyClick(w->grid(), Qt::Key_Delete);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil WHERE bns = 2")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM variatil WHERE bns = 3")).toInt(), 0);

    controls::click(*w, "Command9");
    controls::type(*w, "pricw", QStringLiteral("12.5"));
    QTest::keyClick(w->controls().get<QLineEdit>("pricw"), Qt::Key_Return);
    EXPECT_EQ(w->controls().get<QLineEdit>("pricw")->text(), QStringLiteral("12,5      "));
    t.messages().script(msg::Answer::Yes);
    controls::click(*w, "Command8");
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
    controls::click(*w, "Command1"); // "Tutti": every line
    ASSERT_EQ(rec->documents().size(), 1);
    EXPECT_TRUE(rec->documents()[0].ended);
    EXPECT_EQ(rec->documents()[0].deviceName, QStringLiteral("PDFCreator")); // never another printer
    EXPECT_TRUE(
        rec->documents()[0].texts().contains(QStringLiteral("SPAGHETTI"))); // trailing blanks not drawn
    EXPECT_EQ(w->controls().get<QLineEdit>("cntw")->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->stato().contains(QStringLiteral("was created!")));
    ASSERT_EQ(processi->opened.size(), 1);
    EXPECT_TRUE(processi->opened[0].contains(QStringLiteral("listino_")));
    grab(w, QStringLiteral("prt02"));

    controls::click(*w, "Command3"); // no template in the data folder
    // Named where the user finds it.
    EXPECT_TRUE(t.shown().last().startsWith(
        QStringLiteral(" Attenzione ... File ") +
        QDir::toNativeSeparators(t.local(QStringLiteral("C:\\tarvek\\origine.xls"))) +
        QStringLiteral(" non esiste")))
        << qPrintable(t.shown().last());

    // A second list beside it under a name differing only in case: neither is printed, both named.
    const QString lista = t.local(QStringLiteral("C:\\tarvek\\lisdrave.txt"));
    const QString gemella = QFileInfo(lista).dir().filePath(QStringLiteral("LISDRAVE.TXT"));
    writeBytes(lista, line.toLatin1() + "\r\n", QDateTime(QDate(2024, 3, 4), QTime(18, 5)));
    writeBytes(gemella, line.toLatin1() + "\r\n", QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    controls::click(*w, "Command1");
    const QString detto = sameNameText(
        {gemella, QStringLiteral("05/03/2024 09:00"), lista, QStringLiteral("04/03/2024 18:05")});
    EXPECT_EQ(t.shown().last(), detto);
    EXPECT_TRUE(w->stato().contains(detto));
    EXPECT_EQ(rec->documents().size(), 1);
    grab(w, QStringLiteral("prt02-omonimi"));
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
    scrivi(Fornitore::Vermot, QStringLiteral("vuoto.txt"), {QString(), QString()});
    auto *w = qobject_cast<lis09 *>(s.windows().show(QStringLiteral("lis09")));
    ASSERT_TRUE(w);
    controls::click(*w, "vmt");
    controls::clickEntry(*w, "File1", QStringLiteral("v.txt"));
    EXPECT_EQ(w->fattura().fileUscita, QStringLiteral("C:\\vermot\\fatture\\FA0000001.TXT"));
    auto *fatture = w->controls().get<ui::GridView>("flex1");
    controls::clickCell(*fatture, 1, 1);
    EXPECT_EQ(w->fattura().numero, 2);
    EXPECT_EQ(w->fattura().data, QDate(2023, 3, 16));
    EXPECT_EQ(w->fattura().fileUscita, QStringLiteral("C:\\vermot\\fatture\\FA0000002.TXT"));
    auto *nomeGenerato = w->controls().get<QLabel>("Label4");
    EXPECT_EQ(nomeGenerato->text(), w->fattura().fileUscita);
    // The header row is no invoice: a click on it keeps the one chosen.
    QHeaderView *testata = fatture->horizontalHeader();
    ASSERT_TRUE(testata->isVisible());
    QTest::mouseClick(testata->viewport(), Qt::LeftButton, {},
                      QPoint(testata->sectionViewportPosition(1) + 5, testata->height() / 2));
    EXPECT_EQ(w->fattura().numero, 2);
    EXPECT_EQ(nomeGenerato->text(), QStringLiteral("C:\\vermot\\fatture\\FA0000002.TXT"));
    // The fixed column heads its row: a click there selects the row and chooses its invoice.
    QHeaderView *righe = fatture->verticalHeader();
    ASSERT_TRUE(righe->isVisible());
    QTest::mouseClick(righe->viewport(), Qt::LeftButton, {},
                      QPoint(righe->width() / 2, righe->sectionViewportPosition(0) + 3));
    EXPECT_EQ(fatture->selectionModel()->selectedRows(), QModelIndexList{fatture->model()->index(0, 0)});
    EXPECT_EQ(w->fattura().numero, 1);
    EXPECT_EQ(nomeGenerato->text(), QStringLiteral("C:\\vermot\\fatture\\FA0000001.TXT"));
    // A file that holds no invoice leaves none chosen.
    controls::clickEntry(*w, "File1", QStringLiteral("vuoto.txt"));
    EXPECT_EQ(w->fattura().numero, 0);
    EXPECT_TRUE(nomeGenerato->text().isEmpty());
    controls::click(*w, "Command1");
    EXPECT_EQ(t.shown().last(), QStringLiteral("ATTENZIONE !!!. Selezionare il Numero Fattura Fornitore..."));
}

// A shop without its VAT number is warned before the file carries it blank.
TEST_F(FinestreTest, BackOfficeFileWarnsWhenTheShopHasNoVatNumber)
{
    Session &s = t.session();
    s.partita_iva = QString();
    salvaPartner(s, 2, {QStringLiteral("MITTENTE2000000002"), QStringLiteral("09876543210")});
    art17 *w = apriControllo(5, QStringLiteral("01032024"));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->model()->rowCount(), 1);
    t.messages().clear();
    controls::click(*w, "Command4");
    controls::click(*w, "Command15");
    ASSERT_FALSE(t.shown().isEmpty());
    EXPECT_TRUE(t.shown().first().contains(QStringLiteral("Partita IVA del negozio")))
        << t.shown().join('|').toStdString();
    EXPECT_TRUE(QFile::exists(t.local(QStringLiteral("C:\\rode\\extra\\FA0000005.TXT"))));
}

// "Genera File" with a file where its output folder should be: the clerk reads the file that was
// not written, by its local path, and the reason in Italian.
TEST_F(FinestreTest, BackOfficeFileBlockedFolderIsNamed)
{
    Session &s = t.session();
    salvaPartner(s, 2, {QStringLiteral("MITTENTE2000000002"), QStringLiteral("09876543210")});
    art17 *w = apriControllo(5, QStringLiteral("01032024"));
    ASSERT_TRUE(w);
    writeBytes(t.local(QStringLiteral("C:\\rode\\extra")), "un file, non una cartella");
    t.messages().clear();
    controls::click(*w, "Command4");
    controls::click(*w, "Command15");
    ASSERT_FALSE(t.shown().isEmpty());
    const QString file = QDir::toNativeSeparators(t.local(QStringLiteral("C:\\rode\\extra")) +
                                                  QStringLiteral("/FA0000005.TXT"));
    EXPECT_EQ(t.shown().last(),
              QStringLiteral("Il file ") + file +
                  QStringLiteral(" non è stato scritto: al posto di una cartella del percorso "
                                 "c'è un file."));
}

// "Carico" looks for the document under the user code the offers import writes; the caption shows it.
TEST_F(FinestreTest, CaricoWarnsOfADocumentAlreadyLoaded)
{
    db().insert(QStringLiteral("testaof"), {{"codutente", 1}, {"numfa", 5}, {"annofa", 2024}, {"codfor", 0}});
    art17 *w = apriControllo(5, QStringLiteral("01032024"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Controllo Articoli da Fattura Fornitore  1  2024"));
    t.messages().script(msg::Answer::Yes);
    controls::click(*w, "Command5");
    EXPECT_EQ(t.shown().last(), QStringLiteral("ATTENZIONE !!! Questo documento è già stato caricato .."));
}

// The frames drawn over the grid hide its rows; every value fits its column.
TEST_F(FinestreTest, CheckWindowFramesAndColumnsShowTheirContents)
{
    Session &s = t.session();
    for (int i = 1; i <= 30; ++i)
        db().insert(QStringLiteral("variatil"), {{"bns", i},
                                                 {"numero", 5},
                                                 {"ea1art", "8001234567890"},
                                                 {"desart", QStringLiteral("ARTICOLO %1").arg(i)},
                                                 {"quantità", 10.0},
                                                 {"colli", 10},
                                                 {"przart", 1.0},
                                                 {"przvec", 0.5},
                                                 {"perc", -100.0},
                                                 {"ivart", 22},
                                                 {"prezpub", 2.0},
                                                 {"prezoff", 0}});
    auto *w = qobject_cast<art17 *>(s.windows().show(QStringLiteral("art17")));
    ASSERT_TRUE(w);
    ui::GridView *g = w->grid();
    for (int c = 0; c < w->model()->columnCount(); ++c) {
        if (g->isColumnHidden(c))
            continue;
        const QString text = w->model()->text(0, c);
        EXPECT_GE(g->columnWidth(c), g->fontMetrics().horizontalAdvance(text) + 6)
            << w->model()->headerData(c, Qt::Horizontal).toString().toStdString() << " "
            << text.toStdString();
    }
    // Where each frame opens, the grid shows its rows; once open, the frame hides them.
    const QImage prima = w->grab().toImage();
    for (const char *frame : {"Command9", "Command4"}) {
        QTest::mouseClick(w->controls().get<QPushButton>(QLatin1String(frame)), Qt::LeftButton);
        QApplication::processEvents();
    }
    const QImage dopo = w->grab().toImage();
    grab(w, QStringLiteral("art17_riquadri"));
    for (const char *nome : {"ricalcola", "Frame2"}) {
        auto *box = w->controls().get<QGroupBox>(QLatin1String(nome));
        ASSERT_TRUE(box->isVisible()) << nome;
        // Points inside the frame, below its title, where no control of its own lies.
        int uguali = 0;
        for (int x = 8; x < box->width() - 8; x += 4) {
            const QPoint p = box->mapTo(w, QPoint(x, box->height() - 5));
            uguali += prima.pixelColor(p) == dopo.pixelColor(p) &&
                      dopo.pixelColor(p) != box->palette().color(QPalette::Window);
        }
        EXPECT_EQ(uguali, 0) << nome << ": the grid shows through";
    }

    db().insert(QStringLiteral("variazioni"), {{"codart", 1},
                                               {"desart", "NUOVO"},
                                               {"przart", 1.0},
                                               {"przvec", 0.0},
                                               {"perc", 100.0},
                                               {"ea1art", "8001234567890"}});
    auto *v = qobject_cast<art08 *>(s.windows().show(QStringLiteral("art08")));
    ASSERT_TRUE(v);
    auto *vg = v->findChild<ui::GridView *>(QStringLiteral("DBGrid1"));
    ASSERT_TRUE(vg);
    for (int c = 0; c < v->model()->columnCount(); ++c) {
        if (!vg->isColumnHidden(c)) {
            EXPECT_GE(vg->columnWidth(c), vg->fontMetrics().horizontalAdvance(v->model()->text(0, c)) + 6)
                << c;
        }
    }
}

// The check window lists from where the typed description stands, and Enter keeps those that
// contain it; the report of new prices lists from where it stands: whatever the case of its
// letters, accented or not.
TEST_F(FinestreTest, DescriptionSearchesIgnoreTheCaseOfAccentedLettersToo)
{
    Session &s = t.session();
    int bns = 0;
    for (const QString &d : ricercaitaliana::descrizioni) {
        ++bns;
        rigaControllo(bns, QStringLiteral("8001234567890"), d);
        db().insert(QStringLiteral("variazioni"),
                    {{"codart", bns}, {"desart", d}, {"przart", 1.0}, {"przvec", 0.0}, {"perc", 100.0}});
    }
    auto *w = qobject_cast<art17 *>(s.windows().show(QStringLiteral("art17")));
    ASSERT_TRUE(w);
    ricercaitaliana::cercaOgniInizio(*w, "ricw", *w->model(), 2);
    ricercaitaliana::cercaOgniCaso(*w, "ricw", *w->model(), 2, true);
    auto *v = qobject_cast<art08 *>(s.windows().show(QStringLiteral("art08")));
    ASSERT_TRUE(v);
    ricercaitaliana::cercaOgniInizio(*v, "ricw", *v->model(), 1);
}

// The search boxes start light yellow, also once the window is active and a box has the focus; the
// one clicked or changed turns yellow, the others go back to the text-box background. Painted so
// by each style of the platform.
TEST_F(FinestreTest, VariationSearchBoxTurnsYellowOnClickAndChange)
{
    Session &s = t.session();
    const QString before = QApplication::style()->name();
    const QStringList styles = QStyleFactory::keys();
    ASSERT_TRUE(styles.contains(QStringLiteral("Fusion"))) << styles.join(u' ').toStdString();
    for (const QString &style : styles) {
        SCOPED_TRACE(style.toStdString());
        QApplication::setStyle(QStyleFactory::create(style));
        auto *v = qobject_cast<art08 *>(s.windows().show(QStringLiteral("art08")));
        ASSERT_TRUE(v);
        QApplication::setActiveWindow(v);
        QApplication::processEvents();
        ASSERT_TRUE(v->isActiveWindow());
        ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget())) << "a box has the focus";
        const QColor chiaro(255, 255, 192);
        const QColor giallo(255, 255, 0);
        const QColor sfondo = v->palette().color(QPalette::Base);
        // Right of the text and the cursor, inside the frame.
        const auto colore = [](QLineEdit *box) {
            return box->grab().toImage().pixelColor(box->width() - 8, box->height() / 2);
        };
        const char *const nomi[] = {"ricw", "gruw", "forw", "codw"};
        const auto box = [v](const char *nome) { return v->controls().get<QLineEdit>(QLatin1String(nome)); };
        for (const char *nome : nomi)
            EXPECT_EQ(colore(box(nome)), chiaro) << nome;
        for (const char *nome : nomi) {
            QTest::mouseClick(box(nome), Qt::LeftButton);
            EXPECT_EQ(colore(box(nome)), giallo) << nome;
            for (const char *altro : nomi) {
                if (altro != nome) {
                    EXPECT_EQ(colore(box(altro)), sfondo) << nome << " clicked, " << altro;
                }
            }
        }
        // A change of text turns the changed box yellow, even when another has been clicked since.
        QTest::mouseClick(box("ricw"), Qt::LeftButton);
        QTest::keyClicks(box("codw"), QStringLiteral("1"));
        EXPECT_EQ(colore(box("codw")), giallo);
        // The threshold box takes the focus colour; the search boxes keep theirs.
        QTest::mouseClick(box("sogliaw"), Qt::LeftButton);
        EXPECT_EQ(colore(box("sogliaw")), giallo);
        EXPECT_EQ(colore(box("codw")), giallo);
        EXPECT_EQ(colore(box("gruw")), sfondo);
        grab(v, QStringLiteral("art08-") + style);
        s.windows().unloadAll();
        QApplication::processEvents();
    }
    QApplication::setStyle(QStyleFactory::create(before));
}

// The invoice file highlighted with the keyboard is the one read by "Elabora" and the one
// "Elimina file" names and deletes.
TEST_F(FinestreTest, TheHighlightedInvoiceFileIsTheOneActedOn)
{
    Session &s = t.session();
    for (int numero : {1, 2})
        scrivi(Fornitore::Dravonelli, QStringLiteral("%1.txt").arg(numero, 7, 10, QLatin1Char('0')),
               {drave(QStringLiteral("15032023"), QStringLiteral("8001234567890"),
                      QStringLiteral("000001200"), QStringLiteral("00000123450"), QStringLiteral("22"))});
    auto *w = qobject_cast<lis09 *>(s.windows().show(QStringLiteral("lis09")));
    ASSERT_TRUE(w);
    auto *file1 = w->controls().get<QListWidget>("File1");
    auto *numfatw = w->controls().get<QLineEdit>("numfatw");
    controls::clickEntry(*w, "File1", QStringLiteral("0000001.txt"));
    QTest::keyClick(file1, Qt::Key_Down);
    EXPECT_EQ(numfatw->text(), QStringLiteral("0000002.txt"));
    EXPECT_EQ(w->fattura().numero, 2);
    controls::click(*w, "Command1");
    auto *check = s.windows().find<art17>(QStringLiteral("art17"));
    ASSERT_TRUE(check);
    EXPECT_TRUE(
        check->controls().get<QLineEdit>("deslisw")->text().contains(QStringLiteral("Fattura Nr. 2 ")))
        << check->controls().get<QLineEdit>("deslisw")->text().toStdString();
    check->close();

    file1->setFocus();
    QTest::keyClick(file1, Qt::Key_Up);
    EXPECT_EQ(numfatw->text(), QStringLiteral("0000001.txt"));
    t.messages().clear();
    t.messages().script(msg::Answer::Yes);
    controls::click(*w, "Command3");
    ASSERT_FALSE(t.shown().isEmpty());
    EXPECT_TRUE(t.shown().first().endsWith(QStringLiteral("0000001.txt"))) << t.shown().first().toStdString();
    EXPECT_EQ(w->files(), QStringList({"0000002.txt"}));
}
