// "Invia" in the sending window on a shop's data, and its activation after "Crea file": 1,000,000 articles
// (or --articles N), ten orders still to send of 30,000 unsent lines each, and a chosen order of 30,000 lines
// whose file the window built first ("Crea file", not timed), up to a loopback FTP server (the order file,
// mode 3) or by mail to a loopback mail server (the department documents, mode 0). Of each "Invia": its wall
// time, the longest time no window painted (`no_paint_max_ms`) and the longest the window's bar kept one
// value while it showed (`bar_still_max_ms`).
#include "bench/benchdata.h"
#include "bench/benchsupport.h"
#include "bench/pitture.h"
#include "core/servers.h"
#include "core/session.h"
#include "database/schema.h"
#include "platform/db/database.h"
#include "platform/net/serversettings.h"
#include "platform/ui/messages.h"
#include "sending/windows/finestrainvio.h"
#include "support/testservers.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

namespace {

// The fixture generates its catalogue from this number, so it must hold its final value before a
// benchmark first asks for Negozio.
int articoli = 1000000;
constexpr qint32 anno = 2099;

using benchsupport::Pitture;

// The shop: its databases under a root, the orders as above, the order server on loopback.
struct Negozio
{
    // Declared first and so destroyed last: the folder with the database files outlives the
    // session that has them open.
    QTemporaryDir root;
    // The session takes ownership in the constructor. This plain pointer stays behind to script
    // the password and read the messages, and is valid only as long as the session lives.
    ScriptedMessageService *messaggi = new ScriptedMessageService;
    std::unique_ptr<Session> session;
    FtpTestServer ftp;
    SmtpTestServer smtp;

    // The steps depend on each other: the data file is generated before the session opens it, the
    // servers' ports are known before they are stored, and ordini() comes last because it writes
    // through the open database.
    Negozio()
    {
        QDir(root.path()).mkpath(QStringLiteral("tarvek"));
        benchdata::Options o;
        o.articles = articoli;
        QString error;
        const QString dati = root.filePath(QStringLiteral("tarvek/dati.db"));
        if (!benchdata::generate(dati, o, &error))
            throw std::runtime_error(error.toStdString());
        session = std::make_unique<Session>(root.path(), std::unique_ptr<MessageService>(messaggi));
        Session &s = *session;
        if (!schema::openOrCreate(s.client, root.filePath(QStringLiteral("tarvek/client.db")),
                                  schema::Kind::Settings) ||
            !schema::openOrCreate(s.dati, dati, schema::Kind::Main))
            throw std::runtime_error("cannot open the databases");
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.tipo_file_ordine = 1;
        s.modo_invio = 3;
        s.porta_smtp = smtp.port();
        QDir().mkpath(s.local(QStringLiteral("C:\\tarvek")));
        Database &db = s.dati;
        // The generated data may already hold customer 1, so it is removed first and the shop's
        // record goes in alone.
        db.remove(QStringLiteral("clienti"), QStringLiteral("codcliente = ?"), {1});
        db.insert(QStringLiteral("clienti"),
                  {{QStringLiteral("codcliente"), 1},
                   {QStringLiteral("codfat"), QStringLiteral("1234")},
                   {QStringLiteral("dsccliente"), QStringLiteral("NEGOZIO")},
                   {QStringLiteral("postad"), QStringLiteral("ufficio@example.com")},
                   {QStringLiteral("server"), QStringLiteral("127.0.0.1")}});
        allowPlain(s.local(QStringLiteral("C:\\tarvek\\server.ini")),
                   {servers::ordini().name, QStringLiteral("server_posta")});
        net::ServerRole r = servers::ordini();
        r.host = QStringLiteral("127.0.0.1");
        r.port = ftp.port();
        r.user = FtpTestServer::user();
        servers::settings(s).store(r);
        QDir(ftp.folder()).mkpath(QStringLiteral("tarvek.it/tarvek"));
        ordini();
    }

    void ordini()
    {
        Database &db = session->dati;
        // One transaction holds both updates and all eleven orders, 330,000 lines, instead of a
        // commit for each statement.
        Transaction tx(db);
        // Every generated order is deselected and every generated line marked as sent, so the only
        // unsent lines are those inserted below and the only selected order is 104.
        db.exec(QStringLiteral("UPDATE testa SET sel = ' '"));
        db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1"));
        const auto ordine = [&db](qint32 numero, const QString &sel, int righe, qint64 passo) {
            db.exec(QStringLiteral(
                        "INSERT INTO testa (anno, numero, codsede, fl3ts, sel) VALUES (?, ?, 0, 'I', ?)"),
                    {anno, numero, sel});
            // k counts from 1 to righe and each i picks one article by its offset from the lowest
            // code. With 1,000,000 articles, i = 1 and passo = 17 give offset 7936 and quantity
            // 16; quantities run from 15 to 21. The article codes must be contiguous: a gap would
            // drop its line in the join, and order 104 would then miss the 30,000 lines checked
            // after sending.
            db.exec(QStringLiteral(
                        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
                        "INSERT INTO movimenti (bannoc, bnumer, bns, articoli, eanrig, descrizione, unitam, "
                        "imballo, prezzo, quantita, totrig, iva, tipart, codgru, bflag3) SELECT ?, ?, k.i, "
                        "a.codart, a.ea1art, a.desart, a.umart, a.imbart, a.przart, k.i % 7 + 15, a.przart * "
                        "(k.i % 7 + 15), a.ivart, a.tipart, a.codgru, 0 FROM k JOIN articolo a ON a.codart = "
                        "(SELECT min(codart) FROM articolo) + (k.i * 7919 + ?) % (SELECT count(*) FROM "
                        "articolo)"),
                    {righe, anno, numero, passo});
        };
        ordine(104, QStringLiteral("X"), 30000, 17);
        // The step differs for each order, so the ten orders start at different places in the
        // catalogue.
        for (qint32 n = 200; n < 210; ++n)
            ordine(n, QStringLiteral(" "), 30000, n * 104729);
        tx.commit();
    }

    // The chosen order to send again, as before its sending.
    void daCapo()
    {
        Database &db = session->dati;
        db.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I', sel = 'X' WHERE anno = ? AND numero = 104"),
                {anno});
        // Without this reset the lines marked by the previous run would satisfy the check for
        // 30,000 sent lines even if the next sending did nothing.
        db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0, sel = '' WHERE bannoc = ? AND bnumer = 104"),
                {anno});
        db.exec(QStringLiteral("DELETE FROM file_inviati"));
        for (const QString &f :
             QDir(ftp.folder() + QStringLiteral("/tarvek.it/tarvek")).entryList(QDir::Files))
            QFile::remove(ftp.folder() + QStringLiteral("/tarvek.it/tarvek/") + f);
    }
};

// A missing widget ends in an exception carrying its object name, not in a null pointer used by
// the caller.
template <typename T> T *figlio(QWidget &w, const char *nome)
{
    T *c = w.findChild<T *>(QString::fromLatin1(nome));
    if (!c)
        throw std::runtime_error(nome);
    return c;
}

// Each round resets the order, builds the file through a new window and times only the click that
// sends it. The click returns when its handler does, so the sent lines can be checked straight
// after. The counters keep the worst round, not the average.
void BM_InviaNellaFinestra(benchmark::State &state)
{
    Negozio &n = benchsupport::fixture<Negozio>();
    Session &s = *n.session;
    double wall = 0, senzaPittura = 0, barraFerma = 0;
    for (auto _ : state) {
        state.PauseTiming();
        n.daCapo();
        s.modo_invio = int(state.range(0));
        trxordM w(s);
        w.show();
        QApplication::processEvents();
        figlio<QLineEdit>(w, "datcow")->setText(s.today().addDays(7).toString(QStringLiteral("dd-MM-yyyy")));
        figlio<QPushButton>(w, "Command1")->click();
        // The send button is enabled only if the build succeeded; otherwise the round stops before
        // anything is timed.
        if (!figlio<QPushButton>(w, "Command3")->isEnabled()) {
            state.SkipWithError("file non creato");
            break;
        }
        // The answer is queued before the click, since nobody is there to type it while the
        // sending runs.
        n.messaggi->scriptPassword(FtpTestServer::password());
        // Events left over from the build are handled here, outside the measured time.
        QApplication::processEvents();
        state.ResumeTiming();
        Pitture pitture;
        // Installed on the application, the filter sees the events of every widget. It is there
        // only around the click, so painting during the build does not count.
        qApp->installEventFilter(&pitture);
        figlio<QPushButton>(w, "Command3")->click();
        const qint64 fine = pitture.adesso();
        qApp->removeEventFilter(&pitture);
        state.PauseTiming();
        // The session is shared through the fixture, so the mode goes back to the one the
        // constructor set.
        s.modo_invio = 3;
        if (s.dati
                .scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = ? AND bnumer = 104 "
                                       "AND bflag3 = 1"),
                        {anno})
                .toInt() != 30000)
            state.SkipWithError(n.messaggi->texts().join(QStringLiteral(" | ")).toStdString().c_str());
        wall = std::max(wall, double(fine));
        senzaPittura = std::max(senzaPittura, double(pitture.senzaPittura(fine)));
        barraFerma = std::max(barraFerma, double(pitture.barraFerma()));
        state.ResumeTiming();
    }
    state.counters["wall_max_ms"] = wall;
    state.counters["no_paint_max_ms"] = senzaPittura;
    state.counters["bar_still_max_ms"] = barraFerma;
}
// Real time is reported because waiting for a server uses hardly any CPU time.
BENCHMARK(BM_InviaNellaFinestra)->Arg(3)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every activation of the window does once its file is built: the totals of what a build would
// carry now (the chosen order of 30,000 lines), the build dropped.
void BM_AttivazioneDellaFinestra(benchmark::State &state)
{
    Negozio &n = benchsupport::fixture<Negozio>();
    Session &s = *n.session;
    n.daCapo();
    s.modo_invio = 3;
    trxordM w(s);
    for (auto _ : state) {
        // attiva() drops the build, so each round needs a new one, made while the clock is
        // stopped. Nothing is sent here, which is why one daCapo() before the loop is enough.
        state.PauseTiming();
        figlio<QLineEdit>(w, "datcow")->setText(s.today().addDays(7).toString(QStringLiteral("dd-MM-yyyy")));
        figlio<QPushButton>(w, "Command1")->click();
        if (!figlio<QPushButton>(w, "Command3")->isEnabled()) {
            state.SkipWithError("file non creato");
            break;
        }
        state.ResumeTiming();
        w.attiva();
    }
}
BENCHMARK(BM_AttivazioneDellaFinestra)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv, benchsupport::Platform::Any, {{"--articles", &articoli, 1}});
}
