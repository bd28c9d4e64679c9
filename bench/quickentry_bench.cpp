// Quick line entry on the generated catalogue of 100,000 articles: the look-ups by barcode
// (codean, then the article) and by article code; and a line confirmed through the window beside
// the editor, on orders of 1,000 and 30,000 lines, against its floor.
#include "bench/benchdata.h"
#include "bench/benchorder.h"
#include "bench/benchsupport.h"
#include "core/session.h"
#include "orders/catalog.h"
#include "orders/lists/catalog_lists.h"
#include "orders/lists/ord01logic.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"

#include <benchmark/benchmark.h>
#include <map>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <stdexcept>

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

// The editor and quick entry on a generated database whose year 2099 holds an order of each size.
struct Banco
{
    static constexpr qint32 anno = 2099;

    benchsupport::GeneratedDatabase data;
    ScriptedMessageService *messages = nullptr;
    std::unique_ptr<Session> session;
    std::map<int, qint32> ordini; // lines -> order number
    QStringList barcode;          // what the scanner reads

    Banco()
    {
        auto scripted = std::make_unique<ScriptedMessageService>();
        messages = scripted.get();
        session = std::make_unique<Session>(data.dir.path(), std::move(scripted));
        Session &s = *session;
        QString error;
        if (!s.dati.open(data.path, &error))
            throw std::runtime_error(error.toStdString());
        for (int righe : {1000, 30000})
            ordini[righe] = benchorder::ordine(s.dati, anno, righe);
        QSqlQuery q = s.dati.exec(QStringLiteral("SELECT eanare FROM codean ORDER BY random() LIMIT 4096"));
        while (q.next())
            barcode << q.value(0).toString();
        registerOrd02(s.windows(), s);
        registerListWindows(s.windows(), s);
    }

    ~Banco() { session->windows().unloadAll(); }

    // The editor on the order of `righe` lines and its quick entry beside it ("Inserimento
    // Veloce"); the quick-entry window.
    QWidget *apri(int righe)
    {
        Session &s = *session;
        s.windows().unloadAll();
        s.orderHandOver().makeCurrent(anno, ordini.at(righe), QString());
        s.codice_cliente = 1;
        s.codice_listino = QStringLiteral("01");
        s.inserimento_automatico = 0;
        QWidget *editor = s.windows().show(QStringLiteral("ord02"));
        if (!editor)
            return nullptr;
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("Command5")), Qt::LeftButton);
        return s.windows().find(QStringLiteral("Ord01"));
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

// One line through the window as the clerk scans it: the barcode and Enter in the code box (the
// article shows, quantity 1), then the CONFERMA, which is timed: Enter in the quantity box.
void BM_QuickEntryConfirm(benchmark::State &state)
{
    Banco &b = banco();
    const int righe = int(state.range(0));
    QWidget *quick = b.apri(righe);
    if (!quick) {
        state.SkipWithError("quick entry did not open");
        return;
    }
    auto *codarw = quick->findChild<QLineEdit *>(QStringLiteral("codarw"));
    auto *colliw = quick->findChild<QLineEdit *>(QStringLiteral("colliw"));
    qsizetype i = 0;
    const auto leggi = [&] {
        codarw->clear();
        QTest::keyClicks(codarw, b.barcode.at(i++ % b.barcode.size()));
        QTest::keyClick(codarw, Qt::Key_Return);
    };
    // One line before the timing: what the editor's opening left behind is not measured.
    leggi();
    QTest::keyClick(colliw, Qt::Key_Return);
    const int prima = b.righe(righe);
    b.messages->clear();
    for (auto _ : state) {
        state.PauseTiming();
        leggi();
        state.ResumeTiming();
        QTest::keyClick(colliw, Qt::Key_Return);
    }
    if (b.righe(righe) - prima != int(state.iterations()) || !b.messages->shown().empty())
        state.SkipWithError("a line was not written");
    b.session->windows().unloadAll();
}
BENCHMARK(BM_QuickEntryConfirm)->Arg(1000)->Arg(30000)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The floor on the same orders: the line's INSERT and the header's UPDATE through SQLite's C API,
// statements prepared once, in one transaction.
void BM_QuickEntryConfirmFloor(benchmark::State &state)
{
    Banco &b = banco();
    const int righe = int(state.range(0));
    const qint32 numero = b.ordini.at(righe);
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
    int bns = int(orders::nextLine(b.session->dati, Banco::anno, numero));
    bool ok = true;
    for (auto _ : state) {
        ok = ok && sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        int c = 1;
        sqlite3_bind_int(line, c++, Banco::anno);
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
        sqlite3_bind_int(header, 4, Banco::anno);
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
BENCHMARK(BM_QuickEntryConfirmFloor)->Arg(1000)->Arg(30000)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
