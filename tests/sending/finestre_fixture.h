#pragma once

#include "app/windowcatalog.h"
#include "core/servers.h"
#include "download/importlistino.h"
#include "download/listino_support.h"
#include "flyer_fixture.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/lists/art07.h"
#include "orders/lists/art07logic.h"
#include "orders/lists/ord01.h"
#include "orders/lists/ord03.h"
#include "orders/lists/ord03logic.h"
#include "orders/orderstore.h"
#include "platform/files/settingsfile.h"
#include "platform/files/textfile.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/workbook/office.h"
#include "promotions/importofferte.h"
#include "promotions/offerte.h"
#include "readings/tracciato.h"
#include "sending/contenuto.h"
#include "sending/incorso.h"
#include "sending/shopmail.h"
#include "sending/windows/finestrainvio.h"
#include "sending_fixture.h"
#include "support/controls.h"
#include "support/fulldisk.h"
#include "support/nokeyring.h"
#include "support/testservers.h"
#include "terminals/engine/readingimport.h"

#include <algorithm>
#include <functional>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

// The order-transfer windows driven as the clerk does, with the loopback servers.

using namespace sending;

// Said once for each connection whose typed password the keyring cannot keep, word for word.
inline const QString invioPasswordNonConservata = QStringLiteral(
    "La password scritta vale solo per questo invio o scaricamento: il portachiavi del sistema "
    "non è disponibile e non può conservarla, quindi sarà chiesta di nuovo la prossima volta.");

template <class W> W *figlio(QWidget &w, const char *name)
{
    W *c = w.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline QString testo(QWidget &w, const char *name)
{
    return figlio<QLineEdit>(w, name)->text();
}

inline bool allegatoPdf(const QVariantMap &mail)
{
    const QVariantList a = mail.value(QStringLiteral("attachments")).toList();
    return a.size() == 1 &&
           QByteArray::fromBase64(a.first().toMap().value(QStringLiteral("data")).toByteArray())
               .startsWith("%PDF");
}

inline bool attivo(QWidget &w, const char *name)
{
    return figlio<QWidget>(w, name)->isEnabled();
}

// The record of the sending in flight at `path` rewritten, as an earlier version of the program
// would have written it: `cambia` takes what it holds.
inline void riscriviRegistro(const QString &path, const std::function<void(QJsonObject &)> &cambia)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    ASSERT_NO_FATAL_FAILURE(cambia(o));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
}

// The roads a sending takes from the windows.
struct Strada
{
    const char *nome;
    qint16 modo;
    bool soloPdf;      // the PDF-only window, else the main one
    bool diretto;      // the order server takes files under their own name at once
    const char *crea;  // the button that builds
    bool marca = true; // the road marks what it sent (the user's mail program does not)
};

inline const Strada strade[] = {
    {"FTP, nome di passaggio", 3, false, false, "Command1"},
    {"FTP diretto", 3, false, true, "Command1"},
    {"Crea Aggiunta", 3, false, false, "Command4"},
    {"FTP, cartella dell'agente", 4, false, false, "Command1"},
    {"posta, finestra principale", 0, false, false, "Command1"},
    {"posta, solo PDF", 0, true, false, "Command1"},
    {"programma di posta, solo PDF", 1, true, false, "Command1", false},
};

// A road that sends a document built in a window, and the document it sends.
struct Via
{
    const char *nome;
    qint16 modo;
    bool soloPdf;
    sending::Documento documento;
    bool diretto = false; // the order file up under its own name

    static Via ftp() { return {"FTP, file d'ordine", 3, false, sending::Documento::FileOrdine}; }
    static Via ftpDiretto()
    {
        return {"FTP diretto, file d'ordine", 3, false, sending::Documento::FileOrdine, true};
    }
    static Via posta() { return {"posta, finestra principale", 0, false, sending::Documento::Reparti}; }
    static Via pdf() { return {"posta, solo PDF", 0, true, sending::Documento::TipiDiMerce}; }
};

class FinestreTest : public SendingTest
{
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        s.percorso_client = QStringLiteral("C:\\tarvek\\client.db");
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("04/03/2024"));
        ordiniIniziali();
    }

    // Two chosen orders of the year (10,50 and 2,25; 3 and 4 cartons), one of another year.
    void ordiniIniziali()
    {
        testa(2024, 1);
        testa(2024, 2);
        testa(2023, 9);
        Riga r;
        r.totrig = 10.5;
        r.quantita = 3;
        riga(r);
        r.numero = 2;
        r.totrig = 2.25;
        r.quantita = 4;
        r.descrizione = QStringLiteral("RISO");
        riga(r);
        r.anno = 2023;
        r.numero = 9;
        r.totrig = 100;
        riga(r);
    }

    // The standard transport, its mail going to the loopback SMTP server on porta.
    static Transport postaInLocale(int porta)
    {
        Transport t = Transport::standard();
        t.mailer = [porta, mailer = t.mailer](const net::Endpoint &e) {
            net::Endpoint loopback = e;
            loopback.port = porta;
            return mailer(loopback);
        };
        return t;
    }

    // A second line of order 2, of an article in promotion (a row of locmo).
    void rigaInPromozione(double totrig = 0, double quantita = 1)
    {
        Riga r;
        r.numero = 2;
        r.bns = 2;
        r.articoli = 88;
        r.totrig = totrig;
        r.quantita = quantita;
        riga(r);
        s.dati.insert(QStringLiteral("locmo"), {{QStringLiteral("articoli"), QStringLiteral(" 88 ")}});
    }

    // The order server on the loopback account, its password left to ask (no keyring keeps one).
    void ordiniSenzaPassword(const FtpTestServer &ftp)
    {
        net::ServerRole r = servers::ordini();
        r.host = QStringLiteral("127.0.0.1");
        r.port = ftp.port();
        r.user = FtpTestServer::user();
        servers::settings(s).store(r);
        ASSERT_TRUE(QDir(ftp.folder()).mkpath(QStringLiteral("tarvek.it/tarvek")));
    }

    // The files in the server's orders folder.
    static QStringList sulServer(const FtpTestServer &ftp)
    {
        return QDir(ftp.folder() + QStringLiteral("/tarvek.it/tarvek")).entryList(QDir::Files, QDir::Name);
    }

    // Order 1 grows to 1,000 lines: its file, over 64 KB, cannot reach the server in one read
    // before a line drops.
    void ordineGrande()
    {
        s.dati.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO movimenti (bannoc, bnumer, bns, articoli, eanrig, descrizione, unitam, imballo, "
            "prezzo, quantita, totrig, iva, tipart, codgru, desgru, dessot, bflag3, sel) "
            "SELECT 2024, 1, i, 100 + i, '8001234567890', 'ARTICOLO ' || i, 'CT', 6, 1, 1, 0, 10, '1', "
            "40, 'PASTA', 'SECCA', 0, '' FROM n"));
        s.dati.exec(QStringLiteral("INSERT OR IGNORE INTO articolo (codart) SELECT articoli FROM movimenti"));
    }

    // Every file on the loopback account, by its path there.
    static QStringList tuttiSulServer(const FtpTestServer &ftp)
    {
        QStringList files;
        QDirIterator it(ftp.folder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(ftp.folder()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    QString statoFinestra(QWidget &w) { return figlio<QPlainTextEdit>(w, "txtStatus")->toPlainText(); }

    // Every server role on the loopback account: the order server, the agents' folder and the
    // documents server, each taking files under their own name at once when diretto; the shop's
    // mail on the loopback mail server.
    void serverInLocale(const FtpTestServer &ftp, const SmtpTestServer &smtp, bool diretto)
    {
        perFtp(ftp, smtp, diretto);
        for (const net::ServerRole *role : {&servers::aggiornamenti(), &servers::documenti()})
            ASSERT_NO_FATAL_FAILURE(ruoloInLocale(*role, ftp, diretto));
        for (const char *folder : {"tarvek.it/AGENTI/AGENTE1", "tarvek.it/clienti/ordini"})
            ASSERT_TRUE(QDir(ftp.folder()).mkpath(QString::fromLatin1(folder)));
    }

    // The orders of the fixture as it starts, whatever a case before changed or deleted.
    void ordiniDaCapo()
    {
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        ordiniIniziali();
        // With article 100 in the catalogue, every line names it as the catalogue does: none is
        // kept back as a line whose code now names another product.
        if (articoloInCatalogo)
            s.dati.exec(QStringLiteral("UPDATE movimenti SET descrizione = ?"), {*articoloInCatalogo});
    }
    std::optional<QString> articoloInCatalogo;

    // Article 100 as the distributor's price list gives it and as the fixture's lines name it, and
    // article 101, the same but for its barcode.
    static listinotest::Articolo articoloDelListino(int codice = 100)
    {
        listinotest::Articolo a = listinotest::articolo(codice, QStringLiteral("0010000"),
                                                        codice == 100 ? QStringLiteral("8001234567890")
                                                                      : QStringLiteral("8001234567906"));
        a.descrizione = QStringLiteral("ARTICOLO");
        a.unita = QStringLiteral("CT");
        a.imballo = QStringLiteral("006");
        a.iva = QStringLiteral("10");
        a.gruppo = QStringLiteral("PASTA");
        a.sottogruppo = QStringLiteral("SECCA");
        a.codgru = QStringLiteral("040");
        a.tipo = QStringLiteral("1");
        a.lunga = QStringLiteral("ARTICOLO DI PROVA");
        return a;
    }

    // The price list of articles 100 and 101, article 100 changed by `cambia`, imported as the
    // distributor's download imports it (its offers cleared).
    void listinoImportato(const std::function<void(listinotest::Articolo &)> &cambia = {})
    {
        listinotest::Articolo cento = articoloDelListino();
        if (cambia)
            cambia(cento);
        const download::ImportListinoOutcome esito =
            listinotest::scaricato(s, {cento, articoloDelListino(101)});
        ASSERT_TRUE(esito.done()) << esito.messaggio.toStdString();
    }

    // The distributor's price list gives articles 100 and 101, which every line of ordiniDelListino
    // names, to other products, imported as its download imports it: every such line's code now
    // names another product.
    void listinoAdAltriProdotti()
    {
        listinotest::Articolo cento = articoloDelListino(100), centouno = articoloDelListino(101);
        cento.descrizione = QStringLiteral("OLIO DI SEMI");
        cento.lunga = QStringLiteral("OLIO DI SEMI DI GIRASOLE");
        centouno.descrizione = QStringLiteral("ACETO DI VINO");
        centouno.lunga = QStringLiteral("ACETO DI VINO ROSSO");
        const download::ImportListinoOutcome esito = listinotest::scaricato(s, {cento, centouno});
        ASSERT_TRUE(esito.done()) << esito.messaggio.toStdString();
        ASSERT_EQ(
            s.dati.scalar(QStringLiteral("SELECT trim(desart) FROM articolo WHERE codart = 100")).toString(),
            QStringLiteral("OLIO DI SEMI"));
    }

    // The fixture's orders, the catalogue as the price list gives it, and order 1's line as the
    // editor's totalling leaves it (3 cartons of 6 at 1,00 of article 100).
    void ordiniDelListino()
    {
        ordiniDaCapo();
        ASSERT_NO_FATAL_FAILURE(listinoImportato());
        // No promotion an offers import of a case before left.
        s.dati.exec(QStringLiteral("DELETE FROM locmo"));
        s.dati.exec(QStringLiteral("DELETE FROM locte"));
        s.dati.exec(QStringLiteral(
            "UPDATE movimenti SET totrig = 18, colli = 18 WHERE bannoc = 2024 AND bnumer = 1"));
        // The other orders' lines are of article 101, which no change touches.
        s.dati.exec(
            QStringLiteral("UPDATE movimenti SET articoli = 101, eanrig = ? WHERE NOT (bannoc = 2024 AND "
                           "bnumer = 1)"),
            {articoloDelListino(101).ean});
    }

    // The quick entry on order 1's line 1, as the editor opens it: the code and quantity typed
    // (kept when empty), the note, then CONFERMA, or the unit's option (which confirms).
    void inserimentoVeloce(const QString &codice, const QString &quantita, const QString &nota = {},
                           const char *unita = nullptr)
    {
        s.codice_cliente = 1;
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("04/03/2024"));
        Ord01 rapido(s, orders::veloce::Variante::Ord01);
        rapido.apriRiga(1);
        const auto scrivi = [&rapido](const char *casella, const QString &testo) {
            if (testo.isEmpty())
                return;
            auto *e = figlio<QLineEdit>(rapido, casella);
            e->clear();
            QTest::keyClicks(e, testo);
        };
        scrivi("codarw", codice);
        scrivi("colliw", quantita);
        scrivi("Notew", nota);
        if (unita)
            QTest::mouseClick(figlio<QRadioButton>(rapido, unita), Qt::LeftButton);
        else
            premi(rapido, "Command1");
        ASSERT_TRUE(ts.shown().isEmpty()) << ts.shown().join('|').toStdString();
    }

    // The order editor opened on order 1 (its opening refreshes the lines from the catalogue), and
    // what the clerk does in it.
    void editoreAperto(const std::function<void(QWidget &)> &fai = {})
    {
        s.codice_cliente = 1;
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("04/03/2024"));
        QWidget *editor = s.windows().show(QStringLiteral("ord02"));
        ASSERT_NE(editor, nullptr);
        if (fai)
            fai(*editor);
        s.windows().unloadAll();
        ASSERT_TRUE(ts.shown().isEmpty()) << ts.shown().join('|').toStdString();
    }

    // A change of order 1's line 1 (3 cartons of article 100) after a build, made as the clerk
    // makes it or as the program writes by itself, and the fields of what the documents carry that
    // it changes as they print them (none: the line is still the one that went). `resto`: what waits of
    // the line after a cut sending is settled (empty: nothing), as the settling says it; `prima`:
    // what stands before the build besides the fixture's orders of the price list; `andata`: what
    // else holds of line 1 once a cut sending is settled.
    struct CambioDiRiga
    {
        const char *nome;
        QList<sending::Campo> campi;
        std::function<void()> cambia;
        QString resto;
        std::function<void()> prima;
        std::function<void(const orders::Line &)> andata;
    };

    // Article 100's barcodes: the price list's, and two the catalogue's tools added (the third an
    // EAN-8).
    static QStringList barcodeDelCento()
    {
        return {articoloDelListino().ean, QStringLiteral("8001234567913"), QStringLiteral("12345670")};
    }

    // Order 1's line 1 as an import of a code the catalogue did not have left it: no article, the
    // barcode as the door handed it to the store.
    void rigaSenzaArticolo(const QString &barcode)
    {
        orders::Line l = orders::rigaIntera(s.dati, 2024, 1, 1).value_or(orders::Line{});
        ASSERT_EQ(l.bns, 1);
        l.articoli = 0;
        l.eanrig = barcode;
        ASSERT_TRUE(orders::rewriteEntry(s.dati, l));
    }

    // Article 100's other barcodes in the catalogue, as its tools add them.
    void altriBarcode()
    {
        for (const QString &b : barcodeDelCento().mid(1))
            s.dati.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (?, 100)"), {b});
    }

    // The changes of what names the line's product and its words: a line that named no article,
    // read from any of its article's barcodes, confirmed by the quick entry as it is or with another
    // quantity; its barcode an EAN-8 or a 13-digit code the door handed padded or as read; the
    // catalogue's 50 characters blank, missing, or gained after the build.
    std::vector<CambioDiRiga> cambiDelProdotto()
    {
        using sending::Campo;
        std::vector<CambioDiRiga> cambi;
        for (int n = 0; n < 3; ++n) {
            const QString barcode = barcodeDelCento().at(n);
            const auto prima = [this, barcode] {
                altriBarcode();
                ASSERT_NO_FATAL_FAILURE(rigaSenzaArticolo(barcode));
            };
            // The barcode it was read from stays the line's.
            const auto andata = [barcode](const orders::Line &l) {
                EXPECT_EQ(l.articoli, 100);
                EXPECT_EQ(l.eanrig, barcode);
            };
            static const char *const confermata[] = {
                "riga senza articolo dal primo barcode, inserimento veloce che la conferma",
                "riga senza articolo dal secondo barcode, inserimento veloce che la conferma",
                "riga senza articolo dal terzo barcode (EAN-8), inserimento veloce che la conferma"};
            static const char *const conAltraQuantita[] = {
                "riga senza articolo dal primo barcode, inserimento veloce di 5 cartoni",
                "riga senza articolo dal secondo barcode, inserimento veloce di 5 cartoni",
                "riga senza articolo dal terzo barcode (EAN-8), inserimento veloce di 5 cartoni"};
            cambi.push_back({confermata[n], {}, [this] { inserimentoVeloce({}, {}); }, {}, prima, andata});
            cambi.push_back({conAltraQuantita[n],
                             {Campo::Quantita, Campo::Importo},
                             [this] { inserimentoVeloce({}, QStringLiteral("5")); },
                             QStringLiteral("i 2 in più restano da inviare"),
                             prima,
                             andata});
        }
        static const char *const forme[] = {"riga senza articolo da un EAN-8 imbottito, totalizzazione",
                                            "riga senza articolo da un EAN-8 com'è letto, totalizzazione",
                                            "riga senza articolo da un EAN-13 imbottito, totalizzazione",
                                            "riga senza articolo da un EAN-13 com'è letto, totalizzazione"};
        for (int n = 0; n < 4; ++n) {
            const QString codice = n < 2 ? QStringLiteral("12345670") : QStringLiteral("8001234567890");
            const QString scritto = n % 2 == 0 ? codice.leftJustified(13) : codice;
            cambi.push_back({forme[n],
                             {},
                             [this] { editoreAperto(); },
                             {},
                             [this, codice, scritto] {
                                 ASSERT_NO_FATAL_FAILURE(listinoImportato(
                                     [codice](listinotest::Articolo &a) { a.ean = codice; }));
                                 ASSERT_NO_FATAL_FAILURE(rigaSenzaArticolo(scritto));
                             },
                             [codice](const orders::Line &l) { EXPECT_EQ(l.eanrig, codice); }});
        }
        // The documents printed 50 blanks for the description: the line's own words, which the quick
        // entry writes as the catalogue has them, were not printed.
        cambi.push_back(
            {"descrizione del listino di 50 spazi, inserimento veloce",
             {},
             [this] { inserimentoVeloce(articoloDelListino().ean, QStringLiteral("3")); },
             {},
             [this] {
                 ASSERT_NO_FATAL_FAILURE(
                     listinoImportato([](listinotest::Articolo &a) { a.lunga = QString(50, u' '); }));
                 s.dati.exec(QStringLiteral(
                     "UPDATE movimenti SET descrizione = 'articolo' WHERE bannoc = 2024 AND bnumer = 1"));
             }});
        // Without the catalogue's words they printed the line's own.
        cambi.push_back(
            {"descrizione del listino mancante, inserimento veloce",
             {Campo::Descrizione},
             [this] { inserimentoVeloce(articoloDelListino().ean, QStringLiteral("3")); },
             {},
             [this] {
                 s.dati.exec(QStringLiteral("UPDATE articolo SET desa50 = NULL WHERE codart = 100"));
                 s.dati.exec(QStringLiteral(
                     "UPDATE movimenti SET descrizione = 'articolo' WHERE bannoc = 2024 AND bnumer = 1"));
             }});
        // Words the article gained after the build went nowhere: the line that went keeps none.
        cambi.push_back(
            {"descrizione del listino avuta dopo la creazione, totalizzazione",
             {},
             [this] {
                 ASSERT_NO_FATAL_FAILURE(listinoImportato());
                 editoreAperto();
                 ASSERT_EQ(orders::rigaIntera(s.dati, 2024, 1, 1).value_or(orders::Line{}).des50,
                           articoloDelListino().lunga.leftJustified(50));
             },
             {},
             [this] {
                 s.dati.exec(QStringLiteral("UPDATE articolo SET desa50 = NULL WHERE codart = 100"));
                 s.dati.exec(
                     QStringLiteral("UPDATE movimenti SET des50 = NULL WHERE bannoc = 2024 AND bnumer = 1"));
             },
             [](const orders::Line &l) {
                 EXPECT_TRUE(l.des50.trimmed().isEmpty()) << l.des50.toStdString();
             }});
        return cambi;
    }

    std::vector<CambioDiRiga> cambiDiRiga()
    {
        using sending::Campo;
        const QString cento = articoloDelListino().ean;
        const auto listino = [this](std::function<void(listinotest::Articolo &)> cambia) {
            ASSERT_NO_FATAL_FAILURE(listinoImportato(std::move(cambia)));
        };
        const auto riscritta = [this](const QString &ean) {
            ASSERT_NO_FATAL_FAILURE(inserimentoVeloce(ean, QStringLiteral("3")));
        };
        return {
            {"articolo, inserimento veloce",
             {Campo::Articolo, Campo::Ean},
             [this] { inserimentoVeloce(articoloDelListino(101).ean, {}); },
             QStringLiteral("3 CT dell'articolo 101 restano da inviare")},
            {"unità, cella UM dell'editore",
             {Campo::Unita, Campo::Importo},
             [this] {
                 editoreAperto([](QWidget &e) {
                     controls::clickCell(*figlio<QAbstractItemView>(e, "flex1"), 0, OrderLinesModel::UM);
                 });
             },
             QStringLiteral("3 PZ restano da inviare")},
            {"unità, inserimento veloce",
             {Campo::Unita, Campo::Importo},
             [this] { inserimentoVeloce({}, {}, {}, "Option2"); },
             QStringLiteral("3 PZ restano da inviare")},
            {"quantità, inserimento veloce",
             {Campo::Quantita, Campo::Importo},
             [this] { inserimentoVeloce({}, QStringLiteral("7")); },
             QStringLiteral("i 4 in più restano da inviare")},
            {"EAN, listino e inserimento veloce",
             {Campo::Ean},
             [=] {
                 listino([](listinotest::Articolo &a) { a.ean = QStringLiteral("8001234567920"); });
                 riscritta(QStringLiteral("8001234567920"));
             }},
            // The documents print the catalogue's 50 characters, not the line's own words.
            {"descrizione, listino e inserimento veloce",
             {},
             [=] {
                 listino([](listinotest::Articolo &a) { a.descrizione = QStringLiteral("ARTICOLO NUOVO"); });
                 riscritta(cento);
             }},
            {"descrizione del listino, scarico del listino",
             {},
             [=] {
                 listino([](listinotest::Articolo &a) { a.lunga = QStringLiteral("ARTICOLO RINOMINATO"); });
             }},
            {"imballo, listino e inserimento veloce",
             {Campo::Imballo, Campo::Importo},
             [=] {
                 listino([](listinotest::Articolo &a) { a.imballo = QStringLiteral("012"); });
                 riscritta(cento);
             }},
            // The department document prints the amount with its VAT.
            {"IVA, listino e inserimento veloce",
             {Campo::Iva, Campo::Importo},
             [=] {
                 listino([](listinotest::Articolo &a) { a.iva = QStringLiteral("22"); });
                 riscritta(cento);
             }},
            {"prezzo, listino e inserimento veloce",
             {Campo::Prezzo, Campo::Importo},
             [=] {
                 listino([](listinotest::Articolo &a) { a.prezzo = QStringLiteral("0020000"); });
                 riscritta(cento);
             }},
            {"importo, totalizzazione dell'editore",
             {Campo::Importo},
             [this] { editoreAperto(); },
             {},
             // Written by the article list's rule, to four decimals; the editor's totalling rounds it.
             [this] {
                 s.dati.exec(QStringLiteral(
                     "UPDATE movimenti SET totrig = 18.0882 WHERE bannoc = 2024 AND bnumer = 1"));
             }},
            // Printed to the cent, the same.
            {"importo sotto il centesimo, totalizzazione dell'editore",
             {},
             [this] { editoreAperto(); },
             {},
             [this] {
                 s.dati.exec(QStringLiteral(
                     "UPDATE movimenti SET totrig = 18.0012 WHERE bannoc = 2024 AND bnumer = 1"));
             }},
            {"nota, inserimento veloce",
             {Campo::Nota},
             [this] { inserimentoVeloce({}, {}, QStringLiteral("CONSEGNA AL MATTINO")); }},
            {"tipo di merce, listino e totalizzazione dell'editore",
             {},
             [=, this] {
                 listino([](listinotest::Articolo &a) { a.tipo = QStringLiteral("2"); });
                 editoreAperto();
             }},
            {"reparto, listino e totalizzazione dell'editore",
             {},
             [=, this] {
                 listino([](listinotest::Articolo &a) {
                     a.gruppo = QStringLiteral("CONDIMENTI");
                     a.codgru = QStringLiteral("050");
                 });
                 editoreAperto();
             }},
            {"offerta finita, listino e totalizzazione dell'editore",
             {},
             [=, this] {
                 listino({});
                 editoreAperto();
             },
             {},
             // The offers' import gave article 100 a flyer offer in March; the editor's totalling
             // put it on the line.
             [this] {
                 s.dati.exec(
                     QStringLiteral("UPDATE articolo SET tipoff = 'L', data1 = '2024-03-01 00:00:00', "
                                    "data2 = '2024-03-31 00:00:00' WHERE codart = 100"));
                 s.dati.exec(
                     QStringLiteral("UPDATE movimenti SET tipoff = 'L' WHERE bannoc = 2024 AND bnumer = 1"));
             }},
            {"articolo dal suo barcode, totalizzazione dell'editore",
             {},
             [this] {
                 editoreAperto();
                 ASSERT_EQ(orders::rigaIntera(s.dati, 2024, 1, 1).value_or(orders::Line{}).articoli, 100);
             },
             {},
             // A line that names no article, as an import of an unknown code leaves it, with the
             // barcode of article 100.
             [this] {
                 s.dati.exec(
                     QStringLiteral("UPDATE movimenti SET articoli = 0 WHERE bannoc = 2024 AND bnumer = 1"));
             }},
            {"articolo di una riga che non ne aveva, inserimento veloce",
             {Campo::Articolo, Campo::Ean},
             [this] { inserimentoVeloce(articoloDelListino(101).ean, {}); },
             QStringLiteral("3 CT dell'articolo 101 restano da inviare"),
             [this] {
                 s.dati.exec(
                     QStringLiteral("UPDATE movimenti SET articoli = 0 WHERE bannoc = 2024 AND bnumer = 1"));
             }},
            {"articolo dal suo barcode, OK della lista articoli",
             {},
             [this] {
                 ASSERT_NO_FATAL_FAILURE(listaArticoliConfermata());
                 ASSERT_EQ(orders::rigaIntera(s.dati, 2024, 1, 1).value_or(orders::Line{}).articoli, 100);
             },
             {},
             [this] {
                 s.dati.exec(
                     QStringLiteral("UPDATE movimenti SET articoli = 0 WHERE bannoc = 2024 AND bnumer = 1"));
             }},
            {"offerta, importazione delle offerte",
             {},
             [this] { ASSERT_NO_FATAL_FAILURE(offerteImportate()); }},
            {"offerta, importazione delle offerte e totalizzazione dell'editore",
             {},
             [this] {
                 ASSERT_NO_FATAL_FAILURE(offerteImportate());
                 editoreAperto();
                 ASSERT_EQ(orders::rigaIntera(s.dati, 2024, 1, 1).value_or(orders::Line{}).tipoff,
                           QStringLiteral("L"));
             }},
        };
    }

    // The article list on order 1: a carton of its first article ordered and OK pressed (its
    // totalling runs over the order), the line it wrote deleted again.
    void listaArticoliConfermata()
    {
        s.codice_cliente = 1;
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("04/03/2024"));
        auto *lista = qobject_cast<art07 *>(s.windows().show(QStringLiteral("art07")));
        ASSERT_NE(lista, nullptr);
        controls::clickCell(*lista->flex1(), 0, orders::articoli::ColColli);
        controls::type(*lista, "quanw", QStringLiteral("1"));
        controls::click(*lista, "Command1");
        ASSERT_EQ(orders::ultimaRiga(s.dati, 2024, 1), 2) << ts.shown().join('|').toStdString();
        ASSERT_TRUE(orders::eliminaRiga(s.dati, 2024, 1, 2, orders::Eliminazione::DaInviare));
        s.windows().unloadAll();
    }

    // The distributor's offers file, article 100 in a flyer promotion the shop takes part in,
    // imported as "Offerte" does.
    void offerteImportate()
    {
        promozioni::RigaOfferta r = testdata::offerta(2024, 12, 100, articoloDelListino().ean.toLongLong());
        r.dataPromozione = QStringLiteral("01/03/24");
        r.descrizione = QStringLiteral("ARTICOLO");
        r.imballo = 6;
        r.costo = 9000;
        r.inizio = QStringLiteral("01/03/24");
        r.fine = QStringLiteral("31/03/24");
        r.pubblico = 15000;
        r.nome = QStringLiteral("VOLANTINO");
        r.descrizioneLunga = QStringLiteral("ARTICOLO DI PROVA");
        r.desgru = QStringLiteral("PASTA");
        r.gruppo = QStringLiteral("0040");
        r.inizioSellIn = QStringLiteral("  01/03/24");
        r.fineSellIn = QStringLiteral("  31/03/24");
        const QString offerte = ts.local(QStringLiteral("C:\\tarvek\\voriradura.txt"));
        const QString adesioni = ts.local(QStringLiteral("C:\\tarvek\\darurazavev.txt"));
        ASSERT_TRUE(
            listinotest::scriviBytes(offerte, textfile::toCp1252(promozioni::scriviOfferta(r) + "\r\n")));
        // The shop (1234) takes part in promotion 12 of 2024.
        ASSERT_TRUE(listinotest::scriviBytes(adesioni, "202400012001234S\r\n"));
        double ricarico = 0;
        const promozioni::EsitoImport esito =
            promozioni::elabora(s.dati, offerte, adesioni, ricarico, s.today());
        ASSERT_EQ(esito.importate, 1) << esito.messaggioScarti(offerte).toStdString();
        ASSERT_EQ(s.dati.scalar(QStringLiteral("SELECT tipoff FROM articolo WHERE codart = 100")).toString(),
                  QStringLiteral("L"));
    }

    // What each document carries of a line, as its own writer prints it, written out here apart
    // from the table the sending reads: a field that table drops is a change nobody is told of,
    // and fails.
    static QList<sending::Campo> campiStampati(sending::Documento documento)
    {
        using sending::Campo;
        switch (documento) {
        case sending::Documento::FileOrdine:
            // The record: article, EAN, description (the catalogue's 50 characters when the article
            // has them), pack, unit, VAT, quantity, the catalogue's offer days and kind, price, the
            // catalogue's goods type.
            return {Campo::Articolo,
                    Campo::Ean,
                    Campo::Descrizione,
                    Campo::DescrizioneListino,
                    Campo::Imballo,
                    Campo::Unita,
                    Campo::Iva,
                    Campo::Quantita,
                    Campo::InizioOfferta,
                    Campo::FineOfferta,
                    Campo::OffertaListino,
                    Campo::Prezzo,
                    Campo::TipoListino};
        case sending::Documento::Reparti:
            // A line: article, EAN, description, quantity, unit, price with its VAT, pack, pieces,
            // amount with its VAT, VAT, note; under its department, on its goods type's page.
            return {Campo::Articolo, Campo::Ean,      Campo::Descrizione, Campo::DescrizioneListino,
                    Campo::Quantita, Campo::Unita,    Campo::Prezzo,      Campo::Iva,
                    Campo::Imballo,  Campo::Importo,  Campo::Nota,        Campo::CodiceReparto,
                    Campo::Reparto,  Campo::TipoMerce};
        case sending::Documento::TipiDiMerce:
            // A line: article, description, quantity, unit, note; on its goods type's page.
            return {Campo::Articolo, Campo::Descrizione, Campo::DescrizioneListino, Campo::Quantita,
                    Campo::Unita,    Campo::Nota,        Campo::TipoMerce};
        case sending::Documento::Cartelle:
            // The order workbook: quantity, EAN, unit, the catalogue's description, goods type; the
            // flyers: the article's row, the line's offer choosing the flyer.
            return {Campo::Articolo,           Campo::Quantita,  Campo::Ean,    Campo::Unita,
                    Campo::DescrizioneListino, Campo::TipoMerce, Campo::Offerta};
        }
        return {};
    }

    // Of a change, the fields that a document carries, in the table's order, and in the clerk's
    // words.
    static QList<sending::Campo> portati(const CambioDiRiga &cambio, sending::Documento documento)
    {
        QList<sending::Campo> campi;
        for (sending::Campo c : cambio.campi)
            if (campiStampati(documento).contains(c))
                campi << c;
        std::sort(campi.begin(), campi.end());
        return campi;
    }

    // Built, order 1's line 1 changed by the clerk (each row of cambiDiRiga), sent: when the
    // document carries what changed, order 1 does not go as the document holds it and is not
    // marked, the clerk reads the line and what changed of it, and the other orders go; built
    // again, order 1 goes as stored. A change the document does not carry stops nothing.
    void cambiataDopoLaCostruzione(const Via &via, const std::vector<CambioDiRiga> &cambi)
    {
        app::registerWindows(s);
        articoloInCatalogo = QStringLiteral("ARTICOLO");
        for (const CambioDiRiga &cambio : cambi) {
            SCOPED_TRACE(std::string(via.nome) + ", " + cambio.nome);
            FtpTestServer ftp;
            SmtpTestServer smtp;
            std::unique_ptr<FinestraInvio> w;
            ASSERT_NO_FATAL_FAILURE(costruitiDa(via, ftp, smtp, w, cambio.prima));
            ASSERT_NO_FATAL_FAILURE(cambio.cambia());

            premi(*w, "Command3");
            for (const OrderKey &o : {OrderKey{2024, 2}, OrderKey{2023, 9}})
                EXPECT_EQ(leggiTesta(o.anno, o.numero).value(0).toString(), QStringLiteral("T")) << o.numero;
            const QList<sending::Campo> cambiati = portati(cambio, via.documento);
            if (cambiati.isEmpty()) {
                EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"))
                    << ts.shown().join('|').toStdString();
                continue;
            }
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
            EXPECT_EQ(righeInviate(2024, 1), 0);
            ASSERT_FALSE(ts.shown().isEmpty());
            EXPECT_EQ(ts.shown().last(),
                      QStringLiteral("Questi ordini NON sono stati inviati:\n"
                                     "- l'ordine 1/2024 è cambiato dopo la creazione del file (riga 1: %1)\n"
                                     "Gli altri ordini del file sono stati inviati.\n"
                                     "Creare di nuovo il file per inviare ciò che resta da inviare.")
                          .arg(sending::nomi(cambiati)));

            // The build is offered again; now order 1 goes as stored.
            ASSERT_TRUE(attivo(*w, "Command1"));
            s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
            ts.messages().clear();
            premi(*w, "Command1");
            premi(*w, "Command3");
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"))
                << ts.shown().join('|').toStdString();
            EXPECT_EQ(righeInviate(2024, 1), 1);
        }
    }
    // The orders of the list (with what `prima` adds) to send again, built in `via`'s window, which
    // then offers "Invia"; no message is left.
    void costruitiDa(const Via &via, const FtpTestServer &ftp, const SmtpTestServer &smtp,
                     std::unique_ptr<FinestraInvio> &w, const std::function<void()> &prima = {})
    {
        ASSERT_NO_FATAL_FAILURE(ordiniDelListino());
        if (prima) {
            ASSERT_NO_FATAL_FAILURE(prima());
        }
        daCapo();
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, smtp, via.diretto));
        s.modo_invio = via.modo;
        w = nuovaFinestra(via.soloPdf);
        premi(*w, "Command1");
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        ts.messages().clear();
    }

    // The PDF-only window, or the main one.
    std::unique_ptr<FinestraInvio> nuovaFinestra(bool soloPdf)
    {
        return finestraDaLettera(soloPdf ? 'C' : 'M');
    }

    // The sending window a letter names: 'M' the main one, 'C' the PDF-only one, 'B' the Excel-only one.
    std::unique_ptr<FinestraInvio> finestraDaLettera(char lettera)
    {
        if (lettera == 'M')
            return std::make_unique<trxordM>(s);
        if (lettera == 'C')
            return std::make_unique<trxordMC>(s);
        return std::make_unique<trxordMB>(s);
    }

    // Every order to send again, as at 09:15, no message shown.
    void daCapo()
    {
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X'"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0, sel = ''"));
        s.dati.exec(QStringLiteral("DELETE FROM file_inviati"));
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 15)); });
        ts.messages().clear();
    }

    // The PDF-only window mailing to the loopback SMTP server, or the main window uploading to the
    // loopback order server.
    std::unique_ptr<FinestraInvio> finestra(bool posta, const FtpTestServer &ftp, const SmtpTestServer &smtp,
                                            bool diretto = false)
    {
        if (!posta) {
            perFtp(ftp, smtp, diretto);
            return std::make_unique<trxordM>(s);
        }
        EXPECT_GT(smtp.port(), 0);
        postaDelNegozio();
        s.porta_smtp = smtp.port();
        s.modo_invio = 0;
        return std::make_unique<trxordMC>(s);
    }

    // Order 1's line changed through the store after the build: 7 cartons unless told (6 pieces
    // of 3,50 / 6 each carton).
    void quantitaCambiata(int cartoni = 7)
    {
        orders::Line nuova;
        nuova.bannoc = 2024;
        nuova.bnumer = 1;
        nuova.bns = 1;
        nuova.quantita = cartoni;
        nuova.colli = 6 * cartoni;
        nuova.totrig = Currency::fromDouble(3.5 * cartoni);
        ASSERT_TRUE(orders::rewriteQuantity(s.dati, nuova));
    }

    // Presses a button as the user does.
    static void premi(QWidget &w, const char *name) { figlio<QPushButton>(w, name)->click(); }

    void guarda(QWidget &w, const QString &nome)
    {
        // Looked at by eye when the layout changes.
        const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
        QDir().mkpath(dir);
        w.grab().save(dir + QLatin1Char('/') + nome + QStringLiteral(".png"));
        EXPECT_GT(coloriDistinti(w.grab()), 3);
    }
};

// An upload that the program's end cuts (termina): after the whole file went and was renamed (the
// marking never happens), or before anything went. Without termina, the file goes but the
// server's last reply is lost: the upload reports a failure.
class Interrotto : public UploaderInoltro
{
public:
    Interrotto(std::unique_ptr<Uploader> ftp, bool caricato, bool termina)
        : UploaderInoltro(std::move(ftp)), m_caricato(caricato), m_termina(termina)
    {}
    bool put(const QString &local, const QString &remote, const net::FtpSession::Naming &naming) override
    {
        if (m_caricato)
            m_ftp->put(local, remote, naming);
        if (m_termina)
            throw std::runtime_error("programma terminato");
        return false;
    }

private:
    bool m_caricato, m_termina;
};

// The standard transport whose upload the program's end cuts once the whole file went up.
inline Transport taglioDopoIlCaricamento()
{
    Transport t = Transport::standard();
    t.uploader = [u = t.uploader] { return std::make_unique<Interrotto>(u(), true, true); };
    return t;
}
