// Sending on the generated catalogue: the order record file of 100 chosen orders of 50 lines (goal
// under 50 ms) and the department document of one order of 500 lines to a written PDF (goal under
// 300 ms).
#include "bench/benchsupport.h"
#include "core/session.h"
#include "sending/orderdocument.h"
#include "sending/ordfilebuild.h"

#include <benchmark/benchmark.h>
#include <QSqlQuery>
#include <stdexcept>

namespace {

constexpr qint32 anno = 2099;

using Ambiente = benchsupport::GeneratedSession;

// Order numbers 1-100 hold 50 lines each, order 101 holds 500.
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
    tx.commit();
    return a;
}

void scegli(Session &s, qint32 da, qint32 a)
{
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = CASE WHEN anno = ? AND numero BETWEEN ? AND ? "
                               "THEN 'X' ELSE ' ' END"),
                {anno, da, a});
}

void BM_FileOrdine100x50(benchmark::State &st)
{
    Session &s = *ambiente().session;
    scegli(s, 1, 100);
    sending::SendingState state;
    const sending::OrdBuildInput input{QStringLiteral("01/01/2099"), QString::number(anno), true};
    for (auto _ : st) {
        const auto r = sending::buildOrdFile(s, state, input, [](const QString &) {});
        if (r.outcome != sending::OrdBuildResult::Outcome::Built || r.selection.lines.size() != 5000)
            st.SkipWithError("file non creato");
    }
}
BENCHMARK(BM_FileOrdine100x50)->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
