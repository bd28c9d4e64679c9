// The long upgrade of an older main database: the orders' and lines' identities and every index of
// the base layout it lacks, each a statement whose share of one bar its rows weigh.
#include "database/schemaupgrade.h"

#include "database/barcode.h"
#include "database/schema.h"
#include "platform/db/database.h"
#include "platform/db/progresshandler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace schemaupgrade {

namespace {

// A statement of the long upgrade and what it goes through: its share of the bar is its rows times
// what a row costs it, and SQLite's steps tell how far it went.
struct Lavoro
{
    QString sql;
    qint64 righe = 0;     // the rows it goes through; 0 when nobody watches
    int passiPerRiga = 0; // SQLite's steps per row, about
    int costoPerRiga = 0; // its time per row, in one unit for every statement
    QString indice;       // the index it makes, if any
    QVariantList valori;  // bound to its parameters

    qint64 peso() const { return righe * costoPerRiga; }
};

qint64 peso(const std::vector<Lavoro> &lavori)
{
    qint64 somma = 0;
    for (const Lavoro &l : lavori)
        somma += l.peso();
    return somma;
}

// What a row costs, measured on a database of 1,000,000 lines: building an index reads it (the
// unit); giving it its identity rewrites it, four times as long; the commit writes it out again,
// about as long as the reading.
constexpr int costoIndice = 1;
constexpr int costoIdentita = 4;
constexpr int costoCommit = 1;
// The steps SQLite takes for each row it gives an identity, and for each it reads to build the
// index of those without one.
constexpr int passiIdentita = 44;
constexpr int passiIndiceIdentita = 5;

// How far a list of statements went, in thousandths of the whole.
class Barra
{
public:
    Barra(const Avanzamento &avanzamento, qint64 totale)
        : m_avanzamento(avanzamento), m_totale(std::max<qint64>(1, totale))
    {
        m_orologio.start();
    }

    void esegui(Database &db, const Lavoro &lavoro)
    {
        // Never the whole of its share before the statement has ended.
        const qint64 attesi = std::max<qint64>(1, lavoro.righe * lavoro.passiPerRiga);
        qint64 passi = 0;
        std::optional<ProgressHandler> conta;
        if (m_avanzamento && lavoro.peso() > 0)
            conta.emplace(db, passiTra, [&] {
                passi += passiTra;
                segna(m_fatto + lavoro.peso() * std::min(passi, attesi * 19 / 20) / attesi);
            });
        db.exec(lavoro.sql, lavoro.valori);
        conta.reset();
        m_fatto += lavoro.peso();
        segna(m_fatto);
    }

    // A step that tells nothing while it goes (the commit of a transaction that rewrote a table):
    // the bar moves on by the time it takes, about as long as `stimato`, towards the end of its
    // share and never to it before the step has ended. Told from a thread beside the step's.
    void attendi(qint64 quota, qint64 stimatoMs, const std::function<void()> &passo)
    {
        if (!m_avanzamento || quota <= 0) {
            passo();
            return;
        }
        std::mutex guardia;
        std::condition_variable fine;
        bool finito = false;
        const qint64 da = m_fatto;
        const qint64 tau = std::max<qint64>(1, stimatoMs);
        std::thread orologio([&] {
            QElapsedTimer t;
            t.start();
            std::unique_lock lock(guardia);
            while (!fine.wait_for(lock, std::chrono::milliseconds(50), [&] { return finito; })) {
                const qint64 trascorso = t.elapsed();
                segna(da + quota * trascorso / (trascorso + tau));
            }
        });
        const auto ferma = [&] {
            {
                std::lock_guard lock(guardia);
                finito = true;
            }
            fine.notify_one();
            orologio.join();
        };
        try {
            passo();
        } catch (...) {
            ferma();
            throw;
        }
        ferma();
        m_fatto = da + quota;
        segna(m_fatto);
    }

    qint64 trascorsoMs() const { return m_orologio.elapsed(); }

private:
    void segna(qint64 fatto) const
    {
        if (m_avanzamento)
            m_avanzamento(int(fatto * 1000 / m_totale));
    }

    // The bar is told every so many of SQLite's steps.
    static constexpr int passiTra = 1000;

    Avanzamento m_avanzamento;
    qint64 m_totale;
    qint64 m_fatto = 0;
    QElapsedTimer m_orologio;
};

// The rows of a table, for the share of its statements when someone watches.
qint64 righeDi(Database &db, const QString &tabella, bool conta, const QString &dove = {})
{
    if (!conta)
        return 0;
    return 1 + db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tabella) +
                         (dove.isEmpty() ? QString() : QStringLiteral(" WHERE ") + dove))
                   .toLongLong();
}

bool haIndice(Database &db, const QString &nome)
{
    return db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {nome})
        .has_value();
}

// The identity of each order and line.
const char *const tabelleConIdentita[] = {"testa", "movimenti"};
const QLatin1String senzaIdentitaIndice("_senzaIdentita");
const QString senzaIdentita = QStringLiteral("identita IS NULL OR identita = 0");

// What the identities need, table by table: the column added, every row without one given one, and
// the index of the rows without one made; nothing when each row has its own.
struct PianoIdentita
{
    std::vector<Lavoro> lavori;
    qint64 righeRiscritte = 0; // what the commit writes out again

    qint64 peso() const { return schemaupgrade::peso(lavori) + righeRiscritte * costoCommit; }
};

PianoIdentita pianoIdentita(Database &db, bool conta)
{
    PianoIdentita piano;
    for (const char *nome : tabelleConIdentita) {
        const QString tabella = QString::fromLatin1(nome);
        if (!db.hasTable(tabella))
            continue;
        const bool colonna = db.fields(tabella).contains(QStringLiteral("identita"), Qt::CaseInsensitive);
        const QString indice = tabella + senzaIdentitaIndice;
        const bool conIndice = colonna && haIndice(db, indice);
        // Through its index a start finds at once that no row lacks one.
        if (conIndice &&
            !db.first(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(tabella, senzaIdentita)))
            continue;
        const qint64 tutte = righeDi(db, tabella, conta && !conIndice);
        if (!colonna)
            piano.lavori.push_back(
                {QStringLiteral("ALTER TABLE %1 ADD COLUMN identita INTEGER").arg(tabella)});
        const qint64 daRiempire = conIndice ? righeDi(db, tabella, conta, senzaIdentita) : tutte;
        // Each row's number mixed (exclusive or) with 63 random bits drawn for the statement: no two
        // rows alike, none 0, each positive as the store's own. Operators only: a function in the
        // statement (random()) would have SQLite keep a copy of every page it changes, in case the
        // function failed halfway, writing the table once more into a temporary file.
        const qint64 sale = qint64(QRandomGenerator::system()->generate64() >> 2) | (qint64(1) << 62);
        piano.lavori.push_back({QStringLiteral("UPDATE %1 SET identita = (rowid | ?) - (rowid & ?) WHERE %2")
                                    .arg(tabella, senzaIdentita),
                                daRiempire,
                                passiIdentita,
                                costoIdentita,
                                QString(),
                                {sale, sale}});
        piano.righeRiscritte += daRiempire;
        if (!conIndice)
            piano.lavori.push_back({QStringLiteral("CREATE INDEX %1 ON %2 (identita) WHERE %3")
                                        .arg(indice, tabella, senzaIdentita),
                                    tutte, passiIndiceIdentita, costoIndice, indice});
    }
    return piano;
}

// Column, identities and index in one transaction: a stop or a failure anywhere leaves the database
// as it was, and the next start does it all again.
void eseguiIdentita(Database &db, const PianoIdentita &piano, Barra &barra)
{
    if (piano.lavori.empty())
        return;
    const qint64 inizio = barra.trascorsoMs();
    Transaction tx(db);
    for (const Lavoro &l : piano.lavori)
        barra.esegui(db, l);
    // The commit writes the rewritten rows out once more, in about a quarter of the time their
    // rewriting and reading took.
    barra.attendi(piano.righeRiscritte * costoCommit, (barra.trascorsoMs() - inizio) / 4,
                  [&] { tx.commit(); });
}

// The barcodes in their one stored form (barcode.h), table by table: the column, and the index of
// the rows whose barcode is not in it, through which a start learns at once that none is left.
struct Barcodes
{
    const char *tabella;
    const char *colonna;
    const char *indice;
};

const Barcodes barcodeDaFormare[] = {
    {"codean", "eanare", "codean_barcodeDaFormare"},
    {"articolo", "ea1art", "articolo_barcodeDaFormare"},
    {"movimenti", "eanrig", "movimenti_barcodeDaFormare"},
};

// Rewriting a barcode is about as long as giving an identity; reading a row to find whether its
// barcode needs it, about as long as reading it for an index. SQLite's steps for each row it reads.
constexpr int passiBarcode = 12;

// What the barcodes need, in the identities' shape (run alike, in one transaction): every barcode
// that is not in its stored form put in it, and the index of such rows made; nothing when each is
// in it (the index says so at once).
PianoIdentita pianoBarcode(Database &db, bool conta)
{
    PianoIdentita piano;
    for (const Barcodes &b : barcodeDaFormare) {
        const QString tabella = QString::fromLatin1(b.tabella);
        const QString colonna = QString::fromLatin1(b.colonna);
        if (!db.hasTable(tabella) || !db.fields(tabella).contains(colonna, Qt::CaseInsensitive))
            continue;
        const QString indice = QString::fromLatin1(b.indice);
        const QString daFormare = barcode::nonChiaveSql(colonna);
        const bool conIndice = haIndice(db, indice);
        if (conIndice &&
            !db.first(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(tabella, daFormare)))
            continue;
        const qint64 tutte = righeDi(db, tabella, conta && !conIndice);
        const qint64 lette = conIndice ? righeDi(db, tabella, conta, daFormare) : tutte;
        piano.lavori.push_back({QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4")
                                    .arg(tabella, colonna, barcode::chiaveSql(colonna), daFormare),
                                lette, passiBarcode, costoIndice});
        piano.righeRiscritte += conIndice ? lette : 0;
        if (!conIndice)
            piano.lavori.push_back({QStringLiteral("CREATE INDEX %1 ON %2 (%3) WHERE %4")
                                        .arg(indice, tabella, colonna, daFormare),
                                    tutte, passiIndiceIdentita, costoIndice, indice});
    }
    return piano;
}

// An index the base layout names, as it names it.
struct Indice
{
    QString nome;
    QString tabella;
    QString sql;     // the statement that makes it
    QString colonne; // what its parentheses hold
    bool unico = false;
    int quanteColonne = 1;
};

// What stands between the parentheses that open at `da`, those inside them kept.
QString traParentesi(const QString &testo, qsizetype da)
{
    int livello = 0;
    for (qsizetype i = da; i < testo.size(); ++i) {
        if (testo.at(i) == u'(')
            ++livello;
        else if (testo.at(i) == u')' && --livello == 0)
            return testo.mid(da + 1, i - da - 1);
    }
    return {};
}

// Every index of the base layout (data/schema.sql) but those of the identities and of the barcodes'
// stored form, which their own upgrades make with their rows: read from the layout itself, so that an index
// added to it is made at the first start of any archive made before it.
const std::vector<Indice> &indiciDiBase()
{
    static const std::vector<Indice> indici = [] {
        std::vector<Indice> out;
        static const QRegularExpression crea(
            QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+(\w+)\s+ON\s+(\w+)\s*[^;]*)"),
            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        const QString script = schema::baseScript(schema::Kind::Main);
        for (auto m = crea.globalMatch(script); m.hasNext();) {
            const QRegularExpressionMatch trovato = m.next();
            Indice i{trovato.captured(2),
                     trovato.captured(3),
                     trovato.captured(0).trimmed(),
                     {},
                     trovato.capturedLength(1) > 0};
            const auto suo = [&i](const QString &nome) {
                return i.nome.compare(nome, Qt::CaseInsensitive) == 0;
            };
            if (std::any_of(std::begin(tabelleConIdentita), std::end(tabelleConIdentita),
                            [&suo](const char *t) { return suo(QLatin1String(t) + senzaIdentitaIndice); }) ||
                std::any_of(std::begin(barcodeDaFormare), std::end(barcodeDaFormare),
                            [&suo](const Barcodes &b) { return suo(QString::fromLatin1(b.indice)); }))
                continue;
            i.colonne =
                traParentesi(i.sql, i.sql.indexOf(u'(', trovato.capturedEnd(3) - trovato.capturedStart()));
            i.quanteColonne = int(i.colonne.count(u',')) + 1;
            out.push_back(std::move(i));
        }
        return out;
    }();
    return indici;
}

// Whether the rows of a unique index's table hold one key twice: such a database keeps its rows
// without the index, as it kept them before (the windows still refuse a new duplicate).
bool chiaveDoppia(Database &db, const Indice &i)
{
    QStringList piene;
    for (const QString &colonna : i.colonne.split(u','))
        piene << colonna.trimmed() + QStringLiteral(" IS NOT NULL");
    return db
        .first(QStringLiteral("SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING count(*) > 1 LIMIT 1")
                   .arg(i.tabella, piene.join(QStringLiteral(" AND ")), i.colonne))
        .has_value();
}

// The indexes of the base layout a database lacks and can hold: its table with every column the
// index reads, and no key twice in the rows of a unique one.
std::vector<const Indice *> mancanti(Database &db)
{
    QSet<QString> presenti;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    while (q.next())
        presenti.insert(q.value(0).toString().toLower());
    q.finish();
    std::vector<const Indice *> out;
    for (const Indice &i : indiciDiBase()) {
        if (presenti.contains(i.nome.toLower()) || !db.accepts(i.sql) || (i.unico && chiaveDoppia(db, i)))
            continue;
        out.push_back(&i);
    }
    return out;
}

// The indexes to make, each weighing the rows of its table: the bar moves as the time goes. SQLite
// takes about 8 steps a row, and one more for each column, to build one.
std::vector<Lavoro> lavoriIndici(Database &db, bool conta)
{
    std::vector<Lavoro> lavori;
    for (const Indice *i : mancanti(db))
        lavori.push_back(
            {i->sql, righeDi(db, i->tabella, conta), 8 + i->quanteColonne, costoIndice, i->nome});
    return lavori;
}

// The indexes no statement reads any more, which each line written would still keep.
void togliIndiciVecchi(Database &db)
{
    // Read by no statement any more ("Ord" no longer reads every unsent line).
    db.exec(QStringLiteral("DROP INDEX IF EXISTS movimenti_nonInviate"));
    // Spelled otherwise than the statements that read unsent lines now (a null flag waits too).
    db.exec(QStringLiteral("DROP INDEX IF EXISTS movimenti_ord"));
}

QStringList esegui(Database &db, const std::vector<Lavoro> &lavori, Barra &barra)
{
    QStringList fatti;
    for (const Lavoro &l : lavori) {
        barra.esegui(db, l);
        fatti << l.indice;
    }
    return fatti;
}

// A plan of the identities' shape made and run alone, under a bar of its own.
void eseguiAParte(Database &db, PianoIdentita (*pianoDi)(Database &, bool), const Avanzamento &avanzamento)
{
    const PianoIdentita piano = pianoDi(db, bool(avanzamento));
    Barra barra(avanzamento, piano.peso());
    eseguiIdentita(db, piano, barra);
}

} // namespace

bool barcodeDaFare(Database &db)
{
    return !pianoBarcode(db, false).lavori.empty();
}

void barcodeNellaChiave(Database &db, const Avanzamento &avanzamento)
{
    eseguiAParte(db, pianoBarcode, avanzamento);
}

bool identitaDaFare(Database &db)
{
    return !pianoIdentita(db, false).lavori.empty();
}

void identitaMancanti(Database &db, const Avanzamento &avanzamento)
{
    eseguiAParte(db, pianoIdentita, avanzamento);
}

QStringList indiciMancanti(Database &db)
{
    QStringList nomi;
    for (const Indice *i : mancanti(db))
        nomi << i->nome;
    return nomi;
}

QStringList indiciDelloSchema(Database &db, const Avanzamento &avanzamento)
{
    togliIndiciVecchi(db);
    const std::vector<Lavoro> lavori = lavoriIndici(db, bool(avanzamento));
    Barra barra(avanzamento, peso(lavori));
    return esegui(db, lavori, barra);
}

bool archivioDaAggiornare(Database &db)
{
    return identitaDaFare(db) || barcodeDaFare(db) || !indiciMancanti(db).isEmpty();
}

void aggiornaArchivio(Database &db, const Avanzamento &avanzamento)
{
    togliIndiciVecchi(db);
    const bool conta = bool(avanzamento);
    const PianoIdentita identita = pianoIdentita(db, conta);
    const PianoIdentita formati = pianoBarcode(db, conta);
    const std::vector<Lavoro> lavori = lavoriIndici(db, conta);
    Barra barra(avanzamento, identita.peso() + formati.peso() + peso(lavori));
    eseguiIdentita(db, identita, barra);
    eseguiIdentita(db, formati, barra);
    esegui(db, lavori, barra);
}

} // namespace schemaupgrade
