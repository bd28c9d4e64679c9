#include "app/windowcatalog.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/windownames.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"
#include "platform/ui/backgroundjob.h"
#include "support/core_testsession.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

// The first start on a database made before the price list's indexes builds them, which takes
// seconds on a large catalogue: the start says what it does, with a bar that follows the building,
// and the windows go on being served meanwhile.

namespace {

// The indexes a database of an older program lacks.
const char *const indiciNuovi[] = {"articolo_desart",  "articolo_gruppo",    "articolo_albero",
                                   "articolo_ord",     "articolo_quantita",  "articolo_lista",
                                   "codean_lunghezza", "codean_nonnumerico", "movimenti_daInviare"};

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

TEST(AggiornamentoArchivio, TheFirstStartOnALargeOlderDatabaseShowsItsWorkWithAMovingBar)
{
    CoreTestSession t;
    databaseVecchio(t, 150000);

    auto *messages = new ScriptedMessageService;
    Session s(t.root(), std::unique_ptr<MessageService>(messages));
    app::registerWindows(s);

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

    // The event loop ran before the window showed and while it was up.
    EXPECT_GT(visto.giriSenzaFinestra, 0);
    ASSERT_GT(visto.volte, 2) << "the start's window never showed";
    EXPECT_TRUE(visto.testo.startsWith(QStringLiteral("Aggiornamento dell'archivio…")))
        << visto.testo.toStdString();
    EXPECT_TRUE(visto.testo.contains(QDir::toNativeSeparators(t.datiPath()))) << visto.testo.toStdString();
    // The bar moved forwards, through several values.
    EXPECT_GE(visto.valori.size(), 3) << visto.valori.size();
    EXPECT_TRUE(std::is_sorted(visto.valori.begin(), visto.valori.end()));
    EXPECT_LE(visto.valori.last(), 1000);

    // Looked at by eye: the text and the bar fit.
    ASSERT_FALSE(visto.immagine.isNull());
    const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
    QDir().mkpath(dir);
    visto.immagine.save(dir + QStringLiteral("/aggiornamento_archivio.png"));
    EXPECT_GT(coloriDistinti(visto.immagine), 3);

    // The start went on to its main window, the window gone and the indexes there.
    EXPECT_TRUE(s.windows().isOpen(win::Main));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String(ui::backgroundJobWindow) && w->isVisible());
    EXPECT_TRUE(schemaupgrade::indiciMancanti(s.dati).isEmpty());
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
    {
        Session s(t.root(), std::make_unique<ScriptedMessageService>());
        MainWindowState state;
        int mostrati = 0;
        ASSERT_TRUE(startup::run(s, state, [&](const QString &, const startup::Passo &) { ++mostrati; }));
        EXPECT_EQ(mostrati, 0);
    }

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

} // namespace
