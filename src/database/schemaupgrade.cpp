#include "database/schemaupgrade.h"

#include "database/fogliimportati.h"
#include "database/ordinisql.h"
#include "database/schema.h"
#include "platform/db/database.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <QDate>
#include <QHash>
#include <QSet>
#include <set>
#include <string_view>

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
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS assestamenti (passo TEXT PRIMARY KEY)"));
    testateDiPrima(db);
}

namespace {

// The ALTER statements that add to a table the columns of a list it lacks (name, type).
template <std::size_t N>
QStringList colonneMancanti(const QString &tabella, const QStringList &campi,
                            const char *const (&colonne)[N][2])
{
    QStringList mancanti;
    for (const auto &[campo, tipo] : colonne)
        if (!campi.contains(QLatin1String(campo), Qt::CaseInsensitive))
            mancanti << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(tabella, QLatin1String(campo), QLatin1String(tipo));
    return mancanti;
}

// The program's own columns of the tables it shares with the old program, on an order's header:
// the client a client-layout workbook names, and the promotion the order was made from.
const char *const colonneProprieTesta[][2] = {{"cliente_nome", "TEXT(45) COLLATE NOCASE"},
                                              {"cliente_indirizzo", "TEXT(10) COLLATE NOCASE"},
                                              {"anno_promozione", "INTEGER"},
                                              {"numero_promozione", "INTEGER"}};

} // namespace

void colonneProprie(Database &db)
{
    const QString tabella = QStringLiteral("testa");
    if (!db.hasTable(tabella))
        return;
    // Read first: a start with nothing to add takes no write lock.
    const QStringList mancanti = colonneMancanti(tabella, db.fields(tabella), colonneProprieTesta);
    if (mancanti.isEmpty())
        return;
    // Whole or absent.
    Transaction tx(db);
    for (const QString &sql : mancanti)
        db.exec(sql);
    tx.commit();
}

namespace {

bool haColonne(Database &db, const QString &tabella, std::initializer_list<const char *> colonne)
{
    if (!db.hasTable(tabella))
        return false;
    const QStringList campi = db.fields(tabella);
    return std::all_of(colonne.begin(), colonne.end(), [&campi](const char *c) {
        return campi.contains(QLatin1String(c), Qt::CaseInsensitive);
    });
}

// The headers the client-layout workbook's import of the previous version wrote: the shop's customer
// (1), the client's name in dsccliente, where the shop's name goes (the first ? binds it), its address
// in dscsede, no client of its own. The archive import's mark of asterisks names no client.
const QString clienteNellaTestata = QStringLiteral(
    "cliente = 1 AND coalesce(trim(cliente_nome), '') = '' AND trim(coalesce(dsccliente, ''), ' *') <> '' "
    "AND rtrim(dsccliente) <> rtrim(substr(?, 1, 35)) COLLATE NOCASE");

// The shop's name, as its record holds it; none without one.
QString nomeDelNegozio(Database &db)
{
    if (!haColonne(db, QStringLiteral("clienti"), {"codcliente", "dsccliente"}))
        return {};
    return db.scalar(QStringLiteral("SELECT dsccliente FROM clienti WHERE codcliente = 1")).toString();
}

// A promotion's order by its year and number, and the promotion's.
struct PromozioneDellOrdine
{
    qint32 anno, numero, annoPromozione, numeroPromozione;
};

// The GR orders the previous version made, which kept their promotion's kind and sell-out dates but
// not its number, each with the one GR promotion those dates name (none where none or several do).
// The GR forms are one per promotion: the number says whose an order's lines are.
std::vector<PromozioneDellOrdine> promozioniNominate(Database &db)
{
    std::vector<PromozioneDellOrdine> nominate;
    const auto gr =
        std::find_if(std::cbegin(ordinisql::tipiPromozione), std::cend(ordinisql::tipiPromozione),
                     [](const ordinisql::TipoPromozione &t) { return t.offerta == std::string_view("V"); });
    if (!haColonne(db, QStringLiteral("locte"), {"anno", "numero", "Data1", "Data2", "tipo"}) ||
        !haColonne(db, QStringLiteral("testa"), {"ordine_tipo", "data1", "data2", "numero_promozione"}))
        return nominate;
    // By their sell-out dates, as whole days: each promotion once.
    std::map<std::pair<qint64, qint64>, std::set<std::pair<qint32, qint32>>> perDate;
    QSqlQuery p =
        db.exec(QStringLiteral("SELECT anno, numero, Data1, Data2 FROM locte WHERE upper(trim(tipo)) = ?"),
                {QLatin1String(gr->offerta)});
    while (p.next()) {
        const std::optional<QDateTime> inizio = vb::fromDbText(p.value(2).toString());
        const std::optional<QDateTime> fine = vb::fromDbText(p.value(3).toString());
        if (inizio && fine)
            perDate[{inizio->date().toJulianDay(), fine->date().toJulianDay()}].insert(
                {p.value(0).toInt(), p.value(1).toInt()});
    }
    if (perDate.empty())
        return nominate;
    // The header keeps them as the short date the offers window showed.
    const auto giorno = [](const QVariant &v) {
        const QDate d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? d.toJulianDay() : qint64(0);
    };
    QSqlQuery t =
        db.exec(QStringLiteral("SELECT anno, numero, data1, data2 FROM testa WHERE numero_promozione "
                               "IS NULL AND upper(trim(ordine_tipo)) = ?"),
                {QLatin1String(gr->ordine)});
    while (t.next()) {
        const auto promozioni = perDate.find({giorno(t.value(2)), giorno(t.value(3))});
        if (promozioni != perDate.end() && promozioni->second.size() == 1)
            nominate.push_back({t.value(0).toInt(), t.value(1).toInt(), promozioni->second.begin()->first,
                                promozioni->second.begin()->second});
    }
    return nominate;
}

} // namespace

void testateDiPrima(Database &db)
{
    const bool testate =
        haColonne(db, QStringLiteral("testa"),
                  {"anno", "numero", "cliente", "dsccliente", "codsede", "dscsede", "fl3ts"}) &&
        haColonne(db, QStringLiteral("sedi"), {"codcliente", "codsede", "dscsede"}) &&
        haColonne(db, QStringLiteral("movimenti"), {"bannoc", "bnumer", "bflag3"});
    // Once, at the first start that can read the headers: this version writes its own headers as the
    // shop's name stood then, which a later start would take for a client's once the shop is renamed.
    if (!testate || db.first(QStringLiteral("SELECT 1 FROM assestamenti WHERE passo = 'testate'"))) {
        colonneProprie(db);
        return;
    }
    // Only headers written before the client's own fields kept a client-layout workbook's client as
    // their customer: those of a database without the fields, and the old program's at its first
    // start. A version that had the fields wrote its clients there, and its headers that name the
    // shop by a name since changed are the shop's own.
    const bool clientiNelleTestate =
        !haColonne(db, QStringLiteral("testa"), {"cliente_nome", "cliente_indirizzo"}) || primaApertura(db);
    const QString negozio = clientiNelleTestate ? nomeDelNegozio(db) : QString();
    // Whole or absent, with its mark and the fields it fills: a stop between them would leave headers
    // of the earlier form beside the fields, which a later start reads as this version's own.
    Transaction tx(db);
    colonneProprie(db);
    const bool daSpostare =
        !negozio.trimmed().isEmpty() &&
        db.first(QStringLiteral("SELECT 1 FROM testa WHERE ") + clienteNellaTestata, {negozio}).has_value();
    const std::vector<PromozioneDellOrdine> promozioni = promozioniNominate(db);
    db.exec(QStringLiteral("INSERT OR IGNORE INTO assestamenti (passo) VALUES ('testate')"));
    if (daSpostare) {
        // The header still to send and sent in no part takes the shop's name and its site's, as the
        // order store writes them; one that went keeps them as they are.
        const QString libera =
            ordinisql::ordineDaInviare() +
            QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM movimenti m WHERE m.bannoc = testa.anno AND "
                           "m.bnumer = testa.numero AND %1)")
                .arg(ordinisql::rigaInviata(QStringLiteral("m")));
        const QString vuoto(35, u' ');
        db.exec(QStringLiteral("UPDATE testa SET cliente_nome = dsccliente, cliente_indirizzo = dscsede, "
                               "dsccliente = CASE WHEN %1 THEN ? ELSE dsccliente END, "
                               "dscsede = CASE WHEN %1 THEN substr(coalesce((%2), '') || '%3', 1, 35) "
                               "ELSE dscsede END WHERE ")
                        .arg(libera,
                             ordinisql::nomeSede(QStringLiteral("testa.cliente"),
                                                 QStringLiteral("testa.codsede")),
                             vuoto) +
                    clienteNellaTestata,
                {vb::fixed(negozio, 35), negozio});
    }
    for (const PromozioneDellOrdine &p : promozioni)
        db.exec(QStringLiteral("UPDATE testa SET anno_promozione = ?, numero_promozione = ? WHERE anno = ? "
                               "AND numero = ? AND numero_promozione IS NULL"),
                {p.annoPromozione, p.numeroPromozione, p.anno, p.numero});
    tx.commit();
}

namespace {

const char *const colonneDeiFogli[][2] = {
    {"primo", "INTEGER"}, {"quante", "INTEGER"},      {"sinistra", "INTEGER"}, {"intera", "INTEGER"},
    {"inizio", "BLOB"},   {"nellordine", "BLOB"},     {"chiavi", "BLOB"},      {"tronca", "INTEGER"},
    {"articoli", "BLOB"}, {"identita", "BLOB"},       {"testi", "BLOB"},       {"primotesto", "TEXT"},
    {"ultima", "REAL"},   {"identita_allora", "BLOB"}};
// Each index's name and what follows its table.
const char *const indiciDeiFogli[][2] = {
    {"fogli_importati_primo", "(primo, sinistra)"},
    {"fogli_importati_sinistra", "(sinistra) WHERE sinistra > 0"},
    {"fogli_importati_ordine", "(anno, numero)"},
    {"fogli_importati_impronta", "(impronta) WHERE primo IS NULL"},
    {"fogli_importati_primotesto", "(primotesto) WHERE primotesto IS NOT NULL"}};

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

// A run that kept neither its lines' identities nor their articles (an earlier version's) keeps
// those of its order's lines as the start that adds the column finds them: a line deleted since is
// told by its identity gone, also the order's last, whose number a new line takes again. Every
// start gives every line an identity before this; a line keeps it while it is there.
void righeDiAllora(Database &db)
{
    if (!haColonne(db, QStringLiteral("movimenti"), {"bannoc", "bnumer", "identita"}))
        return;
    const QString senzaRighe = QStringLiteral("anno IS NOT NULL AND numero IS NOT NULL AND "
                                              "coalesce(length(identita), 0) = 0 AND "
                                              "coalesce(length(articoli), 0) = 0");
    std::vector<std::pair<qint32, qint32>> ordini;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT DISTINCT anno, numero FROM fogli_importati WHERE ") + senzaRighe);
    while (q.next())
        ordini.emplace_back(q.value(0).toInt(), q.value(1).toInt());
    for (const auto &[anno, numero] : ordini) {
        std::vector<qint64> identita;
        QSqlQuery righe = db.exec(QStringLiteral("SELECT identita FROM movimenti WHERE bannoc = ? AND "
                                                 "bnumer = ? AND identita <> 0 ORDER BY bns"),
                                  {anno, numero});
        while (righe.next())
            identita.push_back(righe.value(0).toLongLong());
        db.exec(QStringLiteral("UPDATE fogli_importati SET identita_allora = ? WHERE anno = ? AND numero = ? "
                               "AND ") +
                    senzaRighe,
                {fogliimportati::impaccaIdentita(identita), anno, numero});
    }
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
    QStringList mancanti = colonneMancanti(tabella, campi, colonneDeiFogli);
    for (const auto &[indice, colonne] : indiciDeiFogli)
        if (!db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                      {QString::fromLatin1(indice)}))
            mancanti << QStringLiteral("CREATE INDEX %1 ON fogli_importati %2")
                            .arg(QLatin1String(indice), QLatin1String(colonne));
    const std::vector<qint64> righe =
        chiaviComeTesto(db, campi.contains(QStringLiteral("primo"), Qt::CaseInsensitive));
    if (mancanti.isEmpty() && righe.empty())
        return;
    const bool allora = !campi.contains(QStringLiteral("identita_allora"), Qt::CaseInsensitive);
    Transaction tx(db);
    for (const QString &sql : mancanti)
        db.exec(sql);
    const QString assegna =
        QStringLiteral("UPDATE fogli_importati SET impronta = ?, (%1) = (%2) WHERE rowid = ?")
            .arg(fogliimportati::colonne, fogliimportati::parametri());
    for (const qint64 rowid : righe)
        if (const auto a = fogliimportati::daImprontaVecchia(improntaDi(db, rowid)))
            db.exec(assegna, QVariantList{a->tipo} + fogliimportati::valori(*a) + QVariantList{rowid});
    // With the column: a later start would take lines deleted meanwhile for the order's then.
    if (allora)
        righeDiAllora(db);
    tx.commit();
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
    // Its headers are settled at the first start, as an earlier version's.
    if (db.hasTable(QStringLiteral("assestamenti")))
        db.exec(QStringLiteral("DELETE FROM assestamenti"));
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
