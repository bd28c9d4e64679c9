#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/startup.h"
#include "database/schema.h"
#include "download/aggiornamento.h"
#include "download/listino_support.h"
#include "download/trxlis.h"
#include "invoices/fatture.h"
#include "invoices/invoices_fixture.h"
#include "platform/print/recordingprinter.h"
#include "platform/vb/vb.h"
#include "promotions/offerte.h"
#include "promotions/promo_fixture.h"
#include "spreadsheets/foglio_support.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/terminals_support.h"
#include "support/testdata.h"
#include "support/testservers.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// Every long job of the program (the imports, the file building, the prints, the offers, the
// workbooks), each started by its own button: a click the user makes while it runs, on that button
// or on another window, is dropped, not run once the job has returned. The clicks are made at
// every sign the job gives that it runs (its progress bar, its counters and status boxes, a page of
// its print, the catalogue it announces), and at its start; they reach the program as the window
// system's do, at its next look at its input.

namespace {

// A recording printer that tells each page begun and each document written: a print's signs that
// it runs, the PDF's writing included.
class BackendConSegni : public RecordingBackend
{
public:
    BackendConSegni(QString device, QString pdf, std::shared_ptr<RecordingLog> log,
                    std::function<void()> segno)
        : RecordingBackend(std::move(device), std::move(pdf), std::move(log)), m_segno(std::move(segno))
    {}
    bool beginPage(PageOrientation orientation, bool firstPage, QString *error) override
    {
        m_segno();
        return RecordingBackend::beginPage(orientation, firstPage, error);
    }
    bool finishDocument(QString *error) override
    {
        m_segno();
        return RecordingBackend::finishDocument(error);
    }

private:
    std::function<void()> m_segno;
};

class StampantiConSegni : public PrinterFactory
{
public:
    std::unique_ptr<Printer> create(const QString &deviceName, const QString &pdfFile = {}) override
    {
        const QString file = Printer::isPdfDevice(deviceName)
                                 ? (pdfFile.isEmpty() ? Printer::defaultPdfFile() : pdfFile)
                                 : QString();
        return std::make_unique<Printer>(deviceName,
                                         std::make_unique<BackendConSegni>(deviceName, file, log, [this] {
                                             if (segno)
                                                 segno();
                                         }));
    }
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::function<void()> segno;
};

struct Lavoro;

// A shop on 5 March 2024 with every window of the program, a catalogue of articles with barcodes
// and the current order 2024/1.
class LavoriLunghiTest : public ::testing::TestWithParam<Lavoro>
{
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(t.negozioDelCinqueMarzo(QStringLiteral("BOTTEGA DI PROVA"),
                                                        {{QStringLiteral("codfat"), QStringLiteral("123")}}));
        s.codice_cedi = 123;
        auto stampanti = std::make_unique<StampantiConSegni>();
        this->stampanti = stampanti.get();
        s.setPrinterFactory(std::move(stampanti));
        s.stampante_predefinita = QStringLiteral("PDFCreator");
        // 300 articles with a barcode each.
        s.dati.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                           "INSERT INTO articolo (codart, desart, umart, imbart, ivart, przart, przoff, "
                           "ea1art, tipges, desgru, "
                           "dessot, codgru, tipart) SELECT i, 'ARTICOLO ' || i, 'CT', 6, 10, 1.5, 0, "
                           "8000000000000 + i, 'M', "
                           "'PASTA', 'SECCA', 40, '1' FROM n"));
        s.dati.exec(
            QStringLiteral("INSERT INTO codean (eanare, codare) SELECT ea1art, codart FROM articolo"));
        testdata::testa(s.dati, 2024, 1,
                        {{QStringLiteral("dataor"), QStringLiteral("2024-03-05 00:00:00")},
                         {QStringLiteral("fl3ts"), QStringLiteral("I")},
                         {QStringLiteral("codlis"), QStringLiteral("01")}});
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("05/03/2024"));
        app::registerWindows(s);
    }
    void TearDown() override
    {
        s.windows().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget *mostra(const char *finestra) { return s.windows().show(QString::fromLatin1(finestra)); }
    static QAbstractButton *bottone(QWidget *w, const char *nome)
    {
        return w ? w->findChild<QAbstractButton *>(QString::fromLatin1(nome)) : nullptr;
    }
    // Lines of the current order.
    void righe(int quante)
    {
        for (int i = 1; i <= quante; ++i)
            testdata::riga(s.dati, 2024, 1, i,
                           {{QStringLiteral("articoli"), i},
                            {QStringLiteral("quantita"), 2},
                            {QStringLiteral("prezzo"), 1.5},
                            {QStringLiteral("imballo"), 6},
                            {QStringLiteral("unitam"), QStringLiteral("CT")},
                            {QStringLiteral("descrizione"), QStringLiteral("ARTICOLO %1").arg(i)},
                            {QStringLiteral("eanrig"), QString::number(8000000000000 + i)}});
    }
    // The current order chosen to send in mode 3 (the order file).
    void daInviare()
    {
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X' WHERE anno = 2024 AND numero = 1"));
        s.modo_invio = 3;
    }
    // The distributor's order server: a loopback FTP account, without TLS; the notice mail to a
    // loopback mail server.
    bool serverOrdini()
    {
        ftp = std::make_unique<FtpTestServer>();
        smtp = std::make_unique<SmtpTestServer>();
        if (ftp->port() == 0 || smtp->port() == 0 ||
            !QDir(ftp->folder()).mkpath(QStringLiteral("tarvek.it/tarvek")))
            return false;
        allowPlain(s.local(QStringLiteral("C:\\tarvek\\server.ini")),
                   {servers::ordini().name, QStringLiteral("server_posta")});
        net::ServerRole r = servers::ordini();
        r.host = QStringLiteral("127.0.0.1");
        r.port = ftp->port();
        r.user = FtpTestServer::user();
        servers::settings(s).store(r);
        QString errore;
        if (!servers::settings(s).storePassword(r, FtpTestServer::password(), &errore))
            return false;
        s.dati.update(QStringLiteral("clienti"),
                      {{QStringLiteral("postad"), QStringLiteral("ufficio@example.com")},
                       {QStringLiteral("server"), QStringLiteral("127.0.0.1")}},
                      QStringLiteral("codcliente = 1"));
        s.porta_smtp = smtp->port();
        return true;
    }
    // The server of the pending order workbook, which the workbook windows try at their opening:
    // nobody answers.
    void aggiornamentiChiusi()
    {
        net::ServerRole chiuso = servers::aggiornamenti();
        chiuso.host = QStringLiteral("127.0.0.1");
        chiuso.port = closedPort();
        servers::settings(s).store(chiuso);
    }
    // The offers file of one promotion, an offer for each of the first articles, and the
    // participation file.
    void offerte(int articoli)
    {
        struct Offerta : PromoTest
        {
            using PromoTest::offerta;
        };
        QString testo;
        for (int i = 1; i <= articoli; ++i)
            testo += promozioni::scriviOfferta(Offerta::offerta(2024, 31, i, 8000000000000 + i, 900)) +
                     QStringLiteral("\r\n");
        t.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"), textfile::toCp1252(testo));
        t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
    }
    // The price list of the download and of "Manuale", in the data folder.
    void listino(int articoli)
    {
        QString testo;
        for (int i = 1; i <= articoli; ++i)
            testo += listinotest::riga(listinotest::articolo(i, QStringLiteral("0012500"),
                                                             QString::number(8000000000000 + i))) +
                     QStringLiteral("\r\n");
        t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), textfile::toCp1252(testo));
        t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
    }

    CoreTestSession t;
    Session &s = t.session();
    StampantiConSegni *stampanti = nullptr;
    std::unique_ptr<FtpTestServer> ftp;
    std::unique_ptr<SmtpTestServer> smtp;
};

struct Lavoro
{
    const char *nome;
    // Prepares the job's input, opens its window and gives the button that starts it.
    std::function<QAbstractButton *(LavoriLunghiTest &)> prepara;
    // The job moves a bar, a counter or a status box, prints or announces the catalogue.
    bool segni = true;
};

void PrintTo(const Lavoro &l, std::ostream *os)
{
    *os << l.nome;
}

const Lavoro lavori[] = {
    {"AggiornamentoListini",
     [](LavoriLunghiTest &f) {
         QWidget *w = f.mostra("TrxLis");
         auto *finestra = qobject_cast<TrxLis *>(w);
         if (finestra)
             finestra->setPassiEsterni({[&f](const download::SceltaAggiornamento &) {
                                            f.listino(300);
                                            return true;
                                        },
                                        {}});
         return LavoriLunghiTest::bottone(w, "Cmd_ric");
     }},
    {"AggiornamentoListiniManuale",
     [](LavoriLunghiTest &f) {
         f.listino(300);
         return LavoriLunghiTest::bottone(f.mostra("TrxLis"), "Command2");
     }},
    // The offers window imports at its opening, from the main window's button.
    {"Offerte",
     [](LavoriLunghiTest &f) {
         f.offerte(300);
         return LavoriLunghiTest::bottone(f.mostra("Main"), "Command4");
     }},
    {"ListinoPdf",
     [](LavoriLunghiTest &f) {
         QByteArray testo;
         for (int i = 1; i <= 300; ++i) {
             QString riga = vb::fixed(QString::number(i), 9) +
                            vb::fixed(QStringLiteral("ARTICOLO %1").arg(i), 30) + QStringLiteral("CT 1204") +
                            QStringLiteral("0012345") + QString::number(8000000000000 + i) +
                            vb::fixed(QStringLiteral("PASTA"), 20);
             riga = vb::fixed(riga, 147) + QStringLiteral("101   04/03/202417/03/2024");
             testo += vb::fixed(riga, 181).toLatin1() + "1\r\n";
         }
         f.t.scriviFile(QStringLiteral("C:\\tarvek\\lisdrave.txt"), testo);
         return LavoriLunghiTest::bottone(f.mostra("prt02"), "Command1");
     }},
    {"StampaInventario",
     [](LavoriLunghiTest &f) {
         f.s.file_azienda = QStringLiteral("C:\\tarvek\\datiazi.txt");
         f.s.percorso_inventario = QStringLiteral("C:\\tarvek\\datinv.db");
         f.t.scriviFile(f.s.file_azienda, QByteArray("123") + QByteArray(111, ' '));
         const QString inventario = f.t.local(f.s.percorso_inventario);
         if (!schema::createDatabase(inventario, schema::Kind::Inventory))
             return static_cast<QAbstractButton *>(nullptr);
         Database inv;
         inv.open(inventario);
         inv.exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO inventario (anno, mese, articolo, ean, imballo, prezzo, quantita, Colli, "
             "descrizione, "
             "iva, unitam, totrig) SELECT 2024, 3, i, 8000000000000 + i, 6, 1.5, 2, 2, 'ARTICOLO ' || i, 10, "
             "'CT', 3 FROM n"));
         QWidget *w = f.mostra("prt01a");
         if (w) {
             controls::type(*w, "Annow", QStringLiteral("2024"));
             controls::type(*w, "mesew", QStringLiteral("3"));
         }
         return LavoriLunghiTest::bottone(w, "Command1");
     }},
    {"ArticoliVariati",
     [](LavoriLunghiTest &f) {
         f.s.dati.exec(QStringLiteral("INSERT INTO variazioni (codart, desart, przart, przvec, perc, ea1art) "
                                      "SELECT codart, desart, 2.0, "
                                      "1.5, 33, ea1art FROM articolo"));
         f.t.messages().script(msg::Answer::Yes);
         return LavoriLunghiTest::bottone(f.mostra("art08"), "Command1");
     }},
    {"FoglioPromozione",
     [](LavoriLunghiTest &f) {
         f.offerte(300);
         QWidget *offerte = f.mostra("art16t");
         if (!offerte)
             return static_cast<QAbstractButton *>(nullptr);
         controls::click(*offerte, "Command2");
         QWidget *promozione = f.s.windows().find(QStringLiteral("art19"));
         if (promozione)
             controls::click(*promozione, "Command10");
         return LavoriLunghiTest::bottone(promozione, "Command8");
     }},
    {"StampaOrdine",
     [](LavoriLunghiTest &f) {
         f.righe(300);
         return LavoriLunghiTest::bottone(f.mostra("ord02"), "Command4");
     }},
    // "Esporta": the order's workbook written from its template, then, on a yes, up to a server
    // where nobody answers. It shows only the hourglass and its messages.
    {"EsportaOrdineLibreOffice",
     [](LavoriLunghiTest &f) {
         f.righe(300);
         startup::posaModelli(f.s);
         f.aggiornamentiChiusi();
         f.t.messages().script(msg::Answer::Yes);
         return LavoriLunghiTest::bottone(f.mostra("ord02"), "Command9");
     },
     false},
    // The program update and the manual, from a server where nobody answers: they show only the
    // hourglass and their message.
    {"AggiornamentoSoftware",
     [](LavoriLunghiTest &f) {
         f.aggiornamentiChiusi();
         return LavoriLunghiTest::bottone(f.mostra("agg_software"), "Command1");
     },
     false},
    {"ManualeDelProgramma",
     [](LavoriLunghiTest &f) {
         f.aggiornamentiChiusi();
         return LavoriLunghiTest::bottone(f.mostra("trxManuale"), "Command1");
     },
     false},
    {"CreaFileOrdini",
     [](LavoriLunghiTest &f) {
         f.righe(300);
         f.daInviare();
         QWidget *w = f.mostra("trxordM");
         if (auto *data = w ? w->findChild<QLineEdit *>(QStringLiteral("datcow")) : nullptr)
             data->setText(QStringLiteral("12-03-2024"));
         return LavoriLunghiTest::bottone(w, "Command1");
     }},
    {"CreaAggiuntaOrdini",
     [](LavoriLunghiTest &f) {
         f.righe(300);
         f.daInviare();
         return LavoriLunghiTest::bottone(f.mostra("trxordM"), "Command4");
     }},
    {"InviaOrdini",
     [](LavoriLunghiTest &f) {
         f.righe(300);
         f.daInviare();
         if (!f.serverOrdini())
             return static_cast<QAbstractButton *>(nullptr);
         QWidget *w = f.mostra("trxordM");
         // Built once the window is active: its activation offers the build again.
         QCoreApplication::processEvents();
         if (auto *data = w ? w->findChild<QLineEdit *>(QStringLiteral("datcow")) : nullptr)
             data->setText(QStringLiteral("12-03-2024"));
         if (QAbstractButton *crea = LavoriLunghiTest::bottone(w, "Command1"))
             QTest::mouseClick(crea, Qt::LeftButton);
         return LavoriLunghiTest::bottone(w, "Command3");
     }},
    {"OrdinePuntoVendita",
     [](LavoriLunghiTest &f) {
         QStringList righe{QStringLiteral("A15/03/xx0001203") + QString(33, u' ')};
         for (int i = 1; i <= 300; ++i)
             righe << QStringLiteral("B") + QString::number(8000000000000 + i) + QStringLiteral("00002");
         f.t.scriviFile(QStringLiteral("C:\\tarvek\\ORD001.TXT"),
                        righe.join(QStringLiteral("\r\n")).toLatin1());
         QWidget *w = f.mostra("arc04");
         if (w)
             controls::clickEntry(*w, "File1", QStringLiteral("ORD001.TXT"));
         return LavoriLunghiTest::bottone(w, "Command1");
     }},
    {"Letture",
     [](LavoriLunghiTest &f) {
         QStringList righe;
         for (int i = 1; i <= 300; ++i)
             righe << terminalstest::zadoRecord(QString::number(8000000000000 + i), QStringLiteral("000002"));
         f.t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), terminalstest::crlf(righe));
         return LavoriLunghiTest::bottone(f.mostra("trxpdt3100"), "Command1");
     }},
    {"ArchivioTerminale",
     [](LavoriLunghiTest &f) { return LavoriLunghiTest::bottone(f.mostra("Ord06a"), "Command1"); }},
    {"FoglioOrdine",
     [](LavoriLunghiTest &f) {
         f.aggiornamentiChiusi();
         std::vector<foglitest::Riga> righe;
         for (int i = 1; i <= 300; ++i)
             righe.push_back({2.0, double(8000000000000 + i)});
         QString errore;
         if (!foglitest::scriviXlsx(f.t.local(QStringLiteral("C:\\tarvek\\ordine.xlsx")),
                                    {{QStringLiteral("O"), righe}}, &errore))
             return static_cast<QAbstractButton *>(nullptr);
         QWidget *w = f.mostra("lis06b");
         if (w) {
             controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
             controls::click(*w, "nor");
         }
         return LavoriLunghiTest::bottone(w, "Command4");
     }},
    {"ListinoFornitore",
     [](LavoriLunghiTest &f) {
         std::vector<foglitest::Riga> righe;
         for (int i = 1; i <= 300; ++i)
             righe.push_back({QString::number(8000000000000 + i), double(i)});
         QString errore;
         if (!foglitest::scriviXlsx(f.t.local(QStringLiteral("C:\\tarvek\\listino.xlsx")),
                                    {{QStringLiteral("L"), righe}}, &errore))
             return static_cast<QAbstractButton *>(nullptr);
         f.t.inserisciNegozio({{QStringLiteral("posiz1"), QStringLiteral("0")},
                               {QStringLiteral("posiz7"), QStringLiteral("1")}});
         QWidget *w = f.mostra("for01");
         if (!w)
             return static_cast<QAbstractButton *>(nullptr);
         w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
         controls::type(*w, "numfatw", QStringLiteral("listino.xlsx"));
         f.t.messages().script(msg::Answer::Yes);
         return LavoriLunghiTest::bottone(w, "Command2");
     }},
    {"FatturaFornitore",
     [](LavoriLunghiTest &f) {
         QByteArray testo;
         for (int i = 1; i <= 300; ++i)
             testo += InvoicesTest::drave(QStringLiteral("05032024"), QString::number(8000000000000 + i),
                                          QStringLiteral("000001200"), QStringLiteral("00000123450"),
                                          QStringLiteral("22"))
                          .toLatin1() +
                      "\r\n";
         const QString cartella =
             invoices::cartellaFatture(invoices::Fornitore::Dravonelli, QStringLiteral("C:"));
         f.t.scriviFile(cartella + QStringLiteral("0000005.txt"), testo);
         QWidget *w = f.mostra("lis09");
         if (w)
             controls::clickEntry(*w, "File1", QStringLiteral("0000005.txt"));
         return LavoriLunghiTest::bottone(w, "Command1");
     }},
};

TEST_P(LavoriLunghiTest, AClickMadeWhileItRunsIsDropped)
{
    const Lavoro &lavoro = GetParam();
    QPointer<QAbstractButton> proprio = lavoro.prepara(*this);
    ASSERT_TRUE(proprio) << lavoro.nome;
    ASSERT_TRUE(proprio->isVisible() && proprio->isEnabled()) << t.shown().join(u'|').toStdString();
    QWidget *finestra = proprio->window();

    // Another window's button, at hand all along.
    QPushButton altro(QStringLiteral("Listino"));
    altro.setAttribute(Qt::WA_ShowWithoutActivating);
    altro.show();
    // The windows settle (shown, activated) before the job: what they do then is no sign of it.
    QCoreApplication::processEvents();
    int altri = 0;
    QObject::connect(&altro, &QPushButton::clicked, [&] { ++altri; });
    // Pressed: a window that closes at the end of its job may be gone before its click ends.
    int propri = 0;
    QObject::connect(proprio, &QAbstractButton::pressed, [&] { ++propri; });

    // At each sign, unless a click waits already: a click on the other window and one on the job's
    // own button, at the program's next look at its input.
    bool inCorso = false;
    bool inAttesa = false;
    bool cliccando = false; // what the clicks themselves stir (a box left by the focus) is no sign
    int segni = 0;
    const auto segno = [&] {
        if (!inCorso || cliccando)
            return;
        ++segni;
        if (inAttesa)
            return;
        inAttesa = true;
        QTimer::singleShot(0, &altro, [&] {
            inAttesa = false;
            cliccando = true;
            QTest::mouseClick(&altro, Qt::LeftButton);
            if (proprio && proprio->isVisible())
                QTest::mouseClick(proprio, Qt::LeftButton);
            cliccando = false;
        });
    };
    for (auto *barra : finestra->findChildren<QProgressBar *>())
        QObject::connect(barra, &QProgressBar::valueChanged, &altro, segno);
    for (auto *box : finestra->findChildren<QLineEdit *>())
        QObject::connect(box, &QLineEdit::textChanged, &altro, segno);
    for (auto *box : finestra->findChildren<QPlainTextEdit *>())
        QObject::connect(box, &QPlainTextEdit::textChanged, &altro, segno);
    QObject::connect(&s.links(), &WindowLinks::catalogoCambiato, &altro, segno);
    stampanti->segno = segno;

    inCorso = true;
    segno();
    QTest::mouseClick(proprio, Qt::LeftButton);

    inCorso = false;
    stampanti->segno = {};
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    const std::string messaggi = t.shown().join(u'|').toStdString();
    if (lavoro.segni) {
        EXPECT_GT(segni, 1) << "the job showed no sign that it runs; " << messaggi;
    }
    EXPECT_EQ(altri, 0) << "a click on another window made during the job ran after it";
    EXPECT_EQ(propri, 1) << "a click on the job's button made during the job ran after it";
}

INSTANTIATE_TEST_SUITE_P(OgniLavoro, LavoriLunghiTest, ::testing::ValuesIn(lavori),
                         [](const ::testing::TestParamInfo<Lavoro> &i) { return std::string(i.param.nome); });

} // namespace
