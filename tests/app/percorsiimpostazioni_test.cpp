#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/startup.h"
#include "database/schema.h"
#include "download/scaricodocumenti.h"
#include "platform/db/database.h"
#include "platform/files/rootmap.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/terminals_support.h"
#include "support/testservers.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importwindow.h"
#include "terminals/exchange/terminalsettings.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

// Every road that reads a path a setting gives (the shop record, terminali.ini, server.ini, the
// settings database): a path with a step up ("..") in any form the root map reads as one refuses
// the road whole, though the place it would clamp to holds what the road reads there; the clerk is
// told, and never that the file found there is missing. The same place written without the step
// is read: the road back.

using namespace terminalstest;

namespace {

// A shop on a root of its own for each run: drive C:, the import windows registered.
struct Negozio
{
    Negozio()
    {
        ok = preparaNegozio(t);
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        app::registerWindows(s);
    }
    ~Negozio() { s.windows().unloadAll(); }

    CoreTestSession t;
    Session &s = t.session();
    bool ok = false;
};

// A run of a road: whether it reached the place, what the clerk was told, and the local path of
// what the road reads there (empty on a server).
struct Esito
{
    bool raggiunto = false;
    QStringList detto;
    QString letto;
};

// A road: what its setting is (written before the place's components: a drive, or nothing where the
// road puts the drive itself), the place's components, the words its refusal says (and whether it
// names the setting as written), and its run on the setting's value.
struct Strada
{
    const char *nome;
    const char *prefisso;
    QStringList luogo;
    const char *rifiuto;
    bool nomina;
    std::function<Esito(const QString &valore)> percorri;
};

// A terminal's reading file found by "Acquisizione", or opened by its window.
bool acquisizione(Negozio &n, const char *tipo, const char *finestra)
{
    n.s.tipo_terminale = QString::fromLatin1(tipo);
    dispatcher::acquisizione(n.s);
    return n.s.windows().isOpen(QString::fromLatin1(finestra));
}
bool finestra(Negozio &n, const char *finestra)
{
    const auto *w =
        qobject_cast<terminals::TerminalImportWindow *>(n.s.windows().show(QString::fromLatin1(finestra)));
    return w && !w->readingFile().isEmpty();
}

const QByteArray frimo = "a|RIG|c|d|8001234567897|f|2000\r\n";

std::vector<Strada> strade(FtpTestServer &server)
{
    const auto fileTerminale = [](bool dallaFinestra) {
        return [dallaFinestra](const QString &valore) {
            Negozio n;
            const QString file = QStringLiteral("C:\\frimo\\ordini.txt");
            n.t.scriviFile(file, frimo);
            n.s.file_terminale = valore;
            const bool raggiunto =
                n.ok && (dallaFinestra ? finestra(n, "trxfrimora") : acquisizione(n, "FRIMO", "trxfrimora"));
            return Esito{raggiunto, n.t.shown(), n.t.local(file)};
        };
    };
    const auto cartellaNivela = [](bool dallaFinestra) {
        return [dallaFinestra](const QString &valore) {
            Negozio n;
            const QString file = QStringLiteral("C:\\skorpio\\letture.txt");
            n.t.scriviFile(file, "8001234567897;2,000\r\n");
            terminals::impostazioni::setValore(n.s, QStringLiteral("nivela/cartella"), valore);
            const bool raggiunto =
                n.ok && (dallaFinestra ? finestra(n, "nivela") : acquisizione(n, "NIVELA", "nivela"));
            return Esito{raggiunto, n.t.shown(), n.t.local(file)};
        };
    };
    return {
        {"Acquisizione: il file del terminalino (dati del negozio)",
         "",
         {"frimo", "ordini.txt"},
         "non esiste",
         true,
         fileTerminale(false)},
        {"trxfrimora: il file del terminalino (dati del negozio)",
         "",
         {"frimo", "ordini.txt"},
         "non esiste",
         false,
         fileTerminale(true)},
        {"Acquisizione: la cartella del NIVELA (terminali.ini)",
         "",
         {"skorpio"},
         "non esiste",
         true,
         cartellaNivela(false)},
        {"nivela: la cartella del NIVELA (terminali.ini)",
         "",
         {"skorpio"},
         "non esiste",
         false,
         cartellaNivela(true)},
        {"Ord06: il programma di ricezione (terminali.ini)",
         "",
         {"tarvek", "ricevi.sh"},
         "sale di cartella",
         true,
         [](const QString &valore) {
             Negozio n;
             // Not executable: found, its start fails and names it.
             const QString file = QStringLiteral("C:\\tarvek\\ricevi.sh");
             n.t.scriviFile(file, "#!/bin/sh\n");
             terminals::impostazioni::setValore(n.s, QStringLiteral("ricezione/ECO486"), valore);
             n.s.tipo_terminale = QStringLiteral("ECO486");
             QWidget *w = n.s.windows().show(QStringLiteral("Ord06"));
             if (w)
                 controls::click(*w, "Command1");
             const QStringList detto = n.t.shown();
             return Esito{
                 detto.join(u'\n').contains(QStringLiteral("Impossibile avviare il programma di ricezione")),
                 detto, n.t.local(file)};
         }},
        {"Avvio: l'archivio (impostazioni, società)",
         "D:",
         {"archivio", "negozio.db"},
         "sale di cartella",
         true,
         [](const QString &valore) {
             CoreTestSession t;
             if (!t.creaDatabase())
                 return Esito{};
             t.impostaSocieta(valore);
             const QString archivio = t.local(QStringLiteral("D:\\archivio\\negozio.db"));
             QDir().mkpath(QFileInfo(archivio).path());
             {
                 Database altro;
                 if (!schema::openOrCreate(altro, archivio, schema::Kind::Main))
                     return Esito{};
             }
             MainWindowState state;
             const bool avviato = startup::run(t.session(), state);
             return Esito{avviato && t.session().dati.path() == archivio, t.shown(), archivio};
         }},
        {"Documenti: la cartella delle fatture (dati del negozio)",
         "C:",
         {"fatture"},
         "sale di cartella",
         true,
         [&server](const QString &valore) {
             Negozio n;
             net::ServerRole v = servers::documenti();
             v.host = QStringLiteral("127.0.0.1");
             v.port = server.port();
             v.user = FtpTestServer::user();
             servers::settings(n.s).store(v);
             allowPlain(n.t.local(QStringLiteral("C:\\tarvek\\server.ini")), {v.name});
             QString error;
             if (!servers::settings(n.s).storePassword(v, FtpTestServer::password(), &error))
                 return Esito{};
             const QString remoto =
                 server.folder() + QStringLiteral("/BOLLAELETTRONICA/0000001ABCD000123.txt");
             QDir().mkpath(QFileInfo(remoto).path());
             QFile f(remoto);
             if (!f.open(QIODevice::WriteOnly) || f.write("riga\r\n") != 6)
                 return Esito{};
             f.close();
             n.s.codice_cedi = 123;
             n.s.percorso_fatture = valore;
             QStringList detto;
             download::scaricaDocumenti(n.s, [&detto](const QString &stato) { detto << stato; });
             const QString file = QStringLiteral("C:\\fatture\\0000001ABCD000123.txt");
             return Esito{n.t.esiste(file), detto << n.t.shown(), n.t.local(QStringLiteral("C:\\fatture"))};
         }},
        {"Server: la sua cartella (server.ini)",
         "",
         {"cartella"},
         "sale di cartella",
         true,
         [](const QString &valore) {
             Negozio n;
             net::ServerRole v = servers::ordini();
             v.host = QStringLiteral("127.0.0.1");
             v.folder = valore;
             servers::settings(n.s).store(v);
             int tentativi = 0;
             QString cartella, errore;
             servers::collegaCon(
                 n.s, servers::ordini(),
                 [&tentativi](const net::Endpoint &) {
                     ++tentativi;
                     return net::Failure{};
                 },
                 &cartella, &errore);
             return Esito{tentativi > 0 && cartella == valore, n.t.shown() << errore, QString()};
         }},
    };
}

// A step up in each form the root map reads as one (blanks after it, either separator), at the top,
// below a folder and glued to the drive, before the place's components.
QStringList salite(const QStringList &luogo)
{
    QStringList forme;
    for (const char *passo : {"..", ".. "})
        for (const char *sep : {"\\", "/"}) {
            const QString s = QString::fromLatin1(sep);
            const QString resto = luogo.join(s);
            const QString p = QString::fromLatin1(passo);
            forme << s + p + s + resto << s + QStringLiteral("altrove") + s + p + s + resto << p + s + resto;
        }
    return forme;
}

} // namespace

TEST(PercorsiImpostazioni, EveryRoadRefusesAStepUpAndReadsThePlainPlace)
{
    FtpTestServer server;
    ASSERT_GT(server.port(), 0) << server.error().toStdString();
    for (const Strada &strada : strade(server)) {
        SCOPED_TRACE(strada.nome);
        const QString prefisso = QString::fromLatin1(strada.prefisso);
        for (const QString &forma : salite(strada.luogo)) {
            const QString valore = prefisso + forma;
            SCOPED_TRACE(valore.toStdString());
            ASSERT_TRUE(RootMap::climbs(valore));
            const Esito esito = strada.percorri(valore);
            EXPECT_FALSE(esito.raggiunto);
            const QString tutto = esito.detto.join(u'\n');
            EXPECT_TRUE(tutto.contains(QString::fromUtf8(strada.rifiuto))) << tutto.toStdString();
            // The road that refused says so itself, naming the setting as written.
            EXPECT_TRUE(!strada.nomina || tutto.contains(valore)) << tutto.toStdString();
            // Never the clamped place, which is there, named as missing.
            EXPECT_TRUE(esito.letto.isEmpty() || !tutto.contains(esito.letto)) << tutto.toStdString();
        }
        const QString piano = prefisso + u'\\' + strada.luogo.join(u'\\');
        EXPECT_FALSE(RootMap::climbs(piano));
        const Esito esito = strada.percorri(piano);
        EXPECT_TRUE(esito.raggiunto) << piano.toStdString() << ": " << esito.detto.join(u'\n').toStdString();
    }
}

// The step up as the map reads it, not as one road spelt it: names that only hold dots are none.
TEST(PercorsiImpostazioni, AStepUpIsTheComponentTheMapReadsAsOne)
{
    for (const char *sale :
         {"..", "\\..", "C:..", "C:\\tarvek\\..\\x", "a/../b", "a\\.. \\b", "/..  /x", "..\\"})
        EXPECT_TRUE(RootMap::climbs(QString::fromLatin1(sale))) << sale;
    for (const char *no : {"", "\\tarvek\\x", "a..b", "...\\x", "\\. .\\x", "..x", "x..", "\\tarvek\\.\\x",
                           "\\\\PC\\04\\", ". .", "..\t\\x"})
        EXPECT_FALSE(RootMap::climbs(QString::fromLatin1(no))) << no;
}
