#include "app/windowcatalog.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/windownames.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"
#include "platform/print/printerlist.h"
#include "platform/ui/backgroundjob.h"
#include "support/childprocess.h"
#include "support/core_testsession.h"
#include "support/smalldisk.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTimer>
#include <sqlite3.h>

// The first start on a database made before the price list's indexes builds them, which takes
// seconds on a large catalogue: the start says what it does, with a bar that follows the building,
// and the windows go on being served meanwhile.

namespace {

// The indexes a database of an older program lacks.
const char *const indiciNuovi[] = {
    "articolo_desart", "articolo_gruppo",  "articolo_albero",    "articolo_ord",        "articolo_quantita",
    "articolo_lista",  "codean_lunghezza", "codean_nonnumerico", "movimenti_daInviare", "movimenti_copia"};

// What was seen of the start's window while it worked.
struct Visto
{
    int volte = 0;             // looks at it while it was shown
    QList<int> valori;         // the bar's values, as they changed
    QString testo;             // what it said
    QPixmap immagine;          // taken once the bar had moved
    int giriSenzaFinestra = 0; // ticks of the event loop before it showed
};

// A shop's database of the older program: the base layout without the indexes, `articoli` articles.
void databaseVecchio(CoreTestSession &t, int articoli)
{
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio(settings::negozioNuovo());
    Database &db = t.session().dati;
    for (const char *indice : indiciNuovi)
        db.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(indice)));
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO articolo (codart, desart, desgru, dessot, tipges, colli, quantiuo) "
                           "SELECT i, 'ARTICOLO ' || (i * 7919 % 100003), 'GRUPPO ' || (i % 50), "
                           "'SOTTOGRUPPO ' || (i % 300), "
                           "CASE i % 3 WHEN 0 THEN 'M' ELSE 'S' END, i % 4, i % 5 FROM n"),
            {articoli});
    ASSERT_EQ(schemaupgrade::indiciMancanti(db).size(), std::size(indiciNuovi));
    t.session().dati.close();
    t.session().client.close();
}

// The tables whose barcodes have one stored form, the barcode's column and the index of the rows
// some writer left otherwise.
const char *const tabelleBarcode[][3] = {{"codean", "eanare", "codean_barcodeDaFormare"},
                                         {"articolo", "ea1art", "articolo_barcodeDaFormare"},
                                         {"movimenti", "eanrig", "movimenti_barcodeDaFormare"}};

// The barcodes of a table padded with blanks to their 13-character field, as the previous version's
// writers left some (one in three of the fixture's: its EAN-8s).
int barcodeImbottiti(Database &db, const char *tabella, const char *colonna)
{
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 <> rtrim(%2)")
                    .arg(QLatin1String(tabella), QLatin1String(colonna)))
        .toInt();
}

// A shop's database of the previous version: this layout but for the identities of its orders and
// lines (neither the column nor its index) and the index of the barcodes outside their stored form,
// with `righe` lines in orders of 30 and 5,000 articles, one in three of them with an EAN-8 stored
// padded to 13 characters (as the price list's import and the readings wrote them), in the
// catalogue and in the lines.
void databasePrecedente(CoreTestSession &t, int righe)
{
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio(settings::negozioNuovo());
    Database &db = t.session().dati;
    for (const char *tabella : {"testa", "movimenti"}) {
        db.exec(QStringLiteral("DROP INDEX %1_senzaIdentita").arg(QLatin1String(tabella)));
        db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN identita").arg(QLatin1String(tabella)));
    }
    for (const auto &[tabella, colonna, indice] : tabelleBarcode)
        db.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(indice)));
    // The barcode of article 1000 + k (printf's patterns are no place for QString::arg).
    const auto barcode = [](const QString &k) {
        return QStringLiteral("CASE WHEN k % 3 = 0 THEN printf('%-13s', printf('2%07d', k)) "
                              "ELSE printf('80%011d', k) END")
            .replace(QStringLiteral("k"), k);
    };
    db.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                       "INSERT INTO articolo (codart, desart, ea1art) SELECT 1000 + i, 'ARTICOLO DI PROVA ' "
                       "|| i, ") +
        barcode(QStringLiteral("i")) + QStringLiteral(" FROM n"));
    db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) SELECT ea1art, codart FROM articolo"));
    db.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                       "INSERT INTO movimenti (bannoc, bnumer, bns, articoli, eanrig, descrizione, unitam, "
                       "imballo, prezzo, quantita, colli, totrig, iva, desgru, des50, bflag3) "
                       "SELECT 2024, i / 30 + 1, i % 30 + 1, 1000 + i % 5000, ") +
            barcode(QStringLiteral("(i % 5000)")) +
            QStringLiteral(", 'ARTICOLO DI PROVA ' || (i % 5000), 'CT', 6, 1.5, 1 + i % 9, 6 * (1 + i % 9), "
                           "9 * (1 + i % 9), 10, 'GRUPPO ' || (i % 40), "
                           "'ARTICOLO DI PROVA, DESCRIZIONE LUNGA ' || (i % 5000), 1 FROM n"),
        {righe});
    db.exec(QStringLiteral("INSERT INTO testa (anno, numero, dataor, cliente, fl3ts) "
                           "SELECT DISTINCT bannoc, bnumer, '2024-03-05', 1, 'T' FROM movimenti"));
    ASSERT_TRUE(schemaupgrade::identitaDaFare(db));
    ASSERT_TRUE(schemaupgrade::barcodeDaFare(db));
    for (const auto &[tabella, colonna, indice] : tabelleBarcode)
        ASSERT_GT(barcodeImbottiti(db, tabella, colonna), 0) << tabella;
    ASSERT_TRUE(schemaupgrade::indiciMancanti(db).isEmpty());
    t.session().dati.close();
    t.session().client.close();
}

// Each table holds its identities whole or not at all: the column with every row given one, or no
// column. The barcodes are in their stored form whole, their index made, or not at all: as many
// padded as before and no index.
void interaOAssente(Database &db, int righe)
{
    for (const auto &[tabella, colonna, indice] : tabelleBarcode) {
        SCOPED_TRACE(tabella);
        const bool indicizzati = db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"),
                                          {QString::fromLatin1(indice)})
                                     .has_value();
        int prima = 0;
        for (int i = 0; i < (QByteArray(tabella) == "movimenti" ? righe : 5000); ++i)
            prima += i % 5000 % 3 == 0;
        EXPECT_EQ(barcodeImbottiti(db, tabella, colonna), indicizzati ? 0 : prima);
    }
    for (const char *tabella : {"testa", "movimenti"}) {
        SCOPED_TRACE(tabella);
        const QString t = QString::fromLatin1(tabella);
        if (db.fields(t).contains(QStringLiteral("identita"))) {
            EXPECT_EQ(
                db.scalar(
                      QStringLiteral("SELECT count(*) FROM %1 WHERE identita IS NULL OR identita = 0").arg(t))
                    .toInt(),
                0);
        }
    }
}

// After a start: every order and line of the `righe` is there, each with an identity of its own.
void ogniRigaConIdentita(Database &db, int righe)
{
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    for (const auto &[tabella, quante] :
         {std::pair("testa", (righe + 29) / 30), std::pair("movimenti", righe)}) {
        SCOPED_TRACE(tabella);
        const QString t = QString::fromLatin1(tabella);
        ASSERT_TRUE(db.fields(t).contains(QStringLiteral("identita")));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt(), quante);
        EXPECT_EQ(
            db.scalar(QStringLiteral("SELECT count(DISTINCT identita) FROM %1 WHERE identita <> 0").arg(t))
                .toInt(),
            quante);
    }
    EXPECT_FALSE(schemaupgrade::identitaDaFare(db));
    // Every barcode in its stored form: an EAN-8 of a line still finds its article.
    EXPECT_FALSE(schemaupgrade::barcodeDaFare(db));
    for (const auto &[tabella, colonna, indice] : tabelleBarcode)
        EXPECT_EQ(barcodeImbottiti(db, tabella, colonna), 0) << tabella;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM movimenti m WHERE NOT EXISTS (SELECT 1 FROM "
                                       "codean c WHERE c.eanare = m.eanrig AND c.codare = m.articoli)"))
                  .toInt(),
              0);
}

// The next start, the program's own with its window: it starts, and every order and line of the
// `righe` has an identity of its own.
void prossimoAvvio(CoreTestSession &t, int righe)
{
    MainWindowState state;
    ASSERT_TRUE(startup::run(t.session(), state, &ui::runInBackground)) << t.shown().join(u'|').toStdString();
    ogniRigaConIdentita(t.session().dati, righe);
    t.session().dati.close();
    t.session().client.close();
}

// A start of the program on the root, its long steps run as they come: how many times it showed the
// update window.
int finestreDellAvvio(const QString &root)
{
    Session s(root, std::make_unique<ScriptedMessageService>());
    MainWindowState state;
    int mostrati = 0;
    EXPECT_TRUE(startup::run(s, state, [&](const QString &, const startup::Passo &passo) {
        ++mostrati;
        passo({});
    }));
    return mostrati;
}

// Shows the program's main window, as the program's start does, while a timer looks at the
// start's window.
Visto avviaGuardando(Session &s)
{
    Visto visto;
    QTimer guarda;
    guarda.setInterval(20);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        QWidget *finestra = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(ui::backgroundJobWindow) && w->isVisible())
                finestra = w;
        if (!finestra) {
            ++visto.giriSenzaFinestra;
            return;
        }
        ++visto.volte;
        const auto *bar = finestra->findChild<QProgressBar *>();
        if (visto.valori.isEmpty() || visto.valori.last() != bar->value())
            visto.valori << bar->value();
        if (const auto *label = finestra->findChild<QLabel *>())
            visto.testo = label->text();
        if (visto.immagine.isNull() && bar->value() > 0)
            visto.immagine = finestra->grab();
    });
    guarda.start();
    s.windows().show(win::Main);
    guarda.stop();
    return visto;
}

// The start's window showed while the event loop went on, said what it did and where, and its bar
// moved forwards through several values; the start went on to its main window, with nothing to
// tell, the start's window gone.
void finestraConBarraMobile(const Visto &visto, const CoreTestSession &t, Session &s, const QString &png)
{
    EXPECT_GT(visto.giriSenzaFinestra, 0);
    ASSERT_GT(visto.volte, 2) << "the start's window never showed";
    EXPECT_TRUE(visto.testo.startsWith(QStringLiteral("Aggiornamento dell'archivio…")))
        << visto.testo.toStdString();
    EXPECT_TRUE(visto.testo.contains(QDir::toNativeSeparators(t.datiPath()))) << visto.testo.toStdString();
    EXPECT_GE(visto.valori.size(), 3) << visto.valori.size();
    EXPECT_TRUE(std::is_sorted(visto.valori.begin(), visto.valori.end()));
    EXPECT_LE(visto.valori.last(), 1000);

    // Looked at by eye: the text and the bar fit.
    ASSERT_FALSE(visto.immagine.isNull());
    const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
    QDir().mkpath(dir);
    visto.immagine.save(dir + u'/' + png);
    EXPECT_GT(coloriDistinti(visto.immagine), 3);

    EXPECT_TRUE(s.windows().isOpen(win::Main));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String(ui::backgroundJobWindow) && w->isVisible());
}

TEST(AggiornamentoArchivio, TheFirstStartOnALargeOlderDatabaseShowsItsWorkWithAMovingBar)
{
    CoreTestSession t;
    databaseVecchio(t, 150000);

    auto *messages = new ScriptedMessageService;
    Session s(t.root(), std::unique_ptr<MessageService>(messages));
    app::registerWindows(s);
    const Visto visto = avviaGuardando(s);
    finestraConBarraMobile(visto, t, s, QStringLiteral("aggiornamento_archivio.png"));
    EXPECT_TRUE(schemaupgrade::indiciMancanti(s.dati).isEmpty());
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(u'|').toStdString();
    s.windows().unload(win::Main);
}

// The first start on a large database of the previous version gives its orders and lines their
// identities, and its barcodes their stored form, inside the same window, its bar moving as they
// are written.
TEST(AggiornamentoArchivio, TheIdentitiesOfALargeDatabaseOfThePreviousVersionAreGivenBehindAMovingBar)
{
    CoreTestSession t;
    const int righe = 300000;
    databasePrecedente(t, righe);

    auto *messages = new ScriptedMessageService;
    Session s(t.root(), std::unique_ptr<MessageService>(messages));
    app::registerWindows(s);
    const Visto visto = avviaGuardando(s);
    finestraConBarraMobile(visto, t, s, QStringLiteral("aggiornamento_identita.png"));
    ogniRigaConIdentita(s.dati, righe);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(u'|').toStdString();
    s.windows().unload(win::Main);
}

// A database that has its indexes starts without the window; a step that fails tells its failure
// at the start, which stops there.
TEST(AggiornamentoArchivio, NoWindowWithoutWorkAndAFailureIsTold)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA DI PROVA")}});
    ASSERT_TRUE(schemaupgrade::indiciMancanti(t.session().dati).isEmpty());
    t.session().dati.close();
    t.session().client.close();
    EXPECT_EQ(finestreDellAvvio(t.root()), 0);

    // The step fails on its own thread (as on a full disk): the start says so and stops.
    CoreTestSession v;
    databaseVecchio(v, 10);
    auto *messages = new ScriptedMessageService;
    Session s(v.root(), std::unique_ptr<MessageService>(messages));
    MainWindowState state;
    const bool avviato = startup::run(s, state, [](const QString &, const startup::Passo &passo) {
        ui::runInBackground(QStringLiteral("prova"), [&passo](const auto &avanzamento) {
            passo(avanzamento);
            throw DbError("il disco è pieno");
        });
    });
    EXPECT_FALSE(avviato);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().first().contains(QStringLiteral("il disco è pieno")))
        << messages->texts().first().toStdString();
}

// Every index of a database made from the base layout, by its name, and the statement SQLite keeps
// of it: what the layout names, read from the database it makes, not from the start's own list.
std::vector<std::pair<QString, QString>> indiciDi(Database &db)
{
    std::vector<std::pair<QString, QString>> indici;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"));
    while (q.next())
        indici.emplace_back(q.value(0).toString(), q.value(1).toString());
    return indici;
}

// An archive that lacks one index of the layout, whichever: its first start makes it, as a new
// database has it, in the update window whose bar goes to its end; the start after finds nothing
// to do. Each index dropped in turn from a database with a few rows in every table it indexes.
TEST(AggiornamentoArchivio, EveryIndexOfTheLayoutAnArchiveLacksIsMadeAtItsFirstStart)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio(settings::negozioNuovo());
    Database &db = t.session().dati;
    db.exec(QStringLiteral("INSERT INTO articolo (codart, desart, colli, quantiuo, numoff) VALUES "
                           "(1, 'A', 2, 1, 3), (2, 'B', 0, 0, 0)"));
    db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES ('8001234567897', 1), ('A1', 2)"));
    db.exec(QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns, articoli, identita) VALUES "
                           "(2024, 1, 1, 1, 7)"));
    const std::vector<std::pair<QString, QString>> indici = indiciDi(db);
    // The layout's indexes of every kind: plain, unique, partial, on an expression, of the identities.
    for (const char *nome : {"codean_keyean", "codean_codare", "articolo_offerte", "articolo_primary",
                             "codean_lunghezza", "movimenti_senzaIdentita", "fogli_importati_primo"})
        ASSERT_TRUE(std::any_of(indici.begin(), indici.end(), [&](const auto &i) { return i.first == nome; }))
            << nome;
    db.close();
    t.session().client.close();

    for (const auto &[nome, sql] : indici) {
        SCOPED_TRACE(nome.toStdString());
        {
            Database vecchio;
            ASSERT_TRUE(vecchio.open(t.datiPath()));
            vecchio.exec(QStringLiteral("DROP INDEX ") + nome);
        }
        for (const bool prima : {true, false}) {
            Session s(t.root(), std::make_unique<ScriptedMessageService>());
            MainWindowState state;
            int mostrati = 0;
            int barra = -1;
            ASSERT_TRUE(startup::run(s, state, [&](const QString &testo, const startup::Passo &passo) {
                ++mostrati;
                EXPECT_TRUE(testo.startsWith(QStringLiteral("Aggiornamento dell'archivio…")));
                passo([&barra](int millesimi) { barra = millesimi; });
            }));
            EXPECT_EQ(mostrati, prima ? 1 : 0);
            if (prima) {
                EXPECT_EQ(barra, 1000);
            }
            EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {nome})
                          .toString(),
                      sql);
            EXPECT_EQ(indiciDi(s.dati), indici);
        }
    }
}

// A unique index whose table holds one key twice (a database filled by another program): the start
// goes on without it, keeping every row, and does not try again at every start.
TEST(AggiornamentoArchivio, AUniqueIndexOverRowsWithAKeyTwiceIsLeftOut)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio(settings::negozioNuovo());
    Database &db = t.session().dati;
    db.exec(QStringLiteral("DROP INDEX listini_codlis"));
    db.exec(QStringLiteral(
        "INSERT INTO listini (codlis, dsclistino) VALUES ('01', 'A'), ('01', 'B'), (NULL, 'C'), "
        "(NULL, 'D')"));
    EXPECT_TRUE(schemaupgrade::indiciMancanti(db).isEmpty());
    db.exec(QStringLiteral("DELETE FROM listini WHERE dsclistino = 'B'"));
    // Without the key twice (keys left empty are no key) it is made.
    EXPECT_EQ(schemaupgrade::indiciMancanti(db), QStringList{QStringLiteral("listini_codlis")});
    db.exec(QStringLiteral("INSERT INTO listini (codlis, dsclistino) VALUES ('01', 'B')"));
    db.close();
    t.session().client.close();

    EXPECT_EQ(finestreDellAvvio(t.root()), 0);
    ASSERT_TRUE(db.open(t.datiPath()));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM listini")).toInt(), 4);
    EXPECT_TRUE(db.indexColumns(QStringLiteral("listini"), QStringLiteral("codlis")).isEmpty());
}

// A child process starts as the program does on a database of the previous version, and is killed
// (SIGKILL) at a point of its identity or barcode upgrade, each named by the statements SQLite ran:
// "dopo:A|B" once B has ended after A, "durante:A" while A runs (when its bar moves). The next start
// leaves no order or line without an identity, and no barcode outside its stored form.

const char *const radiceVariabile = "TARVEK_IDENTITA_ROOT";
const char *const fermataVariabile = "TARVEK_IDENTITA_STOP";

// Where the child stops, and how far it went.
struct Fermata
{
    QByteArray quando;          // "dopo" or "durante"
    QList<QByteArray> sequenza; // the statements' beginnings, in the order they run
    qsizetype visti = 0;        // those ended so far
};
Fermata fermata;
thread_local QByteArray inCorso; // the statement this thread's connection runs

[[noreturn]] void fermati()
{
    std::fputs("@@stop\n", stdout);
    std::fflush(stdout);
    std::getchar();
    std::_Exit(9);
}

int traccia(unsigned tipo, void *, void *p, void *)
{
    const QByteArray sql(sqlite3_sql(static_cast<sqlite3_stmt *>(p)));
    if (tipo == SQLITE_TRACE_STMT) {
        inCorso = sql;
        return 0;
    }
    inCorso.clear();
    if (fermata.visti < fermata.sequenza.size() && sql.startsWith(fermata.sequenza[fermata.visti]) &&
        ++fermata.visti == fermata.sequenza.size() && fermata.quando == "dopo")
        fermati();
    return 0;
}

int conTraccia(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &traccia, nullptr);
    return SQLITE_OK;
}

} // namespace

// The child's side; run only by the kill test below.
TEST(AggiornamentoArchivioChild, DISABLED_Avvio)
{
    const QString root = qEnvironmentVariable(radiceVariabile);
    ASSERT_FALSE(root.isEmpty());
    const QList<QByteArray> punto = qgetenv(fermataVariabile).split(':');
    if (punto.size() == 2) {
        fermata.quando = punto[0];
        fermata.sequenza = punto[1].split('|');
    }
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&conTraccia));
    Session s(root, std::make_unique<ScriptedMessageService>(),
              std::make_unique<FixedPrinterList>(QStringList{QStringLiteral("PDFCreator")},
                                                 QStringLiteral("PDFCreator")));
    MainWindowState state;
    // The program's own window for the start's long step; the bar's moves tell where it is.
    const bool avviato = startup::run(s, state, [](const QString &testo, const startup::Passo &passo) {
        ui::runInBackground(testo, [&passo](const std::function<void(int)> &avanzamento) {
            passo([&avanzamento](int millesimi) {
                const bool durante = fermata.quando == "durante" &&
                                     fermata.visti + 1 == fermata.sequenza.size() &&
                                     inCorso.startsWith(fermata.sequenza.last());
                if (durante)
                    fermati();
                avanzamento(millesimi);
            });
        });
    });
    ASSERT_TRUE(avviato);
    std::fputs("@@done\n", stdout);
    std::fflush(stdout);
}

namespace {

TEST(AggiornamentoArchivio, AStartKilledInTheIdentityUpgradeLeavesItWholeOrAbsentAndTheNextOneEndsIt)
{
    const int righe = 3000;
    const struct
    {
        const char *punto;
        bool intera;  // what the kill leaves: the identities whole, else none at all
        bool barcode; // the barcodes in their stored form, else as they were
    } punti[] = {
        {"dopo:ALTER TABLE testa ADD COLUMN identita", false, false},
        {"dopo:ALTER TABLE movimenti ADD COLUMN identita", false, false},
        {"durante:UPDATE movimenti SET identita", false, false},
        {"dopo:UPDATE movimenti SET identita", false, false},
        {"dopo:UPDATE movimenti SET identita|CREATE INDEX movimenti_senzaIdentita", false, false},
        {"dopo:UPDATE movimenti SET identita|COMMIT", true, false},
        {"dopo:UPDATE codean SET eanare", true, false},
        {"durante:UPDATE movimenti SET eanrig", true, false},
        {"dopo:UPDATE movimenti SET eanrig|CREATE INDEX movimenti_barcodeDaFormare", true, false},
        {"dopo:UPDATE movimenti SET eanrig|COMMIT", true, true},
        {"", true, true}, // the whole start
    };
    for (const auto &p : punti) {
        SCOPED_TRACE(p.punto);
        CoreTestSession t;
        databasePrecedente(t, righe);

        QProcess child;
        QProcessEnvironment variabili;
        variabili.insert(QString::fromLatin1(radiceVariabile), t.root());
        variabili.insert(QString::fromLatin1(fermataVariabile), QString::fromLatin1(p.punto));
        ASSERT_TRUE(
            startCaseInChild(child, QStringLiteral("AggiornamentoArchivioChild.DISABLED_Avvio"), variabili));
        QByteArray detto;
        while (detto.isEmpty() && (child.canReadLine() || child.waitForReadyRead(60000)))
            while (child.canReadLine() && detto.isEmpty())
                if (const QByteArray line = child.readLine().trimmed(); line.startsWith("@@"))
                    detto = line.mid(2);
        if (detto == "stop")
            child.kill();
        child.waitForFinished(60000);
        ASSERT_EQ(detto, *p.punto ? QByteArray("stop") : QByteArray("done")) << child.readAll().toStdString();

        {
            Database db;
            ASSERT_TRUE(db.open(t.datiPath()));
            interaOAssente(db, righe);
            EXPECT_EQ(db.fields(QStringLiteral("movimenti")).contains(QStringLiteral("identita")), p.intera);
            EXPECT_EQ(!schemaupgrade::barcodeDaFare(db), p.barcode);
        }
        prossimoAvvio(t, righe);
    }
}

// A start on a disk with little room left (a real small file system, filled) gives the identities
// whole or fails naming the full disk, leaving none; once there is room, the next start gives them.
TEST(AggiornamentoArchivio, AStartOnAFullDiskLeavesTheIdentitiesWholeOrAbsentAndTheNextOneEndsIt)
{
    const int righe = 30000;
    for (const qint64 libero :
         {qint64(0), qint64(64 * 1024), qint64(1024 * 1024), qint64(4 * 1024 * 1024), qint64(-1)}) {
        SCOPED_TRACE(libero);
        CoreTestSession t;
        const QString tarvek = t.local(QStringLiteral("C:\\tarvek"));
        ASSERT_TRUE(QDir().mkpath(tarvek));
        SmallDisk disco(tarvek, 48 * 1024);
        if (!disco.mounted())
            GTEST_SKIP() << disco.error().toStdString();
        databasePrecedente(t, righe);
        if (libero >= 0)
            disco.leaveFree(libero);

        MainWindowState state;
        const bool avviato = startup::run(t.session(), state, &ui::runInBackground);
        const QString detto = t.shown().join(u'|');
        EXPECT_EQ(detto.contains(QStringLiteral("il disco è pieno")), !avviato) << detto.toStdString();
        if (libero >= 0 && libero <= 4 * 1024 * 1024) {
            EXPECT_FALSE(avviato);
        }
        t.session().dati.close();
        t.session().client.close();
        {
            Database db;
            if (db.open(t.datiPath()))
                interaOAssente(db, righe);
        }

        // Room again: the next start.
        QFile::remove(tarvek + QStringLiteral("/riempimento"));
        prossimoAvvio(t, righe);
    }
}

} // namespace
