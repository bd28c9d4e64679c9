#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/ui/busy.h"
#include "support/core_testsession.h"
#include "support/testservers.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The archive road's download, as the clerk meets it: the main window's "Agg.Listino Via
// Internet", then OK, with the program's real boxes. Every box of the road (the failure's, and the
// password asked when the keyring has none) stays until the clerk answers it, also when the
// program was asked to quit while the job ran.

namespace {

// The clerk: answers each box only once it has been on screen for a while, and writes down what
// it said. A box gone before that was never answered.
class Commesso
{
public:
    explicit Commesso(QString password) : m_password(std::move(password))
    {
        m_occhio.setInterval(20);
        QObject::connect(&m_occhio, &QTimer::timeout, [this] { guarda(); });
        m_occhio.start();
    }

    QStringList risposti; // the texts of the boxes answered, in order
    QStringList spariti;  // the texts of the boxes gone before the clerk answered

private:
    void guarda()
    {
        QWidget *box = QApplication::activeModalWidget();
        auto *messaggio = qobject_cast<QMessageBox *>(box);
        auto *domanda = qobject_cast<QInputDialog *>(box);
        if (box != m_box) {
            if (m_box && m_visto.isValid())
                spariti << m_testo;
            m_box = box;
            m_visto.invalidate();
        }
        if (!messaggio && !domanda)
            return;
        if (!box->isVisible()) {
            m_visto.invalidate();
            return;
        }
        if (!m_visto.isValid()) {
            m_visto.start();
            m_testo = messaggio ? messaggio->text() : domanda->labelText();
        }
        // 300 ms of the program serving its events with the box up, then the answer by a click.
        if (m_visto.elapsed() < 300)
            return;
        risposti << m_testo;
        // Looked at by eye when a box changes.
        if (const QString cartella = qEnvironmentVariable("TARVEK_GRAB_DIR"); !cartella.isEmpty())
            box->grab().save(cartella + QStringLiteral("/riquadro-%1.png").arg(risposti.size()));
        m_box = nullptr;
        m_visto.invalidate();
        if (messaggio) {
            QTest::mouseClick(messaggio->button(QMessageBox::Ok), Qt::LeftButton);
            return;
        }
        QTest::keyClicks(domanda->findChild<QLineEdit *>(), m_password);
        auto *bottoni = domanda->findChild<QDialogButtonBox *>();
        QTest::mouseClick(bottoni->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    QString m_password;
    QTimer m_occhio;
    QPointer<QWidget> m_box;
    QElapsedTimer m_visto;
    QString m_testo;
};

template <class W> W *figlio(QWidget *w, const char *nome)
{
    return w ? w->findChild<W *>(QString::fromLatin1(nome)) : nullptr;
}

TEST(Riquadri, TheArchiveDownloadsBoxesStayUntilTheClerkAnswers)
{
    enum Server
    {
        Chiuso,       // nobody listens on the port
        SenzaTls,     // the server speaks plain, the installation asks for TLS
        SenzaArchivio // logged in, no list archive in the folder
    };
    const QString nonRisponde = QStringLiteral("Errore: Il server 127.0.0.1 non risponde: controllare il "
                                               "collegamento a Internet e l'indirizzo del server.");
    const QString tls =
        QStringLiteral("Errore: Il server 127.0.0.1 non offre il collegamento protetto (TLS)");
    const QString manca = QStringLiteral("Il file richiesto non esiste sul server 127.0.0.1.");
    const QString password = QStringLiteral("\nPassword dell'utente negozio sul server 127.0.0.1:");
    const struct
    {
        const char *nome;
        Server server;
        QString conservata; // the password in the keyring
        QStringList boxes;  // what each box begins with, or holds
        QString stato;      // the status label after the run
    } casi[] = {
        {"porta chiusa",
         Chiuso,
         FtpTestServer::password(),
         {nonRisponde},
         QStringLiteral("Connessione al server non riuscita.Riprovare più tardi....")},
        {"server senza TLS",
         SenzaTls,
         FtpTestServer::password(),
         {tls},
         QStringLiteral("Connessione al server non riuscita.Riprovare più tardi....")},
        {"archivio mancante",
         SenzaArchivio,
         FtpTestServer::password(),
         {manca},
         QStringLiteral("Scarico di listarvek.rar non riuscito.Riprovare più tardi....")},
        {"password sbagliata chiesta, archivio mancante",
         SenzaArchivio,
         QStringLiteral("vecchia"),
         {password, manca},
         QStringLiteral("Scarico di listarvek.rar non riuscito.Riprovare più tardi....")},
    };
    for (const auto &c : casi) {
        for (const bool uscita : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (uscita ? ", uscita chiesta durante il lavoro" : ""));
            FtpTestServer server;
            ASSERT_GT(server.port(), 0) << server.error().toStdString();
            CoreTestSession t(std::make_unique<WidgetMessageService>());
            ASSERT_TRUE(t.creaDatabase());
            // A shop on the archive road; the main window reads the rest from its record.
            QVariantMap negozio = settings::negozioNuovo();
            negozio.insert(QStringLiteral("tiposcarico"), QStringLiteral("R"));
            t.inserisciNegozio(negozio);
            Session &s = t.session();
            s.unita_disco = QStringLiteral("C:");
            net::ServerRole ruolo = servers::aggiornamenti();
            ruolo.host = QStringLiteral("127.0.0.1");
            ruolo.port = c.server == Chiuso ? closedPort() : server.port();
            ruolo.user = FtpTestServer::user();
            servers::settings(s).store(ruolo);
            if (c.server == SenzaArchivio)
                allowPlain(t.local(QStringLiteral("C:\\tarvek\\server.ini")), {ruolo.name});
            QString errore;
            ASSERT_TRUE(servers::settings(s).storePassword(ruolo, c.conservata, &errore))
                << errore.toStdString();
            QDir(server.folder()).mkpath(ruolo.folder);
            app::registerWindows(s);

            Commesso commesso(FtpTestServer::password());
            QWidget *principale = s.windows().show(QStringLiteral("Main"));
            ASSERT_TRUE(principale);
            QTest::mouseClick(figlio<QPushButton>(principale, "Command7"), Qt::LeftButton);
            QWidget *finestra = s.windows().find<QWidget>(QStringLiteral("TrxLis"));
            ASSERT_TRUE(finestra && finestra->isVisible());
            QCoreApplication::processEvents();

            // The program asked to quit at the job's first look at its events (its last window
            // closed, say): every loop that an exit ends returns at once from then on.
            bool durante = false;
            if (uscita)
                QTimer::singleShot(0, [&] {
                    durante = BusyScope::running();
                    QCoreApplication::exit(0);
                });
            QTest::mouseClick(figlio<QPushButton>(finestra, "Cmd_ric"), Qt::LeftButton);
            EXPECT_EQ(durante, uscita);

            ASSERT_EQ(commesso.risposti.size(), c.boxes.size()) << commesso.risposti.join(u'|').toStdString();
            for (qsizetype i = 0; i < c.boxes.size(); ++i)
                EXPECT_TRUE(c.boxes[i].startsWith(u'\n') ? commesso.risposti[i].endsWith(c.boxes[i])
                                                         : commesso.risposti[i].startsWith(c.boxes[i]))
                    << commesso.risposti[i].toStdString();
            EXPECT_TRUE(commesso.spariti.isEmpty()) << commesso.spariti.join(u'|').toStdString();
            EXPECT_EQ(figlio<QLabel>(finestra, "Label3")->text(), c.stato);
            // After the answer only what works is at hand: OK again, "Manuale", the exit.
            for (const char *bottone : {"Cmd_ric", "Command2", "Command1"})
                EXPECT_TRUE(figlio<QPushButton>(finestra, bottone)->isEnabled()) << bottone;
            // The password the clerk typed is the one the keyring keeps now.
            net::Endpoint punto;
            ASSERT_TRUE(servers::settings(s).endpoint(ruolo, &punto, nullptr, &errore))
                << errore.toStdString();
            EXPECT_EQ(punto.password, FtpTestServer::password());
            if (uscita) {
                // The quit asked for ends with a loop of its own, so the cases after run as before.
                QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                QCoreApplication::exec();
            }
            s.windows().unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
