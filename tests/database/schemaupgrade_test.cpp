#include "database/fogliimportati.h"
#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/progresshandler.h"
#include "support/files_print.h"
#include "support/smalldisk.h"

#include <functional>
#include <gtest/gtest.h>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

using schemaupgrade::entries;
using schemaupgrade::inserisco_nuovi_campi;

class SchemaUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The base layout of the main database.
    void openBase()
    {
        const QString path = dir.filePath(QStringLiteral("dati.db"));
        ASSERT_TRUE(schema::createDatabase(path, schema::Kind::Main));
        ASSERT_TRUE(db.open(path));
    }

    // An empty database with the given tables only.
    void openWith(const QString &script)
    {
        ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("dati.db"))));
        db.execScript(script);
    }

    // Every table's definition, to see that nothing changed.
    QMap<QString, QString> definitions()
    {
        QMap<QString, QString> sql;
        QSqlQuery q = db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master"));
        while (q.next())
            sql.insert(q.value(0).toString(), q.value(1).toString());
        return sql;
    }

    // A start that cannot write the column of the table (as on a full disk) fails, and leaves every
    // table as it was.
    void failsWholeOrAbsent(const char *table, const char *column, const std::function<void()> &start)
    {
        const QMap<QString, QString> before = definitions();
        db.exec(QStringLiteral("CREATE TRIGGER pieno BEFORE UPDATE OF %1 ON %2 "
                               "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END")
                    .arg(QLatin1String(column), QLatin1String(table)));
        EXPECT_THROW(start(), DbError);
        db.exec(QStringLiteral("DROP TRIGGER pieno"));
        EXPECT_EQ(definitions(), before);
    }
    QString typeOf(const QString &table, const QString &field)
    {
        return db
            .scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, field})
            .toString();
    }

    QTemporaryDir dir;
    Database db;
};

TEST(SchemaUpgradeList, HasTheEntriesOfEveryTableInOrder)
{
    ASSERT_EQ(entries().size(), 134u);
    // table -> (entries, first field, its type word and size)
    struct TableCount
    {
        const char *table;
        int entries;
        const char *first;
        const char *type;
        const char *size;
    };
    const TableCount expected[] = {
        {"clienti", 27, "telefono1", "text", "(50)"},
        {"unita", 2, "codice", "text", "(2)"},
        {"movimenti", 7, "note", "text", "(255)"},
        {"listini", 1, "datafine", "text", "(10)"},
        {"testa", 7, "ordine_tipo", "text", "(15)"},
        {"articolo", 15, "przoff", "single", ""},
        {"locmo", 3, "desa100", "text", "(100)"},
        {"gruppi", 1, "ricarica", "single", ""},
        {"ordine", 1, "tipord", "text", "(1)"},
        {"sedi", 1, "ric", "single", ""},
        {"fatsorv", 4, "anno", "int", ""},
        {"variatil", 35, "codart", "long", ""},
        {"promozioni", 2, "colli", "long", ""},
        {"locte", 2, "data1I", "date", ""},
        {"eanconv", 20, "codfor", "long", ""},
        {"indice", 5, "gruppo", "int", ""},
        {"variazioni", 1, "przori", "single", ""},
    };
    QMap<QString, int> counts;
    QMap<QString, const schemaupgrade::Entry *> firsts;
    for (const auto &e : entries()) {
        counts[QString::fromUtf8(e.table)]++;
        if (!firsts.contains(QString::fromUtf8(e.table)))
            firsts.insert(QString::fromUtf8(e.table), &e);
        const QString type = QString::fromUtf8(e.type);
        EXPECT_EQ(QString::fromUtf8(e.size).isEmpty(), type != QStringLiteral("text"))
            << e.table << "." << e.field;
    }
    EXPECT_EQ(counts.size(), 17);
    for (const TableCount &t : expected) {
        const QString table = QString::fromUtf8(t.table);
        EXPECT_EQ(counts.value(table), t.entries) << t.table;
        ASSERT_TRUE(firsts.contains(table)) << t.table;
        EXPECT_STREQ(firsts[table]->field, t.first);
        EXPECT_STREQ(firsts[table]->type, t.type);
        EXPECT_STREQ(firsts[table]->size, t.size);
    }
    // A few fixed points of the order.
    EXPECT_STREQ(entries()[11].field, "Impon");
    EXPECT_STREQ(entries()[69].field, "quantità");
    EXPECT_STREQ(entries()[105].field, "flagmod");
    EXPECT_STREQ(entries()[133].field, "umalt");
}

TEST_F(SchemaUpgradeTest, UpToDateBaseExecutesNothing)
{
    openBase();
    const auto before = definitions();
    EXPECT_EQ(inserisco_nuovi_campi(db), QStringList());
    EXPECT_EQ(definitions(), before);
}

TEST_F(SchemaUpgradeTest, MissingUnitaIsCreatedThenCompleted)
{
    openBase();
    db.exec(QStringLiteral("DROP TABLE unita"));
    EXPECT_EQ(inserisco_nuovi_campi(db),
              (QStringList{QStringLiteral("create table [unita] ([codice] text(2) COLLATE NOCASE) "),
                           QStringLiteral("alter table unita add [descrizione] text(20) COLLATE NOCASE")}));
    EXPECT_EQ(db.fields(QStringLiteral("unita")),
              (QStringList{QStringLiteral("codice"), QStringLiteral("descrizione")}));
    EXPECT_TRUE(db.indexColumns(QStringLiteral("unita"), QStringLiteral("codice")).isEmpty())
        << "the upgrade creates no index";
}

TEST_F(SchemaUpgradeTest, MissingEanconvGetsOneCreateAndNineteenAltersInListOrder)
{
    openBase();
    db.exec(QStringLiteral("DROP TABLE eanconv"));
    const QStringList run = inserisco_nuovi_campi(db);
    ASSERT_EQ(run.size(), 20);
    EXPECT_EQ(run.first(), QStringLiteral("create table [eanconv] ([codfor] INTEGER) "));
    QStringList expectedFields;
    for (int nr = 92; nr <= 111; ++nr) {
        if (QString::fromUtf8(entries()[nr - 1].table) == QStringLiteral("eanconv"))
            expectedFields << QString::fromUtf8(entries()[nr - 1].field);
    }
    ASSERT_EQ(expectedFields.size(), 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE(
            run[i + 1].startsWith(QStringLiteral("alter table eanconv add [%1] ").arg(expectedFields[i])))
            << run[i + 1].toStdString();
    EXPECT_EQ(run[15],
              QStringLiteral("alter table eanconv add [przlis] REAL")); // entry 106 belongs to articolo
    EXPECT_EQ(db.fields(QStringLiteral("eanconv")), QStringList{QStringLiteral("codfor")} + expectedFields);
    EXPECT_EQ(inserisco_nuovi_campi(db), QStringList()) << "a second run finds everything";
}

TEST_F(SchemaUpgradeTest, MissingFieldStatementEndsWithTheType)
{
    openBase();
    db.exec(QStringLiteral("ALTER TABLE testa DROP COLUMN totale"));
    EXPECT_EQ(inserisco_nuovi_campi(db), QStringList{QStringLiteral("alter table testa add [totale] REAL")});
    EXPECT_EQ(typeOf(QStringLiteral("testa"), QStringLiteral("totale")), QStringLiteral("REAL"));
}

TEST_F(SchemaUpgradeTest, NamesMatchTrimmedWithoutCaseAndExistingTypesStay)
{
    openBase();
    // testa rebuilt with its names in other cases and totale as an 8-byte float.
    db.execScript(QStringLiteral(
        "DROP TABLE testa;"
        "CREATE TABLE TESTA (anno INTEGER, numero INTEGER, ORDINE_TIPO TEXT, Data1 TEXT, DATA2 TEXT,"
        " Totale DOUBLE PRECISION, IMPON REAL, Iva REAL, SEL TEXT, extra TEXT);"));
    const auto before = definitions();
    EXPECT_EQ(inserisco_nuovi_campi(db), QStringList());
    EXPECT_EQ(definitions(), before);
    EXPECT_EQ(typeOf(QStringLiteral("testa"), QStringLiteral("Totale")), QStringLiteral("DOUBLE PRECISION"));
}

TEST_F(SchemaUpgradeTest, EmptyDatabaseGetsEveryListedTableAndFieldOnly)
{
    openWith(QString());
    const QStringList run = inserisco_nuovi_campi(db);
    ASSERT_EQ(run.size(), 134);
    // Every create comes before every alter.
    EXPECT_EQ(run.filter(QRegularExpression(QStringLiteral("^create table "))).size(), 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_TRUE(run[i].startsWith(QStringLiteral("create table ["))) << run[i].toStdString();
    EXPECT_EQ(run[0], QStringLiteral("create table [clienti] ([telefono1] text(50) COLLATE NOCASE) "));
    EXPECT_EQ(run[16], QStringLiteral("create table [variazioni] ([przori] REAL) "));
    EXPECT_EQ(db.tables().size(), 17);
    EXPECT_EQ(db.fields(QStringLiteral("variatil")).size(), 35);
    EXPECT_EQ(db.fields(QStringLiteral("articolo")).size(), 15);
    EXPECT_EQ(db.fields(QStringLiteral("testa")).last(), QStringLiteral("sel"));
    EXPECT_TRUE(db.fields(QStringLiteral("testa")).contains(QStringLiteral("Impon")));
    // Type words as declared: text is caseless, int a 4-byte integer, dates ISO text.
    EXPECT_EQ(typeOf(QStringLiteral("fatsorv"), QStringLiteral("anno")), QStringLiteral("INTEGER"));
    EXPECT_EQ(typeOf(QStringLiteral("fatsorv"), QStringLiteral("dataor")), QStringLiteral("TEXT"));
    EXPECT_EQ(typeOf(QStringLiteral("clienti"), QStringLiteral("soloexe")), QStringLiteral("text(1)"));
    db.exec(QStringLiteral("INSERT INTO clienti (soloexe) VALUES ('S')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM clienti WHERE soloexe = 's'")).toInt(), 1);
    EXPECT_EQ(inserisco_nuovi_campi(db), QStringList());
}

TEST_F(SchemaUpgradeTest, TablesOutsideTheListAndExtraFieldsAreNeverTouched)
{
    openWith(QStringLiteral("CREATE TABLE codean (eanare TEXT, codare INTEGER);"
                            "CREATE INDEX codean_keyean ON codean (eanare);"
                            "CREATE TABLE testaof (codutente REAL, numfa REAL);"
                            "CREATE TABLE listini (codlis TEXT, note TEXT, datafine TEXT);"
                            "INSERT INTO codean VALUES ('8001234567890', 7);"));
    const auto before = definitions();
    const QStringList run = inserisco_nuovi_campi(db);
    EXPECT_TRUE(run.filter(QStringLiteral("codean")).isEmpty());
    EXPECT_TRUE(run.filter(QStringLiteral("testaof")).isEmpty());
    EXPECT_TRUE(run.filter(QStringLiteral("listini")).isEmpty());
    const auto after = definitions();
    for (const QString &name : {QStringLiteral("codean"), QStringLiteral("codean_keyean"),
                                QStringLiteral("testaof"), QStringLiteral("listini")})
        EXPECT_EQ(after.value(name), before.value(name)) << name.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT codare FROM codean")).toInt(), 7);
}

TEST_F(SchemaUpgradeTest, ClosedDatabaseFailsWithoutChanges)
{
    Database closed;
    EXPECT_THROW(inserisco_nuovi_campi(closed), DbError);
}

} // namespace

namespace {

// A database made before the price list's indexes gets them at start-up; one whose tables lack a
// column gets only the indexes it can hold, and a second run creates nothing.
TEST_F(SchemaUpgradeTest, PriceListIndexesAreAddedToAnOlderDatabase)
{
    openBase();
    const QStringList tutti{"articolo_desart",  "articolo_gruppo",    "articolo_albero",
                            "articolo_ord",     "articolo_quantita",  "articolo_lista",
                            "codean_lunghezza", "codean_nonnumerico", "movimenti_daInviare",
                            "movimenti_copia"};
    for (const QString &nome : tutti)
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(nome));
    // The unsent lines' index of an older database, which no statement reads any more, goes.
    db.exec(QStringLiteral(
        "CREATE INDEX movimenti_nonInviate ON movimenti (bannoc, bnumer, bns) WHERE bflag3 = 0"));
    EXPECT_EQ(schemaupgrade::indiciDelloSchema(db), tutti);
    EXPECT_EQ(db.indexColumns(QStringLiteral("articolo"), QStringLiteral("gruppo")),
              (QStringList{"desgru", "desart"}));
    EXPECT_EQ(db.indexColumns(QStringLiteral("movimenti"), QStringLiteral("daInviare")),
              (QStringList{"articoli", "bannoc", "bnumer", "bns"}));
    EXPECT_FALSE(db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'movimenti_nonInviate'")));
    EXPECT_TRUE(schemaupgrade::indiciDelloSchema(db).isEmpty());
}

// A database made before the program's own tables (the workbooks' digests, the numbers of the
// order files sent) gets them as a new one has them; their rows stay at the next start.
TEST_F(SchemaUpgradeTest, TheOwnTablesAreAddedToAnOlderDatabase)
{
    openWith(QString());
    schemaupgrade::tabelleProprie(db);
    const struct
    {
        const char *tabella;
        QStringList campi;
        const char *riga;
    } tabelle[] = {
        {"fogli_importati",
         {"impronta", "anno", "numero", "file", "quando", "primo", "quante", "sinistra", "intera", "inizio",
          "nellordine", "chiavi", "tronca", "articoli", "identita", "testi", "primotesto", "ultima",
          "identita_allora"},
         "INSERT INTO fogli_importati (impronta, anno, numero) VALUES ('a', 2024, 1)"},
        {"file_inviati",
         {"codice", "anno", "numero", "file"},
         "INSERT INTO file_inviati (codice, anno, numero) VALUES (1234, 2024, 1)"},
        {"quantita_sospese",
         {"codart", "desart", "colli", "prezzo", "imbart", "umart", "ivart"},
         "INSERT INTO quantita_sospese (codart, colli) VALUES (7, 5)"},
        {"invii_chiusi", {"id"}, "INSERT INTO invii_chiusi (id) VALUES ('a')"},
        {"assestamenti", {"passo"}, "INSERT INTO assestamenti (passo) VALUES ('testate')"},
    };
    for (const auto &t : tabelle) {
        SCOPED_TRACE(t.tabella);
        EXPECT_EQ(db.fields(QString::fromLatin1(t.tabella)), t.campi);
        db.exec(QString::fromLatin1(t.riga));
    }
    schemaupgrade::tabelleProprie(db);
    for (const auto &t : tabelle)
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t.tabella)).toInt(),
                  1)
            << t.tabella;
}

// A database of the previous version keeps no promotion number in its headers: every start adds
// the two columns (whole or absent); an order of that version reads as made from no numbered
// promotion, its kind kept; a new header keeps the number; a later start changes nothing.
TEST_F(SchemaUpgradeTest, TheHeadersGetThePromotionNumber)
{
    openBase();
    db.exec(QStringLiteral("ALTER TABLE testa DROP COLUMN anno_promozione"));
    db.exec(QStringLiteral("ALTER TABLE testa DROP COLUMN numero_promozione"));
    db.exec(QStringLiteral("INSERT INTO testa (anno, numero, fl3ts, ordine_tipo, identita) "
                           "VALUES (2024, 7, 'I', 'VUDU ZEZOZUDEV', 1)"));
    ASSERT_FALSE(db.fields(QStringLiteral("testa")).contains(QStringLiteral("numero_promozione")));

    schemaupgrade::tabelleProprie(db);
    const QStringList campi = db.fields(QStringLiteral("testa"));
    EXPECT_TRUE(campi.contains(QStringLiteral("anno_promozione")) &&
                campi.contains(QStringLiteral("numero_promozione")))
        << campi.join(u' ').toStdString();
    const auto vecchia = orders::testataSalvata(db, 2024, 7);
    ASSERT_TRUE(vecchia);
    EXPECT_EQ(vecchia->ordine_tipo, QStringLiteral("VUDU ZEZOZUDEV"));
    EXPECT_FALSE(vecchia->promozione);

    orders::Header h;
    h.anno = 2024;
    h.ordine_tipo = QStringLiteral("VUDU ZEZOZUDEV");
    h.promozione = {2024, 83};
    orders::insertHeader(db, h);
    const auto nuova = orders::testataSalvata(db, 2024, h.numero);
    ASSERT_TRUE(nuova);
    EXPECT_EQ(nuova->promozione, (orders::ChiavePromozione{2024, 83}));

    const auto prima = definitions();
    schemaupgrade::tabelleProprie(db);
    EXPECT_EQ(definitions(), prima);
}

// The header's fields of a client-layout workbook's client come to an older database's headers as
// a new database has them (texts compared without case), its rows kept and naming no client; a
// new database, and a later start, change nothing.
TEST_F(SchemaUpgradeTest, TheHeadersClientFieldsAreAddedToAnOlderDatabase)
{
    openWith(
        QStringLiteral("CREATE TABLE testa (anno INTEGER, numero INTEGER, dsccliente TEXT(35), "
                       "codsede INTEGER, dscsede TEXT(35), identita INTEGER, PRIMARY KEY (anno, numero))"));
    db.exec(QStringLiteral("INSERT INTO testa (anno, numero, dsccliente) VALUES (2024, 1, 'BOTTEGA')"));
    schemaupgrade::tabelleProprie(db);
    EXPECT_EQ(typeOf(QStringLiteral("testa"), QStringLiteral("cliente_nome")), QStringLiteral("TEXT(45)"));
    EXPECT_EQ(typeOf(QStringLiteral("testa"), QStringLiteral("cliente_indirizzo")),
              QStringLiteral("TEXT(10)"));
    const auto riga = db.first(
        QStringLiteral("SELECT dsccliente, cliente_nome, cliente_indirizzo FROM testa WHERE numero = 1"));
    ASSERT_TRUE(riga);
    EXPECT_EQ(riga->value(0).toString(), QStringLiteral("BOTTEGA"));
    EXPECT_TRUE(riga->value(1).isNull());
    EXPECT_TRUE(riga->value(2).isNull());
    db.exec(QStringLiteral("UPDATE testa SET cliente_nome = 'Rossi', cliente_indirizzo = 'Via Dei Mi'"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM testa WHERE cliente_nome = 'ROSSI' AND "
                                       "cliente_indirizzo = 'VIA DEI MI'"))
                  .toInt(),
              1);
    const QMap<QString, QString> upgraded = definitions();
    schemaupgrade::tabelleProprie(db);
    EXPECT_EQ(definitions(), upgraded);
    db.close();

    // A new database has them as the upgrade makes them.
    QFile::remove(dir.filePath(QStringLiteral("dati.db")));
    openBase();
    EXPECT_EQ(typeOf(QStringLiteral("testa"), QStringLiteral("cliente_nome")), QStringLiteral("TEXT(45)"));
    EXPECT_EQ(typeOf(QStringLiteral("testa"), QStringLiteral("cliente_indirizzo")),
              QStringLiteral("TEXT(10)"));
    db.exec(QStringLiteral("INSERT INTO testa (anno, numero, cliente_nome) VALUES (2024, 1, 'Rossi')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM testa WHERE cliente_nome = 'ROSSI'")).toInt(),
              1);
    const QMap<QString, QString> nuovo = definitions();
    schemaupgrade::colonneProprie(db);
    EXPECT_EQ(definitions(), nuovo);
}

// Each header as the settling leaves it: number, client's name and address, customer and site
// names, promotion year and number ("-" for none).
QStringList testateDi(Database &db)
{
    QStringList t;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT numero, cliente_nome, cliente_indirizzo, dsccliente, dscsede, "
                               "anno_promozione, numero_promozione FROM testa ORDER BY numero"));
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < 7; ++i)
            r << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString().trimmed());
        t << r.join(u'|');
    }
    return t;
}

// What a version before the client's own fields wrote in the headers, settled at the first start,
// whole or absent: a client-layout workbook's client moves into the header's fields of its own, the header
// taking the shop's name and its site's; a GR order takes the number of the promotion its sell-out dates
// name. A start that fails on the second leaves the first undone too, and the next start does both; a start
// after them writes nothing, also while another program holds the database's write lock, or once the shop's
// record is renamed.
TEST_F(SchemaUpgradeTest, TheHeadersOfAnEarlierVersionAreSettledWholeOrAbsentAtTheFirstStart)
{
    openBase();
    // A new database has the settling done; an earlier version's had no mark of it, nor the
    // client's own fields.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM assestamenti WHERE passo = 'testate'")).toInt(),
              1);
    db.execScript(QStringLiteral("DROP TABLE assestamenti; ALTER TABLE testa DROP COLUMN cliente_nome; "
                                 "ALTER TABLE testa DROP COLUMN cliente_indirizzo"));
    db.execScript(QStringLiteral(
        "INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'BOTTEGA');"
        "INSERT INTO sedi (codcliente, codsede, dscsede) VALUES (1, 0, 'NEGOZIO'), (1, 2, 'MAGAZZINO');"
        "INSERT INTO testa (anno, numero, cliente, dsccliente, codsede, dscsede, fl3ts, identita) "
        "VALUES (2024, 1, 1, 'BAR SPORT', 2, 'VIA ROMA 1', 'I', 1);"
        "INSERT INTO testa (anno, numero, cliente, dsccliente, fl3ts, ordine_tipo, data1, data2, identita) "
        "VALUES (2024, 2, 1, 'BOTTEGA', 'I', 'VUDU ZEZOZUDEV', '18/03/2024', '31/03/2024', 2);"
        "INSERT INTO locte (anno, numero, Data1, Data2, tipo) VALUES "
        "(2024, 82, '2024-03-04 00:00:00', '2024-03-17 00:00:00', 'V'), "
        "(2024, 83, '2024-03-18 00:00:00', '2024-03-31 00:00:00', 'V')"));
    // The second header cannot be written (as on a full disk, after the first was).
    db.exec(QStringLiteral("CREATE TRIGGER pieno BEFORE UPDATE OF numero_promozione ON testa "
                           "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    const auto testate = [this] { return testateDi(db); };
    // What the headers hold before the start, in the fields an earlier version had.
    const auto comeSono = [this] {
        return db
            .scalar(
                QStringLiteral("SELECT group_concat(numero || '/' || dsccliente || '/' || coalesce(dscsede, "
                               "'-') || '/' || coalesce(numero_promozione, '-'), ' ') FROM testa"))
            .toString();
    };
    const QString prima = comeSono();
    EXPECT_THROW(schemaupgrade::tabelleProprie(db), DbError);
    EXPECT_FALSE(db.fields(QStringLiteral("testa")).contains(QStringLiteral("cliente_nome")));
    EXPECT_EQ(comeSono(), prima);

    db.exec(QStringLiteral("DROP TRIGGER pieno"));
    schemaupgrade::tabelleProprie(db);
    const QStringList dopo{QStringLiteral("1|BAR SPORT|VIA ROMA 1|BOTTEGA|MAGAZZINO|-|-"),
                           QStringLiteral("2|-|-|BOTTEGA|-|2024|83")};
    EXPECT_EQ(testate(), dopo);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT length(dsccliente) FROM testa WHERE numero = 1")).toInt(), 35);

    Database altro;
    ASSERT_TRUE(altro.open(dir.filePath(QStringLiteral("dati.db"))));
    altro.exec(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_NO_THROW(schemaupgrade::tabelleProprie(db));
    altro.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(testate(), dopo);

    // This version's own headers name the shop as it was named then: a start after the shop's
    // record is renamed takes none of them for a client's.
    db.exec(QStringLiteral("UPDATE clienti SET dsccliente = 'BOTTEGA SNC' WHERE codcliente = 1"));
    schemaupgrade::tabelleProprie(db);
    EXPECT_EQ(testate(), dopo);
}

// The census of the databases a first start meets, each with the headers its version wrote: a
// client-layout workbook's client in the header's customer and site where the version had no
// fields of the client's own, in those fields where it had; the shop's own orders, one sent, named
// as the shop was named then. Only a database whose headers predate the fields (an earlier
// version's, the old program's copy) has its clients moved; the previous version's and this one's
// are left as they are, also where the shop's record was renamed since, and the order store reads
// the shop's own order as naming no client.
TEST_F(SchemaUpgradeTest, TheFirstStartSettlesOnlyHeadersWrittenBeforeTheClientsOwnFields)
{
    const QStringList comeScritte{QStringLiteral("1|-|-|BAR SPORT|VIA ROMA 1|-|-"),
                                  QStringLiteral("2|-|-|BOTTEGA|NEGOZIO|-|-"),
                                  QStringLiteral("3|-|-|BOTTEGA|NEGOZIO|-|-")};
    const QStringList spostate{QStringLiteral("1|BAR SPORT|VIA ROMA 1|BOTTEGA|MAGAZZINO|-|-"),
                               QStringLiteral("2|-|-|BOTTEGA|NEGOZIO|-|-"),
                               QStringLiteral("3|-|-|BOTTEGA|NEGOZIO|-|-")};
    const QString conCampi = QStringLiteral("4|BAR ROMA|VIA MILANO|BOTTEGA|NEGOZIO|-|-");
    const struct
    {
        const char *versione;
        const char *comeEra; // what makes today's new database that version's
        bool campi;          // the version had the client's own fields, and wrote a client there
        const char *negozio; // the shop's name at the first start
        QStringList dopo;
    } censimento[] = {
        {"a version before the client's own fields",
         "DROP TABLE assestamenti; ALTER TABLE testa DROP COLUMN cliente_nome; "
         "ALTER TABLE testa DROP COLUMN cliente_indirizzo",
         false, "BOTTEGA", spostate},
        {"the old program's copy", "DELETE FROM assestamenti; PRAGMA user_version = 0", false, "BOTTEGA",
         spostate},
        {"the previous version, the shop renamed", "DROP TABLE assestamenti", true, "BOTTEGA SNC",
         comeScritte + QStringList{conCampi}},
        {"the previous version", "DROP TABLE assestamenti", true, "BOTTEGA",
         comeScritte + QStringList{conCampi}},
        {"this version, the shop renamed", "", true, "BOTTEGA SNC", comeScritte + QStringList{conCampi}},
    };
    for (const auto &c : censimento) {
        SCOPED_TRACE(c.versione);
        db.close();
        QFile::remove(dir.filePath(QStringLiteral("dati.db")));
        openBase();
        db.execScript(QString::fromLatin1(c.comeEra));
        db.execScript(QStringLiteral(
            "INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'BOTTEGA');"
            "INSERT INTO sedi (codcliente, codsede, dscsede) VALUES (1, 0, 'NEGOZIO'), (1, 2, 'MAGAZZINO');"
            "INSERT INTO testa (anno, numero, cliente, dsccliente, codsede, dscsede, fl3ts, identita) VALUES "
            "(2024, 1, 1, 'BAR SPORT', 2, 'VIA ROMA 1', 'I', 1), (2024, 2, 1, 'BOTTEGA', 0, 'NEGOZIO', 'T', "
            "2), "
            "(2024, 3, 1, 'BOTTEGA', 0, 'NEGOZIO', 'I', 3)"));
        if (c.campi)
            db.exec(QStringLiteral(
                "INSERT INTO testa (anno, numero, cliente, dsccliente, codsede, dscsede, fl3ts, "
                "cliente_nome, cliente_indirizzo, identita) VALUES (2024, 4, 1, 'BOTTEGA', 0, "
                "'NEGOZIO', 'I', 'BAR ROMA', 'VIA MILANO', 4)"));
        db.exec(QStringLiteral("UPDATE clienti SET dsccliente = ? WHERE codcliente = 1"),
                {QString::fromLatin1(c.negozio)});

        schemaupgrade::tabelleProprie(db);
        EXPECT_EQ(testateDi(db), c.dopo);
        const auto propria = orders::testataSalvata(db, 2024, 3);
        ASSERT_TRUE(propria);
        EXPECT_TRUE(propria->cliente_nome.isEmpty()) << propria->cliente_nome.toStdString();
        // Once: a later start, the shop renamed again, changes nothing.
        db.exec(QStringLiteral("UPDATE clienti SET dsccliente = 'EMPORIO' WHERE codcliente = 1"));
        schemaupgrade::tabelleProprie(db);
        EXPECT_EQ(testateDi(db), c.dopo);
    }
}

// The reading files' keys the last version kept in the digest as text ("letture:N:" and base64)
// get columns of their own: the keys as a BLOB, the first one indexed, which of them went into the
// order (every one, as that version counted them), and nothing of whether its last reading was cut
// (it may have been); a row kept by the digest of a file's bytes stays as it is (its file is found
// by that digest), so does a digest that is no keys; a later start changes nothing.
TEST_F(SchemaUpgradeTest, TheReadingsKeptAsTextGetColumnsOfTheirOwn)
{
    openWith(
        QStringLiteral("CREATE TABLE fogli_importati (impronta TEXT NOT NULL, anno INTEGER, numero INTEGER, "
                       "file TEXT, quando TEXT)"));
    const std::vector<quint64> keys{1, 0x8000000000000001ULL, 42};
    const QByteArray packed = fogliimportati::impacca(keys.data(), keys.size());
    const QString bytes(64, u'7');
    db.exec(QStringLiteral("INSERT INTO fogli_importati (impronta, anno, numero) VALUES (?, 2024, 1), "
                           "(?, 2024, 2), ('letture:x:AAAAAAAAAAA=', 2024, 3)"),
            {QStringLiteral("letture:1:") + QString::fromLatin1(packed.toBase64()), bytes});
    schemaupgrade::tabelleProprie(db);
    const auto rows = [&] {
        QStringList out;
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT impronta, primo, quante, sinistra, typeof(inizio), hex(inizio), hex(nellordine), "
            "typeof(chiavi), hex(chiavi), intera IS NULL, typeof(tronca) FROM fogli_importati ORDER BY "
            "numero"));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 11; ++i)
                fields << q.value(i).toString();
            out << fields.join(u' ');
        }
        return out;
    };
    const QString hex = QString::fromLatin1(packed.toHex().toUpper());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("letture: 1 3 1 blob %1 07 blob %1 0 null").arg(hex),
                                   bytes + QStringLiteral("    null   null  1 null"),
                                   QStringLiteral("letture:x:AAAAAAAAAAA=    null   null  1 null")}));
    for (const char *index : {"fogli_importati_primo", "fogli_importati_sinistra", "fogli_importati_ordine",
                              "fogli_importati_impronta", "fogli_importati_primotesto"})
        EXPECT_TRUE(db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                             {QString::fromLatin1(index)}))
            << index;
    const QMap<QString, QString> before = definitions();
    const QStringList kept = rows();
    schemaupgrade::tabelleProprie(db);
    EXPECT_EQ(definitions(), before);
    EXPECT_EQ(rows(), kept);
}

// A run that kept neither its lines' identities nor their articles (an earlier version's) keeps those
// of its order's lines as the start that adds the column finds them, in the lines' order; a run that
// kept either, or whose order has no line, keeps none. A start that fails on them leaves the table as
// it was, and the next start does it; a start after that records nothing again, though a line went.
TEST_F(SchemaUpgradeTest, TheRunsThatKeptNoLinesKeepTheirOrdersLinesAtTheFirstStart)
{
    openBase();
    db.execScript(QStringLiteral(
        "ALTER TABLE fogli_importati DROP COLUMN identita_allora;"
        "INSERT INTO movimenti (bannoc, bnumer, bns, articoli, identita) VALUES (2024, 1, 2, 7, 22), "
        "(2024, 1, 1, 8, 11), (2024, 1, 3, 9, 33), (2024, 2, 1, 7, 44);"
        "INSERT INTO fogli_importati (impronta, anno, numero, primo, identita, articoli) VALUES "
        "('righe:', 2024, 1, 1, NULL, NULL), ('letture:', 2024, 1, 2, NULL, x''), "
        "('scritte:', 2024, 1, 3, x'0000000000000016', NULL), ('letture:', 2024, 2, 4, NULL, x'00000007'), "
        "('letture:', 2024, 3, 5, NULL, NULL)"));
    failsWholeOrAbsent("fogli_importati", "identita_allora", [this] { schemaupgrade::tabelleProprie(db); });

    schemaupgrade::tabelleProprie(db);
    EXPECT_EQ(typeOf(QStringLiteral("fogli_importati"), QStringLiteral("identita_allora")),
              QStringLiteral("BLOB"));
    const auto allora = [this] {
        QStringList out;
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT hex(identita_allora) FROM fogli_importati ORDER BY primo"));
        while (q.next())
            out << (q.value(0).toString().isEmpty() ? QStringLiteral("-") : q.value(0).toString());
        return out;
    };
    // Lines 1, 2, 3: identities 11, 22, 33.
    const QString righe = QStringLiteral("000000000000000B00000000000000160000000000000021");
    const QStringList registrate{righe, righe, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    EXPECT_EQ(allora(), registrate);

    db.exec(QStringLiteral("DELETE FROM movimenti WHERE bannoc = 2024 AND bnumer = 1 AND bns = 3"));
    const QMap<QString, QString> schemaDopo = definitions();
    schemaupgrade::tabelleProprie(db);
    EXPECT_EQ(definitions(), schemaDopo);
    EXPECT_EQ(allora(), registrate);
}

// The identities of the orders and lines, by table and row key: a missing one reads as an empty
// text.
QMap<QString, QString> identitaDi(Database &db)
{
    QMap<QString, QString> tutte;
    for (const char *sql : {"SELECT 'testa', anno, numero, 0, identita FROM testa",
                            "SELECT 'movimenti', bannoc, bnumer, bns, identita FROM movimenti"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql));
        while (q.next())
            tutte.insert(QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                     q.value(3).toString()}
                             .join(u'/'),
                         q.value(4).toString());
    }
    return tutte;
}

const char *const indiciIdentita[] = {"testa_senzaIdentita", "movimenti_senzaIdentita"};

// Every state a database can be in as to its identities: made before them; with the column and not
// the index (the last version's start stopped after its ALTER, every row without one); with both
// and rows some writer left without one (null or 0); whole. After one pass every order and line
// has an identity of its own, none that it had changed, the index of the rows without one is there,
// and the next pass finds nothing to do and changes nothing.
TEST_F(SchemaUpgradeTest, EveryOrderAndLineWithoutAnIdentityGetsOneOfItsOwnAtEveryStart)
{
    const struct
    {
        const char *caso;
        bool colonna, indice;
        const char *identita; // per row, in insertion order: n null, z zero, d its own
    } casi[] = {
        {"made before identities", false, false, "nnnnn"},
        {"column added, none filled", true, false, "nnnnn"},
        {"a writer left some without", true, true, "dndzd"},
        {"whole", true, true, "ddddd"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        db.close();
        QFile::remove(dir.filePath(QStringLiteral("dati.db")));
        openBase();
        if (!c.indice)
            for (const char *indice : indiciIdentita)
                db.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(indice)));
        if (!c.colonna)
            for (const char *tabella : {"testa", "movimenti"})
                db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN identita").arg(QLatin1String(tabella)));
        db.exec(QStringLiteral("INSERT INTO testa (anno, numero) VALUES (2024, 1), (2024, 2)"));
        db.exec(
            QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns) VALUES (2024, 1, 1), (2024, 1, 2), "
                           "(2024, 2, 1)"));
        const QStringList righe{"testa/2024/1/0", "testa/2024/2/0", "movimenti/2024/1/1",
                                "movimenti/2024/1/2", "movimenti/2024/2/1"};
        if (c.colonna)
            for (int i = 0; i < righe.size(); ++i) {
                const QStringList chiave = righe[i].split(u'/');
                const char segno = c.identita[i];
                const QVariant valore = segno == 'n' ? QVariant() : QVariant(segno == 'z' ? 0 : 1000 + i);
                if (chiave[0] == QLatin1String("testa"))
                    db.exec(QStringLiteral("UPDATE testa SET identita = ? WHERE anno = ? AND numero = ?"),
                            {valore, chiave[1], chiave[2]});
                else
                    db.exec(
                        QStringLiteral(
                            "UPDATE movimenti SET identita = ? WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
                        {valore, chiave[1], chiave[2], chiave[3]});
            }
        const QMap<QString, QString> prima = c.colonna ? identitaDi(db) : QMap<QString, QString>();
        EXPECT_EQ(schemaupgrade::identitaDaFare(db), QByteArray(c.identita) != "ddddd");

        schemaupgrade::identitaMancanti(db);
        const QMap<QString, QString> dopo = identitaDi(db);
        QStringList attese = righe;
        attese.sort();
        ASSERT_EQ(dopo.keys(), attese);
        const QStringList valori = dopo.values();
        EXPECT_EQ(QSet<QString>(valori.begin(), valori.end()).size(), 5) << valori.join(u' ').toStdString();
        for (auto i = dopo.cbegin(); i != dopo.cend(); ++i) {
            EXPECT_FALSE(i.value().isEmpty() || i.value() == QLatin1String("0")) << i.key().toStdString();
            const QString aveva = prima.value(i.key());
            if (!aveva.isEmpty() && aveva != QLatin1String("0")) {
                EXPECT_EQ(i.value(), aveva) << i.key().toStdString();
            }
        }
        for (const char *indice : indiciIdentita)
            EXPECT_TRUE(db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"),
                                 {QString::fromLatin1(indice)}))
                << indice;
        EXPECT_FALSE(schemaupgrade::identitaDaFare(db));
        schemaupgrade::identitaMancanti(db);
        EXPECT_EQ(identitaDi(db), dopo);
    }

    // A new database has the column and the index from birth.
    Database nuovo;
    ASSERT_TRUE(schema::createDatabase(dir.filePath(QStringLiteral("nuovo.db")), schema::Kind::Main));
    ASSERT_TRUE(nuovo.open(dir.filePath(QStringLiteral("nuovo.db"))));
    for (const char *tabella : {"testa", "movimenti"})
        EXPECT_TRUE(nuovo.fields(QString::fromLatin1(tabella)).contains(QStringLiteral("identita")))
            << tabella;
    EXPECT_FALSE(schemaupgrade::identitaDaFare(nuovo));
}

// The upgrade of a database made before identities is whole or absent: a failure in the last of
// its statements leaves neither column, nor an identity, nor the index; the next pass does it all.
TEST_F(SchemaUpgradeTest, TheIdentityUpgradeIsWholeOrAbsent)
{
    openWith(QStringLiteral("CREATE TABLE testa (anno INTEGER, numero INTEGER);"
                            "CREATE TABLE movimenti (bannoc INTEGER, bnumer INTEGER, bns INTEGER);"
                            "INSERT INTO testa VALUES (2024, 1);"
                            "INSERT INTO movimenti VALUES (2024, 1, 1), (2024, 1, 2);"));
    // The lines' identities cannot be written (after both columns were added).
    failsWholeOrAbsent("movimenti", "identita", [this] { schemaupgrade::identitaMancanti(db); });
    EXPECT_TRUE(schemaupgrade::identitaDaFare(db));

    schemaupgrade::identitaMancanti(db);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE identita IS NULL OR identita = 0"))
            .toInt(),
        0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM testa WHERE identita IS NULL OR identita = 0"))
                  .toInt(),
              0);
}

// The identities of a large database are given without writing its lines again outside it: SQLite's
// folder for its temporary files is a disk with 1 MB left, where a copy of the lines changed (what
// SQLite keeps of a statement that might fail halfway) does not fit.
TEST_F(SchemaUpgradeTest, TheIdentityUpgradeNeedsNoRoomOutsideTheDatabase)
{
    QTemporaryDir temporanei;
    SmallDisk disco(temporanei.path(), 2048);
    if (!disco.mounted())
        GTEST_SKIP() << disco.error().toStdString();
    disco.leaveFree(1024 * 1024);
    openWith(
        QStringLiteral("CREATE TABLE testa (anno INTEGER, numero INTEGER);"
                       "CREATE TABLE movimenti (bannoc INTEGER, bnumer INTEGER, bns INTEGER, des TEXT);"));
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                           "INSERT INTO movimenti SELECT 2024, i / 30, i % 30, printf('%0100d', i) FROM n"));
    const QByteArray cartella = QFile::encodeName(temporanei.path());
    char *prima = sqlite3_temp_directory;
    sqlite3_temp_directory = const_cast<char *>(cartella.constData());
    EXPECT_NO_THROW(schemaupgrade::identitaMancanti(db));
    sqlite3_temp_directory = prima;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(DISTINCT identita) FROM movimenti")).toInt(), 20000);
}

// A start on a large archive whose orders and lines all have an identity, and whose barcodes are in
// their stored form, reads none of them to learn it: SQLite takes as many steps for it as on an
// empty archive.
TEST_F(SchemaUpgradeTest, AStartWithEveryIdentityInPlaceReadsNoLine)
{
    openBase();
    const auto passi = [this] {
        int n = 0;
        ProgressHandler conta(db, 1, [&n] { ++n; });
        EXPECT_FALSE(schemaupgrade::identitaDaFare(db));
        schemaupgrade::identitaMancanti(db);
        EXPECT_FALSE(schemaupgrade::archivioDaAggiornare(db));
        schemaupgrade::aggiornaArchivio(db);
        return n;
    };
    const int vuoto = passi();
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                           "INSERT INTO movimenti (bannoc, bnumer, bns, identita, eanrig) "
                           "SELECT 2024, i / 100, i % 100, i, printf('80%011d', i) FROM n"));
    db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) SELECT eanrig, bns FROM movimenti"));
    db.exec(QStringLiteral("INSERT INTO testa (anno, numero, identita) VALUES (2024, 1, 7)"));
    EXPECT_LE(passi(), vuoto + 100) << vuoto;
    // One line left without one is found all the same.
    db.exec(QStringLiteral(
        "UPDATE movimenti SET identita = NULL WHERE bannoc = 2024 AND bnumer = 7 AND bns = 7"));
    EXPECT_TRUE(schemaupgrade::archivioDaAggiornare(db));
    schemaupgrade::aggiornaArchivio(db);
    EXPECT_NE(
        db.scalar(QStringLiteral("SELECT identita FROM movimenti WHERE bannoc = 2024 AND bnumer = 7 AND "
                                 "bns = 7"))
            .toLongLong(),
        qint64(0));
    // So is one barcode padded.
    db.exec(QStringLiteral("UPDATE movimenti SET eanrig = '12345678     ' WHERE bannoc = 2024 AND bnumer = 7 "
                           "AND bns = 8"));
    EXPECT_TRUE(schemaupgrade::archivioDaAggiornare(db));
    schemaupgrade::aggiornaArchivio(db);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT eanrig FROM movimenti WHERE bannoc = 2024 AND bnumer = 7 AND "
                                       "bns = 8"))
                  .toString(),
              QStringLiteral("12345678"));
}

// Every state a database can be in as to its barcodes' stored form: made before it (no index, the
// writers' padded barcodes in every table); with the index and a barcode some writer left padded;
// whole. One pass puts each in its form (the blanks after it dropped: an EAN-8 padded to 13, a
// 12-digit code; those before it, no padding, kept), leaves every other barcode as it was and the
// index there; the next pass changes nothing.
TEST_F(SchemaUpgradeTest, EveryBarcodeOutsideItsStoredFormIsPutInItAtEveryStart)
{
    // Each barcode as written and as it is to be stored ("-": null).
    const QStringList barcode{QStringLiteral("12345678     "), QStringLiteral("8001234567890"),
                              QStringLiteral("800123456789 "), QStringLiteral(" 80012345678"),
                              QStringLiteral("12345678"),      QStringLiteral("             "),
                              QStringLiteral("0000000000000"), QStringLiteral("-")};
    const QStringList atteso{QStringLiteral("12345678"),      QStringLiteral("8001234567890"),
                             QStringLiteral("800123456789"),  QStringLiteral(" 80012345678"),
                             QStringLiteral("12345678"),      QStringLiteral(""),
                             QStringLiteral("0000000000000"), QStringLiteral("-")};
    const auto valore = [](const QString &t) { return t == u'-' ? QVariant() : QVariant(t); };
    const struct
    {
        const char *tabella, *colonna, *chiave;
    } tabelle[] = {
        {"codean", "eanare", "codare"}, {"articolo", "ea1art", "codart"}, {"movimenti", "eanrig", "bns"}};
    const struct
    {
        const char *caso;
        bool indice;
        bool imbottiti;
    } casi[] = {{"made before the stored form", false, true},
                {"a writer left one padded", true, true},
                {"whole", true, false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        db.close();
        QFile::remove(dir.filePath(QStringLiteral("dati.db")));
        openBase();
        for (const auto &t : tabelle) {
            if (!c.indice)
                db.exec(QStringLiteral("DROP INDEX %1_barcodeDaFormare").arg(QLatin1String(t.tabella)));
            for (int i = 0; i < barcode.size(); ++i)
                db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                            .arg(QLatin1String(t.tabella), QLatin1String(t.chiave), QLatin1String(t.colonna)),
                        {i + 1, valore(c.imbottiti ? barcode[i] : atteso[i])});
        }
        EXPECT_EQ(schemaupgrade::barcodeDaFare(db), c.imbottiti || !c.indice);

        schemaupgrade::barcodeNellaChiave(db);
        for (const auto &t : tabelle) {
            SCOPED_TRACE(t.tabella);
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(QLatin1String(t.colonna), QLatin1String(t.tabella), QLatin1String(t.chiave)));
            QStringList letti;
            while (q.next())
                letti << (q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString());
            EXPECT_EQ(letti, atteso);
            EXPECT_TRUE(db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"),
                                 {QStringLiteral("%1_barcodeDaFormare").arg(QLatin1String(t.tabella))}));
        }
        EXPECT_FALSE(schemaupgrade::barcodeDaFare(db));
        const QMap<QString, QString> schemaDopo = definitions();
        schemaupgrade::barcodeNellaChiave(db);
        EXPECT_EQ(definitions(), schemaDopo);
    }
}

// The barcodes go into their stored form in one transaction: a failure at the last table's rewrite
// (a full disk) leaves the others' barcodes as they were and no index; the next pass does it all.
TEST_F(SchemaUpgradeTest, TheBarcodeUpgradeIsWholeOrAbsent)
{
    openBase();
    for (const char *tabella : {"codean", "articolo", "movimenti"})
        db.exec(QStringLiteral("DROP INDEX %1_barcodeDaFormare").arg(QLatin1String(tabella)));
    db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES ('12345678     ', 1)"));
    db.exec(QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns, eanrig) VALUES (2024, 1, 1, "
                           "'12345678     ')"));
    failsWholeOrAbsent("movimenti", "eanrig", [this] { schemaupgrade::barcodeNellaChiave(db); });
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT eanare FROM codean")).toString(),
              QStringLiteral("12345678     "));

    schemaupgrade::barcodeNellaChiave(db);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT eanare FROM codean")).toString(), QStringLiteral("12345678"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT eanrig FROM movimenti")).toString(),
              QStringLiteral("12345678"));
}

// A table without some columns gets the layout's indexes it can hold, in the layout's order.
TEST_F(SchemaUpgradeTest, IndexesSkipTablesWithoutTheirColumns)
{
    openWith(QStringLiteral("CREATE TABLE articolo (codart INTEGER, desart TEXT);"));
    EXPECT_EQ(schemaupgrade::indiciDelloSchema(db), (QStringList{"articolo_primary", "articolo_desart"}));
}

} // namespace
