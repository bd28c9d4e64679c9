/*
 * Creates the three kinds of database in a temporary directory and checks what the schema code
 * puts in them and how it treats files already there. A hand-kept list of tables and fields is
 * compared with what a new database reports, and further tests try the indexes, the keys, the text
 * comparison and the initial rows on live SQL. The last tests work on paths instead: missing
 * folders, a file in the way, a second opening. Most tests start from openNew, which creates a
 * file and then opens it, in that order, since creation refuses a path that exists.
 */
#include "database/schema.h"
#include "platform/db/database.h"
#include "support/files_print.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

// One expected field and the database it belongs to. The order of the rows does not matter and a
// table's rows may be apart, as those of testa are: the test gathers the table names in a set.
struct TableField
{
    // Picks the database whose pass checks this row; the passes for the other kinds skip it.
    schema::Kind kind;
    // UTF-8 text, since some names carry accents (società, quantità). Read it with
    // QString::fromUtf8: as Latin-1 the à would turn into two characters and the name would match
    // nothing.
    const char *table;
    const char *field;
};

// Every field of the shop's tables, by database, as the table index lists them.
const TableField listedFields[] = {
    {schema::Kind::Main, "articolo", "codart"},
    {schema::Kind::Main, "articolo", "desart"},
    {schema::Kind::Main, "articolo", "umart"},
    {schema::Kind::Main, "articolo", "imbart"},
    {schema::Kind::Main, "articolo", "ivart"},
    {schema::Kind::Main, "articolo", "przart"},
    {schema::Kind::Main, "articolo", "przori"},
    {schema::Kind::Main, "articolo", "ea1art"},
    {schema::Kind::Main, "articolo", "desgru"},
    {schema::Kind::Main, "articolo", "dessot"},
    {schema::Kind::Main, "articolo", "desfor"},
    {schema::Kind::Main, "articolo", "codgru"},
    {schema::Kind::Main, "articolo", "tipart"},
    {schema::Kind::Main, "articolo", "desa50"},
    {schema::Kind::Main, "articolo", "ffmd"},
    {schema::Kind::Main, "articolo", "fattoremd"},
    {schema::Kind::Main, "articolo", "tipges"},
    {schema::Kind::Main, "articolo", "fl3art"},
    {schema::Kind::Main, "articolo", "fl1art"},
    {schema::Kind::Main, "articolo", "przoff"},
    {schema::Kind::Main, "articolo", "tipoff"},
    {schema::Kind::Main, "articolo", "numoff"},
    {schema::Kind::Main, "articolo", "data1"},
    {schema::Kind::Main, "articolo", "data2"},
    {schema::Kind::Main, "articolo", "data1I"},
    {schema::Kind::Main, "articolo", "data2I"},
    {schema::Kind::Main, "articolo", "stato"},
    {schema::Kind::Main, "articolo", "marchio"},
    {schema::Kind::Main, "articolo", "codrep"},
    {schema::Kind::Main, "articolo", "przpub"},
    {schema::Kind::Main, "articolo", "colli"},
    {schema::Kind::Main, "articolo", "quantiuo"},
    {schema::Kind::Main, "articolo", "fl2art"},
    {schema::Kind::Main, "articolo", "umalt"},
    {schema::Kind::Main, "articolo", "orauo"},
    {schema::Kind::Main, "articolo", "flagmod"},
    {schema::Kind::Main, "clienti", "codcliente"},
    {schema::Kind::Main, "clienti", "dsccliente"},
    {schema::Kind::Main, "clienti", "codfis"},
    {schema::Kind::Main, "clienti", "piva"},
    {schema::Kind::Main, "clienti", "indirizzo"},
    {schema::Kind::Main, "clienti", "cap"},
    {schema::Kind::Main, "clienti", "citta"},
    {schema::Kind::Main, "clienti", "provincia"},
    {schema::Kind::Main, "clienti", "nazione"},
    {schema::Kind::Main, "clienti", "fax"},
    {schema::Kind::Main, "clienti", "codfat"},
    {schema::Kind::Main, "clienti", "listino"},
    {schema::Kind::Main, "clienti", "distri"},
    {schema::Kind::Main, "clienti", "riferi"},
    {schema::Kind::Main, "clienti", "codpagamento"},
    {schema::Kind::Main, "clienti", "postad"},
    {schema::Kind::Main, "clienti", "telefono1"},
    {schema::Kind::Main, "clienti", "telefono2"},
    {schema::Kind::Main, "clienti", "postam"},
    {schema::Kind::Main, "clienti", "server"},
    {schema::Kind::Main, "clienti", "passm"},
    {schema::Kind::Main, "clienti", "smtp"},
    {schema::Kind::Main, "clienti", "cc"},
    {schema::Kind::Main, "clienti", "fileterm"},
    {schema::Kind::Main, "clienti", "bofa"},
    {schema::Kind::Main, "clienti", "cedi"},
    {schema::Kind::Main, "clienti", "arro"},
    {schema::Kind::Main, "clienti", "soloexe"},
    {schema::Kind::Main, "clienti", "cash"},
    {schema::Kind::Main, "clienti", "granr"},
    {schema::Kind::Main, "clienti", "automatico"},
    {schema::Kind::Main, "clienti", "fendof"},
    {schema::Kind::Main, "clienti", "super"},
    {schema::Kind::Main, "clienti", "superette"},
    {schema::Kind::Main, "clienti", "iper"},
    {schema::Kind::Main, "clienti", "tiposcarico"},
    {schema::Kind::Main, "clienti", "applicatabella"},
    {schema::Kind::Main, "clienti", "percorsofatture"},
    {schema::Kind::Main, "clienti", "tipofilefatture"},
    {schema::Kind::Main, "clienti", "ssedi"},
    {schema::Kind::Main, "clienti", "ultimoordine"},
    {schema::Kind::Main, "clienti", "posiz1"},
    {schema::Kind::Main, "clienti", "posiz2"},
    {schema::Kind::Main, "clienti", "posiz3"},
    {schema::Kind::Main, "clienti", "posiz4"},
    {schema::Kind::Main, "clienti", "posiz5"},
    {schema::Kind::Main, "clienti", "posiz6"},
    {schema::Kind::Main, "clienti", "posiz7"},
    {schema::Kind::Main, "clienti", "posiz8"},
    {schema::Kind::Main, "clienti", "posiz9"},
    {schema::Kind::Main, "clienti", "posiz10"},
    {schema::Kind::Main, "clienti", "posiz11"},
    {schema::Kind::Main, "clienti", "posiz12"},
    {schema::Kind::Main, "clienti", "dec"},
    {schema::Kind::Main, "codean", "eanare"},
    {schema::Kind::Main, "codean", "codare"},
    {schema::Kind::Main, "codean", "statoe"},
    {schema::Kind::Main, "codean", "flagean"},
    {schema::Kind::Main, "eanconv", "codfor"},
    {schema::Kind::Main, "eanconv", "ean"},
    {schema::Kind::Main, "eanconv", "fatconv"},
    {schema::Kind::Main, "eanconv", "fatconv2"},
    {schema::Kind::Main, "eanconv", "fatconv3"},
    {schema::Kind::Main, "eanconv", "fatconv4"},
    {schema::Kind::Main, "eanconv", "azione"},
    {schema::Kind::Main, "eanconv", "eanalternativo"},
    {schema::Kind::Main, "eanconv", "eanalternativo2"},
    {schema::Kind::Main, "eanconv", "eanalternativo3"},
    {schema::Kind::Main, "eanconv", "eanalternativo4"},
    {schema::Kind::Main, "eanconv", "azione2"},
    {schema::Kind::Main, "eanconv", "azione3"},
    {schema::Kind::Main, "eanconv", "azione4"},
    {schema::Kind::Main, "eanconv", "desart"},
    {schema::Kind::Main, "eanconv", "przlis"},
    {schema::Kind::Main, "eanconv", "um"},
    {schema::Kind::Main, "eanconv", "iva"},
    {schema::Kind::Main, "eanconv", "imb"},
    {schema::Kind::Main, "eanconv", "codart"},
    {schema::Kind::Main, "fatsorv", "anno"},
    {schema::Kind::Main, "fatsorv", "numero"},
    {schema::Kind::Main, "fatsorv", "dataor"},
    {schema::Kind::Main, "fatsorv", "tipo"},
    {schema::Kind::Main, "fornitori", "codice"},
    {schema::Kind::Main, "gruppi", "codice"},
    {schema::Kind::Main, "gruppi", "descrizione"},
    {schema::Kind::Main, "gruppi", "ricarica"},
    {schema::Kind::Main, "indice", "gruppo"},
    {schema::Kind::Main, "indice", "sottogruppo"},
    {schema::Kind::Main, "indice", "descrizione"},
    {schema::Kind::Main, "indice", "descrizioneb"},
    {schema::Kind::Main, "indice", "pagine"},
    {schema::Kind::Main, "listini", "codlis"},
    {schema::Kind::Main, "listini", "dsclistino"},
    {schema::Kind::Main, "listini", "note"},
    {schema::Kind::Main, "listini", "datafine"},
    {schema::Kind::Main, "locmo", "bnumer"},
    {schema::Kind::Main, "locmo", "bannoc"},
    {schema::Kind::Main, "locmo", "bdator"},
    {schema::Kind::Main, "locmo", "bns"},
    {schema::Kind::Main, "locmo", "articoli"},
    {schema::Kind::Main, "locmo", "codafo"},
    {schema::Kind::Main, "locmo", "eanrig"},
    {schema::Kind::Main, "locmo", "descrizione"},
    {schema::Kind::Main, "locmo", "desa100"},
    {schema::Kind::Main, "locmo", "imballo"},
    {schema::Kind::Main, "locmo", "unitam"},
    {schema::Kind::Main, "locmo", "iva"},
    {schema::Kind::Main, "locmo", "costof"},
    {schema::Kind::Main, "locmo", "przpub"},
    {schema::Kind::Main, "locmo", "przpro"},
    {schema::Kind::Main, "locmo", "marg"},
    {schema::Kind::Main, "locmo", "ric"},
    {schema::Kind::Main, "locmo", "taglia"},
    {schema::Kind::Main, "locmo", "desgru"},
    {schema::Kind::Main, "locmo", "gruppo"},
    {schema::Kind::Main, "locmo", "vedosoloquesto"},
    {schema::Kind::Main, "locmo", "codrep"},
    {schema::Kind::Main, "locmo", "dsccolore"},
    {schema::Kind::Main, "locmo", "desfor"},
    {schema::Kind::Main, "locmo", "sel"},
    {schema::Kind::Main, "locmo", "codfor"},
    {schema::Kind::Main, "locmo", "quantita"},
    {schema::Kind::Main, "locmo", "colli"},
    {schema::Kind::Main, "locmo", "sconto"},
    {schema::Kind::Main, "locmo", "scopro"},
    {schema::Kind::Main, "locmo", "commesso"},
    {schema::Kind::Main, "locmo", "bflag1"},
    {schema::Kind::Main, "locmo", "codute"},
    {schema::Kind::Main, "locmo", "bflag2"},
    {schema::Kind::Main, "locmo", "tipmov"},
    {schema::Kind::Main, "locmo", "prezzo"},
    {schema::Kind::Main, "locmo", "cosmp"},
    {schema::Kind::Main, "locmo", "codpro"},
    {schema::Kind::Main, "locte", "anno"},
    {schema::Kind::Main, "locte", "numero"},
    {schema::Kind::Main, "locte", "Data1"},
    {schema::Kind::Main, "locte", "Data2"},
    {schema::Kind::Main, "locte", "dsccliente"},
    {schema::Kind::Main, "locte", "data1I"},
    {schema::Kind::Main, "locte", "data2I"},
    {schema::Kind::Main, "locte", "codutente"},
    {schema::Kind::Main, "locte", "dataor"},
    {schema::Kind::Main, "locte", "cliente"},
    {schema::Kind::Main, "locte", "tipo"},
    {schema::Kind::Main, "movimenti", "bannoc"},
    {schema::Kind::Main, "movimenti", "bnumer"},
    {schema::Kind::Main, "movimenti", "bns"},
    {schema::Kind::Main, "movimenti", "bdator"},
    {schema::Kind::Main, "movimenti", "articoli"},
    {schema::Kind::Main, "movimenti", "eanrig"},
    {schema::Kind::Main, "movimenti", "descrizione"},
    {schema::Kind::Main, "movimenti", "unitam"},
    {schema::Kind::Main, "movimenti", "imballo"},
    {schema::Kind::Main, "movimenti", "prezzo"},
    {schema::Kind::Main, "movimenti", "quantita"},
    {schema::Kind::Main, "movimenti", "colli"},
    {schema::Kind::Main, "movimenti", "totrig"},
    {schema::Kind::Main, "movimenti", "iva"},
    {schema::Kind::Main, "movimenti", "desgru"},
    {schema::Kind::Main, "movimenti", "codgru"},
    {schema::Kind::Main, "movimenti", "dessot"},
    {schema::Kind::Main, "movimenti", "des50"},
    {schema::Kind::Main, "movimenti", "tipoff"},
    {schema::Kind::Main, "movimenti", "tipart"},
    {schema::Kind::Main, "movimenti", "desfor"},
    {schema::Kind::Main, "movimenti", "note"},
    {schema::Kind::Main, "movimenti", "bflag1"},
    {schema::Kind::Main, "movimenti", "bflag2"},
    {schema::Kind::Main, "movimenti", "bflag3"},
    {schema::Kind::Main, "movimenti", "sel"},
    {schema::Kind::Main, "ordine", "tipord"},
    {schema::Kind::Main, "promozioni", "eanarp"},
    {schema::Kind::Main, "promozioni", "codarp"},
    {schema::Kind::Main, "promozioni", "colli"},
    {schema::Kind::Main, "promozioni", "um"},
    {schema::Kind::Main, "promozioni", "dalarp"},
    {schema::Kind::Main, "promozioni", "allarp"},
    {schema::Kind::Main, "promozioni", "przarp"},
    {schema::Kind::Main, "sedi", "codcliente"},
    {schema::Kind::Main, "sedi", "codsede"},
    {schema::Kind::Main, "sedi", "dscsede"},
    {schema::Kind::Main, "sedi", "indirizzo"},
    {schema::Kind::Main, "sedi", "cap"},
    {schema::Kind::Main, "sedi", "citta"},
    {schema::Kind::Main, "sedi", "provincia"},
    {schema::Kind::Main, "sedi", "telefono1"},
    {schema::Kind::Main, "sedi", "telefono2"},
    {schema::Kind::Main, "sedi", "fax"},
    {schema::Kind::Main, "sedi", "note"},
    {schema::Kind::Main, "sedi", "codpagamento"},
    {schema::Kind::Main, "sedi", "ric"},
    {schema::Kind::Main, "sedi", "codfat"},
    {schema::Kind::Main, "tabsca", "tcod"},
    {schema::Kind::Main, "tabsca", "tdsc"},
    {schema::Kind::Main, "testa", "anno"},
    {schema::Kind::Main, "testa", "numero"},
    {schema::Kind::Main, "testa", "dataor"},
    {schema::Kind::Main, "testa", "cliente"},
    {schema::Kind::Main, "testa", "dsccliente"},
    {schema::Kind::Main, "testa", "codsede"},
    {schema::Kind::Main, "testa", "dscsede"},
    {schema::Kind::Main, "testa", "codlis"},
    {schema::Kind::Main, "testa", "fl1ts"},
    {schema::Kind::Main, "testa", "fl2ts"},
    {schema::Kind::Main, "testa", "fl3ts"},
    {schema::Kind::Main, "testa", "sel"},
    {schema::Kind::Main, "testa", "Impon"},
    {schema::Kind::Main, "testa", "iva"},
    {schema::Kind::Main, "testa", "totale"},
    {schema::Kind::Main, "testa", "ordine_tipo"},
    {schema::Kind::Main, "testa", "data1"},
    {schema::Kind::Main, "testa", "data2"},
    // The program's own: the imported reading files' and workbooks' readings, beside each order
    // they went into.
    {schema::Kind::Main, "fogli_importati", "impronta"},
    {schema::Kind::Main, "fogli_importati", "anno"},
    {schema::Kind::Main, "fogli_importati", "numero"},
    {schema::Kind::Main, "fogli_importati", "file"},
    {schema::Kind::Main, "fogli_importati", "quando"},
    {schema::Kind::Main, "fogli_importati", "primo"},
    {schema::Kind::Main, "fogli_importati", "quante"},
    {schema::Kind::Main, "fogli_importati", "sinistra"},
    {schema::Kind::Main, "fogli_importati", "intera"},
    {schema::Kind::Main, "fogli_importati", "inizio"},
    {schema::Kind::Main, "fogli_importati", "nellordine"},
    {schema::Kind::Main, "fogli_importati", "chiavi"},
    // The numbers of the order files that reached the distributor.
    {schema::Kind::Main, "file_inviati", "codice"},
    {schema::Kind::Main, "file_inviati", "anno"},
    {schema::Kind::Main, "file_inviati", "numero"},
    {schema::Kind::Main, "file_inviati", "file"},
    // The quantities typed in the lists, held through a catalogue import.
    {schema::Kind::Main, "quantita_sospese", "codart"},
    {schema::Kind::Main, "quantita_sospese", "desart"},
    {schema::Kind::Main, "quantita_sospese", "colli"},
    {schema::Kind::Main, "quantita_sospese", "prezzo"},
    {schema::Kind::Main, "quantita_sospese", "imbart"},
    {schema::Kind::Main, "quantita_sospese", "umart"},
    {schema::Kind::Main, "quantita_sospese", "ivart"},
    // The sendings whose marking committed, by their record's id.
    {schema::Kind::Main, "invii_chiusi", "id"},
    // The settlings of an earlier version's data made once.
    {schema::Kind::Main, "assestamenti", "passo"},
    // The client a client-layout workbook names, on its order's header.
    {schema::Kind::Main, "testa", "cliente_nome"},
    {schema::Kind::Main, "testa", "cliente_indirizzo"},
    {schema::Kind::Main, "testaof", "codutente"},
    {schema::Kind::Main, "testaof", "numfa"},
    {schema::Kind::Main, "testaof", "annofa"},
    {schema::Kind::Main, "testaof", "codfor"},
    {schema::Kind::Main, "unita", "codice"},
    {schema::Kind::Main, "unita", "descrizione"},
    {schema::Kind::Main, "variatil", "codart"},
    {schema::Kind::Main, "variatil", "desart"},
    {schema::Kind::Main, "variatil", "umart"},
    {schema::Kind::Main, "variatil", "ea1art"},
    {schema::Kind::Main, "variatil", "ea2art"},
    {schema::Kind::Main, "variatil", "przart"},
    {schema::Kind::Main, "variatil", "imbart"},
    {schema::Kind::Main, "variatil", "ivart"},
    {schema::Kind::Main, "variatil", "fl1art"},
    {schema::Kind::Main, "variatil", "fl2art"},
    {schema::Kind::Main, "variatil", "fl3art"},
    {schema::Kind::Main, "variatil", "desfor"},
    {schema::Kind::Main, "variatil", "desgru"},
    {schema::Kind::Main, "variatil", "dessot"},
    {schema::Kind::Main, "variatil", "datval"},
    {schema::Kind::Main, "variatil", "colli"},
    {schema::Kind::Main, "variatil", "tipges"},
    {schema::Kind::Main, "variatil", "tipart"},
    {schema::Kind::Main, "variatil", "przvec"},
    {schema::Kind::Main, "variatil", "perc"},
    {schema::Kind::Main, "variatil", "sel"},
    {schema::Kind::Main, "variatil", "prezpub"},
    {schema::Kind::Main, "variatil", "prezpubv"},
    {schema::Kind::Main, "variatil", "codafo"},
    {schema::Kind::Main, "variatil", "offerta"},
    {schema::Kind::Main, "variatil", "prezoff"},
    {schema::Kind::Main, "variatil", "coston"},
    {schema::Kind::Main, "variatil", "przlis"},
    {schema::Kind::Main, "variatil", "margc"},
    {schema::Kind::Main, "variatil", "quantità"},
    {schema::Kind::Main, "variatil", "ricart"},
    {schema::Kind::Main, "variatil", "rica"},
    {schema::Kind::Main, "variatil", "codfor"},
    {schema::Kind::Main, "variatil", "bns"},
    {schema::Kind::Main, "variatil", "numero"},
    {schema::Kind::Main, "variazioni", "codart"},
    {schema::Kind::Main, "variazioni", "stato"},
    {schema::Kind::Main, "variazioni", "colli"},
    {schema::Kind::Main, "variazioni", "desart"},
    {schema::Kind::Main, "variazioni", "umart"},
    {schema::Kind::Main, "variazioni", "imbart"},
    {schema::Kind::Main, "variazioni", "ivart"},
    {schema::Kind::Main, "variazioni", "przart"},
    {schema::Kind::Main, "variazioni", "przori"},
    {schema::Kind::Main, "variazioni", "przvec"},
    {schema::Kind::Main, "variazioni", "perc"},
    {schema::Kind::Main, "variazioni", "ea1art"},
    {schema::Kind::Main, "variazioni", "fl3art"},
    {schema::Kind::Main, "variazioni", "desgru"},
    {schema::Kind::Main, "variazioni", "dessot"},
    {schema::Kind::Main, "variazioni", "desfor"},
    {schema::Kind::Main, "variazioni", "tipges"},
    {schema::Kind::Main, "variazioni", "tipart"},
    {schema::Kind::Settings, "società", "codute"},
    {schema::Kind::Settings, "società", "database"},
    {schema::Kind::Settings, "stampanti", "codice"},
    {schema::Kind::Settings, "stampanti", "descrizione"},
    {schema::Kind::Inventory, "inventario", "anno"},
    {schema::Kind::Inventory, "inventario", "mese"},
    {schema::Kind::Inventory, "inventario", "articolo"},
    {schema::Kind::Inventory, "inventario", "ean"},
    {schema::Kind::Inventory, "inventario", "imballo"},
    {schema::Kind::Inventory, "inventario", "prezzo"},
    {schema::Kind::Inventory, "inventario", "quantita"},
    {schema::Kind::Inventory, "inventario", "Colli"},
    {schema::Kind::Inventory, "inventario", "descrizione"},
    {schema::Kind::Inventory, "inventario", "iva"},
    {schema::Kind::Inventory, "inventario", "unitam"},
    {schema::Kind::Inventory, "inventario", "totrig"},
    {schema::Kind::Inventory, "inventario", "ns"},
};

// Gives each kind a name of its own, so that databases of different kinds can stand side by side
// in one test's directory, as the key test needs.
QString fileName(schema::Kind kind)
{
    // There is no default, so a compiler that checks enum switches can point here when a kind is
    // added. Inventory leaves the switch and takes the return below it, which also gives the
    // function a value on every path.
    switch (kind) {
    case schema::Kind::Main:
        return QStringLiteral("dati.db");
    case schema::Kind::Settings:
        return QStringLiteral("client.db");
    case schema::Kind::Inventory:
        break;
    }
    return QStringLiteral("datinv.db");
}

// Folds names to lower case before they are compared, because SQLite ignores the case of ASCII
// letters in table and column names while QSet does not. The list's Data1, Impon and Colli thus
// match however the schema spells them. QString::toLower also handles accented letters. Two names
// that differ only in case become one entry.
QSet<QString> lowered(const QStringList &names)
{
    QSet<QString> set;
    for (const QString &n : names)
        set.insert(n.toLower());
    return set;
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty directory and
// no test sees another's files.
class SchemaTest : public ::testing::Test
{
protected:
    // Without a usable directory the paths below would lead nowhere sensible. A fatal failure in
    // SetUp makes GoogleTest skip the test body.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Creates the database of this kind and opens it in db. Call it once per kind in a test: a
    // second call would find the file there, and createDatabase fails on an existing file. It
    // returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper,
    // and the calling test goes on with its next line.
    void openNew(Database &db, schema::Kind kind)
    {
        const QString path = dir.filePath(fileName(kind));
        // Both calls may fill it, and its text goes into the failure message, so a failure shows
        // the reason and not just a false.
        QString error;
        ASSERT_TRUE(schema::createDatabase(path, kind, &error)) << error.toStdString();
        ASSERT_TRUE(db.open(path, &error)) << error.toStdString();
    }

    // Deletes the directory and its files when the fixture is destroyed. A Database declared in a
    // test body is destroyed before that, at the end of the body, so the files are not removed
    // under a live object.
    QTemporaryDir dir;
};

// Tables and fields are checked differently. The tables must equal the listed set, so a table
// added to the schema fails here until listedFields has a row for it. Fields are looked up one by
// one from the list, so a new column is checked once it has a row there.
TEST_F(SchemaTest, EveryListedTableAndFieldExistsInItsDatabase)
{
    for (schema::Kind kind : {schema::Kind::Main, schema::Kind::Settings, schema::Kind::Inventory}) {
        // Declared inside the loop, so each kind gets a new object and the one before it is gone
        // by then.
        Database db;
        openNew(db, kind);
        // Repeated names collapse in the set: the four Settings rows leave two entries, società
        // and stampanti.
        QSet<QString> expectedTables;
        for (const TableField &f : listedFields) {
            if (f.kind != kind)
                continue;
            const QString table = QString::fromUtf8(f.table);
            expectedTables.insert(table.toLower());
            // EXPECT and not ASSERT, so one run reports all the missing fields. The row is printed
            // as table.field in the spelling of the list, not in lower case.
            EXPECT_TRUE(lowered(db.fields(table)).contains(QString::fromUtf8(f.field).toLower()))
                << f.table << "." << f.field;
        }
        // Checked after the inner loop, when the set holds all the tables of this kind. Equality
        // works both ways: a listed table the file lacks and a table of the file that is not
        // listed both fail.
        EXPECT_EQ(lowered(db.tables()), expectedTables) << fileName(kind).toStdString();
    }
}

// A second guard beside the list: a table added to both the schema and listedFields passes the
// test above but fails here until its number is changed too.
TEST_F(SchemaTest, TableCountsPerDatabase)
{
    // The same totals as the distinct table names in listedFields: 26, 2 and 1. The program's own
    // tables, such as fogli_importati and assestamenti, are part of the 26.
    const std::pair<schema::Kind, int> counts[] = {
        {schema::Kind::Main, 26}, {schema::Kind::Settings, 2}, {schema::Kind::Inventory, 1}};
    for (const auto &[kind, count] : counts) {
        Database db;
        openNew(db, kind);
        EXPECT_EQ(db.tables().size(), count);
    }
}

// An index as the schema code knows it: its table, its short name, its columns joined by commas
// and whether it refuses duplicates.
struct NamedIndex
{
    const char *table;
    // The name without its table. In the file the index is called table_index, so keyean of codean
    // is codean_keyean.
    const char *index;
    const char *columns;
    bool unique;
};

TEST_F(SchemaTest, NamedIndexesComeWithTheFile)
{
    // The primary entries and codlis are unique and the others are not. Short names need to be
    // distinct only within a table, since the table's name goes in front: three tables here have
    // an index called primary.
    const NamedIndex indexes[] = {
        {"articolo", "primary", "codart", true},   {"clienti", "primary", "codcliente", true},
        {"variazioni", "primary", "codart", true}, {"codean", "keyean", "eanare", false},
        {"codean", "codare", "codare", false},     {"listini", "codlis", "codlis", true},
        {"tabsca", "tcod", "tcod", false},         {"unita", "codice", "codice", false},
        {"promozioni", "eanpro", "eanarp", false},
    };
    Database db;
    openNew(db, schema::Kind::Main);
    for (const NamedIndex &i : indexes) {
        const QString table = QString::fromUtf8(i.table);
        // indexColumns takes the short name, while the query below needs the full one. Joining
        // with a comma makes the check cover the order of the columns too, should an entry name
        // more than one.
        EXPECT_EQ(db.indexColumns(table, QString::fromUtf8(i.index)).join(QLatin1Char(',')),
                  QString::fromUtf8(i.columns))
            << i.table << " " << i.index;
        // Builds the name stored in the file, for example articolo_primary for articolo and
        // primary.
        const QString name = table + QLatin1Char('_') + QString::fromUtf8(i.index);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"),
                            {table, name})
                      .toBool(),
                  i.unique)
            << name.toStdString();
    }
}

// A table and an insert that gives values to its key columns alone, so the second run can clash on
// nothing but the key.
struct KeyCase
{
    const char *table;
    const char *insert; // one row; inserting it twice must fail
};

// Runs each insert twice: the first must go in and the second must be refused. The rows of the
// first runs stay in the databases, and the inserts after the loop build on them.
TEST_F(SchemaTest, KeysRefuseDuplicates)
{
    // The keys span one to three columns: codart alone for articolo, year and number for testa,
    // year, number and line for movimenti.
    const KeyCase keys[] = {
        {"testa", "INSERT INTO testa (anno, numero) VALUES (2024, 1)"},
        {"movimenti", "INSERT INTO movimenti (bannoc, bnumer, bns) VALUES (2024, 1, 1)"},
        {"articolo", "INSERT INTO articolo (codart) VALUES (12345)"},
        {"clienti", "INSERT INTO clienti (codcliente) VALUES (1)"},
        {"sedi", "INSERT INTO sedi (codcliente, codsede) VALUES (1, 0)"},
        {"listini", "INSERT INTO listini (codlis) VALUES ('01')"},
        {"società", "INSERT INTO \"società\" (codute) VALUES (1)"},
    };
    // Two databases are open at once, because società is in the settings file and the other tables
    // are in the main one.
    Database main;
    openNew(main, schema::Kind::Main);
    Database settings;
    openNew(settings, schema::Kind::Settings);
    for (const KeyCase &k : keys) {
        // Chooses the database by table name. A case for another settings table must be added to
        // this condition, or its insert would go to main and fail there for lack of the table.
        Database &db = QString::fromUtf8(k.table) == QStringLiteral("società") ? settings : main;
        const QString sql = QString::fromUtf8(k.insert);
        // Outside EXPECT_THROW on purpose: if this first insert threw, the test would fail here,
        // and the refusal below could not be mistaken for an insert that never works.
        db.exec(sql);
        EXPECT_THROW(db.exec(sql), DbError) << k.table;
    }
    // Another line of the same order and another site of the shop are fine.
    main.exec(QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns) VALUES (2024, 1, 2)"));
    // The loop left site (1, 0) in the table. This row differs from it in codsede alone, so it
    // goes in only if the key covers both columns.
    main.exec(QStringLiteral("INSERT INTO sedi (codcliente, codsede) VALUES (1, 1)"));
    // Barcodes are not unique: one article may carry a barcode twice.
    main.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES ('8001234567890', 1)"));
    // The same barcode now belongs to articles 1 and 2, which a unique keyean would refuse.
    // Neither article exists in articolo, where the loop put only 12345, so codean also takes a
    // codare with no article behind it.
    main.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES ('8001234567890', 2)"));
}

// SQLite compares text byte by byte unless a column has another collation, so these matches depend
// on how the schema declares the columns. A text column rebuilt without that collation would make
// lookups by code miss rows in silence.
TEST_F(SchemaTest, TextsCompareWithoutCase)
{
    Database db;
    openNew(db, schema::Kind::Main);
    // Values go in as capitals and are searched in small letters, so an exact comparison would
    // count 0 and not 1.
    db.exec(QStringLiteral("INSERT INTO unita (codice, descrizione) VALUES ('PL', 'Platò')"));
    db.exec(QStringLiteral("INSERT INTO testa (anno, numero, fl3ts, sel) VALUES (2024, 1, 'I', 'X')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM unita WHERE codice = 'pl'")).toInt(), 1);
    // Joined with AND, so both columns of testa must ignore case for the row to be found.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM testa WHERE fl3ts = 'i' AND sel = 'x'")).toInt(),
              1);
}

// Goes through the tables the file reports and not a list, so a new table is covered without a
// change here. A settling that creation marks as done adds a row to assestamenti and changes the
// expected 1.
TEST_F(SchemaTest, StartsEmpty)
{
    Database db;
    openNew(db, schema::Kind::Main);
    // Only the marks of the settlings a new database needs none of.
    for (const QString &table : db.tables())
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(),
                  table == QStringLiteral("assestamenti") ? 1 : 0)
            << table.toStdString();
}

// Covers the first start on a machine where the data folder does not exist yet.
TEST_F(SchemaTest, CreateMakesFoldersAndLeavesNoTemporaryFiles)
{
    // None of a, b and tarvek exists in the new directory, so creation has to make three levels of
    // folders.
    const QString path = dir.filePath(QStringLiteral("a/b/tarvek/dati.db"));
    QString error;
    ASSERT_TRUE(schema::createDatabase(path, schema::Kind::Main, &error)) << error.toStdString();
    // The list must hold exactly one name. Files keeps out the folders and Hidden brings in names
    // with a leading dot, so a temporary or journal file left by the creation would show up here.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("a/b/tarvek"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("dati.db")});
}

// createDatabase treats an existing file as an error, whatever the file holds. Opening what is
// already there is the work of openOrCreate, tested below.
TEST_F(SchemaTest, CreateNeverReplacesAnExistingFile)
{
    const QString path = dir.filePath(QStringLiteral("dati.db"));
    {
        // The inner scope closes the file, which writes out its buffer, before createDatabase
        // looks at the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not mine");
    }
    QString error;
    EXPECT_FALSE(schema::createDatabase(path, schema::Kind::Main, &error));
    // A refusal must also give a reason, which a caller can show to the user.
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The false result alone would not prove the file untouched, so its bytes are read back. The
    // directory is listed after that, to show that the failed attempt left nothing beside it.
    EXPECT_EQ(f.readAll(), QByteArray("not mine"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dati.db")});
}

// Uses a plain file where a folder is needed. Unlike a folder without write permission, this also
// stops a process that runs as root.
TEST_F(SchemaTest, CreateFailsWhereNoFolderCanBeMade)
{
    const QString blocker = dir.filePath(QStringLiteral("file"));
    {
        // Opening for writing is enough to create the file. It stays empty, since only its being
        // there matters.
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString error;
    // The path would need a folder called file, but that name is taken by a regular file, so
    // neither the folder nor the database can be made.
    EXPECT_FALSE(schema::createDatabase(blocker + QStringLiteral("/dati.db"), schema::Kind::Main, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Three states of the path: nothing there, a database there, and a file that is not a database.
TEST_F(SchemaTest, OpenOrCreateCreatesOnceThenOpensWhatIsThere)
{
    // The tarvek folder does not exist yet, so the first call also has to make it.
    const QString path = dir.filePath(QStringLiteral("tarvek/client.db"));
    {
        Database db;
        ASSERT_TRUE(schema::openOrCreate(db, path, schema::Kind::Settings));
        EXPECT_TRUE(db.hasTable(QStringLiteral("stampanti")));
        // The row marks this very file. A new settings database has no printers, so finding the
        // row later proves that the second call opened the file and did not make it again.
        db.exec(QStringLiteral("INSERT INTO stampanti (codice, descrizione) VALUES (0, 'PDFCreator')"));
    }
    // A new object, declared after the scope above has destroyed the first, so the row is read
    // from the file and not through the connection that wrote it.
    Database db;
    ASSERT_TRUE(schema::openOrCreate(db, path, schema::Kind::Settings));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT descrizione FROM stampanti")).toString(),
              QStringLiteral("PDFCreator"));
    Database notADatabase;
    const QString text = dir.filePath(QStringLiteral("text.db"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Plain text without the header that starts an SQLite file. SQLite does not read a file's
        // content when it opens it, so the false expected below means that openOrCreate has to
        // touch the content before it reports success.
        f.write(QByteArray(100, 'x'));
    }
    EXPECT_FALSE(schema::openOrCreate(notADatabase, text, schema::Kind::Main));
}

} // namespace
