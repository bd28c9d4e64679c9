// The settling of a sending cut before its marking, on one order of 30,000 lines that its record
// carried: what the next sending does before the clerk's question (the record read, and whether its
// marking or a later one closed it: goal under 100 ms), and the comparison of every carried line
// with what is stored that comes before the marking. Beside its floor: the record's bytes read and
// parsed, and the order's lines (number, identity, flag) read in one statement over SQLite's C API.
// The comparison beside its floor: the order's lines (number, identity, flag) read in one statement,
// then each carried line's columns of the department document read by its key and compared field by
// field with a kept copy, over the C API.
#include "bench/benchsupport.h"
#include "core/session.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"
#include "sending/assestamento.h"
#include "sending/incorso.h"
#include "sending/letturaincorso.h"
#include "sending/riscontro.h"
#include "sending/selection.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr qint32 anno = 2099;
constexpr qint32 numero = 1;
constexpr int righe = 30000;

struct Ambiente : benchsupport::GeneratedSession
{
    QString registro; // the record of the cut sending
};

// One chosen order of 30,000 lines of the catalogue's articles as they stand (none held back as another
// product or none), and the record of its mailing, cut before the marking.
Ambiente &ambiente()
{
    Ambiente &a = benchsupport::fixture<Ambiente>();
    if (!a.open())
        return a;
    Session &s = *a.session;
    schemaupgrade::tabelleProprie(s.dati);
    Transaction tx(s.dati);
    s.dati.exec(QStringLiteral("UPDATE testa SET sel = ' '"));
    s.dati.insert(QStringLiteral("testa"), {{QStringLiteral("anno"), anno},
                                            {QStringLiteral("numero"), numero},
                                            {QStringLiteral("codsede"), 0},
                                            {QStringLiteral("fl3ts"), QStringLiteral("I")},
                                            {QStringLiteral("sel"), QStringLiteral("X")}});
    s.dati.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO movimenti (bannoc, bnumer, bns, articoli, eanrig, descrizione, "
                               "unitam, imballo, prezzo, quantita, totrig, iva, tipart, codgru, bflag3, sel) "
                               "SELECT ?, ?, i, a.codart, a.ea1art, a.desart, 'CT', 6, 1.5, i % 7 + 1, "
                               "1.5 * (i % 7 + 1), a.ivart, '1', 40, 0, '' FROM n JOIN articolo a ON "
                               "a.codart = (SELECT min(codart) FROM articolo) + i"),
                {righe, anno, numero});
    schemaupgrade::identitaMancanti(s.dati);
    tx.commit();
    const sending::Selection scelta = sending::chosenOrders(s.dati, sending::LineOrder::TypeGroup);
    sending::InvioInCorso r;
    r.posta = true;
    r.id = sending::nuovoId();
    r.destinatari = {QStringLiteral("ordini@example.com")};
    r.documenti = {QStringLiteral("/tmp/ORDINE.PDF")};
    r.inviati = sending::SentOrders::from(scelta, sending::Documento::Reparti);
    a.registro = a.data->dir.filePath(QStringLiteral("invio_in_corso.json"));
    QString error;
    if (scelta.lines.size() != righe || !sending::scriviInvioInCorso(a.registro, r, &error))
        throw std::runtime_error("registro non scritto");
    return a;
}

// What the next sending does before its question: the record read, and its marking looked for.
bool primaDellaDomanda(Ambiente &a)
{
    const sending::LetturaInCorso l = sending::leggiInvioInCorso(a.registro);
    return l.record && l.record->inviati.carried.size() == righe &&
           !sending::invioChiuso(a.session->dati, *l.record);
}

// Its floor: the record's bytes parsed, and the order's lines read once.
bool pavimento(Ambiente &a)
{
    QFile f(a.registro);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    sqlite3 *h = a.session->dati.handle();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT bns, identita, bflag3 FROM movimenti WHERE bannoc = ? AND bnumer = ?",
                           -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int(st, 1, anno);
    sqlite3_bind_int(st, 2, numero);
    int lette = 0;
    qint64 somma = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        somma += sqlite3_column_int64(st, 1) ^ sqlite3_column_int(st, 0) ^ sqlite3_column_int(st, 2);
        ++lette;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(somma);
    return lette == righe && doc.object().value(QStringLiteral("righe")).toArray().size() == righe;
}

// Runs `passo` on the order's record at each iteration.
void ognuno(benchmark::State &st, bool (*passo)(Ambiente &))
{
    Ambiente &a = ambiente();
    for (auto _ : st)
        if (!passo(a))
            st.SkipWithError("registro non letto");
}

void BM_Ripresa30000PrimaDellaDomanda(benchmark::State &st)
{
    ognuno(st, primaDellaDomanda);
}
BENCHMARK(BM_Ripresa30000PrimaDellaDomanda)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Ripresa30000Floor(benchmark::State &st)
{
    ognuno(st, pavimento);
}
BENCHMARK(BM_Ripresa30000Floor)->Unit(benchmark::kMillisecond)->MinTime(2);

// The two side by side, each run beside the other so that the machine's load weighs on both.
void BM_Ripresa30000BesideFloor(benchmark::State &st)
{
    Ambiente &a = ambiente();
    double cpu = 0;
    double floorCpu = 0;
    for (auto _ : st) {
        const double t0 = benchsupport::threadCpuMicros();
        const bool ok = primaDellaDomanda(a);
        const double t1 = benchsupport::threadCpuMicros();
        const bool floorOk = pavimento(a);
        floorCpu += benchsupport::threadCpuMicros() - t1;
        cpu += t1 - t0;
        if (!ok || !floorOk)
            st.SkipWithError("registro non letto");
    }
    benchsupport::sideBySide(st, cpu, floorCpu, "ms", 1000);
}
BENCHMARK(BM_Ripresa30000BesideFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

// The comparison as the next sending makes it.
bool confronto(Ambiente &a, const sending::InvioInCorso &record)
{
    const sending::SentOrders restano =
        sending::senzaGiaSegnate(a.session->dati, sending::contenutiLetti(record));
    // Under the archive's lock, as the sending settles.
    Transaction blocco(a.session->dati);
    const sending::Assestamento piano = sending::assesta(a.session->dati, restano);
    return piano.daSegnare.carried.size() == righe && piano.diversi.isEmpty();
}

// The comparison before the marking: the lines marked since left out, every carried line compared.
void BM_Ripresa30000Confronto(benchmark::State &st)
{
    Ambiente &a = ambiente();
    const sending::LetturaInCorso l = sending::leggiInvioInCorso(a.registro);
    if (!l.record) {
        st.SkipWithError("registro non letto");
        return;
    }
    for (auto _ : st)
        if (!confronto(a, *l.record))
            st.SkipWithError("confronto sbagliato");
}
BENCHMARK(BM_Ripresa30000Confronto)->Unit(benchmark::kMillisecond)->MinTime(2);

// Its floor's kept copy of a line's columns, as the C API gives them.
using Copia = std::vector<std::string>;
constexpr int colonneReparti = 14;

// The floor of the comparison: the order's lines read once for what went since, then, under the
// archive's lock, each line's columns of the department document read by its key and compared with
// its copy (kept by the first call, in `copie`).
bool confrontoFloor(Ambiente &a, std::vector<Copia> &copie)
{
    benchsupport::CStatements statements(a.session->dati.handle());
    sqlite3_stmt *chiavi =
        statements.prepare("SELECT bns, identita, bflag3 FROM movimenti WHERE bannoc = ? AND bnumer = ?");
    sqlite3_bind_int(chiavi, 1, anno);
    sqlite3_bind_int(chiavi, 2, numero);
    std::vector<qint64> andate;
    while (sqlite3_step(chiavi) == SQLITE_ROW)
        if (sqlite3_column_int(chiavi, 2) == 0)
            andate.push_back(sqlite3_column_int64(chiavi, 0) ^ sqlite3_column_int64(chiavi, 1));
    Transaction blocco(a.session->dati);
    sqlite3_stmt *q = statements.prepare(
        "SELECT m.identita, coalesce(m.bflag3, 0), m.articoli, m.eanrig, m.descrizione, m.quantita, "
        "m.unitam, "
        "m.prezzo, m.iva, m.imballo, m.totrig, m.note, m.codgru, m.desgru, m.tipart, a.desa50 FROM movimenti "
        "m "
        "LEFT JOIN articolo a ON a.codart = m.articoli WHERE m.bannoc = ? AND m.bnumer = ? AND m.bns = ?");
    const bool prima = copie.empty();
    bool uguali = andate.size() == size_t(righe);
    for (int bns = 1; bns <= righe; ++bns) {
        if (!benchsupport::rigaPerChiave(q, anno, numero, bns))
            return false;
        Copia riga;
        for (int c = 2; c < 2 + colonneReparti; ++c) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(q, c));
            if (prima)
                riga.emplace_back(t ? t : "");
            else
                uguali = uguali && copie[size_t(bns - 1)][size_t(c - 2)] == (t ? t : "");
        }
        if (prima)
            copie.push_back(std::move(riga));
    }
    return uguali;
}

// The comparison, each run followed at once by its floor.
void BM_Ripresa30000ConfrontoBesideFloor(benchmark::State &st)
{
    Ambiente &a = ambiente();
    const sending::LetturaInCorso l = sending::leggiInvioInCorso(a.registro);
    if (!l.record) {
        st.SkipWithError("registro non letto");
        return;
    }
    std::vector<Copia> copie;
    confrontoFloor(a, copie);
    benchsupport::besideFloor(
        st, [&] { return confronto(a, *l.record); }, [&] { return confrontoFloor(a, copie); },
        "confronto sbagliato");
}
BENCHMARK(BM_Ripresa30000ConfrontoBesideFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
