// Sending on the generated catalogue: the order record file of 100 chosen orders of 50 lines (goal
// under 50 ms) and of one order of 30,000 lines (goal within 1.5x its floor), the department
// document of one order of 500 lines to a written PDF (goal under 300 ms), and the flyer workbooks
// of 20 orders with five flyers (one LibreOffice run). Each beside its floor: the chosen lines read
// over SQLite's C API and written as plain records; the order's lines by department drawn as plain
// text lines into a PDF of as many pages; the one conversion alone. The order of 30,000 lines is
// also timed with its floor run after each file, their ratio holding on a busy machine. "Crea file"
// takes the window's road: its progress told as it goes.
// "Invia" of the file of 30,000 lines: what it does under the archive's lock before the first byte
// (the file's digest, the carried lines read again and compared with what the file holds, the
// lines of another product sought), beside its floor: the file read and hashed, and the same lines
// with their article columns read by key over SQLite's C API and compared field by field with a
// kept copy. And the same check of a file of 10 lines on an archive holding 300,000 unsent lines of
// other orders, beside the same sending on an archive without them.
#include "bench/benchsupport.h"
#include "core/session.h"
#include "platform/workbook/office.h"
#include "sending/cartelle.h"
#include "sending/invio.h"
#include "sending/orderdocument.h"
#include "sending/ordfilebuild.h"
#include "tests/sending/flyer_fixture.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr qint32 anno = 2099;
// The catalogue of the archives "Invia" is timed on (--articles N).
int articoli = 100000;

using Ambiente = benchsupport::GeneratedSession;

// Order numbers 1-100 hold 50 lines each, order 101 holds 500, order 102 30,000.
Ambiente &ambiente()
{
    Ambiente &a = benchsupport::fixture<Ambiente>();
    if (!a.open())
        return a;
    Session &s = *a.session;
    s.unita_disco = QStringLiteral("C:");
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    s.tipo_file_ordine = 1;
    QDir().mkpath(s.local(QStringLiteral("C:\\tarvek")));

    Transaction tx(s.dati);
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = ' '"));
    QList<QSqlRecord> articoli;
    QSqlQuery q = s.dati.exec(
        QStringLiteral("SELECT codart, ea1art, desart, umart, imbart, ivart, przart, "
                       "tipart, codgru, desgru, dessot FROM articolo ORDER BY random() LIMIT 500"));
    while (q.next())
        articoli << q.record();
    const auto ordine = [&](qint32 numero, int righe) {
        s.dati.insert(QStringLiteral("testa"), {{QStringLiteral("anno"), anno},
                                                {QStringLiteral("numero"), numero},
                                                {QStringLiteral("codsede"), 0},
                                                {QStringLiteral("fl3ts"), QStringLiteral("I")},
                                                {QStringLiteral("sel"), QStringLiteral(" ")}});
        for (int i = 0; i < righe; ++i) {
            const QSqlRecord &art = articoli[(numero * 7 + i) % articoli.size()];
            s.dati.insert(QStringLiteral("movimenti"),
                          {{QStringLiteral("bannoc"), anno},
                           {QStringLiteral("bnumer"), numero},
                           {QStringLiteral("bns"), i + 1},
                           {QStringLiteral("articoli"), art.value(0)},
                           {QStringLiteral("eanrig"), art.value(1)},
                           {QStringLiteral("descrizione"), art.value(2)},
                           {QStringLiteral("unitam"), art.value(3)},
                           {QStringLiteral("imballo"), art.value(4)},
                           {QStringLiteral("iva"), art.value(5)},
                           {QStringLiteral("prezzo"), art.value(6)},
                           {QStringLiteral("quantita"), i % 7 + 1},
                           {QStringLiteral("totrig"), art.value(6).toDouble() * (i % 7 + 1)},
                           {QStringLiteral("tipart"), art.value(7)},
                           {QStringLiteral("codgru"), art.value(8)},
                           {QStringLiteral("desgru"), art.value(9)},
                           {QStringLiteral("dessot"), art.value(10)},
                           {QStringLiteral("bflag3"), 0}});
        }
    };
    for (qint32 n = 1; n <= 100; ++n)
        ordine(n, 50);
    ordine(101, 500);
    ordine(102, 30000);
    tx.commit();
    return a;
}

void scegli(Session &s, qint32 da, qint32 a)
{
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = CASE WHEN anno = ? AND numero BETWEEN ? AND ? "
                               "THEN 'X' ELSE ' ' END"),
                {anno, da, a});
}

// What "Crea file" of the window is given: the date, the year and its progress, which the window's
// bar shows (here the last share told is kept).
sending::OrdBuildInput comeLaFinestra(int *percento)
{
    return {QStringLiteral("01/01/2099"), QString::number(anno), true, [percento](int p) { *percento = p; }};
}

// "Crea file" of the orders da to a, which hold righe lines together.
void fileOrdine(benchmark::State &st, qint32 da, qint32 a, qsizetype righe)
{
    Session &s = *ambiente().session;
    scegli(s, da, a);
    sending::SendingState state;
    int percento = 0;
    const sending::OrdBuildInput input = comeLaFinestra(&percento);
    for (auto _ : st) {
        const auto r = sending::buildOrdFile(s, state, input, [](const QString &) {});
        if (r.outcome != sending::OrdBuildResult::Outcome::Built || r.selection.lines.size() != righe)
            st.SkipWithError("file non creato");
    }
}

void BM_FileOrdine100x50(benchmark::State &st)
{
    fileOrdine(st, 1, 100, 5000);
}
BENCHMARK(BM_FileOrdine100x50)->Unit(benchmark::kMillisecond);

void BM_FileOrdine30000(benchmark::State &st)
{
    fileOrdine(st, 102, 102, 30000);
}
BENCHMARK(BM_FileOrdine30000)->Unit(benchmark::kMillisecond)->MinTime(3);

// Reads the lines of the chosen orders over the C API, and gives each row's columns to `row`.
bool righeScelte(sqlite3 *h, const char *sql, const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int(st, 1, anno);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The floor of fileOrdine: the same lines read over the C API and written as plain records.
void fileOrdineFloor(benchmark::State &st, qint32 da, qint32 a, int righeAttese)
{
    Session &s = *ambiente().session;
    scegli(s, da, a);
    QTemporaryDir dir;
    for (auto _ : st) {
        QByteArray file;
        int righe = 0;
        const bool ok = righeScelte(
            s.dati.handle(),
            "SELECT t.numero, m.bns, m.articoli, m.eanrig, m.descrizione, m.unitam, m.imballo, m.quantita, "
            "m.prezzo, m.iva FROM testa t JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero "
            "WHERE t.anno = ? AND t.sel = 'X' ORDER BY t.numero, m.bns",
            [&](sqlite3_stmt *q) {
                ++righe;
                file += "20990101;001234;";
                for (int c = 0; c < 10; ++c) {
                    file += reinterpret_cast<const char *>(sqlite3_column_text(q, c));
                    file += ';';
                }
                file += "0;0;0;0;;0;\r\n";
            });
        QFile out(dir.filePath(QStringLiteral("ORD.TXT")));
        if (!ok || righe != righeAttese || !out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            st.SkipWithError("file non creato");
    }
}

void BM_FileOrdine100x50Floor(benchmark::State &st)
{
    fileOrdineFloor(st, 1, 100, 5000);
}
BENCHMARK(BM_FileOrdine100x50Floor)->Unit(benchmark::kMillisecond);

// The same records as the order file's, in its order, its article fields read with its join: the
// chosen lines over the C API, each record put together with snprintf. Whether all 30,000 went.
bool fileOrdine30000Floor(Session &s, const QTemporaryDir &dir)
{
    const auto testo = [](sqlite3_stmt *q, int c) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(q, c));
        return t ? t : "";
    };
    QByteArray file;
    int righe = 0;
    char record[512];
    const bool ok = righeScelte(
        s.dati.handle(),
        "SELECT m.articoli, m.eanrig, coalesce(a.desa50, m.descrizione), m.imballo, m.unitam, m.iva, "
        "m.quantita, a.data1, a.data2, a.tipoff, m.prezzo, a.tipart FROM testa t CROSS JOIN movimenti m "
        "ON m.bannoc = t.anno AND m.bnumer = t.numero LEFT JOIN articolo a ON a.codart = m.articoli "
        "WHERE t.anno = ? AND t.sel = 'X' AND trim(t.fl3ts) = 'I' AND coalesce(m.bflag3, 0) = 0 "
        "ORDER BY m.tipart, m.codgru, m.bannoc, m.bnumer, m.bns",
        [&](sqlite3_stmt *q) {
            ++righe;
            const int n = std::snprintf(
                record, sizeof record,
                "2099;001234;00102;01/01/"
                "2099;%09lld;%-13.13s;%-50.50s;%03.0f;%-2.2s;%-2.2s;%05.0f;%-10.10s;"
                "%-10.10s;%-1.1s;%09lld;%-1.1s; ;     ;\r\n",
                sqlite3_column_int64(q, 0), testo(q, 1), testo(q, 2), sqlite3_column_double(q, 3),
                testo(q, 4), testo(q, 5), sqlite3_column_double(q, 6), testo(q, 7), testo(q, 8), testo(q, 9),
                static_cast<long long>(sqlite3_column_double(q, 10) * 10000), testo(q, 11));
            file.append(record, std::min<int>(n, int(sizeof record) - 1));
        });
    file += "01/01/2099\r\nFINE FILE\r\n";
    QFile out(dir.filePath(QStringLiteral("ORD.TXT")));
    return ok && righe == 30000 && out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

void BM_FileOrdine30000Floor(benchmark::State &st)
{
    Session &s = *ambiente().session;
    scegli(s, 102, 102);
    QTemporaryDir dir;
    for (auto _ : st)
        if (!fileOrdine30000Floor(s, dir))
            st.SkipWithError("file non creato");
}
BENCHMARK(BM_FileOrdine30000Floor)->Unit(benchmark::kMillisecond)->MinTime(3);

// The two side by side: each "Crea file", then at once its floor, so that what the machine does
// meanwhile weighs on both alike; the counters give the CPU of each and their ratio.
void BM_FileOrdine30000BesideFloor(benchmark::State &st)
{
    Session &s = *ambiente().session;
    scegli(s, 102, 102);
    sending::SendingState state;
    int percento = 0;
    const sending::OrdBuildInput input = comeLaFinestra(&percento);
    QTemporaryDir dir;
    double cpu = 0;
    double floorCpu = 0;
    for (auto _ : st) {
        const double t0 = benchsupport::threadCpuMicros();
        const auto r = sending::buildOrdFile(s, state, input, [](const QString &) {});
        const double t1 = benchsupport::threadCpuMicros();
        const bool floorOk = fileOrdine30000Floor(s, dir);
        floorCpu += benchsupport::threadCpuMicros() - t1;
        cpu += t1 - t0;
        if (r.outcome != sending::OrdBuildResult::Outcome::Built || r.selection.lines.size() != 30000 ||
            percento != 100 || !floorOk)
            st.SkipWithError("file non creato");
    }
    benchsupport::sideBySide(st, cpu, floorCpu, "ms", 1000);
}
BENCHMARK(BM_FileOrdine30000BesideFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

// A built file and what it carries, as the sending window keeps them for "Invia".
struct Costruito
{
    sending::SentOrders inviati;
    QHash<QString, QByteArray> impronte;
};

Costruito costruisci(Session &s)
{
    sending::SendingState state;
    int percento = 0;
    const auto r = sending::buildOrdFile(s, state, comeLaFinestra(&percento), [](const QString &) {});
    if (r.outcome != sending::OrdBuildResult::Outcome::Built)
        throw std::runtime_error("file non creato");
    return {sending::SentOrders::from(r.selection, sending::Documento::FileOrdine),
            sending::impronteDi(s, {r.nomefile})};
}

// What "Invia" checks under the archive's lock before its first byte: the file still as built and
// every order still as the file carries it.
bool controlloInvia(Session &s, const Costruito &c)
{
    if (!sending::documentiCambiati(s, c.impronte).isEmpty())
        return false;
    Transaction blocco(s.dati);
    return sending::nonPiuDaInviare(s.dati, c.inviati).isEmpty();
}

// The floor's kept copy of a line: the order file's fields as the C API gives them.
struct Copia
{
    qint64 bns = 0;
    std::vector<std::string> testi;
    std::vector<double> numeri;
};

constexpr int testiFile[] = {1, 2, 3, 5, 6, 8, 9, 10, 12};
constexpr int numeriFile[] = {0, 4, 7, 11};

const char *const lineaPerChiave =
    "SELECT m.articoli, m.eanrig, m.descrizione, a.desa50, m.imballo, m.unitam, m.iva, m.quantita, a.data1, "
    "a.data2, a.tipoff, m.prezzo, a.tipart FROM movimenti m LEFT JOIN articolo a ON a.codart = m.articoli "
    "WHERE m.bannoc = ? AND m.bnumer = ? AND m.bns = ?";

std::string testoC(sqlite3_stmt *q, int c)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(q, c));
    return t ? std::string(t) : std::string();
}

// The floor of the check: the file read and hashed, each line read by its key under the archive's
// lock and compared with its copy (kept by the first call, in `copie`). Whether every line was found as kept.
bool controlloInviaFloor(Session &s, const QString &file, qint32 numero, int righe, std::vector<Copia> &copie)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    benchmark::DoNotOptimize(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    // Under the archive's lock, as "Invia" reads.
    Transaction blocco(s.dati);
    benchsupport::CStatements statements(s.dati.handle());
    sqlite3_stmt *q = statements.prepare(lineaPerChiave);
    const bool prima = copie.empty();
    bool uguali = true;
    for (int bns = 1; bns <= righe; ++bns) {
        if (!benchsupport::rigaPerChiave(q, anno, numero, bns))
            return false;
        if (prima) {
            Copia c{bns, {}, {}};
            for (int t : testiFile)
                c.testi.push_back(testoC(q, t));
            for (int n : numeriFile)
                c.numeri.push_back(sqlite3_column_double(q, n));
            copie.push_back(std::move(c));
        } else {
            const Copia &c = copie[size_t(bns - 1)];
            for (size_t i = 0; i < std::size(testiFile); ++i) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(q, testiFile[i]));
                uguali = uguali && c.testi[i] == (t ? t : "");
            }
            for (size_t i = 0; i < std::size(numeriFile); ++i)
                uguali = uguali && c.numeri[i] == sqlite3_column_double(q, numeriFile[i]);
        }
    }
    return uguali;
}

// "Invia" of order 102's file, each check followed at once by its floor.
void BM_Invia30000BesideFloor(benchmark::State &st)
{
    Session &s = *ambiente().session;
    scegli(s, 102, 102);
    const Costruito c = costruisci(s);
    const QString file = s.local(c.impronte.keys().value(0));
    std::vector<Copia> copie;
    controlloInviaFloor(s, file, 102, 30000, copie);
    benchsupport::besideFloor(
        st, [&] { return controlloInvia(s, c); },
        [&] { return controlloInviaFloor(s, file, 102, 30000, copie); }, "controllo sbagliato");
}
BENCHMARK(BM_Invia30000BesideFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

// The generated database with order 103 of 10 lines (with `grande` order 104 of 30,000 in its
// place) and, with `altre`, ten orders still to send of 30,000 unsent lines each, not chosen, whose
// lines carry their article's words.
struct Archivio : Ambiente
{
};
template <bool altre, bool grande = false> Archivio &archivio()
{
    static Archivio *a = nullptr;
    if (!a) {
        a = new Archivio;
        benchsupport::teardowns().push_back([] {
            delete a;
            a = nullptr;
        });
    }
    a->options.articles = articoli;
    if (!a->open())
        return *a;
    Database &db = a->session->dati;
    Session &s = *a->session;
    s.unita_disco = QStringLiteral("C:");
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    s.tipo_file_ordine = 1;
    QDir().mkpath(s.local(QStringLiteral("C:\\tarvek")));
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE testa SET sel = ' '"));
    db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1"));
    const auto ordine = [&db](qint32 numero, const QString &sel, int righe, qint64 passo) {
        db.exec(
            QStringLiteral("INSERT INTO testa (anno, numero, codsede, fl3ts, sel) VALUES (?, ?, 0, 'I', ?)"),
            {anno, numero, sel});
        db.exec(
            QStringLiteral(
                "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
                "INSERT INTO movimenti (bannoc, bnumer, bns, articoli, eanrig, descrizione, unitam, "
                "imballo, prezzo, quantita, totrig, iva, tipart, codgru, bflag3) SELECT ?, ?, k.i, "
                "a.codart, a.ea1art, a.desart, a.umart, a.imbart, a.przart, k.i % 7 + 15, a.przart * "
                "(k.i % 7 + 15), a.ivart, a.tipart, a.codgru, 0 FROM k JOIN articolo a ON a.codart = "
                "(SELECT min(codart) FROM articolo) + (k.i * 7919 + ?) % (SELECT count(*) FROM articolo)"),
            {righe, anno, numero, passo});
    };
    if (grande)
        ordine(104, QStringLiteral("X"), 30000, 17);
    else
        ordine(103, QStringLiteral("X"), 10, 0);
    if (altre)
        for (qint32 n = 200; n < 210; ++n)
            ordine(n, QStringLiteral(" "), 30000, n * 104729);
    tx.commit();
    return *a;
}

// The check of the 10-line file on the archive of 300,000 other unsent lines, each followed at once
// by the same on an archive without them: their ratio is the cost of the others.
void BM_Invia10Su300000BesideEmpty(benchmark::State &st)
{
    Session &piena = *archivio<true>().session;
    Session &vuota = *archivio<false>().session;
    const Costruito suPiena = costruisci(piena);
    const Costruito suVuota = costruisci(vuota);
    if (suPiena.inviati.carried.size() != 10 || suVuota.inviati.carried.size() != 10) {
        st.SkipWithError("file non creato");
        return;
    }
    benchsupport::besideFloor(
        st, [&] { return controlloInvia(piena, suPiena); }, [&] { return controlloInvia(vuota, suVuota); },
        "controllo sbagliato", "us", 1);
}
BENCHMARK(BM_Invia10Su300000BesideEmpty)->Unit(benchmark::kMicrosecond)->MinTime(1);

// How long a step kept the bar of "Invia" on one value: from the step's start to its first move,
// between moves, from the last move to the step's end.
class Barra
{
public:
    sending::Avanzamento segui()
    {
        m_orologio.start();
        m_prima = 0;
        m_valore = -1;
        return [this](int p) {
            if (p == m_valore)
                return;
            m_massimo = std::max(m_massimo, m_orologio.elapsed() - m_prima);
            m_prima = m_orologio.elapsed();
            m_valore = p;
        };
    }
    // The step ended: its time.
    qint64 fine()
    {
        m_massimo = std::max(m_massimo, m_orologio.elapsed() - m_prima);
        return m_orologio.elapsed();
    }
    qint64 massimo() const { return m_massimo; }

private:
    QElapsedTimer m_orologio;
    qint64 m_prima = 0;
    qint64 m_massimo = 0;
    int m_valore = -1;
};

// The long steps of "Invia" of a file of 30,000 lines on an archive of 300,000 unsent lines of other
// orders, as the window follows them: the check under the archive's lock and the marking after the
// upload (rolled back), each with the longest time its bar stood still.
void BM_Invia30000BarStill(benchmark::State &st)
{
    Session &s = *archivio<true, true>().session;
    const Costruito c = costruisci(s);
    if (c.inviati.carried.size() != 30000) {
        st.SkipWithError("file non creato");
        return;
    }
    Barra controllo, marcatura;
    qint64 tempoControllo = 0, tempoMarcatura = 0;
    for (auto _ : st) {
        Transaction blocco(s.dati);
        if (!sending::nonPiuDaInviare(s.dati, c.inviati, controllo.segui()).isEmpty())
            st.SkipWithError("controllo sbagliato");
        tempoControllo = std::max(tempoControllo, controllo.fine());
        if (sending::segnoTrasmessi(s.dati, c.inviati, marcatura.segui()).completi != 1)
            st.SkipWithError("ordine non segnato");
        tempoMarcatura = std::max(tempoMarcatura, marcatura.fine());
    }
    st.counters["check_max_ms"] = double(tempoControllo);
    st.counters["check_bar_still_max_ms"] = double(controllo.massimo());
    st.counters["mark_max_ms"] = double(tempoMarcatura);
    st.counters["mark_bar_still_max_ms"] = double(marcatura.massimo());
}
BENCHMARK(BM_Invia30000BarStill)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DocumentoReparti500(benchmark::State &st)
{
    Session &s = *ambiente().session;
    scegli(s, 101, 101);
    sending::SendingState state;
    sending::DocumentInput input;
    input.annow = QString::number(anno);
    input.dataw = input.datcow = QStringLiteral("01/01/2099");
    for (auto _ : st) {
        const auto r =
            sending::unico(s, state, sending::DocumentKind::Department, input, [](const QString &) {});
        if (!r.written)
            st.SkipWithError("documento non scritto");
        st.counters["pagine"] = r.pages;
    }
}
BENCHMARK(BM_DocumentoReparti500)->Unit(benchmark::kMillisecond);

void BM_DocumentoReparti500Floor(benchmark::State &st)
{
    Session &s = *ambiente().session;
    scegli(s, 101, 101);
    QTemporaryDir dir;
    constexpr int pagine = 19;
    for (auto _ : st) {
        QPdfWriter pdf(dir.filePath(QStringLiteral("reparti.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        painter.setFont(QFont(QStringLiteral("Liberation Mono"), 8));
        const int altezza = painter.fontMetrics().height();
        const int perPagina = (500 + pagine - 1) / pagine;
        int riga = 0;
        const bool ok = righeScelte(
            s.dati.handle(),
            "SELECT m.desgru, m.eanrig, m.descrizione, m.unitam, m.imballo, m.quantita, m.prezzo, m.totrig "
            "FROM testa t JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero WHERE t.anno = ? AND "
            "t.sel = 'X' ORDER BY m.desgru, m.descrizione",
            [&](sqlite3_stmt *q) {
                if (riga > 0 && riga % perPagina == 0)
                    pdf.newPage();
                QString text;
                for (int c = 0; c < 8; ++c)
                    text +=
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, c))) + u' ';
                painter.drawText(0, (riga % perPagina + 2) * altezza, text);
                ++riga;
            });
        painter.end();
        if (!ok || riga != 500)
            st.SkipWithError("documento non scritto");
    }
}
BENCHMARK(BM_DocumentoReparti500Floor)->Unit(benchmark::kMillisecond);

// "Crea file Excel" of orders 1 to 20, made from a cash promotion and a GR one in turn, whose
// articles are on those promotions for two lines in three: their lines go on their promotion's
// flyer (.xlsx, 400 rows each, four GR workbooks), the others in the order workbook.
void BM_CartelleVolantini(benchmark::State &st)
{
    Session &s = *ambiente().session;
    scegli(s, 1, 20);
    s.orderHandOver().makeCurrent(anno, s.numero_ordine, s.data_ordine);
    s.codice_cedi = 1234;
    const QString dati = s.local(QStringLiteral("C:\\tarvek\\"));
    std::map<int, QString> righe;
    {
        Transaction tx(s.dati);
        s.dati.exec(
            QStringLiteral("UPDATE movimenti SET tipoff = CASE bns % 3 WHEN 0 THEN 'L' WHEN 1 THEN 'V' "
                           "ELSE NULL END, tipart = '1' WHERE bannoc = ? AND bnumer <= 20"),
            {anno});
        s.dati.exec(QStringLiteral("DELETE FROM locte WHERE tipo = 'V' OR numero <= 5"));
        s.dati.exec(QStringLiteral("DELETE FROM locmo WHERE bnumer <= 5"));
        s.dati.insert(QStringLiteral("locte"), {{QStringLiteral("anno"), anno},
                                                {QStringLiteral("numero"), 1},
                                                {QStringLiteral("tipo"), QStringLiteral("L")}});
        s.dati.exec(
            QStringLiteral("INSERT INTO locmo (bannoc, bnumer, articoli) SELECT DISTINCT ?, p.n, "
                           "articoli FROM movimenti, (SELECT 1 AS n UNION SELECT 2) p WHERE bannoc = ? "
                           "AND bnumer <= 20 AND bns % 3 <> 2"),
            {anno, anno});
        s.dati.exec(
            QStringLiteral("UPDATE testa SET anno_promozione = ?, numero_promozione = 2 - numero % 2, "
                           "ordine_tipo = CASE numero % 2 WHEN 1 THEN 'VOLANTINO CASH' ELSE "
                           "'VUDU ZEZOZUDEV' END WHERE anno = ? AND numero <= 20"),
            {anno, anno});
        QSqlQuery q = s.dati.exec(
            QStringLiteral(
                "SELECT DISTINCT eanrig FROM movimenti WHERE bannoc = ? AND bnumer <= 20 LIMIT 400"),
            {anno});
        while (q.next())
            righe[int(righe.size()) + 6] = q.value(0).toString();
        for (int k = 1; k <= 4; ++k)
            s.dati.insert(QStringLiteral("locte"),
                          {{QStringLiteral("anno"), anno},
                           {QStringLiteral("numero"), k + 1},
                           {QStringLiteral("tipo"), QStringLiteral("V")},
                           {QStringLiteral("dsccliente"), QStringLiteral("gr%1.xlsx").arg(k)}});
        tx.commit();
    }
    auto office = std::make_shared<Office>();
    for (auto _ : st) {
        st.PauseTiming();
        QString error;
        if (!flyer(QStringLiteral("volantino"), righe)
                 .write(dati + QStringLiteral("/volantino cash.xlsx"), &error))
            st.SkipWithError("volantino non scritto");
        for (int k = 1; k <= 4; ++k)
            flyer(QStringLiteral("PRODOTTI GR"), righe)
                .write(dati + QStringLiteral("/gr%1.xlsx").arg(k), &error);
        sending::SendingState state;
        st.ResumeTiming();
        const sending::CartelleResult r = sending::creaCartelle(
            s, state, {QStringLiteral("01/01/2099"), QStringLiteral("0,00"), QStringLiteral("0")},
            [](const QString &) {}, office);
        if (!r.built)
            st.SkipWithError("cartelle non create");
        st.counters["conversioni"] = r.conversions;
        st.counters["ms_libreoffice"] = double(r.conversionMs);
    }
}
BENCHMARK(BM_CartelleVolantini)->Unit(benchmark::kMillisecond)->Iterations(1);

// Its floor: the one conversion alone, a flyer workbook of the same rows to .xls.
void BM_CartelleVolantiniFloor(benchmark::State &st)
{
    QTemporaryDir dir;
    std::map<int, QString> righe;
    for (int i = 0; i < 400; ++i)
        righe[i + 6] = QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0'));
    QString error;
    const QString volantino = dir.filePath(QStringLiteral("volantino cash.xlsx"));
    if (!flyer(QStringLiteral("volantino"), righe).write(volantino, &error)) {
        st.SkipWithError("volantino non scritto");
        return;
    }
    auto office = std::make_shared<Office>();
    for (auto _ : st) {
        if (!office->convert({volantino}, QStringLiteral("xls:MS Excel 97"), dir.path(), &error))
            st.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(BM_CartelleVolantiniFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv, benchsupport::Platform::Any, {{"--articles", &articoli, 1}});
}
