// Sending on the generated catalogue: the order record file of 100 chosen orders of 50 lines (goal
// under 50 ms) and of one order of 30,000 lines (goal within 1.5x its floor), the department
// document of one order of 500 lines to a written PDF (goal under 300 ms), and the flyer workbooks
// of 20 orders with five flyers (one LibreOffice run). Each beside its floor: the chosen lines read
// over SQLite's C API and written as plain records; the order's lines by department drawn as plain
// text lines into a PDF of as many pages; the one conversion alone. The order of 30,000 lines is
// also timed with its floor run after each file, their ratio holding on a busy machine. "Crea file"
// takes the window's road: its progress told as it goes.
#include "bench/benchsupport.h"
#include "core/session.h"
#include "platform/workbook/office.h"
#include "sending/cartelle.h"
#include "sending/orderdocument.h"
#include "sending/ordfilebuild.h"
#include "tests/sending/flyer_fixture.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr qint32 anno = 2099;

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

// "Crea file Excel" of orders 1 to 20 whose lines are a third on the cash flyer and a third on the
// four GR flyers (.xlsx, 400 rows each).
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
        s.dati.exec(QStringLiteral("DELETE FROM locte WHERE tipo = 'V'"));
        QSqlQuery q = s.dati.exec(
            QStringLiteral(
                "SELECT DISTINCT eanrig FROM movimenti WHERE bannoc = ? AND bnumer <= 20 LIMIT 400"),
            {anno});
        while (q.next())
            righe[int(righe.size()) + 6] = q.value(0).toString();
        for (int k = 1; k <= 4; ++k)
            s.dati.insert(QStringLiteral("locte"),
                          {{QStringLiteral("tipo"), QStringLiteral("V")},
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
    return benchsupport::run(argc, argv);
}
