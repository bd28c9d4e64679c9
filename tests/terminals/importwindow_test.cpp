#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/print/recordingprinter.h"
#include "platform/workbook/workbook.h"
#include "support/controls.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "support/testpaths.h"
#include "terminals/engine/catalog.h"
#include "terminals/engine/converterwindow.h"
#include "terminals/engine/importwindow.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <set>

using namespace terminals;
using namespace terminalstest;

namespace {

const QString pdtFile = QStringLiteral("C:\\PDT3100\\dati.txt");

class ImportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(preparaNegozio(t));
        Session &s = t.session();
        testdata::ean(s.dati, QStringLiteral("4006381333931"), 777);
        auto factory = std::make_unique<RecordingPrinterFactory>();
        printers = factory.get();
        s.setPrinterFactory(std::move(factory));
        registerWindows(s.windows(), s);
        // The order editor stands in as a plain window.
        s.windows().registerFactory(QStringLiteral("ord02"), [this] {
            editorOrder = t.session().numero_ordine;
            return new QWidget;
        });
    }

    TerminalImportWindow *open(const QString &codeName)
    {
        auto *w = t.session().windows().find<TerminalImportWindow>(codeName);
        if (!w)
            w = qobject_cast<TerminalImportWindow *>(t.session().windows().show(codeName));
        return w;
    }

    template <class W> W *child(QWidget *w, const char *name)
    {
        return w->findChild<W *>(QString::fromLatin1(name));
    }

    // A run stopped with the older file aside, and a newer one written under its name meanwhile.
    void leaveAside(const QByteArray &older, const QByteArray &newer)
    {
        t.scriviFile(pdtFile, older);
        TakenInput in = TakenInput::take(t.session().dati, t.local(pdtFile), TakenInput::Kind::Adds);
        ASSERT_TRUE(in.taken());
        t.scriviFile(pdtFile, newer);
        in.giveBack(); // the name is taken: the older file waits aside
    }

    // "Crea nuovo Ordine" pressed in a window just opened, the first question answered "No".
    void importAnsweringNo()
    {
        t.messages().clear();
        TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
        ASSERT_NE(w, nullptr);
        t.messages().script(msg::Answer::No);
        child<QPushButton>(w, "Command1")->click();
        w->close();
    }

    CoreTestSession t;
    RecordingPrinterFactory *printers = nullptr;
    qint32 editorOrder = -1;
};

} // namespace

TEST_F(ImportWindowTest, LoadProposesDateAndFirstFreeNumber)
{
    t.session().dati.exec(QStringLiteral("INSERT INTO testa (anno, numero, fl3ts) VALUES (2024, 57, 'I')"));
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000001"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Trasferimento Dati da PDT3100"));
    EXPECT_EQ(child<QLineEdit>(w, "datorw")->text(), QStringLiteral("20/03/2024"));
    EXPECT_EQ(child<QLineEdit>(w, "numerow")->text(), QStringLiteral("58"));
    EXPECT_EQ(child<QLineEdit>(w, "numulw")->text(), QStringLiteral("57"));
    EXPECT_EQ(child<QLineEdit>(w, "annow")->text(), QStringLiteral("2024"));
    EXPECT_TRUE(child<QCheckBox>(w, "Check2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, "Check1")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(w, "zado")->isChecked());
    EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar1")->isVisible());
    EXPECT_TRUE(child<QPushButton>(w, "Command1")->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "Command2")->isVisible());
    EXPECT_EQ(t.session().nome_cliente.text(), QStringLiteral("ALIMENTARI ROSSI").leftJustified(35));
    // The proposal is the window's own: the current order moves only when an order is written.
    EXPECT_EQ(t.session().numero_ordine, 0);
}

TEST_F(ImportWindowTest, CaptionsOfTheProfiles)
{
    t.scriviFile(pdtFile);
    t.scriviFile(QStringLiteral("C:\\opennet\\inputordini\\ordini.txt"));
    t.scriviFile(QStringLiteral("C:\\tarvek\\dati2024b.txt"));
    const struct
    {
        const char *codeName, *caption, *title, *rode;
        bool rodeVisible, coopVisible, creoFile;
    } cases[] = {
        {"trxpdt3100", "Trasferimento Dati da PDT3100",
         "Programma di acquisizione Dati da terminalino SYMBOL  PDT3100", "Tipo Rode", true, true, true},
        {"trxmotoc", "Trasferimento Dati da Motorola Zado",
         "Programma di acquisizione Dati da terminalino MOTOROLA ZADO", "Tipo..", true, true, false},
        {"topsistemi", "Trasferimento Dati ", "Programma di acquisizione Dati Top  Sistemi", "Tipo Rode",
         false, false, false},
    };
    for (const auto &c : cases) {
        TerminalImportWindow *w = open(QString::fromLatin1(c.codeName));
        ASSERT_NE(w, nullptr) << c.codeName;
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(child<QLabel>(w, "Label3")->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(child<QRadioButton>(w, "rode")->text(), QString::fromLatin1(c.rode));
        EXPECT_EQ(child<QRadioButton>(w, "rode")->isVisible(), c.rodeVisible) << c.codeName;
        EXPECT_EQ(child<QRadioButton>(w, "coopf")->isVisible(), c.coopVisible) << c.codeName;
        EXPECT_EQ(child<QPushButton>(w, "Command3")->isVisible(), c.creoFile) << c.codeName;
    }
    EXPECT_EQ(open(QStringLiteral("trxmotoc"))->readingFile(), QStringLiteral("C:\\tarvek\\dati2024b.txt"));
}

TEST_F(ImportWindowTest, MissingReadingFileClosesTheWindow)
{
    t.scriviFile(QStringLiteral("C:\\tarvek\\dati2023.txt")); // another year's file
    EXPECT_EQ(open(QStringLiteral("trxmotoc")), nullptr);
    EXPECT_EQ(open(QStringLiteral("trxpdt3100")), nullptr);
    EXPECT_EQ(t.shown(), (QStringList{QStringLiteral("File non presente nella cartella tarvek"),
                                      QStringLiteral("File Dati Terminalino non esiste ...")}));
}

TEST_F(ImportWindowTest, ListingNamesThatReadAsPathsAreNoReadingFiles)
{
    // A name holding "\\" and "..": mapped again as a program path it is the main database.
    const QString dati = t.datiPath();
    QFile trap(t.local(QStringLiteral("C:\\tarvek")) + QStringLiteral("/dati2024\\..\\dati.db"));
    ASSERT_TRUE(trap.open(QIODevice::WriteOnly));
    trap.write("x");
    trap.close();
    EXPECT_EQ(open(QStringLiteral("trxmotoc")), nullptr);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File non presente nella cartella tarvek")});
    EXPECT_TRUE(QFile::exists(dati));

    // A plain name beside it is the one read, from the path the listing gave.
    t.scriviFile(QStringLiteral("C:\\tarvek\\dati2024b.txt"));
    TerminalImportWindow *w = open(QStringLiteral("trxmotoc"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->readingLocal(), t.local(QStringLiteral("C:\\tarvek\\dati2024b.txt")));
    EXPECT_EQ(w->readingFile(), QStringLiteral("C:\\tarvek\\dati2024b.txt"));
}

TEST_F(ImportWindowTest, ImportOpensTheEditorOnTheNewOrderAndPrintsTheReport)
{
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000012")),
                                zadoRecord(QStringLiteral("9999999999999"), QStringLiteral("000003"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    // Unticked "Primo Libero" still writes the header.
    child<QCheckBox>(w, "Check2")->click();
    ASSERT_FALSE(child<QCheckBox>(w, "Check2")->isChecked());
    t.messages().script(msg::Answer::Yes);
    child<QPushButton>(w, "Command1")->click();

    // Without a system printer the report is a PDF of its own in the data folder, named in a message.
    ASSERT_EQ(t.messages().shown().size(), 2u);
    ASSERT_EQ(printers->documents().size(), 1);
    const QString pdf = printers->documents().first().pdfFile;
    EXPECT_EQ(QFileInfo(pdf).absolutePath(),
              QDir(t.session().local(t.session().unita_disco + t.session().cartella_dati)).absolutePath());
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(QStringLiteral("NonTrovati_2024_1_")))
        << pdf.toStdString();
    EXPECT_EQ(t.messages().shown()[1].text,
              QStringLiteral("Documento salvato in ") + QDir::toNativeSeparators(pdf));
    const Message &question = t.messages().shown().front();
    EXPECT_EQ(question.text, QStringLiteral(" Vuoi Stampare gli articoli non trovati ?"));
    EXPECT_EQ(question.title, QStringLiteral("Stampa articoli non trovati"));
    EXPECT_EQ(question.defaultButton, msg::Answer::No);
    EXPECT_EQ(question.icon, msg::Icon::Critical);

    Session &s = t.session();
    EXPECT_EQ(count(s.dati, QStringLiteral("testa")), 1);
    EXPECT_EQ(count(s.dati, QStringLiteral("movimenti")), 1);
    EXPECT_EQ(editorOrder, 1);
    EXPECT_EQ(s.numero_riga, 1);
    EXPECT_EQ(s.data_ordine, QStringLiteral("20/03/2024"));
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("ord02")));
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("trxpdt3100")));
    EXPECT_FALSE(t.esiste(pdtFile));
    ASSERT_EQ(printers->documents().size(), 1);
    EXPECT_EQ(printers->documents().first().deviceName, QStringLiteral("PDFCreator"));
    EXPECT_EQ(printers->documents().first().texts(),
              QStringList{QStringLiteral("Articolo non Trovato !!!!!!!  ->>  000003 9999999999999")});
}

// The order an import writes carries its lines' totals from its own transaction: the order list,
// a box of the import or a stop before the editor opens never shows it at 0,00.
TEST_F(ImportWindowTest, TheImportedOrderCarriesItsTotalsBeforeTheEditorOpens)
{
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000012")),
                                zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000003"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    child<QPushButton>(w, "Command1")->click();
    ASSERT_EQ(editorOrder, 1);
    Database &db = t.session().dati;
    const auto righe =
        db.first(QStringLiteral("SELECT total(totrig), total(totrig * iva) / 100 FROM movimenti"));
    const auto testa = db.first(QStringLiteral("SELECT impon, iva, totale FROM testa"));
    ASSERT_TRUE(righe && testa);
    EXPECT_GT(righe->value(0).toDouble(), 0);
    EXPECT_NEAR(testa->value(0).toDouble(), std::round(righe->value(0).toDouble() * 100) / 100, 1e-9);
    EXPECT_NEAR(testa->value(1).toDouble(), std::round(righe->value(1).toDouble() * 100) / 100, 1e-9);
    EXPECT_NEAR(testa->value(2).toDouble(),
                std::round((righe->value(0).toDouble() + righe->value(1).toDouble()) * 100) / 100, 1e-9);
}

// A window opened on New Year's Eve and run after midnight: the order is the new year's first,
// not the number the window proposed for the year gone.
TEST_F(ImportWindowTest, AnImportAfterMidnightWritesTheNewYearsFirstOrder)
{
    Session &s = t.session();
    s.dati.exec(QStringLiteral("INSERT INTO testa (anno, numero, fl3ts) VALUES (2024, 57, 'I')"));
    s.setClock([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59)); });
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000002"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QLineEdit>(w, "numerow")->text(), QStringLiteral("58"));
    s.setClock([] { return QDateTime(QDate(2025, 1, 1), QTime(0, 1)); });
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT anno || '/' || numero FROM testa WHERE numero <> 57"))
                  .toString(),
              QStringLiteral("2025/1"));
    EXPECT_EQ(s.anno_ordine, 2025);
    EXPECT_EQ(editorOrder, 1);
}

// A reading whose barcode leads to an article the catalogue lacks is printed with its code, so
// that it can be found again, in both record types.
TEST_F(ImportWindowTest, AReadingWhoseArticleIsMissingIsPrintedWithItsCode)
{
    testdata::ean(t.session().dati, QStringLiteral("8005555555551"), 5555);
    for (const char *option : {"zado", "rode"}) {
        SCOPED_TRACE(option);
        const bool rode = QLatin1String(option) == QLatin1String("rode");
        const auto record = [rode](const char *code, const char *quantity) {
            const QString zado = zadoRecord(QString::fromLatin1(code), QString::fromLatin1(quantity));
            return rode ? QStringLiteral("  ") + zado : zado;
        };
        t.scriviFile(pdtFile, crlf({record("8001234567897", "000012"), record("8005555555551", "000004")}));
        printers->log()->documents.clear();
        TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(child<QRadioButton>(w, option), Qt::LeftButton);
        // The second layout reads the same readings: the clerk takes them again, then prints.
        if (rode)
            t.messages().script(msg::Answer::Yes);
        t.messages().script(msg::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        ASSERT_EQ(printers->documents().size(), 1);
        EXPECT_EQ(printers->documents().first().texts(),
                  QStringList{QStringLiteral("Articolo non Trovato !!!!!!!  ->>  000004 8005555555551")});
        t.session().windows().unloadAll();
    }
}

// A file of codes all unknown writes no order: its report names none, neither the order the window
// proposed (the next import writes it) nor the order another window has current.
TEST_F(ImportWindowTest, TheReportOfAFileThatWritesNoOrderNamesNoOrder)
{
    Session &s = t.session();
    testdata::testa(s.dati, 2023, 7);
    s.orderHandOver().makeCurrent(2023, 7, QStringLiteral("01/12/2023"));
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("9999999999999"), QStringLiteral("000003"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    t.messages().script(msg::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);

    EXPECT_EQ(count(s.dati, QStringLiteral("movimenti")), 0);
    ASSERT_EQ(printers->documents().size(), 1);
    const QString pdf = QFileInfo(printers->documents().first().pdfFile).fileName();
    EXPECT_TRUE(pdf.startsWith(QStringLiteral("NonTrovati_senza_ordine_"))) << pdf.toStdString();
    EXPECT_EQ(s.numero_ordine, 7);
}

// A click the user makes on another window while the import runs is not carried out when the
// import ends: the window system delivers it during the import, as a timer does here.
TEST_F(ImportWindowTest, ClicksDuringTheImportAreNotRunAfterwards)
{
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000002"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    QPushButton listino(QStringLiteral("Listino"));
    listino.show();
    int runs = 0;
    QObject::connect(&listino, &QPushButton::clicked, [&] { ++runs; });
    QTimer::singleShot(0, &listino, [&] { QTest::mouseClick(&listino, Qt::LeftButton); });
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    EXPECT_EQ(count(t.session().dati, QStringLiteral("movimenti")), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    // Afterwards the windows take clicks again.
    QTest::mouseClick(&listino, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

TEST_F(ImportWindowTest, DoriRovuReportDrawsBarcodes)
{
    t.session().stampa_non_trovati = 0;
    t.scriviFile(pdtFile, QByteArray("+X4006381333931000002+X1234567890128000001+X8001234567897000001\r\n"));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    controls::click(*w, "coopf");
    t.messages().script(msg::Answer::Yes);
    child<QPushButton>(w, "Command1")->click();
    ASSERT_EQ(printers->documents().size(), 1);
    const auto &ops = printers->documents().first().pages.first().ops;
    ASSERT_EQ(ops.size(), 4);
    EXPECT_EQ(ops[1].kind, PrintOp::Kind::Barcode); // in codean, no article: always bars
    EXPECT_EQ(ops[1].text, QStringLiteral("4006381333931"));
    EXPECT_EQ(ops[3].kind, PrintOp::Kind::Text); // not in codean, stampa_non_trovati 0
    EXPECT_EQ(ops[3].text, QStringLiteral("  1234567890128"));
}

TEST_F(ImportWindowTest, FailureKeepsTheWindowAndTheFileAndNamesTheLine)
{
    t.session().dati.exec(
        QStringLiteral("INSERT INTO articolo (codart, desart, umart, imbart, przart, ivart) "
                       "VALUES (555, 'X', 'PZ', 1, NULL, 22)"));
    testdata::ean(t.session().dati, QStringLiteral("0000000000555"), 555);
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000001")),
                                zadoRecord(QStringLiteral("0000000000555"), QStringLiteral("000001"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    t.messages().script(msg::Answer::No);
    child<QPushButton>(w, "Command1")->click();
    ASSERT_EQ(t.shown().size(), 2);
    EXPECT_TRUE(t.shown().at(1).contains(t.local(pdtFile)));
    EXPECT_TRUE(t.shown().at(1).contains(QStringLiteral("Riga: 2")));
    EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 0);
    EXPECT_TRUE(t.esiste(pdtFile));
    EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("trxpdt3100")));
    EXPECT_TRUE(child<QPushButton>(w, "Command1")->isVisible());
    EXPECT_FALSE(t.session().windows().isOpen(QStringLiteral("ord02")));
}

// A file a stopped run left aside is read before the newer one of its name, and the clerk is told
// which file was read, on a failure as on a success; the newer one is read by the next run.
TEST_F(ImportWindowTest, AFileLeftAsideByAStoppedRunIsReadFirstAndNamed)
{
    Session &s = t.session();
    const QString earlier = QStringLiteral("Letto prima il file ") + t.local(pdtFile) +
                            QStringLiteral(" lasciato da un'acquisizione interrotta");
    const QByteArray newer = crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000005"))});
    const auto import = [&] { importAnsweringNo(); };

    // Older and whole: its reading goes into the order, the newer file waits under its name.
    leaveAside(crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000002"))}), newer);
    import();
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT GROUP_CONCAT(quantita, ' ') FROM movimenti")).toString(),
              QStringLiteral("2.0"));
    EXPECT_TRUE(t.shown().join(u'|').contains(earlier)) << t.shown().join(u'|').toStdString();
    EXPECT_EQ(readBytes(t.local(pdtFile)), newer);
    // The next run reads the newer one, no word of an earlier file.
    import();
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT GROUP_CONCAT(quantita, ' ') FROM movimenti")).toString(),
              QStringLiteral("2.0 5.0"));
    EXPECT_FALSE(t.shown().join(u'|').contains(earlier)) << t.shown().join(u'|').toStdString();
    EXPECT_FALSE(t.esiste(pdtFile));

    // Stopped by the window's own check (a date that is none), the older file was not declined: the
    // next press, the date mended, reads it before the newer one.
    leaveAside(crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000003"))}), newer);
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    for (const char *date : {"31/02/2024", "21/03/2024"}) {
        t.messages().script(msg::Answer::No);
        controls::type(*w, "datorw", QString::fromLatin1(date));
        controls::click(*w, "Command1");
    }
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT GROUP_CONCAT(quantita, ' ') FROM movimenti")).toString(),
              QStringLiteral("2.0 5.0 3.0"))
        << t.shown().join(u'|').toStdString();
    EXPECT_EQ(readBytes(t.local(pdtFile)), newer);
    QFile::remove(t.local(pdtFile));

    // Older and of no reading: the failure names it too, nothing written.
    leaveAside(crlf({zadoRecord(QStringLiteral("9999999999999"), QStringLiteral("000002"))}), newer);
    import();
    EXPECT_EQ(count(s.dati, QStringLiteral("movimenti")), 3);
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("Importazione annullata")))
        << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(t.shown().join(u'|').contains(earlier)) << t.shown().join(u'|').toStdString();
    EXPECT_EQ(readBytes(t.local(pdtFile)), newer);
}

// A file the run leaves to the clerk (declined at the question whether to take it again, or kept
// for lines he must type again) is told where it stands by the name the system shows: under its own
// name, or, when a newer file holds that name, set apart under a name of its own, never hidden and
// never over the newer one, which the next run reads.
TEST_F(ImportWindowTest, AFileLeftToTheClerkIsToldWhereItStands)
{
    Session &s = t.session();
    const QByteArray whole = crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000002"))});
    // A line of the code page and UTF-8 at once: listed for the clerk to type again.
    const QByteArray toRetype = whole + "CAFF\xC3\xA8 CAFF\xE8\r\n";
    const QByteArray newer = crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000005"))});
    const QString shown = QDir::toNativeSeparators(t.local(pdtFile));
    const QString folder = QFileInfo(t.local(pdtFile)).absolutePath();
    const struct
    {
        const char *name;
        bool kept; // false: declined at the question
        bool newerFile;
        const char *told; // %1 the file's name, %2 where it stands, %3 the order
    } cases[] = {
        {"declined", false, false, "Il file %1 non è stato acquisito e resta al suo posto."},
        {"declined, a newer file", false, true,
         "Il file %1 non è stato acquisito ed è stato messo da parte come %2: il file nuovo con lo stesso "
         "nome resta per la prossima acquisizione."},
        {"kept", true, false,
         "Il file %2 resta al suo posto: la sua lettura acquisita è già nell'ordine %3, va tolto prima "
         "della prossima acquisizione."},
        {"kept, a newer file", true, true,
         "Il file letto è stato messo da parte come %2, perché il file nuovo con lo stesso nome è al suo "
         "posto: la sua lettura acquisita è già nell'ordine %3."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(folder).filePath(entry));
        const QByteArray older = c.kept ? toRetype : whole;
        if (!c.kept) {
            // Its readings went into an order: the clerk is asked whether to take it again.
            t.scriviFile(pdtFile, older);
            importAnsweringNo();
            ASSERT_EQ(count(s.dati, QStringLiteral("testa")), 1) << t.shown().join(u'|').toStdString();
        }
        if (c.newerFile)
            leaveAside(older, newer);
        else
            t.scriviFile(pdtFile, older);

        importAnsweringNo();
        const QString told = t.shown().join(u'|');
        // Where it stands: the one file of the folder besides the newer one, never a hidden one.
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        ASSERT_EQ(entries.size(), c.newerFile ? 2 : 1) << entries.join(u' ').toStdString();
        const QString stands = c.newerFile ? QDir(folder).filePath(entries.at(1)) : t.local(pdtFile);
        if (c.newerFile) {
            EXPECT_TRUE(entries.at(1).startsWith(QStringLiteral("dati.txt.vecchio-")));
            EXPECT_EQ(readBytes(t.local(pdtFile)), newer);
        }
        EXPECT_EQ(readBytes(stands), older);
        const qint32 order = s.dati.scalar(QStringLiteral("SELECT MAX(numero) FROM testa")).toInt();
        const QString expected = QString::fromUtf8(c.told)
                                     .replace(QStringLiteral("%1"), shown)
                                     .replace(QStringLiteral("%2"), QDir::toNativeSeparators(stands))
                                     .replace(QStringLiteral("%3"), QString::number(order));
        EXPECT_TRUE(told.contains(expected)) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral(".taken"))) << told.toStdString();
        EXPECT_EQ(count(s.dati, QStringLiteral("testa")), 1);

        // The next run reads the newer file, the one set apart still there; or, under its own name,
        // the file is the one that run finds, and the clerk is asked again.
        importAnsweringNo();
        if (c.newerFile) {
            EXPECT_EQ(count(s.dati, QStringLiteral("testa")), 2) << t.shown().join(u'|').toStdString();
            EXPECT_EQ(s.dati
                          .scalar(QStringLiteral("SELECT quantita FROM movimenti WHERE bnumer = ?"),
                                  {s.numero_ordine})
                          .toDouble(),
                      5.0);
            EXPECT_FALSE(t.esiste(pdtFile));
        } else {
            EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("è già stato acquisito")))
                << t.shown().join(u'|').toStdString();
        }
        EXPECT_EQ(readBytes(stands), older);
    }
}

// A file whose only reading, of a barcode the catalogue holds, is refused for its quantity is
// refused for that reason, not as a code not found.
TEST_F(ImportWindowTest, AFileOfOneRefusedQuantityNamesTheQuantity)
{
    const struct
    {
        const char *quantity;
        const char *reason;
    } cases[] = {
        {"0001.5", "quantità non intera"},
        {"0002,5", "quantità non intera"},
        // A zero-filled quantity with a letter in its last place: a byte replaced in transfer.
        {"00000X", "la quantità, scritta con gli zeri davanti, non ha una cifra in ogni posto del suo campo"},
        {"      ", "quantità mancante o non valida"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quantity);
        t.messages().clear();
        const QString record = zadoRecord(QStringLiteral("8001234567897"), QString::fromLatin1(c.quantity));
        t.scriviFile(pdtFile, crlf({record}));
        TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
        ASSERT_NE(w, nullptr);
        t.messages().script(msg::Answer::No);
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        const QString told = t.shown().join(u'|');
        EXPECT_TRUE(told.contains(QStringLiteral("la prima riga rifiutata (%1) è:\n%2")
                                      .arg(QString::fromUtf8(c.reason), record.trimmed())))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("codice non trovato"))) << told.toStdString();
        EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 0);
        EXPECT_TRUE(t.esiste(pdtFile));
        w->close();
    }
}

TEST_F(ImportWindowTest, DateAndNumberChecks)
{
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000001"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    controls::type(*w, "datorw", QStringLiteral("31/02/2024"));
    controls::click(*w, "Command1");
    EXPECT_EQ(t.shown(),
              (QStringList{QStringLiteral(" Vuoi Stampare gli articoli non trovati ?"),
                           QStringLiteral(" Attenzione !!     Devi Inserire la data dell' Ordine ")}));
    EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 0);
    EXPECT_TRUE(t.esiste(pdtFile));
    // The number is the window's own: its box takes no typing, the order gets the number shown.
    controls::type(*w, "numerow", QStringLiteral("0"));
    EXPECT_EQ(child<QLineEdit>(w, "numerow")->text(), QStringLiteral("1"));
    controls::type(*w, "datorw", QStringLiteral("21/03/2024"));
    controls::click(*w, "Command1");
    EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT numero FROM testa")).toInt(), 1);
    EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 1);
}

TEST_F(ImportWindowTest, CreoFileWritesTheExportUnderTheRoot)
{
    t.scriviFile(pdtFile, crlf({zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000012"))}));
    TerminalImportWindow *w = open(QStringLiteral("trxpdt3100"));
    ASSERT_NE(w, nullptr);
    child<QPushButton>(w, "Command3")->click();
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File creato")});
    QFile out(t.local(QStringLiteral("c:\\vovu2001\\pdt3100\\output1.dat")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("80012345678900012\r\n"));
    EXPECT_TRUE(t.esiste(pdtFile));
    EXPECT_FALSE(t.session().windows().isOpen(QStringLiteral("trxpdt3100")));
}

TEST_F(ImportWindowTest, ConverterWritesThePdt3100FileUnderTheRoot)
{
    t.session().unita_disco = QStringLiteral("D:");
    t.scriviFile(QStringLiteral("D:\\prova\\letture.csv"), "EAN;QTA\r\n8001234567890;12\r\n");
    auto *w = qobject_cast<ConverterWindow *>(t.session().windows().show(QStringLiteral("crtpdt3100")));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar1")->isVisible());
    controls::type(*w, "datorw", QStringLiteral("01/01/2000")); // not read
    child<QPushButton>(w, "Command3")->click();
    ASSERT_EQ(t.shown().size(), 2);
    EXPECT_TRUE(t.shown().at(0).contains(QStringLiteral("riga 1: EAN;QTA")));
    // The message names the file where it lies on this machine.
    EXPECT_EQ(t.shown().at(1),
              QStringLiteral("File creato ") + t.local(QStringLiteral("c:\\pdt3100\\dati.txt")));
    QFile out(t.local(QStringLiteral("c:\\pdt3100\\dati.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("0001001240320   08001234567890000012000\r\n"));
    EXPECT_FALSE(t.session().windows().isOpen(QStringLiteral("crtpdt3100")));
}

// A quantity that the record would carry cut ("2,5" as 2), and a line that holds both encodings,
// are listed with their reason; the other lines are converted.
TEST_F(ImportWindowTest, ConverterListsACutQuantityAndALineOfBothEncodings)
{
    t.session().unita_disco = QStringLiteral("C:");
    t.scriviFile(QStringLiteral("C:\\prova\\letture.csv"), "8001234567890;2,5\r\n"
                                                           "8001234567890;2.5;CAFF\xC8 CAFF\xC3\x88\r\n"
                                                           "8001234567890;3;CAFF\xC3\x88\r\n");
    auto *w = t.session().windows().show(QStringLiteral("crtpdt3100"));
    ASSERT_NE(w, nullptr);
    child<QPushButton>(w, "Command3")->click();
    ASSERT_EQ(t.shown().size(), 2);
    EXPECT_TRUE(t.shown().at(0).contains(QStringLiteral("riga 1: 8001234567890;2,5 (quantità non intera)")))
        << t.shown().at(0).toStdString();
    EXPECT_TRUE(t.shown().at(0).contains(QStringLiteral("riga 2: ")) &&
                t.shown().at(0).contains(
                    QStringLiteral("(testo in due codifiche, UTF-8 e Windows-1252, nella stessa riga)")))
        << t.shown().at(0).toStdString();
    QFile out(t.local(QStringLiteral("c:\\pdt3100\\dati.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("0001001240320   08001234567890000003000\r\n"));
}

// A reading of the code page whose only accent is a capital before a sign ("CAFFÈ€", two bytes
// that UTF-8 would read as one letter no shop writes) is read and shown in the code page, as the
// same line beside others of the code page is.
TEST_F(ImportWindowTest, ConverterShowsACodePageCapitalBeforeASignAsTyped)
{
    t.session().unita_disco = QStringLiteral("C:");
    for (const QByteArray &prima : {QByteArray(), QByteArray("8001234567890;1;P\xC8SCA\r\n")}) {
        SCOPED_TRACE(prima.isEmpty() ? "alone" : "after another line");
        t.messages().clear();
        t.scriviFile(QStringLiteral("C:\\prova\\letture.csv"), prima + "8001234567890;2,5;CAFF\xC8\x80\r\n");
        auto *w = t.session().windows().show(QStringLiteral("crtpdt3100"));
        ASSERT_NE(w, nullptr);
        child<QPushButton>(w, "Command3")->click();
        ASSERT_FALSE(t.shown().isEmpty());
        EXPECT_TRUE(
            t.shown().at(0).contains(QStringLiteral("8001234567890;2,5;CAFF\u00C8\u20AC (quantità non "
                                                    "intera)")))
            << t.shown().at(0).toStdString();
        t.session().windows().unloadAll();
    }
}

TEST_F(ImportWindowTest, ConverterWithoutReadingsSaysSoAndWritesNothing)
{
    t.session().unita_disco = QStringLiteral("C:");
    auto *w = t.session().windows().show(QStringLiteral("crtpdt3100"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(child<QProgressBar>(w, "ProgressBar1")->isVisible());
    child<QPushButton>(w, "Command3")->click();
    EXPECT_EQ(t.shown(), (QStringList{QStringLiteral("File Dati Terminalino non esiste ..."),
                                      QStringLiteral("File Dati Terminalino non esiste ...")}));
    EXPECT_FALSE(t.esiste(QStringLiteral("c:\\pdt3100\\dati.txt")));
}

TEST_F(ImportWindowTest, OptionsChooseTheLayoutOfTheProfile)
{
    // The MOTOC window's third option reads its own file in the Dori Rovu layout.
    const QString motocFile = QStringLiteral("C:\\tarvek\\dati2024.txt");
    t.scriviFile(motocFile, QByteArray("+X8001234567897000002+X4006381333931000001\r\n"));
    TerminalImportWindow *w = open(QStringLiteral("trxmotoc"));
    ASSERT_NE(w, nullptr);
    controls::click(*w, "coopf");
    t.messages().script(msg::Answer::No);
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(count(t.session().dati, QStringLiteral("movimenti")), 1);
    EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 2);
    EXPECT_FALSE(t.esiste(motocFile));
    EXPECT_TRUE(printers->documents().isEmpty()); // the answer No prints nothing

    // The same record read by "Tipo.." takes the MOTOC positions: barcode at 18-30, quantity at 31-36.
    t.scriviFile(motocFile, crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000005"))}));
    w = open(QStringLiteral("trxmotoc"));
    ASSERT_NE(w, nullptr);
    controls::click(*w, "rode");
    t.messages().script(msg::Answer::No);
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(
        t.session().dati.scalar(QStringLiteral("SELECT quantita FROM movimenti WHERE bnumer = 2")).toDouble(),
        5);
}

namespace {

// What a window showed while an import ran: the bar's values and the paints served at the steps
// of its bar, and whether a click on another window was made meanwhile.
struct WhileImporting
{
    std::set<int> values;
    int paints = 0;
    bool clicked = false;
};

// Clicks the import's button; meanwhile, at each chance the run gives the window thread (here a
// timer, as the window system's exposures would be), notes the bar, asks the window to paint and
// clicks elsewhere once.
WhileImporting clickWatching(QWidget *w, QPushButton *button, QProgressBar *bar, QPushButton *elsewhere)
{
    WhileImporting seen;
    QTimer meanwhile;
    meanwhile.setInterval(0);
    QObject::connect(&meanwhile, &QTimer::timeout, w, [&] {
        if (button->isVisible())
            return; // not yet, or no more, importing
        seen.values.insert(bar->value());
        w->update();
        if (!seen.clicked) {
            seen.clicked = true;
            QTest::mouseClick(elsewhere, Qt::LeftButton);
        }
    });
    struct PaintCount : QObject
    {
        int *paints = nullptr;
        QPushButton *button = nullptr;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && !button->isVisible())
                ++*paints;
            return false;
        }
    } counter;
    counter.paints = &seen.paints;
    counter.button = button;
    w->installEventFilter(&counter);
    meanwhile.start();
    QTest::mouseClick(button, Qt::LeftButton);
    meanwhile.stop();
    w->removeEventFilter(&counter);
    QCoreApplication::processEvents();
    return seen;
}

} // namespace

// A long import keeps its window alive: at each step of its bar the window thread serves what
// waits, the window paints, the bar moves through the look-ups, the write and the merge, and a
// click made meanwhile goes nowhere.
TEST_F(ImportWindowTest, ALongImportPaintsAndMovesItsBarAndDropsClicks)
{
    const QString c8000 = QStringLiteral("C:\\cipherlab\\dati.txt");
    QStringList readings;
    for (int i = 0; i < 30000; ++i)
        readings << (i % 2 ? QStringLiteral("8001234567897,1") : QStringLiteral("8001234567897,2"));
    const struct
    {
        bool append;
    } runs[] = {{false}, {true}};
    QPushButton listino(QStringLiteral("Listino"));
    listino.show();
    int listinoRuns = 0;
    QObject::connect(&listino, &QPushButton::clicked, [&] { ++listinoRuns; });
    for (const auto &run : runs) {
        SCOPED_TRACE(run.append);
        t.scriviFile(c8000, crlf(readings));
        TerminalImportWindow *w = open(QStringLiteral("trxc8000"));
        ASSERT_NE(w, nullptr);
        if (run.append) {
            QTest::mouseClick(child<QCheckBox>(w, "Check1"), Qt::LeftButton);
            t.messages().script(msg::Answer::Yes); // the same content again
        }
        const WhileImporting seen =
            clickWatching(w, child<QPushButton>(w, run.append ? "Command2" : "Command1"),
                          child<QProgressBar>(w, "ProgressBar1"), &listino);
        EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT TOTAL(quantita) FROM movimenti")).toDouble(),
                  run.append ? 90000 : 45000)
            << t.shown().join(u'|').toStdString();
        EXPECT_GE(seen.values.size(), 10u);
        EXPECT_GE(seen.paints, 5); // the window painted through the run, not only at its end
        EXPECT_TRUE(seen.clicked);
        EXPECT_EQ(listinoRuns, 0);
    }
    QTest::mouseClick(&listino, Qt::LeftButton);
    EXPECT_EQ(listinoRuns, 1);
}

// The read of a large workbook keeps the window alive too: a sheet of 60,000 rows that holds three
// readings (the other rows only notes in column B) leaves the look-ups and the write almost nothing
// to do, so what the window shows during the run it shows while the sheet is read.
TEST_F(ImportWindowTest, ALargeSheetIsReadPaintingAndMovingTheBar)
{
    const QString file = QStringLiteral("C:\\tarvek\\ordine_del1.xlsx");
    QDir().mkpath(QFileInfo(t.local(file)).path());
    QString error;
    auto book = workbook::Workbook::createFromTemplate(
        testpaths::fixture(QStringLiteral("workbook/vuoto.xlsx")), t.local(file), &error);
    ASSERT_TRUE(book) << error.toStdString();
    workbook::Sheet *sheet = book->sheet(0);
    for (int row = 1; row <= 3; ++row) {
        sheet->setNumber(row, 1, row);
        sheet->setText(row, 3, QStringLiteral("8001234567897"));
    }
    for (int row = 4; row <= 60000; ++row)
        sheet->setText(row, 2, QStringLiteral("nota à €"));
    ASSERT_TRUE(book->save(&error)) << error.toStdString();
    book.reset();
    QPushButton listino(QStringLiteral("Listino"));
    listino.show();
    int listinoRuns = 0;
    QObject::connect(&listino, &QPushButton::clicked, [&] { ++listinoRuns; });
    TerminalImportWindow *w = open(QStringLiteral("trxexcel2"));
    ASSERT_NE(w, nullptr);
    auto *bar = child<QProgressBar>(w, "ProgressBar1");
    // The run closes the window, and its bar with it.
    const int top = bar->maximum();
    const WhileImporting seen = clickWatching(w, child<QPushButton>(w, "Command1"), bar, &listino);
    EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT TOTAL(quantita) FROM movimenti")).toDouble(), 6)
        << t.shown().join(u'|').toStdString();
    EXPECT_FALSE(t.esiste(file));
    // Three readings give the look-ups and the write a handful of steps at most: the rest are
    // the read's, across the bar.
    EXPECT_GE(seen.values.size(), 30u);
    EXPECT_GE(*seen.values.rbegin(), top / 2);
    EXPECT_GE(seen.paints, 30);
    EXPECT_TRUE(seen.clicked);
    EXPECT_EQ(listinoRuns, 0);
}
