#include "finestre_fixture.h"
#include "sending/orderdocument.h"
#include "sending/testiinvio.h"

#include <QFileInfo>

// A record of a sending in flight (a sending cut before its marking, the mail's XXX copy cut on its
// way to the site, a passing file set aside that the server would not remove), then a price list
// that gives the codes of the lines to send to other products: every road that builds or sends
// settles the record first (asking the clerk or the server whether the cut sending arrived and
// applying the answer, making the copy again, removing the passing file), and only then checks the
// lines still to send. Orders that went are never held back as lines "to type again".

namespace {

// A road that builds or sends, as the clerk takes it: its window ('M' the main one, 'C' PDF only,
// 'B' Excel only), its sending mode, the order server taking files under their own name, and the
// button pressed ("Command3": "Invia Ordine" pressed again after a sending whose reply was lost).
struct Tragitto
{
    const char *nome;
    char finestra;
    qint16 modo;
    bool diretto;
    const char *bottone;

    bool invia() const { return qstrcmp(bottone, "Command3") == 0; }
    // The road writes a record of its own (the user's mail program and the workbooks' build
    // before their LibreOffice step are cut by the main window's mail instead).
    bool registra() const { return (modo == 0 && finestra != 'B') || modo >= 3; }
};

// The census of the roads that build or send (grep of the builds unico, buildOrdFile and creaCartelle
// behind the windows' "Crea" buttons, and of Invio::inviaOrdine's roads sendmail2, viaFtp, viaFtpA
// and tramiteOut behind "Invia Ordine").
const Tragitto tragitti[] = {
    {"Crea file Ordine Normale, finestra principale, posta", 'M', 0, false, "Command1"},
    {"Crea file, finestra principale, FTP", 'M', 3, false, "Command1"},
    {"Crea file, finestra principale, FTP diretto", 'M', 3, true, "Command1"},
    {"Crea Aggiunta, finestra principale, FTP", 'M', 3, false, "Command4"},
    {"Crea file, finestra principale, cartella dell'agente", 'M', 4, false, "Command1"},
    {"Crea file, solo PDF, posta", 'C', 0, false, "Command1"},
    {"Crea file, solo PDF, programma di posta", 'C', 1, false, "Command1"},
    {"Crea file Excel, solo Excel, posta", 'B', 0, false, "Command1"},
    {"Crea file Excel, solo Excel, programma di posta", 'B', 1, false, "Command1"},
    {"Invia di nuovo, finestra principale, posta", 'M', 0, false, "Command3"},
    {"Invia di nuovo, solo PDF, posta", 'C', 0, false, "Command3"},
    {"Invia di nuovo, finestra principale, FTP", 'M', 3, false, "Command3"},
    {"Invia di nuovo, finestra principale, cartella dell'agente", 'M', 4, false, "Command3"},
};

// The main window's mail: the road that cuts a sending for the roads that write no record of their
// own, and whose XXX copy is cut; its FTP road leaves a passing file set aside.
const Tragitto tragittoDellaPosta = tragitti[0];
const Tragitto tragittoFtp = tragitti[1];

// The record of a sending in flight the road finds, each in its own file beside the database.
enum class Registro
{
    InCorso,     // "invio_in_corso.json": a sending cut before its marking
    Copia,       // "copia_in_corso.json": the mail's XXX copy cut after its passing file went up
    ParteRimasta // "parte_rimasta-ID.json": an upload cut at its name, the passing file not removed
};

const char *nomeDel(Registro r)
{
    return r == Registro::InCorso ? "invio interrotto"
           : r == Registro::Copia ? "copia interrotta"
                                  : "parte rimasta";
}

const QString testoAltroProdotto =
    QStringLiteral("Queste righe da inviare hanno un codice che il listino dà ora a un altro prodotto");

// An upload whose server's last reply is lost: the file went, the upload reports a failure.
class CaricamentoSenzaRisposta : public UploaderInoltro
{
public:
    using UploaderInoltro::UploaderInoltro;
    bool put(const QString &local, const QString &remote, const net::FtpSession::Naming &naming) override
    {
        m_ftp->put(local, remote, naming);
        return false;
    }
};

} // namespace

class PrimaDellaCostruzioneTest : public FinestreTest
{
protected:
    void SetUp() override
    {
        FinestreTest::SetUp();
        app::registerWindows(s);
        articoloInCatalogo = QStringLiteral("ARTICOLO");
    }

    // The road's window, its transport handing the user's mail program nothing.
    std::unique_ptr<FinestraInvio> finestraDi(const Tragitto &t)
    {
        s.modo_invio = t.modo;
        std::unique_ptr<FinestraInvio> w = finestraDaLettera(t.finestra);
        Transport tr = Transport::standard();
        tr.find = [](const QString &programma) { return QStringLiteral("/usr/bin/") + programma; };
        tr.start = [](const QString &, const QStringList &, QString *) { return true; };
        w->setTransport(tr);
        return w;
    }

    // The fixture's orders of the price list sent on the road `t` and cut: an upload by the program's
    // end once the whole file went, a mail taken whole with its reply lost. The record stays.
    void tagliato(const Tragitto &t, const FtpTestServer &ftp, const SmtpTestServer &buono,
                  const SmtpTestServer &perso)
    {
        const bool posta = t.modo == 0;
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, posta ? perso : buono, t.diretto));
        const std::unique_ptr<FinestraInvio> w = finestraDi(t);
        if (!posta)
            w->setTransport(taglioDopoIlCaricamento());
        premi(*w, t.bottone);
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        premi(*w, "Command3");
    }

    // The main window's mail of orders 2 and 9 (order 1 left out of the choice, then chosen again),
    // whose XXX copy's upload the site cuts at its rename and whose folder it then will not list for
    // now (450): the mail went, the copy's record stays. The copy's passing file, by its path on the account.
    void copiaTagliata(const FtpTestServer &ftp, const SmtpTestServer &buono, QString *parte)
    {
        ASSERT_NE(orders::cambiaSelezione(s.dati, 2024, 1).value_or(QStringLiteral("X")),
                  QStringLiteral("X"));
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, buono, false));
        const std::unique_ptr<FinestraInvio> w = finestraDi(tragittoDellaPosta);
        premi(*w, "Command1");
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        ftp.rispondi({QStringLiteral("RNFR=CUT"), QStringLiteral("DELE=550 Permission denied."),
                      QStringLiteral("LIST>RNFR=450 Try again later.")});
        premi(*w, "Command3");
        ftp.rispondi({});
        ASSERT_EQ(buono.mails().size(), 1) << ts.shown().join('|').toStdString();
        ASSERT_TRUE(QFile::exists(percorsoCopiaInCorso(s))) << ts.shown().join('|').toStdString();
        const QStringList parti = tuttiSulServer(ftp).filter(QStringLiteral(".part"));
        ASSERT_EQ(parti.size(), 1) << tuttiSulServer(ftp).join(u' ').toStdString();
        *parte = parti.first();
        EXPECT_EQ(orders::cambiaSelezione(s.dati, 2024, 1).value_or(QString()), QStringLiteral("X"));
    }

    // The main window's upload (or the road's own, `w` built) cut at the question of its name, the
    // server refusing to remove the passing file: nothing went, the record is set aside.
    void parteLasciata(const FtpTestServer &ftp, const SmtpTestServer &buono, FinestraInvio *w,
                       QString *parte)
    {
        std::unique_ptr<FinestraInvio> propria;
        if (!w) {
            ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, buono, false));
            propria = finestraDi(tragittoFtp);
            w = propria.get();
            premi(*w, "Command1");
            ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        }
        ftp.rispondi({QStringLiteral("SIZE=CUT"), QStringLiteral("DELE=550 Permission denied.")});
        premi(*w, "Command3");
        ftp.rispondi({});
        ASSERT_EQ(partiRimaste(s).size(), 1) << ts.shown().join('|').toStdString();
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        const QStringList parti = tuttiSulServer(ftp).filter(QStringLiteral(".part"));
        ASSERT_EQ(parti.size(), 1) << tuttiSulServer(ftp).join(u' ').toStdString();
        *parte = parti.first();
    }

    void ogniTragitto(bool invia, const std::vector<Registro> &registri);
    void unTragitto(const Tragitto &t, Registro registro, msg::Answer risposta);
};

// Each road of the census (the builds, or "Invia" pressed again) × each record of a sending in
// flight, and a price list that since gave the codes of every line to send to other products.
// A cut sending (cut on that road, or on the main window's mail where the road writes no record):
// the first box is the settling's, the clerk's question (a mail, a file the server cannot hand
// back) or the server's answer (the cut file whole on it). Received: its orders are marked as they
// went, the record goes, nothing goes again, no line is named to type again and no document to
// build again; the window offers the build, and built again there is nothing to send. Not
// received: the record goes, then the lines still to send are checked as today and held back,
// named. Cancel: nothing built, nothing marked, the record stays, no line named.
// A cut XXX copy: the first box says where the copy stands, its passing file goes with its record,
// then the road checks its own as today. A passing file set aside: it goes with its record, unsaid,
// then the road checks its own as today. ("Invia" checks the document it built: rewritten since,
// it is refused.)
void PrimaDellaCostruzioneTest::ogniTragitto(bool invia, const std::vector<Registro> &registri)
{
    using A = msg::Answer;
    for (const Tragitto &t : tragitti) {
        if (t.invia() != invia)
            continue;
        for (const Registro registro : registri) {
            // A mail in doubt is asked after on every build, and each answer taken; an upload that
            // went whole is the server's answer; "Invia" again is asked after on every road, and
            // received. The copy and the passing file ask nothing.
            const bool posta = (t.registra() ? t : tragittoDellaPosta).modo == 0;
            const bool tutte = registro == Registro::InCorso && posta && !invia;
            for (const A risposta :
                 tutte ? std::vector<A>{A::Yes, A::No, A::Cancel} : std::vector<A>{A::Yes}) {
                SCOPED_TRACE(std::string(t.nome) + ", " + nomeDel(registro) +
                             (registro != Registro::InCorso ? ""
                              : risposta == A::Yes          ? ", ricevuto"
                              : risposta == A::No           ? ", non ricevuto"
                                                            : ", annulla"));
                // A row that stops stops alone.
                unTragitto(t, registro, risposta);
            }
        }
    }
}

void PrimaDellaCostruzioneTest::unTragitto(const Tragitto &t, Registro registro, msg::Answer risposta)
{
    using A = msg::Answer;
    const bool invia = t.invia();
    const bool inCorso = registro == Registro::InCorso;
    const Tragitto &taglio = t.registra() ? t : tragittoDellaPosta;
    const bool domanda = taglio.modo == 0 || invia;
    FtpTestServer ftp(false, 0, true, 0, inCorso && invia && t.modo != 0 ? FtpTestServer::SenzaLettura : 0);
    SmtpTestServer buono, perso({}, {}, false, true);
    QFile::remove(percorsoInvioInCorso(s));
    QFile::remove(percorsoCopiaInCorso(s));
    for (const QString &f : partiRimaste(s))
        QFile::remove(f);
    ASSERT_NO_FATAL_FAILURE(ordiniDelListino());
    daCapo();
    std::unique_ptr<FinestraInvio> w;
    if (invia) {
        // Built, then (for a cut sending) "Invia" whose reply is lost: "Invia" is offered again.
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, t.modo == 0 && inCorso ? perso : buono, t.diretto));
        w = finestraDi(t);
        premi(*w, "Command1");
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        if (inCorso && t.modo != 0) {
            Transport tr = Transport::standard();
            tr.uploader = [u = tr.uploader] { return std::make_unique<CaricamentoSenzaRisposta>(u()); };
            w->setTransport(tr);
        }
        if (inCorso) {
            premi(*w, "Command3");
            ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        }
    }
    // The other records come from sendings of their own (the road's window, if any, built before).
    QString parte;
    if (registro == Registro::Copia) {
        ASSERT_NO_FATAL_FAILURE(copiaTagliata(ftp, buono, &parte));
    } else if (registro == Registro::ParteRimasta) {
        ASSERT_NO_FATAL_FAILURE(parteLasciata(ftp, buono, nullptr, &parte));
    } else if (!invia) {
        ASSERT_NO_FATAL_FAILURE(tagliato(taglio, ftp, buono, perso));
    }
    ASSERT_EQ(QFile::exists(percorsoInvioInCorso(s)), inCorso) << ts.shown().join('|').toStdString();
    ASSERT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    QStringList dopoSulServer = tuttiSulServer(ftp);
    dopoSulServer.removeOne(parte);
    const qsizetype mailPrima = buono.mails().size();

    // After the cut: the price list, and the document "Invia" would send rewritten.
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    ASSERT_NO_FATAL_FAILURE(listinoAdAltriProdotti());
    ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, buono, t.diretto));
    if (invia) {
        QFile documento(QDir::fromNativeSeparators(testo(*w, "nomefile")));
        ASSERT_TRUE(documento.open(QIODevice::Append));
        documento.write("\r\n");
        documento.close();
        w->setTransport(Transport::standard());
        s.modo_invio = t.modo;
    } else {
        w = finestraDi(t);
    }
    ts.messages().clear();
    if (inCorso)
        ts.messages().script(risposta);
    premi(*w, t.bottone);

    const std::vector<Message> detti = ts.messages().shown();
    const QString tutto = ts.shown().join(u'|');
    ASSERT_FALSE(detti.empty());
    const Message &primo = detti.front();
    if (registro == Registro::Copia) {
        EXPECT_TRUE(primo.text.startsWith(
            QStringLiteral("La copia XXX di un invio precedente, interrotto: La copia %1 non è sul sito.\n")
                .arg(QFileInfo(parte).completeBaseName())))
            << primo.text.toStdString();
        // Who makes it: the main window's next mail, which the mode chosen now may not be.
        const QString chi =
            t.modo == 0
                ? QStringLiteral("il prossimo invio per posta dalla finestra principale")
                : QStringLiteral("solo un invio per posta dalla finestra principale (modo di invio "
                                 "\"Automatico\"): con il modo di invio \"%1\" scelto ora resta da fare")
                      .arg(t.modo == 1   ? QStringLiteral("Outlook")
                           : t.modo == 3 ? QStringLiteral("FTP")
                                         : QStringLiteral("FTP_Ag"));
        EXPECT_TRUE(primo.text.endsWith(QStringLiteral("La copia resta da fare: la fa ") + chi + u'.'))
            << primo.text.toStdString();
    } else if (registro == Registro::ParteRimasta) {
        // Removed: nothing to say of it.
        EXPECT_FALSE(tutto.contains(QFileInfo(parte).fileName())) << tutto.toStdString();
    } else if (domanda) {
        EXPECT_EQ(primo.buttons, msg::Buttons::YesNoCancel) << tutto.toStdString();
        EXPECT_TRUE(primo.text.contains(QStringLiteral("\n\nIl distributore ha ricevuto ")))
            << primo.text.toStdString();
    } else {
        EXPECT_TRUE(primo.text.startsWith(QStringLiteral("Il file ")) &&
                    primo.text.contains(QStringLiteral(" di un invio precedente, interrotto, è "
                                                       "arrivato al server")))
            << primo.text.toStdString();
    }
    const bool ricevuto = inCorso && risposta == A::Yes;
    const bool annullato = inCorso && risposta == A::Cancel;
    // Where the settling leaves the road to go on, the road's own check follows it: the document
    // "Invia" built is refused as rewritten, a build holds back the lines of codes given to others.
    const bool rifiutato = invia && !inCorso;
    const bool trattenute = !invia && (!inCorso || risposta == A::No);
    // The box after the settling's own: the copy's words come first, a removed passing file has none.
    const size_t dopo = registro == Registro::ParteRimasta ? 0 : 1;
    EXPECT_EQ(tutto.contains(QStringLiteral("è cambiato dopo la creazione")), rifiutato)
        << tutto.toStdString();
    if (rifiutato) {
        ASSERT_GT(detti.size(), dopo);
        EXPECT_TRUE(detti.at(dopo).text.startsWith(QStringLiteral("L'ordine NON è stato inviato: ")))
            << detti.at(dopo).text.toStdString();
    }
    // Every record settled, but a cut sending the clerk left.
    EXPECT_EQ(QFile::exists(percorsoInvioInCorso(s)), annullato);
    EXPECT_FALSE(QFile::exists(percorsoCopiaInCorso(s)));
    EXPECT_EQ(partiRimaste(s), QStringList());
    // The orders: a cut sending's as the answer says; the copy's mail took orders 2 and 9.
    for (const auto &[anno, numero] : {std::pair{2024, 1}, {2024, 2}, {2023, 9}}) {
        const bool spedito = ricevuto || (registro == Registro::Copia && numero != 1);
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QLatin1String(spedito ? "T" : "I"))
            << numero << " " << tutto.toStdString();
    }
    EXPECT_EQ(righeInviate(2024, 1), ricevuto ? 1 : 0);
    // Nothing went by this road: no mail, nothing more on the server, the passing file gone.
    EXPECT_EQ(buono.mails().size(), mailPrima);
    EXPECT_EQ(tuttiSulServer(ftp), dopoSulServer);
    EXPECT_FALSE(attivo(*w, "Command3"));
    EXPECT_TRUE(attivo(*w, "Command1"));
    // Not received, or nothing of the record to mark: the lines are checked as today, after the
    // settling, and held back.
    EXPECT_EQ(tutto.contains(testoAltroProdotto), trattenute) << tutto.toStdString();
    if (trattenute) {
        ASSERT_GT(detti.size(), dopo);
        EXPECT_TRUE(detti.at(dopo).text.startsWith(testoAltroProdotto)) << detti.at(dopo).text.toStdString();
        EXPECT_TRUE(detti.at(dopo).text.contains(QStringLiteral("Ordine 1/2024, riga 1, articolo 100")))
            << detti.at(dopo).text.toStdString();
    }
    const QStringList stato = statoFinestra(*w).split(u'\n');
    if (!invia) {
        // The orders held back: 1, 2 and 9 a line each, order 1 alone after the copy's mail.
        const QString perche =
            ricevuto    ? QStringLiteral("L'invio precedente, interrotto, è stato sistemato: creare "
                                            "di nuovo il file.")
            : annullato ? QStringLiteral("Un invio precedente, interrotto, non è sistemato.")
                        : QStringLiteral("Nessuna riga da inviare: gli ordini scelti restano fermi "
                                         "finché non si correggono le righe del messaggio (%1)")
                              .arg(registro == Registro::Copia ? QStringLiteral("1 riga")
                                                               : QStringLiteral("3 righe"));
        EXPECT_EQ(stato.last().mid(10),
                  QStringLiteral("Elaborazione interrotta, nessun file creato. ") + perche)
            << statoFinestra(*w).toStdString();
    }
    if (!ricevuto)
        return;
    if (&t == tragitti)
        guarda(*w, QStringLiteral("crea_file_dopo_l_interrotto"));

    // Built again: the orders went, nothing is left to send or to type again.
    ts.messages().clear();
    premi(*w, "Command1");
    EXPECT_FALSE(ts.shown().join(u'|').contains(testoAltroProdotto)) << ts.shown().join('|').toStdString();
    EXPECT_TRUE(statoFinestra(*w).endsWith(
        QStringLiteral("Nessuna riga da inviare: nessun ordine in stato \"I\" scelto per l'invio")))
        << statoFinestra(*w).toStdString();
    EXPECT_FALSE(attivo(*w, "Command3"));
}

// The table in four cases, each of a length the test entries take.
TEST_F(PrimaDellaCostruzioneTest, EveryBuildSettlesACutSendingBeforeItChecksTheLines)
{
    ogniTragitto(false, {Registro::InCorso});
}

TEST_F(PrimaDellaCostruzioneTest, EveryBuildSettlesACutCopyBeforeItChecksTheLines)
{
    ogniTragitto(false, {Registro::Copia});
}

TEST_F(PrimaDellaCostruzioneTest, EveryBuildRemovesAPassingFileLeftBeforeItChecksTheLines)
{
    ogniTragitto(false, {Registro::ParteRimasta});
}

TEST_F(PrimaDellaCostruzioneTest, InviaAgainSettlesEveryRecordInFlightBeforeItChecksTheDocument)
{
    ogniTragitto(true, {Registro::InCorso, Registro::Copia, Registro::ParteRimasta});
}
