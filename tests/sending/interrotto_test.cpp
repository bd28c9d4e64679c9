#include "core/startup.h"
#include "finestre_fixture.h"
#include "orders/lists/ord01.h"
#include "orders/ordertotals.h"
#include "sending/arrivo.h"
#include "sending/orderfile.h"
#include "sending/testiinvio.h"
#include "spreadsheets/foglio_support.h"
#include "spreadsheets/foglioordine.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A sending cut after its file reached the server, and what the next one does by every road: it
// settles the cut one first, comparing its file with what is stored as "Invia" does; a server that
// cannot hand the file back is asked about in plain words; every file has a number of its own.

namespace {

const QString primoNome = QStringLiteral("00123400002202403050915.TXT");

// The fields the stored line holds; the others are its catalogue article's.
const Campi campiDellaRiga{Campo::Articolo,      Campo::Unita,   Campo::Quantita,  Campo::Ean,
                           Campo::Descrizione,   Campo::Imballo, Campo::Iva,       Campo::Prezzo,
                           Campo::Importo,       Campo::Nota,    Campo::TipoMerce, Campo::Offerta,
                           Campo::CodiceReparto, Campo::Reparto};

// A line of the window's status box, whole, after its time of day.
bool rigaDiStato(const QString &box, const QString &riga)
{
    const QStringList righe = box.split(u'\n');
    return std::any_of(righe.cbegin(), righe.cend(),
                       [&riga](const QString &r) { return r.trimmed().mid(10) == riga; });
}

// A PDF's text as pdftotext reads it.
QString testoPdf(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// A file written with these bytes at a local path.
void posaFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class InterruzioneTest : public FinestreTest
{
protected:
    // The fixture's orders on the loopback servers; "Crea file", then "Invia" cut by the program's
    // end once the whole file went up (the reply or the marking never came): the orders stay to
    // send, the record of the sending stays.
    void invioTagliato(const FtpTestServer &ftp, const SmtpTestServer &smtp, bool diretto)
    {
        ordiniDaCapo();
        daCapo();
        serverInLocale(ftp, smtp, diretto);
        s.modo_invio = 3;
        {
            trxordM w(s);
            w.setTransport(taglioDopoIlCaricamento());
            premi(w, "Command1");
            premi(w, "Command3");
        }
        ASSERT_TRUE(QFile::exists(percorsoInvioInCorso(s)));
        ASSERT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    }

    // The window of the road, its transport counting what the user's mail program was handed.
    std::unique_ptr<FinestraInvio> finestraDi(const Strada &strada)
    {
        s.modo_invio = strada.modo;
        std::unique_ptr<FinestraInvio> w = nuovaFinestra(strada.soloPdf);
        Transport t = Transport::standard();
        t.find = [](const QString &programma) { return QStringLiteral("/usr/bin/") + programma; };
        t.start = [this](const QString &, const QStringList &argomenti, QString *) {
            ++avviati;
            consegnato = argomenti.value(1);
            return true;
        };
        w->setTransport(t);
        return w;
    }

    // The fixture's orders to send, on the loopback servers (taking files under their own name at
    // once as the road does, or when diretto), and the road's file or document built.
    std::unique_ptr<FinestraInvio> costruito(const Strada &strada, const FtpTestServer &ftp,
                                             const SmtpTestServer &smtp, bool diretto = false)
    {
        ordiniDaCapo();
        daCapo();
        serverInLocale(ftp, smtp, strada.diretto || diretto);
        std::unique_ptr<FinestraInvio> w = finestraDi(strada);
        premi(*w, strada.crea);
        return w;
    }

    // "Crea" with a cut sending to settle: the settling comes first; once it marked what arrived, the
    // build stops, nothing built, and is offered again.
    void sistematoDallaCostruzione(FinestraInvio &w, const char *crea)
    {
        premi(w, crea);
        ASSERT_FALSE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
        EXPECT_TRUE(attivo(w, "Command1"));
        EXPECT_EQ(testo(w, "nomefile"), QString());
        EXPECT_TRUE(statoFinestra(w).endsWith(
            QStringLiteral("Elaborazione interrotta, nessun file creato. L'invio precedente, interrotto, è "
                           "stato sistemato: creare di nuovo il file.")))
            << statoFinestra(w).toStdString();
    }

    // The file built and its sending cut by the program's end before anything went: the record stays.
    std::unique_ptr<FinestraInvio> tagliatoPrimaDiPartire(const FtpTestServer &ftp,
                                                          const SmtpTestServer &smtp)
    {
        std::unique_ptr<FinestraInvio> w = costruito(strade[0], ftp, smtp);
        Transport t = Transport::standard();
        t.uploader = [u = t.uploader] { return std::make_unique<Interrotto>(u(), false, true); };
        w->setTransport(t);
        premi(*w, "Command3");
        return w;
    }

    // "Crea file" and "Invia" in the PDF-only window, the clerk answering the first question so: that
    // question (an empty one when none was asked).
    Message primaDomanda(msg::Answer risposta)
    {
        ts.messages().clear();
        ts.messages().script(risposta);
        const std::unique_ptr<FinestraInvio> w = finestraDi(strade[5]);
        premi(*w, "Command1");
        premi(*w, "Command3");
        return ts.messages().shown().empty() ? Message{} : ts.messages().shown().front();
    }

    // The file the order server holds under that name.
    QByteArray sulServerIl(const FtpTestServer &ftp, const QString &nome)
    {
        return leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + nome);
    }

    // Each row of cambiDiRiga made after a sending of the fixture's orders was cut, by the road's
    // document: an upload cut by the program's end once the whole file went, or a mail from the main
    // window taken whole and its reply lost, which the clerk says the distributor received. The next
    // sending by the same road settles the cut one by what went: line 1 is recorded as sent as it
    // went; a change the document carried is named; what is ordered beyond what went waits as a new
    // line and is what goes when the orders are built again, once; nothing else goes again.
    void assestataDopoIlTaglio(const Via &via, const std::vector<CambioDiRiga> &cambi)
    {
        app::registerWindows(s);
        articoloInCatalogo = QStringLiteral("ARTICOLO");
        const bool posta = via.documento != Documento::FileOrdine;
        for (const CambioDiRiga &cambio : cambi) {
            SCOPED_TRACE(std::string(via.nome) + ", " + cambio.nome);
            FtpTestServer ftp;
            SmtpTestServer smtp, senzaRisposta({}, {}, false, true);
            ASSERT_NO_FATAL_FAILURE(ordiniDelListino());
            if (cambio.prima)
                cambio.prima();
            daCapo();
            ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, posta ? senzaRisposta : smtp, via.diretto));
            s.modo_invio = via.modo;
            {
                trxordM w(s);
                if (!posta)
                    w.setTransport(taglioDopoIlCaricamento());
                premi(w, "Command1");
                premi(w, "Command3");
            }
            ASSERT_TRUE(QFile::exists(percorsoInvioInCorso(s))) << ts.shown().join('|').toStdString();
            ASSERT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
            const Contenuto andato = contenutoDi(righeScritte(s.dati, 2024, 1).front().riga, via.documento);
            ts.messages().clear();
            s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
            ASSERT_NO_FATAL_FAILURE(cambio.cambia());

            s.porta_smtp = smtp.port();
            // Asked whether the mail arrived: it did.
            ts.messages().script(msg::Answer::Yes);
            trxordM w(s);
            ASSERT_NO_FATAL_FAILURE(sistematoDallaCostruzione(w, "Command1"));
            const QString detto = ts.shown().join(u'|');
            // Nothing went by this sending.
            EXPECT_EQ(tuttiSulServer(ftp).filter(QStringLiteral("tarvek.it/tarvek/")).size(), posta ? 0 : 1);
            EXPECT_EQ(smtp.mails().size(), 0);
            EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
            for (const OrderKey &o : {OrderKey{2024, 2}, OrderKey{2023, 9}})
                EXPECT_EQ(leggiTesta(o.anno, o.numero).value(0).toString(), QStringLiteral("T")) << o.numero;
            // Line 1 is recorded as sent, as it went.
            const std::vector<RigaScritta> righe = righeScritte(s.dati, 2024, 1);
            ASSERT_FALSE(righe.empty());
            EXPECT_TRUE(righe.front().inviata);
            // Every field of its own the document printed is as it went.
            quint32 stampati = 0;
            for (const Campo c : campiStampati(via.documento))
                stampati |= quint32(1) << int(c);
            for (const Campo c : cambiati(andato, contenutoDi(righe.front().riga, via.documento),
                                          Campi::daBit(stampati), stessoProdottoDi(s.dati)))
                EXPECT_FALSE(campiDellaRiga.contiene(c)) << nome(c).toStdString();
            if (cambio.andata)
                cambio.andata(orders::rigaIntera(s.dati, 2024, 1, 1).value_or(orders::Line{}));
            const QList<Campo> portatiCambiati = portati(cambio, via.documento);
            const QString riga = QStringLiteral("\n- l'ordine 1/2024, riga 1: cambiata dopo l'invio (%1): ")
                                     .arg(nomi(portatiCambiati));
            EXPECT_EQ(detto.contains(riga), !portatiCambiati.isEmpty()) << detto.toStdString();
            EXPECT_EQ(detto.contains(QStringLiteral("l'ordine 1/2024, riga 1")), !portatiCambiati.isEmpty())
                << detto.toStdString();
            const bool resta = !cambio.resto.isEmpty() && !portatiCambiati.isEmpty();
            EXPECT_EQ(righe.size(), resta ? 2u : 1u);
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(resta ? "I" : "T"));
            if (!resta) {
                EXPECT_EQ(detto.contains(QStringLiteral(", non si invia di nuovo")),
                          !portatiCambiati.isEmpty())
                    << detto.toStdString();
                continue;
            }
            EXPECT_TRUE(detto.contains(cambio.resto)) << detto.toStdString();

            // Built again: what waits goes, once.
            ts.messages().clear();
            ASSERT_TRUE(attivo(w, "Command1"));
            premi(w, "Command1");
            premi(w, "Command3");
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"))
                << ts.shown().join('|').toStdString();
            EXPECT_EQ(righeInviate(2024, 1), 2);
            if (posta) {
                EXPECT_EQ(smtp.mails().size(), 1);
                continue;
            }
            QStringList nuovi = tuttiSulServer(ftp).filter(QStringLiteral("tarvek.it/tarvek/"));
            nuovi.removeOne(QStringLiteral("tarvek.it/tarvek/") + primoNome);
            ASSERT_EQ(nuovi.size(), 1);
            const QByteArray secondo = leggiFile(ftp.folder() + u'/' + nuovi.first());
            EXPECT_EQ(secondo.count("\r\n"), 3) << secondo.toStdString();
        }
    }

    // One table over the roads from prima to ultima: see its definition.
    void ogniTaglio(int prima, int ultima);
    // A sending whose reply was lost, on each of these roads, then "Invia" again: see its definition.
    void rispostaPersa(std::initializer_list<int> strade);
    // The workbook window's mailing cut at each of the mails from prima to ultima: see its definition.
    void ogniMessaggio(int prima, int ultima);

    // The clerk's questions shown so far: the boxes of Sì, No and Annulla.
    std::vector<Message> domandeFatte()
    {
        std::vector<Message> domande;
        for (const Message &m : ts.messages().shown())
            if (m.buttons == msg::Buttons::YesNoCancel)
                domande.push_back(m);
        return domande;
    }

    int avviati = 0;
    QString consegnato; // the document the user's mail program was last handed
};

// A sending cut after its file reached the server; then order 1 changed (3 cartons to 7), or order 2
// deleted; then the next sending, by each road: it settles the cut one first. The file arrived: its
// orders are marked; the deleted one is named and not marked; the changed line is recorded as it
// went (3) and named, and its growth (4) waits as a new line. Nothing goes by this road's sending.
// Built again, only the 4 cartons go: the distributor holds 7, never 10.
TEST_F(InterruzioneTest, EveryRoadSettlesACutSendingAsInviaWould)
{
    const struct
    {
        const Strada &strada;
        bool cancella; // order 2 deleted, else order 1's quantity changed
    } casi[] = {{strade[0], false}, {strade[0], true},  {strade[1], false},
                {strade[2], true},  {strade[3], false}, {strade[4], false},
                {strade[5], false}, {strade[5], true},  {strade[6], false}};
    for (const auto &[strada, cancella] : casi) {
        SCOPED_TRACE(std::string(strada.nome) + (cancella ? ", ordine cancellato" : ", quantità cambiata"));
        FtpTestServer ftp;
        SmtpTestServer smtp;
        ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, strada.diretto));
        avviati = 0;
        QString motivo, prefisso = QStringLiteral("NON SEGNATO: ");
        const OrderKey cambiato = cancella ? OrderKey{2024, 2} : OrderKey{2024, 1};
        if (cancella) {
            orders::eliminaOrdine(s.dati, 2024, 2);
            motivo =
                QStringLiteral("l'ordine 2/2024 è stato cancellato dopo l'invio: avvisare il distributore");
        } else {
            ASSERT_NO_FATAL_FAILURE(quantitaCambiata());
            motivo =
                QStringLiteral("l'ordine 1/2024, riga 1: cambiata dopo l'invio (quantità): al distributore "
                               "sono andati 3 CT, ora sono 7 CT: i 4 in più restano da inviare");
            prefisso = QStringLiteral("DIVERSO: ");
        }

        const std::unique_ptr<FinestraInvio> w = finestraDi(strada);
        ASSERT_NO_FATAL_FAILURE(sistematoDallaCostruzione(*w, strada.crea));
        const QString detto = ts.shown().join(u'|');
        EXPECT_TRUE(
            detto.contains(QStringLiteral("Il file ") + primoNome +
                           QStringLiteral(" di un invio precedente, interrotto, è arrivato al server")))
            << detto.toStdString();
        EXPECT_TRUE(detto.contains(QStringLiteral("\n- ") + motivo)) << detto.toStdString();
        EXPECT_TRUE(statoFinestra(*w).contains(prefisso + motivo)) << statoFinestra(*w).toStdString();
        // Nothing went twice: the cut file is the only one, no mail, nothing handed over.
        EXPECT_EQ(tuttiSulServer(ftp), QStringList{QStringLiteral("tarvek.it/tarvek/") + primoNome});
        EXPECT_EQ(smtp.mails().size(), 0);
        EXPECT_EQ(avviati, 0);
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        for (const OrderKey &o : {OrderKey{2023, 9}, OrderKey{2024, 1}, OrderKey{2024, 2}}) {
            if (o == cambiato)
                continue;
            EXPECT_EQ(leggiTesta(o.anno, o.numero).value(0).toString(), QStringLiteral("T")) << o.numero;
        }
        EXPECT_EQ(leggiTesta(cambiato.anno, cambiato.numero).isEmpty(), cancella);
        EXPECT_EQ(righeInviate(cambiato.anno, cambiato.numero), cancella ? 0 : 1);
        // A deleted order's box does not speak of a changed one.
        EXPECT_EQ(detto.contains(QStringLiteral("restano da inviare.")), !cancella) << detto.toStdString();
        if (cancella)
            continue;
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));

        // The build is offered again: the changed order goes, once, as it is now.
        ASSERT_TRUE(attivo(*w, "Command1"));
        ts.messages().clear();
        premi(*w, "Command1");
        premi(*w, "Command3");
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(strada.marca ? "T" : "I"));
        EXPECT_EQ(smtp.mails().size(), strada.marca ? 1 : 0) << ts.shown().join('|').toStdString();
        EXPECT_EQ(avviati, strada.marca ? 0 : 1);
        // The order file, or the main window's copy of what it mailed.
        QStringList nuovi = tuttiSulServer(ftp);
        nuovi.removeOne(QStringLiteral("tarvek.it/tarvek/") + primoNome);
        const bool carica = strada.modo >= 3 || (strada.modo == 0 && !strada.soloPdf);
        ASSERT_EQ(nuovi.size(), carica ? 1 : 0) << nuovi.join(u' ').toStdString();
        if (strada.modo >= 3) {
            const QByteArray secondo = leggiFile(ftp.folder() + u'/' + nuovi.first());
            EXPECT_EQ(secondo.count("\r\n"), 3) << secondo.toStdString();
            EXPECT_EQ(secondo.count(";00004;"), 1) << secondo.toStdString();
            EXPECT_EQ(secondo.count(";00007;"), 0) << secondo.toStdString();
        }
    }
}

// A sending cut after its file reached the server, then order 1 or 2 changed under the same numbers;
// the next sending, by FTP or by mail, settles the cut one by what went: each carried order and
// line by its identity, each carried line's quantity whatever else changed. An order or line
// deleted since is named for the distributor and what took its number goes as new; the growth of
// a line whose site or price changed too goes as a new line. Built again, only what did not go
// goes, once.
TEST_F(InterruzioneTest, EveryChangeAfterACutIsSettledByWhatWent)
{
    enum class Cambio
    {
        NuovoOrdine,   // order 2 deleted, a new order 2 of 5 cartons written
        NuovaRiga,     // order 1's last line deleted, a new line 1 of 5 cartons added
        QuantitaESede, // order 1's 3 cartons raised to 7, its site moved to 5
        Conferma,      // the catalogue's price raised, then quick entry's CONFERMA of 7 cartons
        Importazione   // the catalogue's goods type and department changed, then a workbook of 2
                       // cartons of article 101 added to the year's last order (2): its end
                       // refreshes order 2's lines from the catalogue
    };
    const struct
    {
        const char *nome;
        Cambio cambio;
        QStringList detti;             // what the settling names
        OrderKey aperto;               // the order left to send
        int inviateAperto;             // of its lines, those recorded as sent
        const char *secondo;           // the quantity the next file carries
        const char *taciuto = nullptr; // what the settling does not name
    } casi[] = {
        {"ordine nuovo con il numero di uno cancellato",
         Cambio::NuovoOrdine,
         {QStringLiteral(
             "l'ordine 2/2024 è stato cancellato dopo l'invio: avvisare il distributore (l'ordine "
             "che ora ha il suo numero è un altro e resta da inviare)")},
         {2024, 2},
         0,
         ";00005;"},
        {"riga nuova con il numero dell'ultima cancellata",
         Cambio::NuovaRiga,
         {QStringLiteral(
             "l'ordine 1/2024, riga 1: cancellata dopo l'invio: avvisare il distributore (la riga "
             "che ora ha il suo numero è un'altra e resta da inviare)")},
         {2024, 1},
         0,
         ";00005;"},
        {"quantità e sede cambiate",
         Cambio::QuantitaESede,
         {QStringLiteral("l'ordine 1/2024 ha cambiato sede dopo la creazione del file (da 0 a 5): il "
                         "distributore lo ha con la sede 0"),
          QStringLiteral("l'ordine 1/2024, riga 1: cambiata dopo l'invio (quantità): al distributore sono "
                         "andati 3 CT, ora sono 7 CT: i 4 in più restano da inviare")},
         {2024, 1},
         1,
         ";00004;"},
        {"CONFERMA dopo un cambio di prezzo",
         Cambio::Conferma,
         {QStringLiteral(
             "l'ordine 1/2024, riga 1: cambiata dopo l'invio (quantità, prezzo): al distributore sono "
             "andati 3 CT, ora sono 7 CT: i 4 in più restano da inviare; il distributore la ha con prezzo "
             "1,00")},
         {2024, 1},
         1,
         ";00004;"},
        {"fine di un'importazione dopo un cambio del listino",
         Cambio::Importazione,
         {},
         {2024, 2},
         1,
         ";00002;",
         "l'ordine 2/2024, riga 1"},
    };
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                           {QStringLiteral("codsede"), 5},
                                           {QStringLiteral("dscsede"), QStringLiteral("FILIALE")},
                                           {QStringLiteral("codfat"), 5555}});
    s.dati.exec(QStringLiteral("DELETE FROM articolo WHERE codart = 100"));
    testdata::articolo(s.dati, {100, QStringLiteral("ARTICOLO"), QStringLiteral("CT"), 6, 2, 10});
    articoloInCatalogo = QStringLiteral("ARTICOLO");
    testdata::ean(s.dati, QStringLiteral("8001234567890"), 100);
    testdata::articolo(s.dati, {101, QStringLiteral("ARTICOLO"), QStringLiteral("CT"), 6, 2, 10});
    testdata::ean(s.dati, QStringLiteral("8001234567906"), 101);
    for (const Strada &strada : {strade[0], strade[5]})
        for (const auto &caso : casi) {
            SCOPED_TRACE(std::string(strada.nome) + ", " + caso.nome);
            FtpTestServer ftp;
            SmtpTestServer smtp;
            ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, strada.diretto));
            orders::Line cinque;
            cinque.articoli = 100;
            cinque.unitam = QStringLiteral("CT");
            cinque.quantita = 5;
            cinque.colli = 30;
            cinque.prezzo = Currency::fromDouble(1);
            cinque.totrig = Currency::fromDouble(5);
            switch (caso.cambio) {
            case Cambio::NuovoOrdine: {
                orders::eliminaOrdine(s.dati, 2024, 2);
                orders::OrderDraft nuovo;
                nuovo.header.anno = 2024;
                nuovo.lines = {cinque};
                ASSERT_EQ(orders::writeOrder(s.dati, nuovo), 2);
                ASSERT_EQ(orders::cambiaSelezione(s.dati, 2024, 2), QStringLiteral("X"));
                break;
            }
            case Cambio::NuovaRiga:
                ASSERT_TRUE(orders::eliminaRiga(s.dati, 2024, 1, 1, orders::Eliminazione::DaInviare));
                ASSERT_EQ(orders::appendLines(s.dati, 2024, 1, {cinque}), 1);
                break;
            case Cambio::QuantitaESede:
                ASSERT_NO_FATAL_FAILURE(quantitaCambiata());
                ASSERT_TRUE(orders::scriviSede(s.dati, 2024, 1, 5));
                break;
            case Cambio::Conferma: {
                s.codice_cliente = 1;
                Ord01 rapido(s, orders::veloce::Variante::Ord01);
                rapido.apriRiga(1);
                auto *colli = figlio<QLineEdit>(rapido, "colliw");
                colli->clear();
                QTest::keyClicks(colli, QStringLiteral("7"));
                premi(rapido, "Command1");
                const auto riga = orders::rigaIntera(s.dati, 2024, 1, 1);
                ASSERT_TRUE(riga);
                ASSERT_EQ(riga->quantita, 7) << ts.shown().join('|').toStdString();
                ASSERT_EQ(riga->prezzo, Currency::fromDouble(2));
                break;
            }
            case Cambio::Importazione: {
                // Other words than those the cut file carried, whatever a case before left.
                s.dati.exec(
                    QStringLiteral("UPDATE articolo SET tipart = CASE tipart WHEN '2' THEN '3' ELSE '2' "
                                   "END, desgru = 'CONDIMENTI', codgru = coalesce(codgru, 0) + 10 "
                                   "WHERE codart = 100"));
                const QString foglio = ts.local(QStringLiteral("C:\\tarvek\\ordine.xlsx"));
                QString errore;
                ASSERT_TRUE(foglitest::scriviXlsx(
                    foglio, {{QStringLiteral("Ordine"), {{foglitest::n(2), foglitest::n(8001234567906.0)}}}},
                    &errore))
                    << errore.toStdString();
                fogli::Richiesta r;
                r.percorso = r.mostrato = foglio;
                r.ultima = 1;
                r.aggiunge = true;
                r.testata.anno = 2024;
                r.testata.dataor = s.today();
                const fogli::Esito e = fogli::importa(s.dati, *fogli::politica(QStringLiteral("lis06b")), r);
                ASSERT_TRUE(e.scritto()) << e.resoconto().toStdString();
                ASSERT_EQ(orders::rigaIntera(s.dati, 2024, 2, 1).value_or(orders::Line{}).tipart,
                          s.dati.scalar(QStringLiteral("SELECT tipart FROM articolo WHERE codart = 100"))
                              .toString());
                break;
            }
            }

            const std::unique_ptr<FinestraInvio> w = finestraDi(strada);
            ASSERT_NO_FATAL_FAILURE(sistematoDallaCostruzione(*w, strada.crea));
            const QString detto = ts.shown().join(u'|');
            for (const QString &d : caso.detti)
                EXPECT_TRUE(detto.contains(QStringLiteral("\n- ") + d)) << detto.toStdString();
            if (caso.taciuto) {
                EXPECT_FALSE(detto.contains(QString::fromUtf8(caso.taciuto))) << detto.toStdString();
            }
            // Nothing went by this sending; the cut file is the only one.
            EXPECT_EQ(tuttiSulServer(ftp), QStringList{QStringLiteral("tarvek.it/tarvek/") + primoNome});
            EXPECT_EQ(smtp.mails().size(), 0);
            EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
            EXPECT_EQ(leggiTesta(caso.aperto.anno, caso.aperto.numero).value(0).toString(),
                      QStringLiteral("I"));
            EXPECT_EQ(righeInviate(caso.aperto.anno, caso.aperto.numero), caso.inviateAperto);
            for (const OrderKey &o : {OrderKey{2023, 9}, OrderKey{2024, 1}, OrderKey{2024, 2}}) {
                if (o == caso.aperto)
                    continue;
                EXPECT_EQ(leggiTesta(o.anno, o.numero).value(0).toString(), QStringLiteral("T")) << o.numero;
            }
            if (caso.inviateAperto > 0) {
                const auto andata = orders::rigaIntera(s.dati, 2024, 1, 1);
                ASSERT_TRUE(andata);
                EXPECT_EQ(andata->quantita, 3);
                EXPECT_TRUE(andata->bflag3);
            }

            // Built again: what did not go goes, once.
            ts.messages().clear();
            ASSERT_TRUE(attivo(*w, "Command1"));
            premi(*w, "Command1");
            premi(*w, "Command3");
            EXPECT_EQ(leggiTesta(caso.aperto.anno, caso.aperto.numero).value(0).toString(),
                      QStringLiteral("T"))
                << ts.shown().join('|').toStdString();
            if (strada.modo == 3) {
                QStringList nuovi = tuttiSulServer(ftp);
                nuovi.removeOne(QStringLiteral("tarvek.it/tarvek/") + primoNome);
                ASSERT_EQ(nuovi.size(), 1);
                const QByteArray secondo = leggiFile(ftp.folder() + u'/' + nuovi.first());
                EXPECT_EQ(secondo.count("\r\n"), 3) << secondo.toStdString();
                EXPECT_EQ(secondo.count(caso.secondo), 1) << secondo.toStdString();
            } else {
                EXPECT_EQ(smtp.mails().size(), 1);
            }
        }
}

TEST_F(InterruzioneTest, EveryChangeAfterACutIsSettledByWhatWentOnTheOrderServer)
{
    assestataDopoIlTaglio(Via::ftp(), cambiDiRiga());
}

TEST_F(InterruzioneTest, EveryChangeAfterACutIsSettledByWhatWentOnTheOrderServerDirectly)
{
    assestataDopoIlTaglio(Via::ftpDiretto(), cambiDiRiga());
}

TEST_F(InterruzioneTest, EveryChangeAfterACutIsSettledByWhatWentByMail)
{
    assestataDopoIlTaglio(Via::posta(), cambiDiRiga());
}

// The same after a change of what names the line's product or of its words (cambiDelProdotto): a
// line that named no article and was confirmed by the quick entry is the line that went, whichever
// of its article's barcodes it was read from, and goes once; one the catalogue's words reached
// since keeps those it went with.
TEST_F(InterruzioneTest, EveryChangeOfTheProductOrItsWordsAfterACutIsSettledByWhatWentOnTheOrderServer)
{
    assestataDopoIlTaglio(Via::ftp(), cambiDelProdotto());
}

TEST_F(InterruzioneTest, EveryChangeOfTheProductOrItsWordsAfterACutIsSettledByWhatWentByMail)
{
    assestataDopoIlTaglio(Via::posta(), cambiDelProdotto());
}

// A record of the previous version kept of each carried line its article, quantity and price (and
// no list of the fields its document carried): it is read, and settled by those. Order 1's 3 cartons
// raised to 7 and its unit changed since: the 4 more wait, the unit it knew nothing of is not told.
// Or line 1 given article 101 since: the line recorded as sent is article 100 in its own words, and
// 101 waits whole as a new line; its barcode the catalogue's, also one with a blank in front.
TEST_F(InterruzioneTest, ARecordOfThePreviousVersionIsSettledByWhatItKept)
{
    app::registerWindows(s);
    const QString bianco = QStringLiteral(" 12345670");
    enum class Cambio
    {
        QuantitaEUnita,
        Articolo,
        ArticoloBarcodeBianco
    };
    for (const Cambio cambio : {Cambio::QuantitaEUnita, Cambio::Articolo, Cambio::ArticoloBarcodeBianco}) {
        const bool articolo = cambio != Cambio::QuantitaEUnita;
        SCOPED_TRACE(!articolo                    ? "quantità e unità cambiate"
                     : cambio == Cambio::Articolo ? "articolo cambiato"
                                                  : "articolo cambiato, il barcode con uno spazio davanti");
        FtpTestServer ftp;
        SmtpTestServer smtp;
        articoloInCatalogo.reset();
        if (articolo) {
            ASSERT_NO_FATAL_FAILURE(listinoImportato());
            s.dati.exec(
                QStringLiteral("UPDATE articolo SET desart = 'OLIO', imbart = 12 WHERE codart = 101"));
            articoloInCatalogo = QStringLiteral("ARTICOLO");
        }
        if (cambio == Cambio::ArticoloBarcodeBianco) {
            s.dati.exec(QStringLiteral("UPDATE articolo SET ea1art = ? WHERE codart = 100"), {bianco});
            testdata::ean(s.dati, bianco, 100);
        }
        ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, false));
        const QString registro = percorsoInvioInCorso(s);
        ASSERT_NO_FATAL_FAILURE(riscriviRegistro(registro, [](QJsonObject &o) {
            ASSERT_TRUE(o.contains(QStringLiteral("campi")));
            o.remove(QStringLiteral("campi"));
            // [year, number, line, article, quantity, price, identity]
            const auto valore = [](const QJsonArray &r, Campo c) { return r.at(4 + qsizetype(c)); };
            QJsonArray righe;
            for (const QJsonValue &v : o.value(QStringLiteral("righe")).toArray()) {
                const QJsonArray r = v.toArray();
                ASSERT_EQ(r.size(), 4 + valoriContenuto());
                righe.append(QJsonArray{r.at(0), r.at(1), r.at(2), valore(r, Campo::Articolo),
                                        valore(r, Campo::Quantita), valore(r, Campo::Prezzo), r.at(3)});
            }
            o.insert(QStringLiteral("righe"), righe);
        }));
        if (articolo) {
            ASSERT_NO_FATAL_FAILURE(inserimentoVeloce(articoloDelListino(101).ean, {}));
        } else {
            ASSERT_NO_FATAL_FAILURE(quantitaCambiata());
            s.dati.exec(
                QStringLiteral("UPDATE movimenti SET unitam = 'PZ' WHERE bannoc = 2024 AND bnumer = 1"));
        }

        const std::unique_ptr<FinestraInvio> w = finestraDi(strade[0]);
        premi(*w, "Command1");
        premi(*w, "Command3");
        const QString detto = ts.shown().join('|');
        EXPECT_TRUE(detto.contains(
            articolo
                ? QStringLiteral("\n- l'ordine 1/2024, riga 1: cambiata dopo l'invio (articolo): al "
                                 "distributore sono andati 3 dell'articolo 100; 3 CT dell'articolo 101 "
                                 "restano da inviare")
                : QStringLiteral("\n- l'ordine 1/2024, riga 1: cambiata dopo l'invio (quantità): al "
                                 "distributore sono andati 3, ora sono 7 PZ: i 4 in più restano da inviare")))
            << detto.toStdString();
        EXPECT_EQ(sulServer(ftp), QStringList{primoNome});
        EXPECT_FALSE(QFile::exists(registro));
        EXPECT_EQ(righeInviate(2024, 1), 1);
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
        const auto andata = orders::rigaIntera(s.dati, 2024, 1, 1);
        ASSERT_TRUE(andata);
        EXPECT_EQ(andata->quantita, 3);
        EXPECT_TRUE(andata->bflag3);
        if (!articolo)
            continue;
        // What went, in article 100's own words; 101 waits as it stands.
        EXPECT_EQ(andata->articoli, 100);
        EXPECT_EQ(andata->eanrig, cambio == Cambio::Articolo ? articoloDelListino().ean : bianco);
        EXPECT_EQ(andata->descrizione.trimmed(), QStringLiteral("ARTICOLO"));
        EXPECT_EQ(andata->imballo, 6);
        EXPECT_EQ(andata->colli, 18);
        const auto attesa = orders::rigaIntera(s.dati, 2024, 1, 2);
        ASSERT_TRUE(attesa);
        EXPECT_EQ(attesa->articoli, 101);
        EXPECT_EQ(attesa->descrizione.trimmed(), QStringLiteral("OLIO"));
        EXPECT_EQ(attesa->imballo, 12);
        EXPECT_FALSE(attesa->bflag3);
    }
}

// A record of the previous version kept no barcode of a line that named no article (read from
// article 100's barcode, 3 cartons); the clerk gave it an article since in the quick entry, 5
// cartons. By FTP the barcode that went is read from the file on the server: another article (101)
// is another product, which waits whole while the line is recorded as it went, in the file's words;
// article 100 is the same product, of which the 2 more wait. By mail nothing tells it: the clerk is
// asked what the distributor received. Yes: the line went as the article it names now. No: the
// line keeps nothing of the article the clerk ruled out (its words, barcode and unit, of which the
// record kept nothing), and the next XXX copy prints none of them either.
TEST_F(InterruzioneTest, ARecordOfThePreviousVersionTakesTheBarcodeThatWentFromTheFileOrAsksTheClerk)
{
    app::registerWindows(s);
    const QString cento = articoloDelListino().ean;
    const QString altro = articoloDelListino(101).ean;
    const QString restaTutta = QStringLiteral(
        "cambiata dopo l'invio (articolo, quantità): al distributore sono andati 3 %1dell'articolo 0; "
        "5 CT dell'articolo 101 restano da inviare");
    const QString restaIlDiPiu = QStringLiteral(
        "cambiata dopo l'invio (quantità): al distributore sono andati 3%1, ora sono 5 CT: i 2 in "
        "più restano da inviare");
    const struct
    {
        const char *nome;
        bool posta;
        QString codice;                      // typed in the quick entry
        std::optional<msg::Answer> risposta; // the clerk's, to which product went
        QString detto;
        qint32 articolo; // line 1 as recorded
        QString ean;
        QString descrizione;
        QString unita;
        bool copia = false; // the main window's next mail, and the line in its XXX copy
    } casi[] = {
        {"FTP, un altro articolo", false, altro, std::nullopt, restaTutta.arg(QStringLiteral("CT ")), 0,
         cento, QStringLiteral("ARTICOLO"), QStringLiteral("CT")},
        {"FTP, lo stesso articolo", false, cento, std::nullopt, restaIlDiPiu.arg(QStringLiteral(" CT")), 100,
         cento, QStringLiteral("ARTICOLO"), QStringLiteral("CT")},
        {"posta, un altro articolo", true, altro, msg::Answer::No, restaTutta.arg(QString()), 0, QString(),
         QString(), QString(), true},
        {"posta, l'articolo di ora", true, altro, msg::Answer::Yes, restaIlDiPiu.arg(QString()), 101, altro,
         QStringLiteral("ARTICOLO"), QStringLiteral("CT")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp, senzaRisposta({}, {}, false, true);
        articoloInCatalogo = QStringLiteral("ARTICOLO");
        ASSERT_NO_FATAL_FAILURE(ordiniDelListino());
        ASSERT_NO_FATAL_FAILURE(rigaSenzaArticolo(cento));
        daCapo();
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, c.posta ? senzaRisposta : smtp, false));
        s.modo_invio = c.posta ? 0 : 3;
        {
            trxordM w(s);
            if (!c.posta)
                w.setTransport(taglioDopoIlCaricamento());
            premi(w, "Command1");
            premi(w, "Command3");
        }
        const QString registro = percorsoInvioInCorso(s);
        ASSERT_TRUE(QFile::exists(registro)) << ts.shown().join('|').toStdString();
        // As the previous version wrote it: [year, number, line, article, quantity, price, identity].
        ASSERT_NO_FATAL_FAILURE(riscriviRegistro(registro, [](QJsonObject &o) {
            o.remove(QStringLiteral("campi"));
            const auto valore = [](const QJsonArray &r, Campo c) { return r.at(4 + qsizetype(c)); };
            QJsonArray righe;
            for (const QJsonValue &v : o.value(QStringLiteral("righe")).toArray()) {
                const QJsonArray r = v.toArray();
                righe.append(QJsonArray{r.at(0), r.at(1), r.at(2), valore(r, Campo::Articolo),
                                        valore(r, Campo::Quantita), valore(r, Campo::Prezzo), r.at(3)});
            }
            o.insert(QStringLiteral("righe"), righe);
        }));
        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        ASSERT_NO_FATAL_FAILURE(inserimentoVeloce(c.codice, QStringLiteral("5")));

        s.porta_smtp = smtp.port();
        if (c.posta)
            ts.messages().script(msg::Answer::Yes); // the distributor received the mail
        if (c.risposta)
            ts.messages().script(*c.risposta);
        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
        const QString detto = ts.shown().join(u'|');
        EXPECT_EQ(detto.contains(QStringLiteral("non dice con quale codice sono andate queste righe")),
                  c.risposta.has_value())
            << detto.toStdString();
        EXPECT_TRUE(detto.contains(QStringLiteral("\n- l'ordine 1/2024, riga 1: ") + c.detto))
            << detto.toStdString();
        EXPECT_FALSE(QFile::exists(registro));
        const auto andata = orders::rigaIntera(s.dati, 2024, 1, 1);
        ASSERT_TRUE(andata);
        EXPECT_TRUE(andata->bflag3);
        EXPECT_EQ(andata->quantita, 3);
        EXPECT_EQ(andata->articoli, c.articolo);
        EXPECT_EQ(andata->eanrig, c.ean);
        EXPECT_EQ(andata->descrizione.trimmed(), c.descrizione);
        EXPECT_EQ(andata->unitam.trimmed(), c.unita);
        EXPECT_EQ(andata->imballo, 6);
        EXPECT_EQ(andata->iva, 10);
        const auto attesa = orders::rigaIntera(s.dati, 2024, 1, 2);
        ASSERT_TRUE(attesa);
        EXPECT_FALSE(attesa->bflag3);
        EXPECT_EQ(attesa->quantita, c.articolo == 0 ? 5 : 2);
        EXPECT_EQ(attesa->articoli, c.articolo == 0 ? 101 : c.articolo);
        if (!c.copia)
            continue;
        // The line that waits mailed: the copy carries the line that went as it is recorded.
        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 17)); });
        premi(w, "Command1");
        premi(w, "Command3");
        const QStringList copie = tuttiSulServer(ftp).filter(QStringLiteral("clienti/ordini/XXX"));
        ASSERT_EQ(copie.size(), 1) << ts.shown().join('|').toStdString();
        QList<RecordLetto> senzaArticolo;
        for (const QByteArray &riga : leggiFile(ftp.folder() + u'/' + copie.first()).split('\n'))
            if (const std::optional<RecordLetto> r = recordLetto(riga); r && r->articoli == 0)
                senzaArticolo << *r;
        ASSERT_EQ(senzaArticolo.size(), 1);
        EXPECT_EQ(senzaArticolo.front().quantita, 3);
        EXPECT_EQ(senzaArticolo.front().ean.trimmed(), c.ean);
        EXPECT_EQ(senzaArticolo.front().descrizione.trimmed(), c.descrizione);
        EXPECT_EQ(senzaArticolo.front().unita.trimmed(), c.unita);
    }
}

// After a settling at "Crea Aggiunta", or a refusal at "Invia", the window shows the order it sent
// or settled (the clerk had none in hand: never 0) and offers the build again, "Crea Aggiunta" too.
TEST_F(InterruzioneTest, AfterInviaTheWindowShowsItsOrderAndOffersTheAdditionAgain)
{
    for (const bool taglio : {true, false}) {
        SCOPED_TRACE(taglio ? "invio interrotto, assestato" : "ordine cambiato, rifiutato");
        FtpTestServer ftp;
        SmtpTestServer smtp;
        if (taglio) {
            ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, false));
        } else {
            ordiniDaCapo();
            daCapo();
            ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, smtp, false));
        }
        s.orderHandOver().makeCurrent(2024, 0, QString());
        const std::unique_ptr<FinestraInvio> w = finestraDi(strade[2]);
        // No order in hand: no number.
        EXPECT_EQ(testo(*w, "numerw"), QString());
        premi(*w, "Command4");
        if (!taglio) {
            ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
            EXPECT_FALSE(figlio<QWidget>(*w, "Command4")->isVisibleTo(w.get()));
            ASSERT_NO_FATAL_FAILURE(quantitaCambiata());
            premi(*w, "Command3");
        }
        EXPECT_TRUE(ts.shown().join('|').contains(taglio ? QStringLiteral("è arrivato al server")
                                                         : QStringLiteral("l'ordine 1/2024")))
            << ts.shown().join('|').toStdString();
        EXPECT_EQ(testo(*w, "numerw"), QStringLiteral("2"));
        EXPECT_EQ(testo(*w, "annow"), QStringLiteral("2024"));
        for (const char *tasto : {"Command1", "Command4"}) {
            EXPECT_TRUE(attivo(*w, tasto)) << tasto;
            EXPECT_TRUE(figlio<QWidget>(*w, tasto)->isVisibleTo(w.get())) << tasto;
        }
        EXPECT_FALSE(attivo(*w, "Command3"));
    }
}

// The workbook-only window settles a cut sending before its build, as every road does: nothing goes
// to LibreOffice.
TEST_F(InterruzioneTest, TheWorkbookRoadSettlesACutSendingFirst)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, false));
    s.modo_invio = 0;
    trxordMB w(s);
    ASSERT_NO_FATAL_FAILURE(sistematoDallaCostruzione(w, "Command1"));
    EXPECT_EQ(smtp.mails().size(), 0);
    ASSERT_FALSE(ts.shown().isEmpty());
    EXPECT_TRUE(ts.shown().first().startsWith(QStringLiteral("Il file ") + primoNome))
        << ts.shown().first().toStdString();
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
}

// An account that may store files but not read them back (the kind the direct upload is for), a
// server that has the file busy or refuses it and lists nothing, or a server gone, after a cut
// sending: the next sending is not blocked. The clerk reads in plain words why the file cannot be
// checked, with the server's reply (never that it is missing, nor that the distributor may have
// taken it) and what each answer does. Yes:
// the cut file goes where the server allows (or the clerk is told to have it ignored) and the
// orders go again; No: the distributor has it, its orders are marked and nothing goes; Cancel:
// nothing, and the next sending asks again. By FTP and by mail alike.
TEST_F(InterruzioneTest, AServerThatCannotHandTheFileBackAsksTheClerk)
{
    using A = msg::Answer;
    const QString secondoNome = QStringLiteral("00123400002202403050916.TXT");
    const QString nonRilegge = QStringLiteral("il server non permette di rileggerlo");
    const QString resta = QStringLiteral(" dell'invio interrotto resta sul server e non è stato possibile "
                                         "cancellarlo: avvisare il distributore di non leggerlo.");
    const QString forse =
        QStringLiteral(" dell'invio interrotto è sul server, avvisare il distributore di non "
                       "leggerlo: gli ordini che contiene vengono inviati di nuovo.");
    const struct
    {
        const char *nome;
        const Strada &strada;
        int limiti;
        bool spento;                       // the server is gone after the cut
        std::vector<msg::Answer> risposte; // one sending after the cut for each
        QString causa;                     // in the question
        QStringList restano;               // on the orders folder at the end
        int posta;                         // mails that went
        QString avviso;                    // what the clerk is told of the cut file, after a no
    } casi[] = {
        {"non ricevuto",
         strade[1],
         FtpTestServer::SenzaLettura,
         false,
         {A::No},
         nonRilegge,
         {secondoNome},
         1,
         {}},
        {"non ricevuto, senza cancellare",
         strade[1],
         FtpTestServer::SenzaLettura | FtpTestServer::SenzaCancellazione,
         false,
         {A::No},
         nonRilegge,
         // The cut file keeps its number: the new file takes another.
         {QStringLiteral("00123400001202403050916.TXT"), primoNome},
         1,
         resta},
        {"ricevuto", strade[1], FtpTestServer::SenzaLettura, false, {A::Yes}, nonRilegge, {primoNome}, 0, {}},
        // Neither listed nor handed back, but not said missing: the file may well be there.
        {"occupato (450), non elencato, ricevuto",
         strade[1],
         FtpTestServer::LetturaOccupata | FtpTestServer::SenzaElenco,
         false,
         {A::Yes},
         QStringLiteral("perché è occupato. Risposta del server: \"450 File busy.\""),
         {primoNome},
         0,
         {}},
        {"senza permesso (550), non elencato, ricevuto",
         strade[1],
         FtpTestServer::LetturaNegata | FtpTestServer::SenzaElenco,
         false,
         {A::Yes},
         nonRilegge + QStringLiteral(" (un accesso che può solo caricare i file). Risposta del server: "
                                     "\"550 Permission denied.\""),
         {primoNome},
         0,
         {}},
        {"annulla, poi non ricevuto",
         strade[1],
         FtpTestServer::SenzaLettura,
         false,
         {A::Cancel, A::No},
         nonRilegge,
         {secondoNome},
         1,
         {}},
        {"non ricevuto, per posta",
         strade[5],
         FtpTestServer::SenzaLettura,
         false,
         {A::No},
         nonRilegge,
         {},
         1,
         {}},
        {"server spento, non ricevuto, per posta",
         strade[5],
         0,
         true,
         {A::No},
         QStringLiteral("non è stato possibile collegarsi al server"),
         {},
         1,
         forse},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        std::optional<FtpTestServer> ftp(std::in_place, false, 0, false, 0, c.limiti);
        SmtpTestServer smtp;
        ASSERT_NO_FATAL_FAILURE(invioTagliato(*ftp, smtp, true));
        const QString ordini = ftp->folder() + QStringLiteral("/tarvek.it/tarvek");
        if (c.spento)
            ftp.reset();
        const auto sulServerOra = [&ordini] { return QDir(ordini).entryList(QDir::Files, QDir::Name); };
        QStringList detti;
        for (const msg::Answer risposta : c.risposte) {
            ts.messages().clear();
            ts.messages().script(risposta);
            const std::unique_ptr<FinestraInvio> w = finestraDi(c.strada);
            premi(*w, "Command1");
            premi(*w, "Command3");
            ASSERT_FALSE(ts.shown().isEmpty());
            const QString domanda = ts.shown().first();
            EXPECT_TRUE(domanda.startsWith(QStringLiteral("Un invio precedente del file ") + primoNome))
                << domanda.toStdString();
            EXPECT_TRUE(domanda.contains(c.causa)) << domanda.toStdString();
            EXPECT_FALSE(domanda.contains(QStringLiteral("non esiste"))) << domanda.toStdString();
            EXPECT_FALSE(domanda.contains(sending::motivoSparito)) << domanda.toStdString();
            EXPECT_EQ(ts.messages().shown().front().buttons, msg::Buttons::YesNoCancel);
            EXPECT_EQ(ts.messages().shown().front().defaultButton, A::Cancel);
            if (risposta == A::Cancel) {
                EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
                EXPECT_TRUE(QFile::exists(percorsoInvioInCorso(s)));
                EXPECT_EQ(sulServerOra(), QStringList{primoNome});
                EXPECT_EQ(smtp.mails().size(), 0);
            }
            detti << ts.shown();
        }
        const QString tutti = detti.join('|');
        EXPECT_EQ(sulServerOra(), c.restano) << tutti.toStdString();
        EXPECT_EQ(smtp.mails().size(), c.posta) << tutti.toStdString();
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
        for (const QString &avviso : {resta, forse})
            EXPECT_EQ(tutti.contains(
                          QStringLiteral("ATTENZIONE: ") +
                          (avviso == forse ? QStringLiteral("se il file ") : QStringLiteral("il file ")) +
                          primoNome + avviso),
                      avviso == c.avviso)
                << tutti.toStdString();
        EXPECT_EQ(tutti.contains(QStringLiteral("è arrivato al server")), c.risposte.back() == A::Yes);
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
    }
}

// The file found on the server after a cut sending is the one sent when it holds what was built,
// whatever the server's SIZE answer says: a whole file that SIZE calls one byte longer, on a server
// that refuses deletions, is taken as arrived and nothing goes twice. A file of the same size that
// ends as an order file but holds other records is not the one sent: it goes, and the orders go
// again.
TEST_F(InterruzioneTest, AFileIsArrivedWhenItHoldsWhatWasBuilt)
{
    const struct
    {
        const char *nome;
        int limiti;
        bool altera;
        bool arrivato;
    } casi[] = {
        {"intero, SIZE sbagliata, DELE rifiutato",
         FtpTestServer::DimensioneSbagliata | FtpTestServer::SenzaCancellazione, false, true},
        {"stessa dimensione, altri record", 0, true, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer ftp(false, 0, false, 0, c.limiti);
        SmtpTestServer smtp;
        ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, true));
        const QString percorso = ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + primoNome;
        if (c.altera) {
            QByteArray contenuto = leggiFile(percorso);
            const qsizetype at = contenuto.indexOf(";00003;");
            ASSERT_GE(at, 0);
            contenuto.replace(at, 7, ";00009;");
            QFile f(percorso);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contenuto);
        }

        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
        const QString detto = ts.shown().join('|');
        EXPECT_EQ(sulServer(ftp), c.arrivato ? QStringList{primoNome}
                                             : QStringList{QStringLiteral("00123400002202403050916.TXT")})
            << detto.toStdString();
        EXPECT_EQ(detto.contains(QStringLiteral("è arrivato al server")), c.arrivato) << detto.toStdString();
        EXPECT_FALSE(detto.contains(QStringLiteral("incompleto"))) << detto.toStdString();
        EXPECT_EQ(smtp.mails().size(), c.arrivato ? 0 : 1);
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
    }
}

// A record of the program's earlier version keeps the line keys only. Its file found whole on the
// server is read back: when it holds what the lines hold now, the orders are marked; when a line
// changed since, the file cannot say which order, and none is marked: each is named.
TEST_F(InterruzioneTest, ARecordWithKeysOnlyIsComparedThroughTheFileOnTheServer)
{
    for (const bool cambiato : {false, true}) {
        SCOPED_TRACE(cambiato ? "una riga cambiata" : "niente cambiato");
        FtpTestServer ftp;
        SmtpTestServer smtp;
        ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, true));
        // The record as the earlier version wrote it: keys, the size, nothing more.
        const QString registro = percorsoInvioInCorso(s);
        ASSERT_NO_FATAL_FAILURE(riscriviRegistro(registro, [](QJsonObject &o) {
            for (const char *chiave : {"impronta", "numero", "campi"}) {
                ASSERT_TRUE(o.contains(QLatin1String(chiave))) << chiave;
                o.remove(QLatin1String(chiave));
            }
            QJsonArray soloChiavi;
            for (const QJsonValue &r : o.value(QStringLiteral("righe")).toArray())
                soloChiavi.append(QJsonArray{r.toArray().at(0), r.toArray().at(1), r.toArray().at(2)});
            o.insert(QStringLiteral("righe"), soloChiavi);
            QJsonArray ordini;
            for (const QJsonValue &r : o.value(QStringLiteral("ordini")).toArray())
                ordini.append(QJsonArray{r.toArray().at(0), r.toArray().at(1)});
            o.insert(QStringLiteral("ordini"), ordini);
        }));
        if (cambiato)
            s.dati.exec(QStringLiteral("UPDATE movimenti SET prezzo = 2 WHERE bannoc = 2024 AND bnumer = 2"));

        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
        const QString detto = ts.shown().join('|');
        EXPECT_EQ(sulServer(ftp), QStringList{primoNome}) << detto.toStdString();
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}}) {
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QLatin1String(cambiato ? "I" : "T"))
                << numero;
            EXPECT_EQ(
                detto.contains(
                    QStringLiteral("- l'ordine %1/%2 non corrisponde più al file").arg(numero).arg(anno)),
                cambiato)
                << detto.toStdString();
        }
        EXPECT_FALSE(QFile::exists(registro));
    }
}

// The site of order 1 changed in the editor between "Crea file" and "Invia": the order does not go
// under the site the file carries; it is named and stays to send, the others go. Built again, it
// goes under its new site's code. By FTP and by mail.
TEST_F(InterruzioneTest, ASiteChangedAfterTheBuildKeepsTheOrderOut)
{
    app::registerWindows(s);
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                           {QStringLiteral("codsede"), 5},
                                           {QStringLiteral("dscsede"), QStringLiteral("FILIALE")},
                                           {QStringLiteral("codfat"), 5555}});
    for (const Strada &strada : {strade[0], strade[5]}) {
        SCOPED_TRACE(strada.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
        ASSERT_TRUE(attivo(*w, "Command3"));

        s.codice_cliente = 1;
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("04/03/2024"));
        QWidget *editor = s.windows().show(QStringLiteral("ord02"));
        ASSERT_NE(editor, nullptr);
        auto *sedi = figlio<QComboBox>(*editor, "DBCombo2");
        const int filiale = sedi->findText(QStringLiteral("FILIALE"));
        ASSERT_GE(filiale, 0);
        sedi->showPopup();
        QAbstractItemView *voci = sedi->view();
        QTest::mouseClick(voci->viewport(), Qt::LeftButton, {},
                          voci->visualRect(voci->model()->index(filiale, 0)).center());
        s.windows().unloadAll();
        ASSERT_EQ(s.dati.scalar(QStringLiteral("SELECT codsede FROM testa WHERE anno = 2024 AND numero = 1"))
                      .toInt(),
                  5);

        ts.messages().clear();
        premi(*w, "Command3");
        ASSERT_FALSE(ts.shown().isEmpty());
        EXPECT_EQ(ts.shown().last(),
                  QStringLiteral("Questi ordini NON sono stati inviati:\n"
                                 "- l'ordine 1/2024 ha cambiato sede dopo la creazione del file (da 0 a 5)\n"
                                 "Gli altri ordini del file sono stati inviati.\n"
                                 "Creare di nuovo il file per inviare ciò che resta da inviare."));
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(righeInviate(2024, 1), 0);
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(leggiTesta(2023, 9).value(0).toString(), QStringLiteral("T"));
        if (strada.modo == 3) {
            ASSERT_EQ(sulServer(ftp).size(), 1);
            const QByteArray primo = sulServerIl(ftp, sulServer(ftp).first());
            EXPECT_EQ(primo.count(";00003;"), 0) << primo.toStdString();
            EXPECT_EQ(primo.count("\r\n"), 4) << primo.toStdString();
        }

        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        premi(*w, "Command1");
        premi(*w, "Command3");
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"))
            << ts.shown().join('|').toStdString();
        if (strada.modo == 3) {
            QStringList nomi = sulServer(ftp);
            ASSERT_EQ(nomi.size(), 2);
            const QByteArray secondo = sulServerIl(ftp, nomi.last());
            EXPECT_TRUE(secondo.startsWith("2024;005555;00001;")) << secondo.toStdString();
            EXPECT_EQ(secondo.count("\r\n"), 3) << secondo.toStdString();
        }
    }
}

// Order 2 changed between "Crea file" and "Invia": the file goes without it and no longer under
// order 2's number (field 3 and name), which order 2's own file takes later; the two files on the
// server have two numbers. The totals box shows what went, the status does not say that every
// order went, and no plain success box comes before the one naming the order that did not go.
// Over FTP under the passing name and directly; by mail from the main window, boxes and status.
TEST_F(InterruzioneTest, AnOrderLeftOutAtInviaLendsNoNumber)
{
    for (const int i : {0, 1, 4}) {
        const Strada &strada = strade[i];
        SCOPED_TRACE(strada.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
        ASSERT_TRUE(attivo(*w, "Command3"));
        EXPECT_EQ(testo(*w, "totordw"), QStringLiteral("112,75"));
        EXPECT_EQ(testo(*w, "totcolliw"), QStringLiteral("11"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET prezzo = 2 WHERE bannoc = 2024 AND bnumer = 2"));

        premi(*w, "Command3");
        EXPECT_EQ(ts.shown(), QStringList{QStringLiteral(
                                  "Questi ordini NON sono stati inviati:\n"
                                  "- l'ordine 2/2024 è cambiato dopo la creazione del file (riga 1: prezzo)\n"
                                  "Gli altri ordini del file sono stati inviati.\n"
                                  "Creare di nuovo il file per inviare ciò che resta da inviare.")});
        EXPECT_EQ(testo(*w, "totordw"), QStringLiteral("110,50"));
        EXPECT_EQ(testo(*w, "totcolliw"), QStringLiteral("7"));
        guarda(*w, QStringLiteral("trxordM-ordine-escluso-") + QString::number(i));
        const QString box = statoFinestra(*w);
        EXPECT_FALSE(rigaDiStato(box, QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")))
            << box.toStdString();
        EXPECT_TRUE(
            rigaDiStato(box, QStringLiteral("ATTENZIONE.... NON TUTTI GLI ORDINI SONO STATI INVIATI")))
            << box.toStdString();
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
        if (strada.modo != 3)
            continue;
        const QString primo = QStringLiteral("00123400001202403050915.TXT");
        ASSERT_EQ(sulServer(ftp), QStringList{primo});
        EXPECT_EQ(testo(*w, "nomefile"),
                  QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\ORD") + primo)));
        EXPECT_EQ(sulServerIl(ftp, primo).count("2024;001234;00001;"), 2);
        EXPECT_EQ(sulServerIl(ftp, primo).count(";00002;"), 0);
        EXPECT_EQ(
            s.dati.scalar(QStringLiteral("SELECT ultimoordine FROM clienti WHERE codcliente = 1")).toInt(),
            1);

        // Order 2, sent later, has its own number: no other file had it.
        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        premi(*w, "Command1");
        premi(*w, "Command3");
        const QString secondo = QStringLiteral("00123400002202403050916.TXT");
        EXPECT_EQ(sulServer(ftp), (QStringList{primo, secondo})) << ts.shown().join('|').toStdString();
        EXPECT_TRUE(sulServerIl(ftp, secondo).startsWith("2024;001234;00002;"));
        EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato  trasmesso con successo ")});
        EXPECT_TRUE(rigaDiStato(statoFinestra(*w), QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")))
            << statoFinestra(*w).toStdString();
    }
}

// A file whose frozen goods reach the minimum only with an order that changed after the build: at
// "Invia" the rest cannot go under the minimum, and the box names the minimum beside the changed
// order. Nothing goes; built again, the file is checked as a new one.
TEST_F(InterruzioneTest, ALeaveOutUnderTheFrozenMinimumNamesTheMinimum)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    ordiniDaCapo();
    s.dati.exec(QStringLiteral("UPDATE movimenti SET tipart = '0', quantita = 10 WHERE bannoc = 2024 AND "
                               "bnumer = 1"));
    s.dati.exec(QStringLiteral("UPDATE movimenti SET tipart = '0', quantita = 6 WHERE bannoc = 2024 AND "
                               "bnumer = 2"));
    s.dati.exec(QStringLiteral("UPDATE movimenti SET tipart = '0', quantita = 0 WHERE bannoc = 2023"));
    daCapo();
    serverInLocale(ftp, smtp, false);
    const std::unique_ptr<FinestraInvio> w = finestraDi(strade[0]);
    premi(*w, "Command1");
    ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
    s.dati.exec(QStringLiteral("UPDATE movimenti SET prezzo = 2 WHERE bannoc = 2024 AND bnumer = 2"));
    premi(*w, "Command3");
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral(
                  "L'ordine NON è stato inviato: l'ordine 2/2024 è cambiato dopo la creazione del "
                  "file (riga 1: prezzo); senza gli ordini esclusi i surgelati del file sono 10 colli, "
                  "sotto il minimo di 15 colli.\n"
                  "Creare di nuovo il file per inviare ciò che resta da inviare.")});
    EXPECT_TRUE(sulServer(ftp).isEmpty());
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
}

namespace {

// How the first sending is cut, and what befalls its record or its file before the next one.
enum class Taglio
{
    Prima,         // the program ends after the record, before the first byte
    Dopo,          // the program ends once the whole file or mail went, before the marking
    RispostaPersa, // the whole file or mail went; the server's reply never came
    Gemello,       // cut after; a case twin of the record appears
    Danneggiato,   // cut after; the record is cut in half
    Preso,         // cut after; the distributor collected the file from the server
    NonElencato    // cut after; the server's name list leaves the file out (it lists no names)
};

const char *nomeTaglio(Taglio t)
{
    switch (t) {
    case Taglio::Prima:
        return "prima dell'invio";
    case Taglio::Dopo:
        return "dopo l'invio";
    case Taglio::RispostaPersa:
        return "risposta persa";
    case Taglio::Gemello:
        return "registro gemello";
    case Taglio::Danneggiato:
        return "registro danneggiato";
    case Taglio::Preso:
        return "file preso dal distributore";
    case Taglio::NonElencato:
        break;
    }
    return "file non elencato";
}

// A mail that the program's end cuts: before its first byte, or once the server accepted it.
class PostaTagliata : public MailSender
{
public:
    PostaTagliata(std::unique_ptr<MailSender> mailer, bool spedita)
        : m_mailer(std::move(mailer)), m_spedita(spedita)
    {}
    bool send(const net::Mail &mail) override
    {
        if (m_spedita)
            m_mailer->send(mail);
        throw std::runtime_error("programma terminato");
    }
    QString lastError() const override { return m_mailer->lastError(); }

private:
    std::unique_ptr<MailSender> m_mailer;
    bool m_spedita;
};

} // namespace

// One table over every road that sends and every way its sending is cut, each followed by a sending
// by another road, the clerk answering truthfully whatever is asked: every order reaches the
// distributor once (a file on the server or collected, or a mail with the document), or the clerk
// was asked. Nothing the program cannot know is told as "not sent", nor silently forgotten: a mail
// or a file whose fate is unknown, a damaged record, are questions; a twinned record stops the
// sending, naming both. The roads from `prima` to `ultima` of the table of roads.
void InterruzioneTest::ogniTaglio(int prima, int ultima)
{
    const Taglio tagli[] = {Taglio::Prima,       Taglio::Dopo,  Taglio::RispostaPersa, Taglio::Gemello,
                            Taglio::Danneggiato, Taglio::Preso, Taglio::NonElencato};
    for (int i = prima; i <= ultima; ++i) {
        const Strada &strada = strade[i];
        const bool posta = strada.modo == 0;
        // The next sending goes by another kind of road.
        const Strada &dopo = posta ? strade[0] : strade[5];
        for (const Taglio taglio : tagli) {
            if (posta && (taglio == Taglio::Preso || taglio == Taglio::NonElencato))
                continue;
            SCOPED_TRACE(std::string(strada.nome) + ", " + nomeTaglio(taglio) + ", poi " + dopo.nome);
            FtpTestServer ftp;
            SmtpTestServer smtp({}, {}, false, posta && taglio == Taglio::RispostaPersa);
            int prese = 0;
            const auto consegne = [&] {
                int n = prese;
                for (const QString &f : tuttiSulServer(ftp))
                    if ((f.startsWith(QLatin1String("tarvek.it/tarvek/")) ||
                         f.startsWith(QLatin1String("tarvek.it/AGENTI/"))) &&
                        f.endsWith(QLatin1String(".TXT")) &&
                        leggiFile(ftp.folder() + u'/' + f).endsWith("FINE FILE\r\n"))
                        ++n;
                for (const QVariantMap &m : smtp.mails())
                    n += allegatoPdf(m) ? 1 : 0;
                return n;
            };

            // No record of a case before.
            for (const char *nome : {"invio_in_corso.json", "INVIO_IN_CORSO.json"})
                QFile::remove(QFileInfo(s.dati.path()).dir().filePath(QString::fromLatin1(nome)));
            // The first sending, cut.
            {
                const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
                Transport t = Transport::standard();
                const bool caricato = taglio != Taglio::Prima;
                const bool termina = taglio != Taglio::RispostaPersa;
                if (posta && termina)
                    t.mailer = [m = t.mailer, caricato](const net::Endpoint &e) {
                        return std::make_unique<PostaTagliata>(m(e), caricato);
                    };
                else if (!posta)
                    t.uploader = [u = t.uploader, caricato, termina] {
                        return std::make_unique<Interrotto>(u(), caricato, termina);
                    };
                w->setTransport(t);
                ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
                premi(*w, "Command3");
            }
            const int primaConsegne = consegne();
            ASSERT_EQ(primaConsegne, taglio == Taglio::Prima ? 0 : 1) << ts.shown().join('|').toStdString();
            // An upload whose reply was lost reads its file back: whole, it is marked at once.
            if (!posta && taglio == Taglio::RispostaPersa) {
                for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
                    EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
                EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
                EXPECT_FALSE(ts.shown().join('|').contains(testi::trasmissioneFallita))
                    << ts.shown().join('|').toStdString();
                continue;
            }
            // Never "not sent" for a mail that may have gone.
            EXPECT_FALSE(ts.shown().join('|').contains(QStringLiteral("restano da inviare")))
                << ts.shown().join('|').toStdString();
            for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
                ASSERT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("I")) << numero;
            const QString registro = percorsoInvioInCorso(s);
            ASSERT_TRUE(QFile::exists(registro));
            const QString gemello = QFileInfo(registro).dir().filePath(QStringLiteral("INVIO_IN_CORSO.json"));
            if (taglio == Taglio::Gemello) {
                ASSERT_TRUE(QFile::copy(registro, gemello));
            }
            if (taglio == Taglio::Danneggiato) {
                const QByteArray intero = leggiFile(registro);
                QFile f(registro);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(intero.left(intero.size() / 2));
            }
            if (taglio == Taglio::Preso) {
                for (const QString &f : tuttiSulServer(ftp))
                    if (f.endsWith(QLatin1String(".TXT")) && !f.contains(QLatin1String("clienti"))) {
                        ++prese;
                        ASSERT_TRUE(QFile::remove(ftp.folder() + u'/' + f));
                    }
                ASSERT_EQ(prese, 1);
            }

            // The next sending, by another road; the clerk answers as things are.
            ts.messages().clear();
            s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
            ts.messages().script(primaConsegne > 0 ? msg::Answer::Yes : msg::Answer::No);
            const std::unique_ptr<FinestraInvio> w = finestraDi(dopo);
            if (taglio == Taglio::NonElencato)
                ftp.rispondi({QStringLiteral("LIST=EMPTY")});
            // The build settles the cut sending first, and goes on only where nothing of it arrived.
            premi(*w, dopo.crea);
            ASSERT_EQ(attivo(*w, "Command3"), primaConsegne == 0) << ts.shown().join('|').toStdString();
            if (primaConsegne == 0)
                premi(*w, "Command3");
            const QString detto = ts.shown().join('|');
            const bool chiesto = !domandeFatte().empty();
            // The program could not know: a mail, a file absent, a damaged record. An upload cut before
            // its file took a name reached nothing the distributor reads: not asked.
            const bool ignoto = posta || taglio == Taglio::Preso || taglio == Taglio::Danneggiato;
            EXPECT_EQ(chiesto, ignoto && taglio != Taglio::Gemello) << detto.toStdString();
            EXPECT_EQ(consegne(), 1) << detto.toStdString();
            if (taglio == Taglio::Gemello) {
                EXPECT_TRUE(detto.contains(QDir::toNativeSeparators(gemello))) << detto.toStdString();
                EXPECT_TRUE(QFile::exists(registro));
                EXPECT_TRUE(QFile::exists(gemello));
                continue;
            }
            // The damaged record's orders are the clerk's to mark: none is marked unseen.
            const QString stato = taglio == Taglio::Danneggiato ? QStringLiteral("I") : QStringLiteral("T");
            for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
                EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), stato)
                    << numero << detto.toStdString();
            // A damaged record is set aside, kept, on the distributor's word.
            EXPECT_FALSE(QFile::exists(registro)) << detto.toStdString();
            EXPECT_EQ(QFileInfo(registro)
                          .dir()
                          .entryList({QStringLiteral("invio_in_corso.json.illeggibile-*")})
                          .isEmpty(),
                      taglio != Taglio::Danneggiato);
            for (const QString &f :
                 QFileInfo(registro).dir().entryList({QStringLiteral("invio_in_corso.json.illeggibile-*")}))
                QFile::remove(QFileInfo(registro).dir().filePath(f));
        }
    }
}

// The table in three parts, so that they run side by side.
TEST_F(InterruzioneTest, EveryCutOfAnUploadUnderItsPassingNameOrDirectReachesTheDistributorOnce)
{
    ogniTaglio(0, 1);
}

TEST_F(InterruzioneTest, EveryCutOfAnAdditionOrTheAgentsUploadReachesTheDistributorOnce)
{
    ogniTaglio(2, 3);
}

TEST_F(InterruzioneTest, EveryCutOfAMailFromEitherWindowReachesTheDistributorOnce)
{
    ogniTaglio(4, 5);
}

namespace {

// Keeps a copy of the record of the sending in flight as the first byte leaves, so that a test can
// put it back after the marking: a program stopped between the marking's commit and the record's
// removal.
class RegistroCopiato : public UploaderInoltro
{
public:
    RegistroCopiato(std::unique_ptr<Uploader> ftp, QString registro)
        : UploaderInoltro(std::move(ftp)), m_registro(std::move(registro))
    {}
    bool put(const QString &local, const QString &remote, const net::FtpSession::Naming &naming) override
    {
        QFile::remove(m_registro + QStringLiteral(".copia"));
        QFile::copy(m_registro, m_registro + QStringLiteral(".copia"));
        return m_ftp->put(local, remote, naming);
    }

private:
    QString m_registro;
};

class PostaRegistroCopiato : public MailSender
{
public:
    PostaRegistroCopiato(std::unique_ptr<MailSender> mailer, QString registro)
        : m_mailer(std::move(mailer)), m_registro(std::move(registro))
    {}
    bool send(const net::Mail &mail) override
    {
        QFile::remove(m_registro + QStringLiteral(".copia"));
        QFile::copy(m_registro, m_registro + QStringLiteral(".copia"));
        return m_mailer->send(mail);
    }
    QString lastError() const override { return m_mailer->lastError(); }
    net::Failure lastFailure() const override { return m_mailer->lastFailure(); }

private:
    std::unique_ptr<MailSender> m_mailer;
    QString m_registro;
};

} // namespace

// A record left on disk after its marking committed (the program stopped before removing it), then
// an order of it put back to send by the clerk: the next sending knows the record's sending as
// done. It asks nothing, marks nothing unsent, names nothing for the distributor, and the
// reactivated order goes again, as the clerk asked, once.
TEST_F(InterruzioneTest, ARecordLeftAfterItsMarkingMarksNothingAgain)
{
    for (const int i : {0, 3, 4, 5}) {
        const Strada &strada = strade[i];
        SCOPED_TRACE(strada.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        for (const char *nome : {"invio_in_corso.json", "invio_in_corso.json.copia"})
            QFile::remove(QFileInfo(s.dati.path()).dir().filePath(QString::fromLatin1(nome)));
        const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
        const QString registro = percorsoInvioInCorso(s);
        Transport t = Transport::standard();
        if (strada.modo == 0)
            t.mailer = [m = t.mailer, registro](const net::Endpoint &e) {
                return std::make_unique<PostaRegistroCopiato>(m(e), registro);
            };
        else
            t.uploader = [u = t.uploader, registro] {
                return std::make_unique<RegistroCopiato>(u(), registro);
            };
        w->setTransport(t);
        premi(*w, "Command3");
        ASSERT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"))
            << ts.shown().join('|').toStdString();
        ASSERT_FALSE(QFile::exists(registro));
        ASSERT_TRUE(QFile::rename(registro + QStringLiteral(".copia"), registro));
        ASSERT_TRUE(orders::riattiva(s.dati, 2024, 1));
        ASSERT_EQ(orders::cambiaSelezione(s.dati, 2024, 1), QStringLiteral("X"));
        const qsizetype mailPrima = smtp.mails().size();
        const QStringList filePrima = tuttiSulServer(ftp);

        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        const std::unique_ptr<FinestraInvio> di = finestraDi(strada);
        premi(*di, strada.crea);
        ASSERT_TRUE(attivo(*di, "Command3")) << ts.shown().join('|').toStdString();
        premi(*di, "Command3");
        const QString detto = ts.shown().join('|');
        EXPECT_FALSE(detto.contains(QStringLiteral("interrotto"))) << detto.toStdString();
        EXPECT_FALSE(QFile::exists(registro));
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T")) << detto.toStdString();
        // Order 1 went again, alone.
        if (strada.modo == 0) {
            ASSERT_EQ(smtp.mails().size(), mailPrima + 1) << detto.toStdString();
            EXPECT_TRUE(allegatoPdf(smtp.mails().last()));
        } else {
            QStringList nuovi = tuttiSulServer(ftp);
            for (const QString &f : filePrima)
                nuovi.removeOne(f);
            ASSERT_EQ(nuovi.size(), 1) << detto.toStdString();
            const QByteArray file = leggiFile(ftp.folder() + u'/' + nuovi.first());
            EXPECT_EQ(file.count("\r\n"), 3) << file.toStdString();
            EXPECT_EQ(file.count(";00003;"), 1) << file.toStdString();
        }
    }
}

// A file of the sending named twice in two cases (another program wrote "ordine.pdf" beside the
// built "ORDINE.PDF") is read in neither spelling: nothing goes, nothing is marked, both names are
// told, and no record stays to ask about. By mail and by FTP alike.
TEST_F(InterruzioneTest, ASentFileWithACaseTwinGoesInNeitherSpelling)
{
    for (const int i : {0, 5}) {
        const Strada &strada = strade[i];
        SCOPED_TRACE(strada.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
        ASSERT_TRUE(attivo(*w, "Command3"));
        const QString costruito = QDir::fromNativeSeparators(testo(*w, "nomefile"));
        ASSERT_TRUE(QFile::exists(costruito)) << costruito.toStdString();
        const QFileInfo info(costruito);
        const QString gemello =
            info.dir().filePath(info.fileName().toLower() == info.fileName() ? info.fileName().toUpper()
                                                                             : info.fileName().toLower());
        {
            QFile f(gemello);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(i == 0 ? QByteArray("2024;001234;00009;altro\r\n") : QByteArray("%PDF-1.4 altro"));
        }
        premi(*w, "Command3");
        const QString detto = ts.shown().join('|') + statoFinestra(*w);
        EXPECT_TRUE(detto.contains(gemello)) << detto.toStdString();
        EXPECT_TRUE(tuttiSulServer(ftp).filter(QStringLiteral("tarvek.it/tarvek/")).isEmpty());
        EXPECT_EQ(smtp.mails().size(), 0);
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("I")) << numero;
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        QFile::remove(gemello);
    }
}

// The server renames the passing file and the line drops before its reply: the file is read back
// whole under its name on a new connection, so it arrived: the orders are marked at once, no failure
// is told (no refused rename, no advice to upload directly), no record stays, and nothing goes twice.
TEST_F(InterruzioneTest, ALineLostAfterTheRenameIsNoRefusedRename)
{
    FtpTestServer ftp(false, 0, true, 0, FtpTestServer::RinominaSenzaRisposta);
    SmtpTestServer smtp;
    const std::unique_ptr<FinestraInvio> w = costruito(strade[0], ftp, smtp);
    premi(*w, "Command3");
    const QString detto = ts.shown().join('|');
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato  trasmesso con successo ")});
    EXPECT_TRUE(rigaDiStato(statoFinestra(*w), QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")))
        << statoFinestra(*w).toStdString();
    EXPECT_EQ(sulServer(ftp), QStringList{primoNome});
    EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
    EXPECT_FALSE(attivo(*w, "Command3"));
}

// The rename's reply lost, and the file not handed back to be read: the clerk reads that the file may
// have arrived and that the next sending settles it; nothing is marked, the record stays.
TEST_F(InterruzioneTest, ALostRenameThatCannotBeReadBackMayHaveArrived)
{
    FtpTestServer ftp(false, 0, true, 0, FtpTestServer::RinominaSenzaRisposta | FtpTestServer::SenzaLettura);
    SmtpTestServer smtp;
    const std::unique_ptr<FinestraInvio> w = costruito(strade[0], ftp, smtp);
    premi(*w, "Command3");
    const QString detto = ts.shown().join('|');
    EXPECT_TRUE(detto.contains(QStringLiteral("Il file ") + primoNome +
                               QStringLiteral(" può essere arrivato al server")))
        << detto.toStdString();
    EXPECT_EQ(sulServer(ftp), QStringList{primoNome});
    EXPECT_TRUE(QFile::exists(percorsoInvioInCorso(s)));
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
}

// A server that refuses for good, by every road that sends: a STOR, an RNTO or a listing refused by
// the FTP server, the content refused by the mail server (DATA). Where it meets the order's own
// sending, nothing is marked and nothing stays on the server; whatever it meets, the clerk reads the
// server's own words, and no record of a sending in flight is left for the next "Invia" to ask about:
// a refusal is never "may have arrived". A refusal the road does not meet (a rename under the file's
// own name, a listing, which says nothing of a name the road asks by itself, the notice mail after an
// upload, an upload after a mailing) keeps nothing from going.
// Every road that uploads (the order file, the agent's file, the copy after a mailing) runs with its
// server's "direct_upload" absent and true: with true the file arrives under its own name.
TEST_F(InterruzioneTest, APermanentRefusalIsARefusalOnEveryRoad)
{
    const struct
    {
        const char *nome;
        int limiti;     // the FTP server's refusal (FtpTestServer::Limite)
        bool data;      // the mail server refuses the content
        QString parole; // the server's words, quoted in the box
    } rifiuti[] = {
        {"STOR", FtpTestServer::CaricamentoRifiutato, false, QStringLiteral("\"550 Permission denied.\"")},
        {"RNTO", FtpTestServer::RinominaRifiutata, false, QStringLiteral("\"550 Permission denied.\"")},
        {"elenco", FtpTestServer::ElencoRifiutato, false, QStringLiteral("elencare i file della cartella")},
        {"DATA", 0, true, QStringLiteral("\"554 5.6.0 Messaggio respinto\"")},
    };
    for (const Strada &strada : strade) {
        // The user's mail program: nothing goes through a server. The direct order road is the first
        // road's twin with "direct_upload" true, below.
        if (!strada.marca || strada.diretto)
            continue;
        const bool perFtp = strada.modo >= 3;
        const bool caricaCopia = strada.modo == 0 && !strada.soloPdf;
        for (const bool diretto : {false, true}) {
            if (diretto && !perFtp && !caricaCopia)
                continue;
            for (const auto &r : rifiuti) {
                SCOPED_TRACE(std::string(strada.nome) + (diretto ? ", direct_upload" : "") + ", " + r.nome);
                FtpTestServer ftp(false, 0, true, 0, r.limiti);
                SmtpTestServer smtp({}, {}, false, false, r.data);
                ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
                const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp, diretto);
                ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
                premi(*w, "Command3");

                const bool nonIncontrato = (r.limiti == FtpTestServer::RinominaRifiutata && diretto) ||
                                           r.limiti == FtpTestServer::ElencoRifiutato;
                // The refusal meets the order's own sending; or any step: the notice mailed after an
                // upload, the copy uploaded after a mailing.
                const bool proprio = perFtp ? !r.data && !nonIncontrato : r.data;
                const bool incontrato = perFtp ? !nonIncontrato : r.data || (caricaCopia && !nonIncontrato);
                // What reached the server: the order's file, or the copy a mailing uploads.
                const bool caricato = perFtp ? !proprio : caricaCopia && nonIncontrato;
                const QString detto = ts.shown().join('|');
                for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
                    EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(),
                              QLatin1String(proprio ? "I" : "T"))
                        << numero << " " << detto.toStdString();
                EXPECT_EQ(righeInviate(2024, 1), proprio ? 0 : 1);
                EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM file_inviati")).toInt(),
                          perFtp && !proprio ? 1 : 0);
                // Under its own name, or nothing left behind (no passing file either).
                const QStringList lassu = tuttiSulServer(ftp);
                EXPECT_EQ(lassu.size(), caricato ? 1 : 0) << lassu.join(' ').toStdString();
                EXPECT_TRUE(lassu.filter(QStringLiteral(".part")).isEmpty()) << lassu.join(' ').toStdString();
                EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
                // A refusal of the sending in a box; of the notice after an upload, in the status box.
                EXPECT_EQ((proprio || caricaCopia ? detto : statoFinestra(*w)).contains(r.parole), incontrato)
                    << detto.toStdString() << "\n"
                    << statoFinestra(*w).toStdString();
                for (const char *forse : {"può averlo già preso", "non si può sapere", "NON SI SA"})
                    EXPECT_FALSE((detto + statoFinestra(*w)).contains(QString::fromUtf8(forse)))
                        << detto.toStdString();
                for (const Message &m : ts.messages().shown())
                    EXPECT_NE(m.icon, msg::Icon::Question) << m.text.toStdString();
            }
        }
    }
}

// The workbook-only window's mail refused for good (DATA): nothing marked, no record of a sending in
// flight, the server's words in the box.
TEST_F(InterruzioneTest, TheWorkbookRoadTellsARefusedMailAsRefusedLibreOffice)
{
    FtpTestServer ftp;
    SmtpTestServer smtp({}, {}, false, false, true);
    ordiniDaCapo();
    daCapo();
    serverInLocale(ftp, smtp, false);
    s.modo_invio = 0;
    trxordMB w(s);
    premi(w, "Command1");
    ASSERT_TRUE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
    premi(w, "Command3");
    const QString detto = ts.shown().join('|');
    EXPECT_TRUE(detto.contains(QStringLiteral("\"554 5.6.0 Messaggio respinto\""))) << detto.toStdString();
    EXPECT_FALSE(detto.contains(QStringLiteral("non si può sapere"))) << detto.toStdString();
    EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("I")) << numero;
}

// A cut file that arrived carrying order 1 as 3 cartons, and the clerk brought it down to 2 since:
// the line is recorded as it went (3 cartons, sent), and the decrease, which no file can carry, is
// named for the clerk to tell the distributor. The next file carries nothing of it.
TEST_F(InterruzioneTest, ADecreaseAfterAnArrivedFileIsNamedAndNeverSent)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, false));
    ASSERT_NO_FATAL_FAILURE(quantitaCambiata(2));
    const std::unique_ptr<FinestraInvio> w = finestraDi(strade[0]);
    premi(*w, "Command1");
    premi(*w, "Command3");
    const QString detto = ts.shown().join('|');
    EXPECT_TRUE(detto.contains(QStringLiteral("\n- l'ordine 1/2024, riga 1: cambiata dopo l'invio "
                                              "(quantità): al distributore sono andati 3 CT, ora "
                                              "sono 2 CT: avvisare il distributore")))
        << detto.toStdString();
    EXPECT_FALSE(detto.contains(QStringLiteral("restano da inviare."))) << detto.toStdString();
    const auto riga = orders::rigaIntera(s.dati, 2024, 1, 1);
    ASSERT_TRUE(riga);
    EXPECT_EQ(riga->quantita, 3);
    EXPECT_TRUE(riga->bflag3);
    EXPECT_EQ(riga->totrig, Currency::fromDouble(10.5));
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
    EXPECT_EQ(sulServer(ftp), QStringList{primoNome});
}

// The workbook-only window records its mailing too: cut once its workbook went, the next sending, by
// FTP, asks the clerk before anything goes; the distributor has it: its orders are marked and no
// file goes.
TEST_F(InterruzioneTest, AWorkbookMailCutAfterItWentIsTheClerksQuestionLibreOffice)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    ordiniDaCapo();
    daCapo();
    serverInLocale(ftp, smtp, false);
    s.modo_invio = 0;
    {
        trxordMB w(s);
        Transport t = Transport::standard();
        t.mailer = [m = t.mailer](const net::Endpoint &e) {
            return std::make_unique<PostaTagliata>(m(e), true);
        };
        w.setTransport(t);
        premi(w, "Command1");
        ASSERT_TRUE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
        premi(w, "Command3");
    }
    ASSERT_EQ(smtp.mails().size(), 1);
    ASSERT_TRUE(QFile::exists(percorsoInvioInCorso(s)));
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));

    ts.messages().clear();
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    ts.messages().script(msg::Answer::Yes);
    const std::unique_ptr<FinestraInvio> w = finestraDi(strade[0]);
    premi(*w, "Command1");
    premi(*w, "Command3");
    ASSERT_FALSE(ts.shown().isEmpty());
    EXPECT_TRUE(
        ts.shown().first().startsWith(QStringLiteral("Un invio precedente per posta a ufficio@example.com")))
        << ts.shown().first().toStdString();
    EXPECT_TRUE(sulServer(ftp).isEmpty());
    EXPECT_EQ(smtp.mails().size(), 1);
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
    EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
}

// A damaged record after a sending cut before anything went: the clerk, asked whether the
// distributor received anything of it, says no; the record is set aside under a name that says so
// (kept, not deleted), and this sending goes, once.
TEST_F(InterruzioneTest, ADamagedRecordSetAsideOnTheClerksWordLetsTheSendingGo)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    const std::unique_ptr<FinestraInvio> primo = tagliatoPrimaDiPartire(ftp, smtp);
    const QString registro = percorsoInvioInCorso(s);
    ASSERT_TRUE(QFile::exists(registro));
    {
        QFile f(registro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"ruolo\": \"ordini\", \"ordini\": [[2024, 1");
    }
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    const Message domanda = primaDomanda(msg::Answer::No);
    EXPECT_EQ(domanda.buttons, msg::Buttons::YesNoCancel);
    EXPECT_EQ(domanda.defaultButton, msg::Answer::Cancel);
    EXPECT_TRUE(
        domanda.text.startsWith(QStringLiteral("Il registro di un invio precedente, interrotto, non si "
                                               "può leggere (") +
                                QDir::toNativeSeparators(registro)))
        << domanda.text.toStdString();
    EXPECT_FALSE(QFile::exists(registro));
    const QStringList messiDaParte =
        QFileInfo(registro).dir().entryList({QStringLiteral("invio_in_corso.json.illeggibile-*")});
    EXPECT_EQ(messiDaParte.size(), 1);
    EXPECT_EQ(smtp.mails().size(), 1);
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
}

// Between "Crea file" and "Invia" a catalogue import gave article 100's code to another product:
// order 1/2024's line names the old one. "Invia" keeps that order back on every road, naming the
// line, and the clerk is sent nothing of it. (The user's mail program is only handed the document
// and marks nothing.)
TEST_F(InterruzioneTest, ALineWhoseCodeNamesAnotherProductSinceTheBuildDoesNotGo)
{
    for (const Strada &strada : strade) {
        SCOPED_TRACE(strada.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        avviati = 0;
        consegnato.clear();
        s.dati.exec(QStringLiteral("UPDATE articolo SET desart = NULL, ivart = NULL"));
        const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        const QString documento = QDir::fromNativeSeparators(testo(*w, "nomefile"));
        ASSERT_TRUE(strada.marca || testoPdf(documento).contains(QStringLiteral("ARTICOLO")));
        s.dati.exec(QStringLiteral("DELETE FROM articolo WHERE codart = 100"));
        testdata::articolo(s.dati, {100, QStringLiteral("RISO"), QStringLiteral("CT"), 6, 1, 10});
        ts.messages().clear();
        premi(*w, "Command3");
        const QString detto = ts.shown().join('|') + statoFinestra(*w);
        EXPECT_TRUE(detto.contains(QStringLiteral(
            "l'ordine 1/2024 ha alla riga 1 un codice che il listino dà ora a un altro prodotto")))
            << detto.toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(),
                  strada.marca ? QStringLiteral("T") : QStringLiteral("I"));
        for (const QString &f : tuttiSulServer(ftp).filter(QStringLiteral(".TXT")))
            EXPECT_FALSE(leggiFile(ftp.folder() + u'/' + f).contains(";ARTICOLO")) << f.toStdString();
        if (!strada.marca) {
            // The user's mail program is handed the document rebuilt without that order.
            ASSERT_EQ(avviati, 1);
            const QString pdf = testoPdf(consegnato);
            EXPECT_FALSE(pdf.contains(QStringLiteral("ARTICOLO"))) << pdf.toStdString();
            EXPECT_TRUE(pdf.contains(QStringLiteral("RISO"))) << pdf.toStdString();
            EXPECT_EQ(QDir::fromNativeSeparators(testo(*w, "nomefile")), consegnato);

            // When the code names another product on every chosen line, nothing is handed over and
            // the build is offered again.
            const std::unique_ptr<FinestraInvio> tutti = costruito(strada, ftp, smtp);
            ASSERT_TRUE(attivo(*tutti, "Command3")) << ts.shown().join('|').toStdString();
            s.dati.exec(QStringLiteral("UPDATE articolo SET desart = 'PASTA' WHERE codart = 100"));
            avviati = 0;
            ts.messages().clear();
            premi(*tutti, "Command3");
            EXPECT_EQ(avviati, 0);
            EXPECT_TRUE(ts.shown().join('|').startsWith(QStringLiteral("L'ordine NON è stato inviato: ")))
                << ts.shown().join('|').toStdString();
            EXPECT_FALSE(attivo(*tutti, "Command3"));
            EXPECT_TRUE(attivo(*tutti, "Command1"));
        }
    }
}

// Between "Crea file" and "Invia" another build wrote the same document (the other PDF window, a
// second window in the same minute, another "Crea Aggiunta") after order 2 gained a line. "Invia"
// sends nothing of it: the clerk reads which file changed and that it is to be built again, nothing
// is marked, no record stays, "Invia" goes off and the build is offered. Built again, the orders go
// once. On every road.
TEST_F(InterruzioneTest, ADocumentRewrittenAfterItsBuildIsNotSent)
{
    for (const Strada &strada : strade) {
        SCOPED_TRACE(strada.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        avviati = 0;
        const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        const QString costruito = testo(*w, "nomefile");
        Riga r;
        r.numero = 2;
        r.bns = 2;
        r.articoli = 101;
        r.quantita = 5;
        riga(r);
        {
            // The other window that writes the same document.
            const Strada &altra = strada.modo == 0 ? strade[strada.soloPdf ? 4 : 5] : strada;
            const std::unique_ptr<FinestraInvio> seconda = finestraDi(altra);
            premi(*seconda, altra.crea);
            ASSERT_TRUE(attivo(*seconda, "Command3")) << ts.shown().join('|').toStdString();
            ASSERT_EQ(testo(*seconda, "nomefile").compare(costruito, Qt::CaseInsensitive) == 0 ||
                          !QFile::exists(QDir::fromNativeSeparators(costruito)),
                      true);
        }
        s.modo_invio = strada.modo;
        ts.messages().clear();
        premi(*w, "Command3");
        const QString percorso = QDir::fromNativeSeparators(costruito);
        const QString perche = QFile::exists(percorso) ? QStringLiteral("è cambiato dopo la creazione")
                                                       : QStringLiteral("non c'è più");
        EXPECT_EQ(ts.shown(),
                  QStringList{QStringLiteral("L'ordine NON è stato inviato: il file %1 %2: crearlo di nuovo.")
                                  .arg(costruito, perche)});
        EXPECT_TRUE(tuttiSulServer(ftp).filter(QStringLiteral(".TXT")).isEmpty());
        EXPECT_EQ(smtp.mails().size(), 0);
        EXPECT_EQ(avviati, 0);
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("I")) << numero;
        EXPECT_FALSE(attivo(*w, "Command3"));
        EXPECT_TRUE(attivo(*w, "Command1"));
        EXPECT_TRUE(figlio<QPushButton>(*w, "Command1")->isVisibleTo(w.get()));
        guarda(*w, QStringLiteral("documento-cambiato-") + QString::number(&strada - strade));

        // Built again, it goes once.
        ts.messages().clear();
        premi(*w, "Command1");
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        premi(*w, "Command3");
        const QStringList file = tuttiSulServer(ftp).filter(QStringLiteral(".TXT"));
        const QList<QVariantMap> mail = smtp.mails();
        const auto consegne = file.size() - file.filter(QStringLiteral("clienti")).size() +
                              std::count_if(mail.cbegin(), mail.cend(), allegatoPdf) + avviati;
        EXPECT_EQ(consegne, 1) << ts.shown().join('|').toStdString();
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QLatin1String(strada.marca ? "T" : "I"))
                << numero;
    }
}

// The reply to a sending is lost (a mail taken whole, or a file the server cannot hand back): the
// status box never says that it did not go, the documents stay built and ticked, and "Invia" is
// offered again. Pressed, it asks whether the distributor received what may have arrived, naming it,
// as the distributor answers: Yes, received: its orders are marked, nothing goes, and "Invia" goes
// off; No, not received: it goes now, once; Cancel: nothing goes, nothing is marked, and the next
// "Invia" asks again. From each window that mails or uploads.
void InterruzioneTest::rispostaPersa(std::initializer_list<int> indici)
{
    using A = msg::Answer;
    for (const int i : indici) {
        for (const A risposta : {A::Yes, A::No, A::Cancel}) {
            const Strada &strada = strade[i];
            const bool posta = strada.modo == 0;
            SCOPED_TRACE(std::string(strada.nome) + (risposta == A::Yes  ? ", sì"
                                                     : risposta == A::No ? ", no"
                                                                         : ", annulla"));
            FtpTestServer ftp(false, 0, true, 0, posta ? 0 : FtpTestServer::SenzaLettura);
            SmtpTestServer perso({}, {}, false, true);
            SmtpTestServer buono;
            // No record a case before left.
            QFile::remove(percorsoInvioInCorso(s));
            const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, perso);
            if (!posta) {
                Transport t = Transport::standard();
                t.uploader = [u = t.uploader] { return std::make_unique<Interrotto>(u(), true, false); };
                w->setTransport(t);
            }
            ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
            premi(*w, "Command3");
            const QString box = statoFinestra(*w);
            EXPECT_FALSE(box.contains(QStringLiteral("NON E STATO INVIATO"))) << box.toStdString();
            EXPECT_FALSE(box.contains(QStringLiteral("NON E' STATO INVIATO"))) << box.toStdString();
            EXPECT_EQ(box.contains(QStringLiteral("NON SI SA SE IL MESSAGGIO È ARRIVATO")), posta)
                << box.toStdString();
            EXPECT_TRUE(QFile::exists(percorsoInvioInCorso(s)));
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
            ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
            EXPECT_TRUE(figlio<QCheckBox>(*w, "nor")->isChecked());
            const QStringList primi = tuttiSulServer(ftp).filter(QStringLiteral("tarvek.it/tarvek/"));

            // Pressed again, the line good again.
            const QString documento = testo(*w, "nomefile");
            s.porta_smtp = buono.port();
            w->setTransport(Transport::standard());
            ts.messages().clear();
            ts.messages().script(risposta);
            premi(*w, "Command3");
            ASSERT_FALSE(ts.messages().shown().empty());
            const Message &domanda = ts.messages().shown().front();
            EXPECT_EQ(domanda.buttons, msg::Buttons::YesNoCancel) << ts.shown().join('|').toStdString();
            EXPECT_EQ(domanda.defaultButton, A::Cancel);
            const QString cosa = posta ? QStringLiteral("il messaggio con ") + documento
                                       : QStringLiteral("il file ") + primoNome + QStringLiteral(" intero");
            const QString verbo = posta ? QStringLiteral("porta") : QStringLiteral("contiene");
            EXPECT_TRUE(domanda.text.endsWith(
                QStringLiteral("\n\nIl distributore ha ricevuto %1?\n"
                               "Sì: l'ha ricevuto; gli ordini che %2 sono segnati come inviati.\n"
                               "No: non l'ha ricevuto; gli ordini che %2 vengono inviati di nuovo.\n"
                               "Annulla: non si invia niente per ora.")
                    .arg(cosa, verbo)))
                << domanda.text.toStdString();
            const bool di = risposta == A::No;
            const QList<QVariantMap> mail = buono.mails();
            EXPECT_EQ(std::count_if(mail.cbegin(), mail.cend(), allegatoPdf), posta && di ? 1 : 0)
                << ts.shown().join('|').toStdString();
            // Not received: the cut file went from the server and its orders came again, in one file.
            const QStringList file = tuttiSulServer(ftp).filter(QStringLiteral("tarvek.it/tarvek/"));
            EXPECT_EQ(file.size(), posta ? 0 : 1) << file.join(u' ').toStdString();
            if (!posta && !di) {
                EXPECT_EQ(file, primi);
            }
            const bool annullato = risposta == A::Cancel;
            for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
                EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QLatin1String(annullato ? "I" : "T"))
                    << numero << ts.shown().join('|').toStdString();
            EXPECT_EQ(QFile::exists(percorsoInvioInCorso(s)), annullato);
            EXPECT_EQ(attivo(*w, "Command3"), annullato);
        }
    }
}

// The table in two parts, so that they run side by side.
TEST_F(InterruzioneTest, InviaAgainAfterALostUploadReplyAsksThenSendsOrMarks)
{
    rispostaPersa({0, 1});
}

TEST_F(InterruzioneTest, InviaAgainAfterALostMailReplyAsksThenSendsOrMarks)
{
    rispostaPersa({4, 5});
}

// The workbook window built ordine.xls with the three orders; the editor's "Esporta" of order 1 then
// wrote its own ordine.xls in the same place. "Invia" mails nothing and marks nothing: the clerk
// reads that the file changed and is to be built again, and "Invia" goes off. Built again, the three
// orders go in one mail.
TEST_F(InterruzioneTest, AnExportOverTheBuiltWorkbookIsNotSentLibreOffice)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    ordiniDaCapo();
    daCapo();
    serverInLocale(ftp, smtp, false);
    s.modo_invio = 0;
    s.codice_cliente = 1;
    startup::posaModelli(s);
    app::registerWindows(s);
    trxordMB w(s);
    w.setOffice(std::make_shared<Office>());
    premi(w, "Command1");
    ASSERT_TRUE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
    const QString costruito = testo(w, "nomefile");

    s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("04/03/2024"));
    QWidget *editor = s.windows().show(QStringLiteral("ord02"));
    ASSERT_NE(editor, nullptr);
    ts.messages().script(msg::Answer::Yes);
    premi(*editor, "Command9");
    s.windows().unloadAll();
    ASSERT_TRUE(QFile::exists(QDir::fromNativeSeparators(costruito)));

    ts.messages().clear();
    premi(w, "Command3");
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral("L'ordine NON è stato inviato: il file %1 è cambiato dopo la "
                                         "creazione: crearlo di nuovo.")
                              .arg(costruito)});
    EXPECT_EQ(smtp.mails().size(), 0);
    EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("I")) << numero;
    EXPECT_FALSE(attivo(w, "Command3"));
    ASSERT_TRUE(attivo(w, "Command1"));

    ts.messages().clear();
    premi(w, "Command1");
    ASSERT_TRUE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
    premi(w, "Command3");
    EXPECT_EQ(smtp.mails().size(), 1) << ts.shown().join('|').toStdString();
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
}

// The main window shows what is there now after every step that leaves nothing of its build to send:
// the totals a build would carry now, no file, the order last settled or else the clerk's, "Invia"
// off. A cut sending settled at the build (its orders now sent); a build stopped by a held line after a
// sending that left that order out (the box named the file that went); a built file left behind by
// the window's leaving for the editor's export, where the status box says why "Invia" went off. Then
// the build is offered again.
TEST_F(InterruzioneTest, AfterEveryStepTheWindowShowsWhatIsThereNowLibreOffice)
{
    app::registerWindows(s);
    startup::posaModelli(s);
    const struct
    {
        const char *nome;
        bool tagliato;                        // a cut sending waits to be settled
        std::function<void(trxordM &)> passo; // once the window built its file
        QString totale, colli, numero;        // empty totals: as a window opened now shows them (the editor
                                              // totalled the order again)
        QString detto;                        // the status line that says why "Invia" went off
    } casi[] = {
        {"un invio interrotto assestato", true, [](trxordM &) {}, QStringLiteral("0,00"), QStringLiteral("0"),
         QStringLiteral("2"),
         QStringLiteral(
             "Elaborazione interrotta, nessun file creato. L'invio precedente, interrotto, è stato "
             "sistemato: creare di nuovo il file.")},
        {"una creazione fermata da una riga senza articolo", false,
         [this](trxordM &w) {
             ASSERT_NO_FATAL_FAILURE(rigaSenzaArticolo(QStringLiteral("8009999999999")));
             premi(w, "Command3");
             ASSERT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"))
                 << ts.shown().join('|').toStdString();
             ASSERT_FALSE(testo(w, "nomefile").isEmpty());
             ASSERT_TRUE(attivo(w, "Command1"));
             premi(w, "Command1");
         },
         QStringLiteral("0,00"), QStringLiteral("0"), QStringLiteral("1"), QString()},
        {"l'esportazione dell'editore", false,
         [this](trxordM &w) {
             QWidget *editor = s.windows().show(QStringLiteral("ord02"));
             ASSERT_NE(editor, nullptr);
             ts.messages().script(msg::Answer::No); // not sent to the exchange server
             premi(*editor, "Command9");
             s.windows().unloadAll();
             // Back to the window, as the clerk's click on "Invia" does first.
             w.show();
             QApplication::setActiveWindow(&w);
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
         },
         QString(), QString(), QStringLiteral("1"),
         QStringLiteral("Il file creato non si invia più: la finestra è stata lasciata e gli ordini possono "
                        "essere cambiati. Crearlo di nuovo.")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        QFile::remove(percorsoInvioInCorso(s));
        if (c.tagliato) {
            ASSERT_NO_FATAL_FAILURE(invioTagliato(ftp, smtp, false));
        } else {
            ordiniDaCapo();
            daCapo();
            ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, smtp, false));
            s.modo_invio = 3;
        }
        s.codice_cliente = 1;
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("04/03/2024"));
        trxordM w(s);
        premi(w, "Command1");
        // A cut sending is settled by the build, which then stops.
        ASSERT_EQ(attivo(w, "Command3"), !c.tagliato) << ts.shown().join('|').toStdString();
        ASSERT_EQ(testo(w, "nomefile").isEmpty(), c.tagliato);
        ASSERT_NO_FATAL_FAILURE(c.passo(w));

        {
            trxordM ora(s);
            EXPECT_EQ(testo(w, "totordw"), testo(ora, "totordw"));
            EXPECT_EQ(testo(w, "totcolliw"), testo(ora, "totcolliw"));
        }
        if (!c.totale.isEmpty()) {
            EXPECT_EQ(testo(w, "totordw"), c.totale);
            EXPECT_EQ(testo(w, "totcolliw"), c.colli);
        }
        EXPECT_EQ(testo(w, "numerw"), c.numero);
        EXPECT_EQ(testo(w, "annow"), QStringLiteral("2024"));
        EXPECT_EQ(testo(w, "nomefile"), QString());
        EXPECT_FALSE(attivo(w, "Command3"));
        if (!c.detto.isEmpty()) {
            EXPECT_TRUE(rigaDiStato(statoFinestra(w), c.detto)) << statoFinestra(w).toStdString();
        }
        guarda(w, QStringLiteral("trxordM-dopo-") + QString::number(&c - casi));
        // The build offered again.
        ASSERT_TRUE(attivo(w, "Command1"));
        EXPECT_TRUE(figlio<QWidget>(w, "Command1")->isVisibleTo(&w));
        w.close();
        s.windows().unloadAll();
    }
}

// Every way the record of a sending cut before anything went cannot be read is the clerk's
// question, never "no record": damaged, empty, a folder, a link to nothing, an entry none the
// program writes, a line key or an order written as text, its lines emptied, an upload's record told
// a mail, a file name with a folder part. Asked whether the
// distributor received anything of it: Cancel, nothing goes and the record stays for the next
// sending to ask again; Yes, nothing goes and the record is set aside as it stands, for the clerk to
// take out what arrived; No, the record is set aside and this sending goes, once.
TEST_F(InterruzioneTest, EveryRecordThatCannotBeReadIsTheClerksQuestion)
{
    const auto cambiato = [](const QString &p, const std::function<void(QJsonObject &)> &cambia) {
        posaFile(p, leggiFile(p + QStringLiteral(".scritto")));
        riscriviRegistro(p, cambia);
    };
    const struct
    {
        const char *nome;
        std::function<void(const QString &)> posa;
    } forme[] = {
        {"danneggiato",
         [](const QString &p) { posaFile(p, "{\"ruolo\": \"ordini\", \"ordini\": [[2024, 1"); }},
        {"vuoto", [](const QString &p) { posaFile(p, ""); }},
        {"una cartella", [](const QString &p) { ASSERT_TRUE(QDir().mkpath(p)); }},
        {"un collegamento a niente",
         [](const QString &p) { ASSERT_TRUE(QFile::link(p + QStringLiteral(".manca"), p)); }},
        {"una riga che il programma non scrive",
         [](const QString &p) {
             posaFile(p, "{\"ruolo\": \"ordini\", \"file\": \"A.TXT\", \"ordini\": [[2024, 1]], "
                         "\"righe\": [[2024, 1]]}");
         }},
        {"chiavi delle righe scritte come testo",
         [&](const QString &p) {
             cambiato(p, [](QJsonObject &o) {
                 QJsonArray righe;
                 for (const QJsonValue &v : o.value(QStringLiteral("righe")).toArray()) {
                     QJsonArray r = v.toArray();
                     for (int k = 0; k < 3; ++k)
                         r[k] = QString::number(r.at(k).toInt());
                     righe.append(r);
                 }
                 o.insert(QStringLiteral("righe"), righe);
             });
         }},
        {"righe vuote",
         [&](const QString &p) {
             cambiato(p, [](QJsonObject &o) { o.insert(QStringLiteral("righe"), QJsonArray()); });
         }},
        {"un caricamento detto posta",
         [&](const QString &p) {
             cambiato(p, [](QJsonObject &o) { o.insert(QStringLiteral("strada"), QStringLiteral("posta")); });
         }},
        {"un file con una cartella",
         [&](const QString &p) {
             cambiato(p, [](QJsonObject &o) {
                 o.insert(QStringLiteral("file"), QStringLiteral("../../etc/passwd"));
                 o.insert(QStringLiteral("parte"), QStringLiteral("../../etc/passwd.part"));
             });
         }},
    };
    for (const auto &forma : forme) {
        SCOPED_TRACE(forma.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        const std::unique_ptr<FinestraInvio> primo = tagliatoPrimaDiPartire(ftp, smtp);
        const QString registro = percorsoInvioInCorso(s);
        QFile::remove(registro + QStringLiteral(".scritto"));
        ASSERT_TRUE(QFile::rename(registro, registro + QStringLiteral(".scritto")));
        const QDir cartella = QFileInfo(registro).dir();
        const auto messiDaParte = [&cartella] {
            return cartella.entryList({QStringLiteral("invio_in_corso.json.illeggibile-*")},
                                      QDir::AllEntries | QDir::System);
        };
        for (const msg::Answer risposta : {msg::Answer::Cancel, msg::Answer::Yes, msg::Answer::No}) {
            for (const QString &f : messiDaParte()) {
                ASSERT_TRUE(
                    std::filesystem::remove_all(QFile::encodeName(cartella.filePath(f)).toStdString()));
            }
            if (!QFileInfo(registro).exists() && !QFileInfo(registro).isSymLink()) {
                ASSERT_NO_FATAL_FAILURE(forma.posa(registro));
            }
            const Message domanda = primaDomanda(risposta);
            EXPECT_EQ(domanda.buttons, msg::Buttons::YesNoCancel);
            EXPECT_EQ(domanda.defaultButton, msg::Answer::Cancel);
            EXPECT_TRUE(domanda.text.startsWith(
                QStringLiteral("Il registro di un invio precedente, interrotto, non si può leggere (") +
                QDir::toNativeSeparators(registro)))
                << domanda.text.toStdString();
            EXPECT_TRUE(domanda.text.contains(QStringLiteral("\n\nIl distributore ha ricevuto qualcosa di "
                                                             "quell'invio?\nSì: l'ha ricevuto;")))
                << domanda.text.toStdString();
            const bool resta = QFileInfo(registro).exists() || QFileInfo(registro).isSymLink();
            EXPECT_EQ(resta, risposta == msg::Answer::Cancel);
            EXPECT_EQ(messiDaParte().size(), risposta == msg::Answer::Cancel ? 0 : 1);
            EXPECT_EQ(smtp.mails().size(), risposta == msg::Answer::No ? 1 : 0);
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(),
                      QLatin1String(risposta == msg::Answer::No ? "T" : "I"));
        }
    }
}

// An earlier file under the name a road's file takes on the server, and the server's answers
// around it, scripted while one pair of loopback servers runs for a whole table.
class NomeSulServerTest : public InterruzioneTest
{
protected:
    void SetUp() override
    {
        InterruzioneTest::SetUp();
        ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
        ASSERT_GT(smtp.port(), 0) << smtp.error().toStdString();
    }

    // What a sending left.
    struct Lasciato
    {
        QString detto;     // the boxes the clerk read
        QString stato;     // the window's status box
        QString cartella;  // the road's folder on the server
        QString nome;      // the name the road's file takes there
        QByteArray file;   // what the road uploads, as built: the order file, or the mail's copy
        QStringList nuovi; // the files of that folder, but the earlier one
    };

    // The road's window on the loopback servers (its uploads under their own name at once when
    // diretto), the orders built again and the server's folders emptied; with `precedente`, an earlier
    // file under the name the road's file takes (for the mail, the copy's: XXX, the shop's code, the
    // window's order when it sends, the last it built: 2; the minute); then "Invia", the FTP and the
    // mail server answering as scripted. With `dallaCostruzione` the FTP server answers so from the
    // build on, which settles what earlier sendings left, and the boxes are the build's too.
    Lasciato inviaCon(const Strada &strada, bool diretto, const QStringList &risposte,
                      const QStringList &posta = {}, bool precedente = true, bool dallaCostruzione = false)
    {
        ftp.rispondi(dallaCostruzione ? risposte : QStringList{});
        smtp.rispondi({});
        // A record a row before left (and said so) does not ask this one's clerk.
        QFile::remove(percorsoInvioInCorso(s));
        Lasciato l;
        const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp, diretto);
        const QStringList allaCostruzione = ts.shown();
        const bool perFtp = strada.modo >= 3;
        l.cartella = ftp.folder() + (strada.modo == 4   ? QStringLiteral("/tarvek.it/AGENTI/AGENTE1/")
                                     : strada.modo == 3 ? QStringLiteral("/tarvek.it/tarvek/")
                                                        : QStringLiteral("/tarvek.it/clienti/ordini/"));
        for (const QString &f : QDir(l.cartella).entryList(QDir::Files))
            QFile::remove(l.cartella + f);
        const QFileInfoList costruiti =
            QDir(s.local(QStringLiteral("C:\\tarvek\\")))
                .entryInfoList({QStringLiteral("ORD*.TXT")}, QDir::Files, QDir::Time);
        if (perFtp && costruiti.isEmpty())
            return l;
        l.nome = perFtp ? remoteOrderName(costruiti.first().fileName())
                        : orderFileName(OrderFileKind::Xxx, 1234, 2, s.now());
        if (precedente)
            posaFile(l.cartella + l.nome, "di un invio precedente");
        // A sending of this program left it, and its record says so.
        if (precedente && precedenteNostro)
            s.dati.exec(
                QStringLiteral("INSERT INTO file_inviati (codice, anno, numero, file) VALUES (1234, 2023, "
                               "99999, ?)"),
                {l.nome});
        ftp.rispondi(risposte);
        smtp.rispondi(posta);
        ts.messages().clear();
        premi(*w, "Command3");
        ftp.rispondi({});
        smtp.rispondi({});
        l.detto = ((dallaCostruzione ? allaCostruzione : QStringList{}) + ts.shown()).join(u'|');
        l.stato = statoFinestra(*w);
        l.file = leggiFile(perFtp ? costruiti.first().filePath()
                                  : s.local(QStringLiteral("C:\\tarvek\\") + l.nome));
        l.nuovi = QDir(l.cartella).entryList(QDir::Files);
        if (precedente)
            l.nuovi.removeOne(l.nome);
        return l;
    }

    // A road's verdict where an earlier file holds the name its file takes: that file keeps its bytes;
    // the sending goes under the next free minute (the bytes built, "con successo") or, where the
    // server's words (`parole`) stop it, nothing goes, and they are told. By FTP the upload is the
    // sending; a mail went whatever befell its copy, and the clerk reads it is NOT to go again. No
    // record of a sending in flight is left.
    void verdetto(const Strada &strada, const Lasciato &l, const QString &parole)
    {
        const bool perFtp = strada.modo >= 3;
        const bool va = parole.isEmpty();
        EXPECT_EQ(leggiFile(l.cartella + l.nome), QByteArray("di un invio precedente"));
        // Under the next minute's name, as built (the order file) or as the mailing wrote it.
        EXPECT_EQ(l.nuovi, va ? QStringList{nomeLibero(l.nome, {l.nome})} : QStringList{})
            << l.detto.toStdString();
        if (va) {
            EXPECT_FALSE(l.file.isEmpty());
            EXPECT_EQ(leggiFile(l.cartella + l.nuovi.value(0)), l.file);
        } else {
            EXPECT_TRUE(l.detto.contains(parole)) << l.detto.toStdString();
        }
        EXPECT_EQ(l.detto.contains(QStringLiteral("con successo"), Qt::CaseInsensitive), va)
            << l.detto.toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(va || !perFtp ? "T" : "I"))
            << l.detto.toStdString();
        EXPECT_EQ(l.detto.contains(QStringLiteral("NON va inviato di nuovo")), !perFtp && !va)
            << l.detto.toStdString();
        // What did not go leaves its status line, whatever the server's words (a listing refused with
        // 450 among them).
        EXPECT_EQ(l.stato.contains(perFtp ? testi::nonInviato
                                          : QStringLiteral("COPIA DELL'ORDINE NON CARICATA SUL SITO")),
                  !va)
            << l.stato.toStdString();
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
    }

    // A new order of 2024 through the order store, chosen for the sending: a line like order 1's,
    // of 7 cartons.
    qint32 ordineDiSetteCartoni()
    {
        orders::Line sette;
        sette.articoli = 100;
        sette.eanrig = QStringLiteral("8001234567890");
        sette.descrizione = QStringLiteral("ARTICOLO");
        sette.unitam = QStringLiteral("CT");
        sette.imballo = 6;
        sette.iva = 10;
        sette.tipart = QStringLiteral("1");
        sette.codgru = 40;
        sette.desgru = QStringLiteral("PASTA");
        sette.dessot = QStringLiteral("SECCA");
        sette.quantita = 7;
        sette.colli = 42;
        sette.prezzo = Currency::fromDouble(1);
        sette.totrig = Currency::fromDouble(7);
        orders::OrderDraft nuovo;
        nuovo.header.anno = 2024;
        nuovo.lines = {sette};
        const qint32 numero = orders::writeOrder(s.dati, nuovo);
        EXPECT_EQ(orders::cambiaSelezione(s.dati, 2024, numero), QStringLiteral("X"));
        return numero;
    }

    // The table of a road over every listing and every answer to SIZE (see below).
    void nessunFileSostituito(const Strada &strada);
    // The table of a road over servers' words for a missing file (see below).
    void ogniLingua(const Strada &strada);
    // The table of a road over sub-folders and servers that answer by a name's form (see below).
    void sottocartelleEForme(const Strada &strada, bool diretto);
    // The direct road's table over drop boxes that hide what they hold (see below).
    void cassettaCheNasconde(const Strada &strada);

    FtpTestServer ftp;
    SmtpTestServer smtp;
    // inviaCon's earlier file is one this program sent.
    bool precedenteNostro = false;
};

// A file of the same name already on the server (an order of the same minute not yet collected),
// with every answer of a listing and of SIZE, on a road that uploads, under its passing name and its
// own. A listing not given for now (450 "Try again later.", a cut line) is no empty folder: nothing
// goes, the server's words are told. A listing refused for good (550) says nothing of a name, and
// one given (the names, 226 with none, 450 "No files found.") may leave the file out: each name is
// asked for by itself, and a refused SIZE says nothing of it (the server's MDTM does, vsftpd's words
// too); the file goes under the next free minute. A line cut while asking sends nothing, and so does
// a server that answers every name, the passing file's too, in the same words ("Operation not
// permitted", RFC 959's "file not found, no access", "Failed to open file."), told in its words.
// Whatever the answers, the earlier file keeps its bytes and nothing is marked that did not go; a
// mail went all the same, and its copy's failure says so.
void NomeSulServerTest::nessunFileSostituito(const Strada &strada)
{
    const struct
    {
        const char *nome;
        QString risposta; // FtpTestServer's answer to every listing; empty: the names
        QString parole;   // in what the clerk reads of a listing not given; empty: given
    } elenchi[] = {
        {"226 con i nomi", {}, {}},
        {"226 vuoto", QStringLiteral("LIST=EMPTY"), {}},
        {"450 No files found", QStringLiteral("LIST=450 No files found."), {}},
        {"450 Try again later", QStringLiteral("LIST=450 Try again later."),
         QStringLiteral("\"450 Try again later.\"")},
        {"550", QStringLiteral("LIST=550 Permission denied."), {}},
        {"linea tagliata", QStringLiteral("LIST=CUT"), QStringLiteral("si è interrotto")},
    };
    struct Nome
    {
        std::string nome;
        QStringList risposte; // to SIZE, MDTM, RETR; empty: the server's own
        QString parole;       // in what the clerk reads of a name not said free; empty: said free
    };
    std::vector<Nome> nomi = {
        {"SIZE risposto", {}, {}},
        {"SIZE 500", {QStringLiteral("SIZE=500 Unknown command.")}, {}},
        {"SIZE 502", {QStringLiteral("SIZE=502 Command not implemented.")}, {}},
        {"SIZE 550", {QStringLiteral("SIZE=550 No such file or directory.")}, {}},
        {"SIZE 450", {QStringLiteral("SIZE=450 File busy.")}, QStringLiteral("\"450 File busy.\"")},
        {"SIZE tagliato", {QStringLiteral("SIZE=CUT")}, QStringLiteral("si è interrotto")},
        {"MDTM 550 di vsftpd", {QStringLiteral("MDTM=550 Could not get file modification time.")}, {}},
    };
    for (const QString &r : vagueRefusals(QStringLiteral("ORDINE.TXT")))
        nomi.push_back(
            {"SIZE, MDTM e RETR: " + r.toStdString(),
             {QStringLiteral("SIZE=") + r, QStringLiteral("MDTM=") + r, QStringLiteral("RETR=") + r},
             QStringLiteral("MDTM \"%1\"").arg(r)});
    for (const bool diretto : {false, true}) {
        for (const auto &e : elenchi) {
            for (const Nome &n : nomi) {
                // Without a listing no name is asked for; MDTM and RETR are asked where the listing
                // leaves the file out.
                if ((!e.parole.isEmpty() && !n.risposte.isEmpty()) ||
                    (n.risposte.size() > 1 && e.risposta != QLatin1String("LIST=EMPTY")))
                    continue;
                // Up under its own name into a listing of none, nothing there can be asked: words of
                // neither rights nor a busy file are the server's word that the name is free.
                if (diretto && n.risposte.size() > 1 &&
                    net::refusalOf(n.risposte.first().mid(5)) != net::Refusal::NotAllowed)
                    continue;
                SCOPED_TRACE(std::string(strada.nome) + (diretto ? ", direct_upload, " : ", ") + e.nome +
                             ", " + n.nome);
                QStringList risposte = n.risposte;
                if (!e.risposta.isEmpty())
                    risposte << e.risposta;
                const Lasciato l = inviaCon(strada, diretto, risposte);
                ASSERT_FALSE(l.nome.isEmpty());
                verdetto(strada, l, e.parole.isEmpty() ? n.parole : e.parole);
            }
        }
    }
}

// The table in four parts, one for each road that uploads, so that they run side by side.
TEST_F(NomeSulServerTest, AnOrderFileNeverReplacesAnEarlierFile)
{
    nessunFileSostituito(strade[0]);
}

TEST_F(NomeSulServerTest, AnAdditionNeverReplacesAnEarlierFile)
{
    nessunFileSostituito(strade[2]);
}

TEST_F(NomeSulServerTest, AnAgentsFileNeverReplacesAnEarlierFile)
{
    nessunFileSostituito(strade[3]);
}

TEST_F(NomeSulServerTest, AMailsCopyNeverReplacesAnEarlierFile)
{
    nessunFileSostituito(strade[4]);
}

namespace {

// What the clerk reads of a file taken from the server as soon as it had its name: by FTP the
// distributor took it; the mail's copy was taken by the documents site, whose it is.
const QString presa = QStringLiteral("preso");
QString presaDa(const Strada &strada)
{
    return strada.modo >= 3 ? QStringLiteral("è già stato preso dal distributore")
                            : QStringLiteral("è arrivata sul sito, che l'ha già presa");
}

} // namespace

// A rename answered with anything but its completion, on every road that uploads under a passing
// name (the order file, "Crea Aggiunta", the agent's folder, the mail's copy): 150, 350, a "250" that
// did nothing, 421, 450, 550 or the line cut. The name is read back: it does not hold the file, so
// nothing is marked for the upload, nothing stays on the server (no passing file either) and no
// record of a sending in flight is left; the clerk reads the server's words, never a success. A mail
// went all the same, and its copy's failure says so. Answered with its completion, the file is
// there under its name, whole, and marked: also where the account may not read it back (RETR
// refused in words that say nothing of the file) and the listing hides it, the server's time of the
// name (MDTM) and the passing name gone telling it. Where the server says nothing of the name
// either (every name refused in words of rights, or of two classes, once renamed), the file may have
// arrived: never "not on the server", the orders not marked, the record
// kept, and the next sending asks the clerk, nothing uploaded again.
TEST_F(NomeSulServerTest, ARenameIsDoneOnlyWhenTheNameHoldsTheWholeFile)
{
    enum class Esito
    {
        Fatto,
        NonFatto,
        Forse
    };
    struct Riga
    {
        QStringList risposte; // the FTP server's
        QString parole;       // in what the clerk reads
        Esito esito;
    };
    std::vector<Riga> righe = {{{}, {}, Esito::Fatto}};
    for (const auto &[rnto, parole] : std::initializer_list<std::pair<QString, QString>>{
             {QStringLiteral("150 Ok to send data."), QStringLiteral("\"150 Ok to send data.\"")},
             {QStringLiteral("250 Rename successful."), QStringLiteral("\"250 Rename successful.\"")},
             {QStringLiteral("350 Ready for destination name."),
              QStringLiteral("\"350 Ready for destination name.\"")},
             {QStringLiteral("421 Timeout."), QStringLiteral("\"421 Timeout.\"")},
             {QStringLiteral("450 Try again later."), QStringLiteral("\"450 Try again later.\"")},
             {QStringLiteral("550 Permission denied."), QStringLiteral("\"550 Permission denied.\"")},
             {QStringLiteral("CUT"), QStringLiteral("si è interrotto durante il cambio di nome")}})
        righe.push_back({{QStringLiteral("RNTO=") + rnto}, parole, Esito::NonFatto});
    for (const QString &rifiuto :
         {QStringLiteral("550 Failed to open file."),
          QStringLiteral(
              "550 Requested action not taken. File unavailable (e.g., file not found, no access).")}) {
        const QStringList senzaLettura{QStringLiteral("LIST=EMPTY"), QStringLiteral("RETR=") + rifiuto,
                                       QStringLiteral("SIZE=") + rifiuto};
        righe.push_back({senzaLettura, {}, Esito::Fatto});
        // The name and the passing name answered as a name that cannot be there: taken as it came; in
        // words of two classes (RFC 959's), which say nothing of a name, it may have arrived.
        const bool dueClassi = net::saysNothingOfAName(rifiuto);
        righe.push_back({senzaLettura + QStringList{QStringLiteral("MDTM>RNTO=") + rifiuto},
                         dueClassi ? u'"' + rifiuto + u'"' : presa, dueClassi ? Esito::Forse : Esito::Fatto});
    }
    // Every name refused in words of rights once renamed, nothing there to ask: it may have arrived.
    const QString negato = QStringLiteral("550 Permission denied.");
    righe.push_back({{QStringLiteral("LIST=EMPTY"), QStringLiteral("RETR>RNTO=") + negato,
                      QStringLiteral("SIZE>RNTO=") + negato, QStringLiteral("MDTM>RNTO=") + negato},
                     QStringLiteral("\"%1\"").arg(negato),
                     Esito::Forse});
    for (const Strada *strada : {&strade[0], &strade[2], &strade[3], &strade[4]}) {
        const bool perFtp = strada->modo >= 3;
        for (const Riga &r : righe) {
            SCOPED_TRACE(std::string(strada->nome) + ", " + r.risposte.join(u' ').toStdString());
            const bool fatto = r.esito == Esito::Fatto;
            const Lasciato l = inviaCon(*strada, false, r.risposte, {}, false);
            ASSERT_FALSE(l.nome.isEmpty());
            // Renamed, whether or not the program could know it.
            EXPECT_EQ(l.nuovi, r.esito != Esito::NonFatto ? QStringList{l.nome} : QStringList{})
                << l.detto.toStdString();
            if (r.esito != Esito::NonFatto) {
                EXPECT_EQ(leggiFile(l.cartella + l.nome), l.file);
            }
            EXPECT_TRUE(l.detto.contains(r.parole == presa ? presaDa(*strada) : r.parole))
                << l.detto.toStdString();
            // The documents site takes the copy, never the distributor.
            EXPECT_EQ(l.detto.contains(presaDa(strade[0])), perFtp && r.parole == presa)
                << l.detto.toStdString();
            EXPECT_EQ(l.detto.contains(QStringLiteral("con successo"), Qt::CaseInsensitive), fatto)
                << l.detto.toStdString();
            // An upload that may have arrived is not told to be tried again: the next sending asks.
            if (perFtp && !fatto) {
                EXPECT_TRUE(l.detto.startsWith(r.esito == Esito::Forse ? testi::caricamentoIncerto
                                                                       : testi::trasmissioneFallita))
                    << l.detto.toStdString();
            }
            EXPECT_FALSE(l.detto.contains(QStringLiteral("riprovare")) && r.esito == Esito::Forse)
                << l.detto.toStdString();
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(fatto || !perFtp ? "T" : "I"))
                << l.detto.toStdString();
            EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM file_inviati")).toInt(),
                      fatto && perFtp ? 1 : 0);
            EXPECT_EQ(l.detto.contains(QStringLiteral("NON va inviato di nuovo")), !perFtp && !fatto)
                << l.detto.toStdString();
            s.dati.exec(QStringLiteral("DELETE FROM file_inviati"));
            if (r.esito != Esito::Forse) {
                EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
                continue;
            }
            EXPECT_TRUE(
                l.detto.contains(QStringLiteral("Non è stato possibile controllare se il file caricato")))
                << l.detto.toStdString();
            EXPECT_FALSE(l.detto.contains(QStringLiteral("non è sul server"))) << l.detto.toStdString();
            EXPECT_FALSE(l.detto.contains(QStringLiteral("resta sul server con il nome")))
                << l.detto.toStdString();
            // The mail's record goes with its marking; an upload's stays for the next sending.
            EXPECT_EQ(QFile::exists(percorsoInvioInCorso(s)), perFtp);
            if (!perFtp)
                continue;
            EXPECT_TRUE(l.detto.contains(QStringLiteral("può essere arrivato al server")))
                << l.detto.toStdString();
            // The next sending, the server still saying nothing of the name: the clerk's question, and
            // on "Sì" the orders are marked, nothing goes up again.
            ftp.rispondi(r.risposte);
            const Message domanda = primaDomanda(msg::Answer::Yes);
            ftp.rispondi({});
            EXPECT_TRUE(domanda.text.contains(QStringLiteral("Il distributore ha ricevuto")))
                << domanda.text.toStdString();
            EXPECT_TRUE(domanda.text.contains(l.nome)) << domanda.text.toStdString();
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String("T"));
            EXPECT_EQ(QDir(l.cartella).entryList(QDir::Files), QStringList{l.nome});
            EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        }
    }
}

// A server in any language: a name that holds no file answered in words no table of words holds (the
// Italian system text a Windows server quotes, the German, French and Spanish C libraries', RFC 959's
// own, a listing's words, words of two classes, its path echoed), the earlier file under the road's
// name answered as any server does (a size; a time where SIZE is refused; the listing showing it, or
// hiding it with what it cannot read, as a drop box does). On every road that uploads, under a passing
// name and its own, the file goes once, under the next free minute, and the earlier file keeps its
// bytes. A 4xx whose words say "not found" ("451 ... file not found on the storage.", "452 File not
// found: no space."), a 450 to every name or "550 Permission denied." to every name frees nothing:
// nothing goes, nothing is recorded, the earlier file stays, the clerk reads the server's words.
void NomeSulServerTest::ogniLingua(const Strada &strada)
{
    const auto mancante = missingAnsweredWith;
    const QString nascosto = QStringLiteral("LIST=EMPTY");
    const QString italiano = QStringLiteral("550 Impossibile trovare il file specificato.");
    const QString negato = QStringLiteral("550 Permission denied.");
    struct Riga
    {
        std::string nome;
        QStringList risposte;
        QString parole; // in what the clerk reads of a sending stopped; empty: it goes
    };
    std::vector<Riga> righe;
    for (const QString &r : wordsOfAMissingFile())
        righe.push_back({r.toStdString(), mancante(r), {}});
    righe.push_back({"elenco che nasconde, SIZE", mancante(italiano) << nascosto, {}});
    righe.push_back(
        {"elenco che nasconde, SIZE rifiutato, MDTM",
         {QStringLiteral("SIZE=502 Command not implemented."), QStringLiteral("MDTM:missing=") + italiano,
          QStringLiteral("RETR:missing=") + italiano, nascosto},
         {}});
    righe.push_back(
        {"cassetta che nasconde e non fa leggere",
         {nascosto, QStringLiteral("SIZE:there=") + negato, QStringLiteral("RETR:there=") + negato},
         {}});
    righe.push_back(
        {"451 e 452 \"not found\"",
         {QStringLiteral("SIZE=502 Command not implemented."),
          QStringLiteral("MDTM:there=451 Requested action aborted: file not found on the storage."),
          QStringLiteral("RETR:there=452 File not found: no space."), nascosto},
         QStringLiteral("riprovare più tardi")});
    righe.push_back({"450 a ogni nome", mancante(QStringLiteral("450 Try again later.")),
                     QStringLiteral("\"450 Try again later.\"")});
    righe.push_back({"ogni nome negato",
                     {QStringLiteral("SIZE=") + negato, QStringLiteral("MDTM=") + negato,
                      QStringLiteral("RETR=") + negato},
                     QStringLiteral("\"%1\"").arg(negato)});
    for (const Riga &r : righe) {
        SCOPED_TRACE(std::string(strada.nome) + ", " + r.nome);
        const Lasciato l = inviaCon(strada, strada.diretto, r.risposte);
        ASSERT_FALSE(l.nome.isEmpty());
        verdetto(strada, l, r.parole);
    }
}

// The table in five parts, one for each road that uploads, so that they run side by side.
TEST_F(NomeSulServerTest, AnOrderFileGoesWhateverTheWordsOfAMissingFile)
{
    ogniLingua(strade[0]);
}

TEST_F(NomeSulServerTest, AnOrderFileUpDirectlyGoesWhateverTheWordsOfAMissingFile)
{
    ogniLingua(strade[1]);
}

TEST_F(NomeSulServerTest, AnAdditionGoesWhateverTheWordsOfAMissingFile)
{
    ogniLingua(strade[2]);
}

TEST_F(NomeSulServerTest, AnAgentsFileGoesWhateverTheWordsOfAMissingFile)
{
    ogniLingua(strade[3]);
}

TEST_F(NomeSulServerTest, AMailsCopyGoesWhateverTheWordsOfAMissingFile)
{
    ogniLingua(strade[4]);
}

// The distributor's pickup takes each file as soon as it has its own name: inside the rename, or
// right after it, out of the account's reach or into the sub-folder "elaborati" of the folder, which
// the listing then shows alone (the name and the passing name then answered as a name that cannot be
// there, in the server's words or vsftpd's, and "550 Delete operation failed." to the passing name). On every
// road that uploads under a passing name the file is delivered once: its orders marked, the clerk told the
// distributor took it, never "non è sul server" nor a passing name left; no record stays, and
// "Invia" pressed again sends nothing more. An order made before the next sending goes with it alone.
TEST_F(NomeSulServerTest, AFileTakenAsItGetsItsNameIsDeliveredOnce)
{
    // The orders marked sent, as "N/YEAR".
    const auto ordiniTrasmessi = [this] {
        QStringList t;
        QSqlQuery q = s.dati.exec(
            QStringLiteral("SELECT numero, anno FROM testa WHERE fl3ts = 'T' ORDER BY anno, numero"));
        while (q.next())
            t << q.value(0).toString() + u'/' + q.value(1).toString();
        return t;
    };
    const QStringList vsftpd{QStringLiteral("SIZE:missing=550 Could not get file size."),
                             QStringLiteral("MDTM:missing=550 Could not get file modification time."),
                             QStringLiteral("RETR:missing=550 Failed to open file."),
                             QStringLiteral("DELE:missing=550 Delete operation failed.")};
    // Filed into "elaborati" inside the folder itself, the listing then shows that sub-folder alone.
    const QString elaborati = QStringLiteral("RNTO=MOVED-INTO:elaborati");
    const struct
    {
        const char *nome;
        QStringList risposte;
        bool sottocartella; // taken into "elaborati" beside the file, else out of the account's reach
    } righe[] = {
        {"preso nel cambio di nome", {QStringLiteral("RNTO=MOVED")}, false},
        {"preso nel cambio di nome, parole di vsftpd", QStringList{QStringLiteral("RNTO=MOVED")} + vsftpd,
         false},
        {"preso subito dopo", {QStringLiteral("RNTO=MOVED-AFTER")}, false},
        {"preso in una sottocartella, parole di vsftpd", QStringList{elaborati} + vsftpd, true},
        {"preso in una sottocartella, come pyftpdlib", {elaborati}, true},
    };
    for (const Strada *strada : {&strade[0], &strade[2], &strade[3], &strade[4]}) {
        const bool perFtp = strada->modo >= 3;
        for (const auto &[nome, risposte, sottocartella] : righe) {
            SCOPED_TRACE(std::string(strada->nome) + ", " + nome);
            const QString cartella =
                ftp.folder() + (strada->modo == 4   ? QStringLiteral("/tarvek.it/AGENTI/AGENTE1/")
                                : strada->modo == 3 ? QStringLiteral("/tarvek.it/tarvek/")
                                                    : QStringLiteral("/tarvek.it/clienti/ordini/"));
            const QString dovePreso = sottocartella ? cartella + QStringLiteral("elaborati") : ftp.preso();
            QDir(ftp.preso()).removeRecursively();
            QDir(cartella + QStringLiteral("elaborati")).removeRecursively();
            const std::unique_ptr<FinestraInvio> w = costruito(*strada, ftp, smtp);
            for (const QString &f : QDir(cartella).entryList(QDir::Files))
                QFile::remove(cartella + f);
            QFile::remove(percorsoInvioInCorso(s));
            ts.messages().clear();
            ftp.rispondi(risposte);
            premi(*w, "Command3");
            premi(*w, "Command3");
            ftp.rispondi({});
            const QString detto = ts.shown().join(u'|');
            EXPECT_TRUE(detto.contains(presaDa(*strada))) << detto.toStdString();
            EXPECT_EQ(detto.contains(presaDa(strade[0])), perFtp) << detto.toStdString();
            EXPECT_TRUE(detto.contains(QStringLiteral("con successo"), Qt::CaseInsensitive))
                << detto.toStdString();
            EXPECT_FALSE(detto.contains(QStringLiteral("non è sul server"))) << detto.toStdString();
            EXPECT_FALSE(detto.contains(QStringLiteral(".part"))) << detto.toStdString();
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
            EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM file_inviati")).toInt(),
                      perFtp ? 1 : 0);
            EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
            // Taken once, whole; nothing left where the road uploads.
            EXPECT_EQ(QDir(cartella).entryList(QDir::Files), QStringList{});
            const QStringList presi = QDir(dovePreso).entryList(QDir::Files);
            ASSERT_EQ(presi.size(), 1);
            EXPECT_EQ(leggiFile(dovePreso + u'/' + presi.first()),
                      leggiFile(s.local(QStringLiteral("C:\\tarvek\\") +
                                        (perFtp ? QStringLiteral("ORD") : QString()) + presi.first())));
            // The next sending, the window opened again, carries an order made since, alone: the
            // earlier orders stay sent and nothing of them goes twice.
            const QStringList inviati = ordiniTrasmessi();
            ASSERT_FALSE(inviati.isEmpty());
            const qint32 nuovo = ordineDiSetteCartoni();
            const std::unique_ptr<FinestraInvio> di = finestraDi(*strada);
            premi(*di, strada->crea);
            ts.messages().clear();
            ftp.rispondi(risposte);
            premi(*di, "Command3");
            ftp.rispondi({});
            const QString poi = ts.shown().join(u'|');
            EXPECT_TRUE(poi.contains(presaDa(*strada))) << poi.toStdString();
            EXPECT_EQ(leggiTesta(2024, nuovo).value(0).toString(), QStringLiteral("T")) << poi.toStdString();
            EXPECT_EQ(ordiniTrasmessi(), inviati + QStringList{QStringLiteral("%1/2024").arg(nuovo)});
            EXPECT_EQ(QDir(cartella).entryList(QDir::Files), QStringList{});
            QStringList poiPresi = QDir(dovePreso).entryList(QDir::Files);
            poiPresi.removeOne(presi.first());
            EXPECT_EQ(poiPresi.size(), 1) << poi.toStdString();
            // Each record of an order line begins with the year and the shop's code.
            QStringList righeDelFile;
            for (const QByteArray &r : leggiFile(dovePreso + u'/' + poiPresi.value(0)).split('\n'))
                if (r.startsWith("2024;001234;"))
                    righeDelFile << QString::fromLatin1(r.trimmed());
            EXPECT_EQ(righeDelFile.size(), 1) << righeDelFile.join(u'\n').toStdString();
            EXPECT_TRUE(righeDelFile.value(0).contains(QStringLiteral(";CT;10;00007;")))
                << righeDelFile.join(u'\n').toStdString();
            EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM file_inviati")).toInt(),
                      perFtp ? 2 : 0);
            s.dati.exec(QStringLiteral("DELETE FROM file_inviati"));
        }
    }
}

// The mail's XXX copy cut after its passing file went up (the line cut at the rename): the mail went
// and its orders are marked; the copy is not on the site, its lines keep their mark for the next
// copy, and the box says where the copy stands, in the status box too. What the upload left goes: at
// once where the site lets it; else its record is kept (set aside where the passing file could not
// be removed, where it is where the site answered "not now") and the next sending settles it. A
// listing refused for good says nothing and stops nothing: the copy's name and its passing name are
// asked by themselves. The next mail makes the copy of those lines beside its own; nothing of the cut
// one is left on the site, nor any record.
TEST_F(NomeSulServerTest, ACutCopyIsMadeAgainByTheNextMailAndItsPassingFileGoes)
{
    const Strada &strada = strade[4];
    const auto segnate = [this] {
        return s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'X'")).toInt();
    };
    const struct
    {
        const char *nome;
        QStringList risposte;
        QString parole; // in the box, the copy's name at %1
        bool aParte;    // its record set aside for the passing file
        bool inCorso;   // its record kept where it is, the site not asked
    } righe[] = {
        {"tagliata al cambio di nome",
         {QStringLiteral("RNFR=CUT")},
         QStringLiteral("La copia %1 non è sul sito."),
         false,
         false},
        {"e il file di passaggio non si cancella",
         {QStringLiteral("RNFR=CUT"), QStringLiteral("DELE=550 Permission denied.")},
         QStringLiteral(
             "il file di passaggio %1.part è rimasto sul server e non è stato possibile cancellarlo: "),
         true,
         false},
        {"e il sito non si elenca per ora",
         {QStringLiteral("RNFR=CUT"), QStringLiteral("DELE=550 Permission denied."),
          QStringLiteral("LIST>RNFR=450 Try again later.")},
         QStringLiteral("Non è stato possibile controllare se la copia %1 è arrivata sul sito"),
         false,
         true},
        {"e il sito non si elenca più",
         {QStringLiteral("RNFR=CUT"), QStringLiteral("DELE=550 Permission denied."),
          QStringLiteral("LIST>RNFR=550 Permission denied.")},
         QStringLiteral(
             "il file di passaggio %1.part è rimasto sul server e non è stato possibile cancellarlo: "),
         true,
         false},
    };
    for (const auto &r : righe) {
        SCOPED_TRACE(r.nome);
        for (const QString &f : partiRimaste(s))
            QFile::remove(f);
        QFile::remove(percorsoCopiaInCorso(s));
        const Lasciato l = inviaCon(strada, false, r.risposte, {}, false);
        ASSERT_FALSE(l.nome.isEmpty());
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
        EXPECT_TRUE(l.detto.contains(QStringLiteral("NON va inviato di nuovo"))) << l.detto.toStdString();
        EXPECT_TRUE(l.detto.contains(r.parole.arg(l.nome))) << l.detto.toStdString();
        EXPECT_EQ(
            l.detto.contains(QStringLiteral(
                "La copia resta da fare: la fa il prossimo invio per posta dalla finestra principale.")),
            !r.inCorso)
            << l.detto.toStdString();
        EXPECT_FALSE(l.detto.contains(QStringLiteral("con successo"), Qt::CaseInsensitive))
            << l.detto.toStdString();
        EXPECT_TRUE(l.stato.contains(QStringLiteral("COPIA DELL'ORDINE NON CARICATA SUL SITO: ") + l.nome))
            << l.stato.toStdString();
        const int righeDellaCopia = segnate();
        EXPECT_EQ(righeDellaCopia, QByteArray(l.file).count("\r\n"));
        EXPECT_EQ(l.nuovi,
                  r.aParte || r.inCorso ? QStringList{l.nome + QStringLiteral(".part")} : QStringList{});
        EXPECT_EQ(partiRimaste(s).size(), r.aParte ? 1 : 0);
        EXPECT_EQ(QFile::exists(percorsoCopiaInCorso(s)), r.inCorso);
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));

        // The next mail, of an order made since.
        const qint32 nuovo = ordineDiSetteCartoni();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 17)); });
        const std::unique_ptr<FinestraInvio> w = finestraDi(strada);
        // The build settles the cut copy first.
        ts.messages().clear();
        premi(*w, strada.crea);
        premi(*w, "Command3");
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 15)); });
        guarda(*w, QStringLiteral("trxordM-copia-rifatta-") + QString::number(&r - righe));
        const QString poi = ts.shown().join(u'|');
        EXPECT_EQ(leggiTesta(2024, nuovo).value(0).toString(), QStringLiteral("T")) << poi.toStdString();
        EXPECT_TRUE(poi.contains(QStringLiteral("Ordine Trasmesso con successo"))) << poi.toStdString();
        if (r.inCorso) {
            EXPECT_TRUE(poi.contains(QStringLiteral("La copia %1 non è sul sito.").arg(l.nome)))
                << poi.toStdString();
        }
        const QStringList sulSito = QDir(l.cartella).entryList(QDir::Files);
        ASSERT_EQ(sulSito.size(), 1) << sulSito.join(u' ').toStdString() << poi.toStdString();
        const QByteArray copia = leggiFile(l.cartella + sulSito.first());
        EXPECT_EQ(copia.count("\r\n"), righeDellaCopia + 1) << copia.toStdString();
        EXPECT_EQ(copia.count(";00007;"), 1) << copia.toStdString();
        EXPECT_EQ(segnate(), 0);
        EXPECT_TRUE(partiRimaste(s).isEmpty());
        EXPECT_FALSE(QFile::exists(percorsoCopiaInCorso(s)));
    }
}

// A server that refuses every listing for good ("550 Permission denied.", as vsftpd with
// dirlist_enable=NO), and an upload cut by the program's end on every FTP road (the order file under a
// passing name and directly, "Crea Aggiunta", the agent's folder) or a mail's XXX copy: whole under its
// name, or left under its passing name (the line cut at the rename, the passing file not removed). The
// next sending settles it by its names alone and asks the clerk nothing: a whole order file is marked
// and that sending stops; a whole copy is on the site, its lines lose their mark and the next copy
// carries only what is new; a passing file goes, and the orders go under their name or the next copy
// carries the cut one's lines. Where the server answers "not now" (450) the record stays: the order's is
// the clerk's question in the server's words (Annulla keeps it), the copy's is told and holds the next
// copies back; the sending after settles it. No record is left, nor any passing file.
TEST_F(NomeSulServerTest, ACutUploadOnAServerThatNeverListsIsSettledByTheNextSending)
{
    const QString senzaElenco = QStringLiteral("LIST=550 Permission denied.");
    const QStringList perOra{QStringLiteral("RETR=450 File busy."), QStringLiteral("SIZE=450 File busy.")};
    const QStringList diPassaggio{QStringLiteral("RNFR=CUT"), QStringLiteral("DELE=550 Permission denied.")};
    const auto segnate = [this] {
        return s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'X'")).toInt();
    };
    const auto costruitoOra = [this] {
        return QDir(s.local(QStringLiteral("C:\\tarvek\\")))
            .entryInfoList({QStringLiteral("ORD*.TXT")}, QDir::Files, QDir::Time)
            .value(0)
            .filePath();
    };
    const struct
    {
        const char *nome;
        const Strada &strada;
        QStringList taglio; // the server's answers to the cut upload, beside the listing's
        bool prima450;      // a sending meets "450 File busy." before the one that settles
    } righe[] = {
        {"ordine intero", strade[0], {}, false},
        {"ordine sul nome di passaggio", strade[0], diPassaggio, false},
        {"ordine, il server dice per ora", strade[0], {}, true},
        {"ordine diretto intero", strade[1], {}, false},
        {"ordine diretto, il server dice per ora", strade[1], {}, true},
        {"aggiunta intera", strade[2], {}, false},
        {"aggiunta sul nome di passaggio", strade[2], diPassaggio, false},
        {"agente intero", strade[3], {}, false},
        {"agente sul nome di passaggio", strade[3], diPassaggio, false},
        {"copia intera", strade[4], {}, false},
        {"copia sul nome di passaggio", strade[4], diPassaggio, false},
        {"copia, il sito dice per ora", strade[4], {}, true},
    };
    for (const auto &r : righe) {
        SCOPED_TRACE(r.nome);
        const bool copia = r.strada.modo == 0;
        const bool intero = r.taglio.isEmpty();
        for (const QString &f : partiRimaste(s))
            QFile::remove(f);
        QFile::remove(percorsoInvioInCorso(s));
        QFile::remove(percorsoCopiaInCorso(s));
        ftp.rispondi({});
        const QString cartella =
            ftp.folder() + (copia                ? QStringLiteral("/tarvek.it/clienti/ordini/")
                            : r.strada.modo == 4 ? QStringLiteral("/tarvek.it/AGENTI/AGENTE1/")
                                                 : QStringLiteral("/tarvek.it/tarvek/"));
        QString nome;
        QByteArray tagliato;
        {
            const std::unique_ptr<FinestraInvio> w = costruito(r.strada, ftp, smtp);
            for (const QString &f : QDir(cartella).entryList(QDir::Files))
                QFile::remove(cartella + f);
            w->setTransport(taglioDopoIlCaricamento());
            ftp.rispondi(QStringList{senzaElenco} + r.taglio);
            premi(*w, "Command3");
        }
        const LetturaInCorso l = leggiInvioInCorso(copia ? percorsoCopiaInCorso(s) : percorsoInvioInCorso(s));
        ASSERT_TRUE(l.record) << ts.shown().join(u'|').toStdString();
        nome = l.record->file;
        tagliato = leggiFile(copia ? s.local(QStringLiteral("C:\\tarvek\\") + nome) : costruitoOra());
        ASSERT_FALSE(tagliato.isEmpty());
        EXPECT_EQ(QDir(cartella).entryList(QDir::Files),
                  QStringList{intero ? nome : nome + QStringLiteral(".part")});
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(copia ? "T" : "I"));
        const int righeDellaCopia = copia ? segnate() : 0;
        if (copia) {
            EXPECT_EQ(righeDellaCopia, tagliato.count("\r\n"));
        }

        // A sending by the same road, at the next minute (a mail of an order made since).
        int minuto = 16;
        const auto invia = [&](const QStringList &risposte, msg::Answer risposta) {
            if (copia)
                ordineDiSetteCartoni();
            s.setClock([m = minuto++] { return QDateTime(QDate(2024, 3, 5), QTime(9, m)); });
            ts.messages().clear();
            ts.messages().script(risposta);
            // The build settles the cut sending first: the server answers so from there.
            ftp.rispondi(QStringList{senzaElenco} + risposte);
            const std::unique_ptr<FinestraInvio> w = finestraDi(r.strada);
            premi(*w, r.strada.crea);
            if (attivo(*w, "Command3"))
                premi(*w, "Command3");
            ftp.rispondi({});
            return ts.shown().join(u'|') + u'|' + statoFinestra(*w);
        };
        if (r.prima450) {
            const QString detto = invia(perOra, msg::Answer::Cancel);
            EXPECT_TRUE(detto.contains(QStringLiteral("\"450 File busy.\""))) << detto.toStdString();
            EXPECT_EQ(domandeFatte().size(), copia ? 0u : 1u) << detto.toStdString();
            EXPECT_TRUE(QFile::exists(copia ? percorsoCopiaInCorso(s) : percorsoInvioInCorso(s)));
            if (copia) {
                EXPECT_TRUE(detto.contains(
                    QStringLiteral("Non è stato possibile controllare se la copia %1 è arrivata sul sito")
                        .arg(nome)))
                    << detto.toStdString();
            }
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(copia ? "T" : "I"));
            EXPECT_EQ(QDir(cartella).entryList(QDir::Files), QStringList{nome});
        }
        const int attese = copia ? segnate() - (intero ? righeDellaCopia : 0) + 1 : 0;
        const QString detto = invia({}, msg::Answer::Cancel);
        EXPECT_TRUE(domandeFatte().empty()) << detto.toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T")) << detto.toStdString();
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        EXPECT_FALSE(QFile::exists(percorsoCopiaInCorso(s)));
        EXPECT_TRUE(partiRimaste(s).isEmpty());
        QStringList lassu = QDir(cartella).entryList(QDir::Files);
        EXPECT_TRUE(lassu.filter(QStringLiteral(".part")).isEmpty()) << lassu.join(u' ').toStdString();
        if (intero) {
            // The cut file stays where it arrived whole.
            EXPECT_EQ(leggiFile(cartella + nome), tagliato);
            lassu.removeOne(nome);
        }
        if (copia) {
            EXPECT_TRUE(detto.contains(QStringLiteral("Ordine Trasmesso con successo")))
                << detto.toStdString();
            EXPECT_TRUE(detto.contains(intero ? QStringLiteral("La copia %1 è sul sito.").arg(nome)
                                              : QStringLiteral("La copia %1 non è sul sito.").arg(nome)))
                << detto.toStdString();
            ASSERT_EQ(lassu.size(), 1) << lassu.join(u' ').toStdString();
            EXPECT_EQ(leggiFile(cartella + lassu.first()).count("\r\n"), attese);
            EXPECT_EQ(segnate(), 0);
        } else if (intero) {
            EXPECT_TRUE(detto.contains(
                QStringLiteral("Il file %1 dell'invio interrotto è arrivato al server").arg(nome)))
                << detto.toStdString();
            EXPECT_TRUE(lassu.isEmpty()) << lassu.join(u' ').toStdString();
        } else {
            EXPECT_TRUE(detto.contains(QStringLiteral("con successo"))) << detto.toStdString();
            ASSERT_EQ(lassu.size(), 1) << lassu.join(u' ').toStdString();
            EXPECT_EQ(leggiFile(cartella + lassu.first()), leggiFile(costruitoOra()));
        }
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 15)); });
    }
}

// An upload cut before its file took a name (the line cut at the name's question), on every FTP
// road, the server refusing to remove the passing file it left: nothing went under a name the
// distributor reads, the orders stay to send, and the record is kept apart, never dropped, while the
// passing file stays. The next sending, by any road (here a mail, the order server still refusing),
// tries again, tells the clerk it could not and goes; once the server lets it, the passing file goes
// and its record with it.
TEST_F(NomeSulServerTest, APassingFileThatCannotBeRemovedKeepsItsRecordUntilItGoes)
{
    const QString negato = QStringLiteral("DELE=550 Permission denied.");
    for (const Strada *strada : {&strade[0], &strade[2], &strade[3]}) {
        SCOPED_TRACE(strada->nome);
        for (const QString &f : partiRimaste(s))
            QFile::remove(f);
        const Lasciato l = inviaCon(*strada, false, {QStringLiteral("SIZE=CUT"), negato}, {}, false);
        ASSERT_FALSE(l.nome.isEmpty());
        const QString parte = l.nome + QStringLiteral(".part");
        const QString rimasta = QStringLiteral("il file di passaggio %1 è rimasto sul server").arg(parte);
        EXPECT_EQ(l.nuovi, QStringList{parte});
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        EXPECT_TRUE(l.detto.startsWith(testi::trasmissioneFallita)) << l.detto.toStdString();
        EXPECT_TRUE(l.detto.contains(rimasta)) << l.detto.toStdString();
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        ASSERT_EQ(partiRimaste(s).size(), 1);

        const Lasciato posta = inviaCon(strade[4], false, {negato}, {}, false, true);
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T")) << posta.detto.toStdString();
        EXPECT_TRUE(posta.detto.contains(rimasta)) << posta.detto.toStdString();
        EXPECT_TRUE(QFile::exists(l.cartella + parte));
        EXPECT_EQ(partiRimaste(s).size(), 1);

        const Lasciato dopo = inviaCon(strade[4], false, {}, {}, false);
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T")) << dopo.detto.toStdString();
        EXPECT_FALSE(dopo.detto.contains(parte)) << dopo.detto.toStdString();
        EXPECT_FALSE(QFile::exists(l.cartella + parte));
        EXPECT_TRUE(partiRimaste(s).isEmpty());
    }
}

// An upload under a passing name stopped before its transfer began (the line cut as the program
// clears a passing file a cut transfer may have left, before STOR), on every road: nothing went under
// any of its names, so its record goes at once without asking the server (no new connection, the
// server still cutting every removal), nothing is set aside, and the clerk reads that nothing went
// (the mail went, its copy is still to make). The next sending by the road sends, the copy carrying
// the lines the stopped one had.
TEST_F(NomeSulServerTest, AnUploadStoppedBeforeItsTransferLeavesNoRecordAndAsksNothing)
{
    const auto segnate = [this] {
        return s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'X'")).toInt();
    };
    for (const Strada *strada : {&strade[0], &strade[2], &strade[3], &strade[4]}) {
        SCOPED_TRACE(strada->nome);
        const bool perFtp = strada->modo >= 3;
        const int prima = ftp.logins();
        const Lasciato l = inviaCon(*strada, false, {QStringLiteral("DELE=CUT")}, {}, false);
        ASSERT_FALSE(l.nome.isEmpty());
        EXPECT_EQ(ftp.logins() - prima, 1) << l.detto.toStdString();
        EXPECT_EQ(l.nuovi, QStringList{});
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        EXPECT_FALSE(QFile::exists(percorsoCopiaInCorso(s)));
        EXPECT_TRUE(partiRimaste(s).isEmpty());
        EXPECT_FALSE(l.detto.contains(QStringLiteral(".part"))) << l.detto.toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(perFtp ? "I" : "T"));
        if (perFtp) {
            EXPECT_TRUE(l.detto.startsWith(testi::trasmissioneFallita)) << l.detto.toStdString();
        } else {
            EXPECT_TRUE(l.detto.contains(QStringLiteral("La copia resta da fare"))) << l.detto.toStdString();
        }
        const int daCopiare = segnate();
        EXPECT_EQ(daCopiare > 0, !perFtp);

        const Lasciato dopo = inviaCon(*strada, false, {}, {}, false);
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T")) << dopo.detto.toStdString();
        ASSERT_EQ(dopo.nuovi.size(), 1) << dopo.detto.toStdString();
        EXPECT_TRUE(dopo.detto.contains(QStringLiteral("con successo"), Qt::CaseInsensitive))
            << dopo.detto.toStdString();
        if (!perFtp) {
            EXPECT_GE(leggiFile(dopo.cartella + dopo.nuovi.first()).count("\r\n"), daCopiare);
            EXPECT_EQ(segnate(), 0);
        }
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        EXPECT_FALSE(QFile::exists(percorsoCopiaInCorso(s)));
    }
}

// The road's folder holds a sub-folder ("elaborati", where a distributor files what it took), which
// vsftpd answers as it answers a name that holds no file and pyftpdlib as such but for RETR ("Is a
// directory"); or the server answers each name by its form: another extension refused, a name longer
// than 32 characters refused, a missing name answered with the count of the questions, or with the name
// without its extension. With the sub-folder alone, or an earlier file of the same minute beside it, or
// a listing refused for good: on every road, under a passing name and directly, the file goes once,
// under its own name or the next free minute's, the earlier file keeps its bytes, the orders are marked,
// no record stays, and nothing is told as may have arrived.
void NomeSulServerTest::sottocartelleEForme(const Strada &strada, bool diretto)
{
    const QStringList vsftpd{QStringLiteral("SIZE:missing=550 Could not get file size."),
                             QStringLiteral("MDTM:missing=550 Could not get file modification time."),
                             QStringLiteral("RETR:missing=550 Failed to open file.")};
    struct Riga
    {
        const char *nome;
        QStringList risposte;
        bool precedente; // an earlier file under the road's name
    };
    const QString rifiutato = QStringLiteral("LIST=550 Permission denied.");
    const Riga righe[] = {
        {"solo una sottocartella, come vsftpd", vsftpd, false},
        {"solo una sottocartella, come pyftpdlib", {}, false},
        {"sottocartella e file precedente, come vsftpd", vsftpd, true},
        {"sottocartella e file precedente, come pyftpdlib", {}, true},
        {"sottocartella, elenco rifiutato, come vsftpd", vsftpd + QStringList{rifiutato}, false},
        {"sottocartella, elenco rifiutato, file precedente", vsftpd + QStringList{rifiutato}, true},
        {"filtro per estensione", {QStringLiteral("EXT=.TXT .PART")}, true},
        {"nomi di al più 32 caratteri", {QStringLiteral("MAXNAME=32")}, true},
        {"richieste contate nelle parole", {QStringLiteral("MISSING=counter")}, true},
        {"nome ripetuto senza estensione", {QStringLiteral("MISSING=stem")}, true},
    };
    const bool perFtp = strada.modo >= 3;
    for (const Riga &r : righe) {
        SCOPED_TRACE(std::string(strada.nome) + (diretto ? ", direct_upload, " : ", ") + r.nome);
        for (const char *cartella :
             {"tarvek.it/tarvek", "tarvek.it/AGENTI/AGENTE1", "tarvek.it/clienti/ordini"})
            ASSERT_TRUE(
                QDir(ftp.folder()).mkpath(QString::fromLatin1(cartella) + QStringLiteral("/elaborati")));
        const Lasciato l = inviaCon(strada, diretto, r.risposte, {}, r.precedente);
        ASSERT_FALSE(l.nome.isEmpty());
        const QString nome = r.precedente ? nomeLibero(l.nome, {l.nome}) : l.nome;
        if (r.precedente) {
            EXPECT_EQ(leggiFile(l.cartella + l.nome), QByteArray("di un invio precedente"));
        }
        EXPECT_EQ(l.nuovi, QStringList{nome}) << l.detto.toStdString();
        EXPECT_EQ(leggiFile(l.cartella + nome), l.file);
        EXPECT_TRUE(l.detto.contains(QStringLiteral("con successo"), Qt::CaseInsensitive))
            << l.detto.toStdString();
        EXPECT_FALSE(l.detto.contains(QStringLiteral("può essere arrivato"))) << l.detto.toStdString();
        EXPECT_FALSE(l.detto.contains(QStringLiteral("Il distributore ha ricevuto")))
            << l.detto.toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T")) << l.detto.toStdString();
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM file_inviati")).toInt(), perFtp ? 1 : 0);
        s.dati.exec(QStringLiteral("DELETE FROM file_inviati"));
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        EXPECT_EQ(QDir(l.cartella + QStringLiteral("elaborati")).entryList(QDir::Files), QStringList{});
    }
}

// The table in parts, one for each road that uploads and each way it uploads, so that they run side by
// side.
TEST_F(NomeSulServerTest, AnOrderFileGoesBesideASubFolderAndWhateverTheFormOfItsName)
{
    sottocartelleEForme(strade[0], false);
}

TEST_F(NomeSulServerTest, AnOrderFileUpDirectlyGoesBesideASubFolderAndWhateverTheFormOfItsName)
{
    sottocartelleEForme(strade[1], true);
}

TEST_F(NomeSulServerTest, AnAdditionGoesBesideASubFolderAndWhateverTheFormOfItsName)
{
    sottocartelleEForme(strade[2], false);
    sottocartelleEForme(strade[2], true);
}

TEST_F(NomeSulServerTest, AnAgentsFileGoesBesideASubFolderAndWhateverTheFormOfItsName)
{
    sottocartelleEForme(strade[3], false);
    sottocartelleEForme(strade[3], true);
}

TEST_F(NomeSulServerTest, AMailsCopyGoesBesideASubFolderAndWhateverTheFormOfItsName)
{
    sottocartelleEForme(strade[4], false);
    sottocartelleEForme(strade[4], true);
}

// Up under its own name at once into a drop box that hides what it holds (its listing empty), an
// earlier file under the road's name, of the same minute. The server answers that file with SIZE "502"
// and MDTM and RETR in words of rights, or of quota, a locked file or one in use, or German words of
// rights, and a name that holds no file in words of a missing file: the earlier file keeps its bytes and
// this one goes under the next minute. Where it answers every name so (nothing says a name is free),
// the earlier file keeps its bytes whether this program stored it (it is held, whatever the server
// says) or not, nothing goes, nothing is marked, no record stays, and the clerk reads that the server
// does not say, in its words.
void NomeSulServerTest::cassettaCheNasconde(const Strada &strada)
{
    const QString negato = QStringLiteral("550 Permission denied.");
    const QString mancante = QStringLiteral("550 No such file or directory.");
    const QString tedesco = QStringLiteral("550 Zugriff verweigert.");
    // SIZE, MDTM and RETR of a file.
    const std::vector<std::pair<const char *, QStringList>> muti = {
        {"SIZE 502, MDTM e RETR negati", {QStringLiteral("502 Command not implemented."), negato, negato}},
        {"quota, bloccato, in uso",
         {QStringLiteral("550 Quota exceeded."), QStringLiteral("550 File locked."),
          QStringLiteral("550 File in use.")}},
        {"diritti in tedesco", {tedesco, tedesco, tedesco}},
    };
    const auto risposte = [](const char *chi, const QStringList &r) {
        QStringList a;
        for (qsizetype i = 0; i < 3; ++i)
            a << QStringLiteral("%1:%2=%3")
                     .arg(QLatin1String(i == 0   ? "SIZE"
                                        : i == 1 ? "MDTM"
                                                 : "RETR"),
                          QLatin1String(chi), r.at(i));
        return a;
    };
    for (const auto &[nome, muto] : muti) {
        for (const int riga : {0, 1, 2}) {
            // 0: a missing name in words of a missing file; 1, 2: every name so, the earlier file this
            // program's (1) or not (2).
            const bool detto = riga == 0;
            const bool nostro = riga == 1;
            SCOPED_TRACE(std::string(strada.nome) + ", " + nome + (detto ? ", mancante detto" : "") +
                         (nostro ? ", file del programma" : ""));
            QStringList r = risposte("there", muto) +
                            risposte("missing", detto ? QStringList{mancante, mancante, mancante} : muto);
            r << QStringLiteral("LIST=EMPTY");
            precedenteNostro = nostro;
            const Lasciato l = inviaCon(strada, true, r);
            precedenteNostro = false;
            ASSERT_FALSE(l.nome.isEmpty());
            EXPECT_EQ(leggiFile(l.cartella + l.nome), QByteArray("di un invio precedente"));
            EXPECT_EQ(l.nuovi, detto ? QStringList{nomeLibero(l.nome, {l.nome})} : QStringList{})
                << l.detto.toStdString();
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(detto ? "T" : "I"))
                << l.detto.toStdString();
            EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
            if (detto) {
                EXPECT_EQ(leggiFile(l.cartella + l.nuovi.value(0)), l.file);
                continue;
            }
            // The program's own file is held unasked: the server is asked of the next minute's name.
            EXPECT_TRUE(l.detto.contains(QStringLiteral("non dice se c'è un file ") +
                                         (nostro ? nomeLibero(l.nome, {l.nome}) : l.nome)))
                << l.detto.toStdString();
            EXPECT_TRUE(l.detto.contains(u'"' + muto.at(1) + u'"')) << l.detto.toStdString();
            EXPECT_FALSE(l.detto.contains(QStringLiteral("con successo"), Qt::CaseInsensitive))
                << l.detto.toStdString();
        }
    }
}

// The table for the order file, "Crea Aggiunta" and the agent's file up directly.
TEST_F(NomeSulServerTest, AnOrderFileUpDirectlyIntoADropBoxNeverReplacesAnEarlierFile)
{
    cassettaCheNasconde(strade[1]);
}

TEST_F(NomeSulServerTest, AnAdditionOrAnAgentsFileUpDirectlyIntoADropBoxNeverReplacesAnEarlierFile)
{
    cassettaCheNasconde(strade[2]);
    cassettaCheNasconde(strade[3]);
}

// Every refusal and every end a server gives, on every road, is told in the server's own words: the
// FTP server refusing the user or the password, or closing the line (421) at its greeting or at the
// upload; the mail server closing the line at its greeting or at the sender, answering "250"
// where it should ask for the message, or "354" (go ahead with the message) at its greeting. Where it meets
// the order's own sending nothing is marked and the box says why; where it meets a step after the sending
// (the notice mailed after an upload, the copy uploaded after a mail) the orders went and are marked, and the
// clerk reads that too.
TEST_F(NomeSulServerTest, EveryRefusalAndEndIsToldInTheServersWordsOnEveryRoad)
{
    const QString chiuso = QStringLiteral("421 Servizio non disponibile, chiusura del collegamento.");
    const struct
    {
        QString risposta;
        bool posta; // the mail server's answer, else the FTP server's
        QString parole;
    } risposte[] = {
        {QStringLiteral("USER=530 Utente sconosciuto."), false,
         QStringLiteral("\"530 Utente sconosciuto.\"")},
        {QStringLiteral("PASS=530 Password errata."), false, QStringLiteral("\"530 Password errata.\"")},
        {QStringLiteral("CONNECT=") + chiuso, false, QStringLiteral("ha chiuso il collegamento")},
        {QStringLiteral("STOR=") + chiuso, false, QStringLiteral("ha chiuso il collegamento")},
        {QStringLiteral("CONNECT=") + chiuso, true, QStringLiteral("ha chiuso il collegamento")},
        {QStringLiteral("MAIL=") + chiuso, true, QStringLiteral("ha chiuso il collegamento")},
        {QStringLiteral("DATA=250 2.0.0 OK"), true, QStringLiteral("\"250 2.0.0 OK\"")},
        {QStringLiteral("CONNECT=354 Start mail input"), true, QStringLiteral("\"354 Start mail input\"")},
    };
    for (const Strada *strada : {&strade[0], &strade[2], &strade[3], &strade[4], &strade[5]}) {
        const bool perFtp = strada->modo >= 3;
        const bool copia = strada->modo == 0 && !strada->soloPdf;
        for (const auto &r : risposte) {
            SCOPED_TRACE(std::string(strada->nome) + ", " + r.risposta.toStdString());
            const Lasciato l = inviaCon(*strada, false, r.posta ? QStringList{} : QStringList{r.risposta},
                                        r.posta ? QStringList{r.risposta} : QStringList{}, false);
            // The answer meets the sending itself, or a step after it, or nothing of this road.
            const bool proprio = r.posta != perFtp;
            const bool dopo = perFtp ? r.posta : copia;
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(proprio ? "I" : "T"))
                << l.detto.toStdString();
            EXPECT_EQ(l.nuovi.size(), proprio || (copia && !r.posta) ? 0 : (perFtp || copia ? 1 : 0))
                << l.nuovi.join(u' ').toStdString();
            // The order's sending in a box; the notice after an upload in the status box.
            const QString letto = perFtp && r.posta ? l.stato : l.detto;
            EXPECT_EQ(letto.contains(r.parole) && letto.contains(r.risposta.section(u'=', 1)),
                      proprio || dopo)
                << letto.toStdString();
            for (const char *linea : {"non risponde", "si è interrotto"})
                EXPECT_FALSE((l.detto + l.stato).contains(QString::fromUtf8(linea))) << l.detto.toStdString();
            EXPECT_EQ(l.detto.contains(QStringLiteral("NON va inviato di nuovo")), copia && !r.posta)
                << l.detto.toStdString();
            EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        }
    }
}

// An upload the server aborts once its data came ("426 Failure reading network stream.", as vsftpd
// under TLS 1.3): the file is read back by name; whole, it is the order sent; cut, it goes again,
// once, on a new connection. On every FTP road, under the passing name or the file's own: the file
// whole under its name, once, its orders marked, no record of a sending in flight left.
TEST_F(InterruzioneTest, AnUploadTheServerAbortsIsCheckedAndSentOnceMore)
{
    for (const Strada &strada : strade) {
        if (strada.modo < 3)
            continue;
        for (const QString &tenuto : {QStringLiteral("426=-1"), QStringLiteral("426=100")}) {
            SCOPED_TRACE(std::string(strada.nome) + ", " + tenuto.toStdString());
            FtpTestServer ftp(false, 0, true, 0, 0, {tenuto});
            SmtpTestServer smtp;
            ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
            const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
            QFileInfoList costruiti =
                QDir(s.local(QStringLiteral("C:\\tarvek\\")))
                    .entryInfoList({QStringLiteral("ORD*.TXT")}, QDir::Files, QDir::Time);
            ASSERT_FALSE(costruiti.isEmpty());
            ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
            premi(*w, "Command3");
            const QString detto = ts.shown().join('|');
            const QStringList lassu = tuttiSulServer(ftp).filter(QStringLiteral(".TXT"));
            ASSERT_EQ(lassu.size(), 1) << lassu.join(' ').toStdString() << detto.toStdString();
            EXPECT_TRUE(lassu.first().endsWith(remoteOrderName(costruiti.first().fileName())));
            EXPECT_EQ(leggiFile(ftp.folder() + u'/' + lassu.first()),
                      leggiFile(costruiti.first().filePath()));
            EXPECT_TRUE(tuttiSulServer(ftp).filter(QStringLiteral(".part")).isEmpty());
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T")) << detto.toStdString();
            EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        }
    }
}

namespace {

// Where the program's end cuts an upload the server aborted (426) once its file went cut: before or
// during the removal of the cut file, before or during its new upload, or once that is whole.
enum class Dopo426
{
    PrimaDiTogliere,
    Togliendo,
    PrimaDiRicaricare,
    Ricaricando,
    Ricaricato
};

class Fermato426 : public UploaderInoltro
{
public:
    Fermato426(std::unique_ptr<Uploader> ftp, Dopo426 dove, std::shared_ptr<int> caricamenti)
        : UploaderInoltro(std::move(ftp)), m_dove(dove), m_caricamenti(std::move(caricamenti))
    {}
    bool remove(const QString &name) override
    {
        if (m_dove == Dopo426::PrimaDiTogliere)
            throw std::runtime_error("programma terminato");
        const bool tolto = m_ftp->remove(name);
        if (m_dove == Dopo426::Togliendo)
            throw std::runtime_error("programma terminato");
        return tolto;
    }
    bool put(const QString &local, const QString &remote, const net::FtpSession::Naming &naming) override
    {
        // The first goes as it goes: the server aborts it.
        if ((*m_caricamenti)++ == 0 || m_dove < Dopo426::PrimaDiRicaricare)
            return m_ftp->put(local, remote, naming);
        if (m_dove == Dopo426::Ricaricando) {
            // The line dies midway: the first half of the file reached the server.
            QFile f(local);
            const QByteArray meta = f.open(QIODevice::ReadOnly) ? f.read(f.size() / 2) : QByteArray();
            QTemporaryDir dir;
            const QString parte = dir.filePath(QStringLiteral("meta"));
            posaFile(parte, meta);
            m_ftp->put(parte, remote, naming);
        } else if (m_dove == Dopo426::Ricaricato) {
            m_ftp->put(local, remote, naming);
        }
        throw std::runtime_error("programma terminato");
    }

private:
    Dopo426 m_dove;
    std::shared_ptr<int> m_caricamenti;
};

} // namespace

// An upload the server aborts (426) after a cut part of its file went, then the program's end at each
// step that follows: before or during the removal of the cut file (under the file's own name), before,
// during or after its new upload. The record said each step, so the next sending, by mail, asks only
// where a whole file may have arrived and been collected (the new upload begun, nothing under the
// name), naming the new upload; a file the program itself removed is never asked about. The clerk
// answers as things are, and every order reaches the distributor once.
TEST_F(InterruzioneTest, EveryStopAfterTheServerAbortsAnUploadReachesTheDistributorOnce)
{
    const struct
    {
        const char *nome;
        const Strada &strada;
        Dopo426 dove;
        bool chiesto;
    } casi[] = {
        {"diretto, prima di cancellare il file tagliato", strade[1], Dopo426::PrimaDiTogliere, false},
        {"diretto, cancellando il file tagliato", strade[1], Dopo426::Togliendo, false},
        {"diretto, prima del nuovo caricamento", strade[1], Dopo426::PrimaDiRicaricare, true},
        {"diretto, durante il nuovo caricamento", strade[1], Dopo426::Ricaricando, false},
        {"diretto, dopo il nuovo caricamento", strade[1], Dopo426::Ricaricato, false},
        {"nome di passaggio, prima del nuovo caricamento", strade[0], Dopo426::PrimaDiRicaricare, false},
        {"nome di passaggio, dopo il nuovo caricamento", strade[0], Dopo426::Ricaricato, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer ftp(false, 0, true, 0, 0, {QStringLiteral("426=100")});
        SmtpTestServer smtp;
        QFile::remove(percorsoInvioInCorso(s));
        {
            const std::unique_ptr<FinestraInvio> w = costruito(c.strada, ftp, smtp);
            Transport t = Transport::standard();
            t.uploader = [u = t.uploader, dove = c.dove, n = std::make_shared<int>(0)] {
                return std::make_unique<Fermato426>(u(), dove, n);
            };
            w->setTransport(t);
            ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
            premi(*w, "Command3");
        }
        ASSERT_TRUE(QFile::exists(percorsoInvioInCorso(s))) << ts.shown().join('|').toStdString();
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
            ASSERT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("I")) << numero;
        const auto interi = [&] {
            QStringList nomi;
            for (const QString &f : tuttiSulServer(ftp).filter(QStringLiteral("tarvek.it/tarvek/")))
                if (leggiFile(ftp.folder() + u'/' + f).endsWith("FINE FILE\r\n"))
                    nomi << f;
            return nomi;
        };
        const qsizetype arrivati = interi().size();
        ASSERT_EQ(arrivati, c.dove == Dopo426::Ricaricato ? 1 : 0);

        // The next sending, by mail; the clerk answers as things are: nothing arrived.
        ts.messages().clear();
        ts.messages().script(msg::Answer::No);
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        const std::unique_ptr<FinestraInvio> w = finestraDi(strade[5]);
        // The build settles the cut upload first: a whole file marks its orders and stops the build.
        premi(*w, "Command1");
        ASSERT_EQ(attivo(*w, "Command3"), arrivati == 0) << ts.shown().join('|').toStdString();
        if (arrivati == 0)
            premi(*w, "Command3");
        const QString detto = ts.shown().join('|');
        const std::vector<Message> domande = domandeFatte();
        ASSERT_EQ(domande.size(), c.chiesto ? 1u : 0u) << detto.toStdString();
        if (c.chiesto) {
            EXPECT_TRUE(domande.front().text.contains(QStringLiteral("Il distributore ha ricevuto il file ") +
                                                      primoNome + QStringLiteral(" intero?")))
                << domande.front().text.toStdString();
            // The record says the new upload began, never that it ended.
            EXPECT_TRUE(domande.front().text.contains(
                QStringLiteral("il programma aveva cancellato la copia arrivata incompleta e cominciato a "
                               "caricare di nuovo il file; ")))
                << domande.front().text.toStdString();
            EXPECT_FALSE(domande.front().text.contains(QStringLiteral("è stato caricato di nuovo")))
                << domande.front().text.toStdString();
        }
        // Once: the whole file on the server, or the mail; nothing cut is left under the name.
        const QList<QVariantMap> mail = smtp.mails();
        const int posta = int(std::count_if(mail.cbegin(), mail.cend(), allegatoPdf));
        EXPECT_EQ(interi().size() + posta, 1) << detto.toStdString();
        EXPECT_EQ(tuttiSulServer(ftp).filter(QStringLiteral("tarvek.it/tarvek/")), interi())
            << detto.toStdString();
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
    }
}

namespace {

// A mailing the program's end cuts at its nth mail: before its first byte, or once the server took
// it whole.
class FermaAlMessaggio : public MailSender
{
public:
    FermaAlMessaggio(std::unique_ptr<MailSender> mailer, int n, bool spedito)
        : m_mailer(std::move(mailer)), m_n(n), m_spedito(spedito)
    {}
    bool send(const net::Mail &mail) override
    {
        if (++m_inviati < m_n)
            return m_mailer->send(mail);
        if (m_spedito)
            m_mailer->send(mail);
        throw std::runtime_error("programma terminato");
    }
    QString lastError() const override { return m_mailer->lastError(); }
    net::Failure lastFailure() const override { return m_mailer->lastFailure(); }

private:
    std::unique_ptr<MailSender> m_mailer;
    int m_n, m_inviati = 0;
    bool m_spedito;
};

// The fixture's orders each in a promotion of its own (its article on that promotion's lines of the
// offers), each on a flyer of its own, and where each reaches the distributor: order 1/2024 (3
// cartons) on the cash flyer, 2/2024 (4) on the first Gran Risparmio flyer, 9/2023 (5) on the
// second. No line is ordered outside a promotion: the workbook window writes no order workbook
// (ordine.xls).
struct OrdineNelVolantino
{
    OrderKey ordine;
    qint32 articolo;
    const char *ean;
    const char *offerta;
    int cartoni;
    const char *volantino;
};

const OrdineNelVolantino ordiniNeiVolantini[] = {
    {{2024, 1}, 201, "8005555555511", "L", 3, "volantino cash 3.xlsx"},
    {{2024, 2}, 202, "8005555555528", "V", 4, "GR1.xlsx"},
    {{2023, 9}, 203, "8005555555535", "V", 5, "GR2.xlsx"},
};

} // namespace

// The workbook window mails its three flyers, one mail each (its order workbook, ordine.xls, holds no
// line and goes in no mail), and the program's end cuts the mailing at the mails from `prima` to
// `ultima` (0: none, the marking fails once all three went), before a mail's first byte or once the
// server took it whole. The next sending, by FTP, marks unasked each mail the server was seen to
// accept, asks about the one it was cut in, naming that flyer alone (never ordine.xls), and sends the
// rest again. The clerk answers as things are: every order reaches the distributor once, by its flyer
// or the order file.
void InterruzioneTest::ogniMessaggio(int prima, int ultima)
{
    struct Caso
    {
        int messaggio; // the mail the program ends in (0: none, the marking fails)
        bool spedito;  // that mail reached the server whole
    };
    std::vector<Caso> casi;
    for (int n = prima; n <= ultima; ++n)
        for (const bool spedito : {false, true})
            if (n > 0 || spedito)
                casi.push_back({n, spedito});
    const QDir dati(s.local(QStringLiteral("C:\\tarvek")));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.messaggio == 0 ? std::string("segnatura fallita")
                                      : "messaggio " + std::to_string(c.messaggio) +
                                            (c.spedito ? ", arrivato" : ", non partito"));
        FtpTestServer ftp;
        SmtpTestServer smtp;
        QFile::remove(percorsoInvioInCorso(s));
        ordiniDaCapo();
        s.dati.exec(QStringLiteral("DELETE FROM locte"));
        s.dati.exec(QStringLiteral("DELETE FROM locmo"));
        for (const OrdineNelVolantino &o : ordiniNeiVolantini) {
            const QString ean = QString::fromLatin1(o.ean);
            s.dati.exec(
                QStringLiteral("UPDATE movimenti SET articoli = ?, eanrig = ?, tipoff = ?, quantita = ? "
                               "WHERE bannoc = ? AND bnumer = ?"),
                {o.articolo, ean, QString::fromLatin1(o.offerta), o.cartoni, o.ordine.anno, o.ordine.numero});
            s.dati.exec(QStringLiteral("INSERT OR IGNORE INTO articolo (codart) VALUES (?)"), {o.articolo});
            const bool cash = QByteArray(o.offerta) == "L";
            QString error;
            ASSERT_TRUE(flyer(cash ? QStringLiteral("volantino") : QStringLiteral("PRODOTTI GR"), {{7, ean}})
                            .write(dati.filePath(QString::fromLatin1(o.volantino)), &error))
                << error.toStdString();
            const qint32 promozione = o.articolo; // one promotion per article
            s.dati.insert(QStringLiteral("locte"), {{QStringLiteral("anno"), 2024},
                                                    {QStringLiteral("numero"), promozione},
                                                    {QStringLiteral("tipo"), QString::fromLatin1(o.offerta)},
                                                    {QStringLiteral("dsccliente"),
                                                     cash ? QString() : QString::fromLatin1(o.volantino)}});
            s.dati.insert(QStringLiteral("locmo"),
                          {{QStringLiteral("bannoc"), 2024},
                           {QStringLiteral("bnumer"), promozione},
                           {QStringLiteral("articoli"), QString::number(o.articolo)}});
        }
        daCapo();
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, smtp, false));
        s.modo_invio = 0;
        {
            trxordMB w(s);
            Transport t = Transport::standard();
            if (c.messaggio > 0)
                t.mailer = [m = t.mailer, c](const net::Endpoint &e) {
                    return std::make_unique<FermaAlMessaggio>(m(e), c.messaggio, c.spedito);
                };
            w.setTransport(t);
            premi(w, "Command1");
            ASSERT_TRUE(attivo(w, "Command3")) << statoFinestra(w).toStdString();
            ASSERT_FALSE(figlio<QCheckBox>(w, "nor")->isChecked()) << statoFinestra(w).toStdString();
            if (c.messaggio == 0)
                s.dati.exec(QStringLiteral("CREATE TRIGGER guasto BEFORE UPDATE ON movimenti "
                                           "BEGIN SELECT RAISE(ABORT, 'guasto'); END"));
            premi(w, "Command3");
            s.dati.exec(QStringLiteral("DROP TRIGGER IF EXISTS guasto"));
        }
        const qsizetype spediti = smtp.mails().size();
        ASSERT_EQ(spediti, c.messaggio == 0 ? 3 : c.messaggio - (c.spedito ? 0 : 1))
            << ts.shown().join('|').toStdString();
        ASSERT_TRUE(QFile::exists(percorsoInvioInCorso(s)));
        for (const OrdineNelVolantino &o : ordiniNeiVolantini)
            ASSERT_EQ(leggiTesta(o.ordine.anno, o.ordine.numero).value(0).toString(), QStringLiteral("I"));

        // The next sending, by FTP: built and sent, and again while orders are left to send.
        ts.messages().clear();
        ts.messages().script(c.spedito ? msg::Answer::Yes : msg::Answer::No);
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        const std::unique_ptr<FinestraInvio> w = finestraDi(strade[0]);
        for (int volta = 0; volta < 2; ++volta) {
            if (std::none_of(std::cbegin(ordiniNeiVolantini), std::cend(ordiniNeiVolantini),
                             [this](const OrdineNelVolantino &o) {
                                 return leggiTesta(o.ordine.anno, o.ordine.numero).value(0).toString() ==
                                        u'I';
                             }))
                break;
            // The first build settles the cut mailing: once it marked what arrived it stops, and
            // the next build takes the rest.
            premi(*w, "Command1");
            const bool costruito = volta > 0 || spediti == 0;
            ASSERT_EQ(attivo(*w, "Command3"), costruito) << ts.shown().join('|').toStdString();
            if (costruito)
                premi(*w, "Command3");
        }
        const QString detto = ts.shown().join('|');
        const std::vector<Message> domande = domandeFatte();
        ASSERT_EQ(domande.size(), c.messaggio == 0 ? 0u : 1u) << detto.toStdString();
        if (c.messaggio > 0) {
            for (const OrdineNelVolantino &o : ordiniNeiVolantini)
                EXPECT_EQ(domande.front().text.contains(QString::fromLatin1(o.volantino)),
                          &o == &ordiniNeiVolantini[c.messaggio - 1])
                    << domande.front().text.toStdString();
            EXPECT_FALSE(domande.front().text.contains(QStringLiteral("ordine.xls")));
        }
        // Each order once: by the mail of its flyer, or in a whole order file.
        const QList<QVariantMap> mail = smtp.mails();
        for (const OrdineNelVolantino &o : ordiniNeiVolantini) {
            int volte = 0;
            for (const QVariantMap &m : mail)
                for (const QVariant &a : m.value(QStringLiteral("attachments")).toList())
                    volte += a.toMap().value(QStringLiteral("name")).toString() ==
                             QString::fromLatin1(o.volantino);
            for (const QString &f : sulServer(ftp)) {
                const QByteArray file = sulServerIl(ftp, f);
                if (file.endsWith("FINE FILE\r\n"))
                    volte +=
                        int(file.count(QStringLiteral(";%1;").arg(o.cartoni, 5, 10, QChar(u'0')).toLatin1()));
            }
            EXPECT_EQ(volte, 1) << o.volantino << detto.toStdString();
            EXPECT_EQ(leggiTesta(o.ordine.anno, o.ordine.numero).value(0).toString(), QStringLiteral("T"))
                << o.volantino;
        }
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s))) << detto.toStdString();
    }
}

// The table in three parts, so that they run side by side.
TEST_F(InterruzioneTest, EveryStopOfTheWorkbookWindowsFirstMailOrMarkingLibreOffice)
{
    ogniMessaggio(0, 1);
}

TEST_F(InterruzioneTest, EveryStopOfTheWorkbookWindowsSecondMailLibreOffice)
{
    ogniMessaggio(2, 2);
}

TEST_F(InterruzioneTest, EveryStopOfTheWorkbookWindowsThirdMailLibreOffice)
{
    ogniMessaggio(3, 3);
}

// A mail cut after it went (its reply lost), settled by the next sending as arrived on the clerk's
// word: a mail of the main window marks its lines for the XXX copy as its own marking does (the
// settling says the copy waits), so that the main window's next mail copies them beside its own line; a mail
// of the PDF-only window, which makes no copy, leaves the next copy to its own line. Settled by the main
// window's mail or by FTP.
TEST_F(InterruzioneTest, AMailSettledAsArrivedGoesInTheNextCopy)
{
    const struct
    {
        const Strada &tagliata, &dopo;
        int righeNellaCopia;
    } casi[] = {{strade[4], strade[4], 4}, {strade[4], strade[0], 4}, {strade[5], strade[4], 1}};
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.tagliata.nome) + ", poi " + c.dopo.nome);
        FtpTestServer ftp;
        SmtpTestServer perso({}, {}, false, true);
        SmtpTestServer buono;
        QFile::remove(percorsoInvioInCorso(s));
        {
            const std::unique_ptr<FinestraInvio> w = costruito(c.tagliata, ftp, perso);
            premi(*w, "Command3");
        }
        ASSERT_TRUE(QFile::exists(percorsoInvioInCorso(s))) << ts.shown().join('|').toStdString();
        s.porta_smtp = buono.port();

        // Settled: the distributor received it.
        ts.messages().clear();
        ts.messages().script(msg::Answer::Yes);
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        {
            const std::unique_ptr<FinestraInvio> w = finestraDi(c.dopo);
            premi(*w, "Command1");
            premi(*w, "Command3");
        }
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
            ASSERT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T"))
                << numero << ts.shown().join('|').toStdString();
        ASSERT_TRUE(buono.mails().isEmpty());
        // The settling names the copy that waits, whatever road settled it; only a shop that mails
        // is promised its next mail.
        const QString attesa = QStringLiteral("La copia XXX di quel messaggio non è ancora fatta: ");
        const QString promessa =
            QStringLiteral("la fa il prossimo invio per posta dalla finestra principale.");
        const QString detto = ts.shown().join('|');
        EXPECT_EQ(detto.contains(attesa + promessa), &c.tagliata == &strade[4] && c.dopo.modo == 0)
            << detto.toStdString();
        EXPECT_EQ(detto.contains(attesa + QStringLiteral("la fa solo un invio per posta dalla finestra "
                                                         "principale (modo di invio \"Automatico\"): con il "
                                                         "modo di invio \"FTP\" scelto ora resta da fare.")),
                  &c.tagliata == &strade[4] && c.dopo.modo == 3)
            << detto.toStdString();

        // A new order, mailed from the main window: its copy.
        s.dati.exec(QStringLiteral("DELETE FROM testa WHERE anno = 2024 AND numero = 3"));
        s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = 2024 AND bnumer = 3"));
        testa(2024, 3);
        Riga r;
        r.numero = 3;
        r.quantita = 6;
        riga(r);
        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 17)); });
        const std::unique_ptr<FinestraInvio> w = finestraDi(strade[4]);
        premi(*w, "Command1");
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        premi(*w, "Command3");
        ASSERT_EQ(buono.mails().size(), 1) << ts.shown().join('|').toStdString();
        const QStringList copie = tuttiSulServer(ftp).filter(QStringLiteral("clienti/ordini/XXX"));
        ASSERT_EQ(copie.size(), 1) << tuttiSulServer(ftp).join(u' ').toStdString();
        const QByteArray copia = leggiFile(ftp.folder() + u'/' + copie.first());
        EXPECT_EQ(copia.count("\r\n"), c.righeNellaCopia) << copia.toStdString();
        EXPECT_EQ(copia.count(";00006;"), 1) << copia.toStdString();
        // Copied once: no line keeps its mark for a copy after this one.
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'X'")).toInt(), 0);
    }
}

// The user's mail program is handed a build once: "Invia ordine" stays off after the hand-over,
// and a new build lights it again.
TEST_F(InterruzioneTest, TheUsersMailProgramIsHandedEachBuildOnce)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    const std::unique_ptr<FinestraInvio> w = costruito(strade[6], ftp, smtp);
    ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
    premi(*w, "Command3");
    EXPECT_EQ(avviati, 1);
    EXPECT_FALSE(attivo(*w, "Command3"));
    premi(*w, "Command3");
    EXPECT_EQ(avviati, 1);
    ASSERT_TRUE(attivo(*w, strade[6].crea));
    premi(*w, strade[6].crea);
    ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
    premi(*w, "Command3");
    EXPECT_EQ(avviati, 2);
}

// A folder the server refuses to enter (CWD) is told in the server's words on every road that
// uploads, the agent's folder and the mail's copy as not accessible, never as missing; nothing
// goes, nothing is marked by the upload.
TEST_F(InterruzioneTest, ARefusedFolderIsToldInTheServersWordsOnEveryRoad)
{
    for (const Strada &strada : strade) {
        if (strada.modo < 3 && (strada.modo != 0 || strada.soloPdf))
            continue;
        SCOPED_TRACE(strada.nome);
        FtpTestServer ftp(false, 0, true, 0, 0, {QStringLiteral("CWD=550 Permission denied.")});
        SmtpTestServer smtp;
        ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
        const std::unique_ptr<FinestraInvio> w = costruito(strada, ftp, smtp);
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        premi(*w, "Command3");
        const QString detto = ts.shown().join('|');
        for (const QString &parola : {QStringLiteral("non è accessibile all'utente del programma"),
                                      QStringLiteral("\"550 Permission denied.\"")})
            EXPECT_TRUE(detto.contains(parola)) << detto.toStdString();
        EXPECT_FALSE(detto.contains(QStringLiteral("NON PRESENTE")) ||
                     detto.contains(QStringLiteral("NON TROVATA")))
            << detto.toStdString();
        EXPECT_TRUE(tuttiSulServer(ftp).isEmpty());
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(strada.modo >= 3 ? "I" : "T"));
    }
}
