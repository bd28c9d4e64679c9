#pragma once

#include "app/windowcatalog.h"
#include "core/servers.h"
#include "flyer_fixture.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/lists/ord03.h"
#include "orders/lists/ord03logic.h"
#include "orders/orderstore.h"
#include "platform/files/settingsfile.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/workbook/office.h"
#include "readings/tracciato.h"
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
    }

    QString statoFinestra(QWidget &w) { return figlio<QPlainTextEdit>(w, "txtStatus")->toPlainText(); }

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
    bool put(const QString &local, const QString &remote) override
    {
        if (m_caricato)
            m_ftp->put(local, remote);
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
