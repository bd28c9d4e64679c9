#pragma once

#include "support/testdata.h"

#include "core/servers.h"
#include "orders/orderstore.h"
#include "sending/selection.h"
#include "sending/status.h"
#include "sending/transport.h"
#include "support/core_testsession.h"
#include "support/testservers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

// An uploader that hands every step to another; a stand-in overrides the steps it changes.
class UploaderInoltro : public sending::Uploader
{
public:
    explicit UploaderInoltro(std::unique_ptr<sending::Uploader> ftp) : m_ftp(std::move(ftp)) {}
    bool connect(const net::Endpoint &e) override { return m_ftp->connect(e); }
    bool changeFolder(const QString &f) override { return m_ftp->changeFolder(f); }
    bool put(const QString &local, const QString &remote, const net::FtpSession::Naming &naming) override
    {
        return m_ftp->put(local, remote, naming);
    }
    bool remove(const QString &name) override { return m_ftp->remove(name); }
    bool size(const QString &name, qint64 *bytes) override { return m_ftp->size(name, bytes); }
    bool get(const QString &name, const QString &local) override { return m_ftp->get(name, local); }
    QList<net::Presence> presence(const QStringList &names, const QStringList &ours) override
    {
        return m_ftp->presence(names, ours);
    }
    bool takenAway() const override { return m_ftp->takenAway(); }
    bool storeSent() const override { return m_ftp->storeSent(); }
    net::YesNo directUpload() const override { return m_ftp->directUpload(); }
    void disconnect() override { m_ftp->disconnect(); }
    QString lastError() const override { return m_ftp->lastError(); }
    net::Failure lastFailure() const override { return m_ftp->lastFailure(); }

protected:
    std::unique_ptr<sending::Uploader> m_ftp;
};

// Another program on the same main database, which gives up at once when it is busy.
class AltroProgramma
{
public:
    explicit AltroProgramma(const QString &path)
        : m_nome(QStringLiteral("altro-programma-%1").arg(reinterpret_cast<quintptr>(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(path);
        db.open();
    }
    ~AltroProgramma()
    {
        QSqlDatabase::database(m_nome).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    bool esegui(const QString &sql) { return QSqlQuery(QSqlDatabase::database(m_nome)).exec(sql); }
    // Whether it could write now (it takes the write lock and lets it go at once).
    bool puoScrivere()
    {
        return esegui(QStringLiteral("BEGIN IMMEDIATE")) && esegui(QStringLiteral("ROLLBACK"));
    }

private:
    const QString m_nome;
};

// A session with a fresh main database, the shop record (customer code 1234) and small writers
// for chosen orders and their lines. The clock stands at 5 March 2024, 09:15.
class SendingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ts.creaDatabase());
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 15)); });
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.nome_cliente = QStringLiteral("SUPERMERCATO ROSSI");
        ts.inserisciNegozio({{QStringLiteral("codfat"), QStringLiteral("1234")},
                             {QStringLiteral("distri"), QStringLiteral("AGENTE1")},
                             {QStringLiteral("dsccliente"), QStringLiteral("SUPERMERCATO ROSSI")},
                             {QStringLiteral("indirizzo"), QStringLiteral("VIA GARIBALDI 3")},
                             {QStringLiteral("cap"), QStringLiteral("10100")},
                             {QStringLiteral("citta"), QStringLiteral("TORINO")},
                             {QStringLiteral("provincia"), QStringLiteral("TO")}});
        // The loopback servers speak without TLS.
        allowPlain(s.local(QStringLiteral("C:\\tarvek\\server.ini")),
                   {servers::ordini().name, servers::aggiornamenti().name, servers::documenti().name,
                    QStringLiteral("server_posta")});
    }

    // A chosen order ("I", "X") unless told otherwise.
    void testa(qint32 anno, qint32 numero, qint16 codsede = 0, const QString &fl3ts = QStringLiteral("I"),
               const QString &sel = QStringLiteral("X"))
    {
        s.dati.insert(QStringLiteral("testa"), {{QStringLiteral("anno"), anno},
                                                {QStringLiteral("numero"), numero},
                                                {QStringLiteral("codsede"), codsede},
                                                {QStringLiteral("fl3ts"), fl3ts},
                                                {QStringLiteral("sel"), sel},
                                                {QStringLiteral("identita"), orders::nuovaIdentita()}});
    }

    struct Riga
    {
        qint32 anno = 2024, numero = 1, bns = 1;
        qint32 articoli = 100;
        QString eanrig = QStringLiteral("8001234567890");
        QString descrizione = QStringLiteral("ARTICOLO");
        QString unitam = QStringLiteral("CT");
        double imballo = 6, prezzo = 1, quantita = 1, totrig = 0;
        qint32 iva = 10;
        QVariant tipart = QStringLiteral("1"), tipoff, codgru = 40;
        QString desgru = QStringLiteral("PASTA"), dessot = QStringLiteral("SECCA");
        QVariant note;
    };

    void riga(const Riga &r)
    {
        s.dati.insert(QStringLiteral("movimenti"), {{QStringLiteral("bannoc"), r.anno},
                                                    {QStringLiteral("bnumer"), r.numero},
                                                    {QStringLiteral("bns"), r.bns},
                                                    {QStringLiteral("articoli"), r.articoli},
                                                    {QStringLiteral("eanrig"), r.eanrig},
                                                    {QStringLiteral("descrizione"), r.descrizione},
                                                    {QStringLiteral("unitam"), r.unitam},
                                                    {QStringLiteral("imballo"), r.imballo},
                                                    {QStringLiteral("prezzo"), r.prezzo},
                                                    {QStringLiteral("quantita"), r.quantita},
                                                    {QStringLiteral("totrig"), r.totrig},
                                                    {QStringLiteral("iva"), r.iva},
                                                    {QStringLiteral("tipart"), r.tipart},
                                                    {QStringLiteral("tipoff"), r.tipoff},
                                                    {QStringLiteral("codgru"), r.codgru},
                                                    {QStringLiteral("desgru"), r.desgru},
                                                    {QStringLiteral("dessot"), r.dessot},
                                                    {QStringLiteral("note"), r.note},
                                                    {QStringLiteral("bflag3"), 0},
                                                    {QStringLiteral("sel"), QString()},
                                                    {QStringLiteral("identita"), orders::nuovaIdentita()}});
        // Its article in the catalogue, with no words of its own to differ from the line's: a line
        // that names none is held back.
        s.dati.exec(QStringLiteral("INSERT OR IGNORE INTO articolo (codart) VALUES (?)"), {r.articoli});
    }

    // The shop's mail address and server: the loopback SMTP server.
    void postaDelNegozio()
    {
        s.dati.update(QStringLiteral("clienti"),
                      {{QStringLiteral("postad"), QStringLiteral("ufficio@example.com")},
                       {QStringLiteral("server"), QStringLiteral("127.0.0.1")}},
                      QStringLiteral("codcliente = 1"));
    }

    // The distributor's order server: the loopback FTP account, its orders folder made.
    void serverOrdini(const FtpTestServer &ftp, bool diretto = false)
    {
        ASSERT_GT(ftp.port(), 0) << ftp.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(ruoloInLocale(servers::ordini(), ftp, diretto));
        ASSERT_TRUE(QDir(ftp.folder()).mkpath(QStringLiteral("tarvek.it/tarvek")));
    }

    // A server role on the loopback FTP account, its password in the keyring.
    void ruoloInLocale(net::ServerRole r, const FtpTestServer &ftp, bool diretto)
    {
        r.host = QStringLiteral("127.0.0.1");
        r.port = ftp.port();
        r.user = FtpTestServer::user();
        r.directUpload = diretto;
        servers::settings(s).store(r);
        QString error;
        ASSERT_TRUE(servers::settings(s).storePassword(r, FtpTestServer::password(), &error))
            << error.toStdString();
    }

    // Mode 3 to the loopback servers: the order server, the notice on the shop's mail port.
    void perFtp(const FtpTestServer &ftp, const SmtpTestServer &smtp, bool diretto = false)
    {
        ASSERT_GT(smtp.port(), 0) << smtp.error().toStdString();
        serverOrdini(ftp, diretto);
        postaDelNegozio();
        s.porta_smtp = smtp.port();
        s.modo_invio = 3;
    }

    // The article as given, in place of any the catalogue holds under its code.
    void articolo(qint32 codart, const QVariantMap &fields = {})
    {
        s.dati.exec(QStringLiteral("DELETE FROM articolo WHERE codart = ?"), {codart});
        testdata::articolo(s.dati, codart, fields);
    }

    QSqlRecord leggiTesta(qint32 anno, qint32 numero)
    {
        return s.dati
            .first(QStringLiteral("SELECT fl3ts, sel FROM testa WHERE anno = ? AND numero = ?"),
                   {anno, numero})
            .value_or(QSqlRecord());
    }

    int righeInviate(qint32 anno, qint32 numero)
    {
        return s.dati
            .scalar(QStringLiteral(
                        "SELECT count(*) FROM movimenti WHERE bannoc = ? AND bnumer = ? AND bflag3 = 1"),
                    {anno, numero})
            .toInt();
    }

    static QByteArray leggiFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The boxes shown, from now on, while another program could not write the main database; with
    // the box up, that program may then do what intanto does.
    void boxNelBlocco(QStringList *trattenuti,
                      std::function<void(AltroProgramma &, const Message &)> intanto = {})
    {
        ts.messages().whileShown([this, trattenuti, intanto](const Message &m) {
            AltroProgramma altro(ts.datiPath());
            if (!altro.puoScrivere())
                *trattenuti << m.text;
            else if (intanto)
                intanto(altro, m);
        });
    }

    sending::StatusSink raccogli()
    {
        return [this](const QString &line) { stato << line; };
    }

    CoreTestSession ts;
    Session &s = ts.session();
    QStringList stato;
};
