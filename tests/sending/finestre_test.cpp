#include "finestre_fixture.h"
#include "sending/numerofile.h"
#include "terminals/engine/importprofile.h"

#include <QGroupBox>

// The order-transfer windows: load, activation, date checks, button states, and a build and a
// sending end to end against the loopback servers.

// Load and activation: totals of what the build will carry (the older chosen order too), today and tomorrow,
// the build offered, "Invia Ordine" disabled, "Crea Aggiunta" only in mode 3; the boxes' frame hidden and
// disabled; the path's box labelled by the file it holds; no number without an order in hand.
TEST_F(FinestreTest, MainWindowLoadsTheTotalsAndOffersTheBuild)
{
    for (qint16 modo : {qint16(0), qint16(3)}) {
        s.modo_invio = modo;
        trxordM w(s);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Trasferimento ordine "));
        EXPECT_EQ(testo(w, "totordw"), QStringLiteral("112,75"));
        EXPECT_EQ(testo(w, "totcolliw"), QStringLiteral("11"));
        EXPECT_EQ(testo(w, "annow"), QStringLiteral("2024"));
        EXPECT_EQ(testo(w, "numerw"), QStringLiteral("1"));
        EXPECT_EQ(testo(w, "dataw"), QStringLiteral("05/03/2024"));
        EXPECT_EQ(testo(w, "datcow"), QStringLiteral("06/03/2024"));
        EXPECT_EQ(figlio<QLabel>(w, "Label9")->text(), QStringLiteral("GENERICO"));
        EXPECT_TRUE(attivo(w, "Command1"));
        EXPECT_FALSE(attivo(w, "Command3"));
        EXPECT_EQ(attivo(w, "Command4"), modo == 3);
        EXPECT_FALSE(attivo(w, "Frame9"));
        EXPECT_TRUE(figlio<QWidget>(w, "Frame9")->isHidden());
        // The box of the file's path says which file it holds: mode 3 builds the order file.
        EXPECT_EQ(figlio<QGroupBox>(w, "Frame6")->title(), modo == 3
                                                               ? QStringLiteral("Percorso/Nome File TXT")
                                                               : QStringLiteral("Percorso/Nome File PDF"));
        if (modo == 3)
            guarda(w, QStringLiteral("trxordM"));
    }
    // No order in hand: no number.
    s.orderHandOver().makeCurrent(0, 0, QStringLiteral("05/03/2024"));
    trxordM w(s);
    EXPECT_EQ(testo(w, "numerw"), QString());
}

// Built, the window's "Numero" is the number the build carries: the order file's own (its name's), or
// the order the mailed document ends with (its mail's subject), whatever order the clerk had in hand.
TEST_F(FinestreTest, AfterABuildNumeroIsTheNumberTheBuildCarries)
{
    for (const qint16 modo : {qint16(3), qint16(0)}) {
        SCOPED_TRACE(modo);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        ordiniDaCapo();
        serverInLocale(ftp, smtp, false);
        s.modo_invio = modo;
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("04/03/2024"));
        ts.messages().clear();
        trxordM w(s);
        EXPECT_EQ(testo(w, "numerw"), QStringLiteral("1"));
        premi(w, "Command1");
        ASSERT_TRUE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
        const QString numero = testo(w, "numerw");
        EXPECT_NE(numero, QStringLiteral("1"));
        if (modo == 3) {
            // "ORD", the shop's code, the number, the minute.
            EXPECT_EQ(QFileInfo(testo(w, "nomefile")).fileName().mid(9, 5),
                      numero.rightJustified(5, QLatin1Char('0')))
                << testo(w, "nomefile").toStdString();
            guarda(w, QStringLiteral("trxordM-numero-costruito"));
            continue;
        }
        premi(w, "Command3");
        ASSERT_FALSE(smtp.mails().isEmpty()) << ts.shown().join('|').toStdString();
        EXPECT_TRUE(smtp.mails()
                        .first()
                        .value(QStringLiteral("subject"))
                        .toString()
                        .startsWith(QStringLiteral("Ordine nr. %1 ").arg(numero)))
            << smtp.mails().first().value(QStringLiteral("subject")).toString().toStdString();
    }
}

// "Crea file Ordine Normale" refuses what is not a date and a date before today; today passes, and in
// the "Manuale" mode the clerk reads why nothing is built.
// A two-digit year is read in the century nearest the session's today ("30" is 2030 in 2029).
TEST_F(FinestreTest, DeliveryDateChecks)
{
    s.modo_invio = 2; // builds nothing: an accepted date shows why
    trxordM w(s);
    const char *passata = " Attenzione Data non valida minore della data attuale. Inserire una data corretta";
    const struct
    {
        const char *data;
        const char *messaggio;
        QDate oggi = QDate(2024, 3, 5);
    } casi[] = {
        {"", " Attenzione Data consegna non valida o non presente. Inserire una data corretta"},
        {"31/02/2023", " Attenzione Data consegna non valida o non presente. Inserire una data corretta"},
        {"04/03/2024", passata},
        {"05/03/2024", nullptr},
        {"1/1/30", nullptr, QDate(2029, 12, 31)},
        {"31/12/29", passata, QDate(2030, 1, 1)},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.data);
        s.setClock([oggi = c.oggi] { return QDateTime(oggi, QTime(9, 15)); });
        ts.messages().clear();
        figlio<QLineEdit>(w, "datcow")->setText(QString::fromLatin1(c.data));
        premi(w, "Command1");
        if (c.messaggio) {
            ASSERT_EQ(ts.messages().shown().size(), 1u);
            EXPECT_EQ(ts.messages().shown().front().text, QString::fromLatin1(c.messaggio));
            EXPECT_EQ(ts.messages().shown().front().icon, msg::Icon::Critical);
        } else {
            ASSERT_EQ(ts.messages().shown().size(), 1u);
            EXPECT_EQ(
                ts.messages().shown().front().text,
                QStringLiteral("Con il modo di invio \"Manuale\" scelto nei dati del negozio questa finestra "
                               "non crea il file dell'ordine: gli ordini si inviano a mano."));
            EXPECT_EQ(ts.messages().shown().front().icon, msg::Icon::Information);
        }
        EXPECT_FALSE(attivo(w, "Command3"));
    }
}

// Mode 3 end to end, over FTP and over FTPS (no plain line allowed to the order server, its
// certificate trusted by server.ini): the file built, "Invia Ordine" offered only then, the upload
// with its lines and the marking, the boxes cleared and "Invia Ordine" not offered twice; a new
// activation offers the build again.
TEST_F(FinestreTest, MainWindowBuildsAndUploadsTheOrderFile)
{
    const QString nomeRemoto = QStringLiteral("00123400002202403050915.TXT");
    QByteArray inChiaro;
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "FTPS" : "FTP");
        FtpTestServer ftp(tls);
        SmtpTestServer smtp;
        perFtp(ftp, smtp);
        if (tls) {
            QSettings ini(ts.local(QStringLiteral("C:\\tarvek\\server.ini")), QSettings::IniFormat);
            ini.remove(servers::ordini().name + QStringLiteral("/allow_plain"));
            ini.setValue(servers::ordini().name + QStringLiteral("/cafile"), ftp.certificate());
            // The first row sent everything: the same orders are to send again.
            s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bnumer = 2 AND bns = 2"));
            s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X'"));
            s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0, sel = ''"));
            s.dati.exec(QStringLiteral("DELETE FROM file_inviati"));
            ts.messages().clear();
        }

        trxordM w(s);
        figlio<QLineEdit>(w, "datcow")->setText(QStringLiteral("12-03-2024"));
        premi(w, "Command1");
        EXPECT_EQ(testo(w, "nomefile"), QDir::toNativeSeparators(ts.local(
                                            QStringLiteral("C:\\tarvek\\ORD00123400002202403050915.TXT"))));
        EXPECT_EQ(testo(w, "datcow"), QStringLiteral("12/03/2024"));
        EXPECT_TRUE(attivo(w, "Command3"));
        EXPECT_FALSE(attivo(w, "Command1"));
        EXPECT_TRUE(figlio<QWidget>(w, "Command1")->isHidden());
        EXPECT_TRUE(figlio<QWidget>(w, "Command4")->isHidden());
        EXPECT_TRUE(figlio<QCheckBox>(w, "nor")->isChecked());
        // A line added to order 2 after the file was built did not go: it and its order wait.
        Riga aggiunta;
        aggiunta.numero = 2;
        aggiunta.bns = 2;
        riga(aggiunta);

        premi(w, "Command3");
        const QByteArray caricato =
            leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + nomeRemoto);
        EXPECT_EQ(caricato.count("RISO"), 2) << caricato.toStdString();
        EXPECT_TRUE(caricato.endsWith("FINE FILE\r\n")) << caricato.toStdString();
        if (tls) {
            EXPECT_EQ(caricato, inChiaro);
        }
        inChiaro = caricato;
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(righeInviate(2024, 2), 1);
        EXPECT_EQ(chosenOrders(s.dati, LineOrder::Group).lines.size(), 1);
        EXPECT_EQ(leggiTesta(2023, 9).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(smtp.mails().size(), 1);
        // The closing box says so too: the file went, and the line added since waits in its order.
        EXPECT_EQ(ts.shown(),
                  QStringList{QStringLiteral("L'ordine è stato trasmesso, ma non per intero: 1 riga "
                                             "non era nel file e resta da inviare nell'ordine 2/2024.")});
        EXPECT_FALSE(attivo(w, "Command3"));
        EXPECT_TRUE(attivo(w, "Command2"));
        EXPECT_FALSE(figlio<QCheckBox>(w, "nor")->isChecked());
        EXPECT_TRUE(statoFinestra(w).contains(QStringLiteral("09:15:00: File remoto  ") + nomeRemoto));
        // Order 2 waits: the notice's closing line does not say that everything went.
        EXPECT_TRUE(
            statoFinestra(w).contains(QStringLiteral("1 RIGHE NON INVIATE: 1 ORDINI RESTANO DA INVIARE")))
            << statoFinestra(w).toStdString();
        EXPECT_FALSE(statoFinestra(w).contains(QStringLiteral("TUTTI GLI ORDINI")))
            << statoFinestra(w).toStdString();

        w.attiva();
        EXPECT_TRUE(attivo(w, "Command1"));
        EXPECT_FALSE(figlio<QWidget>(w, "Command1")->isHidden());
        EXPECT_FALSE(attivo(w, "Command3"));
        EXPECT_EQ(testo(w, "datcow"), QStringLiteral("06/03/2024"));
    }
}

// While the order goes, the window's bar moves by itself through each transfer (the order file and
// the notice by FTP and mail; the document by mail from the PDF window), and shows the sending's
// end again after.
TEST_F(FinestreTest, TheBarMovesWhileTheOrderGoes)
{
    class DaSola : public QObject
    {
    public:
        int pitture = 0;

    protected:
        bool eventFilter(QObject *o, QEvent *e) override
        {
            const auto *bar = qobject_cast<QProgressBar *>(o);
            if (e->type() == QEvent::Paint && bar && bar->minimum() == 0 && bar->maximum() == 0)
                ++pitture;
            return false;
        }
    };
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    Transport t = Transport::standard();
    t.mailer = [porta = smtp.port(), mailer = t.mailer](const net::Endpoint &e) {
        net::Endpoint loopback = e;
        loopback.port = porta;
        return mailer(loopback);
    };
    const std::pair<const char *, std::function<std::unique_ptr<FinestraInvio>()>> strade[] = {
        {"FTP", [&] { return std::make_unique<trxordM>(s); }},
        {"posta",
         [&] {
             s.modo_invio = 0;
             auto w = std::make_unique<trxordMC>(s);
             w->setTransport(t);
             return w;
         }},
    };
    for (const auto &[strada, finestra] : strade) {
        SCOPED_TRACE(strada);
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X'"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0, sel = ''"));
        const qsizetype posta = smtp.mails().size();
        const std::unique_ptr<FinestraInvio> w = finestra();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        figlio<QLineEdit>(*w, "datcow")->setText(QStringLiteral("12/03/2024"));
        QTest::mouseClick(figlio<QPushButton>(*w, "Command1"), Qt::LeftButton);
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        auto *barra = figlio<QProgressBar>(*w, "ProgressBar1");
        DaSola daSola;
        barra->installEventFilter(&daSola);
        QTest::mouseClick(figlio<QPushButton>(*w, "Command3"), Qt::LeftButton);
        barra->removeEventFilter(&daSola);
        EXPECT_GT(smtp.mails().size(), posta) << ts.shown().join('|').toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
        EXPECT_GT(daSola.pitture, 0);
        EXPECT_EQ(barra->minimum(), 0);
        EXPECT_EQ(barra->maximum(), 100);
        EXPECT_EQ(barra->value(), 100);
    }
}

// Without a keyring (no D-Bus session) orders still go: the order server is tried with the role's
// first password and, refused, with the one the user types; the mail the same. Each typed password
// serves this run and the user is told it cannot be kept; no English from the keyring shows.
TEST_F(FinestreTest, WithoutAKeyringTheOrdersStillGo)
{
    if (!inNoKeyringChild()) {
        QTemporaryDir home;
        QByteArray out;
        EXPECT_TRUE(runWithoutKeyring("FinestreTest.WithoutAKeyringTheOrdersStillGo", home.path(), &out))
            << out.toStdString();
        return;
    }
    const QString mailUser = QStringLiteral("negozio@example.com");
    const QString mailPassword = QStringLiteral("posta-segreta");
    FtpTestServer ftp;
    SmtpTestServer smtp(mailUser, mailPassword);
    ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
    ASSERT_GT(smtp.port(), 0) << smtp.error().toStdString();
    ordiniSenzaPassword(ftp);
    postaDelNegozio();
    s.dati.update(QStringLiteral("clienti"), {{QStringLiteral("postam"), mailUser}},
                  QStringLiteral("codcliente = 1"));
    s.porta_smtp = smtp.port();
    s.modo_invio = 3;
    ts.messages().scriptPassword(FtpTestServer::password());
    ts.messages().scriptPassword(mailPassword);

    trxordM w(s);
    figlio<QLineEdit>(w, "datcow")->setText(QStringLiteral("12-03-2024"));
    QTest::mouseClick(figlio<QPushButton>(w, "Command1"), Qt::LeftButton);
    ASSERT_TRUE(attivo(w, "Command3"));
    QTest::mouseClick(figlio<QPushButton>(w, "Command3"), Qt::LeftButton);

    EXPECT_TRUE(
        QFileInfo::exists(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/00123400002202403050915.TXT")));
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
    ASSERT_EQ(smtp.mails().size(), 1);
    EXPECT_TRUE(smtp.mails().first().value(QStringLiteral("login")).toBool());
    const QStringList shown = ts.shown();
    EXPECT_EQ(shown.count(invioPasswordNonConservata), 2) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("L'ordine è stato  trasmesso con successo ")));
    const QString all = shown.join(u'\n') + figlio<QPlainTextEdit>(w, "txtStatus")->toPlainText();
    EXPECT_FALSE(all.contains(QStringLiteral("dbus"), Qt::CaseInsensitive)) << all.toStdString();
}

// Without a keyring the retry of a cut sending asks the FTP password once: the check of what the cut
// one left and the upload share what the user typed, and the user is told once that it cannot be
// kept.
TEST_F(FinestreTest, WithoutAKeyringARetryAsksThePasswordOnce)
{
    if (!inNoKeyringChild()) {
        QTemporaryDir home;
        QByteArray out;
        EXPECT_TRUE(
            runWithoutKeyring("FinestreTest.WithoutAKeyringARetryAsksThePasswordOnce", home.path(), &out))
            << out.toStdString();
        return;
    }
    FtpTestServer ftp(false, 0, true, 1);
    SmtpTestServer smtp;
    ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
    ASSERT_GT(smtp.port(), 0) << smtp.error().toStdString();
    ordiniSenzaPassword(ftp);
    postaDelNegozio();
    s.porta_smtp = smtp.port();
    s.modo_invio = 3;
    const auto domande = [this] {
        return ts.shown().filter(QStringLiteral("Password dell'utente ") + FtpTestServer::user()).size();
    };
    ts.messages().scriptPassword(FtpTestServer::password());
    {
        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
    }
    EXPECT_EQ(domande(), 1) << ts.shown().join(u'\n').toStdString();
    // The line cut before the file took a name: its passing file went at once, on a new connection.
    ASSERT_EQ(sulServer(ftp), QStringList{});
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));

    ts.messages().clear();
    ts.messages().scriptPassword(FtpTestServer::password());
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    trxordM w(s);
    premi(w, "Command1");
    premi(w, "Command3");
    EXPECT_EQ(domande(), 1) << ts.shown().join(u'\n').toStdString();
    EXPECT_EQ(ts.shown().count(invioPasswordNonConservata), 1);
    EXPECT_EQ(sulServer(ftp), QStringList{QStringLiteral("00123400002202403050916.TXT")});
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
}

// Without a keyring a typed mail password serves one mailing: the user is told it will be asked
// again, and the next mailing of the run asks again. No box shows while the mailing holds the
// order archive.
TEST_F(FinestreTest, WithoutAKeyringEachMailingAsksThePasswordAgain)
{
    if (!inNoKeyringChild()) {
        QTemporaryDir home;
        QByteArray out;
        EXPECT_TRUE(runWithoutKeyring("FinestreTest.WithoutAKeyringEachMailingAsksThePasswordAgain",
                                      home.path(), &out))
            << out.toStdString();
        return;
    }
    const QString mailUser = QStringLiteral("negozio@example.com");
    const QString mailPassword = QStringLiteral("posta-segreta");
    SmtpTestServer smtp(mailUser, mailPassword);
    ASSERT_GT(smtp.port(), 0) << smtp.error().toStdString();
    postaDelNegozio();
    s.dati.update(QStringLiteral("clienti"), {{QStringLiteral("postam"), mailUser}},
                  QStringLiteral("codcliente = 1"));
    s.porta_smtp = smtp.port();
    s.modo_invio = 0;
    QStringList trattenuti;
    boxNelBlocco(&trattenuti);

    trxordMC w(s);
    for (int invio = 1; invio <= 2; ++invio) {
        SCOPED_TRACE(invio);
        if (invio == 2) {
            // Something new to send.
            testa(2024, 3);
            Riga r;
            r.numero = 3;
            riga(r);
            w.attiva();
        }
        ts.messages().clear();
        ts.messages().scriptPassword(mailPassword);
        QTest::mouseClick(figlio<QPushButton>(w, "Command1"), Qt::LeftButton);
        ASSERT_TRUE(attivo(w, "Command3"));
        QTest::mouseClick(figlio<QPushButton>(w, "Command3"), Qt::LeftButton);
        ASSERT_EQ(smtp.mails().size(), invio);
        EXPECT_TRUE(smtp.mails().last().value(QStringLiteral("login")).toBool());
        const QStringList shown = ts.shown();
        ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown.first().contains(QStringLiteral("Password dell'utente negozio@example.com")))
            << shown.first().toStdString();
        EXPECT_EQ(shown.last(), invioPasswordNonConservata);
        EXPECT_TRUE(shown.last().contains(QStringLiteral("sarà chiesta di nuovo")));
    }
    EXPECT_EQ(leggiTesta(2024, 3).value(0).toString(), QStringLiteral("T"));
    EXPECT_TRUE(trattenuti.isEmpty()) << trattenuti.join(u'\n').toStdString();
}

// A full disk while the PDF-only window writes its document is named as the disk, with the file;
// no document is left, nothing is offered for sending and the build is offered again, which writes
// the document once the disk has room.
TEST_F(FinestreTest, PdfWindowNamesAFullDisk)
{
    s.modo_invio = 0;
    trxordMC w(s);
    const QString documento = ts.local(QStringLiteral("C:\\tarvek\\ORDINE.PDF"));
    {
        const FileSizeLimit discoPieno(4096);
        premi(w, "Command1");
    }
    ASSERT_FALSE(ts.shown().isEmpty());
    const QString detto = ts.shown().last();
    // The cause found, not a guess ("incompleto (disco pieno?)") nor the page ("nuova pagina").
    EXPECT_TRUE(detto.contains(QStringLiteral(": disco pieno")) &&
                detto.contains(QDir::toNativeSeparators(documento)))
        << detto.toStdString();
    EXPECT_FALSE(detto.contains(QStringLiteral("nuova pagina"))) << detto.toStdString();
    EXPECT_FALSE(QFile::exists(documento));
    EXPECT_FALSE(attivo(w, "Command3"));
    EXPECT_TRUE(attivo(w, "Command1"));

    premi(w, "Command1");
    EXPECT_TRUE(QFile::exists(documento));
    EXPECT_TRUE(attivo(w, "Command3"));
}

// The PDF-only window: today's delivery date kept across activations, the goods-type document,
// "Invia ordine" only after this run wrote it, and the mail by the shop's mode 0.
TEST_F(FinestreTest, PdfWindowBuildsAndMailsTheDocument)
{
    SmtpTestServer smtp;
    ASSERT_GT(smtp.port(), 0);
    postaDelNegozio();
    s.modo_invio = 0;
    trxordMC w(s);
    Transport t = Transport::standard();
    const int porta = smtp.port();
    t.mailer = [porta, mailer = t.mailer](const net::Endpoint &e) {
        EXPECT_EQ(e.port, 25);
        net::Endpoint loopback = e;
        loopback.port = porta;
        return mailer(loopback);
    };
    w.setTransport(t);
    EXPECT_EQ(testo(w, "datcow"), QStringLiteral("05/03/2024"));
    EXPECT_EQ(testo(w, "dataw"), QStringLiteral("04/03/2024"));
    EXPECT_EQ(figlio<QPushButton>(w, "Command1")->text(), QStringLiteral("Crea file PDF"));
    EXPECT_EQ(w.findChild<QPushButton *>(QStringLiteral("Command4")), nullptr);
    figlio<QLineEdit>(w, "datcow")->setText(QStringLiteral("07/03/2024"));
    w.attiva();
    EXPECT_EQ(testo(w, "datcow"), QStringLiteral("07/03/2024"));
    guarda(w, QStringLiteral("trxordMC"));

    premi(w, "Command1");
    EXPECT_EQ(testo(w, "nomefile"),
              QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\ORDINE.PDF"))));
    EXPECT_FALSE(statoFinestra(w).contains(QStringLiteral("C:\\"))) << statoFinestra(w).toStdString();
    EXPECT_FALSE(statoFinestra(w).contains(QStringLiteral("created"))) << statoFinestra(w).toStdString();
    ASSERT_TRUE(attivo(w, "Command3"));
    EXPECT_TRUE(attivo(w, "Frame9"));
    EXPECT_TRUE(figlio<QCheckBox>(w, "nor")->isChecked());
    premi(w, "Command3");
    ASSERT_EQ(smtp.mails().size(), 1);
    EXPECT_TRUE(allegatoPdf(smtp.mails().first()));
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
    EXPECT_FALSE(figlio<QCheckBox>(w, "nor")->isChecked());
    EXPECT_FALSE(attivo(w, "Command3"));

    // No chosen line left: no document, and an old one is never offered for sending.
    w.attiva();
    premi(w, "Command1");
    EXPECT_FALSE(attivo(w, "Command3"));
}

// "Invia ordine" is lit only where pressing it sends: the PDF-only window builds its document in every
// mode, but only mail (0) and the user's mail program (1) send it; in the others the button stays
// off and the status box says why.
TEST_F(FinestreTest, InviaIsLitOnlyWherePressingItSends)
{
    for (const qint16 modo : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(modo);
        daCapo();
        s.modo_invio = modo;
        trxordMC w(s);
        premi(w, "Command1");
        ASSERT_TRUE(ts.esiste(QStringLiteral("C:\\tarvek\\ORDINE.PDF")));
        EXPECT_EQ(attivo(w, "Command3"), modo <= 1);
        EXPECT_EQ(statoFinestra(w).contains(
                      QStringLiteral("con il modo di invio scelto non si invia da questa finestra")),
                  modo > 1)
            << statoFinestra(w).toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        if (modo == 2)
            guarda(w, QStringLiteral("trxordMC-nessun-invio"));
    }
}

// A folder where the built document was: "Invia" sends nothing and says so, the build offered again.
TEST_F(FinestreTest, AFolderWhereTheBuiltDocumentWasIsNamed)
{
    SmtpTestServer smtp;
    ASSERT_GT(smtp.port(), 0);
    postaDelNegozio();
    s.porta_smtp = smtp.port();
    s.modo_invio = 0;
    const auto w = std::make_unique<trxordMC>(s);
    premi(*w, "Command1");
    ASSERT_TRUE(attivo(*w, "Command3"));
    const QString pdf = ts.local(QStringLiteral("C:\\tarvek\\ORDINE.PDF"));
    ASSERT_TRUE(QFile::remove(pdf));
    ASSERT_TRUE(QDir().mkpath(pdf));
    ts.messages().clear();
    premi(*w, "Command3");
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral("L'ordine NON è stato inviato: al posto del file %1 c'è una "
                                         "cartella: crearlo di nuovo.")
                              .arg(QDir::toNativeSeparators(pdf))});
    EXPECT_EQ(smtp.mails().size(), 0);
    EXPECT_FALSE(attivo(*w, "Command3"));
    EXPECT_TRUE(attivo(*w, "Command1"));
}

// The goods-type document prints the totals of the lines it carries: a promotion line it leaves
// out counts in neither the amount nor the cartons. The window's boxes total every line the build
// takes, and once built what the document carries.
TEST_F(FinestreTest, PdfDocumentTotalsAreThoseOfItsPrintedLines)
{
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = ' ' WHERE anno = 2023"));
    rigaInPromozione(40, 5);
    s.modo_invio = 0;
    trxordMC w(s);
    EXPECT_EQ(testo(w, "totordw"), QStringLiteral("52,75"));
    EXPECT_EQ(testo(w, "totcolliw"), QStringLiteral("12"));
    premi(w, "Command1");
    ASSERT_TRUE(attivo(w, "Command3"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), testo(w, "nomefile"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression totali(
        QStringLiteral("TOTALE IMPONIBILE ORDINE\\(Normale\\) = €\\s+(\\S+)\\s+TOTALE COLLI =\\s+(\\S+)"));
    const QRegularExpressionMatch m = totali.match(pdf);
    ASSERT_TRUE(m.hasMatch()) << pdf.toStdString();
    EXPECT_EQ(m.captured(1), QStringLiteral("12,75"));
    EXPECT_EQ(m.captured(2), QStringLiteral("7"));
    // Built, the boxes total what the document carries.
    EXPECT_EQ(testo(w, "totordw"), QStringLiteral("12,75"));
    EXPECT_EQ(testo(w, "totcolliw"), QStringLiteral("7"));
    EXPECT_EQ(figlio<QGroupBox>(w, "Frame6")->title(), QStringLiteral("Percorso/Nome File PDF"));
}

// After a refused "Invia" (here a disk too full for the record of the sending in flight) nothing
// went and the built file still waits: "Invia Ordine" is offered again beside "Uscita", not the
// build, and sends the file once the disk has room.
TEST_F(FinestreTest, AfterARefusedSendingTheBuiltFileIsOfferedAgain)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    trxordM w(s);
    figlio<QLineEdit>(w, "datcow")->setText(QStringLiteral("12-03-2024"));
    premi(w, "Command1");
    ASSERT_TRUE(attivo(w, "Command3"));
    ts.messages().clear();
    {
        const FileSizeLimit discoPieno(16);
        premi(w, "Command3");
    }
    EXPECT_TRUE(sulServer(ftp).isEmpty());
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("disco pieno")))
        << ts.shown().first().toStdString();
    EXPECT_TRUE(attivo(w, "Command3"));
    EXPECT_TRUE(attivo(w, "Command2"));
    EXPECT_FALSE(attivo(w, "Command1"));

    ts.messages().clear();
    premi(w, "Command3");
    EXPECT_EQ(sulServer(ftp).size(), 1) << ts.shown().join(u'|').toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
    EXPECT_FALSE(attivo(w, "Command3"));
    EXPECT_TRUE(attivo(w, "Command2"));
}

// Only a plain yes sends a file under its own name: a plain no takes the passing name without a
// word, "off" or any other value of direct_upload is named in the status box; the passing name is
// what a server without the rename right refuses.
TEST_F(FinestreTest, DirectUploadTakesOnlyAPlainYes)
{
    const struct
    {
        const char *valore;
        bool diretto;
        bool detto;
    } casi[] = {{"no", false, false},
                {"off", false, true},
                {"falso", false, true},
                {"sì", true, false},
                {"1", true, false}};
    for (const auto &[valore, diretto, detto] : casi) {
        SCOPED_TRACE(valore);
        FtpTestServer ftp(false, 0, false);
        SmtpTestServer smtp;
        perFtp(ftp, smtp);
        QString error;
        ASSERT_TRUE(files::storeSettings(
            ts.local(QStringLiteral("C:\\tarvek\\server.ini")),
            {{servers::ordini().name + QStringLiteral("/direct_upload"), QString::fromUtf8(valore)}}, &error))
            << error.toStdString();
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X' WHERE anno = 2024"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0, sel = ''"));
        ts.messages().clear();
        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
        EXPECT_EQ(sulServer(ftp).size(), diretto ? 1 : 0) << ts.shown().join('|').toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(diretto ? "T" : "I"));
        const QString box = statoFinestra(w);
        EXPECT_EQ(box.contains(QStringLiteral("Il valore \"") + QString::fromUtf8(valore) +
                               QStringLiteral("\" di direct_upload nel gruppo [server_ordini]")),
                  detto)
            << box.toStdString();
        if (!diretto) {
            ASSERT_FALSE(ts.shown().isEmpty());
            EXPECT_TRUE(ts.shown().last().contains(QStringLiteral("rifiutato di rinominare")))
                << ts.shown().last().toStdString();
        }
    }
}

// Output "Pdf+Excel" or "Solo Pdf" by mail: the document leaves out a promotion line, whose order
// stays to send with it alone; before the mail the clerk reads what carries it with the shop's
// settings, never a window "Trasmetti Ordine" does not open for them. The road the words name then
// carries it: "Pdf+Excel" with the "FTP" sending opens the main window, whose order file holds it.
TEST_F(FinestreTest, APromotionLineLeftOutOfTheMailedDocumentGoesByTheRoadTheWordsName)
{
    app::registerWindows(s);
    const QString esclusa = QStringLiteral(
        "Non tutte le righe sono nel documento: gli ordini che le contengono restano da inviare con le sole "
        "righe escluse.\n");
    const struct
    {
        const char *formato;
        const char *finestra;
        const char *detto;
    } casi[] = {
        {"N", "trxordM",
         "1 righe di articoli in promozione non sono nel documento: le portano il file d'ordine con l'invio "
         "\"FTP\", o i volantini con la scelta \"Solo Excel\" (Gestione Clienti, scheda Impostazioni: "
         "\"Invio "
         "ordine\", \"Creazione Ordine\")."},
        {"P", "trxordMC",
         "1 righe di articoli in promozione non sono nel documento: le portano i volantini con la scelta "
         "\"Solo Excel\", o il file d'ordine con la scelta \"Pdf+Excel\" e l'invio \"FTP\" (Gestione "
         "Clienti, "
         "scheda Impostazioni: \"Creazione Ordine\", \"Invio ordine\")."},
    };
    // "Trasmetti Ordine" in the order list: the window of the shop's output choice.
    const auto trasmetti = [this](const char *finestra) -> QWidget * {
        auto *lista = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
        EXPECT_NE(lista, nullptr);
        if (!lista)
            return nullptr;
        premi(*lista, "Command7");
        return s.windows().find(QString::fromLatin1(finestra));
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.formato);
        ordiniDaCapo();
        s.dati.exec(QStringLiteral("DELETE FROM locmo"));
        rigaInPromozione();
        // Dry goods: the department document leaves out a promotion line of a known type only.
        articolo(88, {{QStringLiteral("tipart"), QStringLiteral("1")}});
        SmtpTestServer smtp;
        FtpTestServer ftp;
        // Every server on the loopback, the XXX copy's too; the mail first.
        serverInLocale(ftp, smtp, false);
        s.modo_invio = 0;
        s.formato_ordine = QString::fromLatin1(c.formato);
        ts.messages().clear();
        QWidget *w = trasmetti(c.finestra);
        ASSERT_NE(w, nullptr) << ts.shown().join('|').toStdString();
        premi(*w, "Command1");
        ASSERT_TRUE(attivo(*w, "Command3")) << ts.shown().join('|').toStdString();
        premi(*w, "Command3");
        EXPECT_EQ(smtp.mails().size(), 1);
        ASSERT_FALSE(ts.shown().isEmpty());
        EXPECT_EQ(ts.shown().first(), esclusa + QString::fromUtf8(c.detto));
        // The main window's copy, on the site, closes the mailing: the order went, not whole.
        const QStringList chiude =
            QByteArray(c.finestra) == "trxordM"
                ? QStringList{QStringLiteral("Ordine Trasmesso, ma non per intero: 1 riga non era nel "
                                             "documento e resta da inviare nell'ordine 2/2024.")}
                : QStringList{};
        EXPECT_EQ(ts.shown().mid(1), chiude);
        EXPECT_FALSE(statoFinestra(*w).contains(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")))
            << statoFinestra(*w).toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(righeInviate(2024, 2), 1);
        const Selection resto = chosenOrders(s.dati, LineOrder::Group);
        ASSERT_EQ(resto.lines.size(), 1);
        EXPECT_EQ(resto.lines.first().key, (LineKey{2024, 2, 2}));
        premi(*w, "Command2");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // "Pdf+Excel" and the "FTP" sending: the order file carries the promotion line.
        s.modo_invio = 3;
        s.formato_ordine = QStringLiteral("N");
        ts.messages().clear();
        QWidget *principale = trasmetti("trxordM");
        ASSERT_NE(principale, nullptr) << ts.shown().join('|').toStdString();
        premi(*principale, "Command1");
        premi(*principale, "Command3");
        ASSERT_EQ(sulServer(ftp).size(), 1) << ts.shown().join('|').toStdString();
        const QList<QByteArray> righe =
            leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + sulServer(ftp).first())
                .split('\n');
        ASSERT_EQ(righe.size(), 4) << righe.join('|').toStdString();
        EXPECT_EQ(righe.first().split(';').value(4).toInt(), 88) << righe.first().toStdString();
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(righeInviate(2024, 2), 2);
        premi(*principale, "Command2");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The order-type label tells the type of the order in hand.
TEST_F(FinestreTest, OrderTypeLabelFollowsTheCurrentOrder)
{
    for (const auto &[fl1ts, etichetta] :
         {std::pair{"O", "ORTOFRUTTA"}, std::pair{"V", "VOLANTINO"}, std::pair{"1", "GENERICO"}}) {
        s.dati.exec(QStringLiteral("UPDATE testa SET fl1ts = ? WHERE anno = 2024 AND numero = 1"),
                    {QString::fromLatin1(fl1ts)});
        trxordM principale(s);
        trxordMB cartelle(s);
        EXPECT_EQ(figlio<QLabel>(principale, "Label9")->text(), QString::fromLatin1(etichetta));
        EXPECT_EQ(figlio<QLabel>(cartelle, "Label9")->text(), QString::fromLatin1(etichetta));
    }
}

// The workbook-only window: the totals of the lines the workbooks carry (an order already sent
// counts not, one of another year does), the build of the order workbook and the cash flyer, the
// mails of both and every order in them marked.
TEST_F(FinestreTest, WorkbookWindowBuildsWithLibreOfficeAndMailsTheWorkbooks)
{
    SmtpTestServer smtp;
    ASSERT_GT(smtp.port(), 0);
    postaDelNegozio();
    testa(2024, 3, 0, QStringLiteral("T"));
    testa(2024, 4); // chosen, without lines: nothing to send
    Riga r;
    r.numero = 3;
    r.totrig = 50;
    riga(r);
    r.numero = 2;
    r.bns = 2;
    r.articoli = 200;
    r.eanrig = QStringLiteral("8005555555555");
    r.tipoff = QStringLiteral("L");
    r.totrig = 1;
    r.quantita = 6;
    riga(r);
    s.dati.insert(QStringLiteral("locmo"), {{QStringLiteral("articoli"), QStringLiteral("200")}});
    QString error;
    ASSERT_TRUE(flyer(QStringLiteral("volantino"), {{9, QStringLiteral("8005555555555")}})
                    .write(s.local(QStringLiteral("C:\\tarvek\\volantino cash 3.xlsx")), &error));
    s.modo_invio = 0;
    trxordMB w(s);
    w.setTransport(postaInLocale(smtp.port()));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Trasferimento ordine - Solo Excel"));
    EXPECT_EQ(figlio<QLabel>(w, "Label5")->text(), QStringLiteral("Invio Ordine a CEDI "));
    EXPECT_EQ(figlio<QPushButton>(w, "Command1")->text(), QStringLiteral("Crea file Excel"));
    EXPECT_EQ(testo(w, "totordw"), QStringLiteral("113,75"));
    EXPECT_EQ(testo(w, "totcolliw"), QStringLiteral("17"));
    EXPECT_EQ(testo(w, "datcow"), QStringLiteral("05/03/2024"));
    EXPECT_TRUE(attivo(w, "Command1"));
    EXPECT_FALSE(attivo(w, "Command3"));

    premi(w, "Command1");
    EXPECT_EQ(testo(w, "nomefile"),
              QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\ordine.xls"))));
    EXPECT_EQ(testo(w, "nomefileE"),
              QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\volantino cash 3.xlsx"))));
    // Each path's frame says which workbook it holds.
    EXPECT_EQ(figlio<QGroupBox>(w, "Frame6")->title(), QStringLiteral("Percorso/Nome File EXCEL"));
    EXPECT_EQ(figlio<QGroupBox>(w, "Frame7")->title(),
              QStringLiteral("Percorso/Nome File EXCEL Volantino Cash"));
    ASSERT_TRUE(attivo(w, "Command3"));
    EXPECT_TRUE(figlio<QWidget>(w, "Command1")->isHidden());
    EXPECT_TRUE(figlio<QCheckBox>(w, "nor")->isChecked());
    EXPECT_TRUE(figlio<QCheckBox>(w, "cas")->isChecked());
    EXPECT_FALSE(figlio<QCheckBox>(w, "gr")->isChecked());
    guarda(w, QStringLiteral("trxordMB"));
    premi(w, "Command3");
    ASSERT_EQ(smtp.mails().size(), 2);
    EXPECT_TRUE(figlio<QPlainTextEdit>(w, "txtStatus")
                    ->toPlainText()
                    .contains(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI.")));
    for (const auto &[anno, numero] : {std::pair{2024, 1}, std::pair{2024, 2}, std::pair{2023, 9}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << anno << "/" << numero;
    // With nothing to send, the chosen order without lines was not taken.
    EXPECT_EQ(leggiTesta(2024, 4).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(righeInviate(2024, 3), 0);
    EXPECT_FALSE(attivo(w, "Command3"));
    EXPECT_TRUE(attivo(w, "Command2"));
    // Nothing is built twice: an activation does not offer the build again.
    w.attiva();
    EXPECT_TRUE(figlio<QWidget>(w, "Command1")->isHidden());
    EXPECT_FALSE(attivo(w, "Command1"));
}

// The workbook-only window opened with no order in hand mails under the number of the order its
// workbook carries, never "Ordine nr. 0".
TEST_F(FinestreTest, WorkbookWindowWithNoOrderInHandNamesTheOrderSentLibreOffice)
{
    SmtpTestServer smtp;
    ASSERT_GT(smtp.port(), 0);
    postaDelNegozio();
    s.orderHandOver().makeCurrent(0, 0, QString());
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = ' ' WHERE NOT (anno = 2024 AND numero = 2)"));
    s.modo_invio = 0;
    trxordMB w(s);
    w.setTransport(postaInLocale(smtp.port()));
    premi(w, "Command1");
    ASSERT_TRUE(attivo(w, "Command3"));
    premi(w, "Command3");
    ASSERT_EQ(smtp.mails().size(), 1) << ts.shown().join('|').toStdString();
    const QString oggetto = smtp.mails().first().value(QStringLiteral("subject")).toString();
    EXPECT_TRUE(oggetto.startsWith(QStringLiteral("Ordine nr. 2  SUPERMERCATO ROSSI")))
        << oggetto.toStdString();
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
}

// Mode 1 keeps the window after the build and hands every workbook to the user's mail program.
TEST_F(FinestreTest, WorkbookWindowMode1KeepsTheWindowAndSendsWithLibreOffice)
{
    s.modo_invio = 1;
    trxordMB w(s);
    QStringList argomenti;
    Transport t = Transport::standard();
    t.find = [](const QString &p) { return QStringLiteral("/usr/bin/") + p; };
    t.start = [&argomenti](const QString &, const QStringList &args, QString *) {
        argomenti = args;
        return true;
    };
    w.setTransport(t);
    w.show();
    premi(w, "Command1");
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(attivo(w, "Command3"));
    premi(w, "Command3");
    ASSERT_EQ(argomenti.size(), 2);
    EXPECT_TRUE(argomenti.at(1).endsWith(QStringLiteral("/ordine.xls")));
    EXPECT_TRUE(attivo(w, "Command2"));
}

// "Trasmetti Ordine" opens the window of the shop's output choice; "Uscita" closes it and the list.
TEST_F(FinestreTest, OrderListOpensTheChosenWindowAndUscitaClosesBoth)
{
    app::registerWindows(s);
    for (const auto &[formato, finestra] :
         {std::pair{"P", "trxordMC"}, std::pair{"S", "trxordMB"}, std::pair{"N", "trxordM"}}) {
        SCOPED_TRACE(finestra);
        s.formato_ordine = QString::fromLatin1(formato);
        auto *lista = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
        ASSERT_NE(lista, nullptr);
        premi(*lista, "Command7");
        QWidget *w = s.windows().find(QString::fromLatin1(finestra));
        ASSERT_NE(w, nullptr) << ts.shown().join('|').toStdString();
        premi(*w, "Command2");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(s.windows().isOpen(QString::fromLatin1(finestra)));
        EXPECT_FALSE(s.windows().isOpen(QStringLiteral("Ord03")));
    }
}

// A failure inside a handler is a message; the window stays usable.
TEST_F(FinestreTest, HandlerFailureIsAMessage)
{
    trxordMC w(s);
    s.dati.exec(QStringLiteral("DROP TABLE movimenti"));
    premi(w, "Command1");
    ASSERT_EQ(ts.messages().shown().size(), 1u);
    EXPECT_EQ(ts.messages().shown().front().icon, msg::Icon::Critical);
    EXPECT_FALSE(attivo(w, "Command3"));
    EXPECT_TRUE(attivo(w, "Command2"));
}

// "Interrompi" on the LibreOffice wait of "Crea file Excel" ends the build at once: one wait only,
// no line called unreadable, and the path boxes name no workbook, since none was written.
TEST_F(FinestreTest, OneInterrompiEndsTheWorkbookBuildWithLibreOffice)
{
    testa(2024, 3);
    Riga r;
    r.numero = 3;
    r.articoli = 200;
    r.eanrig = QStringLiteral("8005555555555");
    r.tipoff = QStringLiteral("L");
    r.quantita = 6;
    riga(r);
    r.bns = 2;
    r.articoli = 201;
    r.eanrig = QStringLiteral("8006666666666");
    r.tipoff = QVariant();
    riga(r);
    QTemporaryDir tmp;
    QString error;
    ASSERT_TRUE(flyer(QStringLiteral("volantino"), {{9, QStringLiteral("8005555555555")}})
                    .write(tmp.filePath(QStringLiteral("volantino cash.xlsx")), &error));
    Office office;
    ASSERT_TRUE(office.convert({tmp.filePath(QStringLiteral("volantino cash.xlsx"))},
                               QStringLiteral("xls:MS Excel 97"), s.local(QStringLiteral("C:\\tarvek")),
                               &error))
        << error.toStdString();
    s.modo_invio = 0;
    trxordMB w(s);
    w.show();

    // Each wait shows its dialog; the first one is given up as soon as it shows.
    int attese = 0;
    QTimer sorveglia;
    QObject::connect(&sorveglia, &QTimer::timeout, [&] {
        auto *dialogo = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!dialogo || !dialogo->isVisible() || dialogo->property("visto").toBool())
            return;
        dialogo->setProperty("visto", true);
        ++attese;
        for (auto *b : dialogo->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Interrompi"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    sorveglia.start(20);
    premi(w, "Command1");
    sorveglia.stop();

    EXPECT_EQ(attese, 1);
    const QString stato = figlio<QPlainTextEdit>(w, "txtStatus")->toPlainText();
    EXPECT_TRUE(stato.contains(QStringLiteral("interrotta"))) << stato.toStdString();
    EXPECT_FALSE(stato.contains(QStringLiteral("non leggibile"))) << stato.toStdString();
    EXPECT_EQ(testo(w, "nomefile"), QString());
    EXPECT_EQ(testo(w, "nomefileE"), QString());
}

// The workbook-only window on the shop's own SMTP port: a line that fits no workbook (a promoted
// article whose Gran Risparmio workbook is missing) waits, with its order, while the normal lines of that
// order are flagged as they went in "ordine.xls"; the status counts what waits and never says
// that everything went. A second sending carries none of the first's lines.
TEST_F(FinestreTest, WorkbookWindowSendsEachLineOnceLibreOffice)
{
    SmtpTestServer smtp;
    ASSERT_GT(smtp.port(), 0);
    postaDelNegozio();
    s.porta_smtp = smtp.port();
    s.formato_ordine = QStringLiteral("S");
    s.modo_invio = 0;
    // Order 1: a second normal line and an offer line; order 5: an offer line only.
    Riga r;
    r.bns = 2;
    r.articoli = 101;
    riga(r);
    r.bns = 3;
    r.articoli = 300;
    r.eanrig = QStringLiteral("8003333333333");
    r.tipoff = QStringLiteral("V");
    riga(r);
    s.dati.insert(QStringLiteral("locmo"), {{QStringLiteral("articoli"), QStringLiteral("300")}});
    testa(2024, 5);
    r.numero = 5;
    r.bns = 1;
    riga(r);
    // A Gran Risparmio workbook named by the offers but missing from the data folder.
    s.dati.insert(QStringLiteral("locte"),
                  {{QStringLiteral("tipo"), QStringLiteral("V")},
                   {QStringLiteral("dsccliente"), QStringLiteral("GR DICEMBRE.xls")}});

    trxordMB w(s);
    premi(w, "Command1");
    ASSERT_TRUE(attivo(w, "Command3")) << statoFinestra(w).toStdString();
    premi(w, "Command3");
    ASSERT_EQ(smtp.mails().size(), 1) << statoFinestra(w).toStdString() << ts.shown().join('|').toStdString();
    EXPECT_EQ(righeInviate(2024, 1), 2);
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(leggiTesta(2024, 5).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
    const QString box = statoFinestra(w);
    EXPECT_TRUE(
        box.contains(QStringLiteral("ATTENZIONE.... 2 RIGHE NON INVIATE: 2 ORDINI RESTANO DA INVIARE")))
        << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("TUTTI GLI ORDINI"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("C:\\"))) << box.toStdString();
    EXPECT_TRUE(
        box.contains(QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\GR DICEMBRE.xls")))))
        << box.toStdString();

    // Again: only the offer lines are left, and no workbook carries them.
    trxordMB ancora(s);
    premi(ancora, "Command1");
    for (const CartellaFatta &f : ancora.cartelle().fatte)
        for (const LineKey &k : f.lines)
            EXPECT_EQ(k.bns, 3) << k.numero << "/" << k.bns;
    if (attivo(ancora, "Command3"))
        premi(ancora, "Command3");
    EXPECT_EQ(smtp.mails().size(), 1);
    EXPECT_EQ(righeInviate(2024, 1), 2);
}

// The order list behind the sending window shows the chosen orders under its own headings, and
// once they are sent it shows them sent.
TEST_F(FinestreTest, OrderListBehindTheSendingFollowsTheMarking)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    app::registerWindows(s);
    s.formato_ordine = QStringLiteral("N");
    auto *lista = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
    ASSERT_NE(lista, nullptr);
    QAbstractItemModel *modello = figlio<QAbstractItemView>(*lista, "flex1")->model();
    const auto intestazioni = [&] {
        QStringList h;
        for (int c = 0; c < modello->columnCount(); ++c)
            h << modello->headerData(c, Qt::Horizontal).toString();
        return h;
    };
    const QStringList prima = intestazioni();
    ASSERT_FALSE(prima.contains(QStringLiteral("fl3ts")));
    const auto stati = [&] {
        QStringList st;
        for (int r = 0; r < modello->rowCount(); ++r)
            st << modello->index(r, orders::lista::ColStato).data().toString();
        return st;
    };

    premi(*lista, "Command7");
    auto *w = qobject_cast<trxordM *>(s.windows().find(QStringLiteral("trxordM")));
    ASSERT_NE(w, nullptr) << ts.shown().join('|').toStdString();
    EXPECT_EQ(intestazioni(), prima);
    // The order of the year before goes too, and shows.
    EXPECT_EQ(stati(), (QStringList{"I", "I", "I"}));
    EXPECT_EQ(modello->index(0, orders::lista::ColAnno).data().toString(), QStringLiteral("2023"));
    // The window the clerk clicks in is the active one.
    QCoreApplication::processEvents();
    premi(*w, "Command1");
    premi(*w, "Command3");
    ASSERT_EQ(sulServer(ftp).size(), 1) << ts.shown().join('|').toStdString();
    EXPECT_EQ(intestazioni(), prima);
    EXPECT_EQ(stati(), (QStringList{"T", "T", "T"}));
}

// Two programs on one root: what the file carries is read again under the lock, so the file
// built by the first one does not go once the second one sent the same orders.
TEST_F(FinestreTest, SecondSessionOnTheRootSendsNothing)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);

    auto *messaggi = new ScriptedMessageService;
    Session altra(ts.root(), std::unique_ptr<MessageService>(messaggi));
    ASSERT_TRUE(altra.dati.open(ts.datiPath()));
    ASSERT_TRUE(altra.client.open(ts.clientPath()));
    altra.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    altra.unita_disco = s.unita_disco;
    altra.cartella_dati = s.cartella_dati;
    altra.nome_cliente = s.nome_cliente;
    altra.percorso_client = s.percorso_client;
    altra.orderHandOver().makeCurrent(s.anno_ordine, s.numero_ordine, s.data_ordine);
    altra.porta_smtp = s.porta_smtp;
    altra.modo_invio = s.modo_invio;

    trxordM primo(s);
    premi(primo, "Command1");
    ASSERT_TRUE(attivo(primo, "Command3"));
    trxordM secondo(altra);
    premi(secondo, "Command1");
    premi(secondo, "Command3");
    ASSERT_EQ(sulServer(ftp).size(), 1) << messaggi->texts().join('|').toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));

    // The second build took the first one's file away: it is named, to be built again.
    premi(primo, "Command3");
    EXPECT_EQ(sulServer(ftp).size(), 1);
    ASSERT_FALSE(ts.shown().isEmpty());
    EXPECT_TRUE(ts.shown().last().contains(QStringLiteral("non c'è più: crearlo di nuovo")))
        << ts.shown().last().toStdString();
    EXPECT_FALSE(attivo(primo, "Command3"));
    EXPECT_EQ(smtp.mails().size(), 1);
}

// A sending cut between the upload and the marking: the retry a minute later asks the server first.
// The file is there: its orders are marked and nothing goes again. It is not (a partial "NAME.part"
// left): the passing file goes and the new file is sent as usual. An upload whose last reply was
// lost reads its file back at once: whole, its orders are marked then, and nothing is left to retry.
TEST_F(FinestreTest, RetryAfterACutSendingSendsEachOrderOnce)
{
    const struct
    {
        const char *nome;
        bool caricato, termina;
    } casi[] = {{"file arrivato", true, true},
                {"file non arrivato", false, true},
                {"file arrivato, risposta persa", true, false}};
    for (const auto &[nome, caricato, termina] : casi) {
        SCOPED_TRACE(nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        perFtp(ftp, smtp);
        ts.messages().clear();
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X'"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0, sel = ''"));
        s.dati.exec(QStringLiteral("DELETE FROM file_inviati"));
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 15)); });
        const QString primoNome = QStringLiteral("00123400002202403050915.TXT");
        {
            trxordM w(s);
            Transport t = Transport::standard();
            t.uploader = [caricato = caricato, termina = termina, u = t.uploader] {
                return std::make_unique<Interrotto>(u(), caricato, termina);
            };
            w.setTransport(t);
            premi(w, "Command1");
            premi(w, "Command3");
        }
        if (!caricato)
            QFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + primoNome + QStringLiteral(".part"))
                .open(QIODevice::WriteOnly);
        if (!termina) {
            EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"))
                << ts.shown().join('|').toStdString();
            EXPECT_EQ(sulServer(ftp), QStringList{primoNome});
            EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
            EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato  trasmesso con successo ")});
            continue;
        }
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        ts.messages().clear();

        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
        const QStringList atteso =
            caricato ? QStringList{primoNome} : QStringList{QStringLiteral("00123400002202403050916.TXT")};
        EXPECT_EQ(sulServer(ftp), atteso) << ts.shown().join('|').toStdString();
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
        ASSERT_FALSE(ts.shown().isEmpty());
        EXPECT_EQ(ts.shown().first().contains(primoNome), caricato) << ts.shown().first().toStdString();
    }
}

namespace {

// An uploader whose server refuses every removal.
class SenzaCancellare : public UploaderInoltro
{
public:
    using UploaderInoltro::UploaderInoltro;
    bool remove(const QString &) override { return false; }
};

// An uploader that cannot reach its server.
class SenzaServer : public UploaderInoltro
{
public:
    using UploaderInoltro::UploaderInoltro;
    bool connect(const net::Endpoint &) override { return false; }
};

// The in-flight record as the program wrote it before it kept the file's size.
void senzaDimensione(const QString &record)
{
    riscriviRegistro(record, [](QJsonObject &o) {
        ASSERT_TRUE(o.contains(QStringLiteral("dimensione")));
        o.remove(QStringLiteral("dimensione"));
    });
}

} // namespace

// A server without the rename right takes the file under its own name at once (direct_upload). A
// line cut midway leaves part of the file under that name: the part goes at once where the server
// lets it; else the next sending finds it cut (its size, or for a record of the earlier version
// its missing closing line), removes it and sends again. Orders are marked only once a whole file
// is on the server; a whole file found (the program ended before the marking) marks them.
TEST_F(FinestreTest, ADirectUploadIsTakenAsArrivedOnlyWhole)
{
    const struct
    {
        const char *nome;
        bool taglia, cancellaSubito, senzaDimensione;
    } casi[] = {{"taglio, parte cancellata subito", true, true, false},
                {"taglio, parte rimasta sul server", true, false, false},
                {"taglio, registro senza dimensione", true, false, true},
                {"file intero, registro senza dimensione", false, false, true},
                {"file intero, registro con la dimensione", false, false, false}};
    ordineGrande();
    const QString primo = QStringLiteral("00123400002202403050915.TXT");
    const QString secondo = QStringLiteral("00123400002202403050916.TXT");
    for (const auto &[nome, taglia, cancellaSubito, vecchioRegistro] : casi) {
        SCOPED_TRACE(nome);
        FtpTestServer ftp(false, 0, false, taglia ? 1 : 0);
        SmtpTestServer smtp;
        perFtp(ftp, smtp, true);
        const QString cartella = ftp.folder() + QStringLiteral("/tarvek.it/tarvek/");
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X' WHERE anno = 2024"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0, sel = ''"));
        s.dati.exec(QStringLiteral("DELETE FROM file_inviati"));
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 15)); });
        qint64 intero = 0;
        {
            trxordM w(s);
            Transport t = Transport::standard();
            if (!taglia)
                t.uploader = [u = t.uploader] { return std::make_unique<Interrotto>(u(), true, true); };
            else if (!cancellaSubito)
                t.uploader = [u = t.uploader] { return std::make_unique<SenzaCancellare>(u()); };
            w.setTransport(t);
            premi(w, "Command1");
            intero = QFileInfo(testo(w, "nomefile")).size();
            ASSERT_GT(intero, 100000);
            premi(w, "Command3");
        }
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("I"));
        if (cancellaSubito) {
            EXPECT_EQ(sulServer(ftp), QStringList()) << ts.shown().join('|').toStdString();
        } else {
            ASSERT_EQ(sulServer(ftp), QStringList{primo}) << ts.shown().join('|').toStdString();
            EXPECT_EQ(QFileInfo(cartella + primo).size() < intero, taglia);
        }
        if (vecchioRegistro)
            senzaDimensione(percorsoInvioInCorso(s));
        ts.messages().clear();

        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
        const QString arrivato = taglia ? secondo : primo;
        ASSERT_EQ(sulServer(ftp), QStringList{arrivato}) << ts.shown().join('|').toStdString();
        EXPECT_EQ(leggiFile(cartella + arrivato).size(), intero);
        EXPECT_TRUE(leggiFile(cartella + arrivato).endsWith("FINE FILE\r\n"));
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(righeInviate(2024, 1), 1000);
        EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
        EXPECT_EQ(statoFinestra(w).contains(QStringLiteral("Il file ") + primo +
                                            QStringLiteral(" dell'invio interrotto era incompleto")),
                  taglia && !cancellaSubito)
            << statoFinestra(w).toStdString();
    }
}

// A direct upload whose last reply is lost, and the server gone when the program looks for the file:
// it may be there whole, so it is not called cut; the orders are not sent again until the next
// sending has asked the server, which finds it whole and marks them.
TEST_F(FinestreTest, ADirectUploadThatCannotBeCheckedIsNotCalledCut)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp, true);
    {
        trxordM w(s);
        Transport t = Transport::standard();
        t.uploader = [u = t.uploader, prima = true]() mutable -> std::unique_ptr<Uploader> {
            if (std::exchange(prima, false))
                return std::make_unique<Interrotto>(u(), true, false);
            return std::make_unique<SenzaServer>(u());
        };
        w.setTransport(t);
        premi(w, "Command1");
        premi(w, "Command3");
    }
    const QString nome = QStringLiteral("00123400002202403050915.TXT");
    ASSERT_EQ(sulServer(ftp), QStringList{nome});
    ASSERT_FALSE(ts.shown().isEmpty());
    const QString detto = ts.shown().last();
    EXPECT_TRUE(detto.contains(QStringLiteral("non è stato possibile controllare se il file ") + nome +
                               QStringLiteral(" è arrivato intero al server")))
        << detto.toStdString();
    EXPECT_FALSE(detto.contains(QStringLiteral("incomplet"))) << detto.toStdString();
    EXPECT_TRUE(QFile::exists(percorsoInvioInCorso(s)));
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));

    ts.messages().clear();
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    trxordM w(s);
    premi(w, "Command1");
    premi(w, "Command3");
    EXPECT_EQ(sulServer(ftp), QStringList{nome}) << ts.shown().join('|').toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
    EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
}

// The server refuses to remove the cut file: the clerk reads its name in the failure's own message
// and again at the next sending, and the orders go again, in a file of another number (the cut one
// keeps its own on the server).
TEST_F(FinestreTest, ACutFileThatCannotBeRemovedIsNamed)
{
    FtpTestServer ftp(false, 0, false, 1);
    SmtpTestServer smtp;
    perFtp(ftp, smtp, true);
    ordineGrande();
    Transport t = Transport::standard();
    t.uploader = [u = t.uploader] { return std::make_unique<SenzaCancellare>(u()); };
    {
        trxordM w(s);
        w.setTransport(t);
        premi(w, "Command1");
        premi(w, "Command3");
    }
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().startsWith(QStringLiteral("Trasmissione non riuscita,riprovare .... ")))
        << ts.shown().first().toStdString();
    EXPECT_TRUE(ts.shown().first().contains(QStringLiteral(
        "ATTENZIONE: il file 00123400002202403050915.TXT è arrivato incompleto al server e non "
        "è stato possibile cancellarlo: avvisare il distributore di non leggerlo.")))
        << ts.shown().first().toStdString();
    ts.messages().clear();
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    trxordM w(s);
    w.setTransport(t);
    premi(w, "Command1");
    premi(w, "Command3");
    EXPECT_EQ(sulServer(ftp), (QStringList{QStringLiteral("00123400001202403050916.TXT"),
                                           QStringLiteral("00123400002202403050915.TXT")}));
    ASSERT_FALSE(ts.shown().isEmpty());
    EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("00123400002202403050915.TXT")) &&
                ts.shown().first().contains(QStringLiteral("incompleto")) &&
                ts.shown().first().contains(QStringLiteral("tarvek.it/tarvek")))
        << ts.shown().first().toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
}

// Sent, a line added to order 2, sent again within the same minute: the file on the server is not
// replaced and each file keeps its own lines. The second carries only the rest of order 2, whose
// number the first file had: it takes a number no file had (the highest under 100000), never the
// first one's, and the clerk is told that number.
TEST_F(FinestreTest, TwoSendingsWithinTheMinuteKeepBothFiles)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    const QString primo = QStringLiteral("00123400002202403050915.TXT");
    const QString cartella = ftp.folder() + QStringLiteral("/tarvek.it/tarvek/");

    trxordM w(s);
    premi(w, "Command1");
    Riga aggiunta;
    aggiunta.numero = 2;
    aggiunta.bns = 2;
    aggiunta.descrizione = QStringLiteral("PANE");
    riga(aggiunta);
    premi(w, "Command3");
    ASSERT_EQ(sulServer(ftp), QStringList{primo}) << ts.shown().join('|').toStdString();
    const QByteArray primoFile = leggiFile(cartella + primo);
    EXPECT_TRUE(primoFile.contains("RISO"));
    EXPECT_FALSE(primoFile.contains("PANE"));

    w.attiva();
    premi(w, "Command1");
    premi(w, "Command3");
    const QStringList files = sulServer(ftp);
    ASSERT_EQ(files.size(), 2) << ts.shown().join('|').toStdString();
    EXPECT_EQ(files.first(), primo);
    EXPECT_EQ(files.last(), QStringLiteral("00123499999202403050915.TXT"));
    EXPECT_EQ(leggiFile(cartella + primo), primoFile);
    const QByteArray secondo = leggiFile(cartella + files.last());
    EXPECT_TRUE(secondo.startsWith("2024;001234;99999;")) << secondo.toStdString();
    EXPECT_TRUE(secondo.contains("PANE")) << secondo.toStdString();
    EXPECT_FALSE(secondo.contains("RISO")) << secondo.toStdString();
    EXPECT_TRUE(secondo.endsWith("FINE FILE\r\n"));
    EXPECT_EQ(righeInviate(2024, 2), 2);
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
    EXPECT_TRUE(statoFinestra(w).contains(QStringLiteral("File remoto  00123499999202403050915.TXT")))
        << statoFinestra(w).toStdString();
    // The clerk reads the number the distributor receives.
    const QString numero = QStringLiteral("Il distributore riceve questo file con il numero 99999: il numero "
                                          "dell'ordine 2/2024 è già di un file inviato.");
    EXPECT_TRUE(statoFinestra(w).contains(numero)) << statoFinestra(w).toStdString();
    EXPECT_EQ(ts.shown().last(), QStringLiteral("L'ordine è stato  trasmesso con successo \n") + numero);
    guarda(w, QStringLiteral("trxordM-numero-ricevuto"));
}

// Across New Year an order file's number goes by the sending day's year, as its records write it: an
// order of last year sent in January under its own number tells the clerk nothing, also when a file
// of last year had that number; sent again under another number in January, it is told which.
TEST_F(FinestreTest, AnOrderOfLastYearSentInJanuaryIsToldOnlyOfANumberThatWentBefore)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = ' ' WHERE NOT (anno = 2024 AND numero = 2)"));
    const QString cartella = ftp.folder() + QStringLiteral("/tarvek.it/tarvek/");
    const QString ricevuto = QStringLiteral("Il distributore riceve questo file con il numero");
    const struct
    {
        QDateTime quando;
        const char *aggiunta; // a line of order 2 added after the build: it waits for the next sending
        const char *file;
        const char *record;
        const char *detto; // what the clerk reads of the number; nullptr: nothing
    } invii[] = {
        {QDateTime(QDate(2024, 12, 31), QTime(10, 0)), "PANE", "00123400002202412311000.TXT",
         "2024;001234;00002;", nullptr},
        {QDateTime(QDate(2025, 1, 2), QTime(9, 0)), "BURRO", "00123400002202501020900.TXT",
         "2025;001234;00002;", nullptr},
        {QDateTime(QDate(2025, 1, 2), QTime(9, 1)), nullptr, "00123499999202501020901.TXT",
         "2025;001234;99999;",
         "Il distributore riceve questo file con il numero 99999: il numero dell'ordine 2/2024 è già di "
         "un file inviato."},
    };
    qint32 bns = 1;
    for (const auto &invio : invii) {
        SCOPED_TRACE(invio.file);
        s.setClock([quando = invio.quando] { return quando; });
        ts.messages().clear();
        trxordM w(s);
        premi(w, "Command1");
        ASSERT_TRUE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
        if (invio.aggiunta) {
            Riga r;
            r.numero = 2;
            r.bns = ++bns;
            r.descrizione = QString::fromLatin1(invio.aggiunta);
            riga(r);
        }
        premi(w, "Command3");
        ASSERT_TRUE(sulServer(ftp).contains(QString::fromLatin1(invio.file)))
            << sulServer(ftp).join(u' ').toStdString() << " " << ts.shown().join('|').toStdString();
        EXPECT_TRUE(leggiFile(cartella + QString::fromLatin1(invio.file)).startsWith(invio.record));
        // A line added after the build waits: the closing words say the order went, not whole.
        const QString fine =
            invio.aggiunta ? QStringLiteral("L'ordine è stato trasmesso, ma non per intero: 1 riga non era "
                                            "nel file e resta da inviare nell'ordine 2/2024.")
                           : QStringLiteral("L'ordine è stato  trasmesso con successo ");
        if (invio.detto) {
            EXPECT_TRUE(statoFinestra(w).contains(QString::fromUtf8(invio.detto)))
                << statoFinestra(w).toStdString();
            EXPECT_EQ(ts.shown().last(), fine + u'\n' + QString::fromUtf8(invio.detto));
        } else {
            EXPECT_FALSE(statoFinestra(w).contains(ricevuto)) << statoFinestra(w).toStdString();
            EXPECT_EQ(ts.shown().last(), fine);
        }
    }
    EXPECT_EQ(righeInviate(2024, 2), 3);
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
}

// Built, then an order of the sending sent or cancelled by another program, or the file's number
// taken by a file that went meanwhile: "Invia Ordine" (clicked) names the order's state as it is,
// the others go, and "Numero" is the number of the file that went, from the moment the sending
// rewrote it: the order file's own (its name and its records), or the order the mail's subject names.
TEST_F(FinestreTest, ASendingRewrittenWithoutAnOrderNamesItsStateAndNumeroFollowsTheFile)
{
    const QString cartella = QStringLiteral("/tarvek.it/tarvek/");
    const struct
    {
        const char *nome;
        qint16 modo;
        const char *intanto;   // run by another program between the build and "Invia Ordine"
        qint64 inviatoPrima;   // a number a file of 2024 had before the build (0: none)
        qint64 inviatoIntanto; // a number a file took between the build and "Invia Ordine"
        const char *stato;     // how the clerk reads order 2's state; nullptr: order 2 goes
        const char *numero;    // "Numero" once the file is rewritten, and after the sending
    } casi[] = {
        {"FTP, l'ordine 2 trasmesso", 3, "UPDATE testa SET fl3ts = 'T' WHERE anno = 2024 AND numero = 2", 1,
         0, "è già stato trasmesso", "9"},
        {"FTP, l'ordine 2 annullato", 3, "UPDATE testa SET fl3ts = 'A' WHERE anno = 2024 AND numero = 2", 1,
         0, "è stato annullato", "9"},
        {"FTP, il numero 2 preso da un file", 3, nullptr, 0, 2, nullptr, "1"},
        {"posta, l'ordine 2 trasmesso", 0, "UPDATE testa SET fl3ts = 'T' WHERE anno = 2024 AND numero = 2", 0,
         0, "è già stato trasmesso", "1"},
        {"posta, l'ordine 2 annullato", 0, "UPDATE testa SET fl3ts = 'A' WHERE anno = 2024 AND numero = 2", 0,
         0, "è stato annullato", "1"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        ordiniDaCapo();
        daCapo();
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, smtp, false));
        s.modo_invio = c.modo;
        if (c.inviatoPrima)
            sending::registraNumero(s.dati, {1234, 2024, c.inviatoPrima}, QStringLiteral("prima.TXT"));
        trxordM w(s);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(figlio<QPushButton>(w, "Command1"), Qt::LeftButton);
        ASSERT_TRUE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
        // The build carries order 2 last, and its number.
        EXPECT_EQ(testo(w, "numerw"), QStringLiteral("2"));
        if (c.intanto)
            s.dati.exec(QString::fromLatin1(c.intanto));
        if (c.inviatoIntanto)
            sending::registraNumero(s.dati, {1234, 2024, c.inviatoIntanto}, QStringLiteral("intanto.TXT"));
        // "Numero" as each box of the sending shows, the rewrite done.
        QStringList numeroAlBox;
        ts.messages().whileShown([&](const Message &) { numeroAlBox << testo(w, "numerw"); });
        QTest::mouseClick(figlio<QPushButton>(w, "Command3"), Qt::LeftButton);
        ts.messages().whileShown({});

        const QString numero = QString::fromLatin1(c.numero);
        ASSERT_FALSE(ts.shown().isEmpty());
        if (c.stato) {
            const QString perche = QStringLiteral("l'ordine 2/2024 ") + QString::fromUtf8(c.stato);
            EXPECT_EQ(ts.shown().last(),
                      QStringLiteral("Questi ordini NON sono stati inviati:\n- ") + perche +
                          QStringLiteral("\nGli altri ordini del file sono stati inviati.\n"
                                         "Creare di nuovo il file per inviare ciò che "
                                         "resta da inviare."));
            EXPECT_TRUE(statoFinestra(w).contains(QStringLiteral("NON INVIATO: ") + perche))
                << statoFinestra(w).toStdString();
            EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(),
                      QString::fromLatin1(c.intanto).section(u'\'', 1, 1));
            EXPECT_EQ(righeInviate(2024, 2), 0);
        } else {
            EXPECT_EQ(ts.shown().last(), QStringLiteral("L'ordine è stato  trasmesso con successo "));
            EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
        }
        for (const auto &[anno, n] : {std::pair{2024, 1}, {2023, 9}})
            EXPECT_EQ(leggiTesta(anno, n).value(0).toString(), QStringLiteral("T")) << anno << '/' << n;
        EXPECT_EQ(numeroAlBox.last(), numero) << numeroAlBox.join(u' ').toStdString();
        EXPECT_EQ(testo(w, "numerw"), numero);
        if (c.modo == 3) {
            // The number the distributor reads: the name's five digits and every record's third field.
            const QStringList file = sulServer(ftp);
            ASSERT_EQ(file.size(), 1) << ts.shown().join('|').toStdString();
            EXPECT_EQ(file.first().mid(6, 5), numero.rightJustified(5, u'0')) << file.first().toStdString();
            const QList<QByteArray> righe = leggiFile(ftp.folder() + cartella + file.first()).split('\n');
            ASSERT_GT(righe.size(), 3);
            for (const QByteArray &r : righe.mid(0, righe.size() - 3))
                EXPECT_EQ(r.split(';').value(2), numero.rightJustified(5, u'0').toLatin1()) << r.constData();
            EXPECT_EQ(QFileInfo(testo(w, "nomefile")).fileName(), QStringLiteral("ORD") + file.first());
        } else {
            QStringList oggetti;
            for (const QVariantMap &m : smtp.mails())
                if (m.value(QStringLiteral("subject")).toString().startsWith(QStringLiteral("Ordine nr. ")))
                    oggetti << m.value(QStringLiteral("subject")).toString();
            ASSERT_FALSE(oggetti.isEmpty()) << ts.shown().join('|').toStdString();
            for (const QString &oggetto : std::as_const(oggetti))
                EXPECT_TRUE(oggetto.startsWith(QStringLiteral("Ordine nr. %1  ").arg(numero)))
                    << oggetto.toStdString();
        }
        if (c.modo == 3 && c.stato)
            guarda(w, QStringLiteral("trxordM-numero-riscritto"));
        w.close();
    }
}

// The server goes away mid-upload, before the file took a name: the clerk reads that the line dropped
// (not a refusal) and where the file was going, the passing file the cut left goes at once on a new
// connection, and no record is left: the next sending, a minute later under another name, sends.
TEST_F(FinestreTest, ACutLineIsToldAndItsPassingFileGoes)
{
    FtpTestServer ftp(false, 0, true, 1);
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    {
        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
    }
    ASSERT_FALSE(ts.shown().isEmpty());
    const QString detto = ts.shown().last();
    EXPECT_TRUE(detto.contains(QStringLiteral("si è interrotto"))) << detto.toStdString();
    EXPECT_FALSE(detto.contains(QStringLiteral("rifiutato"))) << detto.toStdString();
    EXPECT_TRUE(detto.contains(QStringLiteral("tarvek.it/tarvek"))) << detto.toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(sulServer(ftp), QStringList{});
    EXPECT_FALSE(QFile::exists(percorsoInvioInCorso(s)));
    ts.messages().clear();

    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    trxordM w(s);
    premi(w, "Command1");
    premi(w, "Command3");
    EXPECT_EQ(sulServer(ftp), QStringList{QStringLiteral("00123400002202403050916.TXT")})
        << ts.shown().join('|').toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
}

// A server account that may store but not rename: the message names the refused rename, and the
// server's "direct_upload" setting sends the file under its own name at once.
TEST_F(FinestreTest, ServerWithoutTheRenameRight)
{
    FtpTestServer ftp(false, 0, false);
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    {
        trxordM w(s);
        premi(w, "Command1");
        premi(w, "Command3");
    }
    EXPECT_TRUE(sulServer(ftp).isEmpty());
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    ASSERT_FALSE(ts.shown().isEmpty());
    EXPECT_TRUE(ts.shown().last().contains(QStringLiteral("rifiutato di rinominare")))
        << ts.shown().last().toStdString();

    serverOrdini(ftp, true);
    trxordM w(s);
    premi(w, "Command1");
    premi(w, "Command3");
    EXPECT_EQ(sulServer(ftp), QStringList{QStringLiteral("00123400002202403050915.TXT")});
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
}

// Text fields holding a separator, a line break or a tab (a price list read from a workbook cell):
// every record of the file on the server keeps its 18 fields on one line.
TEST_F(FinestreTest, ControlCharactersInTextFieldsKeepTheRecordWhole)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    const QString segni[] = {QStringLiteral(";"), QStringLiteral("\r"), QStringLiteral("\n"),
                             QStringLiteral("\t")};
    int bns = 1;
    for (const QString &c : segni) {
        for (int campo = 0; campo < 4; ++campo) {
            Riga r;
            r.bns = ++bns;
            r.articoli = 500 + bns;
            if (campo == 0)
                r.descrizione = QStringLiteral("RIGA CON") + c + QStringLiteral("ACAPO");
            else if (campo == 1)
                r.eanrig = QStringLiteral("800") + c + QStringLiteral("1234");
            else if (campo == 2)
                r.unitam = QStringLiteral("C") + c;
            else
                articolo(r.articoli,
                         {{QStringLiteral("desa50"), QStringLiteral("CAFFÈ") + c + QStringLiteral("€")}});
            riga(r);
        }
    }
    trxordM w(s);
    premi(w, "Command1");
    premi(w, "Command3");
    const QStringList file = sulServer(ftp);
    ASSERT_EQ(file.size(), 1) << ts.shown().join('|').toStdString();
    const QByteArray content = leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + file.first());
    QList<QByteArray> righe = content.split('\n');
    ASSERT_EQ(righe.takeLast(), QByteArray());
    ASSERT_EQ(righe.takeLast(), QByteArray("FINE FILE\r"));
    righe.removeLast();                 // the delivery date
    EXPECT_EQ(righe.size(), 3 + 4 * 4); // the fixture's lines and the cases
    for (const QByteArray &r : std::as_const(righe)) {
        EXPECT_EQ(r.count(';'), 18) << r.constData();
        EXPECT_EQ(r.indexOf('\r'), r.size() - 1) << r.constData();
        EXPECT_FALSE(r.contains('\t')) << r.constData();
    }
}

// The order file cannot be written where a folder stands: the message names the local path in
// Italian; the status box shows local paths only.
TEST_F(FinestreTest, WriteFailureNamesTheLocalPathInItalian)
{
    s.modo_invio = 3;
    const QString file = ts.local(QStringLiteral("C:\\tarvek\\ORD00123400002202403050915.TXT"));
    ASSERT_TRUE(QDir().mkpath(file));
    trxordM w(s);
    premi(w, "Command1");
    EXPECT_FALSE(attivo(w, "Command3"));
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_EQ(ts.shown().first(), QStringLiteral("Impossibile scrivere il file ") +
                                      QDir::toNativeSeparators(file) +
                                      QStringLiteral(": al suo posto c'è una cartella."));
    EXPECT_FALSE(statoFinestra(w).contains(QStringLiteral("C:\\"))) << statoFinestra(w).toStdString();
}

// The totals box is what the sending carries and marks: the older chosen order counts, a partly
// sent order counts only its waiting lines, an order whose lines all went is not carried and stops
// nothing.
TEST_F(FinestreTest, TheTotalsBoxIsWhatTheSendingMarks)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    Riga r;
    r.numero = 2;
    r.bns = 2;
    r.totrig = 1;
    riga(r);
    testa(2024, 3);
    r.numero = 3;
    r.bns = 1;
    riga(r);
    s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1 WHERE bannoc = 2024 AND "
                               "((bnumer = 2 AND bns = 2) OR bnumer = 3)"));

    trxordM w(s);
    EXPECT_EQ(testo(w, "totordw"), QStringLiteral("112,75"));
    EXPECT_EQ(testo(w, "totcolliw"), QStringLiteral("11"));
    premi(w, "Command1");
    premi(w, "Command3");
    ASSERT_EQ(sulServer(ftp).size(), 1) << ts.shown().join('|').toStdString();
    const auto marcate = s.dati.first(
        QStringLiteral("SELECT sum(totrig), sum(quantita) FROM movimenti WHERE bflag3 = 1 AND NOT "
                       "(bannoc = 2024 AND (bnumer = 3 OR (bnumer = 2 AND bns = 2)))"));
    ASSERT_TRUE(marcate);
    EXPECT_DOUBLE_EQ(marcate->value(0).toDouble(), 112.75);
    EXPECT_DOUBLE_EQ(marcate->value(1).toDouble(), 11);
    for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 1}, {2024, 2}})
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << anno << '/' << numero;
    // Nothing of order 3 went, and it stopped nothing.
    EXPECT_EQ(leggiTesta(2024, 3).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato  trasmesso con successo ")});
}

// Built, order 1's line 1 changed by the clerk in each field the documents carry, then sent: by FTP
// (the order file, under a passing name or its own), by mail from the main window (the department document)
// and from the PDF-only window (the goods-type document).
TEST_F(FinestreTest, AnOrderChangedAfterTheBuildIsToldAndTheOthersGo)
{
    cambiataDopoLaCostruzione(Via::ftp(), cambiDiRiga());
}

TEST_F(FinestreTest, AnOrderChangedAfterTheBuildIsToldAndTheOthersGoUnderTheFilesOwnName)
{
    cambiataDopoLaCostruzione(Via::ftpDiretto(), cambiDiRiga());
}

TEST_F(FinestreTest, AnOrderChangedAfterTheBuildIsToldAndTheOthersGoByMail)
{
    cambiataDopoLaCostruzione(Via::posta(), cambiDiRiga());
}

TEST_F(FinestreTest, AnOrderChangedAfterTheBuildIsToldAndTheOthersGoFromThePdfWindow)
{
    cambiataDopoLaCostruzione(Via::pdf(), cambiDiRiga());
}

// Four lines of order 1 changed after the build (a quantity, a price, a unit, a line deleted), one
// left as it was: "Invia" names every changed line with what changed of it, by FTP and by mail from
// either window, and the other orders go.
TEST_F(FinestreTest, InviaNamesEveryLineChangedSinceTheBuild)
{
    articoloInCatalogo = QStringLiteral("ARTICOLO");
    for (const Via &via : {Via::ftp(), Via::posta(), Via::pdf()}) {
        SCOPED_TRACE(via.nome);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        std::unique_ptr<FinestraInvio> w;
        ASSERT_NO_FATAL_FAILURE(costruitiDa(via, ftp, smtp, w, [this] {
            Riga r;
            r.descrizione = QStringLiteral("ARTICOLO");
            r.totrig = 18;
            for (r.bns = 2; r.bns <= 5; ++r.bns)
                riga(r);
        }));
        for (const char *cambio :
             {"UPDATE movimenti SET quantita = 7 WHERE bannoc = 2024 AND bnumer = 1 AND bns = 1",
              "UPDATE movimenti SET prezzo = 9 WHERE bannoc = 2024 AND bnumer = 1 AND bns = 2",
              "UPDATE movimenti SET unitam = 'PZ' WHERE bannoc = 2024 AND bnumer = 1 AND bns = 4",
              "DELETE FROM movimenti WHERE bannoc = 2024 AND bnumer = 1 AND bns = 5"})
            s.dati.exec(QString::fromLatin1(cambio));

        premi(*w, "Command3");
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
        const QString prezzo = campiStampati(via.documento).contains(sending::Campo::Prezzo)
                                   ? QStringLiteral("riga 2: prezzo; ")
                                   : QString();
        ASSERT_FALSE(ts.shown().isEmpty());
        EXPECT_TRUE(ts.shown().last().contains(
            QStringLiteral("- l'ordine 1/2024 è cambiato dopo la creazione del file (riga 1: quantità; ") +
            prezzo + QStringLiteral("riga 4: unità; riga 5 cancellata)\n")))
            << ts.shown().last().toStdString();
    }
}

// The same after a change of what names the line's product or of its words (cambiDelProdotto): a
// line that named no article, read from any of its article's barcodes, in any form, is neither held
// at "Crea file" nor refused at "Invia" once the quick entry or a totalling gives it its article.
TEST_F(FinestreTest, AnOrderWhoseProductOrWordsChangedAfterTheBuildIsToldAndTheOthersGo)
{
    cambiataDopoLaCostruzione(Via::ftp(), cambiDelProdotto());
}

TEST_F(FinestreTest, AnOrderWhoseProductOrWordsChangedAfterTheBuildIsToldAndTheOthersGoByMail)
{
    cambiataDopoLaCostruzione(Via::posta(), cambiDelProdotto());
}

TEST_F(FinestreTest, AnOrderWhoseProductOrWordsChangedAfterTheBuildIsToldAndTheOthersGoFromThePdfWindow)
{
    cambiataDopoLaCostruzione(Via::pdf(), cambiDelProdotto());
}

// A line of 2,5 cartons, from a terminal that keeps decimals and from an outside writer of the
// database: "Crea file" names each line and leaves its order out of the file or document; the
// sending neither sends nor marks it. Corrected, the order goes.
TEST_F(FinestreTest, ALineWithAFractionKeepsItsOrderOutUntilCorrected)
{
    const char *const lettura = "A|B|8001234|2.5\r\n";
    testdata::articolo(s.dati, {1001, QStringLiteral("ACQUA"), QStringLiteral("CT"), 6, 0.5, 22});
    testdata::ean(s.dati, QStringLiteral("0000008001234"), 1001);
    for (const bool posta : {false, true}) {
        SCOPED_TRACE(posta ? "posta, solo PDF" : "FTP");
        FtpTestServer ftp;
        SmtpTestServer smtp;
        s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bnumer = 10"));
        s.dati.exec(QStringLiteral("DELETE FROM testa WHERE numero = 10"));
        daCapo();
        // The terminal's reading makes order 10; the outside writer puts 1,5 in order 9 of 2023.
        ts.scriviFile(QStringLiteral("C:\\term\\dati.txt"), lettura);
        terminals::ImportJob job;
        job.layout = terminals::tracciato(QStringLiteral("DT734B"));
        job.localPath = ts.local(QStringLiteral("C:\\term\\dati.txt"));
        job.order = {2024, 10, QDate(2024, 3, 5), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
        ASSERT_TRUE(terminals::importReadings(s.dati, job).done());
        ASSERT_EQ(orders::cambiaSelezione(s.dati, 2024, 10), QStringLiteral("X"));
        s.dati.exec(QStringLiteral("UPDATE movimenti SET quantita = 1.5 WHERE bannoc = 2023 AND bnumer = 9"));

        const std::unique_ptr<FinestraInvio> w = finestra(posta, ftp, smtp);
        premi(*w, "Command1");
        ASSERT_FALSE(ts.shown().isEmpty());
        EXPECT_EQ(
            ts.shown().first(),
            QStringLiteral("Queste righe hanno una quantità che non è un numero intero: il loro ordine NON "
                           "viene inviato finché la riga non è corretta.\n"
                           "Ordine 9/2023, riga 1, articolo 100 RISO: quantità 1,5\n"
                           "Ordine 10/2024, riga 1, articolo 1001 ACQUA: quantità 2,5"))
            << ts.shown().first().toStdString();
        ASSERT_TRUE(attivo(*w, "Command3"));
        premi(*w, "Command3");
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 10}}) {
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("I")) << numero;
            EXPECT_EQ(righeInviate(anno, numero), 0) << numero;
        }
        EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
        if (!posta) {
            ASSERT_EQ(sulServer(ftp).size(), 1);
            const QByteArray file =
                leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + sulServer(ftp).first());
            EXPECT_FALSE(file.contains("ACQUA")) << file.toStdString();
            EXPECT_EQ(file.count("\r\n"), 4) << file.toStdString();
        }

        // Corrected, both go.
        s.dati.exec(QStringLiteral("UPDATE movimenti SET quantita = 2 WHERE bnumer IN (9, 10)"));
        ts.messages().clear();
        w->attiva();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        premi(*w, "Command1");
        premi(*w, "Command3");
        for (const auto &[anno, numero] : {std::pair{2023, 9}, {2024, 10}})
            EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T")) << numero;
        if (!posta) {
            ASSERT_EQ(sulServer(ftp).size(), 2);
            const QByteArray file =
                leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + sulServer(ftp).last());
            EXPECT_EQ(file.count(";00002;"), 2) << file.toStdString();
        }
    }
}

// A quantity wider than the order record's five digits (123456, or -12345 whose sign takes one of
// them), stored by an outside writer of the database: "Crea file" names the line and leaves its
// order out of the file; the sending neither sends nor marks it. At 99999 the order goes.
TEST_F(FinestreTest, AQuantityWiderThanItsFieldKeepsItsOrderOutUntilCorrected)
{
    for (const double wide : {123456.0, -12345.0}) {
        SCOPED_TRACE(wide);
        FtpTestServer ftp;
        SmtpTestServer smtp;
        daCapo();
        s.dati.exec(QStringLiteral("UPDATE movimenti SET quantita = ? WHERE bannoc = 2023 AND bnumer = 9"),
                    {wide});
        const std::unique_ptr<FinestraInvio> w = finestra(false, ftp, smtp);
        premi(*w, "Command1");
        ASSERT_FALSE(ts.shown().isEmpty());
        const QString told = ts.shown().first();
        EXPECT_TRUE(
            told.startsWith(QStringLiteral("Queste righe hanno una quantità di più di 5 cifre, che il file "
                                           "d'ordine non può portare: il loro ordine NON viene inviato "
                                           "finché la riga non è corretta.\nOrdine 9/2023, riga 1, "
                                           "articolo 100 RISO: quantità ")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("numero intero"))) << told.toStdString();
        ASSERT_TRUE(attivo(*w, "Command3"));
        premi(*w, "Command3");
        EXPECT_EQ(leggiTesta(2023, 9).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(righeInviate(2023, 9), 0);
        ASSERT_EQ(sulServer(ftp).size(), 1);
        const QByteArray file =
            leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + sulServer(ftp).first());
        EXPECT_FALSE(file.contains(";123456;") || file.contains(";-12345;")) << file.toStdString();
        EXPECT_EQ(file.count("\r\n"), 4) << file.toStdString();

        // At the widest the field holds, it goes.
        s.dati.exec(
            QStringLiteral("UPDATE movimenti SET quantita = 99999 WHERE bannoc = 2023 AND bnumer = 9"));
        ts.messages().clear();
        w->attiva();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        premi(*w, "Command1");
        EXPECT_TRUE(ts.shown().isEmpty() || !ts.shown().first().contains(QStringLiteral("cifre")));
        premi(*w, "Command3");
        EXPECT_EQ(leggiTesta(2023, 9).value(0).toString(), QStringLiteral("T"));
        ASSERT_EQ(sulServer(ftp).size(), 2);
        EXPECT_TRUE(leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + sulServer(ftp).last())
                        .contains(";99999;"));
    }
}

// "Crea file" of a large order moves the bar to its end and takes no click meanwhile: one on the
// greyed "Invia Ordine" queued during the build is dropped, not run once the build lit it.
TEST_F(FinestreTest, CreaFileShowsItsProgressAndDropsAClickOnInvia)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    ordineGrande();
    trxordM w(s);
    w.show();
    QCoreApplication::processEvents();
    auto *barra = figlio<QProgressBar>(w, "ProgressBar1");
    std::vector<int> posizioni;
    // The window half way through the build, as the clerk sees it.
    QObject::connect(barra, &QProgressBar::valueChanged, [&, this](int v) {
        if (v >= 50 && std::none_of(posizioni.begin(), posizioni.end(), [](int p) { return p >= 50; }))
            guarda(w, QStringLiteral("trxordM-in-costruzione"));
        posizioni.push_back(v);
    });
    // The click waits in the queue as a click the window system holds during the build.
    QTimer::singleShot(0, &w,
                       [&w] { QTest::mouseClick(figlio<QPushButton>(w, "Command3"), Qt::LeftButton); });
    premi(w, "Command1");
    QCoreApplication::processEvents();
    EXPECT_TRUE(attivo(w, "Command3"));
    EXPECT_TRUE(sulServer(ftp).isEmpty()) << ts.shown().join('|').toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    ASSERT_FALSE(posizioni.empty());
    EXPECT_EQ(posizioni.back(), 100);
    EXPECT_TRUE(std::is_sorted(posizioni.begin(), posizioni.end()));
    guarda(w, QStringLiteral("trxordM-costruito"));
}

namespace {

// An uploader after whose upload the in-flight record cannot go: a folder takes its name.
class RegistroBloccato : public UploaderInoltro
{
public:
    RegistroBloccato(std::unique_ptr<Uploader> ftp, QString registro)
        : UploaderInoltro(std::move(ftp)), m_registro(std::move(registro))
    {}
    bool put(const QString &local, const QString &remote, const net::FtpSession::Naming &naming) override
    {
        const bool ok = m_ftp->put(local, remote, naming);
        QFile::remove(m_registro);
        QDir().mkpath(m_registro + QStringLiteral("/dentro"));
        return ok;
    }

private:
    QString m_registro;
};

} // namespace

// The in-flight record that cannot be removed after the marking is told, naming it: while it
// stays, every sending takes it for a cut one.
TEST_F(FinestreTest, AnInFlightRecordThatCannotGoIsNamed)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    const QString registro = percorsoInvioInCorso(s);
    Transport t = Transport::standard();
    t.uploader = [u = t.uploader, registro] { return std::make_unique<RegistroBloccato>(u(), registro); };
    trxordM w(s);
    w.setTransport(t);
    premi(w, "Command1");
    premi(w, "Command3");
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
    ASSERT_FALSE(ts.shown().isEmpty());
    EXPECT_TRUE(ts.shown().first().startsWith(QStringLiteral("ATTENZIONE: impossibile cancellare il file ") +
                                              QDir::toNativeSeparators(registro) + QStringLiteral(" (")))
        << ts.shown().first().toStdString();
    EXPECT_TRUE(ts.shown().first().endsWith(QStringLiteral(
        ").\nCancellarlo a mano: finché resta, ogni invio lo prende per un invio interrotto e non parte.")))
        << ts.shown().first().toStdString();
}

// A file found on the server after a cut sending is whole only when it has the size sent and ends
// with its closing line: one of the right size whose end is not "FINE FILE" is cut, goes, and the
// orders are sent again.
TEST_F(FinestreTest, AFileOfTheSizeSentWithoutItsClosingLineIsCut)
{
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp, true);
    const QString primo = QStringLiteral("00123400002202403050915.TXT");
    const QString cartella = ftp.folder() + QStringLiteral("/tarvek.it/tarvek/");
    {
        trxordM w(s);
        w.setTransport(taglioDopoIlCaricamento());
        premi(w, "Command1");
        premi(w, "Command3");
    }
    ASSERT_EQ(sulServer(ftp), QStringList{primo});
    QByteArray contenuto = leggiFile(cartella + primo);
    ASSERT_TRUE(contenuto.endsWith("FINE FILE\r\n"));
    contenuto.replace(contenuto.size() - 11, 9, "FINE FILX");
    {
        QFile f(cartella + primo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenuto);
    }
    ts.messages().clear();

    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    trxordM w(s);
    premi(w, "Command1");
    premi(w, "Command3");
    EXPECT_EQ(sulServer(ftp), QStringList{QStringLiteral("00123400002202403050916.TXT")})
        << ts.shown().join('|').toStdString();
    EXPECT_TRUE(
        statoFinestra(w).contains(QStringLiteral("Il file ") + primo +
                                  QStringLiteral(" dell'invio interrotto era incompleto sul server: è "
                                                 "stato cancellato")))
        << statoFinestra(w).toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
}

namespace {

// The row of an order in the order list; -1 when the list does not show it.
int rigaDellOrdine(Ord03 &lista, qint32 anno, qint32 numero)
{
    ui::SqlGridModel *g = lista.griglia();
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, orders::lista::ColAnno).toInt() == anno &&
            g->value(r, orders::lista::ColNumero).toInt() == numero)
            return r;
    return -1;
}

// An order's life through the windows, sent with the loopback servers.
class VitaOrdineTest : public FinestreTest
{
protected:
    void SetUp() override
    {
        FinestreTest::SetUp();
        perFtp(ftp, smtp);
        app::registerWindows(s);
    }

    // "Crea file", then anything `prima` does, then "Invia".
    void invia(const std::function<void()> &prima = {})
    {
        trxordM w(s);
        premi(w, "Command1");
        if (prima)
            prima();
        premi(w, "Command3");
    }

    FtpTestServer ftp;
    SmtpTestServer smtp;
};

} // namespace

// Sent, put back to send from the order list, marked and sent again: the whole order goes the second
// time (its lines are to send again with it) and is marked as sent.
TEST_F(VitaOrdineTest, AReactivatedOrderGoesWholeAgainAndIsMarked)
{
    s.formato_ordine = QStringLiteral("N");
    invia();
    const QStringList primo = sulServer(ftp);
    ASSERT_EQ(primo.size(), 1) << ts.shown().join('|').toStdString();
    ASSERT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));

    auto *lista = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
    ASSERT_NE(lista, nullptr);
    controls::click(*lista, "Option4"); // "Trasmessi"
    const int trasmesso = rigaDellOrdine(*lista, 2024, 1);
    ASSERT_GE(trasmesso, 0);
    controls::clickCell(*lista->flex1(), trasmesso, orders::lista::ColNumero);
    ts.messages().clear();
    controls::click(*lista, "Command5"); // "Riattivazione": the list closes
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato riattivato ...")});
    EXPECT_EQ(righeInviate(2024, 1), 0);

    lista = qobject_cast<Ord03 *>(s.windows().show(QStringLiteral("Ord03")));
    ASSERT_NE(lista, nullptr);
    const int daInviare = rigaDellOrdine(*lista, 2024, 1);
    ASSERT_GE(daInviare, 0);
    controls::clickCell(*lista->flex1(), daInviare, orders::lista::ColSel);
    ASSERT_EQ(leggiTesta(2024, 1).value(1).toString(), QStringLiteral("X"));
    s.windows().unloadAll();

    ts.messages().clear();
    invia();
    QStringList secondo = sulServer(ftp);
    for (const QString &f : primo)
        secondo.removeAll(f);
    ASSERT_EQ(secondo.size(), 1) << ts.shown().join('|').toStdString();
    const QByteArray caricato =
        leggiFile(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + secondo.first());
    EXPECT_EQ(caricato.count("ARTICOLO"), 1) << caricato.toStdString();
    EXPECT_EQ(caricato.count("RISO"), 0) << caricato.toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
    EXPECT_EQ(righeInviate(2024, 1), 1);
}

// A line added after "Crea file" waits while the rest of its order goes; the waiting line deleted in
// the editor leaves only sent lines: the order is closed, never left to send with nothing to send,
// and the next sending takes the other orders. A sent line refuses the grid's change.
TEST_F(VitaOrdineTest, DeletingTheWaitingLineClosesAPartlySentOrder)
{
    invia([&] {
        Riga aggiunta;
        aggiunta.numero = 2;
        aggiunta.bns = 2;
        aggiunta.descrizione = QStringLiteral("AGGIUNTA");
        riga(aggiunta);
    });
    ASSERT_EQ(sulServer(ftp).size(), 1) << ts.shown().join('|').toStdString();
    ASSERT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("I"));
    ASSERT_EQ(righeInviate(2024, 2), 1);

    s.orderHandOver().makeCurrent(2024, 2, QStringLiteral("05/03/2024"));
    QWidget *editor = s.windows().show(QStringLiteral("ord02"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(testo(*editor, "statow"), QStringLiteral("Trasmesso in parte"));
    auto *griglia = figlio<ui::GridView>(*editor, "flex1");
    ASSERT_EQ(griglia->model()->rowCount(), 2);
    ts.messages().clear();
    controls::clickCell(*griglia, 0, OrderLinesModel::Colli);
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral(
                              "La riga 1 dell'ordine 2/2024 è già stata inviata: non si cambia.")});

    griglia->setCurrentIndex(griglia->model()->index(1, OrderLinesModel::Descrizione));
    QKeyEvent canc(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(griglia, &canc);
    EXPECT_EQ(griglia->model()->rowCount(), 1);
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("T"));
    EXPECT_EQ(testo(*editor, "statow"), QStringLiteral("Trasmesso"));
    s.windows().unloadAll();

    // Nothing is stuck: another order chosen goes with the next sending.
    testa(2024, 3);
    Riga altra;
    altra.numero = 3;
    altra.descrizione = QStringLiteral("FARINA");
    riga(altra);
    ts.messages().clear();
    invia();
    EXPECT_EQ(sulServer(ftp).size(), 2) << ts.shown().join('|').toStdString();
    EXPECT_EQ(leggiTesta(2024, 3).value(0).toString(), QStringLiteral("T"));
}

// Under the frozen minimum the department document leaves out the frozen lines and those without a
// goods type: each is told as what it is, in the status box
// and in the warning before the mail, never the second as frozen goods.
TEST_F(FinestreTest, ALineWithoutAGoodsTypeLeftOutIsToldAsWhatItIs)
{
    SmtpTestServer smtp;
    postaDelNegozio();
    s.porta_smtp = smtp.port();
    s.modo_invio = 0;
    Riga r;
    r.bns = 2;
    r.articoli = 77;
    r.tipart = QStringLiteral("0");
    r.quantita = 14;
    riga(r);
    r.bns = 3;
    r.articoli = 555;
    r.tipart = QVariant();
    r.quantita = 2;
    r.descrizione = QStringLiteral("SCONOSCIUTO");
    riga(r);
    trxordM w(s);
    premi(w, "Command1");
    ASSERT_TRUE(attivo(w, "Command3")) << ts.shown().join('|').toStdString();
    const QString box = statoFinestra(w);
    EXPECT_TRUE(
        box.contains(QStringLiteral("Riga non stampata: ordine 1/2024 articolo 77 ARTICOLO (surgelati sotto "
                                    "il minimo di 15 colli)")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral(
        "Riga non stampata: ordine 1/2024 articolo 555 SCONOSCIUTO (senza tipo di merce, esclusa con i "
        "surgelati sotto il minimo di 15 colli)")))
        << box.toStdString();
    premi(w, "Command3");
    ASSERT_FALSE(ts.shown().isEmpty());
    EXPECT_EQ(
        ts.shown().first(),
        QStringLiteral("Non tutte le righe sono nel documento: gli ordini che le contengono restano da "
                       "inviare con le sole righe escluse.\n"
                       "1 righe di surgelati sotto il minimo restano per il prossimo invio.\n"
                       "1 righe senza tipo di merce (articoli non trovati nel catalogo) restano per il "
                       "prossimo invio: il documento le lascia fuori con i surgelati sotto il minimo."));
    EXPECT_EQ(smtp.mails().size(), 1);
    EXPECT_EQ(righeInviate(2024, 1), 1);
}
