#include "core/servers.h"
#include "platform/secrets/keyring.h"
#include "sending/invio.h"
#include "sending/ordfilebuild.h"
#include "sending/shopmail.h"
#include "sending_fixture.h"
#include "support/testservers.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

// The sending routines against loopback FTP and SMTP servers, in the D-Bus session with an
// unlocked keyring that scripts/with-keyring.sh gives: what arrives on the servers, what is marked.

using namespace sending;

namespace {

const QString negozio = QStringLiteral("SUPERMERCATO ROSSI").leftJustified(35, u' ');
const QString smtpUser = QStringLiteral("negozio@example.com");
const QString smtpPassword = QStringLiteral("segreta");

QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray allegato(const QVariantMap &mail)
{
    const QVariantList a = mail.value(QStringLiteral("attachments")).toList();
    return a.size() == 1
               ? QByteArray::fromBase64(a.first().toMap().value(QStringLiteral("data")).toByteArray())
               : QByteArray("(allegati: ") + QByteArray::number(a.size()) + ')';
}

QStringList destinatari(const QList<QVariantMap> &mails)
{
    QStringList to;
    for (const QVariantMap &m : mails)
        to << m.value(QStringLiteral("to")).toStringList().join(QLatin1Char(','));
    return to;
}

} // namespace

class InvioTest : public SendingTest
{
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        s.percorso_client = QStringLiteral("C:\\tarvek\\client.db");
        ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
        ASSERT_GT(smtp.port(), 0) << smtp.error().toStdString();
        s.porta_smtp = smtp.port();
        s.orderHandOver().makeCurrent(2024, 1, s.data_ordine);
        posta(QStringLiteral("ufficio@example.com"), QStringLiteral("copia@example.com"));
        QString error;
        ASSERT_TRUE(storeMailPassword(smtpUser, QStringLiteral("127.0.0.1"), smtpPassword, &error))
            << error.toStdString();
        // Every role on the loopback server; the order and documents servers' passwords come
        // from the keyring, the exchange server's is its first value.
        for (const net::ServerRole *role :
             {&servers::ordini(), &servers::aggiornamenti(), &servers::documenti()}) {
            net::ServerRole r = *role;
            r.host = QStringLiteral("127.0.0.1");
            r.port = ftp.port();
            r.user = FtpTestServer::user();
            servers::settings(s).store(r);
            if (role != &servers::aggiornamenti()) {
                ASSERT_TRUE(servers::settings(s).storePassword(r, FtpTestServer::password(), &error))
                    << error.toStdString();
            }
        }
        for (const char *folder :
             {"tarvek.it/tarvek", "tarvek.it/AGENTI/AGENTE1", "tarvek.it/clienti/ordini"})
            ASSERT_TRUE(QDir(ftp.folder()).mkpath(QString::fromLatin1(folder)));

        // Two chosen orders (one of another year), one not chosen.
        testa(2024, 1);
        testa(2023, 7);
        testa(2024, 2, 0, QStringLiteral("I"), QStringLiteral(" "));
        Riga r;
        riga(r);
        r.bns = 2;
        r.descrizione = QStringLiteral("RISO");
        riga(r);
        r.anno = 2023;
        r.numero = 7;
        r.bns = 1;
        riga(r);
        r.anno = 2024;
        r.numero = 2;
        riga(r);
    }

    void posta(const QString &postad, const QString &telefono1, const QString &telefono2 = {})
    {
        s.dati.update(QStringLiteral("clienti"),
                      {{QStringLiteral("postad"), postad},
                       {QStringLiteral("telefono1"), telefono1},
                       {QStringLiteral("telefono2"), telefono2},
                       {QStringLiteral("postam"), smtpUser},
                       {QStringLiteral("server"), QStringLiteral("127.0.0.1")}},
                      QStringLiteral("codcliente = 1"));
    }

    Invio invio(Transport t = Transport::standard()) { return Invio(s, state, raccogli(), std::move(t)); }

    // The record file of the chosen orders, as "Crea file Ordine Normale" leaves it.
    Spedizione fileOrdine()
    {
        const OrdBuildResult b = buildOrdFile(
            s, state, {QStringLiteral("12/03/2024"), QStringLiteral("2024")}, [](const QString &) {});
        EXPECT_EQ(b.outcome, OrdBuildResult::Outcome::Built);
        Spedizione sp;
        sp.nomefile = b.nomefile;
        sp.nor = sp.cas = sp.gr = true;
        sp.inviati = SentOrders::from(b.selection, Documento::FileOrdine);
        return sp;
    }

    // The order document as the department build leaves it.
    Spedizione documento()
    {
        ts.scriviFile(QStringLiteral("C:\\tarvek\\ORDINE.PDF"), "%PDF-1.4 ordine");
        state.fatto_normale = true;
        state.codice_file = 1234;
        Spedizione sp;
        sp.nomefile = QStringLiteral("C:\\tarvek\\ORDINE.PDF");
        sp.nor = true;
        sp.inviati = SentOrders::from(chosenOrders(s.dati, LineOrder::Group), Documento::Reparti);
        return sp;
    }

    // The standard transport with every mail server's port turned to a loopback one; porte
    // collects the ports that the sending asked for.
    static Transport suPorta(const int &port, QList<int> *porte)
    {
        Transport t = Transport::standard();
        t.mailer = [&port, porte, mailer = t.mailer](const net::Endpoint &e) {
            *porte << e.port;
            net::Endpoint loopback = e;
            loopback.port = port;
            return mailer(loopback);
        };
        return t;
    }

    QString statoTesta(qint32 anno, qint32 numero)
    {
        const QSqlRecord r = leggiTesta(anno, numero);
        return r.value(0).toString() + QLatin1Char('/') + r.value(1).toString();
    }

    void nessunoMarcato()
    {
        EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("I/X"));
        EXPECT_EQ(statoTesta(2023, 7), QStringLiteral("I/X"));
        EXPECT_EQ(righeInviate(2024, 1), 0);
    }

    FtpTestServer ftp;
    SmtpTestServer smtp{smtpUser, smtpPassword};
    SendingState state;
};

// Mode 3: the file on the order server byte for byte under its whole-code name, every order
// that the file carried marked (the other year's too), the notice mailed with the file.
TEST_F(InvioTest, FtpUploadMarksWhatTheFileCarriedAndMailsTheNotice)
{
    const Spedizione sp = fileOrdine();
    const Esito e = invio().inviaOrdine(Finestra::Principale, 3, sp);

    const QString remoto = ftp.folder() + QStringLiteral("/tarvek.it/tarvek/00123400001202403050915.TXT");
    ASSERT_TRUE(QFileInfo::exists(remoto));
    EXPECT_EQ(leggi(remoto), leggi(ts.local(sp.nomefile)));
    EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("T/ "));
    EXPECT_EQ(statoTesta(2023, 7), QStringLiteral("T/ "));
    EXPECT_EQ(statoTesta(2024, 2), QStringLiteral("I/ "));
    EXPECT_EQ(righeInviate(2024, 1), 2);
    EXPECT_EQ(righeInviate(2023, 7), 1);
    EXPECT_EQ(righeInviate(2024, 2), 0);
    EXPECT_TRUE(e.marcati);
    EXPECT_TRUE(e.svuotaCaselle);

    const QList<QVariantMap> mails = smtp.mails();
    ASSERT_EQ(destinatari(mails),
              QStringList({QStringLiteral("ufficio@example.com"), QStringLiteral("copia@example.com")}));
    EXPECT_EQ(mails[0].value(QStringLiteral("subject")).toString(),
              QStringLiteral("Ordine inviato da ") + negozio);
    EXPECT_EQ(
        mails[0].value(QStringLiteral("body")).toString().trimmed(),
        QStringLiteral("Un ordine è stato inviato a tarvek dal cliente SUPERMERCATO ROSSI-VIA GARIBALDI 3 "
                       "In data 05/03/2024  alle ore 09:15:00"));
    EXPECT_EQ(allegato(mails[1]), leggi(ts.local(sp.nomefile)));
    EXPECT_TRUE(mails[0].value(QStringLiteral("login")).toBool());

    EXPECT_EQ(
        stato,
        QStringList(
            {QStringLiteral("Server pronto per la trasmissione  "),
             QStringLiteral("File locale  ") + ts.local(sp.nomefile),
             QStringLiteral("File remoto  00123400001202403050915.TXT"),
             QStringLiteral("Una comunicazione di invio d'ordine è  stato inviata a ufficio@example.com"),
             QStringLiteral("Una comunicazione di invio d'ordine  è  stato inviata copia@example.com"),
             QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI."),
             QStringLiteral("SONO ARCHIVIATI NELLA CARTELLA TRASMESSI ")}));
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato  trasmesso con successo ")});
}

// Mode 4: into the agent's folder; an agent name is used as stored, trailing blanks included.
TEST_F(InvioTest, AgentUploadUsesTheAgentsFolderAsStored)
{
    state.distributore = QStringLiteral("AGENTE1");
    const Spedizione sp = fileOrdine();
    invio().inviaOrdine(Finestra::Principale, 4, sp);
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato  trasmesso con successo ")});
    EXPECT_EQ(leggi(ftp.folder() + QStringLiteral("/tarvek.it/AGENTI/AGENTE1/00123400001202403050915.TXT")),
              leggi(ts.local(sp.nomefile)));
    EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("T/ "));

    // The folder asked for, seen through an uploader that only records it.
    struct Registra : Uploader
    {
        QStringList *cartelle;
        bool connect(const net::Endpoint &) override { return true; }
        bool changeFolder(const QString &folder) override
        {
            *cartelle << folder;
            return false;
        }
        bool put(const QString &, const QString &, const net::FtpSession::Naming &) override { return true; }
        void disconnect() override {}
        QString lastError() const override { return {}; }
        net::Failure lastFailure() const override { return {}; }
    };
    QStringList cartelle;
    Transport t = Transport::standard();
    t.uploader = [&cartelle] {
        auto u = std::make_unique<Registra>();
        u->cartelle = &cartelle;
        return u;
    };
    state.distributore = QStringLiteral("AGENTE1 ");
    invio(t).inviaOrdine(Finestra::Principale, 4, sp);
    EXPECT_EQ(cartelle, QStringList{QStringLiteral("tarvek.it/AGENTI/AGENTE1 ")});
}

// Every failing step stops the sending before anything is marked or mailed.
TEST_F(InvioTest, EveryFtpFailureLeavesTheOrdersToSend)
{
    struct Caso
    {
        const char *nome;
        qint16 modo;
        QString distributore;
        std::function<void()> guasto;
        QString messaggio; // how the message begins
    };
    const QString remoto = QStringLiteral("00123400001202403050915.TXT");
    const std::vector<Caso> casi = {
        {"agente vuoto", 4, QStringLiteral("   "), [] {},
         QStringLiteral("ATTENZIONE!!! NOME AGENTE NON IMPOSTATO AREA CLIENTE  ...")},
        {"cartella agente assente", 4, QStringLiteral("AGENTE2"), [] {},
         QStringLiteral("ATTENZIONE!!! CARTELLA AGENTE NON PRESENTE SU INTERNET  ...")},
        {"caricamento rifiutato",
         3,
         {},
         [&] { ftp.rispondi({QStringLiteral("STOR=550 Permission denied.")}); },
         QStringLiteral("Trasmissione non riuscita,riprovare .... ")},
        {"cartella ordini assente",
         3,
         {},
         [&] { QDir(ftp.folder() + QStringLiteral("/tarvek.it/tarvek")).removeRecursively(); },
         QStringLiteral("Trasmissione non riuscita,riprovare .... ")},
        {"server assente",
         3,
         {},
         [&] {
             net::ServerRole r = servers::settings(s).value(servers::ordini());
             r.port = closedPort();
             servers::settings(s).store(r);
             QString error;
             servers::settings(s).storePassword(r, FtpTestServer::password(), &error);
         },
         QStringLiteral("Collegamento non riuscito,riprovare .... ")},
    };
    const Spedizione sp = fileOrdine();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        state.distributore = c.distributore;
        ftp.rispondi({});
        c.guasto();
        ts.messages().clear();
        const Esito e = invio().inviaOrdine(Finestra::Principale, c.modo, sp);
        ASSERT_EQ(ts.messages().shown().size(), 1u);
        EXPECT_TRUE(ts.messages().shown().front().text.startsWith(c.messaggio))
            << ts.shown().join('|').toStdString();
        EXPECT_EQ(ts.messages().shown().front().icon, msg::Icon::Critical);
        EXPECT_FALSE(e.marcati);
        nessunoMarcato();
        EXPECT_TRUE(smtp.mails().isEmpty());
        EXPECT_FALSE(QFileInfo(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + remoto).isFile());
    }
}

// Mode 0 of the main window: the document to every recipient, the orders marked in the mail
// form, the XXX copy (with the delivery site's own code) written and uploaded; a refused
// recipient is reported and does not stop the sending.
TEST_F(InvioTest, MailSendsTheDocumentWritesAndUploadsTheCopy)
{
    posta(QStringLiteral("ufficio@example.com"), QStringLiteral("copia@example.com"),
          QStringLiteral("rifiuta@example.com"));
    Spedizione sp = documento();
    state.codice_cedi_sede = 5678;
    state.numero_ordine = 42;
    const Esito e = invio().inviaOrdine(Finestra::Principale, 0, sp);

    const QList<QVariantMap> mails = smtp.mails();
    ASSERT_EQ(destinatari(mails),
              QStringList({QStringLiteral("ufficio@example.com"), QStringLiteral("copia@example.com")}));
    EXPECT_EQ(mails[0].value(QStringLiteral("subject")).toString(),
              QStringLiteral("Ordine nr. 42  ") + negozio);
    EXPECT_EQ(mails[0].value(QStringLiteral("body")).toString().trimmed(),
              QStringLiteral("Questo ordine è stato inviato dal cliente ") + negozio +
                  QStringLiteral(" In data 05/03/2024  alle ore 09:15:00"));
    EXPECT_EQ(allegato(mails[0]), QByteArray("%PDF-1.4 ordine"));
    EXPECT_EQ(mails[1].value(QStringLiteral("subject")).toString(),
              QStringLiteral("Ordine nr. 42  ") + negozio);

    EXPECT_EQ(e.conteggio, 1);
    EXPECT_EQ(e.nomefile, QStringLiteral("C:\\tarvek\\XXX00567800042202403050915.TXT"));
    const QByteArray copia = leggi(ts.local(e.nomefile));
    // Every line of the orders mailed, with the delivery site's code.
    EXPECT_TRUE(copia.startsWith("2024;005678;")) << copia.constData();
    EXPECT_EQ(copia.count(";005678;"), 3);
    EXPECT_EQ(copia.count("\r\n"), 3);
    EXPECT_EQ(
        leggi(ftp.folder() + QStringLiteral("/tarvek.it/clienti/ordini/XXX00567800042202403050915.TXT")),
        copia);
    EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("T/ "));
    EXPECT_EQ(statoTesta(2023, 7), QStringLiteral("T/ "));
    EXPECT_EQ(righeInviate(2024, 1), 2);
    // The copy's lines of both years lose their mark: the next copy does not carry them again.
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'X'")).toInt(), 0);
    EXPECT_TRUE(e.svuotaCaselle);
    // The refused recipient is told with its reason; the order itself went.
    ASSERT_EQ(ts.shown().size(), 2) << ts.shown().join('|').toStdString();
    EXPECT_EQ(ts.shown().at(0), QStringLiteral("Ordine Trasmesso con successo "));
    EXPECT_TRUE(
        ts.shown().at(1).startsWith(QStringLiteral("Non tutti i messaggi di posta sono stati inviati.\n")));
    EXPECT_TRUE(ts.shown().at(1).contains(QStringLiteral("rifiutato l'indirizzo")))
        << ts.shown().at(1).toStdString();

    const int rifiuto =
        static_cast<int>(stato.indexOf(QStringLiteral("ATTENZIONE.... L'ORDINE NON E' STATO INVIATO ")));
    ASSERT_GT(rifiuto, 0) << stato.join('\n').toStdString();
    EXPECT_TRUE(stato[rifiuto - 1].contains(QStringLiteral("rifiuta@example.com")))
        << stato[rifiuto - 1].toStdString();
    EXPECT_EQ(stato.first(),
              QStringLiteral("L'ordine NORMALE è  stato inviato al seguente indirizzo ufficio@example.com"));
}

// A file on the server is never replaced, the order file's nor the copy's: a copy already there keeps
// its bytes and this one goes under the next free minute. A listing the server refuses for now (450)
// sends nothing, the message saying why and where; one it refuses for good (550) says nothing of a
// name, and the file goes by its passing name, the order file and the copy alike.
TEST_F(InvioTest, NoUploadReplacesAFileOnTheServer)
{
    const QString ordini = ftp.folder() + QStringLiteral("/tarvek.it/tarvek");
    const QString copie = ftp.folder() + QStringLiteral("/tarvek.it/clienti/ordini");
    QString copia, seguente; // the copy's own name, the next minute's
    const auto daInviare = [this] {
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X'"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0"));
    };

    {
        SCOPED_TRACE("ordine, elenco rifiutato per ora");
        ftp.rispondi({QStringLiteral("LIST=450 Try again later.")});
        const Esito e = invio().inviaOrdine(Finestra::Principale, 3, fileOrdine());
        ftp.rispondi({});
        ASSERT_EQ(ts.shown().size(), 1) << ts.shown().join('|').toStdString();
        EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("\"450 Try again later.\"")))
            << ts.shown().first().toStdString();
        EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("per non sostituirlo")))
            << ts.shown().first().toStdString();
        EXPECT_TRUE(ts.shown().first().endsWith(QStringLiteral("tarvek.it/tarvek")))
            << ts.shown().first().toStdString();
        EXPECT_TRUE(QDir(ordini).isEmpty());
        EXPECT_FALSE(e.marcati);
        nessunoMarcato();
    }
    {
        SCOPED_TRACE("copia, elenco rifiutato per ora");
        ts.messages().clear();
        ftp.rispondi({QStringLiteral("LIST=450 Try again later.")});
        const Esito e = invio().inviaOrdine(Finestra::Principale, 0, documento());
        ftp.rispondi({});
        copia = QFileInfo(ts.local(e.nomefile)).fileName();
        ASSERT_TRUE(copia.endsWith(QStringLiteral("202403050915.TXT"))) << copia.toStdString();
        seguente = copia.chopped(6) + QStringLiteral("16.TXT");
        EXPECT_TRUE(QDir(copie).isEmpty());
        // No remote name is told for a file that does not go.
        EXPECT_FALSE(stato.contains(QStringLiteral("File remoto  "))) << stato.join('\n').toStdString();
        // The box opens with the copy's failure, never with a word to send again.
        EXPECT_TRUE(ts.shown().filter(QStringLiteral("riprovare")).isEmpty())
            << ts.shown().join('|').toStdString();
        const QStringList detto =
            ts.shown().filter(QStringLiteral("Copia dell'ordine non caricata sul sito: "));
        ASSERT_EQ(detto.size(), 1) << ts.shown().join('|').toStdString();
        EXPECT_TRUE(detto.first().startsWith(QStringLiteral("Copia dell'ordine non caricata sul sito: ")));
        EXPECT_TRUE(detto.first().contains(QStringLiteral("\"450 Try again later.\"")))
            << detto.first().toStdString();
        EXPECT_TRUE(detto.first().contains(QStringLiteral("tarvek.it/clienti/ordini/\n")))
            << detto.first().toStdString();
        // The mail went: its orders are marked, and only the copy is to be seen to.
        EXPECT_TRUE(detto.first().endsWith(
            QStringLiteral(
                "L'ordine è stato inviato per posta e i suoi ordini sono segnati come inviati: NON va "
                "inviato di nuovo. Non è stata caricata sul sito solo la sua copia ") +
            copia +
            QStringLiteral(".\nLa copia resta da fare: la fa il prossimo invio per posta dalla finestra "
                           "principale.")))
            << detto.first().toStdString();
        // Its lines wait for the next copy.
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'X'")).toInt(), 3);
        EXPECT_TRUE(e.marcati);
        EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("T/ "));
    }
    {
        SCOPED_TRACE("copia gia' sul server");
        ts.messages().clear();
        daInviare();
        QFile prima(copie + QLatin1Char('/') + copia);
        ASSERT_TRUE(prima.open(QIODevice::WriteOnly));
        prima.write("di un invio precedente");
        prima.close();
        ftp.rispondi({QStringLiteral("LIST=550 Permission denied.")});
        const Esito e = invio().inviaOrdine(Finestra::Principale, 0, documento());
        ftp.rispondi({});
        EXPECT_EQ(leggi(copie + QLatin1Char('/') + copia), QByteArray("di un invio precedente"));
        ASSERT_EQ(QFileInfo(ts.local(e.nomefile)).fileName(), copia);
        EXPECT_EQ(leggi(copie + QLatin1Char('/') + seguente), leggi(ts.local(e.nomefile)));
        EXPECT_EQ(ts.shown().first(), QStringLiteral("Ordine Trasmesso con successo "))
            << ts.shown().join('|').toStdString();
        EXPECT_TRUE(stato.contains(QStringLiteral("File remoto  ") + seguente))
            << stato.join('\n').toStdString();
    }
    {
        SCOPED_TRACE("ordine, elenco rifiutato per sempre");
        ts.messages().clear();
        daInviare();
        ftp.rispondi({QStringLiteral("LIST=550 Permission denied.")});
        const Esito e = invio().inviaOrdine(Finestra::Principale, 3, fileOrdine());
        ftp.rispondi({});
        EXPECT_TRUE(e.marcati) << ts.shown().join('|').toStdString();
        const QStringList lassu = QDir(ordini).entryList(QDir::Files);
        ASSERT_EQ(lassu.size(), 1);
        EXPECT_EQ(leggi(ordini + QLatin1Char('/') + lassu.first()), leggi(ts.local(e.nomefile)));
    }
}

// "Normale" ticked while this run built no normal document: nothing goes to the first recipient
// and nothing is marked; the other recipients still get the file, as before.
TEST_F(InvioTest, NormaleWithoutADocumentMarksNothing)
{
    Spedizione sp = documento();
    state.fatto_normale = false;
    const Esito e = invio().sendmail2(Finestra::Principale, sp);
    EXPECT_EQ(e.conteggio, 0);
    EXPECT_EQ(destinatari(smtp.mails()), QStringList{QStringLiteral("copia@example.com")});
    EXPECT_EQ(stato.first(), QStringLiteral("L'ordine PDF NON E STATO INVIATO A ufficio@example.com"));
    nessunoMarcato();
    EXPECT_TRUE(QDir(ts.local(QStringLiteral("C:\\tarvek\\"))).entryList({QStringLiteral("XXX*")}).isEmpty());
    EXPECT_FALSE(e.svuotaCaselle);
}

// The shop record is read afresh for every sending: a recipient emptied since the last sending
// gets nothing and nothing is marked.
TEST_F(InvioTest, EmptiedRecipientIsNotTheLastSendingsOne)
{
    QList<int> porte;
    const int porta = smtp.port();
    Spedizione sp = documento();
    sp.inviati = {};
    invio(suPorta(porta, &porte)).sendmail2(Finestra::SoloPdf, sp);
    ASSERT_EQ(smtp.mails().size(), 2);

    posta({}, {});
    sp = documento();
    const Esito e = invio(suPorta(porta, &porte)).sendmail2(Finestra::SoloPdf, sp);
    EXPECT_EQ(smtp.mails().size(), 2);
    EXPECT_EQ(e.conteggio, 0);
    nessunoMarcato();
}

// The PDF-only and workbook-only windows: the shop's SMTP port as everywhere, the common marking
// (no copy, no upload), the boxes always cleared; flyers only from the workbook window.
TEST_F(InvioTest, DocumentOnlyWindowsSendTheirOwnParts)
{
    struct Caso
    {
        Finestra finestra;
        int mails;
        const char *okNormale;
    };
    for (const Caso &c :
         {Caso{Finestra::SoloPdf, 2, "L'ordine in PDF è  stato inviato al seguente indirizzo "},
          Caso{Finestra::SoloExcel, 3, "L'ordine NORMALE è  stato inviato al seguente indirizzo "}}) {
        SCOPED_TRACE(c.mails);
        SmtpTestServer server(smtpUser, smtpPassword);
        ASSERT_GT(server.port(), 0);
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X' WHERE numero <> 2"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0"));
        stato.clear();
        Spedizione sp = documento();
        sp.cas = sp.gr = true;
        sp.nomefileE = QStringLiteral("C:\\tarvek\\volantino cash.xls");
        ts.scriviFile(sp.nomefileE, "volantino");
        state.fatto_volantino = true;

        QList<int> porte;
        const int porta = server.port();
        const Esito e = invio(suPorta(porta, &porte)).sendmail2(c.finestra, sp);
        EXPECT_EQ(porte, QList<int>{s.porta_smtp});
        EXPECT_EQ(server.mails().size(), c.mails);
        EXPECT_EQ(stato.first(), QString::fromUtf8(c.okNormale) + QStringLiteral("ufficio@example.com"));
        EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("T/ "));
        EXPECT_EQ(righeInviate(2024, 1), 2);
        EXPECT_EQ(e.nomefile, sp.nomefile);
        EXPECT_TRUE(e.svuotaCaselle);
        EXPECT_TRUE(ts.shown().isEmpty());
        EXPECT_TRUE(QFileInfo(ftp.folder() + QStringLiteral("/tarvek.it/clienti/ordini")).isDir());
        EXPECT_TRUE(QDir(ftp.folder() + QStringLiteral("/tarvek.it/clienti/ordini")).isEmpty());
    }
}

// A mail server with its own certificate: refused while nothing trusts it, with words that name the
// mail server's group of server.ini; trusted by the certificate file or the key's fingerprint there.
TEST_F(InvioTest, TheMailServerIsTrustedByItsOwnSetting)
{
    SmtpTestServer server(smtpUser, smtpPassword, true);
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    const QString ini = s.local(QStringLiteral("C:\\tarvek\\server.ini"));
    struct Caso
    {
        const char *nome;
        QString chiave, valore;
        bool va;
    };
    for (const Caso &c :
         {Caso{"nessuna indicazione", {}, {}, false},
          Caso{"file del certificato", QStringLiteral("cafile"), server.certificate(), true},
          Caso{"impronta", QStringLiteral("fingerprint"), publicKeyHash(server.certificate()), true}}) {
        SCOPED_TRACE(c.nome);
        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.remove(QStringLiteral("server_posta"));
            if (!c.chiave.isEmpty())
                settings.setValue(QStringLiteral("server_posta/") + c.chiave, c.valore);
        }
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X'"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0"));
        stato.clear();
        ts.messages().clear();
        const qsizetype prima = server.mails().size();
        QList<int> porte;
        const int porta = server.port();
        invio(suPorta(porta, &porte)).sendmail2(Finestra::SoloPdf, documento());
        EXPECT_EQ(server.mails().size() > prima, c.va);
        EXPECT_EQ(statoTesta(2024, 1) == QStringLiteral("T/ "), c.va);
        if (!c.va) {
            const QString detto = stato.join(u'\n') + ts.shown().join(u'\n');
            EXPECT_TRUE(detto.contains(QStringLiteral("[server_posta]")) &&
                        detto.contains(QStringLiteral("cafile")))
                << detto.toStdString();
        }
    }
}

// The workbook window: each mail has its own result; after a failed one "TUTTI GLI ORDINI" is not
// claimed, and only the orders whose workbooks all went out are marked. The Gran Risparmio
// workbook is taken from the data folder by its bare name.
TEST_F(InvioTest, WorkbookMailsMarkOnlyWhatWentOut)
{
    struct Fallisce : MailSender
    {
        QStringList *inviati;
        explicit Fallisce(QStringList *i) : inviati(i) {}
        bool send(const net::Mail &mail) override
        {
            if (mail.subject.contains(QStringLiteral("CASH")))
                return false;
            *inviati << QFileInfo(mail.attachments.value(0)).fileName();
            return true;
        }
        QString lastError() const override { return QStringLiteral("rifiutato"); }
    };
    QStringList inviati;
    Transport t = Transport::standard();
    t.mailer = [&inviati](const net::Endpoint &) { return std::make_unique<Fallisce>(&inviati); };
    s.cartella_dati = QStringLiteral("\\dati\\");
    Spedizione sp;
    sp.nomefile = QStringLiteral("C:\\dati\\ordine.xls");
    sp.nomefileE = QStringLiteral("C:\\dati\\volantino cash.xls");
    sp.nor = sp.cas = sp.gr = true;
    state.fatto_normale = state.fatto_volantino = true;
    state.fatto_gr = {false, true, false};
    state.nomi_gr = {QString(), QStringLiteral("GR 2.xls"), QString()};
    QStringList mailed;
    sp.daMarcare = [&mailed](const QStringList &m) {
        mailed = m;
        SentOrders so;
        so.orders = {{2023, 7}};
        so.carried = {{2023, 7, 1}};
        return so;
    };
    const Esito e = invio(t).sendmail2(Finestra::SoloExcel, sp);
    EXPECT_EQ(inviati, (QStringList{QStringLiteral("ordine.xls"), QStringLiteral("GR 2.xls"),
                                    QStringLiteral("ordine.xls")}));
    EXPECT_EQ(mailed, (QStringList{sp.nomefile, QStringLiteral("C:\\dati\\GR 2.xls")}));
    EXPECT_TRUE(e.marcati);
    EXPECT_TRUE(stato.contains(QStringLiteral("ATTENZIONE.... NON TUTTI GLI ORDINI SONO STATI INVIATI")));
    EXPECT_FALSE(stato.contains(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")));
    EXPECT_EQ(statoTesta(2023, 7), QStringLiteral("T/ "));
    EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("I/X"));
}

// Mode 1 hands the document to the mail program as one argument; a missing program or document
// is a status line. Modes 2, 5 and the FTP modes in the document-only windows do nothing.
TEST_F(InvioTest, MailProgramAndModesThatDoNothing)
{
    QStringList avviati;
    QString programma = QStringLiteral("/usr/bin/xdg-email");
    Transport t = Transport::standard();
    t.find = [&](const QString &) { return programma; };
    t.start = [&](const QString &p, const QStringList &args, QString *) {
        avviati << p << args;
        return true;
    };
    Spedizione sp;
    sp.nomefile = QStringLiteral("C:\\tarvek\\ordine con spazi.xls");
    ts.scriviFile(sp.nomefile);
    invio(t).inviaOrdine(Finestra::SoloExcel, 1, sp);
    EXPECT_EQ(avviati, QStringList({programma, QStringLiteral("--attach"), ts.local(sp.nomefile)}));
    EXPECT_TRUE(stato.isEmpty());

    avviati.clear();
    sp.nomefile = QStringLiteral("C:\\tarvek\\manca.pdf");
    invio(t).inviaOrdine(Finestra::Principale, 1, sp);
    programma.clear();
    invio(t).inviaOrdine(Finestra::SoloPdf, 1, sp);
    EXPECT_TRUE(avviati.isEmpty());
    EXPECT_EQ(stato, QStringList({QStringLiteral("Il file xdg-email --attach ") + ts.local(sp.nomefile) +
                                      QStringLiteral(" non esiste !!!"),
                                  QStringLiteral("Il file xdg-email non esiste !!!")}));

    stato.clear();
    sp = fileOrdine();
    for (const auto &[finestra, modo] :
         std::initializer_list<std::pair<Finestra, int>>{{Finestra::Principale, 2},
                                                         {Finestra::Principale, 5},
                                                         {Finestra::SoloPdf, 3},
                                                         {Finestra::SoloExcel, 4}}) {
        EXPECT_FALSE(invio(t).inviaOrdine(finestra, qint16(modo), sp).eseguito);
    }
    EXPECT_TRUE(stato.isEmpty());
    EXPECT_TRUE(smtp.mails().isEmpty());
    EXPECT_TRUE(QDir(ftp.folder() + QStringLiteral("/tarvek.it/tarvek")).isEmpty());
    nessunoMarcato();
}

// A password still kept in clear in the shop record moves into the keyring and leaves the table;
// one found there while the keyring holds one leaves it too.
TEST_F(InvioTest, ClearMailPasswordMovesIntoTheKeyring)
{
    const QString mittente = QStringLiteral("vecchio-%1@example.com").arg(smtp.port());
    s.dati.update(
        QStringLiteral("clienti"),
        {{QStringLiteral("postam"), mittente}, {QStringLiteral("passm"), QStringLiteral("in chiaro")}},
        QStringLiteral("codcliente = 1"));
    ShopMail shop;
    QString error;
    ASSERT_TRUE(loadShopMail(s.dati, &shop, &error)) << error.toStdString();
    EXPECT_EQ(shop.password, QStringLiteral("in chiaro"));
    EXPECT_TRUE(s.dati.scalar(QStringLiteral("SELECT passm FROM clienti WHERE codcliente = 1")).isNull());
    EXPECT_EQ(keyring::read(mailPasswordKey(mittente, QStringLiteral("127.0.0.1")), &error),
              QStringLiteral("in chiaro"));
    ASSERT_TRUE(loadShopMail(s.dati, &shop, &error));
    EXPECT_EQ(shop.password, QStringLiteral("in chiaro"));

    // A record put back by hand holds a password again while the keyring has one: the keyring's
    // is used and kept, and the table forgets the other.
    s.dati.update(QStringLiteral("clienti"), {{QStringLiteral("passm"), QStringLiteral("rimessa a mano")}},
                  QStringLiteral("codcliente = 1"));
    ASSERT_TRUE(loadShopMail(s.dati, &shop, &error)) << error.toStdString();
    EXPECT_EQ(shop.password, QStringLiteral("in chiaro"));
    EXPECT_TRUE(s.dati.scalar(QStringLiteral("SELECT passm FROM clienti WHERE codcliente = 1")).isNull());
    EXPECT_EQ(keyring::read(mailPasswordKey(mittente, QStringLiteral("127.0.0.1")), &error),
              QStringLiteral("in chiaro"));
    keyring::remove(mailPasswordKey(mittente, QStringLiteral("127.0.0.1")), &error);
}

// The order archive is locked before anything goes out: a program holding it keeps the sending
// from starting (nothing goes, the user is told), and one that comes while the mail goes out
// cannot keep the marking out.
TEST_F(InvioTest, TheArchiveIsHeldFromTheSendingToTheMarking)
{
    Spedizione sp = documento();
    {
        AltroProgramma altro(ts.datiPath());
        ASSERT_TRUE(altro.esegui(QStringLiteral("BEGIN IMMEDIATE")));
        const Esito e = invio().sendmail2(Finestra::SoloPdf, sp);
        EXPECT_FALSE(e.marcati);
        EXPECT_TRUE(smtp.mails().isEmpty());
        ASSERT_EQ(ts.shown().size(), 1);
        EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("L'ordine NON è stato inviato")))
            << ts.shown().first().toStdString();
        altro.esegui(QStringLiteral("ROLLBACK"));
    }
    nessunoMarcato();

    // While the mail goes out another program tries to write the archive.
    class Intanto : public MailSender
    {
    public:
        Intanto(std::unique_ptr<MailSender> vero, std::function<void()> prima)
            : m_vero(std::move(vero)), m_prima(std::move(prima))
        {}
        bool send(const net::Mail &mail) override
        {
            m_prima();
            return m_vero->send(mail);
        }
        QString lastError() const override { return m_vero->lastError(); }

    private:
        std::unique_ptr<MailSender> m_vero;
        std::function<void()> m_prima;
    };
    AltroProgramma altro(ts.datiPath());
    bool scritto = false;
    Transport t = Transport::standard();
    t.mailer = [&, mailer = t.mailer](const net::Endpoint &e) {
        net::Endpoint loopback = e;
        loopback.port = smtp.port();
        return std::make_unique<Intanto>(mailer(loopback), [&] {
            scritto = scritto || altro.esegui(QStringLiteral("UPDATE testa SET sel = ' '"));
        });
    };
    stato.clear();
    const Esito e = invio(t).sendmail2(Finestra::SoloPdf, sp);
    EXPECT_FALSE(scritto);
    EXPECT_TRUE(e.marcati);
    EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("T/ "));
    EXPECT_EQ(statoTesta(2023, 7), QStringLiteral("T/ "));
    EXPECT_TRUE(stato.contains(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")));
}

// No box of a mailing is shown while it holds the order archive: another program can write then.
// The mail password refused by the server is asked with the archive free, which is taken back and
// checked again: an order that another program sent during the question stops the mailing, told
// once. Once a mail went, a later refused login is not asked about: that mail fails. An order sent
// before the mailing is refused the same way.
TEST_F(InvioTest, NoBoxOfAMailingHoldsTheArchive)
{
    // The login refused for the second recipient only.
    class SecondoRifiutato : public MailSender
    {
    public:
        explicit SecondoRifiutato(std::unique_ptr<MailSender> vero) : m_vero(std::move(vero)) {}
        bool send(const net::Mail &mail) override
        {
            m_rifiutato = mail.to.contains(QStringLiteral("copia@example.com"));
            return !m_rifiutato && m_vero->send(mail);
        }
        QString lastError() const override { return lastFailure().text; }
        net::Failure lastFailure() const override
        {
            return m_rifiutato ? net::Failure{net::Problem::Login, QStringLiteral("login rifiutato"), {}}
                               : m_vero->lastFailure();
        }

    private:
        std::unique_ptr<MailSender> m_vero;
        bool m_rifiutato = false;
    };
    const QString inviatoAltrove = QStringLiteral("UPDATE testa SET fl3ts = 'T' WHERE anno = 2023");
    const struct
    {
        const char *nome;
        bool password;       // the user gives it
        bool primaDelBlocco; // the other program sent an order before the mailing
        bool intanto;        // or during the password question
        int mails;
        int box;
        const char *ultimo; // the last box says so
        bool secondoRifiutato = false;
    } casi[] = {
        {"password data", true, false, false, 2, 1, "Password dell'utente negozio@example.com"},
        {"password non data", false, false, false, 0, 2, "L'ordine non è stato inviato per posta."},
        {"ordine inviato durante la domanda", true, false, true, 0, 2,
         "L'ordine NON è stato inviato: l'ordine 7/2023"},
        {"ordine inviato prima", true, true, false, 0, 1, "L'ordine NON è stato inviato: l'ordine 7/2023"},
        {"secondo destinatario rifiutato", true, false, false, 1, 1,
         "Non tutti i messaggi di posta sono stati inviati.\nlogin rifiutato", true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X'"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0"));
        QString error;
        ASSERT_TRUE(storeMailPassword(smtpUser, QStringLiteral("127.0.0.1"),
                                      c.secondoRifiutato ? smtpPassword : QStringLiteral("vecchia"), &error))
            << error.toStdString();
        const Spedizione sp = documento();
        if (c.primaDelBlocco)
            s.dati.exec(inviatoAltrove);
        ts.messages().clear();
        if (c.password)
            ts.messages().scriptPassword(smtpPassword);
        QStringList trattenuti;
        boxNelBlocco(&trattenuti, [&](AltroProgramma &altro, const Message &m) {
            if (c.intanto && m.text.contains(QStringLiteral("Password"))) {
                EXPECT_TRUE(altro.esegui(inviatoAltrove));
            }
        });
        const qsizetype prima = smtp.mails().size();
        Transport t = Transport::standard();
        if (c.secondoRifiutato)
            t.mailer = [mailer = t.mailer](const net::Endpoint &e) {
                return std::make_unique<SecondoRifiutato>(mailer(e));
            };
        const Esito e = invio(t).inviaOrdine(Finestra::SoloPdf, 0, sp);
        ts.messages().whileShown({});
        EXPECT_TRUE(trattenuti.isEmpty()) << trattenuti.join('|').toStdString();
        EXPECT_EQ(smtp.mails().size() - prima, c.mails);
        EXPECT_EQ(e.marcati, c.mails > 0);
        EXPECT_EQ(statoTesta(2024, 1), c.mails > 0 ? QStringLiteral("T/ ") : QStringLiteral("I/X"));
        EXPECT_EQ(ts.shown().size(), c.box) << ts.shown().join('|').toStdString();
        EXPECT_TRUE(!ts.shown().isEmpty() && ts.shown().last().contains(QString::fromUtf8(c.ultimo)))
            << ts.shown().join('|').toStdString();
        EXPECT_EQ(keyring::read(mailPasswordKey(smtpUser, QStringLiteral("127.0.0.1")), &error) ==
                      smtpPassword,
                  c.mails > 0);
    }
}

// A marking that fails once the order went says so plainly, in both the mail and the FTP road, and no
// box of the sending tells a success after it; the record of the sending stays, saying that the mail
// arrived.
TEST_F(InvioTest, AnOrderThatWentButCannotBeMarkedIsSaidDelivered)
{
    s.dati.exec(QStringLiteral("CREATE TRIGGER guasto BEFORE UPDATE ON movimenti "
                               "BEGIN SELECT RAISE(ABORT, 'guasto'); END"));
    for (int modo : {0, 3}) {
        // Each road on its own: the record the other left is not settled here.
        QFile::remove(percorsoInvioInCorso(s));
        stato.clear();
        const QStringList prima = ts.shown();
        const Spedizione sp = modo == 0 ? documento() : fileOrdine();
        const Esito e = invio().inviaOrdine(Finestra::Principale, qint16(modo), sp);
        EXPECT_FALSE(e.marcati);
        const QStringList mostrati = ts.shown().mid(prima.size());
        ASSERT_FALSE(mostrati.isEmpty()) << modo;
        EXPECT_TRUE(mostrati.first().contains(QStringLiteral("È STATO INVIATO")))
            << mostrati.first().toStdString();
        EXPECT_TRUE(mostrati.first().contains(QStringLiteral("NON INVIARLO DI NUOVO")));
        for (const QString &m : mostrati)
            EXPECT_FALSE(m.contains(QStringLiteral("con successo"), Qt::CaseInsensitive)) << m.toStdString();
        EXPECT_FALSE(stato.contains(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")));
        nessunoMarcato();
        const LetturaInCorso registro = leggiInvioInCorso(percorsoInvioInCorso(s));
        ASSERT_TRUE(registro.record) << modo;
        // The mail's step says it was accepted: the next sending marks it, asking nothing.
        const std::optional<QList<Passo>> &passi = registro.record->passi;
        EXPECT_EQ(registro.record->posta && passi && passi->size() == 1 &&
                      passi->first().stato == Passo::Stato::Fatto,
                  modo == 0);
    }
    EXPECT_EQ(smtp.mails().size(), 4); // the document and the notice, each to two recipients
}

// Promotion lines left out of the document: the user is told what carries them before anything is
// marked; the order stays to send with those lines alone, which wait marked apart.
TEST_F(InvioTest, PromotionLinesLeftOutKeepTheirOrderToSend)
{
    Spedizione sp = documento();
    const QSet<LineKey> promo{{2024, 1, 2}};
    sp.inviati = SentOrders::from(chosenOrders(s.dati, LineOrder::Group), Documento::Reparti, promo);
    sp.inviati.perVolantini = promo;
    const Esito e = invio().inviaOrdine(Finestra::Principale, 0, sp);
    ASSERT_EQ(ts.shown().size(), 2);
    EXPECT_TRUE(
        ts.shown().first().contains(QStringLiteral("le portano il file d'ordine con l'invio \"FTP\"")))
        << ts.shown().first().toStdString();
    EXPECT_TRUE(e.marcati);
    EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("I/X"));
    EXPECT_EQ(statoTesta(2023, 7), QStringLiteral("T/ "));
    EXPECT_EQ(righeInviate(2024, 1), 1);
    EXPECT_EQ(s.dati
                  .scalar(QStringLiteral("SELECT sel FROM movimenti WHERE bannoc = 2024 AND bnumer = 1 "
                                         "AND bns = 2"))
                  .toString(),
              QStringLiteral("P"));
    EXPECT_FALSE(stato.contains(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")));
    EXPECT_TRUE(
        stato.contains(QStringLiteral("ATTENZIONE.... 1 RIGHE NON INVIATE: 1 ORDINI RESTANO DA INVIARE")))
        << stato.join('\n').toStdString();
    // The copy carries the two lines that went; the waiting one comes next time, alone.
    EXPECT_EQ(leggi(ts.local(e.nomefile)).count("\r\n"), 2);
    const Selection poi = chosenOrders(s.dati, LineOrder::Group);
    ASSERT_EQ(poi.lines.size(), 1);
    EXPECT_EQ(poi.lines.first().key, (LineKey{2024, 1, 2}));
    // The copy on the site closes the mailing: the order went, not whole.
    EXPECT_EQ(ts.shown().last(), QStringLiteral("Ordine Trasmesso, ma non per intero: 1 riga non era nel "
                                                "documento e resta da inviare nell'ordine 1/2024."));

    // Two lines of two orders left out, every order to send again: the words count and name both.
    s.dati.exec(
        QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X' WHERE NOT (anno = 2024 AND numero = 2)"));
    s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0, sel = ''"));
    ts.messages().clear();
    Spedizione due = documento();
    const QSet<LineKey> dueRighe{{2024, 1, 2}, {2023, 7, 1}};
    due.inviati = SentOrders::from(chosenOrders(s.dati, LineOrder::Group), Documento::Reparti, dueRighe);
    due.inviati.perVolantini = dueRighe;
    EXPECT_TRUE(invio().inviaOrdine(Finestra::Principale, 0, due).marcati);
    EXPECT_EQ(statoTesta(2023, 7), QStringLiteral("I/X"));
    EXPECT_EQ(statoTesta(2024, 1), QStringLiteral("I/X"));
    ASSERT_FALSE(ts.shown().isEmpty());
    EXPECT_EQ(ts.shown().last(),
              QStringLiteral("Ordine Trasmesso, ma non per intero: 2 righe non erano nel "
                             "documento e restano da inviare negli ordini 7/2023 e 1/2024."))
        << ts.shown().join('|').toStdString();
}

// A login the order server refuses: the password is asked for (unseen), the upload goes with it,
// and it is kept in the keyring for the role; given up, the message says why in plain words.
TEST_F(InvioTest, RefusedLoginAsksThePasswordAndKeepsIt)
{
    QString error;
    const net::ServerRole ordini = servers::settings(s).value(servers::ordini());
    ASSERT_TRUE(servers::settings(s).storePassword(ordini, QStringLiteral("vecchia"), &error))
        << error.toStdString();
    const Spedizione sp = fileOrdine();
    const QString remoto = ftp.folder() + QStringLiteral("/tarvek.it/tarvek/00123400001202403050915.TXT");

    ts.messages().clear();
    const Esito rinuncia = invio().inviaOrdine(Finestra::Principale, 3, sp);
    EXPECT_FALSE(rinuncia.marcati);
    nessunoMarcato();
    ASSERT_EQ(ts.messages().shown().size(), 2u) << ts.shown().join('|').toStdString();
    EXPECT_TRUE(ts.shown().at(0).contains(QStringLiteral("Password dell'utente negozio")))
        << ts.shown().at(0).toStdString();
    EXPECT_EQ(ts.shown().at(1), QStringLiteral("Collegamento non riuscito,riprovare .... \n"
                                               "Il server 127.0.0.1 ha rifiutato l'utente o la password. "
                                               "Risposta del server: \"530 Authentication failed.\"."));
    EXPECT_FALSE(QFileInfo::exists(remoto));

    ts.messages().clear();
    ts.messages().scriptPassword(QStringLiteral("ancora sbagliata"));
    ts.messages().scriptPassword(FtpTestServer::password());
    const Esito e = invio().inviaOrdine(Finestra::Principale, 3, sp);
    EXPECT_TRUE(e.marcati);
    EXPECT_TRUE(QFileInfo(remoto).isFile());
    EXPECT_EQ(ts.messages().shown().size(), 3u)
        << ts.shown().join('|').toStdString(); // twice asked, then done
    net::Endpoint kept;
    ASSERT_TRUE(servers::settings(s).endpoint(servers::ordini(), &kept, nullptr, &error))
        << error.toStdString();
    EXPECT_EQ(kept.password, FtpTestServer::password());
}

// A mailing that fails says why in a message (wrong password, server down); the orders stay
// to send.
TEST_F(InvioTest, MailFailureToldWithItsReason)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> guasto;
        QString motivo;
        unsigned chieste = 0; // the password asked for (once: the user gave none)
    };
    const std::vector<Caso> casi = {
        {"password sbagliata",
         [] {
             QString error;
             ASSERT_TRUE(storeMailPassword(smtpUser, QStringLiteral("127.0.0.1"), QStringLiteral("sbagliata"),
                                           &error));
         },
         QStringLiteral("Il server di posta 127.0.0.1 ha rifiutato l'utente o la password."), 1},
        {"server spento", [&] { s.porta_smtp = closedPort(); },
         QStringLiteral("Il server di posta 127.0.0.1 non risponde")},
    };
    const Spedizione sp = documento();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.guasto();
        ts.messages().clear();
        const Esito e = invio().inviaOrdine(Finestra::Principale, 0, sp);
        EXPECT_FALSE(e.marcati);
        nessunoMarcato();
        ASSERT_EQ(ts.messages().shown().size(), 1u + c.chieste) << ts.shown().join('|').toStdString();
        const Message &m = ts.messages().shown().back();
        EXPECT_EQ(m.icon, msg::Icon::Critical);
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("L'ordine non è stato inviato per posta.\n") + c.motivo))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(QStringLiteral("Gli ordini restano da inviare.")))
            << m.text.toStdString();
        EXPECT_TRUE(smtp.mails().isEmpty());
    }
}
