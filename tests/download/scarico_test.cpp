#include "download/aggiornamento.h"
#include "download/documenti.h"
#include "download/estrazione.h"
#include "download/scaricodocumenti.h"
#include "download/scaricolistino.h"
#include "ftp_support.h"
#include "listino_support.h"
#include "platform/archive/zippackage.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "support/fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The downloads of the update run against a loopback FTP server: the list as text and as
// archives, and the supplier documents of the shop and of its sites.

using namespace download;
using namespace ftptest;

namespace {

class ScaricoListinoTest : public FtpDownloadTest
{
protected:
    Avvisi avvisi()
    {
        Avvisi a;
        a.stato = [this](const QString &testo) { stati << testo; };
        return a;
    }
    static QByteArray listino(const QString &prezzo)
    {
        using namespace listinotest;
        return textfile::toCp1252(riga(articolo(1, prezzo, QStringLiteral("8000000000010"))) +
                                  QStringLiteral("\r\n"));
    }
};

} // namespace

// The text road, then the whole OK run on what it fetched: the flyer workbooks go, the list
// comes and is imported.
TEST_F(ScaricoListinoTest, TextRoadFetchesTheListAndTheRunImportsIt)
{
    remoto(QStringLiteral("tarvek.it/listarvek.txt"), listino(QStringLiteral("0012500")));
    t.scriviFile(QStringLiteral("C:\\tarvek\\volantino1.xls"));
    t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "adesioni\r\n");
    Session &s = t.session();
    const EsitoAggiornamento esito = aggiornaListino(
        s, {}, {[&](const SceltaAggiornamento &c) { return scaricaListino(s, c, avvisi()); }, {}}, avvisi());
    EXPECT_FALSE(esito.scaricoFallito);
    EXPECT_TRUE(esito.importazione.done()) << qPrintable(esito.importazione.messaggio);
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT przart FROM articolo WHERE codart = 1")).toDouble(), 1.25);
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\volantino1.xls")));
    EXPECT_EQ(stati.mid(0, 5),
              QStringList({"Mi sto connettendo al server....", "Server Connesso....",
                           "Scarico il Listino....", "Listino scaricato ....OK", "Files ricevuti....."}));
    EXPECT_TRUE(t.messages().shown().empty());
}

// Nothing usable on the server: the list of the last download stays as it was, the server's
// words are shown and the road says so.
TEST_F(ScaricoListinoTest, AFailedTextDownloadKeepsTheOldList)
{
    t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), "vecchio");
    EXPECT_FALSE(scarico_zado(t.session(), {}, avvisi()));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\listarvek.txt")), "vecchio");
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_FALSE(t.messages().shown().front().text.isEmpty());
    EXPECT_EQ(stati.mid(3),
              QStringList({"Scarico Listino non riuscito.Riprovare più tardi....", "Files ricevuti....."}));

    // No server at all: the label says so, no message box.
    t.messages().clear();
    stati.clear();
    punta(servers::documenti(), closedPort());
    EXPECT_FALSE(scarico_zado(t.session(), {}, avvisi()));
    EXPECT_EQ(stati.last(), QStringLiteral("Connessione al server non riuscita.Riprovare più tardi....\n"
                                           "Il server 127.0.0.1 non risponde: controllare il collegamento a "
                                           "Internet e l'indirizzo del server."));
    EXPECT_TRUE(t.messages().shown().empty());
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\listarvek.txt")), "vecchio");
}

// The archive road unpacks in place of the batch file, files without their folders, before it
// returns; the archive of the list follows the list code.
TEST_F(ScaricoListinoTest, ArchiveRoadUnpacksEveryFileBeforeReturning)
{
    Session &s = t.session();
    s.tipo_scarico = QStringLiteral("R");
    for (const char *codice : {"02", "33"}) {
        SCOPED_TRACE(codice);
        s.codice_listino = QString::fromLatin1(codice);
        const QString nome = fileListino(s.codice_listino);
        remoto(QStringLiteral("tarvek.it/") + archivioListino(s.codice_listino),
               archivio({{QStringLiteral("listini/") + nome, listino(QStringLiteral("0001000"))}}));
        remoto(QStringLiteral("tarvek.it/darurazavev.rar"),
               archivio({{QStringLiteral("darurazavev.txt"), "adesioni"}}));
        remoto(QStringLiteral("tarvek.it/voriradura.rar"),
               archivio({{QStringLiteral("voriradura.txt"), "offerte"}}));
        stati.clear();
        ASSERT_TRUE(scaricaListino(s, {}, avvisi())) << qPrintable(t.shown().join(u'\n'));
        EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\") + nome), listino(QStringLiteral("0001000")));
        EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\darurazavev.txt")), "adesioni");
        EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\voriradura.txt")), "offerte");
        EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\listini")));
        EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\aggiorna.bat")));
        EXPECT_EQ(stati, QStringList({"Mi sto connettendo al server....", "Server Connesso....",
                                      "Scarico il Listino....", "Scarico le promozioni .....",
                                      "Files ricevuti....."}));
    }
}

// An archive brings only its own file: an entry named like the databases or the server settings
// is named and left out, and a list archive without the list is a failure, so last week's list
// is not imported again.
TEST_F(ScaricoListinoTest, ArchivesBringOnlyTheirOwnFiles)
{
    Session &s = t.session();
    s.tipo_scarico = QStringLiteral("R");
    t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), "vecchio");
    const QByteArray ini = leggi(QStringLiteral("C:\\tarvek\\server.ini"));
    const QByteArray dati = leggi(QStringLiteral("C:\\tarvek\\dati.db"));
    remoto(QStringLiteral("tarvek.it/listarvek.rar"),
           archivio({{QStringLiteral("listarvek.txt"), listino(QStringLiteral("0001000"))},
                     {QStringLiteral("dati.db"), "non un database"}}));
    remoto(QStringLiteral("tarvek.it/darurazavev.rar"),
           archivio({{QStringLiteral("darurazavev.txt"), "adesioni"},
                     {QStringLiteral("server.ini"), "[server_documenti]\nhost=altrove\n"}}));
    remoto(QStringLiteral("tarvek.it/voriradura.rar"),
           archivio({{QStringLiteral("voriradura.txt"), "offerte"}}));
    ASSERT_TRUE(scarico_rar(s, {}, avvisi())) << qPrintable(t.shown().join(u'\n'));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\listarvek.txt")), listino(QStringLiteral("0001000")));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\dati.db")), dati);
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\server.ini")), ini);
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_EQ(
        t.messages().shown().front().text,
        QStringLiteral("File non attesi negli archivi, lasciati da parte:\ndarurazavev.rar: server.ini\n"
                       "listarvek.rar: dati.db"));

    // The list archive without the list: a failure, and the old list stays unimported.
    remoto(QStringLiteral("tarvek.it/listarvek.rar"), archivio({{QStringLiteral("altro.txt"), "x"}}));
    t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), "vecchio");
    t.messages().clear();
    const EsitoAggiornamento esito = aggiornaListino(
        s, {}, {[&](const SceltaAggiornamento &c) { return scaricaListino(s, c, avvisi()); }, {}}, avvisi());
    EXPECT_TRUE(esito.scaricoFallito);
    EXPECT_FALSE(esito.importato);
    ASSERT_FALSE(t.messages().shown().empty());
    EXPECT_TRUE(t.shown().contains(QStringLiteral("L'archivio ") +
                                   t.local(QStringLiteral("C:\\tarvek\\listarvek.rar")) +
                                   QStringLiteral(" non contiene listarvek.txt .Listino non aggiornato")))
        << qPrintable(t.shown().join(u'\n'));
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\listarvek.txt")), "vecchio");
}

// Each failure of the archive road leaves the text files of the last download in place and no
// import follows: a failed connection, a missing promotion archive, a damaged list archive.
TEST_F(ScaricoListinoTest, ArchiveRoadFailuresKeepTheOldFiles)
{
    Session &s = t.session();
    s.tipo_scarico = QStringLiteral("R");
    for (const char *f : {"listarvek.txt", "darurazavev.txt", "voriradura.txt"})
        t.scriviFile(QStringLiteral("C:\\tarvek\\") + QString::fromLatin1(f), "vecchio");
    const auto vecchi = [&] {
        for (const char *f : {"listarvek.txt", "darurazavev.txt", "voriradura.txt"})
            if (leggi(QStringLiteral("C:\\tarvek\\") + QString::fromLatin1(f)) != "vecchio")
                return false;
        return true;
    };

    punta(servers::aggiornamenti(), closedPort());
    EXPECT_FALSE(scarico_rar(s, {}, avvisi()));
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_TRUE(t.messages().shown().front().text.startsWith(QStringLiteral("Errore: ")));
    EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
    EXPECT_EQ(stati.last(), QStringLiteral("Connessione al server non riuscita.Riprovare più tardi...."));
    EXPECT_TRUE(vecchi());

    punta(servers::aggiornamenti(), server.port());
    remoto(QStringLiteral("tarvek.it/listarvek.rar"),
           archivio({{QStringLiteral("listarvek.txt"), listino(QStringLiteral("0001000"))}}));
    remoto(QStringLiteral("tarvek.it/darurazavev.rar"),
           archivio({{QStringLiteral("darurazavev.txt"), "adesioni"}}));
    stati.clear();
    EXPECT_FALSE(scarico_rar(s, {}, avvisi())); // voriradura.rar is missing
    EXPECT_EQ(stati.last(), QStringLiteral("Scarico di voriradura.rar non riuscito.Riprovare più tardi...."));
    EXPECT_TRUE(vecchi());

    remoto(QStringLiteral("tarvek.it/voriradura.rar"),
           archivio({{QStringLiteral("voriradura.txt"), "offerte"}}));
    remoto(QStringLiteral("tarvek.it/listarvek.rar"), QByteArray("PK\x03\x04 troncato", 14));
    t.messages().clear();
    EXPECT_FALSE(scarico_rar(s, {}, avvisi()));
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
    EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\listarvek.txt")), "vecchio");
    EXPECT_EQ(QDir(t.local(QStringLiteral("C:\\tarvek")))
                  .entryList({QStringLiteral(".estrai*")}, QDir::Dirs | QDir::Hidden),
              QStringList());
}

namespace {

// A document line at its columns: date, barcode, description, quantity, cost, VAT, code.
QString lineaDocumento(const QString &ean, const QString &descrizione, const QString &quantita,
                       const QString &costo, const QString &iva, const QString &codice)
{
    QString r(83, u' ');
    listinotest::metti(r, 2, 8, QStringLiteral("01032424"));
    listinotest::metti(r, 10, 13, ean);
    listinotest::metti(r, 23, 25, descrizione);
    listinotest::metti(r, 48, 9, quantita);
    listinotest::metti(r, 58, 11, costo);
    listinotest::metti(r, 70, 2, iva);
    listinotest::metti(r, 75, 9, codice);
    return r;
}

class ScaricoDocumentiTest : public FtpDownloadTest
{
protected:
    void SetUp() override
    {
        FtpDownloadTest::SetUp();
        t.session().percorso_fatture = QStringLiteral("C:\\fatture");
    }
    Stato stato()
    {
        return [this](const QString &testo) { stati << testo; };
    }
    QStringList locali() const
    {
        return QDir(t.local(QStringLiteral("C:\\fatture"))).entryList(QDir::Files, QDir::Name);
    }
    QStringList sulServer() const
    {
        return QDir(server.folder() + QStringLiteral("/BOLLAELETTRONICA")).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

// The shop road fetches the shop's documents, deletes them on the server once here and makes the
// padded copies; another customer's documents stay on the server.
TEST_F(ScaricoDocumentiTest, ShopRoadFetchesThenDeletesThenPads)
{
    Session &s = t.session();
    s.tipo_file_fatture = QStringLiteral("V");
    remoto(QStringLiteral("BOLLAELETTRONICA/0000001ABCD000123.txt"), "riga corta\r\n");
    remoto(QStringLiteral("BOLLAELETTRONICA/0000002ABCD000123.txt"), "altra\r\n");
    remoto(QStringLiteral("BOLLAELETTRONICA/0000003ABCD000999.txt"), "di un altro\r\n");
    t.scriviFile(QStringLiteral("C:\\tarvek\\000123vecchio.txt"));

    const EsitoDocumenti esito = scaricaDocumenti(s, stato());
    EXPECT_EQ(esito.scaricati, 2);
    EXPECT_EQ(sulServer(), QStringList{"0000003ABCD000999.txt"});
    EXPECT_EQ(locali(), QStringList({"0000001.txt", "0000002.txt"}));
    EXPECT_EQ(leggi(QStringLiteral("C:\\fatture\\0000001.txt")),
              QString(QStringLiteral("riga corta").leftJustified(83) + QStringLiteral("\r\n")).toLatin1());
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\000123vecchio.txt")));
    EXPECT_EQ(stati, QStringList({"Mi sto connettendo al server per le fatture ....", "Server Connesso....",
                                  "Scarico Documenti....", "Files ricevuti....."}));

    stati.clear();
    EXPECT_EQ(scaricaDocumenti(s, stato()).scaricati, 0);
    EXPECT_EQ(stati.last(), QStringLiteral("Non ci sono documenti da scaricare.Riprovare più tardi...."));
}

// A document that cannot be written here stays on the server for the next run.
TEST_F(ScaricoDocumentiTest, ADocumentIsDeletedOnTheServerOnlyOnceWrittenHere)
{
    Session &s = t.session();
    remoto(QStringLiteral("BOLLAELETTRONICA/0000001ABCD000123.txt"), "uno\r\n");
    remoto(QStringLiteral("BOLLAELETTRONICA/0000002ABCD000123.txt"), "due\r\n");
    // A folder where the first document should go: its file cannot be written.
    QDir().mkpath(t.local(QStringLiteral("C:\\fatture\\0000001ABCD000123.txt")));
    EXPECT_EQ(scarico_fatture(s, stato()).scaricati, 1);
    EXPECT_EQ(sulServer(), QStringList{"0000001ABCD000123.txt"});
    EXPECT_EQ(leggi(QStringLiteral("C:\\fatture\\0000002ABCD000123.txt")), "due\r\n");

    // A disk too full for the whole document: the server keeps it, the label says which file and why.
    remoto(QStringLiteral("BOLLAELETTRONICA/0000003ABCD000123.txt"), QByteArray(98880, 'x'));
    stati.clear();
    {
        const FileSizeLimit fullDisk(98304);
        EXPECT_EQ(scarico_fatture(s, stato()).scaricati, 0);
    }
    EXPECT_EQ(sulServer(), QStringList({"0000001ABCD000123.txt", "0000003ABCD000123.txt"}));
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\fatture\\0000003ABCD000123.txt")));
    EXPECT_TRUE(
        stati.join(u'\n').contains(QStringLiteral("0000003ABCD000123.txt non è stato scritto: disco pieno")))
        << stati.join(u'\n').toStdString();

    // The server unreachable: said in the label with why, nothing touched.
    stati.clear();
    punta(servers::documenti(), closedPort());
    EXPECT_FALSE(scarico_fatture(s, stato()).collegato);
    EXPECT_EQ(stati.last(), QStringLiteral("Connessione al server non riuscita.Rprovare più tardi....\n"
                                           "Il server 127.0.0.1 non risponde: controllare il collegamento a "
                                           "Internet e l'indirizzo del server."));
}

// The per-site road fetches every site's documents (a repeated code finds none the second time)
// and merges them into "fatture.txt"; the shop's customer code is left as it was.
TEST_F(ScaricoDocumentiTest, PerSiteRoadMergesEverySiteAndKeepsTheShopCode)
{
    Session &s = t.session();
    s.scarico_sedi = 1;
    for (const auto &[sede, codfat] : {std::pair{0, 123}, {1, 12345}, {2, 123}})
        s.dati.exec(QStringLiteral("INSERT INTO sedi (codcliente, codsede, codfat) VALUES (1, ?, ?)"),
                    {sede, codfat});
    remoto(QStringLiteral("BOLLAELETTRONICA/0000001ABCD000123.txt"), "prima\r\n");
    remoto(QStringLiteral("BOLLAELETTRONICA/0000007ABCD012345.txt"), "seconda\r\n");

    EXPECT_EQ(scaricaDocumenti(s, stato()).scaricati, 2);
    EXPECT_EQ(
        stati.mid(2),
        QStringList({"Scarico Documenti per il codice = 123", "Files ricevuti per il codice = 123",
                     "Scarico Documenti per il codice = 123",
                     "Non ci sono documenti da scaricare per il codice = 123",
                     "Scarico Documenti per il codice = 12345", "Files ricevuti per il codice = 12345"}));
    EXPECT_EQ(locali(), QStringList{"fatture.txt"});
    EXPECT_EQ(leggi(QStringLiteral("C:\\fatture\\fatture.txt")),
              QString(QStringLiteral("prima").leftJustified(83) + QStringLiteral("0000001123\r\n") +
                      QStringLiteral("seconda").leftJustified(83) + QStringLiteral("000000712345\r\n"))
                  .toLatin1());
    EXPECT_EQ(s.codice_cedi, 123);
    EXPECT_TRUE(sulServer().isEmpty());

    // "fatture.txt" cannot be written: the message names it after its own words.
    QFile::remove(t.local(QStringLiteral("C:\\fatture\\fatture.txt")));
    QDir().mkpath(t.local(QStringLiteral("C:\\fatture\\fatture.txt")));
    remoto(QStringLiteral("BOLLAELETTRONICA/0000008ABCD000123.txt"), "terza\r\n");
    EXPECT_FALSE(scaricaDocumenti(s, stato()).errore.isEmpty());
    EXPECT_EQ(t.shown().last(), QStringLiteral("Impossibile elaborare: Il file ") +
                                    QDir(t.local(QStringLiteral("C:\\fatture"))).filePath("fatture.txt") +
                                    QStringLiteral(" non è stato scritto: c'è una cartella con quel nome."));
}

// A document joined from UTF-8 and code-page pieces is read line by line; a line holding both at
// once is named to the clerk with its document, on the shop road as on the per-site road.
TEST_F(ScaricoDocumentiTest, ALineOfBothEncodingsIsNamedWithItsDocument)
{
    Session &s = t.session();
    s.tipo_file_fatture = QStringLiteral("V");
    s.dati.exec(QStringLiteral("INSERT INTO sedi (codcliente, codsede, codfat) VALUES (1, 0, 123)"));
    // Line 1 in UTF-8, line 2 in the code page, line 3 of both.
    const QByteArray unito = "CAFF\xC3\x88\r\nPERE \xE0\r\nUVA \xC3\xA8 \xE8\r\n";
    const QString documento = QDir::toNativeSeparators(
        QDir(t.local(QStringLiteral("C:\\fatture"))).filePath(QStringLiteral("0000001ABCD000123.txt")));
    for (const bool sedi : {false, true}) {
        SCOPED_TRACE(sedi ? "per site" : "shop");
        s.scarico_sedi = sedi ? 1 : 0;
        t.messages().clear();
        remoto(QStringLiteral("BOLLAELETTRONICA/0000001ABCD000123.txt"), unito);
        remoto(QStringLiteral("BOLLAELETTRONICA/0000002ABCD000123.txt"), "PURO \xE0\r\n");
        EXPECT_EQ(scaricaDocumenti(s, stato()).errore, QString());
        const QString told = t.shown().join(u'|');
        EXPECT_TRUE(told.contains(QStringLiteral("Il documento ") + documento +
                                  QStringLiteral(" ha le due codifiche, UTF-8 e Windows-1252, nella stessa "
                                                 "riga (riga 3)")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("0000002ABCD000123"))) << told.toStdString();
        // Every other line in the code page, its letters kept.
        const QByteArray copia = leggi(sedi ? QStringLiteral("C:\\fatture\\fatture.txt")
                                            : QStringLiteral("C:\\fatture\\0000001.txt"));
        EXPECT_TRUE(copia.startsWith("CAFF\xC8 ")) << copia.toStdString();
        EXPECT_TRUE(copia.contains("\r\nPERE \xE0 ")) << copia.toStdString();
    }
}

// The workbook row of a document line, on the worked example: 12.5 pieces at 1.2345.
TEST(RigaFoglio, ColumnsOfADocumentLine)
{
    const RigaFoglio r = rigaFoglio(lineaDocumento(QStringLiteral("1234567"), QStringLiteral("BISCOTTI"),
                                                   QStringLiteral("000001250"), QStringLiteral("00000012345"),
                                                   QStringLiteral("10"), QStringLiteral("000004711")));
    EXPECT_EQ(r.codice, QStringLiteral("0000001234567"));
    EXPECT_EQ(r.codiceFornitore, 4711);
    EXPECT_EQ(r.descrizione, QStringLiteral("BISCOTTI").leftJustified(25));
    EXPECT_DOUBLE_EQ(r.quantita, 12.5);
    EXPECT_DOUBLE_EQ(r.prezzo, 1.2345);
    EXPECT_DOUBLE_EQ(r.importo, 15.43125);
    EXPECT_EQ(r.iva, QStringLiteral("10"));
    // Blank barcode stays blank; a line cut short or with letters in numbers gives zeros.
    const RigaFoglio vuota = rigaFoglio(QStringLiteral(" 01032424             NOCI   xx"));
    EXPECT_EQ(vuota.codice, QString(13, u' '));
    EXPECT_EQ(vuota.quantita, 0);
    EXPECT_EQ(vuota.codiceFornitore, 0);
}

// The supplier's code is read as digits: an exponent or a sign ends it, whatever its size.
TEST(RigaFoglio, SupplierCodeIsReadAsDigits)
{
    const std::pair<const char *, qint64> cases[] = {
        {"000004711", 4711},      {"  47 11  ", 4711}, {"9E999    ", 9},  {"9E99     ", 9},
        {"999999999", 999999999}, {"-5       ", 0},    {"12.5     ", 12}, {"ABC      ", 0},
    };
    for (const auto &[campo, codice] : cases)
        EXPECT_EQ(rigaFoglio(lineaDocumento(QStringLiteral("1234567"), QStringLiteral("BISCOTTI"),
                                            QStringLiteral("000001250"), QStringLiteral("00000012345"),
                                            QStringLiteral("10"), QString::fromLatin1(campo)))
                      .codiceFornitore,
                  codice)
            << campo;
}

// A listed name that is no plain file name is not fetched: it stays on the server, named in the
// label, and the others come as usual.
TEST_F(ScaricoDocumentiTest, ListedNamesThatAreNoPlainFileNamesAreSkipped)
{
    Session &s = t.session();
    remoto(QStringLiteral("BOLLAELETTRONICA/0000001ABCD000123.txt"), "uno\r\n");
    remoto(QStringLiteral("BOLLAELETTRONICA/sito\\0000002ABCD000123.txt"), "due\r\n");
    EXPECT_EQ(scarico_fatture(s, stato()).scaricati, 1);
    EXPECT_EQ(sulServer(), QStringList{"sito\\0000002ABCD000123.txt"});
    EXPECT_EQ(locali(), QStringList{"0000001ABCD000123.txt"});
    EXPECT_TRUE(
        stati.contains(QStringLiteral("Nome di file non valido, non scaricato: sito\\0000002ABCD000123.txt")))
        << stati.join(u'|').toStdString();
}

// Layout "E": one workbook per document, the blank line skipped, the text file gone; the
// documents' workbooks are read and saved together.
TEST_F(ScaricoDocumentiTest, WorkbookRoadWritesOneSheetPerDocumentThroughLibreOffice)
{
    ASSERT_FALSE(Office::program().isEmpty()) << "LibreOffice (installed by scripts/setup.sh) is missing";
    Session &s = t.session();
    s.tipo_file_fatture = QStringLiteral("E");
    const QString riga1 =
        lineaDocumento(QStringLiteral("8000000000010"), QStringLiteral("PASTA"), QStringLiteral("000001250"),
                       QStringLiteral("00000012345"), QStringLiteral("04"), QStringLiteral("000000042"));
    const QString riga2 =
        lineaDocumento(QStringLiteral("8000000000027"), QStringLiteral("RISO"), QStringLiteral("000000300"),
                       QStringLiteral("00000020000"), QStringLiteral("10"), QStringLiteral("000000043"));
    remoto(QStringLiteral("BOLLAELETTRONICA/0000001ABCD000123.txt"),
           (riga1 + QStringLiteral("\r\n   \r\n") + riga1 + QStringLiteral("\r\n")).toLatin1());
    remoto(QStringLiteral("BOLLAELETTRONICA/0000002ABCD000123.txt"),
           (riga2 + QStringLiteral("\r\n")).toLatin1());
    auto office = std::make_shared<Office>();
    EXPECT_EQ(scarico_fatture(s, stato(), office).errore, QString());
    EXPECT_EQ(locali(), QStringList({"0000001ABCD000123.xls", "0000002ABCD000123.xls"}));
    EXPECT_EQ(stati.last(), QStringLiteral("======  Elaborazione terminata con successo  ========"));
    QString error;
    const QString primo = t.local(QStringLiteral("C:\\fatture\\0000001ABCD000123.xls"));
    const QString secondo = t.local(QStringLiteral("C:\\fatture\\0000002ABCD000123.xls"));
    ASSERT_TRUE(office->readAhead({primo, secondo}, &error)) << error.toStdString();
    auto libro = workbook::Workbook::open(primo, &error, office);
    ASSERT_TRUE(libro) << error.toStdString();
    workbook::Sheet *foglio = libro->sheet(0);
    EXPECT_EQ(foglio->cell(1, 5).text, QStringLiteral("Q.tà disponibile (ad oggi)"));
    EXPECT_EQ(foglio->lastRow(), 3);
    EXPECT_EQ(foglio->cell(3, 1).text, QStringLiteral("8000000000010"));
    EXPECT_DOUBLE_EQ(foglio->cell(2, 11).number, 15.43125);
    EXPECT_EQ(foglio->cell(2, 7).text, QStringLiteral("PZ"));
    libro = workbook::Workbook::open(secondo, &error, office);
    ASSERT_TRUE(libro) << error.toStdString();
    foglio = libro->sheet(0);
    EXPECT_EQ(foglio->lastRow(), 2);
    EXPECT_EQ(foglio->cell(2, 3).text.trimmed(), QStringLiteral("RISO"));
    EXPECT_DOUBLE_EQ(foglio->cell(2, 11).number, 6);
}

// The workbook road of a document joined from both encodings: the line holding both at once is
// named with its document, as on the text road, and every line reaches its row with its letters
// and its fields in their columns (read back by LibreOffice as text).
TEST_F(ScaricoDocumentiTest, ALineOfBothEncodingsIsNamedWithItsDocumentOnTheWorkbookRoadOfLibreOffice)
{
    Session &s = t.session();
    s.tipo_file_fatture = QStringLiteral("E");
    const auto riga = [](const char *ean, const QString &descrizione, const char *quantita,
                         const char *codice) {
        return lineaDocumento(QString::fromLatin1(ean), descrizione, QString::fromLatin1(quantita),
                              QStringLiteral("00000012345"), QStringLiteral("22"),
                              QString::fromLatin1(codice));
    };
    // Line 1 in UTF-8, line 2 in the code page, line 3 of both (its first "è" in UTF-8).
    QByteArray terza = textfile::toCp1252(
        riga("8000000000034", QStringLiteral("UVA \x01 \u00E8"), "000000300", "000000043"));
    terza.replace('\x01', "\xC3\xA8");
    const QByteArray unito =
        riga("8000000000010", QStringLiteral("CAFF\u00C8"), "000001250", "000000041").toUtf8() + "\r\n" +
        textfile::toCp1252(riga("8000000000027", QStringLiteral("PERE \u00C0"), "000000200", "000000042")) +
        "\r\n" + terza + "\r\n";
    remoto(QStringLiteral("BOLLAELETTRONICA/0000001ABCD000123.txt"), unito);
    remoto(
        QStringLiteral("BOLLAELETTRONICA/0000002ABCD000123.txt"),
        textfile::toCp1252(riga("8000000000041", QStringLiteral("PURO \u00E0"), "000000100", "000000044")) +
            "\r\n");
    auto office = std::make_shared<Office>();
    EXPECT_EQ(scarico_fatture(s, stato(), office).errore, QString());
    EXPECT_EQ(locali(), QStringList({"0000001ABCD000123.xls", "0000002ABCD000123.xls"}));
    const QString told = t.shown().join(u'|');
    EXPECT_TRUE(told.contains(
        QStringLiteral("Il documento ") +
        QDir::toNativeSeparators(t.local(QStringLiteral("C:\\fatture\\0000001ABCD000123.txt"))) +
        QStringLiteral(" ha le due codifiche, UTF-8 e Windows-1252, nella stessa riga (riga 3)")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("0000002ABCD000123"))) << told.toStdString();

    QTemporaryDir testo;
    QString error;
    ASSERT_TRUE(office->convert({t.local(QStringLiteral("C:\\fatture\\0000001ABCD000123.xls")),
                                 t.local(QStringLiteral("C:\\fatture\\0000002ABCD000123.xls"))},
                                QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"), testo.path(),
                                &error))
        << error.toStdString();
    const auto righe = [&](const char *nome) {
        QFile f(testo.filePath(QString::fromLatin1(nome)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    const QStringList primo = righe("0000001ABCD000123.csv");
    ASSERT_EQ(primo.size(), 4) << primo.join(u'\n').toStdString();
    const QString atteso[] = {
        QStringLiteral("8000000000010;41;CAFF\u00C8;12.5;12.5;1.2345;PZ;0;22;0;15.43125"),
        QStringLiteral("8000000000027;42;PERE \u00C0;2;2;1.2345;PZ;0;22;0;2.469"),
        QStringLiteral("8000000000034;43;UVA \u00E8 \u00E8;3;3;1.2345;PZ;0;22;0;3.7035"),
    };
    for (int i = 0; i < 3; ++i) {
        QStringList celle = primo.at(i + 1).trimmed().split(u';');
        if (celle.size() > 2)
            celle[2] = celle[2].trimmed(); // the description keeps its 25 columns
        EXPECT_EQ(celle.join(u';'), atteso[i]);
    }
    const QStringList secondo = righe("0000002ABCD000123.csv");
    ASSERT_EQ(secondo.size(), 2) << secondo.join(u'\n').toStdString();
    EXPECT_TRUE(secondo.at(1).startsWith(QStringLiteral("8000000000041;44;PURO \u00E0 ")))
        << secondo.at(1).toStdString();
}

// A file whose name starts with ":" (a resource path to Qt) is staged and put in the folder like
// any other, never looked for or written in the working directory.
TEST(ArchivioEstratto, ColonNamesArePutInTheFolder)
{
    QTemporaryDir dir;
    ZipPackage zip;
    zip.setEntry(QStringLiteral(":z.txt"), "due");
    QString errore;
    const QString archivio = dir.filePath(QStringLiteral("listino.zip"));
    ASSERT_TRUE(zip.write(archivio, &errore)) << errore.toStdString();
    const QString lavoro = dir.filePath(QStringLiteral("lavoro"));
    QDir().mkpath(lavoro);
    const QString prima = QDir::currentPath();
    QDir::setCurrent(lavoro);
    ArchivioEstratto estratto;
    const bool letto = estratto.estrai(archivio, dir.filePath(QStringLiteral("appoggio")), &errore,
                                       dir.filePath(QStringLiteral("errori.log")));
    QStringList posati;
    const QString cartella = dir.filePath(QStringLiteral("dati"));
    const bool posato = letto && estratto.posa(cartella, QString(), &posati, &errore);
    QDir::setCurrent(prima);
    ASSERT_TRUE(posato) << errore.toStdString();
    EXPECT_EQ(posati, QStringList{cartella + QStringLiteral("/:z.txt")});
    QFile f(cartella + QStringLiteral("/:z.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "due");
    EXPECT_TRUE(QDir(lavoro).isEmpty());
}

// An archive whose entry is named "." (found by the archive fuzz target) yields no file to put in
// place; the archive's real file still comes.
TEST(ArchivioEstratto, ADotEntryIsNoFile)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("listino.zip")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The fuzz target's input without its first byte, which only chose the staged road.
    f.write(QByteArray::fromBase64(
        "UEsDBBQABAAIAEErjn3Z+ZxKAAAAAAAAAAANAAAALgAAAdoCAAAALnR7UBQENAN0GUsIAAAAAEErjl3Z+ZxKAA"
        "AAAAAAAAANAAAAAQAABGFyAIAwAABgUEsBAnZQSwECFAMUAAADFAM="));
    f.close();
    ArchivioEstratto estratto;
    QString errore;
    if (estratto.estrai(f.fileName(), dir.filePath(QStringLiteral("appoggio")), &errore,
                        dir.filePath(QStringLiteral("errori.log")))) {
        for (const QString &nome : estratto.nomi())
            EXPECT_TRUE(!nome.isEmpty() && nome != u'.' && nome != QStringLiteral(".."))
                << nome.toStdString();
    } else {
        EXPECT_FALSE(errore.isEmpty());
    }
}

// Each download tells what the server said: nothing to fetch only when the server says the file
// is not there; busy, not allowed and a folder missing are told as such, the server's reply
// quoted; the files of the last download stay. The list as text and as an archive (a box), the
// shop's documents (the label).
TEST_F(ScaricoDocumentiTest, EveryDownloadTellsWhatTheServerSaid)
{
    enum class Strada
    {
        Testo,
        Archivio,
        Documenti
    };
    const struct
    {
        const char *nome;
        int limiti;
        bool cartella;      // the road's folder is on the server
        QStringList parole; // in the box or the label; empty: nothing to download
    } casi[] = {
        {"550 assente", 0, true, {}},
        {"450 occupato", FtpTestServer::LetturaOccupata, true, {"occupato", "\"450 File busy.\""}},
        {"550 senza permesso",
         FtpTestServer::SenzaLettura,
         true,
         {"non permette", "\"550 Not enough privileges.\""}},
        {"cartella mancante", 0, false, {"la cartella non esiste"}},
    };
    Session &s = t.session();
    for (const Strada strada : {Strada::Testo, Strada::Archivio, Strada::Documenti}) {
        for (const auto &c : casi) {
            SCOPED_TRACE(testing::Message() << int(strada) << " " << c.nome);
            FtpTestServer altro(false, 0, true, 0, c.limiti);
            ASSERT_GT(altro.port(), 0) << altro.error().toStdString();
            for (const net::ServerRole *role : {&servers::documenti(), &servers::aggiornamenti()})
                punta(*role, altro.port());
            const QString cartella = strada == Strada::Documenti ? QStringLiteral("BOLLAELETTRONICA")
                                                                 : QStringLiteral("tarvek.it");
            const QString file = strada == Strada::Testo      ? QStringLiteral("listarvek.txt")
                                 : strada == Strada::Archivio ? QStringLiteral("listarvek.rar")
                                                              : QStringLiteral("0000001ABCD000123.txt");
            if (c.cartella) {
                QDir(altro.folder()).mkpath(cartella);
                if (c.limiti) {
                    QFile f(altro.folder() + u'/' + cartella + u'/' + file);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write("sul server");
                }
            }
            t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), "vecchio");
            t.messages().clear();
            stati.clear();
            QString detto;
            if (strada == Strada::Documenti) {
                EXPECT_EQ(scarico_fatture(s, stato()).scaricati, 0);
                detto = stati.last();
                EXPECT_TRUE(t.messages().shown().empty());
                EXPECT_EQ(detto.section(u'\n', 0, 0),
                          c.parole.isEmpty()
                              ? QStringLiteral("Non ci sono documenti da scaricare.Riprovare più tardi....")
                              : QStringLiteral("Documenti non scaricati.Riprovare più tardi...."));
            } else {
                s.tipo_scarico = strada == Strada::Archivio ? QStringLiteral("R") : QString();
                SceltaAggiornamento scelta;
                scelta.promozioni = false;
                EXPECT_FALSE(
                    scaricaListino(s, scelta, {[this](const QString &testo) { stati << testo; }, {}}));
                ASSERT_EQ(t.messages().shown().size(), 1u);
                detto = t.messages().shown().front().text;
                if (c.parole.isEmpty()) {
                    EXPECT_TRUE(detto.contains(QStringLiteral("non esiste sul server")))
                        << detto.toStdString();
                }
                EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\listarvek.txt")), "vecchio");
            }
            for (const QString &parola : c.parole)
                EXPECT_TRUE(detto.contains(parola)) << detto.toStdString() << " | " << parola.toStdString();
            if (!c.cartella) {
                EXPECT_TRUE(detto.contains(u'"' + cartella + u'"')) << detto.toStdString();
            }
        }
    }
}
