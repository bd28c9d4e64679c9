#include "database/schemaupgrade.h"

#include "database/fogliimportati.h"
#include "database/ordinisql.h"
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
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

namespace schemaupgrade {

const std::vector<Entry> &entries()
{
    static const std::vector<Entry> list = {
        {"clienti", "telefono1", "text", "(50)"},       // 1
        {"clienti", "telefono2", "text", "(50)"},       // 2
        {"unita", "codice", "text", "(2)"},             // 3
        {"unita", "descrizione", "text", "(20)"},       // 4
        {"movimenti", "note", "text", "(255)"},         // 5
        {"listini", "datafine", "text", "(10)"},        // 6
        {"movimenti", "des50", "text", "(50)"},         // 7
        {"testa", "ordine_tipo", "text", "(15)"},       // 8
        {"testa", "data1", "text", "(10)"},             // 9
        {"testa", "data2", "text", "(10)"},             // 10
        {"testa", "totale", "single", ""},              // 11
        {"testa", "Impon", "single", ""},               // 12
        {"testa", "iva", "single", ""},                 // 13
        {"articolo", "przoff", "single", ""},           // 14
        {"locmo", "desa100", "text", "(100)"},          // 15
        {"clienti", "tiposcarico", "text", "(1)"},      // 16
        {"clienti", "ultimoordine", "long", ""},        // 17
        {"articolo", "data1", "date", ""},              // 18
        {"articolo", "data2", "date", ""},              // 19
        {"gruppi", "ricarica", "single", ""},           // 20
        {"clienti", "posiz1", "text", "(1)"},           // 21
        {"clienti", "posiz2", "text", "(1)"},           // 22
        {"clienti", "posiz3", "text", "(1)"},           // 23
        {"clienti", "posiz4", "text", "(1)"},           // 24
        {"clienti", "posiz5", "text", "(1)"},           // 25
        {"clienti", "posiz6", "text", "(1)"},           // 26
        {"clienti", "posiz7", "text", "(1)"},           // 27
        {"clienti", "posiz8", "text", "(1)"},           // 28
        {"clienti", "posiz9", "text", "(1)"},           // 29
        {"clienti", "posiz10", "text", "(1)"},          // 30
        {"clienti", "posiz11", "text", "(1)"},          // 31
        {"movimenti", "dessot", "text", "(45)"},        // 32
        {"clienti", "posiz12", "text", "(1)"},          // 33
        {"ordine", "tipord", "text", "(1)"},            // 34
        {"clienti", "dec", "int", ""},                  // 35
        {"sedi", "ric", "single", ""},                  // 36
        {"fatsorv", "anno", "int", ""},                 // 37
        {"fatsorv", "numero", "long", ""},              // 38
        {"fatsorv", "dataor", "date", ""},              // 39
        {"fatsorv", "tipo", "text", "(1)"},             // 40
        {"variatil", "codart", "long", ""},             // 41
        {"variatil", "desart", "text", "(50)"},         // 42
        {"variatil", "umart", "text", "(2)"},           // 43
        {"variatil", "ea1art", "text", "(13)"},         // 44
        {"variatil", "ea2art", "text", "(13)"},         // 45
        {"variatil", "przart", "single", ""},           // 46
        {"variatil", "imbart", "int", ""},              // 47
        {"variatil", "ivart", "int", ""},               // 48
        {"variatil", "fl1art", "text", "(1)"},          // 49
        {"variatil", "fl2art", "text", "(1)"},          // 50
        {"variatil", "fl3art", "text", "(1)"},          // 51
        {"variatil", "desfor", "text", "(45)"},         // 52
        {"variatil", "desgru", "text", "(35)"},         // 53
        {"variatil", "dessot", "text", "(35)"},         // 54
        {"variatil", "datval", "date", ""},             // 55
        {"variatil", "colli", "int", ""},               // 56
        {"variatil", "tipges", "text", "(1)"},          // 57
        {"variatil", "tipart", "text", "(1)"},          // 58
        {"variatil", "przvec", "single", ""},           // 59
        {"variatil", "perc", "single", ""},             // 60
        {"variatil", "sel", "text", "(1)"},             // 61
        {"variatil", "prezpub", "single", ""},          // 62
        {"variatil", "prezpubv", "single", ""},         // 63
        {"variatil", "codafo", "text", "(16)"},         // 64
        {"variatil", "offerta", "text", "(10)"},        // 65
        {"variatil", "prezoff", "single", ""},          // 66
        {"variatil", "coston", "single", ""},           // 67
        {"variatil", "przlis", "single", ""},           // 68
        {"variatil", "margc", "single", ""},            // 69
        {"variatil", "quantità", "single", ""},         // 70
        {"variatil", "ricart", "single", ""},           // 71
        {"variatil", "rica", "single", ""},             // 72
        {"variatil", "codfor", "long", ""},             // 73
        {"variatil", "bns", "long", ""},                // 74
        {"variatil", "numero", "long", ""},             // 75
        {"articolo", "orauo", "date", ""},              // 76
        {"articolo", "tipoff", "text", "(1)"},          // 77
        {"articolo", "numoff", "long", ""},             // 78
        {"movimenti", "tipoff", "text", "(1)"},         // 79
        {"movimenti", "tipart", "text", "(1)"},         // 80
        {"promozioni", "colli", "long", ""},            // 81
        {"promozioni", "um", "text", "(2)"},            // 82
        {"articolo", "data1I", "date", ""},             // 83
        {"articolo", "data2I", "date", ""},             // 84
        {"articolo", "codgru", "long", ""},             // 85
        {"testa", "sel", "text", "(1)"},                // 86
        {"movimenti", "sel", "text", "(1)"},            // 87
        {"locte", "data1I", "date", ""},                // 88
        {"locte", "data2I", "date", ""},                // 89
        {"locmo", "gruppo", "text", "(4)"},             // 90
        {"eanconv", "codfor", "long", ""},              // 91
        {"eanconv", "ean", "text", "(13)"},             // 92
        {"eanconv", "fatconv", "int", ""},              // 93
        {"eanconv", "fatconv2", "int", ""},             // 94
        {"eanconv", "fatconv3", "int", ""},             // 95
        {"eanconv", "fatconv4", "int", ""},             // 96
        {"eanconv", "azione", "text", "(1)"},           // 97
        {"eanconv", "eanalternativo", "text", "(13)"},  // 98
        {"eanconv", "eanalternativo2", "text", "(13)"}, // 99
        {"eanconv", "eanalternativo3", "text", "(13)"}, // 100
        {"eanconv", "eanalternativo4", "text", "(13)"}, // 101
        {"eanconv", "azione2", "text", "(1)"},          // 102
        {"eanconv", "azione3", "text", "(1)"},          // 103
        {"eanconv", "azione4", "text", "(1)"},          // 104
        {"eanconv", "desart", "text", "(100)"},         // 105
        {"articolo", "flagmod", "text", "(1)"},         // 106
        {"eanconv", "przlis", "single", ""},            // 107
        {"eanconv", "um", "text", "(2)"},               // 108
        {"eanconv", "iva", "text", "(2)"},              // 109
        {"eanconv", "imb", "text", "(3)"},              // 110
        {"eanconv", "codart", "text", "(13)"},          // 111
        {"clienti", "soloexe", "text", "(1)"},          // 112
        {"locmo", "vedosoloquesto", "text", "(1)"},     // 113
        {"clienti", "fendof", "int", ""},               // 114
        {"indice", "gruppo", "int", ""},                // 115
        {"indice", "sottogruppo", "int", ""},           // 116
        {"indice", "descrizione", "text", "(35)"},      // 117
        {"indice", "descrizioneb", "text", "(35)"},     // 118
        {"indice", "pagine", "int", ""},                // 119
        {"articolo", "przori", "single", ""},           // 120
        {"variazioni", "przori", "single", ""},         // 121
        {"movimenti", "codgru", "long", ""},            // 122
        {"clienti", "granr", "int", ""},                // 123
        {"articolo", "desa50", "text", "(50)"},         // 124
        {"articolo", "fattoremd", "int", ""},           // 125
        {"articolo", "ffmd", "text", "(1)"},            // 126
        {"clienti", "automatico", "int", ""},           // 127
        {"clienti", "smtp", "long", ""},                // 128
        {"clienti", "percorsofatture", "text", "(50)"}, // 129
        {"clienti", "tipofilefatture", "text", "(1)"},  // 130
        {"clienti", "fileterm", "text", "(255)"},       // 131
        {"clienti", "applicatabella", "text", "(1)"},   // 132
        {"clienti", "ssedi", "int", ""},                // 133
        {"articolo", "umalt", "text", "(2)"},           // 134
    };
    return list;
}

namespace {

QString key(const QString &name)
{
    return name.trimmed().toLower();
}

// The list's type words as SQLite declares them. Texts compare without case, as the shop's
// databases always did; "int" is a 4-byte integer like "long"; dates are ISO texts.
QString sqlType(const Entry &entry)
{
    const QLatin1String type(entry.type);
    if (type == QLatin1String("text"))
        return QStringLiteral("text") + QLatin1String(entry.size) + QStringLiteral(" COLLATE NOCASE");
    if (type == QLatin1String("single"))
        return QStringLiteral("REAL");
    if (type == QLatin1String("long") || type == QLatin1String("int"))
        return QStringLiteral("INTEGER");
    return QStringLiteral("TEXT"); // "date"
}

// Table and field definitions, read once and refreshed only after a change.
class Definitions
{
public:
    explicit Definitions(Database &db) : m_db(db) { refreshTables(); }

    void refreshTables()
    {
        m_tables.clear();
        for (const QString &name : m_db.tables())
            m_tables.insert(key(name), name);
    }

    bool hasTable(const QString &table) const { return m_tables.contains(key(table)); }

    bool hasField(const QString &table, const QString &field)
    {
        const QString tableKey = key(table);
        auto it = m_fields.find(tableKey);
        if (it == m_fields.end())
            it = m_fields.insert(tableKey, readFields(tableKey));
        return it->contains(key(field));
    }

    void refreshFields(const QString &table)
    {
        const QString tableKey = key(table);
        m_fields.insert(tableKey, readFields(tableKey));
    }

private:
    QSet<QString> readFields(const QString &tableKey) const
    {
        QSet<QString> names;
        for (const QString &name : m_db.fields(m_tables.value(tableKey)))
            names.insert(key(name));
        return names;
    }

    Database &m_db;
    QHash<QString, QString> m_tables; // key -> stored name
    QHash<QString, QSet<QString>> m_fields;
};

} // namespace

QStringList inserisco_nuovi_campi(Database &db)
{
    QStringList executed;
    const auto run = [&](const QString &statement) {
        db.exec(statement);
        executed << statement;
    };

    Definitions definitions(db);

    // Tables first, each with the field of its first entry.
    for (const Entry &entry : entries()) {
        const QString table = QString::fromUtf8(entry.table);
        if (definitions.hasTable(table))
            continue;
        run(QStringLiteral("create table [%1] ([%2] %3) ")
                .arg(table, QString::fromUtf8(entry.field), sqlType(entry)));
        definitions.refreshTables();
    }

    // Then every missing field, in list order.
    for (const Entry &entry : entries()) {
        const QString table = QString::fromUtf8(entry.table);
        const QString field = QString::fromUtf8(entry.field);
        if (!definitions.hasTable(table) || definitions.hasField(table, field))
            continue;
        run(QStringLiteral("alter table %1 add [%2] %3").arg(table, field, sqlType(entry)));
        definitions.refreshFields(table);
    }
    return executed;
}

bool chiaveEanconv(Database &db)
{
    if (!db.indexColumns(QStringLiteral("eanconv"), QStringLiteral("chiave")).isEmpty())
        return true;
    const QStringList campi = db.fields(QStringLiteral("eanconv"));
    if (!campi.contains(QStringLiteral("codfor"), Qt::CaseInsensitive) ||
        !campi.contains(QStringLiteral("ean"), Qt::CaseInsensitive))
        return false;
    if (db.first(QStringLiteral("SELECT 1 FROM eanconv WHERE codfor IS NOT NULL AND ean IS NOT NULL "
                                "GROUP BY codfor, ean HAVING COUNT(*) > 1 LIMIT 1")))
        return false;
    db.exec(QStringLiteral("CREATE UNIQUE INDEX eanconv_chiave ON eanconv (codfor, ean)"));
    return true;
}

void tabelleProprie(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS fogli_importati (impronta TEXT NOT NULL, "
                           "anno INTEGER, numero INTEGER, file TEXT, quando TEXT)"));
    chiaviDeiFogli(db);
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS file_inviati (codice INTEGER, anno INTEGER, "
                           "numero INTEGER, file TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS quantita_sospese (codart INTEGER PRIMARY KEY, "
                           "desart TEXT, colli REAL, prezzo REAL, imbart REAL, umart TEXT, ivart REAL)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS invii_chiusi (id TEXT PRIMARY KEY)"));
}

namespace {

const char *const colonneDeiFogli[][2] = {
    {"primo", "INTEGER"}, {"quante", "INTEGER"},  {"sinistra", "INTEGER"}, {"intera", "INTEGER"},
    {"inizio", "BLOB"},   {"nellordine", "BLOB"}, {"chiavi", "BLOB"}};
// Each index's name and what follows its table.
const char *const indiciDeiFogli[][2] = {{"fogli_importati_primo", "(primo, sinistra)"},
                                         {"fogli_importati_sinistra", "(sinistra) WHERE sinistra > 0"},
                                         {"fogli_importati_ordine", "(anno, numero)"},
                                         {"fogli_importati_impronta", "(impronta) WHERE primo IS NULL"}};

QString improntaDi(Database &db, qint64 rowid)
{
    return db.scalar(QStringLiteral("SELECT impronta FROM fogli_importati WHERE rowid = ?"), {rowid})
        .toString();
}

// The rows that kept a reading file's keys in their digest, as text, read one at a time (a shop's
// archive may hold many large ones); a digest that is no keys stays as it is.
std::vector<qint64> chiaviComeTesto(Database &db, bool conColonne)
{
    QSqlQuery vecchie = db.exec(QStringLiteral("SELECT rowid FROM fogli_importati WHERE %1 impronta >= ? "
                                               "AND impronta < ?")
                                    .arg(conColonne ? QStringLiteral("primo IS NULL AND") : QString()),
                                {fogliimportati::letture, QStringLiteral("letture;")});
    std::vector<qint64> righe;
    while (vecchie.next())
        righe.push_back(vecchie.value(0).toLongLong());
    std::erase_if(righe,
                  [&db](qint64 rowid) { return !fogliimportati::daImprontaVecchia(improntaDi(db, rowid)); });
    return righe;
}

} // namespace

void chiaviDeiFogli(Database &db)
{
    const QString tabella = QStringLiteral("fogli_importati");
    if (!db.hasTable(tabella))
        return;
    // What is missing is read first: a start with nothing to do takes no write lock, which another
    // program may hold.
    const QStringList campi = db.fields(tabella);
    QStringList mancanti;
    for (const auto &[campo, tipo] : colonneDeiFogli)
        if (!campi.contains(QLatin1String(campo), Qt::CaseInsensitive))
            mancanti << QStringLiteral("ALTER TABLE fogli_importati ADD COLUMN %1 %2")
                            .arg(QLatin1String(campo), QLatin1String(tipo));
    for (const auto &[indice, colonne] : indiciDeiFogli)
        if (!db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                      {QString::fromLatin1(indice)}))
            mancanti << QStringLiteral("CREATE INDEX %1 ON fogli_importati %2")
                            .arg(QLatin1String(indice), QLatin1String(colonne));
    const std::vector<qint64> righe =
        chiaviComeTesto(db, campi.contains(QStringLiteral("primo"), Qt::CaseInsensitive));
    if (mancanti.isEmpty() && righe.empty())
        return;
    Transaction tx(db);
    for (const QString &sql : mancanti)
        db.exec(sql);
    const QString assegna =
        QStringLiteral("UPDATE fogli_importati SET impronta = ?, (%1) = (%2) WHERE rowid = ?")
            .arg(fogliimportati::colonne, fogliimportati::parametri());
    for (const qint64 rowid : righe)
        if (const auto a = fogliimportati::daImprontaVecchia(improntaDi(db, rowid)))
            db.exec(assegna, QVariantList{a->tipo} + fogliimportati::valori(*a) + QVariantList{rowid});
    tx.commit();
}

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
        const QString indice = tabella + QStringLiteral("_senzaIdentita");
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

struct Indice
{
    const char *nome;
    const char *tabella;
    QStringList campi;
    const char *definizione;
};

const Indice indici[] = {
    {"articolo_desart", "articolo", {"desart"}, "articolo (desart)"},
    {"articolo_gruppo", "articolo", {"desgru", "desart"}, "articolo (desgru, desart)"},
    {"articolo_albero", "articolo", {"tipges", "desgru", "dessot"}, "articolo (tipges, desgru, dessot)"},
    {"articolo_ord", "articolo", {"codart", "quantiuo"}, "articolo (codart) WHERE quantiuo <> 0"},
    {"articolo_quantita", "articolo", {"codart", "colli"}, "articolo (codart) WHERE colli > 0"},
    {"articolo_lista", "articolo", {"tipges", "colli", "desart"}, "articolo (tipges, colli DESC, desart)"},
    {"codean_lunghezza", "codean", {"eanare"}, "codean (length(eanare))"},
    {"codean_nonnumerico", "codean", {"eanare"}, "codean (eanare) WHERE trim(eanare, '0123456789') <> ''"},
    {"movimenti_daInviare",
     "movimenti",
     {"articoli", "bannoc", "bnumer", "bns", "bflag3"},
     "movimenti (articoli, bannoc, bnumer, bns) WHERE coalesce(bflag3, 0) = 0"},
};

// The indexes missing from a database whose tables have their columns.
std::vector<const Indice *> mancanti(Database &db)
{
    std::vector<const Indice *> out;
    for (const Indice &i : indici) {
        if (haIndice(db, QString::fromLatin1(i.nome)))
            continue;
        const QStringList campi = db.fields(QString::fromLatin1(i.tabella));
        const bool completa = std::all_of(i.campi.begin(), i.campi.end(), [&](const QString &c) {
            return campi.contains(c, Qt::CaseInsensitive);
        });
        if (completa)
            out.push_back(&i);
    }
    return out;
}

// The price list's indexes to make, each weighing the rows of its table: the bar moves as the time
// goes. SQLite takes about 8 steps a row, and one more for each column, to build one.
std::vector<Lavoro> lavoriIndici(Database &db, bool conta)
{
    std::vector<Lavoro> lavori;
    for (const Indice *i : mancanti(db))
        lavori.push_back({QStringLiteral("CREATE INDEX %1 ON %2")
                              .arg(QLatin1String(i->nome), QLatin1String(i->definizione)),
                          righeDi(db, QString::fromLatin1(i->tabella), conta), int(8 + i->campi.size()),
                          costoIndice, QString::fromLatin1(i->nome)});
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

} // namespace

bool identitaDaFare(Database &db)
{
    return !pianoIdentita(db, false).lavori.empty();
}

void identitaMancanti(Database &db, const Avanzamento &avanzamento)
{
    const PianoIdentita piano = pianoIdentita(db, bool(avanzamento));
    Barra barra(avanzamento, piano.peso());
    eseguiIdentita(db, piano, barra);
}

QStringList indiciMancanti(Database &db)
{
    QStringList nomi;
    for (const Indice *i : mancanti(db))
        nomi << QString::fromLatin1(i->nome);
    return nomi;
}

QStringList indiciListino(Database &db, const Avanzamento &avanzamento)
{
    togliIndiciVecchi(db);
    const std::vector<Lavoro> lavori = lavoriIndici(db, bool(avanzamento));
    Barra barra(avanzamento, peso(lavori));
    return esegui(db, lavori, barra);
}

bool archivioDaAggiornare(Database &db)
{
    return identitaDaFare(db) || !indiciMancanti(db).isEmpty();
}

void aggiornaArchivio(Database &db, const Avanzamento &avanzamento)
{
    togliIndiciVecchi(db);
    const bool conta = bool(avanzamento);
    const PianoIdentita identita = pianoIdentita(db, conta);
    const std::vector<Lavoro> lavori = lavoriIndici(db, conta);
    Barra barra(avanzamento, identita.peso() + peso(lavori));
    eseguiIdentita(db, identita, barra);
    esegui(db, lavori, barra);
}

bool primaApertura(Database &db)
{
    return db.scalar(QStringLiteral("PRAGMA user_version")).toInt() < schema::versioneDati;
}

void segnaAperto(Database &db)
{
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::versioneDati));
}

void segnaDaAssestare(Database &db)
{
    db.exec(QStringLiteral("PRAGMA user_version = 0"));
}

int ordiniRiattivatiVecchi(Database &db)
{
    if (!db.hasTable(QStringLiteral("testa")) || !db.hasTable(QStringLiteral("movimenti")))
        return 0;
    // Every order still to send with a flagged line: reactivated, copied from a sent order by
    // "Crea Ordine", or passed over by "Sistema Ordini", whatever lines it took since.
    const QString vecchi =
        QStringLiteral("SELECT t.anno, t.numero FROM testa t WHERE %1 AND EXISTS (SELECT 1 FROM movimenti m "
                       "WHERE m.bannoc = t.anno AND m.bnumer = t.numero AND %2)")
            .arg(ordinisql::ordineDaInviare(QStringLiteral("t")),
                 ordinisql::rigaInviata(QStringLiteral("m")));
    const int ordini = db.scalar(QStringLiteral("SELECT count(*) FROM (") + vecchi + u')').toInt();
    if (ordini > 0)
        db.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 0 WHERE %1 AND (bannoc, bnumer) IN (")
                    .arg(ordinisql::rigaInviata()) +
                vecchi + u')');
    return ordini;
}

} // namespace schemaupgrade
