// Quick line entry on the generated catalogue of 100,000 articles: the look-ups by barcode
// (codean, then the article) and by article code; and a CONFERMA as the clerk waits for it, from
// the key to the painted windows (main window, order list, editor, quick entry), on orders of
// 1,000 and 30,000 lines, beside its floors: the same windows repainting what it repaints with
// nothing changed (alone, and after each CONFERMA in the same run), the windows repainted whole, and
// the line's writes alone.
#include "app/windowcatalog.h"
#include "bench/benchdata.h"
#include "bench/benchorder.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "core/windownames.h"
#include "orders/lists/ord01logic.h"
#include "orders/lists/ord03.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "platform/ui/sqlgridmodel.h"

#include <benchmark/benchmark.h>
#include <map>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

struct Catalogo : benchsupport::OpenDatabase
{
    QStringList barcode; // a sample of the catalogue's barcodes
    QStringList codici;  // and of its article codes

    Catalogo()
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY random() LIMIT 4096"));
        while (q.next()) {
            barcode << q.value(0).toString();
            codici << q.value(1).toString();
        }
        if (barcode.isEmpty())
            throw std::runtime_error("the catalogue has no barcodes");
    }
};

// One catalogue for every benchmark of the run.
Catalogo &catalogo()
{
    return benchsupport::fixture<Catalogo>();
}

void misura(benchmark::State &state, const QStringList &testi, orders::veloce::Modo modo)
{
    Database &db = catalogo().db;
    qsizetype i = 0;
    for (auto _ : state) {
        const auto codice = orders::veloce::classificaInvio(testi.at(i++ % testi.size()), modo);
        auto a = orders::veloce::trovaArticolo(db, codice);
        if (!a) {
            state.SkipWithError("article not found");
            break;
        }
        benchmark::DoNotOptimize(a);
    }
}

void BM_QuickEntryByBarcode(benchmark::State &state)
{
    misura(state, catalogo().barcode, orders::veloce::Modo::CodiceEan);
}
BENCHMARK(BM_QuickEntryByBarcode)->Unit(benchmark::kMicrosecond);

void BM_QuickEntryByCode(benchmark::State &state)
{
    misura(state, catalogo().codici, orders::veloce::Modo::NrRiga);
}
BENCHMARK(BM_QuickEntryByCode)->Unit(benchmark::kMicrosecond);

// The clerk's desk as the program leaves it: a root whose main database is the generated one
// (100,000 articles), the main window, the order list ("Gestione") with an order of the year
// chosen, the editor on that order and quick entry beside it ("Inserimento Veloce"). The windows
// are shown on the platform the run is given (offscreen by default; QT_QPA_PLATFORM=xcb under
// Xvfb), in the program's locale.
struct Banco
{
    QTemporaryDir root;
    ScriptedMessageService *messages = nullptr;
    std::unique_ptr<Session> session;
    qint32 anno = 0;
    std::map<int, qint32> ordini; // lines -> order number
    QStringList barcode;          // what the scanner reads

    Banco()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QDir(root.path()).mkpath(QStringLiteral("tarvek"));
        QString error;
        if (!benchdata::generate(root.filePath(QStringLiteral("tarvek/dati.db")), {}, &error))
            throw std::runtime_error(error.toStdString());
        auto scripted = std::make_unique<ScriptedMessageService>();
        messages = scripted.get();
        session = std::make_unique<Session>(root.path(), std::move(scripted));
        Session &s = *session;
        app::registerWindows(s);
        // The main window's load is the start-up: it opens the databases.
        if (!s.windows().show(win::Main) || !s.dati.isOpen())
            throw std::runtime_error("the main window did not start");
        anno = s.today().year();
        for (int righe : {1000, 30000})
            ordini[righe] = benchorder::ordine(s.dati, anno, righe);
        QSqlQuery q = s.dati.exec(QStringLiteral("SELECT eanare FROM codean ORDER BY random() LIMIT 4096"));
        while (q.next())
            barcode << q.value(0).toString();
    }

    ~Banco() { session->windows().unloadAll(); }

    static void clicca(QWidget &window, const char *name)
    {
        auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
        if (!button)
            throw std::runtime_error(name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The order list on the order of `righe` lines, the editor on that order and its quick
    // entry; the quick-entry window, every window painted. The list opens the editor closing
    // itself: the editor opens here as an import opens it, with the list left open behind.
    QWidget *apri(int righe)
    {
        Session &s = *session;
        s.windows().unload(win::ord02);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each run starts on an order of its size: the runs before it grew the last one, and an
        // order takes no more lines than its numbers hold.
        if (this->righe(righe) != righe)
            ordini[righe] = benchorder::ordine(s.dati, anno, righe);
        if (!s.windows().isOpen(win::Ord03)) {
            QWidget *principale = s.windows().find(win::Main);
            if (!principale)
                return nullptr;
            clicca(*principale, "Command3"); // "Gestione"
        }
        auto *lista = s.windows().find<Ord03>(win::Ord03);
        if (!lista)
            return nullptr;
        const int riga = rigaInLista(righe);
        if (riga < 0)
            return nullptr;
        const QModelIndex cella = lista->griglia()->index(riga, orders::lista::ColNumero);
        lista->flex1()->scrollTo(cella);
        QTest::mouseClick(lista->flex1()->viewport(), Qt::LeftButton, {},
                          lista->flex1()->visualRect(cella).center());
        s.codice_cliente = 1;
        s.inserimento_automatico = 0;
        QWidget *editor = s.windows().show(win::ord02);
        if (!editor)
            return nullptr;
        clicca(*editor, "Command5"); // "Inserimento Veloce"
        QWidget *quick = s.windows().find(win::Ord01);
        if (quick)
            for (QWidget *w : finestre())
                if (!QTest::qWaitForWindowExposed(w))
                    return nullptr;
        dipingi();
        return quick;
    }

    // The row of the order of `righe` lines in the order list.
    int rigaInLista(int righe) const
    {
        auto *lista = session->windows().find<Ord03>(win::Ord03);
        if (!lista)
            return -1;
        ui::SqlGridModel *elenco = lista->griglia();
        elenco->fetchAll();
        for (int r = 0; r < elenco->rowCount(); ++r)
            if (elenco->value(r, orders::lista::ColNumero).toInt() == ordini.at(righe))
                return r;
        return -1;
    }

    // The windows on screen.
    static QList<QWidget *> finestre()
    {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                out << w;
        return out;
    }

    // What the clerk waits for after a key: the events it posted run, the windows paint what
    // changed and hand it to the screen, until nothing is left to do (a grid lays its rows out
    // from a timer, then asks to be painted again).
    static void dipingi()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    }

    int righe(int ordine)
    {
        return session->dati
            .scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                    {anno, ordini.at(ordine)})
            .toInt();
    }
};

Banco &banco()
{
    return benchsupport::fixture<Banco>();
}

// 300 lines a run; fewer under an instruction count (TARVEK_BENCH_ITERATIONS).
int iterazioni()
{
    const int n = qEnvironmentVariableIntValue("TARVEK_BENCH_ITERATIONS");
    return n > 0 ? n : 300;
}

// The timed steps, apart so that an instruction count (valgrind --tool=callgrind
// --toggle-collect='*confermaRiga*') takes them alone.
[[gnu::noinline]] void confermaRiga(QLineEdit *colliw)
{
    QTest::keyClick(colliw, Qt::Key_Return);
    Banco::dipingi();
}

// A place to repaint: a widget, or a rectangle of it.
struct Area
{
    QWidget *widget;
    QRect rect; // null: the whole widget
};

[[gnu::noinline]] void ridipingi(const std::vector<Area> &aree)
{
    for (const Area &a : aree) {
        if (a.rect.isNull())
            a.widget->update();
        else
            a.widget->update(a.rect);
    }
    Banco::dipingi();
}

// Every widget of the windows on screen, each on its own: a window's update() alone leaves its
// grids and their headers as they were painted.
std::vector<Area> finestreIntere()
{
    std::vector<Area> aree;
    for (QWidget *w : Banco::finestre()) {
        aree.push_back({w, {}});
        for (QWidget *figlio : w->findChildren<QWidget *>())
            aree.push_back({figlio, {}});
    }
    return aree;
}

// What a CONFERMA repaints: the boxes quick entry empties, the editor's totals, the row of the
// line written (the whole grid when the line opened a new page, which the grid shows alone), and
// the amounts of the order's row in the list. The column titles stay as they were. Empty when a
// window or a control is not there (a window closed, or not yet shown on the display).
std::vector<Area> areeConferma(Banco &b, int righe)
{
    WindowRegistry &windows = b.session->windows();
    std::vector<Area> aree;
    bool mancante = false;
    const auto caselle = [&](const QString &finestra, std::initializer_list<const char *> nomi) {
        QWidget *w = windows.find(finestra);
        for (const char *nome : nomi) {
            auto *casella = w ? w->findChild<QLineEdit *>(QLatin1String(nome)) : nullptr;
            mancante = mancante || !casella;
            aree.push_back({casella, {}});
        }
    };
    caselle(win::Ord01, {"codarw", "colliw", "descrw", "umw"});
    caselle(win::ord02, {"txtimp", "txttiva", "txttot", "totcow", "artiw"});
    QWidget *editor = windows.find(win::ord02);
    auto *griglia = editor ? editor->findChild<ui::GridView *>(QStringLiteral("flex1")) : nullptr;
    auto *lista = windows.find<Ord03>(win::Ord03);
    const int riga = lista ? b.rigaInLista(righe) : -1;
    if (mancante || !griglia || riga < 0)
        return {};
    const int ultima = griglia->model()->rowCount() - 1;
    if (ultima == 0)
        aree.push_back({griglia->viewport(), {}});
    else
        aree.push_back(
            {griglia->viewport(), QRect(0, griglia->rowViewportPosition(ultima), griglia->viewport()->width(),
                                        griglia->rowHeight(ultima))});
    for (int c : {orders::lista::ColImpon, orders::lista::ColIva, orders::lista::ColTotale})
        aree.push_back(
            {lista->flex1()->viewport(), lista->flex1()->visualRect(lista->griglia()->index(riga, c))});
    return aree;
}

// The clerk at quick entry on the order of `righe` lines: one scan is the barcode and Enter in
// the code box (the article shows, quantity 1), the CONFERMA is Enter in the quantity box.
class Cassa
{
public:
    Cassa(Banco &b, int righe) : m_banco(b), m_righe(righe)
    {
        QWidget *quick = b.apri(righe);
        if (!quick)
            return;
        m_codarw = quick->findChild<QLineEdit *>(QStringLiteral("codarw"));
        m_colliw = quick->findChild<QLineEdit *>(QStringLiteral("colliw"));
        if (!aperta())
            return;
        // One line first: what the editor's opening left behind is not measured (nor counted).
        leggi();
        QTest::keyClick(m_colliw, Qt::Key_Return);
        Banco::dipingi();
        m_prima = b.righe(righe);
        b.messages->clear();
    }

    bool aperta() const { return m_codarw && m_colliw; }
    void leggi()
    {
        if (!aperta())
            return;
        QTest::keyClicks(m_codarw, m_banco.barcode.at(m_letti++ % m_banco.barcode.size()));
        QTest::keyClick(m_codarw, Qt::Key_Return);
        Banco::dipingi();
    }
    void conferma()
    {
        if (aperta())
            confermaRiga(m_colliw);
    }
    // Every CONFERMA wrote its line, showed no message and put the cursor back in the empty
    // barcode box.
    bool riuscita(benchmark::IterationCount conferme) const
    {
        return aperta() && m_banco.righe(m_righe) - m_prima == int(conferme) &&
               m_banco.messages->shown().empty() && m_codarw->hasFocus() && m_codarw->text().isEmpty();
    }

private:
    Banco &m_banco;
    int m_righe;
    // Guarded: a window closed under the run leaves them null, not dangling.
    QPointer<QLineEdit> m_codarw;
    QPointer<QLineEdit> m_colliw;
    qsizetype m_letti = 0;
    int m_prima = 0;
};

// One line through the window as the clerk scans it; the CONFERMA is timed to the painted
// windows.
void BM_QuickEntryConfirm(benchmark::State &state)
{
    Cassa cassa(banco(), int(state.range(0)));
    if (!cassa.aperta()) {
        state.SkipWithError("quick entry did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        cassa.leggi();
        state.ResumeTiming();
        cassa.conferma();
    }
    if (!cassa.riuscita(state.iterations()))
        state.SkipWithError("a line was not written");
}
BENCHMARK(BM_QuickEntryConfirm)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(iterazioni())
    ->Unit(benchmark::kMicrosecond);

// Its floor: the same windows in the same states, repainting what a CONFERMA repaints with
// nothing changed (each line is scanned and confirmed outside the timing).
void BM_QuickEntryRepaintFloor(benchmark::State &state)
{
    const int righe = int(state.range(0));
    Cassa cassa(banco(), righe);
    if (!cassa.aperta()) {
        state.SkipWithError("quick entry did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        cassa.leggi();
        cassa.conferma();
        const std::vector<Area> aree = areeConferma(banco(), righe);
        if (aree.empty()) {
            state.SkipWithError("a window is gone");
            break;
        }
        state.ResumeTiming();
        ridipingi(aree);
    }
}
BENCHMARK(BM_QuickEntryRepaintFloor)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(iterazioni())
    ->Unit(benchmark::kMicrosecond);

// The two side by side: each CONFERMA, then at once its floor on the windows it left, so that
// what the machine does meanwhile weighs on both alike. The time is the CONFERMA's; the counters
// give the CPU of each and their ratio over the run.
void BM_QuickEntryConfirmBesideFloor(benchmark::State &state)
{
    const int righe = int(state.range(0));
    Cassa cassa(banco(), righe);
    if (!cassa.aperta()) {
        state.SkipWithError("quick entry did not open");
        return;
    }
    double conferme = 0;
    double pavimento = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cassa.leggi();
        state.ResumeTiming();
        const double t0 = benchsupport::threadCpuMicros();
        cassa.conferma();
        const double t1 = benchsupport::threadCpuMicros();
        state.PauseTiming();
        const std::vector<Area> aree = areeConferma(banco(), righe);
        if (aree.empty()) {
            state.SkipWithError("a window is gone");
            break;
        }
        const double t2 = benchsupport::threadCpuMicros();
        ridipingi(aree);
        pavimento += benchsupport::threadCpuMicros() - t2;
        conferme += t1 - t0;
        state.ResumeTiming();
    }
    if (!cassa.riuscita(state.iterations()))
        state.SkipWithError("a line was not written");
    benchsupport::sideBySide(state, conferme, pavimento, "us", 1);
}
BENCHMARK(BM_QuickEntryConfirmBesideFloor)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(iterazioni())
    ->Unit(benchmark::kMicrosecond);

// The same windows repainted whole, every widget, with nothing changed.
void BM_QuickEntryRepaintWindows(benchmark::State &state)
{
    if (!banco().apri(int(state.range(0)))) {
        state.SkipWithError("quick entry did not open");
        return;
    }
    const std::vector<Area> aree = finestreIntere();
    for (auto _ : state)
        ridipingi(aree);
    state.counters["windows"] = double(Banco::finestre().size());
}
BENCHMARK(BM_QuickEntryRepaintWindows)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(iterazioni())
    ->Unit(benchmark::kMicrosecond);

// The writes alone on the same orders: the line's INSERT and the header's UPDATE through SQLite's
// C API, statements prepared once, in one transaction.
void BM_QuickEntryWriteFloor(benchmark::State &state)
{
    Banco &b = banco();
    const int righe = int(state.range(0));
    const qint32 numero = b.ordini.at(righe);
    const qint32 anno = b.anno;
    sqlite3 *h = b.session->dati.handle();
    auto prepare = [h](const char *sql) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
        return st;
    };
    sqlite3_stmt *line = prepare(
        "INSERT INTO movimenti (bannoc,bnumer,bns,bdator,articoli,eanrig,descrizione,unitam,imballo,prezzo,"
        "quantita,colli,totrig,iva,desgru,codgru,dessot,des50,tipoff,tipart,desfor,note,bflag1,bflag2,"
        "bflag3,sel) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt *header =
        prepare("UPDATE testa SET totale = ?, impon = ?, iva = ? WHERE anno = ? AND numero = ?");
    int bns = int(orders::nextLine(b.session->dati, anno, numero));
    bool ok = true;
    for (auto _ : state) {
        ok = ok && sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        int c = 1;
        sqlite3_bind_int(line, c++, anno);
        sqlite3_bind_int(line, c++, numero);
        sqlite3_bind_int(line, c++, bns++);
        sqlite3_bind_text(line, c++, "2099-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_int(line, c++, 1);
        sqlite3_bind_text(line, c++, "8000000000001", -1, SQLITE_STATIC);
        sqlite3_bind_text(line, c++, "ARTICOLO", -1, SQLITE_STATIC);
        sqlite3_bind_text(line, c++, "CT", -1, SQLITE_STATIC);
        sqlite3_bind_double(line, c++, 6);
        sqlite3_bind_double(line, c++, 1.234);
        sqlite3_bind_double(line, c++, 1);
        sqlite3_bind_double(line, c++, 6);
        sqlite3_bind_double(line, c++, 7.4);
        sqlite3_bind_int(line, c++, 10);
        for (; c <= 26; ++c)
            sqlite3_bind_null(line, c);
        ok = ok && sqlite3_step(line) == SQLITE_DONE;
        sqlite3_reset(line);
        sqlite3_bind_double(header, 1, 1234.5);
        sqlite3_bind_double(header, 2, 1122.27);
        sqlite3_bind_double(header, 3, 112.23);
        sqlite3_bind_int(header, 4, anno);
        sqlite3_bind_int(header, 5, numero);
        ok = ok && sqlite3_step(header) == SQLITE_DONE;
        sqlite3_reset(header);
        ok = ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_finalize(line);
    sqlite3_finalize(header);
    if (!ok)
        state.SkipWithError(sqlite3_errmsg(h));
}
BENCHMARK(BM_QuickEntryWriteFloor)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(iterazioni())
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The CONFERMA's goal (1.5 times the narrow floor) holds as a desktop paints.
    return benchsupport::run(argc, argv, benchsupport::Platform::Xcb);
}
