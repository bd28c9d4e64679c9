#include "orders/orders_fixture.h"

#include "platform/process/processservice.h"

#include "core/servers.h"
#include "core/startup.h"
#include "orders/catalog.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderexport.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "support/files_print.h"
#include "support/testpaths.h"
#include "support/testservers.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

// The order workbook export runs against a real FTP server on loopback, the real keyring
// (scripts/with-keyring.sh) and, in one test, LibreOffice.

namespace {

class OrderExportTest : public OrdersTest
{
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        apri();
        testa(2024, 1);
        // The installation points the exchange server at the test server.
        net::ServerRole installed = servers::aggiornamenti();
        installed.host = QStringLiteral("127.0.0.1");
        installed.port = ftp.port();
        installed.user = FtpTestServer::user();
        installed.folder = QStringLiteral("tarvek.it");
        servers::settings(s).store(installed);
        allowPlain(s.local(QStringLiteral("C:\\tarvek\\server.ini")), {installed.name});
        QDir(ftp.folder()).mkpath(QStringLiteral("tarvek.it"));
    }

    void scriviFile(const QString &programPath, const QByteArray &content)
    {
        ts.scriviFile(programPath, content);
    }
    QString caricato() const { return ftp.folder() + QStringLiteral("/tarvek.it/ordine.xls"); }

    FtpTestServer ftp;
};

const Message &ultimo(const ScriptedMessageService &m)
{
    return m.shown().back();
}

} // namespace

// Rows follow the lines: pieces are the quantity for "PZ", pack times quantity otherwise;
// numbers stay numbers and texts texts.
TEST_F(OrderExportTest, RowsOfTheWorkbook)
{
    std::vector<orders::LineRow> righe(3);
    const struct
    {
        const char *um;
        double imb, colli;
    } dati[] = {{"CT", 12, 2}, {"PZ", 1, 5}, {"BS", 6, 1}};
    for (int i = 0; i < 3; ++i) {
        righe[i].codiceEan = QStringLiteral("800000000000%1").arg(i);
        righe[i].um = QString::fromLatin1(dati[i].um);
        righe[i].imb = dati[i].imb;
        righe[i].colli = dati[i].colli;
        righe[i].articoli = 100 + i;
        righe[i].descrizione = QStringLiteral("RIGA %1").arg(i + 1);
        righe[i].prezzo = 1.25;
        righe[i].iva = 10;
    }
    righe[2].prezzo = QVariant(); // Null leaves the cell empty

    QTemporaryDir dir;
    QString error;
    auto book = workbook::Workbook::open(testpaths::fixture(QStringLiteral("workbook/vuoto.xlsx")), &error);
    ASSERT_TRUE(book) << error.toStdString();
    workbook::Sheet *sheet = book->sheet(0);
    orders::scriviRigheOrdine(*sheet, righe);
    const double pezzi[] = {24, 5, 6}, colli[] = {2, 5, 1};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(sheet->cell(r, 1).text, righe[r - 1].codiceEan);
        EXPECT_EQ(sheet->cell(r, 2).number, pezzi[r - 1]) << r;
        EXPECT_EQ(sheet->cell(r, 3).number, colli[r - 1]) << r;
        EXPECT_EQ(sheet->cell(r, 4).number, 99 + r);
        EXPECT_EQ(sheet->cell(r, 5).text, QStringLiteral("RIGA %1").arg(r));
        EXPECT_EQ(sheet->cell(r, 6).text, righe[r - 1].um);
        EXPECT_EQ(sheet->cell(r, 7).kind, workbook::Cell::Kind::Number);
    }
    EXPECT_EQ(sheet->cell(1, 8).number, 1.25);
    EXPECT_TRUE(sheet->cell(3, 8).isEmpty());
    EXPECT_EQ(sheet->cell(3, 9).number, 10);
    EXPECT_EQ(sheet->lastRow(), 3);
}

// With the template missing the old workbook is already gone when the message shows. A
// spreadsheet program the user (here: a stand-in this test started) has open is not ended.
TEST_F(OrderExportTest, MissingTemplate)
{
    QTemporaryDir bin;
    QFile excel(bin.filePath(QStringLiteral("EXCEL.EXE")));
    ASSERT_TRUE(excel.open(QIODevice::WriteOnly));
    excel.write("#!/bin/sh\nexec cat\n");
    excel.close();
    excel.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(s.processes().start(excel.fileName(), {}));

    scriviFile(QStringLiteral("C:\\tarvek\\ordine.xls"), "vecchio");
    EXPECT_FALSE(orders::exce(s));
    EXPECT_EQ(s.processes().runningCount(), 1);
    s.processes().terminate(QStringLiteral("EXCEL.EXE"));
    EXPECT_EQ(ts.shown(), QStringList{" Attenzione ... File C:\\tarvek\\origine.xls non esiste"});
    EXPECT_EQ(ultimo(ts.messages()).icon, msg::Icon::Critical);
    EXPECT_FALSE(ts.esiste(QStringLiteral("C:\\tarvek\\ordine.xls")));
}

// Each step of the sending is checked; only a workbook that reached the server is a success.
TEST_F(OrderExportTest, SendingSteps)
{
    const QString foglio = QStringLiteral("C:\\tarvek\\ordine.xls");

    // Answer No: nothing said, nothing sent.
    scriviFile(foglio, "foglio");
    ts.messages().script(msg::Answer::No);
    EXPECT_FALSE(orders::inviaFoglioOrdine(s));
    ASSERT_EQ(ts.shown(), QStringList{"Sei sicuro di voler trasmettere l'ordine ?"});
    EXPECT_EQ(ultimo(ts.messages()).defaultButton, msg::Answer::Yes);
    EXPECT_EQ(ultimo(ts.messages()).title, QStringLiteral("tarvek"));
    EXPECT_FALSE(QFile::exists(caricato()));

    // A password of the keyring that the server refuses, and none given when asked: no connection.
    QString error;
    ASSERT_TRUE(
        servers::settings(s).storePassword(servers::aggiornamenti(), QStringLiteral("vecchia"), &error))
        << error.toStdString();
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    EXPECT_FALSE(orders::inviaFoglioOrdine(s));
    EXPECT_EQ(ts.shown().last(), QStringLiteral("ATTENZIONE !!! CONNESSIONE NON DISPONIBILE ....\n"
                                                "Il server 127.0.0.1 ha rifiutato l'utente o la password. "
                                                "Risposta del server: \"530 Authentication failed.\"."));
    EXPECT_EQ(ultimo(ts.messages()).title, QStringLiteral("Fendo"));
    ASSERT_TRUE(
        servers::settings(s).storePassword(servers::aggiornamenti(), FtpTestServer::password(), &error));

    // The site folder missing on the server: reported with the server's words, nothing uploaded
    // in the login folder instead.
    QDir(ftp.folder()).rmdir(QStringLiteral("tarvek.it"));
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    EXPECT_FALSE(orders::inviaFoglioOrdine(s));
    EXPECT_TRUE(
        ts.shown().last().startsWith(QStringLiteral("ATTENZIONE !!! Invio file non riuscito ....\n")));
    EXPECT_TRUE(ts.shown().last().contains(QStringLiteral("la cartella non esiste")))
        << ts.shown().last().toStdString();
    EXPECT_EQ(ultimo(ts.messages()).icon, msg::Icon::Critical);
    EXPECT_EQ(QDir(ftp.folder()).entryList(QDir::Files), QStringList{});

    // Workbook missing after the question.
    QDir(ftp.folder()).mkpath(QStringLiteral("tarvek.it"));
    QFile::remove(ts.local(foglio));
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    EXPECT_FALSE(orders::inviaFoglioOrdine(s));
    EXPECT_EQ(ts.shown().last(), QStringLiteral("ATTENZIONE !!! File ordine non esiste ...."));

    // Done.
    scriviFile(foglio, "foglio");
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    EXPECT_TRUE(orders::inviaFoglioOrdine(s));
    EXPECT_EQ(ts.shown().last(), QStringLiteral("FILE INVIATO CON SUCCESSO"));
    EXPECT_EQ(ultimo(ts.messages()).icon, msg::Icon::Information);
    QFile sent(caricato());
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.readAll(), "foglio");
}

// The workbook goes up under the one name the distributor reads, "ordine.xls": one already there (an
// export not yet collected) is never replaced, whatever the server answers when asked for the name
// (SIZE refused in any words: its MDTM tells); the clerk reads that it is there, or the server's
// words when the name cannot be asked for (a line cut, a 450, every name answered alike where the listing
// does not show the name). A rename answered
// with anything but its completion leaves nothing under the name and no passing file, told in the server's
// words. Under a passing name and directly.
TEST_F(OrderExportTest, AnOrdineXlsOnTheServerIsNeverReplaced)
{
    const QString foglio = QStringLiteral("C:\\tarvek\\ordine.xls");
    scriviFile(foglio, "foglio");
    struct Risposta
    {
        QStringList risposte; // the server's answers (FtpTestServer)
        QString parole;       // in the message when the name cannot be asked for, or the rename is not done
        bool taciuto = false; // the server does not say whether a file is under the name
    };
    std::vector<Risposta> risposte = {
        {{}, {}},
        {{QStringLiteral("SIZE=500 Unknown command.")}, {}},
        {{QStringLiteral("SIZE=502 Command not implemented.")}, {}},
        {{QStringLiteral("SIZE=550 No such file or directory.")}, {}},
        {{QStringLiteral("SIZE=450 File busy.")}, QStringLiteral("\"450 File busy.\""), true},
        {{QStringLiteral("SIZE=CUT")}, QStringLiteral("si è interrotto"), true},
        {{QStringLiteral("RNTO=150 Ok to send data.")}, QStringLiteral("\"150 Ok to send data.\"")},
        {{QStringLiteral("RNTO=250 Rename successful.")}, QStringLiteral("\"250 Rename successful.\"")},
        {{QStringLiteral("RNTO=350 Ready for destination name.")},
         QStringLiteral("\"350 Ready for destination name.\"")},
        {{QStringLiteral("RNTO=421 Timeout.")}, QStringLiteral("\"421 Timeout.\"")},
        {{QStringLiteral("RNTO=450 Try again later.")}, QStringLiteral("\"450 Try again later.\"")},
        {{QStringLiteral("RNTO=550 Permission denied.")}, QStringLiteral("\"550 Permission denied.\"")},
        {{QStringLiteral("RNTO=CUT")}, QStringLiteral("si è interrotto")},
    };
    for (const QString &r : vagueRefusals(QStringLiteral("ordine.xls")))
        risposte.push_back(
            {{QStringLiteral("SIZE=") + r, QStringLiteral("MDTM=") + r, QStringLiteral("RETR=") + r},
             QStringLiteral("MDTM \"%1\"").arg(r),
             true});
    const QString nonRiuscito = QStringLiteral("ATTENZIONE !!! Invio file non riuscito ....\n");
    for (const bool diretto : {false, true}) {
        net::ServerRole installed = servers::settings(s).value(servers::aggiornamenti());
        installed.directUpload = diretto;
        servers::settings(s).store(installed);
        for (const Risposta &r : risposte) {
            const bool rinomina = r.risposte.value(0).startsWith(QLatin1String("RNTO"));
            if (rinomina && diretto)
                continue;
            for (const bool precedente : {true, false}) {
                SCOPED_TRACE(r.risposte.join(u' ').toStdString() + (diretto ? ", diretto" : "") +
                             (precedente ? ", ordine.xls sul server" : ""));
                ftp.rispondi({});
                for (const QString &f :
                     QDir(ftp.folder() + QStringLiteral("/tarvek.it")).entryList(QDir::Files))
                    QFile::remove(ftp.folder() + QStringLiteral("/tarvek.it/") + f);
                if (precedente) {
                    QFile prima(caricato());
                    ASSERT_TRUE(prima.open(QIODevice::WriteOnly));
                    prima.write("di un invio precedente");
                }
                ftp.rispondi(r.risposte);
                ts.messages().clear();
                ts.messages().script(msg::Answer::Yes);
                const bool inviato = orders::inviaFoglioOrdine(s);
                ftp.rispondi({});
                const QString detto = ts.shown().join(u'|');
                // Every name answered alike: under its own name into an empty folder, nothing there to
                // ask, words that say nothing of a name (rights, two classes) keep the name unknown,
                // others are the server's word; on either road the listing shows an earlier file.
                const bool alike = r.taciuto && r.risposte.size() == 3;
                const bool parolaDelServer = alike && !net::saysNothingOfAName(r.risposte.first().mid(5));
                EXPECT_EQ(inviato, !precedente && (r.parole.isEmpty() || (diretto && parolaDelServer)))
                    << detto.toStdString();
                QFile sul(caricato());
                ASSERT_EQ(sul.open(QIODevice::ReadOnly), inviato || precedente) << detto.toStdString();
                if (sul.isOpen()) {
                    EXPECT_EQ(sul.readAll(), QByteArray(precedente ? "di un invio precedente" : "foglio"));
                }
                EXPECT_EQ(QDir(ftp.folder() + QStringLiteral("/tarvek.it")).entryList(QDir::Files).size(),
                          inviato || precedente ? 1 : 0);
                if (inviato) {
                    EXPECT_EQ(ts.shown().last(), QStringLiteral("FILE INVIATO CON SUCCESSO"));
                    continue;
                }
                EXPECT_TRUE(ts.shown().last().startsWith(nonRiuscito)) << detto.toStdString();
                EXPECT_TRUE(ts.shown().last().contains(
                    precedente && (!r.taciuto || alike)
                        ? QStringLiteral(
                              "Sul server 127.0.0.1 c'è già un file ordine.xls: il file non è stato "
                              "caricato, per non sostituirlo.")
                        : r.parole))
                    << detto.toStdString();
            }
        }
    }
}

// The site folder holds only the program's own sub-folders (the copies', the orders', the agents'),
// which a server such as vsftpd answers as it answers a name that holds no file, and may refuse every
// listing for good: under a passing name and directly, the workbook goes under "ordine.xls", told done.
TEST_F(OrderExportTest, AnOrdineXlsGoesIntoASiteFolderHoldingOnlySubFolders)
{
    scriviFile(QStringLiteral("C:\\tarvek\\ordine.xls"), "foglio");
    for (const char *cartella : {"tarvek.it/clienti/ordini", "tarvek.it/tarvek", "tarvek.it/AGENTI"})
        ASSERT_TRUE(QDir(ftp.folder()).mkpath(QString::fromLatin1(cartella)));
    const QStringList vsftpd{QStringLiteral("SIZE:missing=550 Could not get file size."),
                             QStringLiteral("MDTM:missing=550 Could not get file modification time."),
                             QStringLiteral("RETR:missing=550 Failed to open file.")};
    for (const bool diretto : {false, true}) {
        net::ServerRole installed = servers::settings(s).value(servers::aggiornamenti());
        installed.directUpload = diretto;
        servers::settings(s).store(installed);
        for (const bool senzaElenco : {false, true}) {
            SCOPED_TRACE(std::string(diretto ? "diretto" : "nome di passaggio") +
                         (senzaElenco ? ", elenco rifiutato" : ""));
            QFile::remove(caricato());
            ftp.rispondi(senzaElenco ? vsftpd + QStringList{QStringLiteral("LIST=550 Permission denied.")}
                                     : vsftpd);
            ts.messages().clear();
            ts.messages().script(msg::Answer::Yes);
            EXPECT_TRUE(orders::inviaFoglioOrdine(s)) << ts.shown().join(u'|').toStdString();
            ftp.rispondi({});
            EXPECT_EQ(ts.shown().last(), QStringLiteral("FILE INVIATO CON SUCCESSO"));
            EXPECT_EQ(QDir(ftp.folder() + QStringLiteral("/tarvek.it")).entryList(QDir::Files),
                      QStringList{QStringLiteral("ordine.xls")});
            QFile sul(caricato());
            ASSERT_TRUE(sul.open(QIODevice::ReadOnly));
            EXPECT_EQ(sul.readAll(), "foglio");
        }
    }
}

// "Esporta" after paging: the shipped template becomes ordine.xls with every line of the order
// (not only the page shown), the workbook goes to the server and the editor closes. LibreOffice
// reads the uploaded file back.
TEST_F(OrderExportTest, EsportaSendsTheWholeOrderAsAnXlsOfLibreOffice)
{
    for (qint16 b = 1; b <= 21; ++b)
        scrivi(riga(b, b == 2 ? "PZ" : "CT", 1.5, b, 12, 0, 10, 1000 + b));
    startup::posaModelli(s);
    ASSERT_TRUE(ts.esiste(QStringLiteral("C:\\tarvek\\origine.xls")));
    registerOrd02(s.windows(), s);
    auto *w = qobject_cast<ord02 *>(s.windows().show(QStringLiteral("ord02")));
    ASSERT_TRUE(w);
    w->findChild<QPushButton *>(QStringLiteral("Command3"))->click(); // next page
    ASSERT_EQ(s.prima_riga, 19);
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    w->findChild<QPushButton *>(QStringLiteral("Command9"))->click();
    EXPECT_EQ(ts.shown(),
              (QStringList{"Sei sicuro di voler trasmettere l'ordine ?", "FILE INVIATO CON SUCCESSO"}));
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("ord02")));
    ASSERT_TRUE(QFile::exists(caricato()));

    QTemporaryDir out;
    Office office;
    QString error;
    ASSERT_TRUE(office.convert({caricato()}, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                               out.path(), &error))
        << error.toStdString();
    QFile csv(out.filePath(QStringLiteral("ordine.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 21);
    EXPECT_EQ(rows[0], QStringLiteral("0000000000000,12,1,1001,RIGA 1,CT,12,1.5,10"));
    EXPECT_EQ(rows[1], QStringLiteral("0000000000000,2,2,1002,RIGA 2,PZ,12,1.5,10"));
    EXPECT_EQ(rows[20], QStringLiteral("0000000000000,252,21,1021,RIGA 21,CT,12,1.5,10"));
}

// A line kept with a fraction (a decimal terminal's 2,5) never reaches the server in the workbook,
// as it never does in the order file: "Esporta" names every such line and builds and sends nothing.
TEST_F(OrderExportTest, EsportaRefusesAQuantityWithAFractionNamingTheLine)
{
    scrivi(riga(1, "CT", 1.5, 3, 12, 0, 10, 1001));
    scrivi(riga(2, "CT", 1.5, 2.5, 12, 0, 10, 1002));
    scrivi(riga(3, "PZ", 1.5, 0.75, 1, 0, 10, 1003));
    startup::posaModelli(s);
    registerOrd02(s.windows(), s);
    auto *w = qobject_cast<ord02 *>(s.windows().show(QStringLiteral("ord02")));
    ASSERT_TRUE(w);
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command9")), Qt::LeftButton);
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral(
                  "Queste righe hanno una quantità che non è un numero intero: il foglio dell'ordine "
                  "NON viene creato né inviato finché la riga non è corretta.\n"
                  "Ordine 1/2024, riga 2, articolo 1002 RIGA 2: quantità 2,5\n"
                  "Ordine 1/2024, riga 3, articolo 1003 RIGA 3: quantità 0,75")});
    EXPECT_EQ(ultimo(ts.messages()).icon, msg::Icon::Critical);
    // The program's own title: the sending's boxes alone carry another.
    EXPECT_TRUE(ultimo(ts.messages()).title.isEmpty()) << ultimo(ts.messages()).title.toStdString();
    EXPECT_FALSE(ts.esiste(QStringLiteral("C:\\tarvek\\ordine.xls")));
    EXPECT_FALSE(QFile::exists(caricato()));
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("ord02")));
}

// A template that cannot be read (a folder takes its name): the workbook is not made, the box says
// why under the program's own title, nothing is asked or sent.
TEST_F(OrderExportTest, ATemplateThatCannotBeReadIsToldUnderTheProgramsTitle)
{
    scrivi(riga(1, "CT", 1.5, 3, 12, 0, 10, 1001));
    ASSERT_TRUE(QDir().mkpath(ts.local(QStringLiteral("C:\\tarvek\\origine.xls"))));
    EXPECT_FALSE(orders::exce(s));
    ASSERT_EQ(ts.shown().size(), 1) << ts.shown().join('|').toStdString();
    EXPECT_EQ(ultimo(ts.messages()).icon, msg::Icon::Critical);
    EXPECT_TRUE(ultimo(ts.messages()).title.isEmpty()) << ultimo(ts.messages()).title.toStdString();
    EXPECT_FALSE(QFile::exists(caricato()));
}
